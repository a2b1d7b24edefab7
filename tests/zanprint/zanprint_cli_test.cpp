// The real zanprint binary: switches, exit statuses, messages, and the three
// outputs checked against each other and against an independent GIF decoder.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/run_program.h"
#include "gif_reader.h"

namespace {

namespace fs = std::filesystem;

const std::string kUsage = "Usage: Zanprint [-g] [-r] [-1] [-2] [-3] [-d] [-z] ZandelFile.ZDL\n";

const std::string kHeaderAndLayers =
    "Zandel ZANDEL PROGRAM Version 2.4\n"
    "LIBS:\n"
    "ZANLAYER 12  0\n"
    "    Wire   15  2  0\n     Bus   15  1  1\n    Gate   15  1  2\n    IEEE   15  1  3\n"
    "  PinFun   15  1  4\n  PinNum   15  1  5\n  PinNam   15  1  6\n  RefDes   15  1  7\n"
    "    Attr   15  1  8\n  Device   15  1  9\n   Notes   15  1 10\n  NetNam   15  1 11\n"
    "     Pin   15  1 12\n"
    "ZANLAYER END\n";

// Wires, a bus, a dot and texts in both directions.
const std::string kDemo = kHeaderAndLayers +
                          "T 10 400  400  0   \nHello\n"
                          "T 10 3000 1200 1    2   \nUp\n"
                          "C  0 100  100 \n"
                          "P L  0 3\n\t8    8   \n\t3996 8   \n\t3996 2552\n"
                          "P B  1 2\n\t100  2000\n\t2000 2000\n";

// A part whose body is a filled triangle, placed twice.
const std::string kLibrary =
    "ZANDEL-LIB Version 1\n"
    "DEF TRI U 0 0 0 0\nDRAW\nP 2 4 -4 -4 4 -4 0 4 -4 -4 F\nENDDRAW\nENDDEF\n";
const std::string kTwoTriangles = kHeaderAndLayers +
                                  "L TRI        U1         H H 1000 900  1000 1100\n"
                                  "\t1    1000 1000 936  936  1064 1064\n\t1    0    0    1   \n"
                                  "L TRI        U2         H H 2000 900  2000 1100\n"
                                  "\t1    2000 1000 1936 936  2064 1064\n\t1    0    0    1   \n";

// Sixty lines of varied characters: a GIF larger than the writer's
// 16384-byte buffer, so that a refused write shows before the close.
std::string DenseTextDrawing() {
  std::string drawing = kHeaderAndLayers;
  for (int row = 0; row < 60; ++row) {
    std::string text;
    for (int k = 0; k < 120; ++k) text += static_cast<char>(33 + (row * 7 + k * 13) % 90);
    drawing += "T 10 2000 " + std::to_string(40 + row * 40) + " 0\n" + text + "\n";
  }
  return drawing;
}

struct RunResult {
  int status = -1;
  std::vector<uint8_t> out;
  std::string err;
};

class ZanprintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("zanprint_cli_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  }

  // Runs the program in the test directory; standard output goes to
  // `stdout_path` when given, else to a file that is read back.
  RunResult Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
                const std::string& stdout_path = "") {
    ProgramRunOptions options;
    options.stdout_path = stdout_path;
    options.prepare = [&env] {
      setenv("PATH", "/usr/bin:/bin", 1);
      unsetenv("ZDLLIB");
      for (const char* port : {"LPT1", "LPT2", "LPT3"}) unsetenv(port);
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    };
    const ProgramRun run = RunProgramIn(dir, ZANPRINT_BIN, args, options);
    RunResult result;
    result.status = run.status;
    result.out.assign(run.out.begin(), run.out.end());
    result.err = run.err;
    return result;
  }

