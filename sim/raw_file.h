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
  std::size_t non_finite = 0;  // points whose value (either part) is NaN or infinite
  // Declared "dims=1": one value (a measurement a control block made) that
  // ngspice writes as a column of the plot, the value first, zeros after.
  bool single_value = false;
};

struct RawPlot {
  std::string title;
  std::string plotname;  // "Transient Analysis", "AC Analysis", "Operating Point", ...
  bool complex = false;
  std::size_t points = 0;        // points actually read (a truncated file gives fewer)
  std::size_t declared_points = 0;  // "No. Points:" of the header (0 from an interrupted run)
  bool truncated = false;        // the data ended before the declared points
  std::vector<RawVector> vectors;  // vectors[0] is the scale (time, frequency, sweep)
};

struct RawFile {
  std::vector<RawPlot> plots;
  // What was odd but readable, one message each, naming the file: a plot
  // truncated after N of M points, values that are not finite.
  std::vector<std::string> warnings;
};

struct RawReadLimits {
  // The reader never allocates more than the file can hold; this caps what
  // one file may hold at all.
  std::size_t max_bytes = std::size_t(1) << 30;
  // Most variables one plot may declare.
  std::size_t max_variables = std::size_t(1) << 20;
};

// Reads PATH. On failure returns false and sets *error to a message naming
// the file and what is wrong ("line 7: no \"No. Points:\" line", ...); the
// plots read before the fault stay in *out. A file that ends inside a plot's
// data is no failure: the whole points read are kept, the plot is marked
// truncated and out->warnings says "truncated after 120 of 400 points".
bool ReadRawFile(const std::string& path, RawFile* out, std::string* error,
                 const RawReadLimits& limits = {});
// The same from bytes in memory (tests, fuzzing).
bool ReadRawBytes(const std::string& bytes, const std::string& name, RawFile* out,
                  std::string* error, const RawReadLimits& limits = {});

// The first plot whose plotname starts with PREFIX, ignoring case ("tran",
// "AC Analysis"); nullptr when none does. An empty PREFIX takes the first.
const RawPlot* FindRawPlot(const RawFile& file, const std::string& prefix);
// The vector of PLOT named NAME, ignoring case; nullptr when none is.
const RawVector* FindRawVector(const RawPlot& plot, const std::string& name);

}  // namespace sim
