// Times the library reader on a library of 100,000 parts written in name
// order and in random order, as a ratio to reading the same file line by
// line with nothing else done; then loading many one-part libraries named
// on one list, 2,000 and 8,000 of them, whose time per library must not
// grow with their number.  Usage: bench_library_load [parts]
#include <stdio.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "schematic/library.h"

namespace {

constexpr int kRuns = 3;

// A part with pins, a multi-unit table on every fourth, and a small drawing.
void AppendPart(std::string& out, int number) {
  char name[16];
  std::snprintf(name, sizeof name, "P%06d", number);
  bool multi = number % 4 == 0;
  out += "DEF ";
  out += name;
  out += multi ? " U 4 0 1 2 2\n" : " U 4 40 1 0\n";
  out += "PINS\nIN\n~CLR\nOUT\nGND\nENDPINS\n";
  if (multi) out += "MULTI\n1 2\n3 4\nENDMULTI\n";
  out += "DRAW\nS 2 -4 -4 4 4\nA 2 0 0 4 -90 90\nL 12 -4 2 -8 2\nL 12 -4 -2 -8 -2 I\n"
         "L 12 4 0 8 0\nT 4 0 0 1 Part\nENDDRAW\nENDDEF\n";
}

std::string WriteLibrary(const std::filesystem::path& path, std::vector<int> order) {
  std::string text = "ZANDEL-LIB Version 1\n";
  for (int number : order) AppendPart(text, number);
  FILE* out = std::fopen(path.c_str(), "w");
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  return path.string();
}

// Processor time of this process, seconds: on a machine shared with other
// work it says more than the time on the clock, which counts the others'
// turns as well (and the more of them the longer the work).
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One run's time, on the clock and of processor time.
struct Timing {
  double wall = 1e9, cpu = 1e9;
};

// Times what runs between its making and Stop().
struct Stopwatch {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  double cpu = CpuSeconds();
  Timing Stop() const {
    return Timing{std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(), CpuSeconds() - cpu};
  }
};

// The best of a few runs of `work`, which returns the time it measured:
// the fastest on the clock and the fastest in processor time.
template <typename Work>
Timing BestSeconds(Work work) {
  Timing best;
  for (int run = 0; run < kRuns; ++run) {
    const Timing t = work();
    best.wall = std::min(best.wall, t.wall), best.cpu = std::min(best.cpu, t.cpu);
  }
  return best;
}

// The baseline: every line read whole with the C library, nothing parsed.
size_t ReadLines(const std::string& path) {
  FILE* in = std::fopen(path.c_str(), "r");
  char* line = nullptr;
  size_t capacity = 0;
  size_t lines = 0;
  while (getline(&line, &capacity, in) != -1) ++lines;
  std::free(line);
  std::fclose(in);
  return lines;
}

// Loads `count` one-part libraries, named in upper case on disk and in
// lower case on the list as the output programs take them, from the
// current directory.  Returns the seconds per library.
double LoadManyLibraries(const std::filesystem::path& dir, int count) {
  std::filesystem::create_directories(dir);
  std::string list;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "LIB%05d", i);
    std::string text = "ZANDEL-LIB Version 1\n";
    AppendPart(text, i);
    FILE* out = std::fopen((dir / (std::string(name) + ".LIB")).c_str(), "w");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    if (i > 0) list += ',';
    for (const char* c = name; *c != '\0'; ++c) list += static_cast<char>(std::tolower(*c));
  }
  const auto old_dir = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  LibraryHooks hooks;
  hooks.report = [](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); };
  int loaded = 0;
  const double seconds = BestSeconds([&] {
                           LibraryList libraries;
                           const Stopwatch watch;
                           LoadLibraryList(libraries, list, hooks);
                           const Timing took = watch.Stop();
                           loaded = CountLibraries(libraries);
                           return took;
                         }).wall;
  std::filesystem::current_path(old_dir);
  std::filesystem::remove_all(dir);
  if (loaded != count) {
    std::fprintf(stderr, "loaded %d of %d libraries\n", loaded, count);
    return -1;
  }
  return seconds / count;
}

}  // namespace

int main(int argc, char** argv) {
  const int parts = argc > 1 ? std::atoi(argv[1]) : 100000;
  std::vector<int> sorted(static_cast<size_t>(parts));
  for (int i = 0; i < parts; ++i) sorted[static_cast<size_t>(i)] = i;
  std::vector<int> shuffled = sorted;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));

  const auto dir = std::filesystem::temp_directory_path();
  struct Order {
    const char* label;
    std::vector<int>* numbers;
  } orders[] = {{"name order", &sorted}, {"random order", &shuffled}};
  int status = 0;
  for (const Order& order : orders) {
    std::string path = WriteLibrary(dir / "bench_library_load.lib", *order.numbers);
    size_t lines = 0;
    const Timing plain = BestSeconds([&] {
      const Stopwatch watch;
      lines = ReadLines(path);
      return watch.Stop();
    });
    int loaded = 0;
    LibraryReadResult result;  // freed outside the timing: only loading counts
    const Timing load = BestSeconds([&] {
      result = LibraryReadResult();
      const Stopwatch watch;
      FILE* in = std::fopen(path.c_str(), "r");
      result = ReadLibraryFile(in, [](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); });
      std::fclose(in);
      loaded = PartTreeSize(result.tree);
      return watch.Stop();
    });
    std::filesystem::remove(path);
    // The target holds for processor time; the clock's ratio is shown beside it.
    std::printf("library of %d parts in %s (%zu lines): plain read %.3f s (cpu %.3f), load %.3f s (cpu %.3f), "
                "ratio %.2f (clock %.2f; target <= 4)\n",
                loaded, order.label, lines, plain.wall, plain.cpu, load.wall, load.cpu, load.cpu / plain.cpu,
                load.wall / plain.wall);
    if (loaded != parts) status = 1;
  }

  const auto many_dir = dir / "bench_library_load_many";
  double few = LoadManyLibraries(many_dir, 2000);
  double many = LoadManyLibraries(many_dir, 8000);
  if (few < 0 || many < 0) return 1;
  std::printf("one-part libraries on one list: 2000 at %.1f us each, 8000 at %.1f us each, ratio %.2f "
              "(target <= 1.5: the cost per library does not grow with their number)\n",
              few * 1e6, many * 1e6, many / few);
  return status;
}