  fs::path dir;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(ZanprintTest, CommandLineFailures) {
  Write("demo.ZDL", kDemo);
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{}, 70, kUsage + "ZANDEL: No ZDL file specified.\n\n"},
      {{"-g"}, 70, kUsage + "ZANDEL: No ZDL file specified.\n\n"},
      {{"-g", "-d", "-1"}, 70, kUsage + "ZANDEL: No ZDL file specified.\n\n"},
      {{"-x", "demo.ZDL"}, 70, "ZANDEL: " + kUsage + "\n"},
      {{"-x"}, 70, "ZANDEL: " + kUsage + "\n"},
      {{"-G", "demo.ZDL"}, 70, "ZANDEL: " + kUsage + "\n"},
      {{"demo.ZDL", "demo.ZDL"}, 70, "ZANDEL: " + kUsage + "\n"},
      {{"missing.ZDL"}, 70, kUsage + "ZANDEL: Failed to open ZDL file\n"},
      {{"-g", "missing"}, 70, kUsage + "ZANDEL: Failed to open ZDL file\n"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(r.out.empty());
  }
}

const std::regex kBannerShape(
    "Zanprint - Zandel drawing to Epson printer, GIF image or raw bitmap, version 2\\.4\n"
    "Built (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3][0-9] [0-9]{4}\n");

TEST_F(ZanprintTest, UsageAndBannerEndWithMinusOne) {
  for (const auto& args : {std::vector<std::string>{"-z"}, {"-g", "-z", "missing.ZDL"}, {"-z", "-x", "a", "b"}}) {
    const RunResult r = Run(args);
    EXPECT_EQ(r.status, 255);
    ASSERT_EQ(r.err.substr(0, kUsage.size()), kUsage);
    // The banner names the day the program was built, in the compiler's
    // form ("Mar  7 2031"): matched by its shape, since the test itself may
    // have been built on another day.
    const std::string banner = r.err.substr(kUsage.size());
    EXPECT_TRUE(std::regex_match(banner, kBannerShape)) << banner;
    EXPECT_TRUE(r.out.empty());
  }
}

TEST_F(ZanprintTest, ConfigurationIsReadOnlyAfterTheDrawingOpened) {
  Write("zanprint.cfg", "; settings\n\nFontName \"x\"\n");
  // Without a drawing the bad configuration is never read.
  EXPECT_EQ(Run({"-g"}).err, kUsage + "ZANDEL: No ZDL file specified.\n\n");
  EXPECT_EQ(Run({"missing.ZDL"}).status, 70);
  Write("demo.ZDL", kDemo);
  const RunResult r = Run({"-r", "demo.ZDL"});
  EXPECT_EQ(r.status, 99);
  EXPECT_TRUE(Contains(r.err, "line 3]: No such set up option.\n")) << r.err;
  EXPECT_TRUE(r.out.empty());
}

TEST_F(ZanprintTest, MissingConfigurationOnlyWarns) {
  Write("demo.ZDL", kDemo);
  const RunResult r = Run({"-r", "demo"});  // found as demo.ZDL
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err.substr(0, 46), "Warning: No config. file (zanprint.cfg) found.");
  EXPECT_EQ(r.out.size(), 1024u * 80u);
}

TEST_F(ZanprintTest, DirectoryNamedAsTheDrawingIsNotOpened) {
  // A directory is passed over as the name typed, and the name with ".ZDL"
  // is tried; a directory is never read as a drawing.
  Write("demo.ZDL", kDemo);
  fs::create_directory(dir / "demo");
  fs::create_directory(dir / "folder.ZDL");
  const RunResult found = Run({"-r", "demo"});
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(found.out, Run({"-r", "demo.ZDL"}).out);
  for (const char* name : {"folder", "folder.ZDL"}) {
    SCOPED_TRACE(name);
    const RunResult r = Run({"-r", name});
    EXPECT_EQ(r.status, 70);
    EXPECT_EQ(r.err, kUsage + "ZANDEL: Failed to open ZDL file\n");
    EXPECT_TRUE(r.out.empty());
  }
}

