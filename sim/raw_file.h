// Reader of the raw result files that ngspice writes with -r (binary or
// ASCII, real or complex, one or several plots in a file).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sim {

struct RawVector {
  std::string name;   // as ngspice writes it: "time", "frequency", "v(out)", "i(v1)"
  std::string type;   // "time", "frequency", "voltage", "current", ...
  std::vector<double> re;
  std::vector<double> im;  // empty for a real plot
};

struct RawPlot {
  std::string title;
  std::string plotname;  // "Transient Analysis", "AC Analysis", "Operating Point", ...
  bool complex = false;
  std::size_t points = 0;        // points actually read (a truncated file gives fewer)
  std::vector<RawVector> vectors;  // vectors[0] is the scale (time, frequency, sweep)
};

struct RawFile {
  std::vector<RawPlot> plots;
};

struct RawReadLimits {
  // The reader never allocates more than the file can hold; this caps what
  // one file may hold at all.
  std::size_t max_bytes = std::size_t(1) << 30;
};

// Reads PATH. On failure returns false and sets *error to a message naming
// the file and what is wrong ("truncated after 120 of 400 points", ...).
bool ReadRawFile(const std::string& path, RawFile* out, std::string* error,
                 const RawReadLimits& limits = {});
// The same from bytes in memory (tests, fuzzing).
bool ReadRawBytes(const std::string& bytes, const std::string& name, RawFile* out,
                  std::string* error, const RawReadLimits& limits = {});

}  // namespace sim
