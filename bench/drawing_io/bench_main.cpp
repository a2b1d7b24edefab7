// Times the drawing file reader and writer on a drawing of N objects
// (1,000,000 by default) and prints each as a ratio to a plain
// line-by-line read or write of the same bytes in the same run.
//   drawing_io_bench [N]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "generate.h"
#include "schematic/drawing_file.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 3;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Every line of the file, each with its line end, via getline(3).
double PlainRead(const std::string& path, std::vector<std::string>* lines) {
  auto start = Clock::now();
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
  double t = Seconds(start);
  if (bytes == 0) std::abort();
  return t;
}

double DrawingRead(const std::string& path, long expected) {
  auto start = Clock::now();
  std::FILE* f = std::fopen(path.c_str(), "r");
  DrawGenericStruct* objects = nullptr;
  LayerTableStruct layers = CreateLayerTable();
  DrawingReadResult r = ReadDrawing(f, &objects, &layers, nullptr);
  std::fclose(f);
  double t = Seconds(start);
  if (r.status != DrawingReadStatus::kOk || CountStructs(objects) != expected) {
    std::fprintf(stderr, "drawing_io_bench: the drawing did not read back\n");
    std::exit(1);
  }
  FreeStructList(objects);
  return t;
}

double PlainWrite(const std::string& path, const std::vector<std::string>& lines) {
  auto start = Clock::now();
  std::FILE* f = std::fopen(path.c_str(), "w");
  for (const std::string& l : lines) std::fputs(l.c_str(), f);
  std::fclose(f);
  return Seconds(start);
}

double DrawingWrite(const std::string& path, const DrawGenericStruct* objects) {
  auto start = Clock::now();
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!WriteDrawing(f, objects, CreateLayerTable(), {"ttl", "cmos"})) std::abort();
  std::fclose(f);
  return Seconds(start);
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

  double plain_read = 1e9, read = 1e9, plain_write = 1e9, write = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    plain_read = std::min(plain_read, PlainRead(path, nullptr));
    read = std::min(read, DrawingRead(path, count));
    plain_write = std::min(plain_write, PlainWrite(copy, lines));
    write = std::min(write, DrawingWrite(copy, objects));
  }
  FreeStructList(objects);
  std::remove(path.c_str());
  std::remove(copy.c_str());

  std::printf("drawing_io: %ld objects, %zu lines\n", count, lines.size());
  std::printf("  read:  %.3f s, plain line read  %.3f s, ratio %.2f (target <= 3)\n", read, plain_read,
              read / plain_read);
  std::printf("  write: %.3f s, plain line write %.3f s, ratio %.2f (target <= 2)\n", write, plain_write,
              write / plain_write);
  return 0;
}
