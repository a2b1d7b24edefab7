// Times the real zanpost on drawings of 10,000 and 100,000 placed parts,
// each with a wire, and prints how the time grows (linear growth gives 10);
// then zanplot on the same drawings as SVG, PDF and PNG, beside zanpost.
// Usage: bench_zanpost_scale
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../common/run_program.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRuns = 3;

// Twenty parts: drawn ones of each primitive kind, a multi-unit gate and
// automatic boxes.
void WriteLibrary(const fs::path& path) {
  std::ofstream out(path);
  out << "ZANDEL-LIB Version 1\n";
  for (int i = 0; i < 20; ++i) {
    if (i % 5 == 4) {
      out << "DEF BOX" << i << " U 8 " << (i % 2 ? 40 : 0) << " 1 0\nPINS\nA\nB\n~C\nD\nE\nF\nG\nH\nENDPINS\nENDDEF\n";
      continue;
    }
    out << "DEF PART" << i << " U 4 0 1 2 2\nPINS\n1A\n~1Y\n2A\n2Y\nENDPINS\nMULTI\n1 2\n3 4\nENDMULTI\n"
        << "DRAW\nP 2 4 0 4 -4 4 -4 -4 0 -4\nA 2 0 0 4 -90 90\nC 3 0 6 1\nL 12 -4 0 -8 0\nL 12 4 0 8 0 I\n"
        << "P 2 4 1 1 2 1 2 2 1 1 F\nT 4 0 -6 1 G\nENDDRAW\nENDDEF\n";
  }
}

void WriteDrawing(const fs::path& path, int parts) {
  std::mt19937 random(3);
  std::ofstream out(path);
  out << "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:scale\nZANLAYER 12  0\n";
  const char* names[] = {"Wire", "Bus", "Gate", "IEEE", "PinFun", "PinNum", "PinNam",
                         "RefDes", "Attr", "Device", "Notes", "NetNam", "Pin"};
  for (int i = 0; i < 13; ++i) out << names[i] << " 15 " << (i == 0 ? 2 : 1) << " " << i << "\n";
  out << "ZANLAYER END\n";
  for (int i = 0; i < parts; ++i) {
    int x = static_cast<int>(random() % 3800) + 100, y = static_cast<int>(random() % 2400) + 80;
    int kind = static_cast<int>(random() % 20);
    std::string chip = kind % 5 == 4 ? "BOX" + std::to_string(kind) : "PART" + std::to_string(kind);
    out << "L " << chip << " U" << i << " H H " << x << " " << y + 120 << " " << x << " " << y - 120 << "\n\t"
        << 1 + i % 2 << " " << x << " " << y << " 0 0 0 0\n\t1 0 0 -1\n";
    out << "P L 0 3\n\t" << x + 128 << " " << y << "\n\t" << x + 256 << " " << y << "\n\t" << x + 256 << " "
        << y + 64 << "\n";
  }
}

// Wall time and processor time (user and system) of one conversion, the
// best of a few runs; the processor time is steadier on a busy machine.
struct Timing {
  double wall = 1e9;
  double cpu = 1e9;
};

Timing RunTimed(const fs::path& dir, const std::vector<std::string>& command) {
  Timing best;
  for (int run = 0; run < kRuns; ++run) {
    auto start = std::chrono::steady_clock::now();
    struct rusage usage {};
    if (!RunProgram(command, {.dir = dir.c_str(), .quiet = true, .usage = &usage})) {
      std::fprintf(stderr, "%s failed on %s\n", command[0].c_str(), command.back().c_str());
      return Timing{-1, -1};
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    best.wall = std::min(best.wall, wall);
    best.cpu = std::min(best.cpu, cpu);
  }
  return best;
}

Timing RunZanpost(const fs::path& dir, const std::string& drawing) { return RunTimed(dir, {ZANPOST_BIN, drawing}); }

// zanplot in one format; PNG goes to a file, the others to standard output.
Timing RunZanplot(const fs::path& dir, const std::string& format, const std::string& drawing) {
  if (format == "png") return RunTimed(dir, {ZANPLOT_BIN, "-T", "png", "-o", "bench.png", drawing});
  return RunTimed(dir, {ZANPLOT_BIN, "-T", format, drawing});
}

}  // namespace

int main() {
  fs::path dir = fs::temp_directory_path() / ("bench_zanpost_scale_" + std::to_string(getpid()));
  fs::create_directories(dir);
  WriteLibrary(dir / "scale.lib");
  WriteDrawing(dir / "small.ZDL", 10000);
  WriteDrawing(dir / "large.ZDL", 100000);
  Timing small = RunZanpost(dir, "small.ZDL");
  Timing large = RunZanpost(dir, "large.ZDL");
  if (small.wall <= 0 || large.wall <= 0) {
    fs::remove_all(dir);
    return 1;
  }
  std::printf("zanpost: 10,000 parts and wires %.3f s, 100,000 %.3f s, ratio %.2f (target <= 12)\n", small.wall,
              large.wall, large.wall / small.wall);
  std::printf("zanpost processor time: 10,000 %.3f s, 100,000 %.3f s, ratio %.2f\n", small.cpu, large.cpu,
              small.cpu > 0 ? large.cpu / small.cpu : 0.0);
  int failed = 0;
  for (const char* format : {"svg", "pdf", "png"}) {
    const Timing plot_small = RunZanplot(dir, format, "small.ZDL");
    const Timing plot_large = RunZanplot(dir, format, "large.ZDL");
    if (plot_small.wall <= 0 || plot_large.wall <= 0) {
      ++failed;
      continue;
    }
    std::printf("zanplot %s: 10,000 %.3f s (%.2f x zanpost), 100,000 %.3f s (%.2f x zanpost, target <= 3), "
                "ratio %.2f\n",
                format, plot_small.wall, plot_small.wall / small.wall, plot_large.wall, plot_large.wall / large.wall,
                plot_large.wall / plot_small.wall);
    std::printf("zanplot %s processor time: 10,000 %.3f s (%.2f x zanpost), 100,000 %.3f s (%.2f x zanpost), "
                "ratio %.2f\n",
                format, plot_small.cpu, plot_small.cpu / small.cpu, plot_large.cpu, plot_large.cpu / large.cpu,
                plot_small.cpu > 0 ? plot_large.cpu / plot_small.cpu : 0.0);
  }
  fs::remove_all(dir);
  return failed ? 1 : 0;
}
