// Simulate in the real editor with the real ngspice: the divider's
// operating point against ngspice's own printed values, labels that never
// reach the saved file, a probe that adds a trace and is saved, results
// marked stale by an edit and fresh again after its undo, a run that never
// ends stopped without leaving a child, a second Simulate refused; and what
// ProbeNet makes of each thing it may pick.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/drawing_records.h"
#include "tests/common/run_program.h"
#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

namespace fs = std::filesystem;

const char* const kSimulateKey = "key 287\n";  // Alt-S, the shipped binding
const char* const kProbeKey = "key 281\n";     // Alt-P
const char* const kOpPointKey = "key 280\n";   // Alt-O
const char* const kSaveKey = "key F2\n";

// A part with the box its placement gives it (half its square's side).
std::string Part(const std::string& chip, const std::string& reference, int x, int y,
                 const std::vector<std::string>& fields) {
  const int half = chip == "GND" ? 48 : chip == "C" ? 96 : 144;
  std::string record = "L " + chip + " " + (reference.empty() ? "_NONAME_" : reference) + " H H 0 0 0 0\n\t1 " +
                       std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x - half) + " " +
                       std::to_string(y - half) + " " + std::to_string(x + half) + " " + std::to_string(y + half) +
                       "\n\t1 0 0 -1\nB sim\n";
  for (const std::string& f : fields) record += "F " + std::to_string(x) + " " + std::to_string(y) + " 0 0 " + f + "\n";
  return record;
}


// The divider and low-pass (drawing_records::DividerDrawing) with boxed
// parts, the notes as its analyses, `extra` lines after the records.
std::string Circuit(const std::vector<std::string>& notes, const std::string& extra = "") {
  return drawing_records::DividerDrawing({"Value 159.155n"}, notes, Part) + extra;
}

bool HaveNgspice() { return fs::exists("/usr/bin/ngspice"); }

void Prepare(const std::string& drawing) {
  fs::copy_file(ExamplesDir() + "/sim.lib", "sim.lib");
  WriteFile("sim.ZDL", drawing);
}

ZandelRun RunSim(const std::string& script) {
  ZandelSetup setup{script};
  setup.environment.push_back("TMPDIR=" + fs::current_path().string());
  return RunZandel({"sim.ZDL"}, setup);
}

// The value after "NAME = " in ngspice's printed output, or NaN.
double Printed(const std::string& out, const std::string& name) {
  const size_t at = out.find(name + " = ");
  return at == std::string::npos ? std::nan("") : std::strtod(out.c_str() + at + name.size() + 3, nullptr);
}

// The value after "NAME=" in the editor's operating point message, or NaN.
double Shown(const std::vector<std::string>& messages, const std::string& name) {
  for (const std::string& m : messages) {
    const size_t at = m.find(" " + name + "=");
    if (m.find("Operating point:") != std::string::npos && at != std::string::npos)
      return std::strtod(m.c_str() + at + name.size() + 2, nullptr);
  }
  return std::nan("");
}

// The private directories the runs left in the current directory.
int LeftDirectories() {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(fs::current_path()))
    if (entry.is_directory()) ++n;
  return n;
}

// Processes whose command line mentions `text`.
int ProcessesMentioning(const std::string& text) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "cmdline");
    std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (cmdline.find(text) != std::string::npos && cmdline.find("ngspice") != std::string::npos) ++n;
  }
  return n;
}

