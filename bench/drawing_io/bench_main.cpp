// Times the drawing file reader and writer on a drawing of N objects
// (1,000,000 by default) and prints each as a ratio to a plain
// line-by-line read or write of the same bytes in the same run.  Times are
// the process's CPU time (user and system), which other work on a shared
// machine disturbs far less than the wall clock.
//   drawing_io_bench [N]
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "generate.h"
#include "schematic/drawing_file.h"

namespace {

constexpr int kRounds = 5;

double CpuNow() {
  timespec t;
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallNow() {
  timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU and wall time of one span, started together and stopped together, so
// that checking and freeing the result afterwards counts in neither.
struct Span {
  double cpu = 0, wall = 0;
};

class Stopwatch {
 public:
  Stopwatch() : cpu_(CpuNow()), wall_(WallNow()) {}
  Span Stop() const { return Span{CpuNow() - cpu_, WallNow() - wall_}; }

 private:
  double cpu_, wall_;
};

// The least CPU and wall time seen of one operation.
struct Figure {
  double cpu = 1e9, wall = 1e9;
  template <typename Run>
  void Take(Run run) {
    Span s = run();
    wall = std::min(wall, s.wall);
    cpu = std::min(cpu, s.cpu);
  }
};

// Every line of the file, each with its line end, via getline(3).
Span PlainRead(const std::string& path, std::vector<std::string>* lines) {
  Stopwatch watch;
  std::FILE* f = std::fopen(path.c_str(), "r");
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t n;
  size_t bytes = 0;
  while ((n = ::getline(&line, &capacity, f)) > 0) {
    bytes += static_cast<size_t>(n);
    if (lines != nullptr) lines->emplace_back(line, static_cast<size_t>(n));
  }
  std::free(line);
  std::fclose(f);
  Span t = watch.Stop();
  if (bytes == 0) std::abort();
  return t;
}

Span DrawingRead(const std::string& path, long expected) {
  Stopwatch watch;
  std::FILE* f = std::fopen(path.c_str(), "r");
  DrawGenericStruct* objects = nullptr;
  LayerTableStruct layers = CreateLayerTable();
  DrawingReadResult r = ReadDrawing(f, &objects, &layers, nullptr);
  std::fclose(f);
  Span t = watch.Stop();
  if (r.status != DrawingReadStatus::kOk || CountStructs(objects) != expected) {
    std::fprintf(stderr, "drawing_io_bench: the drawing did not read back\n");
    std::exit(1);
  }
  FreeStructList(objects);
  return t;
}

Span PlainWrite(const std::string& path, const std::vector<std::string>& lines) {
  Stopwatch watch;
  std::FILE* f = std::fopen(path.c_str(), "w");
  for (const std::string& l : lines) std::fputs(l.c_str(), f);
  std::fclose(f);
  return watch.Stop();
}

Span DrawingWrite(const std::string& path, const DrawGenericStruct* objects) {
  Stopwatch watch;
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!WriteDrawing(f, objects, CreateLayerTable(), {"ttl", "cmos"})) std::abort();
  std::fclose(f);
  return watch.Stop();
}

}  // namespace

int main(int argc, char** argv) {
  long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
  std::string dir = "/tmp/drawing_io_bench_" + std::to_string(::getpid());
  std::string path = dir + ".ZDL", copy = dir + "_copy.ZDL";

  DrawGenericStruct* objects = GenerateDrawing(count);
  DrawingWrite(path, objects);
  std::vector<std::string> lines;
  PlainRead(path, &lines);

  // Rounds alternate the four operations, so that each sees the machine
  // in the same state.
  Figure plain_read, read, plain_write, write;
  for (int round = 0; round < kRounds; ++round) {
    plain_read.Take([&] { return PlainRead(path, nullptr); });
    read.Take([&] { return DrawingRead(path, count); });
    plain_write.Take([&] { return PlainWrite(copy, lines); });
    write.Take([&] { return DrawingWrite(copy, objects); });
  }
  FreeStructList(objects);
  std::remove(path.c_str());
  std::remove(copy.c_str());

  std::printf("drawing_io: %ld objects, %zu lines\n", count, lines.size());
  std::printf("  read:  CPU %.3f s, plain line read  %.3f s, ratio %.2f (target <= 3); wall ratio %.2f\n", read.cpu,
              plain_read.cpu, read.cpu / plain_read.cpu, read.wall / plain_read.wall);
  std::printf("  write: CPU %.3f s, plain line write %.3f s, ratio %.2f (target <= 2); wall ratio %.2f\n", write.cpu,
              plain_write.cpu, write.cpu / plain_write.cpu, write.wall / plain_write.wall);
  return 0;
}
