// What the editor benchmarks share: the processor time of the process, and
// real parts for the lib items of a generated drawing.
#pragma once

#include <time.h>

#include <cstdint>
#include <iterator>

#include "schematic/drawing.h"
#include "schematic/library.h"

// Processor time of this process, milliseconds: on a machine shared with
// other work it says more than the time on the clock.
inline double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Gives the generated lib items parts of the example libraries, with the
// bounding box that placing them would give.
inline void PlaceKnownParts(DrawGenericStruct* objects, const LibraryList& libraries) {
  const char* const names[] = {"7400", "R", "C", "NE555", "74HC595", "D", "NPN"};
  int i = 0;
  for (DrawGenericStruct* o = objects; o; o = o->next) {
    if (o->kind != kKindLibItem) continue;
    auto* item = static_cast<DrawLibItemStruct*>(o);
    item->chip_name = names[i++ % std::size(names)];
    if (const LibraryEntryStruct* entry = FindPart(libraries, item->chip_name)) {
      item->bbox_x1 = static_cast<int16_t>(item->x + entry->bbox_x1);
      item->bbox_x2 = static_cast<int16_t>(item->x + entry->bbox_x2);
      item->bbox_y1 = static_cast<int16_t>(item->y + entry->bbox_y1);
      item->bbox_y2 = static_cast<int16_t>(item->y + entry->bbox_y2);
    }
  }
}