TEST(SimulateE2e, OperatingPointEqualsNgspicesPrintedValuesAndNeverReachesTheFile) {
  if (!HaveNgspice()) GTEST_SKIP() << "ngspice is not installed (scripts/install-deps.sh)";
  TempDir dir;
  Prepare(Circuit({".op"}));
  const ZandelRun run = RunSim(std::string("key Space\n") + kSimulateKey + "key c\n" + kSaveKey + "key y\n");
  ASSERT_EQ(run.status, 3) << run.errors;
  const std::vector<std::string> messages = TraceLines(run, "query ");

  // ngspice on the same circuit by hand, printing what the labels show.
  WriteFile("hand.cir", "divider\nV1 IN 0 DC 10 AC 1\nR1 IN MID 1k\nR2 MID 0 3k\nR3 IN OUT 1k\nC1 OUT 0 159.155n\n"
                        ".control\nop\nprint v(in) v(mid) v(out)\nquit\n.endc\n.end\n");
  ProgramRunOptions options;
  options.env = std::vector<std::string>{"PATH=/usr/bin:/bin", "HOME=" + fs::current_path().string()};
  const ProgramRun spice = RunProgramIn(fs::current_path(), "/usr/bin/ngspice", {"-b", "hand.cir"}, options);
  ASSERT_EQ(spice.status, 0) << spice.out << spice.err;
  for (const std::string node : {"in", "mid", "out"}) {
    const double printed = Printed(spice.out, "v(" + node + ")"), shown = Shown(messages, node);
    ASSERT_FALSE(std::isnan(printed)) << spice.out;
    EXPECT_NEAR(shown, printed, std::fabs(printed) * 1e-5) << node;
  }
  EXPECT_NEAR(Shown(messages, "mid"), 7.5, 1e-9);

  // The labels stay on the screen: the saved drawing is the one read.
  const std::string saved = ReadFile("sim.ZDL");
  EXPECT_EQ(saved.find("7.5V"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("10V"), std::string::npos) << saved;
  EXPECT_EQ(LeftDirectories(), 0) << "the run's private directory outlived the editor";
}

// A drawing with sheets is simulated as its design: the example amplifier's
// two channels (one child used twice) give the figures worked out by hand,
// A = (IN + 12 V) / 3 amplified 3 times: 13 V and 14 V for inputs of 1 V
// and 2 V.
TEST(SimulateE2e, ADrawingWithSheetsIsSimulatedAsItsDesign) {
  if (!HaveNgspice()) GTEST_SKIP() << "ngspice is not installed (scripts/install-deps.sh)";
  TempDir dir;
  for (const char* file : {"amplifier.ZDL", "channel.ZDL", "supply.ZDL", "amplifier.lib"})
    fs::copy_file(ExamplesDir() + "/amplifier/" + file, file);
  ZandelSetup setup{std::string("key Space\n") + kSimulateKey + "key c\n"};
  setup.environment.push_back("TMPDIR=" + fs::current_path().string());
  const ZandelRun run = RunZandel({"amplifier.ZDL"}, setup);
  ASSERT_EQ(run.status, 3) << run.errors;
  const std::vector<std::string> messages = TraceLines(run, "query ");
  EXPECT_NEAR(Shown(messages, "out1"), 13.0, 13.0 * 0.01) << ::testing::PrintToString(messages);
  EXPECT_NEAR(Shown(messages, "out2"), 14.0, 14.0 * 0.01) << ::testing::PrintToString(messages);
}

TEST(SimulateE2e, ShowOpPointHidesAndShowsTheLabels) {
  if (!HaveNgspice()) GTEST_SKIP() << "ngspice is not installed";
  TempDir dir;
  Prepare(Circuit({".op"}));
  const std::string script = std::string("key Space\n") + kSimulateKey + "key c\nmove 630 470\nsnapshot shown.png\n" +
                             kOpPointKey + "key c\n" + kOpPointKey + "key c\nsnapshot hidden.png\n" + kOpPointKey +
                             "key c\nsnapshot again.png\n";
  const ZandelRun run = RunSim(script);
  ASSERT_EQ(run.status, 3) << run.errors;
  const std::vector<std::string> messages = TraceLines(run, "query ");
  ASSERT_GE(messages.size(), 4u);
  EXPECT_EQ(messages[1], TraceQuery("Operating point: voltages and currents shown", "Continue"));
  EXPECT_EQ(messages[2], TraceQuery("Operating point hidden", "Continue"));
  EXPECT_EQ(messages[3], TraceQuery("Operating point: voltages shown", "Continue"));
  const RgbImage shown = LoadSnapshot("shown.png"), hidden = LoadSnapshot("hidden.png");
  EXPECT_FALSE(SameImage(shown, hidden));
  EXPECT_TRUE(SameImage(shown, LoadSnapshot("again.png")));
}

TEST(SimulateE2e, AProbeAddsATraceAndIsSavedWithTheDrawing) {
  if (!HaveNgspice()) GTEST_SKIP() << "ngspice is not installed";
  TempDir dir;
  Prepare(Circuit({".tran 10u 2m"}, "W OUT\n"));
  // The IN wire at drawing (2200, 928) is pixel (377, 158) in the whole area.
  const std::string script = std::string("key Space\n") + kSimulateKey + "move 630 470\nsnapshot one.png\n" +
                             kProbeKey + "click 377 158\nmove 630 470\nsnapshot two.png\n" + kSaveKey + "key y\n";
  const ZandelRun run = RunSim(script);
  ASSERT_EQ(run.status, 3) << run.errors;
  const std::vector<std::string> said = TraceLines(run, "query ");
  // The only question is the save's: the probe found its vector in the results.
  ASSERT_EQ(said.size(), 1u) << said.front();
  EXPECT_NE(said[0].find("Save as"), std::string::npos) << said[0];
  EXPECT_FALSE(SameImage(LoadSnapshot("one.png"), LoadSnapshot("two.png")));
  const std::string saved = ReadFile("sim.ZDL");
  EXPECT_NE(saved.find("\nW OUT\nW IN\n"), std::string::npos) << saved;
}

TEST(SimulateE2e, ARunThatNeverEndsIsStoppedAndASecondIsRefused) {
  if (!HaveNgspice()) GTEST_SKIP() << "ngspice is not installed";
  TempDir dir;
  Prepare(Circuit({".tran 1p 1000 0 1p"}));
  const std::string script = std::string("key Space\n") + kSimulateKey + kSimulateKey + "key Esc\nkey c\n";
  const ZandelRun run = RunSim(script);
  ASSERT_EQ(run.status, 3) << run.errors;
  const std::vector<std::string> messages = TraceLines(run, "message ");
  bool refused = false;
  for (const std::string& m : messages) refused |= m == "message " + TraceQuoted("Finish or abort the running command first.");
  EXPECT_TRUE(refused);
  EXPECT_EQ(TraceLines(run, "query "), std::vector<std::string>{TraceQuery("Simulation stopped", "Continue")});
  EXPECT_EQ(ProcessesMentioning(fs::current_path().string()), 0);
  EXPECT_EQ(LeftDirectories(), 0);
}

// The screen pixel of a drawing point after "key Space" (4 units a pixel).
std::string At(int x, int y) { return std::to_string(377 + (x - 2200) / 4) + " " + std::to_string(158 + (y - 928) / 4); }

// Whether two snapshots agree inside the waveform window (the lower part of
// the drawing area; the pointer is kept out of it).
bool SameWaveWindow(const RgbImage& a, const RgbImage& b) {
  if (a.width != b.width || a.height != b.height) return false;
  for (int y = 250; y < 450; ++y)
    for (int x = 100; x < 590; ++x)
      if (PixelAt(a, x, y) != PixelAt(b, x, y)) return false;
  return true;
}

TEST(SimulateE2e, AnEditMarksTheResultsStaleAndItsUndoFreshAgain) {
  if (!HaveNgspice()) GTEST_SKIP() << "ngspice is not installed";
  TempDir dir;
  Prepare(Circuit({".tran 10u 2m"}, "W OUT\n"));
  // Ctrl-D deletes the R3-C1 wire (above the waveform window), Ctrl-Z
  // brings it back; a probe changes no result and leaves them fresh.
  const std::string script = std::string("key Space\n") + kSimulateKey + "move 630 120\nsnapshot fresh.png\n" +
                             "key 04\nclick " + At(2400, 1248) + "\nclick " + At(2400, 1248) +
                             "\nmove 630 120\nsnapshot stale.png\nkey 26\nmove 630 120\nsnapshot undone.png\n" +
                             kProbeKey + "click " + At(2200, 928) + "\nmove 630 120\nsnapshot probed.png\n";
  const ZandelRun run = RunSim(script);
  ASSERT_EQ(run.status, 3) << run.errors;
  EXPECT_EQ(TraceLines(run, "query "), std::vector<std::string>{}) << run.trace.size();
  const RgbImage fresh = LoadSnapshot("fresh.png"), stale = LoadSnapshot("stale.png");
  EXPECT_FALSE(SameWaveWindow(fresh, stale)) << "no stale caption after the edit";
  EXPECT_TRUE(SameWaveWindow(fresh, LoadSnapshot("undone.png"))) << "still stale after the undo";
  // The stale caption is a row of text above the legend: the fresh
  // window's first row (the legend) moved down by it.
  const RgbImage probed = LoadSnapshot("probed.png");
  EXPECT_FALSE(SameWaveWindow(fresh, probed));
  EXPECT_FALSE(SameWaveWindow(stale, probed));
}

TEST(SimulateE2e, ProbeNetOnEachKindOfThing) {
  const struct {
    const char* what;
    int x, y;              // the drawing point clicked
    const char* message;   // what the editor says
    const char* probe;     // the W line saved; null: none
  } cases[] = {
      {"V1's anchor", 1600, 1200, "Probe i(v1) added: Simulate shows it", "i(v1)"},
      {"V1 a little off its anchor", 1604, 1196, "Probe i(v1) added: Simulate shows it", "i(v1)"},
      {"R1's anchor", 2000, 1072, "The current of R1: put a 0 V source in series and probe that source", nullptr},
      {"a corner of R1's body", 2032, 992, "The current of R1: put a 0 V source in series and probe that source", nullptr},
      {"C1's anchor", 2400, 1376, "The current of C1: put a 0 V source in series and probe that source", nullptr},
      {"a ground symbol", 1600, 1440, "No current to probe: this part is no element of the SPICE deck", nullptr},
      {"the MID wire", 2000, 1248, "Probe MID added: Simulate shows it", "MID"},
      {"a ground wire", 2000, 1600, "This is ground: 0 V", nullptr},
      {"nothing", 2800, 1600, "Nothing to probe there: pick a wire or a two-pin part", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Prepare(Circuit({".op"}));
    const ZandelRun run = RunSim(std::string("key Space\n") + kProbeKey + "click " + At(c.x, c.y) + "\nkey c\n" +
                                 kSaveKey + "key y\n");
    ASSERT_EQ(run.status, 3) << run.errors;
    const std::vector<std::string> said = TraceLines(run, "query ");
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said[0], TraceQuery(c.message, "Continue"));
    const std::string saved = ReadFile("sim.ZDL");
    if (c.probe) {
      EXPECT_NE(saved.find(std::string("\nW ") + c.probe + "\n"), std::string::npos) << saved;
    } else {
      EXPECT_EQ(saved.find("\nW "), std::string::npos) << saved;
    }
  }
}

}  // namespace