TEST_F(ZanprintTest, EmptyDrawingGivesEmptyOutputsOfEveryKind) {
  Write("empty.ZDL", kHeaderAndLayers);
  const RunResult raw = Run({"-r", "empty.ZDL"});
  EXPECT_EQ(raw.status, 0);
  EXPECT_EQ(raw.out, std::vector<uint8_t>(1024 * 80, 0));

  const RunResult gif = Run({"-g", "empty.ZDL"});
  EXPECT_EQ(gif.status, 0);
  int w = 0, h = 0;
  const std::vector<uint32_t> pixels = StbDecodeGif(gif.out, &w, &h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 640);
  EXPECT_EQ(pixels, std::vector<uint32_t>(1024 * 640, 0));
  const ParsedGif parsed = ParseGif(gif.out);
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.version, "87a");
  EXPECT_EQ(parsed.screen_packed, 0x80);
  EXPECT_EQ(parsed.global_table, (std::vector<uint8_t>{0, 0, 0, 255, 255, 255}));
  EXPECT_EQ(parsed.image_packed, 0x00);
  EXPECT_EQ(parsed.min_code_size, 2);

  const RunResult epson = Run({"empty.ZDL"});
  EXPECT_EQ(epson.status, 0);
  std::vector<uint8_t> expected = {0x1B, 0x40, 0x1B, 0x41, 0x08};
  for (int i = 0; i < 128; ++i) expected.insert(expected.end(), {0x0D, 0x0A});
  EXPECT_EQ(epson.out, expected);
}

// Pixel (x, y) of the raw output.
bool RawInk(const std::vector<uint8_t>& raw, int x, int y) {
  return raw[static_cast<size_t>(x) * 80 + static_cast<size_t>(y) / 8] & (0x80 >> (y % 8));
}

// Decodes the GIF with stb_image and compares every pixel with the raw
// bitmap: ink white, paper black.  The number of ink pixels, or 0 after a
// failure.
size_t GifInkMatchingRaw(const std::vector<uint8_t>& gif, const std::vector<uint8_t>& raw) {
  int w = 0, h = 0;
  const std::vector<uint32_t> pixels = StbDecodeGif(gif, &w, &h);
  if (pixels.size() != 1024u * 640u || raw.size() != 1024u * 80u) {
    ADD_FAILURE() << "GIF of " << w << "x" << h << ", raw of " << raw.size() << " bytes";
    return 0;
  }
  size_t ink = 0;
  for (int y = 0; y < 640; ++y) {
    for (int x = 0; x < 1024; ++x) {
      const uint32_t expected = RawInk(raw, x, y) ? 0xFFFFFF : 0;
      if (pixels[static_cast<size_t>(y) * 1024 + x] != expected) {
        ADD_FAILURE() << "pixel " << x << "," << y << " differs";
        return 0;
      }
      ink += expected != 0;
    }
  }
  return ink;
}

TEST_F(ZanprintTest, GifRawAndEpsonShowTheSameCanvas) {
  Write("demo.ZDL", kDemo);
  const RunResult raw = Run({"-r", "demo.ZDL"});
  ASSERT_EQ(raw.status, 0);
  ASSERT_EQ(raw.out.size(), 1024u * 80u);
  EXPECT_TRUE(Contains(raw.err, "Dumping line [1024]:     \b\b\b\b0   \b\b\b\b1   "));
  EXPECT_EQ(raw.err.substr(raw.err.size() - 8), "\b\b\b\b1023");
  // The frame's top line at device row 2, the bus three rows thick at 499..501.
  EXPECT_TRUE(RawInk(raw.out, 500, 2));
  EXPECT_TRUE(RawInk(raw.out, 100, 499) && RawInk(raw.out, 100, 500) && RawInk(raw.out, 100, 501));
  EXPECT_FALSE(RawInk(raw.out, 100, 502));

  const RunResult gif = Run({"-g", "-r", "demo.ZDL"});  // -g wins over -r
  ASSERT_EQ(gif.status, 0);
  EXPECT_TRUE(Contains(gif.err, "Dumping line [640]:     "));
  EXPECT_EQ(gif.err.substr(gif.err.size() - 8), "\b\b\b\b639 ");
  EXPECT_GT(GifInkMatchingRaw(gif.out, raw.out), 3000u);

  for (const char* density : {"", "-d"}) {
    SCOPED_TRACE(density);
    const bool dbl = density[0] != 0;
    const RunResult epson = dbl ? Run({"-d", "demo.ZDL"}) : Run({"demo.ZDL"});
    ASSERT_EQ(epson.status, 0);
    EXPECT_TRUE(Contains(epson.err, "Dumping line [1024]:     "));
    // Walk the passes and compare every printed dot with the raw bitmap.
    const std::vector<uint8_t>& s = epson.out;
    size_t at = 5;
    for (int pass = 0; pass < 128; ++pass) {
      std::vector<uint8_t> data(640, 0);
      if (s[at] == 0x1B) {
        ASSERT_EQ(s[at + 1], dbl ? 0x4C : 0x4B);
        const size_t count = s[at + 2] + 256u * s[at + 3];
        at += 4;
        for (size_t i = 0; i < (dbl ? count / 2 : count); ++i) data[i] = s[at + (dbl ? 2 * i : i)];
        at += count;
      }
      ASSERT_EQ(s[at], 0x0D);
      at += 2;
      for (int i = 1; i < 640; ++i) {
        for (int j = 0; j < 8; ++j) {
          ASSERT_EQ((data[static_cast<size_t>(i)] >> (7 - j)) & 1, RawInk(raw.out, 8 * pass + j, 640 - i) ? 1 : 0);
        }
      }
    }
    EXPECT_EQ(at, s.size());
  }
}

