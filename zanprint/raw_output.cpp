/*
 * Dumps the canvas to a handle one column at a time, showing each column index as progress and
 * stopping at the first failed write.
 */
#include "zanprint/raw_output.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "zanprint/progress.h"
#include "zanprint/write_all.h"

bool RawDump(const CanvasStruct& canvas, int handle, std::string& error) {
  ProgressStart(canvas.width);
  std::vector<uint8_t> column;
  for (int x = 0; x < canvas.width; ++x) {
    ProgressStep(x);
    CanvasReadRun(canvas, x, 0, x, canvas.height - 1, column);
    if (!WriteAll(handle, column.data(), column.size())) {
      // errno still holds the reason WriteAll left.
      error = std::string("Failed to write to standard output: ") + std::strerror(errno);
      return false;
    }
  }
  return true;
}
