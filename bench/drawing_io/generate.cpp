/*
 * Builds a fixed, repeatable chain of drawing objects for the reader and writer benchmarks.
 * MakeObject chooses the kind by index mod 5, so each five objects hold two wires, a dot, a text
 * and a lib item. Coord gives their coordinates, and GenerateDrawing links them.
 */
#include "generate.h"

#include <string>

namespace {

// For i of zero or more the result lies in 0..3999; e.g. i=2, salt=1 gives (74+101)%4000 = 175.
int16_t Coord(long i, int salt) { return static_cast<int16_t>((i * 37 + salt * 101) % 4000); }

DrawGenericStruct* MakeObject(long i) {
  switch (i % 5) {
    case 0:
    case 1: {
      auto* p = new DrawPolylineStruct;
      p->layer = static_cast<uint8_t>(i % 2);
      p->width = i % 2 == 0 ? 1 : 3;
      // Two to five points, cycling with i.
      int n = 2 + static_cast<int>(i % 4);
      for (int k = 0; k < n; ++k) p->points.push_back({Coord(i, k), Coord(i, k + 7)});
      return p;
    }
    case 2: {
      auto* c = new DrawConnectionStruct;
      c->x = Coord(i, 1);
      c->y = Coord(i, 2);
      return c;
    }
    case 3: {
      auto* t = new DrawTextStruct;
      t->layer = 10;
      t->x = Coord(i, 3);
      t->y = Coord(i, 4);
      t->size = i % 2 == 0 ? 1 : 3;
      t->orientation = static_cast<int16_t>(i % 2);
      t->text = "NET" + std::to_string(i) + " data bit";
      return t;
    }
    default: {
      auto* l = new DrawLibItemStruct;
      // Each lib item whose index is also a multiple of 3 (i=9, 24, …) gets an empty chip name.
      l->chip_name = i % 3 == 0 ? "" : "74LS00";
      l->part_name = "U" + std::to_string(i);
      l->chip_name_orient = static_cast<int16_t>(i % 2);
      l->x = Coord(i, 5);
      l->y = Coord(i, 6);
      l->chip_name_x = l->x;
      l->chip_name_y = static_cast<int16_t>(l->y + 40);
      l->part_name_x = l->x;
      l->part_name_y = static_cast<int16_t>(l->y - 40);
      l->bbox_x1 = static_cast<int16_t>(l->x - 64);
      l->bbox_x2 = static_cast<int16_t>(l->x + 64);
      l->bbox_y1 = static_cast<int16_t>(l->y - 96);
      l->bbox_y2 = static_cast<int16_t>(l->y + 96);
      l->transform[1][1] = -1;
      return l;
    }
  }
}

}  // namespace

DrawGenericStruct* GenerateDrawing(long count) {
  DrawGenericStruct* head = nullptr;
  // Pushing at the head from the last index down leaves the list in index order 0..count-1; a
  // count of zero or less gives nullptr.
  for (long i = count - 1; i >= 0; --i) {
    DrawGenericStruct* o = MakeObject(i);
    o->next = head;
    head = o;
  }
  return head;
}