TEST_F(ZanprintTest, DenseDrawingGifDecodesToItsRawBitmap) {
  // Enough detail to fill the code table many times over: every clear code
  // and width change of the real program's GIF must reach the decoder.
  Write("dense.ZDL", DenseTextDrawing());
  const RunResult gif = Run({"-g", "dense.ZDL"});
  const RunResult raw = Run({"-r", "dense.ZDL"});
  ASSERT_EQ(gif.status, 0) << gif.err;
  ASSERT_EQ(raw.status, 0) << raw.err;
  EXPECT_GT(GifInkMatchingRaw(gif.out, raw.out), 50000u);
  const ParsedGif parsed = ParseGif(gif.out);
  ASSERT_TRUE(parsed.ok) << parsed.error;
  int clears = 0;
  for (const GifCodeRecord& r : parsed.codes) clears += r.code == 4;
  EXPECT_GT(clears, 3);
}

TEST_F(ZanprintTest, LastPortSwitchWinsAndNothingReachesStandardOutput) {
  Write("demo.ZDL", kDemo);
  Write("lpt3.out", "");
  const RunResult to_stdout = Run({"demo.ZDL"});
  const RunResult r = Run({"-1", "-3", "demo.ZDL"}, {{"LPT1", "/nonexistent/lp"}, {"LPT3", "lpt3.out"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.empty());
  EXPECT_EQ(ReadFileBytes((dir / "lpt3.out").string()), to_stdout.out);
}

TEST_F(ZanprintTest, OutputFailuresAreReportedWithAFailingStatus) {
  Write("demo.ZDL", kDemo);
  Write("dense.ZDL", DenseTextDrawing());
  const RunResult port = Run({"-2", "demo.ZDL"}, {{"LPT2", "/nonexistent/lp1"}});
  EXPECT_EQ(port.status, 70);
  EXPECT_TRUE(Contains(port.err, "ZANDEL: Failed to open printer port LPT2 (/nonexistent/lp1): "
                                 "No such file or directory\n"))
      << port.err;

  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"demo.ZDL"}, 70, "ZANDEL: Failed to write to standard output: No space left on device\n"},
      {{"-d", "demo.ZDL"}, 70, "ZANDEL: Failed to write to standard output: No space left on device\n"},
      {{"-1", "demo.ZDL"}, 70, "ZANDEL: Failed to write to printer port LPT1 (/dev/full): No space left on device\n"},
      {{"-r", "demo.ZDL"}, 70, "ZANDEL: Failed to write to standard output: No space left on device\n"},
      {{"-g", "demo.ZDL"}, 255, "Failed to close gif file.\n"},
      {{"-g", "dense.ZDL"}, 255, "Failed to write to gif file.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const RunResult r = Run(c.args, {{"LPT1", "/dev/full"}}, "/dev/full");
    EXPECT_EQ(r.status, c.status);
    ASSERT_GE(r.err.size(), c.message.size());
    EXPECT_EQ(r.err.substr(r.err.size() - c.message.size()), c.message);
  }
}

