// zanwave: pictures of ngspice's raw files in each format, a drawing
// simulated with the real ngspice, and the statuses and messages of every
// kind of trouble.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/drawing_records.h"
#include "tests/common/run_program.h"
#include "tests/common/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Fixture(const std::string& name) { return std::string(SIM_FIXTURES) + "/" + name; }

ProgramRun Zanwave(const TempDir& dir, const std::vector<std::string>& args) {
  return RunProgramIn(dir.path(), ZANWAVE_BIN, args);
}

// Width and height from a PNG's header.
std::pair<int, int> PngSize(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  auto be = [&](std::size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  return {be(16), be(20)};
}

TEST(Zanwave, PicturesOfARawFileInEachFormat) {
  TempDir dir;
  const struct {
    const char* out;
    const char* magic;
  } cases[] = {{"w.png", "\x89PNG"}, {"w.svg", "<?xml"}, {"w.pdf", "%PDF"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    const ProgramRun run = Zanwave(dir, {"-o", c.out, "-v", "v(out)", Fixture("rc_binary.raw")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string bytes = ReadProgramOutput(dir.path() + "/" + c.out);
    EXPECT_EQ(bytes.rfind(c.magic, 0), 0u);
  }
  EXPECT_EQ(PngSize(ReadProgramOutput(dir.path() + "/w.png")), (std::pair<int, int>{800, 500}));
  // The AC plot is the first with a curve: its texts are in the SVG.
  const ProgramRun svg = Zanwave(dir, {Fixture("rc_ascii.raw")});
  EXPECT_EQ(svg.status, 0) << svg.err;
  EXPECT_EQ(svg.out.rfind("<?xml", 0), 0u);
}

TEST(Zanwave, TroubleEndsWithStatusTwoAndAMessage) {
  TempDir dir;
  { std::ofstream(dir.path() + "/cut.raw") << "Title: x\nPlotname: Transient Analysis\nNo. Points: 3\n"; }
  // A raw file by its first line, whatever its name.
  fs::copy_file(Fixture("rc_binary.raw"), dir.path() + "/copy.png");
  const std::string rc = Fixture("rc_binary.raw");
  const struct {
    std::vector<std::string> args;
    std::string err_end;  // the last line of standard error
  } cases[] = {
      {{}, "ZANDEL: No raw file or drawing given.\n"},
      {{"-q", rc}, "ZANDEL: Unknown option \"-q\".\n"},
      {{"-o"}, "ZANDEL: Option -o needs a value.\n"},
      {{"-o", "x.gif", rc}, "ZANDEL: No picture format for \"x.gif\": name it .svg, .pdf or .png.\n"},
      {{"-o", "x.png", "-p", "noise", rc},
       ("ZANDEL: No plot \"noise\" in " + rc +
        "; it holds \"AC Analysis\", \"Operating Point\", \"Transient Analysis\"\n")},
      {{"-o", "x.png", "-p", "tran", "-v", "v(nowhere)", rc},
       "ZANDEL: No vector \"v(nowhere)\" in plot \"Transient Analysis\"; it holds v(in), v(out), i(v1)\n"},
      {{"-o", "x.png", "cut.raw"}, "ZANDEL: cut.raw: the header ends without a \"Variables:\" line\n"},
      {{"-o", "copy.png", "copy.png"}, "ZANDEL: \"copy.png\" is the drawing itself; the picture goes to another file\n"},
      {{"-o", "x.png", "nothing.ZDL"}, "ZANDEL: Failed to open ZDL file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args.back());
    const ProgramRun run = Zanwave(dir, c.args);
    EXPECT_EQ(run.status, 2);
    ASSERT_GE(run.err.size(), c.err_end.size()) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - c.err_end.size()), c.err_end);
    EXPECT_FALSE(fs::exists(dir.path() + "/x.png"));
  }
  EXPECT_EQ(ReadProgramOutput(dir.path() + "/copy.png"), ReadProgramOutput(rc));
}

TEST(Zanwave, WarnsOfATruncatedFileAndDrawsWhatItHolds) {
  TempDir dir;
  const std::string whole = ReadProgramOutput(Fixture("rc_binary.raw"));
  std::ofstream(dir.path() + "/cut.raw") << whole.substr(0, whole.size() - 100);
  const ProgramRun run = Zanwave(dir, {"-o", "c.png", "-p", "tran", "cut.raw"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "ZANDEL: Warning: cut.raw: plot \"Transient Analysis\" truncated after 73 of 77 points\n");
  EXPECT_EQ(PngSize(ReadProgramOutput(dir.path() + "/c.png")), (std::pair<int, int>{800, 500}));
}

using drawing_records::Part;
using drawing_records::Text;
using drawing_records::Wire;

// V1 (AC 1) into R3 1k and C1: OUT falls 3 dB at 1 kHz; directives as notes.
std::string LowPass(const std::string& c1_value, const std::string& analysis) {
  std::string d = "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:sim\nZANLAYER 0 0\nZANLAYER END\n";
  d += Part("VSOURCE", "V1", 1600, 1200, {"Value DC 10 AC 1", "Spice_Node_Sequence 1 2"});
  d += Wire({{1600, 1344}, {1600, 1392}}) + Part("GND", "", 1600, 1440, {});
  d += Wire({{1600, 1056}, {1600, 928}, {2400, 928}}) + Text(11, 1800, 928, "IN");
  d += Part("R", "R3", 2400, 1072, {"Value 1k"});
  d += Wire({{2400, 1216}, {2400, 1280}}) + Text(11, 2400, 1248, "OUT");
  d += Part("C", "C1", 2400, 1376, {"Value " + c1_value});
  d += Wire({{2400, 1472}, {2400, 1520}}) + Part("GND", "", 2400, 1568, {});
  d += Text(10, 3000, 964, analysis);
  return d;
}

TEST(Zanwave, SimulatesADrawingWithNgspice) {
  TempDir dir;
  fs::copy_file(std::string(EXAMPLES_DIR) + "/sim.lib", dir.path() + "/sim.lib");
  std::ofstream(dir.path() + "/lp.ZDL") << LowPass("159.155n", ".ac dec 20 10 100k");
  const ProgramRun run = Zanwave(dir, {"-o", "lp.png", "-v", "v(out)", "lp"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.rfind("zanwave: simulating lp.ZDL with ngspice...\nzanwave: ngspice finished in ", 0), 0u)
      << run.err;
  EXPECT_EQ(PngSize(ReadProgramOutput(dir.path() + "/lp.png")), (std::pair<int, int>{800, 500}));
  // Nothing beside the drawing but the picture.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".stderr", ".stdout", "lp.ZDL", "lp.png", "sim.lib"}));

  // A file ngspice cannot find: status 1 and ngspice's first error.
  std::ofstream(dir.path() + "/bad.ZDL") << LowPass("159.155n", ".ac dec 20 10 100k") +
                                            Text(10, 3000, 1100, ".include /nonexistent/models.lib");
  const ProgramRun bad = Zanwave(dir, {"-o", "bad.png", "bad.ZDL"});
  EXPECT_EQ(bad.status, 1) << bad.err;
  EXPECT_NE(bad.err.find("\nZANDEL: ngspice failed: Error"), std::string::npos) << bad.err;
  EXPECT_FALSE(fs::exists(dir.path() + "/bad.png"));
}

// Notes with a control block, as the example simulation has them: ngspice
// writes no raw file of its own for such a deck, yet the picture shows the
// AC response that the block asked for (its texts read back by pdftotext).
TEST(Zanwave, DrawingWithAControlBlockShowsItsAcResponse) {
  if (std::string(PDFTOTEXT_BIN).find("NOTFOUND") != std::string::npos || !*PDFTOTEXT_BIN)
    GTEST_SKIP() << "pdftotext is not installed";
  TempDir dir;
  fs::copy_file(std::string(EXAMPLES_DIR) + "/sim.lib", dir.path() + "/sim.lib");
  std::string drawing = LowPass("159.155n", ".control");
  const char* block[] = {"op", "print v(out)", "ac dec 20 10 100k", "meas ac f3db when vm(out)=0.70710678",
                         "quit", ".endc"};
  int y = 976;
  for (const char* line : block) drawing += Text(10, 3000, y += 12, line);
  std::ofstream(dir.path() + "/ctl.ZDL") << drawing;
  const ProgramRun run = Zanwave(dir, {"-o", "ctl.pdf", "-v", "v(out)", "ctl.ZDL"});
  ASSERT_EQ(run.status, 0) << run.err;
  const ProgramRun text = RunProgramIn(dir.path(), PDFTOTEXT_BIN, {"-layout", "ctl.pdf", "-"});
  ASSERT_EQ(text.status, 0) << text.err;
  for (const char* shown : {"AC Analysis", "db(v(out))", "ph(v(out))", "frequency (Hz)", "100k"})
    EXPECT_NE(text.out.find(shown), std::string::npos) << shown << " in\n" << text.out;
  // No file of ngspice's beside the drawing.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".stderr", ".stdout", "ctl.ZDL", "ctl.pdf", "sim.lib"}));
  // A block that runs no analysis: no results, and that is said.
  std::string idle = LowPass("159.155n", ".control");
  y = 976;
  for (const char* line : {"echo nothing to run", "quit", ".endc"}) idle += Text(10, 3000, y += 12, line);
  std::ofstream(dir.path() + "/idle.ZDL") << idle;
  const ProgramRun none = Zanwave(dir, {"-o", "idle.pdf", "idle.ZDL"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("\nZANDEL: ngspice failed: it wrote no results (no analysis ran)\n"), std::string::npos)
      << none.err;
  EXPECT_FALSE(fs::exists(dir.path() + "/idle.pdf"));
  // -p chooses the operating point the block made first.
  const ProgramRun op = Zanwave(dir, {"-o", "op.pdf", "-p", "op", "ctl.ZDL"});
  ASSERT_EQ(op.status, 0) << op.err;
  const ProgramRun op_text = RunProgramIn(dir.path(), PDFTOTEXT_BIN, {"-layout", "op.pdf", "-"});
  EXPECT_NE(op_text.out.find("Operating Point"), std::string::npos) << op_text.out;
}

}  // namespace
