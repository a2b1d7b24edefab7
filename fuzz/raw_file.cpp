// Fuzz target of the raw file reader: any bytes give an answer, and what
// the reader keeps is whole: every vector as long as its plot's points.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sim/raw_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  sim::RawFile file;
  std::string error;
  sim::RawReadLimits limits;
  limits.max_variables = 4096;
  const bool ok = sim::ReadRawBytes(bytes, "fuzz.raw", &file, &error, limits);
  if (!ok && error.rfind("fuzz.raw: ", 0) != 0) std::abort();
  for (const sim::RawPlot& plot : file.plots) {
    for (const sim::RawVector& v : plot.vectors) {
      if (v.re.size() != plot.points) std::abort();
      if (v.im.size() != (plot.complex ? plot.points : 0)) std::abort();
      if (v.non_finite > plot.points) std::abort();
    }
  }
  return 0;
}
