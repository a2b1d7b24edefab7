// The electrical diff of two drawings of 1,000 to 100,000 wires (a part
// for every ten): the second is the first moved 32 units right and down,
// with every 97th wire taken out, so that pins move between nets while
// every coordinate changes.  Prints the time of the two circuits, of the
// diff alone, and of both, and the peak memory of the process.
// Then the real `zannet --diff` of two drawings of 100,000 placed parts
// and wires (every 97th part moved, every 89th wire gone): its processor
// time, reading included, clock time and peak memory, beside the targets.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/common/run_program.h"
#include "bench/common/scale_drawings.h"
#include "bench/netlist/generated_drawing.h"
#include "schematic/circuit.h"
#include "schematic/circuit_diff.h"

namespace {

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Moves every object by (d, d) and takes out every 97th wire.
void Edit(bench::GeneratedDrawing& drawing, int d) {
  int wires = 0;
  for (DrawGenericStruct** at = &drawing.objects; *at != nullptr;) {
    DrawGenericStruct* o = *at;
    auto shift = [d](int16_t& v) { v = static_cast<int16_t>(v + d); };
    if (o->kind == kKindPolyline) {
      auto* p = static_cast<DrawPolylineStruct*>(o);
      if (++wires % 97 == 0) {
        *at = o->next;
        o->next = nullptr;
        FreeStructList(o);
        continue;
      }
      for (DrawPoint& point : p->points) shift(point.x), shift(point.y);
    } else if (o->kind == kKindConnection) {
      auto* c = static_cast<DrawConnectionStruct*>(o);
      shift(c->x), shift(c->y);
    } else if (o->kind == kKindLibItem) {
      auto* item = static_cast<DrawLibItemStruct*>(o);
      shift(item->x), shift(item->y);
    }
    at = &o->next;
  }
}

// The real program on two drawings of 100,000 placed parts and wires, the
// best processor and clock time of three runs and the largest peak.
int RunZannetDiff() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("bench_circuit_diff_" + std::to_string(getpid()));
  fs::create_directories(dir);
  bench::WriteScaleLibrary(dir / "scale.lib");
  bench::WriteScaleDrawing(dir / "large.ZDL", 100000);
  bench::WriteScaleDrawing(dir / "edited.ZDL", 100000, true);
  double cpu = 1e9, wall = 1e9, peak_mb = 0;
  bool ok = true;
  for (int run = 0; run < 3 && ok; ++run) {
    struct rusage usage {};
    const auto start = std::chrono::steady_clock::now();
    // Status 1: the drawings differ, as they do.
    ok = RunProgramStatus({ZANNET_BIN, "--diff", "large.ZDL", "edited.ZDL"},
                          {.dir = dir.c_str(), .quiet = true, .usage = &usage}) == 1;
    wall = std::min(wall, Seconds(start));
    cpu = std::min(cpu, static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6);
    peak_mb = std::max(peak_mb, static_cast<double>(usage.ru_maxrss) / 1024.0);
  }
  fs::remove_all(dir);
  if (!ok) {
    std::fprintf(stderr, "zannet --diff failed\n");
    return 1;
  }
  std::printf("\nzannet --diff of two drawings of 100,000 placed parts and wires (reading included):\n");
  std::printf("%12s %12s %12s   %s\n", "cpu s", "wall s", "peak MB", "targets");
  std::printf("%12.3f %12.3f %12.1f   cpu < 1 s, peak < 150 MB\n", cpu, wall, peak_mb);
  return 0;
}

}  // namespace

int main() {
  LibraryList libraries;
  bench::LoadLibrary(libraries);
  std::printf("%10s %8s %12s %12s %12s %10s %12s\n", "wires", "parts", "circuits s", "diff s", "total s", "changes",
              "peak MB");
  for (int wires : {1000, 10000, 100000}) {
    bench::GeneratedDrawing old_drawing(wires), new_drawing(wires);
    Edit(new_drawing, 32);
    double best_circuits = 1e9, best_diff = 1e9, best_total = 1e9;
    size_t changes = 0;
    for (int run = 0; run < 3; ++run) {
      const auto start = std::chrono::steady_clock::now();
      const CircuitStruct old_circuit = BuildCircuit(old_drawing.objects, libraries, 16, {}, CircuitNodes::kLeftOut);
      const CircuitStruct new_circuit = BuildCircuit(new_drawing.objects, libraries, 16, {}, CircuitNodes::kLeftOut);
      const double circuits = Seconds(start);
      const auto diff_start = std::chrono::steady_clock::now();
      const CircuitDiffStruct diff = DiffCircuits(old_circuit, new_circuit);
      best_diff = std::min(best_diff, Seconds(diff_start));
      best_circuits = std::min(best_circuits, circuits);
      best_total = std::min(best_total, Seconds(start));
      changes = diff.changes.size();
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%10d %8d %12.4f %12.4f %12.4f %10zu %12.1f\n", old_drawing.wire_count, wires / 10, best_circuits,
                best_diff, best_total, changes, usage.ru_maxrss / 1024.0);
  }
  return RunZannetDiff();
}
