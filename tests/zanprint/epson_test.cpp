// The Epson stream, read back by a small decoder that rebuilds the canvas
// from its ESC K / ESC L passes.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zanprint/canvas.h"
#include "zanprint/epson.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The process id in the name keeps concurrent test processes from sharing a file.
std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("epson_" + std::to_string(getpid()) + "_" + name))
      .string();
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream EpsonWrite produces for `canvas`, through a temporary file.
Bytes Stream(const CanvasStruct& canvas, bool double_density) {
  // EpsonWrite needs a real file descriptor, so the stream goes through a temporary file; its
  // progress text on stderr is captured and dropped.
  const std::string path = TempPath("stream");
  const int handle = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_GE(handle, 0);
  std::string error;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(EpsonWrite(canvas, handle, double_density, "test file", error)) << error;
  testing::internal::GetCapturedStderr();
  close(handle);
  Bytes bytes = ReadBytes(path);
  std::remove(path.c_str());
  return bytes;
}

// Rebuilds a 1024 x 640 canvas from a stream; fails the test on any byte
// out of place.
void Decode(const Bytes& s, bool double_density, CanvasStruct& out) {
  ASSERT_TRUE(CanvasOpen(out, kCanvasWidth, kCanvasHeight));
  ASSERT_GE(s.size(), 5u);
  // Every stream starts with ESC @ (printer reset) and ESC A 8 (line spacing 8/72 inch).
  ASSERT_EQ(Bytes(s.begin(), s.begin() + 5), (Bytes{0x1B, 0x40, 0x1B, 0x41, 0x08}));
  size_t at = 5;
  // One pass for each band of 8 columns, 1024/8 = 128; a pass with ink starts with ESC K (single)
  // or ESC L (double), and every pass, empty or not, ends in CR LF.
  for (int pass = 0; pass < 128; ++pass) {
    ASSERT_LT(at + 1, s.size());
    if (s[at] == 0x1B) {
      ASSERT_EQ(s[at + 1], double_density ? 0x4C : 0x4B) << "pass " << pass;
      // The count is little-endian: 0x1D 0x02 is 29 + 2*256 = 541 bytes.
      const size_t count = s[at + 2] + 256u * s[at + 3];
      at += 4;
      ASSERT_LE(at + count, s.size());
      // Double density sends each data byte twice, so only count/2 rows are real, at most 640.
      const size_t n = double_density ? count / 2 : count;
      ASSERT_LE(n, 640u);
      // The encoder stops at the last inked row of the band, so the last byte sent must hold ink.
      ASSERT_NE(s[at + count - 1], 0) << "trailing zero bytes were sent";
      for (size_t i = 0; i < n; ++i) {
        const uint8_t byte = double_density ? s[at + 2 * i] : s[at + i];
        if (double_density) {
          ASSERT_EQ(s[at + 2 * i + 1], byte) << "bytes come in pairs";
        }
        for (int j = 0; j < 8; ++j) {
          if (byte & (0x80 >> j)) {
            // Data byte i holds row 640 - i, so byte 0 would be row 640, outside the canvas; bit
            // 0x80 is the band's first column, 8*pass.
            ASSERT_NE(i, 0u) << "row 640 printed";
            CanvasPutPixel(out, 8 * pass + j, 640 - static_cast<int>(i));
          }
        }
      }
      at += count;
    }
    ASSERT_EQ(s[at], 0x0D);
    ASSERT_EQ(s[at + 1], 0x0A);
    at += 2;
  }
  // Exactly 128 passes: any byte left over means the stream is malformed.
  EXPECT_EQ(at, s.size()) << "bytes after the last pass";
}

void ExpectSamePixels(const CanvasStruct& a, const CanvasStruct& b) {
  for (int x = 0; x < kCanvasWidth; ++x) {
    for (int y = 0; y < kCanvasHeight; ++y) {
      ASSERT_EQ(CanvasGetPixel(a, x, y), CanvasGetPixel(b, x, y)) << x << "," << y;
    }
  }
}

class EpsonTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CanvasOpen(canvas, kCanvasWidth, kCanvasHeight)); }
  void TearDown() override { CanvasClose(canvas); }
  CanvasStruct canvas;
};

// Without ink no ESC K/L is ever sent: only the 5-byte header and 128 bare CR LF pairs, in both
// densities.
TEST_F(EpsonTest, EmptyCanvasIsResetSpacingAndBareLineEnds) {
  for (bool double_density : {false, true}) {
    Bytes expected = {0x1B, 0x40, 0x1B, 0x41, 0x08};
    for (int i = 0; i < 128; ++i) expected.insert(expected.end(), {0x0D, 0x0A});
    EXPECT_EQ(Stream(canvas, double_density), expected);
  }
}

// Pixel (9,100) lies in pass 1 (columns 8..15) as bit 6, 0x40; row 100 is byte 640-100 = 540, so
// the count is 541 = 0x21D. In double density the count is 1082 = 0x43A and byte 540 fills
// positions 1080 and 1081. The expected size is header, 128 CR LF pairs, one 4-byte command and
// its data.
TEST_F(EpsonTest, SinglePixelPassInBothDensities) {
  CanvasPutPixel(canvas, 9, 100);
  // Pass 1 (x0 = 8) starts after the header and one empty pass.
  const size_t pass = 5 + 2;
  const Bytes single = Stream(canvas, false);
  ASSERT_EQ(Bytes(single.begin() + pass, single.begin() + pass + 4), (Bytes{0x1B, 0x4B, 0x1D, 0x02}));
  for (size_t i = 0; i < 540; ++i) ASSERT_EQ(single[pass + 4 + i], 0) << i;
  EXPECT_EQ(single[pass + 4 + 540], 0x40);  // column 9 is the band's second column
  EXPECT_EQ(single[pass + 4 + 541], 0x0D);
  EXPECT_EQ(single.size(), 5u + 128u * 2u + 4u + 541u);

  const Bytes dbl = Stream(canvas, true);
  ASSERT_EQ(Bytes(dbl.begin() + pass, dbl.begin() + pass + 4), (Bytes{0x1B, 0x4C, 0x3A, 0x04}));
  EXPECT_EQ(dbl[pass + 4 + 1080], 0x40);
  EXPECT_EQ(dbl[pass + 4 + 1081], 0x40);
  EXPECT_EQ(dbl[pass + 4 + 1079], 0x00);
  EXPECT_EQ(dbl.size(), 5u + 128u * 2u + 4u + 1082u);
}

// Row 1 is byte 639, the last, giving count 640 = 0x280; column 1023 is the last column of pass
// 127, bit 0.
TEST_F(EpsonTest, RowOneIsTheLastDataByte) {
  CanvasPutPixel(canvas, 1023, 1);
  const Bytes s = Stream(canvas, false);
  // The last pass: ESC K 640 (0x80 0x02), the data, CR LF.
  const size_t last = s.size() - 2 - 640 - 4;
  EXPECT_EQ(Bytes(s.begin() + last, s.begin() + last + 4), (Bytes{0x1B, 0x4B, 0x80, 0x02}));
  EXPECT_EQ(s[s.size() - 3], 0x01);  // column 1023 is the band's last, bit 0
}

// A box, a large circle, a corner-to-corner diagonal and pixels in the last column, decoded back
// and compared pixel by pixel in both densities.
TEST_F(EpsonTest, DecoderRebuildsTheCanvasInBothDensities) {
  CanvasFillBox(canvas, 100, 100, 140, 130);
  CanvasArc(canvas, 512, 320, 200, 0, 360);
  CanvasLine(canvas, 0, 639, 1023, 1);
  CanvasText(canvas, 700, 50, CanvasTextStyleStruct{0, 2, 1, 1}, "Zanprint");
  for (int y = 1; y < 640; y += 7) CanvasPutPixel(canvas, 1023, y);
  for (bool double_density : {false, true}) {
    CanvasStruct rebuilt;
    Decode(Stream(canvas, double_density), double_density, rebuilt);
    ExpectSamePixels(canvas, rebuilt);
    CanvasClose(rebuilt);
  }
}