// Past the file size limit a write fails like any other, reported with
// status 70; a FIFO given as a printer port is refused instead of waited on.
TEST_F(ZanprintTest, FileSizeLimitAndFifoPortAreReported) {
  Write("demo.ZDL", kDemo);
  ProgramRunOptions options;
  options.stdout_path = (dir / "out.raw").string();
  options.prepare = [] {
    setenv("PATH", "/usr/bin:/bin", 1);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  const ProgramRun limited = RunProgramIn(dir, ZANPRINT_BIN, {"-r", "demo.ZDL"}, options);
  EXPECT_EQ(limited.status, 70);
  EXPECT_TRUE(Contains(limited.err, "ZANDEL: Failed to write to standard output: File too large\n")) << limited.err;

  ASSERT_EQ(mkfifo((dir / "lp.fifo").c_str(), 0600), 0);
  options = ProgramRunOptions();
  options.prepare = [] {
    setenv("PATH", "/usr/bin:/bin", 1);
    setenv("LPT1", "lp.fifo", 1);
    alarm(30);  // kept across exec: a program that waits on the FIFO is killed
  };
  const ProgramRun fifo = RunProgramIn(dir, ZANPRINT_BIN, {"-1", "demo.ZDL"}, options);
  EXPECT_EQ(fifo.status, 70);
  EXPECT_TRUE(Contains(fifo.err, "ZANDEL: Failed to open printer port LPT1 (lp.fifo): not a character device or "
                                 "regular file\n"))
      << fifo.err;
}

TEST_F(ZanprintTest, BadDrawingsEndThroughTheFatalPath) {
  Write("notzandel.ZDL", "Something else\nLIBS:\n");
  Write("nolibs.ZDL", "Zandel ZANDEL PROGRAM Version 2.4\nLAYERS\n");
  Write("badpoly.ZDL", kHeaderAndLayers + "C  0 100  100 \nP L  0 3\n\t8 8\n\t16 16\n");
  Write("nopart.ZDL", kTwoTriangles);
  const struct {
    const char* file;
    int status;
    std::string message;
  } cases[] = {
      {"notzandel.ZDL", 70, "ZANDEL: Given file is NOT Zandel file\n"},
      {"nolibs.ZDL", 70, "ZANDEL: Given file is NOT Zandel file\n"},
      {"badpoly.ZDL", 70, "ZANDEL: Zandel file polyline struct error at line 22, aborted\n"},
      {"nopart.ZDL", 70, "ZANDEL: Failed to find part \"TRI\" in library\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const RunResult r = Run({"-g", c.file});
    EXPECT_EQ(r.status, c.status);
    ASSERT_GE(r.err.size(), c.message.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - c.message.size()), c.message);
    EXPECT_TRUE(r.out.empty());
  }
}

TEST_F(ZanprintTest, LibrariesFromTheConfigurationAndTheOneFillWarning) {
  Write("parts.lib", kLibrary);
  Write("zanprint.cfg", "Libraries \"PARTS\"   ; found as parts.lib\n");
  Write("two.ZDL", kTwoTriangles);
  const RunResult r = Run({"-r", "two.ZDL"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string warning = "Warning: polygon fill not supported - ignored.\n";
  EXPECT_EQ(r.err.find(warning), r.err.rfind(warning));
  EXPECT_NE(r.err.find(warning), std::string::npos);
  // The triangle's outline: its top edge from (234, 234) to (266, 234)
  // around the first part's origin (250, 250); its inside stays empty.
  EXPECT_TRUE(RawInk(r.out, 234, 234) && RawInk(r.out, 266, 234));
  EXPECT_TRUE(RawInk(r.out, 500, 234));
  EXPECT_FALSE(RawInk(r.out, 250, 245));

  Write("zanprint.cfg", "Libraries \"nowhere\"\n");
  const RunResult missing = Run({"-r", "two.ZDL"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(Contains(missing.err, "ZANDEL: Libraries not found in search path, and ZDLLIB not set\n"));
}

TEST_F(ZanprintTest, CoordinatesFarOffTheSheetAreClipped) {
  Write("wild.ZDL", kHeaderAndLayers +
                        "P L  0 2\n\t-32768 -32768\n\t32767 32767\n"
                        "P B  0 3\n\t-30000 100\n\t30000 100\n\t30000 -30000\n"
                        "C  0 32767 -32768\n"
                        "T 10 -32000 32000 1    32767\nFar away\n"
                        "T 10 2000 1280 0    400 \nHuge\n");
  const RunResult r = Run({"-g", "wild.ZDL"});
  ASSERT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0;
  EXPECT_EQ(StbDecodeGif(r.out, &w, &h).size(), 1024u * 640u);
}

// A dot, a circle and an arc at each corner of the 16-bit coordinate range
// lie far off the sheet and leave the canvas blank: none is brought back to
// the other side of the range, where the dot's square would cover it all.
TEST_F(ZanprintTest, ObjectsAtTheCoordinateLimitsStayOffTheSheet) {
  Write("lim.lib",
        "ZANDEL-LIB Version 1\nDEF CIRC ~ 0 0 0 0\nDRAW\nC 2 1 -1 4\nENDDRAW\nENDDEF\n"
        "DEF ARC ~ 0 0 0 0\nDRAW\nA 2 1 -1 4 0 90\nENDDRAW\nENDDEF\n");
  std::string header = kHeaderAndLayers;
  header.replace(header.find("LIBS:"), 5, "LIBS:lim");
  // Each transform takes the library's (1, -1) outwards, beyond the range.
  const std::pair<std::string, std::string> corners[] = {{"32767 32767", "1 0 0 -1"},
                                                          {"-32768 -32768", "-1 0 0 1"},
                                                          {"32767 -32768", "1 0 0 1"},
                                                          {"-32768 32767", "-1 0 0 -1"}};
  for (const auto& [at, transform] : corners) {
    const std::string item = " U1 H H " + at + " " + at + "\n\t1 " + at + " 0 0 0 0\n\t" + transform + "\n";
    for (const std::string& records : {"C  0 " + at + "\n", "L CIRC" + item, "L ARC" + item}) {
      SCOPED_TRACE(records);
      Write("lim.ZDL", header + records);
      const RunResult raw = Run({"-r", "lim.ZDL"});
      ASSERT_EQ(raw.status, 0) << raw.err;
      ASSERT_EQ(raw.out.size(), 1024u * 80u);
      size_t ink = 0;
      for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 1024; ++x) ink += RawInk(raw.out, x, y);
      EXPECT_EQ(ink, 0u);
    }
  }
}

// Every example drawing: its GIF decodes to exactly the pixels of its raw
// output, and where a golden image is kept (the stable examples) the GIF is
// that file byte for byte.  ZANPRINT_UPDATE_GOLDEN=1 writes the golden images
// of every example anew after a deliberate change.
TEST_F(ZanprintTest, ExamplesMatchTheirGoldenImages) {
  for (const auto& entry : fs::directory_iterator(EXAMPLES_DIR)) {
    if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
  }
  const bool update = std::getenv("ZANPRINT_UPDATE_GOLDEN") != nullptr;
  int goldens = 0;
  for (const auto& entry : fs::directory_iterator(EXAMPLES_DIR)) {
    if (entry.path().extension() != ".ZDL") continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const RunResult gif = Run({"-g", name});
    const RunResult raw = Run({"-r", name});
    ASSERT_EQ(gif.status, 0) << gif.err;
    ASSERT_EQ(raw.status, 0) << raw.err;
    EXPECT_GT(GifInkMatchingRaw(gif.out, raw.out), 1000u);

    const fs::path golden = fs::path(GOLDEN_DIR) / (entry.path().stem().string() + ".gif");
    if (update) {
      std::ofstream(golden, std::ios::binary)
          .write(reinterpret_cast<const char*>(gif.out.data()), static_cast<std::streamsize>(gif.out.size()));
    }
    if (!fs::exists(golden)) continue;
    ++goldens;
    EXPECT_EQ(gif.out, ReadFileBytes(golden.string()))
        << "after a deliberate change: ZANPRINT_UPDATE_GOLDEN=1 zanprint_cli_test";
  }
  EXPECT_GE(goldens, 2);
}

}  // namespace
