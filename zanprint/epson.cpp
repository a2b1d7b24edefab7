// The Epson bit-image stream.  The drawing is printed turned a quarter turn
// clockwise: each pass prints 8 canvas columns (one per pin, the band's
// first column on the top pin, bit 7), and its data bytes run across the
// paper from canvas row 640 (always empty) back to row 1.
#include "zanprint/epson.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zanprint/progress.h"
#include "zanprint/write_all.h"

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kReset[] = {kEsc, 0x40};                // ESC @
constexpr uint8_t kLineSpacing8[] = {kEsc, 0x41, 0x08};   // ESC A 8: passes of 8 dots abut
constexpr uint8_t kSingleDensity = 0x4B;                  // ESC K: 60 dots per inch
constexpr uint8_t kDoubleDensity = 0x4C;                  // ESC L: 120 dots per inch
constexpr uint8_t kLineEnd[] = {0x0D, 0x0A};
constexpr int kPins = 8;

// The data bytes of the pass whose first column is x0: byte i holds row
// (rows - i) of the eight columns.
void BuildPass(const CanvasStruct& canvas, int x0, int rows, std::vector<uint8_t>& line) {
  std::vector<uint8_t> column;
  line.assign(static_cast<size_t>(rows), 0);
  for (int j = 0; j < kPins; ++j) {
    // Rows 0 to `rows`, the last one lying just below the canvas.
    CanvasReadRun(canvas, x0 + j, 0, x0 + j, rows, column);
    for (int i = 0; i < rows; ++i) {
      const int row = rows - i;
      if (column[static_cast<size_t>(row) / 8] & (0x80 >> (row % 8))) {
        line[static_cast<size_t>(i)] |= static_cast<uint8_t>(0x80 >> j);
      }
    }
  }
}

// The bytes sent for one pass: the bit-image command for the data up to the
// last non-zero byte, then CR LF.
void EncodePass(const std::vector<uint8_t>& line, bool double_density, std::vector<uint8_t>& out) {
  size_t n = line.size();
  while (n > 0 && line[n - 1] == 0) --n;
  out.clear();
  if (n > 0) {
    const size_t count = double_density ? 2 * n : n;
    out.push_back(kEsc);
    out.push_back(double_density ? kDoubleDensity : kSingleDensity);
    out.push_back(static_cast<uint8_t>(count % 256));
    out.push_back(static_cast<uint8_t>(count / 256));
    for (size_t i = 0; i < n; ++i) {
      out.push_back(line[i]);
      if (double_density) out.push_back(line[i]);
    }
  }
  out.insert(out.end(), kLineEnd, kLineEnd + sizeof kLineEnd);
}

}  // namespace

std::string EpsonPortDevice(int port) {
  const std::string name = "LPT" + std::to_string(port);
  const char* device = std::getenv(name.c_str());
  if (device != nullptr && device[0] != '\0') return device;
  return "/dev/lp" + std::to_string(port - 1);
}

bool EpsonWrite(const CanvasStruct& canvas, int handle, bool double_density,
                const std::string& destination, std::string& error) {
  auto send = [&](const uint8_t* bytes, size_t count) {
    if (WriteAll(handle, bytes, count)) return true;
    error = "Failed to write to " + destination + ": " + std::strerror(errno);
    return false;
  };
  ProgressStart(canvas.width);
  if (!send(kReset, sizeof kReset) || !send(kLineSpacing8, sizeof kLineSpacing8)) return false;
  std::vector<uint8_t> line, out;
  for (int x0 = 0; x0 < canvas.width; x0 += kPins) {
    ProgressStep(x0);
    BuildPass(canvas, x0, canvas.height, line);
    EncodePass(line, double_density, out);
    if (!send(out.data(), out.size())) return false;
  }
  return true;
}

bool EpsonDump(const CanvasStruct& canvas, int port, bool double_density, std::string& error) {
  if (port == kEpsonStdout) return EpsonWrite(canvas, STDOUT_FILENO, double_density, "standard output", error);
  const std::string device = EpsonPortDevice(port);
  const std::string destination = "printer port LPT" + std::to_string(port) + " (" + device + ")";
  // A printer port is a character device, or a regular file that collects
  // the stream.  Anything else (a FIFO nobody reads would stop the program
  // for good) is refused; the open never waits, and the check is made on
  // what was opened.
  const std::string not_a_port = "Failed to open " + destination + ": not a character device or regular file";
  struct stat info;
  if (stat(device.c_str(), &info) == 0 && !S_ISCHR(info.st_mode) && !S_ISREG(info.st_mode)) {
    error = not_a_port;
    return false;
  }
  const int handle = open(device.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
  if (handle < 0) {
    error = "Failed to open " + destination + ": " + std::strerror(errno);
    return false;
  }
  if (fstat(handle, &info) != 0 || (!S_ISCHR(info.st_mode) && !S_ISREG(info.st_mode))) {
    close(handle);
    error = not_a_port;
    return false;
  }
  const int flags = fcntl(handle, F_GETFL);
  if (flags != -1) fcntl(handle, F_SETFL, flags & ~O_NONBLOCK);
  bool ok = EpsonWrite(canvas, handle, double_density, destination, error);
  if (close(handle) != 0 && ok) {
    error = "Failed to write to " + destination + ": " + std::strerror(errno);
    ok = false;
  }
  return ok;
}
