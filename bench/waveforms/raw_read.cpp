// Reading ngspice raw files of 1,000,000 points (a transient of time and
// four vectors), binary and ASCII, from a file and from memory. The aim:
// the binary file in under 0.2 s.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "sim/raw_file.h"

namespace {

// Vector 0 must stay time: Value treats index 0 as time, and Header lists the names in this order.
constexpr std::size_t kVectors = 5;  // time, v(in), v(out), v(mid), i(v1)

// The last header line, "Binary:" or "Values:", tells the reader which body layout follows.
std::string Header(std::size_t points, bool binary) {
  std::string h = "Title: benchmark\nDate: Thu Jan  1 00:00:00  1970\nPlotname: Transient Analysis\nFlags: real\n"
                  "No. Variables: " + std::to_string(kVectors) + "\nNo. Points: " + std::to_string(points) +
                  "\nVariables:\n\t0\ttime\ttime\n\t1\tv(in)\tvoltage\n\t2\tv(out)\tvoltage\n\t3\tv(mid)\tvoltage\n"
                  "\t4\ti(v1)\tcurrent\n";
  return h + (binary ? "Binary:\n" : "Values:\n");
}

// Time steps by 1 ns; vector v is a sine of amplitude v, e.g. point 1000, vector 2: t = 1e-6,
// sin(2) × 2 ≈ 1.819.
double Value(std::size_t i, std::size_t v) {
  const double t = double(i) * 1e-9;
  return v == 0 ? t : std::sin(t * 1e6 * double(v)) * double(v);
}

std::string Binary(std::size_t points) {
  std::string bytes = Header(points, true);
  // Eight bytes per double: 1,000,000 points × 5 vectors × 8 = 40 MB after the header, reserved so
  // the appends never reallocate.
  bytes.reserve(bytes.size() + points * kVectors * 8);
  for (std::size_t i = 0; i < points; ++i)
    for (std::size_t v = 0; v < kVectors; ++v) {
      const double d = Value(i, v);
      // Point-major, in host byte order: all five values of point 0, then all of point 1, and so
      // on.
      bytes.append(reinterpret_cast<const char*>(&d), sizeof d);
    }
  return bytes;
}

std::string Ascii(std::size_t points) {
  std::string text = Header(points, false);
  char line[64];
  for (std::size_t i = 0; i < points; ++i)
    for (std::size_t v = 0; v < kVectors; ++v) {
      // Each point opens with its index and its time on one line; each other vector gets its own
      // tab-indented line.
      const int n = v == 0 ? std::snprintf(line, sizeof line, " %zu\t%.15e\n", i, Value(i, v))
                           : std::snprintf(line, sizeof line, "\t%.15e\n", Value(i, v));
      text.append(line, std::size_t(n));
    }
  return text;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The best of three reads; exits when a read fails or loses points.
template <typename Read>
double Best(std::size_t points, Read read) {
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    sim::RawFile raw;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = read(&raw, &error);
    const double took = Seconds(start);
    // Success alone is not enough: a read must give exactly one plot with every point, so a reader
    // that stops early cannot post a fast time.
    if (!ok || raw.plots.size() != 1 || raw.plots[0].points != points) {
      std::fprintf(stderr, "bench_raw_read: the read failed: %s\n", error.c_str());
      std::exit(1);
    }
    if (took < best) best = took;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t points = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
  char dir[] = "/tmp/bench_raw_XXXXXX";
  if (!::mkdtemp(dir)) return 1;
  std::printf("%zu points of %zu vectors\n%-8s %12s %12s %12s %s\n", points, kVectors, "format", "MB",
              "file (s)", "memory (s)", "");
  for (bool binary : {true, false}) {
    // Each body is built once and read both ways, so the file time adds reading from disk to the
    // parsing that the memory time measures alone.
    const std::string bytes = binary ? Binary(points) : Ascii(points);
    const std::string path = std::string(dir) + (binary ? "/b.raw" : "/a.raw");
    std::ofstream(path, std::ios::binary) << bytes;
    const double file = Best(points, [&](sim::RawFile* raw, std::string* error) {
      return sim::ReadRawFile(path, raw, error);
    });
    const double memory = Best(points, [&](sim::RawFile* raw, std::string* error) {
      return sim::ReadRawBytes(bytes, "memory", raw, error);
    });
    std::printf("%-8s %12.1f %12.3f %12.3f %s\n", binary ? "binary" : "ASCII", double(bytes.size()) / 1e6, file,
                memory, binary ? (file < 0.2 ? "(aim: under 0.2 s: met)" : "(aim: under 0.2 s: NOT met)") : "");
    // The file is removed before the next format so that the directory is empty for rmdir.
    std::remove(path.c_str());
  }
  ::rmdir(dir);
  return 0;
}