// After the label, each pass writes four backspaces over the previous field and then its x0
// left-aligned in four characters; the label's four trailing spaces are what the first backspaces
// erase.
TEST_F(EpsonTest, ProgressCountsThePasses) {
  const std::string path = TempPath("progress");
  const int handle = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string error;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(EpsonWrite(canvas, handle, false, "test file", error));
  const std::string progress = testing::internal::GetCapturedStderr();
  close(handle);
  std::remove(path.c_str());
  std::string expected = "Dumping line [1024]:     ";
  for (int x0 = 0; x0 < 1024; x0 += 8) {
    char step[16];
    std::snprintf(step, sizeof step, "\b\b\b\b%-4d", x0);
    expected += step;
  }
  EXPECT_EQ(progress, expected);
}

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
 public:
  // The old value is copied before setenv or unsetenv can change it; a null value unsets the
  // variable rather than setting it.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Restores the value seen at construction, or removes a variable that did not exist then.
  ~ScopedEnv() {
    if (had_) {
      setenv(name_.c_str(), old_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

// An unset LPT1 and an empty LPT2 both fall back to /dev/lp(n-1); only a non-empty value is used
// as the device.
TEST(EpsonPortTest, DeviceComesFromTheEnvironmentOrTheDefault) {
  ScopedEnv lpt1("LPT1", nullptr), lpt2("LPT2", ""), lpt3("LPT3", "/tmp/printer3");
  EXPECT_EQ(EpsonPortDevice(1), "/dev/lp0");
  EXPECT_EQ(EpsonPortDevice(2), "/dev/lp1");
  EXPECT_EQ(EpsonPortDevice(3), "/tmp/printer3");
}

TEST_F(EpsonTest, PortTwoGetsEveryByteAndStandardOutputNone) {
  CanvasPutPixel(canvas, 9, 100);
  const std::string port_file = TempPath("lpt2");
  const std::string out_file = TempPath("stdout");
  std::fclose(std::fopen(port_file.c_str(), "w"));
  ScopedEnv lpt2("LPT2", port_file.c_str());
  // Flushing first keeps earlier buffered stdout out of the captured file; dup saves the real
  // stdout so that dup2 can put it back afterwards.
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(out, STDOUT_FILENO);
  close(out);
  std::string error;
  testing::internal::CaptureStderr();
  const bool ok = EpsonDump(canvas, kEpsonLpt2, false, error);
  testing::internal::GetCapturedStderr();
  dup2(saved, STDOUT_FILENO);
  close(saved);
  EXPECT_TRUE(ok) << error;
  EXPECT_TRUE(ReadBytes(out_file).empty());
  // The port file must hold exactly what EpsonWrite gives for the same canvas, and stdout must get
  // nothing.
  EXPECT_EQ(ReadBytes(port_file), Stream(canvas, false));
  std::remove(port_file.c_str());
  std::remove(out_file.c_str());
}

// Each failure comes back through `error` with the port, the device and the system's error text:
// one for an open that fails, and one for /dev/full, which opens but refuses writes with ENOSPC.
TEST_F(EpsonTest, PortFailuresAreReportedNotLost) {
  const struct {
    const char* device;
    const char* error;
  } cases[] = {
      {"/nonexistent-dir/lp", "Failed to open printer port LPT3 (/nonexistent-dir/lp): No such file or directory"},
      {"/dev/full", "Failed to write to printer port LPT3 (/dev/full): No space left on device"},
  };
  for (const auto& c : cases) {
    ScopedEnv lpt3("LPT3", c.device);
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(EpsonDump(canvas, kEpsonLpt3, false, error));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
