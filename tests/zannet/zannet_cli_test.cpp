// The real zannet binary: its command line and exit statuses, where the
// snap step comes from, and where the net list goes.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/run_program.h"
#include "tests/common/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kUsage = "Usage: zannet [-g SnapStep] [-o NetFile] [-z] [--] ZandelFile.ZDL\n";

const char* const kLibrary =
    "ZANDEL-LIB Version 1\n"
    "DEF RES R 2 0 1 0\nPINS\n~\n~\nENDPINS\nDRAW\nS 2 -2 -5 2 5\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n";

const std::string kHead = "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:test\nZANLAYER 0 0\nZANLAYER END\n";

// Two resistors whose top pins are wired to two wires that cross at
// (200, -300), with a dot 20 units to the right of the crossing: one net
// when the snap step is above 20, two otherwise.
const std::string kCrossing =
    kHead +
    "L RES R1 H H 0 0 0 0\n\t1 0 0 -32 -144 32 144\n\t1 0 0 -1\n"
    "L RES R2 H H 0 0 0 0\n\t1 400 0 368 -144 432 144\n\t1 0 0 -1\n"
    "P L 0 3\n\t0 -144\n\t0 -300\n\t400 -300\n"
    "P L 0 4\n\t200 -400\n\t200 -200\n\t400 -200\n\t400 -144\n"
    "C 0 220 -300\n";
const std::string kApart =
    "\nConnection:\tN000001\n\tRES R1  (Pin 1)\nEnd Connection.\n"
    "\nConnection:\tN000002\n\tRES R2  (Pin 1)\nEnd Connection.\n";
const std::string kJoined = "\nConnection:\tN000001\n\tRES R1  (Pin 1)\n\tRES R2  (Pin 1)\nEnd Connection.\n";

// Runs zannet in the current directory with only /bin and /usr/bin on PATH
// (so that no Zandel.cfg of the build is found) and ZDLLIB unset.
ProgramRun Zannet(const std::vector<std::string>& args, const std::string& stdout_path = "",
                  const std::function<void()>& prepare = {}) {
  ProgramRunOptions options;
  options.stdout_path = stdout_path;
  options.env = std::vector<std::string>{"PATH=/usr/bin:/bin"};
  options.prepare = prepare;
  return RunProgramIn(fs::current_path(), ZANNET_BIN, args, options);
}

void WriteCrossing() {
  WriteFile("test.lib", kLibrary);
  WriteFile("cross.ZDL", kCrossing);
}

TEST(Zannet, ErrorsAndTheirStatuses) {
  const struct {
    std::vector<std::string> args;
    std::string drawing;  // written as d.ZDL when not empty
    std::string err;
    int status;
  } cases[] = {
      {{}, "", kUsage + "ZANDEL: No ZDL file specified.\n", 70},
      {{"-g"}, "", kUsage + "ZANDEL: Option -g needs a value.\n", 70},
      {{"-g", "x16", "d"}, kHead, kUsage + "ZANDEL: Bad snap step \"x16\".\n", 70},
      {{"-g", "-4", "d"}, kHead, kUsage + "ZANDEL: Bad snap step \"-4\".\n", 70},
      {{"-f", "d"}, kHead, kUsage + "ZANDEL: Unknown option \"-f\".\n", 70},
      {{"d", "e"}, kHead, kUsage + "ZANDEL: Only one ZDL file at a time.\n", 70},
      {{"missing"}, "", kUsage + "ZANDEL: Failed to open ZDL file\n", 70},
      {{"d"}, "not a drawing\n", "ZANDEL: Given file is NOT Zandel file\n", 70},
      {{"d"}, kHead + "P L 0 2\n\t1 x\n", "ZANDEL: Zandel file polyline struct error at line 6, aborted\n", 70},
      {{"d"}, kHead + "L NOSUCH U1 H H 0 0 0 0\n\t1 0 0 0 0 0 0\n\t1 0 0 -1\n",
       "ZANDEL: Failed to find part \"NOSUCH\" in library\n", 70},
      {{"d"}, "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:nowhere\nZANLAYER 0 0\nZANLAYER END\n",
       "ZANDEL: Libraries not found in search path, and ZDLLIB not set\n", 1},
      {{"-o", "nosuchdir/d.NET", "d"}, kHead, "ZANDEL: Failed to open file nosuchdir/d.NET\n", 70},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteFile("test.lib", kLibrary);
    if (!c.drawing.empty()) WriteFile("d.ZDL", c.drawing);
    const ProgramRun run = Zannet(c.args);
    EXPECT_EQ(run.status, c.status) << c.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "") << c.err;
  }
}

TEST(Zannet, UsageAndBanner) {
  TempDir dir;
  const ProgramRun run = Zannet({"-z", "d"});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err.substr(0, kUsage.size() + 9), kUsage + "Zannet - ");
}

TEST(Zannet, SnapStepFromTheCommandLineElseZandelCfgElse16) {
  const struct {
    std::vector<std::string> args;
    const char* config;  // Zandel.cfg, or null for none
    std::string expected;
  } cases[] = {
      {{"cross"}, nullptr, kApart},
      {{"-g", "24", "cross"}, nullptr, kJoined},
      {{"cross.ZDL"}, "Mouse TRUE\nSnapDistance 24 ; a coarse grid\nHVLines FALSE\n", kJoined},
      {{"-g", "16", "cross"}, "SnapDistance 24\n", kApart},
      {{"-g", "0", "cross"}, "SnapDistance 24\n", kApart},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteCrossing();
    if (c.config) WriteFile("Zandel.cfg", c.config);
    const ProgramRun run = Zannet(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, c.expected) << (c.config ? c.config : "no Zandel.cfg");
  }
}

