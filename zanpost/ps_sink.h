// The PostScript converter's DrawingSink: every drawing operation becomes a
// few lines of PostScript text, written at once.  The text relies on the
// page frame around it: the "line" procedure, the coordinate system (y
// down, one device unit = 0.009765625 inch) and "stringheight".
#pragma once

#include <cstdio>
#include <string>

#include "schematic/drawing_sink.h"

class PostScriptSink : public DrawingSink {
 public:
  // Writes to `out` with the font `font_name` (the program's font name).
  PostScriptSink(std::FILE* out, std::string font_name) : out_(out), font_name_(std::move(font_name)) {}

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  // A path through the points, closed and filled when `fill`, else stroked
  // open.
  void Polygon(int n, const DrawPoint* points, bool fill) override;
  void Box(int x1, int y1, int x2, int y2) override;
  void Circle(int x, int y, int radius) override;
  void Arc(int x, int y, int start, int end, int radius) override;
  void SetTextStyle(int direction, int size, int hjustify, int vjustify) override;
  void Text(const char* text) override;
  // Six units per character times the size.
  int TextWidth(const char* text) override;
  // Eight units times the size.
  int TextHeight(const char* text) override;
  void DeviceLine(int x1, int y1, int x2, int y2) override;
  // The bar's length is the string's width in the printer's font; only
  // the signs of dx and dy matter.
  void DrawOverbar(int x, int y, int dx, int dy, const char* text) override;

  // Selects the font at `height` and defines stringheight (always 7).
  void SelectFont(int height);

  // Font height of size-1 text, points of the page's text space.
  static constexpr int kFontHeight = 12;

 private:
  void WriteString(const char* text);

  std::FILE* out_;
  std::string font_name_;
  int x_ = 0, y_ = 0;  // current point, device units
  int direction_ = kTextHorizontal;
  int size_ = 1;
  int hjust_ = kJustHCenter;
  int vjust_ = kJustVCenter;
};

// The text written for `text` inside a PostScript string: a backslash
// before every "(", ")" and backslash.
std::string PostScriptEscape(const char* text);
