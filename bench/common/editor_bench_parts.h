// What the editor benchmarks share: the processor time of the process, and
// real parts for the lib items of a generated drawing.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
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

// Wall time per round (mean and worst) and processor time per round,
// each round between Begin and End.
struct TimingStruct {
  using Clock = std::chrono::steady_clock;
  double total = 0, worst = 0, cpu = 0;
  int rounds = 0;
  double cpu_start = 0;
  Clock::time_point start;
  void Begin() { cpu_start = CpuMs(), start = Clock::now(); }
  void End() {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    total += ms, worst = std::max(worst, ms), ++rounds, cpu += CpuMs() - cpu_start;
  }
  void Print(const char* what, const char* note) const {
    std::printf("  %-30s %8.3f ms mean  %8.3f ms worst  %8.3f ms processor  %s\n", what, total / rounds, worst,
                cpu / rounds, note);
  }
};

// Gives the generated lib items parts of the example libraries, with the
// bounding box that placing them would give.
inline void PlaceKnownParts(DrawGenericStruct* objects, const LibraryList& libraries) {
  const char* const names[] = {"7400", "R", "C", "NE555", "74HC595", "D", "NPN"};
  int i = 0;
  for (DrawGenericStruct* o = objects; o; o = o->next) {
    if (o->kind != kKindLibItem) continue;
    auto* item = static_cast<DrawLibItemStruct*>(o);
    item->chip_name = names[i++ % std::size(names)];
    if (const LibraryEntryStruct* entry = FindItemPart(libraries, *item)) {
      item->bbox_x1 = static_cast<int16_t>(item->x + entry->bbox_x1);
      item->bbox_x2 = static_cast<int16_t>(item->x + entry->bbox_x2);
      item->bbox_y1 = static_cast<int16_t>(item->y + entry->bbox_y1);
      item->bbox_y2 = static_cast<int16_t>(item->y + entry->bbox_y2);
    }
  }
}