// A drawing opened from another directory finds the library kept beside
// it, as the other output programs' drawings do.
TEST(Zannet, LibrariesBesideTheDrawingAreFound) {
  TempDir dir;
  fs::create_directory("sheets");
  WriteFile("sheets/test.lib", kLibrary);
  WriteFile("sheets/cross.ZDL", kCrossing);
  const ProgramRun run = Zannet({"-g", "24", "sheets/cross"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kJoined);
}

TEST(Zannet, ZandelCfgLibrariesAreLoadedAndItsErrorsStopTheRun) {
  TempDir dir;
  WriteCrossing();
  // The drawing names no library: the one of Zandel.cfg defines its parts.
  std::string drawing = kCrossing;
  drawing.replace(drawing.find("LIBS:test"), 9, "LIBS:");
  WriteFile("cross.ZDL", drawing);
  WriteFile("Zandel.cfg", "Libraries \"test\"\n");
  ProgramRun run = Zannet({"-g", "24", "cross"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kJoined);

  WriteFile("Zandel.cfg", "; settings\nSnapDistance many\n");
  run = Zannet({"cross"});
  EXPECT_EQ(run.status, 99);
  EXPECT_EQ(run.err, "Config. file error [" + fs::current_path().string() + "/Zandel.cfg line 2]: Integer type expected.\n");
}

// Zandel.cfg read as the editor reads it: a line over the cap ends the run
// instead of ending the file, and a snap step outside 1..1024 is refused
// instead of wrapping at 16 bits (65552 would be 16).
TEST(Zannet, ZandelCfgErrorsAreTheEditors) {
  const std::string long_line = "Mouse \"" + std::string(1024 * 1024 + 10, 'x') + "\"\n";
  const struct {
    std::string config;
    std::string message;
  } cases[] = {
      {"SnapDistance 24\n" + long_line + "SnapDistance 0\n", "line 2]: Line too long.\n"},
      {"SnapDistance 0\n", "line 1]: Integer from 1 to 1024 expected.\n"},
      {"; coarse\nSnapDistance 1025\n", "line 2]: Integer from 1 to 1024 expected.\n"},
      {"SnapDistance 65552\n", "line 1]: Integer from 1 to 1024 expected.\n"},
      {"SnapDistance -16\n", "line 1]: Integer from 1 to 1024 expected.\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteCrossing();
    WriteFile("Zandel.cfg", c.config);
    const ProgramRun run = Zannet({"cross"});
    EXPECT_EQ(run.status, 99) << c.message;
    EXPECT_EQ(run.err, "Config. file error [" + fs::current_path().string() + "/Zandel.cfg " + c.message);
    EXPECT_EQ(run.out, "");
  }
  // The ends of the range are taken.
  for (const char* config : {"SnapDistance 1\n", "SnapDistance 1024\n"}) {
    TempDir dir;
    WriteCrossing();
    WriteFile("Zandel.cfg", config);
    const ProgramRun run = Zannet({"cross"});
    EXPECT_EQ(run.status, 0) << config << run.err;
    EXPECT_EQ(run.out, std::string(config) == "SnapDistance 1\n" ? kApart : kJoined);
  }
}

// "--" ends the options: a drawing whose name begins with "-" can be named.
TEST(Zannet, DoubleDashEndsTheOptions) {
  const struct {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{"--", "-cross"}, kApart},
      {{"-g", "24", "--", "-cross.ZDL"}, kJoined},
      {{"--", "-g"}, ""},  // a file named -g, which does not exist
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteCrossing();
    fs::rename("cross.ZDL", "-cross.ZDL");
    const ProgramRun run = Zannet(c.args);
    if (c.expected.empty()) {
      EXPECT_EQ(run.status, 70);
      EXPECT_EQ(run.err, kUsage + "ZANDEL: Failed to open ZDL file\n");
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.expected);
  }
  TempDir dir;
  WriteCrossing();
  const ProgramRun twice = Zannet({"--", "cross", "-x"});
  EXPECT_EQ(twice.status, 70);
  EXPECT_EQ(twice.err, kUsage + "ZANDEL: Only one ZDL file at a time.\n");
}

TEST(Zannet, OutputFileIsWrittenWholeOrNotAtAll) {
  TempDir dir;
  WriteCrossing();
  ProgramRun run = Zannet({"-o", "cross.NET", "cross"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile("cross.NET"), kApart);

  // A file size limit below the net list stands in for a full disk.
  WriteFile("cross.NET", "old\n");
  run = Zannet({"-o", "cross.NET", "cross"}, "", [] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{80, 80};  // more than the message, less than the list
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(run.status, 70);
  EXPECT_EQ(run.err, "ZANDEL: Failed to write cross.NET: File too large\n");
  EXPECT_EQ(ReadFile("cross.NET"), "old\n");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".stderr", ".stdout", "cross.NET", "cross.ZDL", "test.lib"}));

  // A part missing after the output file was opened leaves no file either.
  WriteFile("d.ZDL", kHead + "L NOSUCH U1 H H 0 0 0 0\n\t1 0 0 0 0 0 0\n\t1 0 0 -1\n");
  run = Zannet({"-o", "d.NET", "d"});
  EXPECT_EQ(run.status, 70);
  EXPECT_FALSE(fs::exists("d.NET"));
  names.clear();
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  EXPECT_EQ(names.size(), 6u);
}

TEST(Zannet, FullStandardOutputIsAnError) {
  TempDir dir;
  WriteCrossing();
  const ProgramRun run = Zannet({"cross"}, "/dev/full");
  EXPECT_EQ(run.status, 70);
  EXPECT_EQ(run.err, "ZANDEL: Failed to write the net list: No space left on device\n");
}

}  // namespace
