// Times the automatic junction dot search: the dots a new wire needs at its
// two ends, and the dots a deleted wire leaves alone, among a generated
// drawing's objects; the fastest of many searches, per wire end, in
// milliseconds on the clock, beside a plain walk of the list.
//   junctions_bench [OBJECTS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "generate.h"
#include "schematic/junctions.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRepeats = 50;

template <typename Work>
double FastestMs(Work work) {
  double best = 1e300;
  for (int i = 0; i < kRepeats; ++i) {
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
  if (count < 0) {
    std::fprintf(stderr, "junctions_bench: OBJECTS must be 0 or more\n");
    return 2;
  }
  DrawGenericStruct* objects = GenerateDrawing(count);
  // A wire whose ends land on nothing: every object is looked at.
  DrawPolylineStruct wire;
  wire.points = {{-4000, -4000}, {-4000, -3000}};
  size_t found = 0;
  // What only walking the list costs, for comparison on a busy machine.
  long kinds = 0;
  const double walk = FastestMs([&] {
    for (const DrawGenericStruct* o = objects; o; o = o->next) kinds += o->kind;
  });
  const double add = FastestMs([&] { found += JunctionsForWire(objects, wire).size(); });
  const double left = FastestMs([&] { found += DotsLeftByWire(objects, wire).size(); });
  std::printf("Automatic junction dots among %ld objects\n", count);
  std::printf("  dot search per wire end:          %8.3f ms\n", add / 2);
  std::printf("  dots a deleted wire leaves alone: %8.3f ms (the whole wire)\n", left);
  std::printf("  a plain walk of the list:         %8.3f ms\n", walk);
  std::printf("  (%zu found, %ld)\n", found, kinds);
  FreeStructList(objects);
  return 0;
}
