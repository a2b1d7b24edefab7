// The drawings of the net list benchmark, shared with the benchmarks of
// what else reads nets: one resistor for every ten wires (see below).
#pragma once

#include <cstdio>
#include <string>

#include "schematic/drawing.h"
#include "schematic/library.h"

namespace bench {

const char kLibrary[] =
    "ZANDEL-LIB Version 1\n"
    "DEF R R 2 0 1 0\nPINS\n~\n~\nENDPINS\nDRAW\nS 2 -2 -5 2 5\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n";

// Loads `text` (the benchmark's library unless given) as the library "bench".
inline void LoadLibrary(LibraryList& libraries, std::string text = kLibrary) {
  std::FILE* file = fmemopen(text.data(), text.size(), "r");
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

}  // namespace bench
