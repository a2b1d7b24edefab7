// Fuzz target: a library file read by the loader, then every part it
// yields drawn under a few transforms and units and put through the three
// geometric queries, so that the reader and the part code all see hostile
// definitions.
#include <stdio.h>

#include <cstdint>
#include <string>

#include "schematic/layers.h"
#include "schematic/library.h"
#include "schematic/part_render.h"

namespace {

// Takes every drawing call and keeps a little arithmetic on its arguments,
// so that nothing is optimised away.
class SumSink : public DrawingSink {
 public:
  void MoveTo(int x, int y) override { sum += x ^ y; }
  void LineTo(int x, int y) override { sum += x + y; }
  void Polygon(int n, const DrawPoint* points, bool) override {
    for (int i = 0; i < n; ++i) sum += points[i].x;
  }
  void Box(int x1, int y1, int x2, int y2) override { sum += x1 + y1 + x2 + y2; }
  void Circle(int x, int y, int r) override { sum += x + y + r; }
  void Arc(int x, int y, int start, int end, int r) override { sum += x + y + start + end + r; }
  void SetTextStyle(int d, int s, int h, int v) override { sum += d + s + h + v; }
  void Text(const char* text) override { sum += text[0]; }
  int TextWidth(const char* text) override { return static_cast<int>(std::string(text).size()) * 6; }
  int TextHeight(const char*) override { return 8; }
  void DeviceLine(int x1, int y1, int x2, int y2) override { sum += x1 + y1 + x2 + y2; }
  void DrawOverbar(int x, int y, int dx, int dy, const char* text) override { sum += x + y + dx + dy + text[0]; }
  unsigned sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (in == nullptr) return 0;
  // Warnings quote the damaged line: each must be one line of text.
  LibraryReadResult read = ReadLibraryFile(in, [](const std::string&) {}, [](const std::string& warning) {
    for (char c : warning)
      if (static_cast<unsigned char>(c) < 0x20) __builtin_trap();
  });
  fclose(in);

  LibraryList libraries;
  auto* library = new LibraryStruct;
  library->name = "fuzz";
  library->index = std::move(read.tree);
  libraries.head = library;

  LayerTableStruct layers = CreateLayerTable();
  SumSink sink;
  RenderContext context{sink, layers, libraries, {}};
  // The standard transform, quarter turns and mirrors, units in and out of
  // the multi table, and the largest factors a drawing file can hold.
  const PartPlacement placements[] = {{100, 200, 1, 0, 0, -1, 1},   {0, 0, 0, -1, -1, 0, 2},
                                      {-50, 70, -1, 0, 0, 1, 0},    {9, 9, 0, 1, 1, 0, 5},
                                      {-32768, 32767, -32768, -32768, 32767, -32768, -32768}};
  auto touches = [](PlacedPoint a1, PlacedPoint a2, bool, PlacedPoint b1, PlacedPoint b2, bool) {
    return a1 == b1 || a1 == b2 || a2 == b1 || a2 == b2;
  };
  PartTreeWalk(library->index, [&](LibraryEntryStruct* entry) {
    // What the extension lines yield stays within the part's pins, so that
    // the writers may index by it.
    size_t pins = static_cast<size_t>(entry->pin_count);
    if (!entry->pads.empty() && (entry->pads.size() != pins || entry->pin_types.size() != pins)) __builtin_trap();
    for (int node : entry->spice.nodes) {
      if (node < 1 || static_cast<size_t>(node) > pins) __builtin_trap();
      sink.sum += static_cast<unsigned>(entry->pads.empty() ? 0 : entry->pads[static_cast<size_t>(node - 1)].size());
    }
    for (const PartPlacement& at : placements) {
      DrawLibraryEntry(context, *entry, at);
      PlacedPoint best{0, 0};
      NearestPartPoint(*entry, at, PlacedPoint{10, 10}, best);
      PartInBox(*entry, at, -100, -100, 100, 100);
      DrawLibItemStruct item;
      item.chip_name = entry->name;
      item.part_name = "U1";
      item.x = static_cast<int16_t>(at.x);
      item.y = static_cast<int16_t>(at.y);
      item.transform[0][0] = static_cast<int16_t>(at.t11);
      item.transform[0][1] = static_cast<int16_t>(at.t12);
      item.transform[1][0] = static_cast<int16_t>(at.t21);
      item.transform[1][1] = static_cast<int16_t>(at.t22);
      item.unit = static_cast<int16_t>(at.unit);
      for (const std::string& text : PinsOnSegment(*entry, item, best, PlacedPoint{at.x, at.y}, false, touches))
        sink.sum += static_cast<unsigned>(text.size());
    }
  });
  return static_cast<int>(sink.sum & 0);
}
