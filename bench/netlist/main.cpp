// Net list time for generated drawings of 1,000, 10,000 and 100,000 wires
// with a part for every ten wires, and the builder against the plain
// pairwise flood at 2,000 and 5,000 wires.
#include <chrono>
#include <cstdio>
#include <string>

#include "schematic/drawing.h"
#include "schematic/library.h"
#include "schematic/netlist.h"
#include "bench/netlist/generated_drawing.h"
#include "tests/schematic/netlist_reference.h"

namespace {

// Wall-clock seconds since `since`, on the steady clock so that a change to the system clock
// cannot skew a timing.
double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Best of `runs` builds, seconds.
double TimeBuilder(const GeneratedDrawing& drawing, const LibraryList& libraries, int runs, size_t* bytes) {
  // Starts far above any build time so the first run always replaces it; `*bytes` ends up with the
  // size of the last run's net list.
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
  // The generator adds 10 wires per part plus one more for every second part, so wire_count
  // exceeds the request: 1,000 asked gives 100 parts and 1,050 wires, and us/wire divides by that
  // 1,050.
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
    // The pairwise flood is timed once, not best of three.
    const std::string reference = ReferenceFlood(drawing.objects, libraries, 16).Run();
    const double slow = Seconds(start);
    // Both texts are built with the same 16 so they can match byte for byte; a mismatch still
    // prints its row, then exits with 1.
    const bool same = reference == BuildNetList(drawing.objects, libraries, 16);
    std::printf("%10d %14.4f %14.4f %10.0f %s\n", drawing.wire_count, fast, slow, slow / fast, same ? "same file" : "FILES DIFFER");
    if (!same) return 1;
  }
  return 0;
}
