// A DrawingSink that records every call as a line of text, with the
// PostScript converter's text metrics (6 units a character, 8 high).
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "schematic/drawing_sink.h"

// Records each drawing call as a line such as "MoveTo 100 200" in calls, so tests compare whole
// call sequences as strings. TextWidth and TextHeight answer from the size of the last style set:
// 6 units a character and 8 high, times that size. Layer changes and pin-end marks are recorded
// only when record_layers is set, so most tests see just the geometry and text.
class RecordingSink : public DrawingSink {
 public:
  void MoveTo(int x, int y) override { Add("MoveTo " + Join({x, y})); }
  void LineTo(int x, int y) override { Add("LineTo " + Join({x, y})); }
  void Polygon(int n, const DrawPoint* points, bool fill) override {
    std::string line = "Polygon";
    for (int i = 0; i < n; ++i) line += " " + Join({points[i].x, points[i].y});
    Add(line + (fill ? " fill" : " open"));
  }
  void Box(int x1, int y1, int x2, int y2) override { Add("Box " + Join({x1, y1, x2, y2})); }
  void Circle(int x, int y, int r) override { Add("Circle " + Join({x, y, r})); }
  void Arc(int x, int y, int start, int end, int r) override { Add("Arc " + Join({x, y, start, end, r})); }
  void SetTextStyle(int direction, int size, int h, int v) override {
    // Kept for later measurements; after a size 2 style, "IN" measures 24 wide and 16 high.
    size_ = size;
    Add("Style " + Join({direction, size, h, v}));
  }
  void Text(const char* text) override { Add(std::string("Text ") + text); }
  int TextWidth(const char* text) override { return static_cast<int>(std::strlen(text)) * 6 * size_; }
  int TextHeight(const char*) override { return 8 * size_; }
  void DeviceLine(int x1, int y1, int x2, int y2) override { Add("DeviceLine " + Join({x1, y1, x2, y2})); }
  void DrawOverbar(int x, int y, int dx, int dy, const char* text) override {
    Add("Overbar " + Join({x, y, dx, dy}) + " " + text);
  }
  void UseLayer(int layer, bool shown) override {
    if (record_layers) Add("Layer " + Join({layer, shown ? 1 : 0}));
  }
  void MarkPinEnd(int x, int y) override {
    if (record_layers) Add("Mark " + Join({x, y}));
  }

  // Every call that starts with `prefix`.
  std::vector<std::string> Only(const std::string& prefix) const {
    std::vector<std::string> found;
    // Matches by prefix, so Only("Style 1") picks the style calls whose direction is 1.
    for (const std::string& call : calls)
      if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    return found;
  }

  std::vector<std::string> calls;
  bool record_layers = false;

 private:
  // Joins with single spaces and no leading space: {1, -2} gives "1 -2".
  static std::string Join(std::initializer_list<int> values) {
    std::string text;
    for (int v : values) text += (text.empty() ? "" : " ") + std::to_string(v);
    return text;
  }
  void Add(std::string call) { calls.push_back(std::move(call)); }
  // Starts at 1 so text measured before any SetTextStyle uses size one.
  int size_ = 1;
};
