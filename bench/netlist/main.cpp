// Net list time for generated drawings of 1,000, 10,000 and 100,000 wires
// with a part for every ten wires, and the builder against the plain
// pairwise flood at 2,000 and 5,000 wires.
#include <chrono>
#include <cstdio>
#include <string>

#include "schematic/drawing.h"
#include "schematic/library.h"
#include "schematic/netlist.h"
#include "tests/schematic/netlist_reference.h"

namespace {

const char kLibrary[] =
    "ZANDEL-LIB Version 1\n"
    "DEF R R 2 0 1 0\nPINS\n~\n~\nENDPINS\nDRAW\nS 2 -2 -5 2 5\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n";

void LoadLibrary(LibraryList& libraries) {
  std::FILE* file = fmemopen(const_cast<char*>(kLibrary), sizeof kLibrary - 1, "r");
  LibraryReadResult result = ReadLibraryFile(file, [](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); });
  std::fclose(file);
  auto* library = new LibraryStruct;
  library->name = "bench";
  library->index = std::move(result.tree);
  libraries.head = library;
}

// One resistor for every ten wires, on a grid of 300-unit cells: from its
// top pin a zigzag of nine wires; from its bottom pin a wire to the right,
// crossing the zigzag of the part below, under a dot at every fourth part;
// every second part's zigzag goes on to the next part's top pin, so that
// nets span several parts.
struct GeneratedDrawing {
  explicit GeneratedDrawing(int wires) {
    DrawGenericStruct** tail = &objects;
    auto add = [&](DrawGenericStruct* o) {
      *tail = o;
      tail = &o->next;
    };
    auto wire = [&](int x1, int y1, int x2, int y2) {
      auto* p = new DrawPolylineStruct;
      p->points = {DrawPoint{static_cast<int16_t>(x1), static_cast<int16_t>(y1)},
                   DrawPoint{static_cast<int16_t>(x2), static_cast<int16_t>(y2)}};
      add(p);
      ++wire_count;
    };
    const int parts = wires / 10, columns = 100;
    for (int i = 0; i < parts; ++i) {
      const int x = -15000 + (i % columns) * 300, y = -15000 + (i / columns) * 300;
      auto* item = new DrawLibItemStruct;
      item->chip_name = "R";
      item->part_name = "R" + std::to_string(i + 1);
      item->x = static_cast<int16_t>(x);
      item->y = static_cast<int16_t>(y);
      item->transform[1][1] = -1;
      add(item);
      int px = x, py = y - 144;
      for (int k = 0; k < 9; ++k) {
        const int nx = k % 2 ? px + 32 : px, ny = k % 2 ? py : (py == y - 144 ? y - 160 : y - 144);
        wire(px, py, nx, ny);
        px = nx, py = ny;
      }
      wire(x, y + 144, x + 48, y + 144);
      if (i % 4 == 0) {
        auto* dot = new DrawConnectionStruct;
        dot->x = static_cast<int16_t>(x + 32);
        dot->y = static_cast<int16_t>(y + 144);
        add(dot);
      }
      if (i % 2 == 0) wire(px, py, x + 300, y - 144);  // on to the next part's top pin
    }
  }
  ~GeneratedDrawing() { FreeStructList(objects); }
  DrawGenericStruct* objects = nullptr;
  int wire_count = 0;
};

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Best of `runs` builds, seconds.
double TimeBuilder(const GeneratedDrawing& drawing, const LibraryList& libraries, int runs, size_t* bytes) {
  double best = 1e9;
  for (int r = 0; r < runs; ++r) {
    auto start = std::chrono::steady_clock::now();
    *bytes = BuildNetList(drawing.objects, libraries, 16).size();
    best = std::min(best, Seconds(start));
  }
  return best;
}

}  // namespace

int main() {
  LibraryList libraries;
  LoadLibrary(libraries);
  std::printf("%10s %8s %12s %12s %14s\n", "wires", "parts", "seconds", "us/wire", "net list bytes");
  for (int wires : {1000, 10000, 100000}) {
    GeneratedDrawing drawing(wires);
    size_t bytes = 0;
    const double t = TimeBuilder(drawing, libraries, 3, &bytes);
    std::printf("%10d %8d %12.4f %12.3f %14zu\n", drawing.wire_count, wires / 10, t, t * 1e6 / drawing.wire_count,
                bytes);
  }
  std::printf("\n%10s %14s %14s %10s\n", "wires", "builder s", "flood s", "ratio");
  for (int wires : {2000, 5000}) {
    GeneratedDrawing drawing(wires);
    size_t bytes = 0;
    const double fast = TimeBuilder(drawing, libraries, 3, &bytes);
    auto start = std::chrono::steady_clock::now();
    const std::string reference = ReferenceFlood(drawing.objects, libraries, 16).Run();
    const double slow = Seconds(start);
    const bool same = reference == BuildNetList(drawing.objects, libraries, 16);
    std::printf("%10d %14.4f %14.4f %10.0f %s\n", drawing.wire_count, fast, slow, slow / fast, same ? "same file" : "FILES DIFFER");
    if (!same) return 1;
  }
  return 0;
}
