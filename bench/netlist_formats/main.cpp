// Each net list format on the net list benchmark's drawing of 100,000
// wires and 10,000 parts, each part with a value and a footprint and every
// hundredth part's lower wire named, beside the classic net list.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/netlist/generated_drawing.h"
#include "schematic/fields.h"
#include "schematic/netlist_formats.h"

namespace {

using bench::GeneratedDrawing;
using bench::LoadLibrary;

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Values and footprints on every part; a NetNam text on the lower wire of
// every hundredth part.
void AddFieldsAndNames(GeneratedDrawing& drawing) {
  DrawGenericStruct** tail = &drawing.objects;
  int n = 0;
  for (DrawGenericStruct* o = drawing.objects; o; o = o->next) {
    tail = &o->next;
    if (o->kind != kKindLibItem) continue;
    auto& item = static_cast<DrawLibItemStruct&>(*o);
    SetField(item, kFieldValue, n % 3 == 0 ? "10k" : "4k7");
    SetField(item, kFieldFootprint, "Resistor_SMD:R_0805_2012Metric");
    if (n++ % 100 != 0) continue;
    auto* name = new DrawTextStruct;
    name->layer = kLayerNetNam;
    name->x = static_cast<int16_t>(item.x + 16);
    name->y = static_cast<int16_t>(item.y + 144);
    name->text = "NET" + std::to_string(n);
    name->next = *tail;
    *tail = name;
    o = name;
  }
}

}  // namespace

int main() {
  LibraryList libraries;
  LoadLibrary(libraries);
  GeneratedDrawing drawing(100000);
  AddFieldsAndNames(drawing);
  std::printf("%d wires, %d parts\n%8s %10s %10s %14s\n", drawing.wire_count, 100000 / 10, "format",
              "seconds", "x classic", "bytes");
  double classic = 0;
  for (const std::string& name : NetListFormatNames()) {
    NetListFormat format;
    ParseNetListFormat(name, &format);
    double best = 1e9;
    size_t bytes = 0;
    for (int run = 0; run < 3; ++run) {
      const auto start = std::chrono::steady_clock::now();
      bytes = BuildNetListAs(format, drawing.objects, libraries, 16, "bench.ZDL").text.size();
      best = std::min(best, Seconds(start));
    }
    if (format == NetListFormat::kZandel) classic = best;
    std::printf("%8s %10.4f %10.2f %14zu\n", name.c_str(), best, best / classic, bytes);
  }
  return 0;
}
