// The real zannet's --check, --annotate and --annotate-all: the findings'
// lines and exit statuses, the check combined with writing the net list,
// and the annotated drawing written to another file, never over its input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/run_program.h"
#include "tests/common/temp_dir.h"
#include "tests/zannet/zannet_run.h"

namespace {

namespace fs = std::filesystem;

const char* const kLibrary =
    "ZANDEL-LIB Version 1\n"
    "DEF RES R 2 0 1 0\nPINS\n~\n~\nENDPINS\nDRAW\nS 2 -2 -5 2 5\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n";

const std::string kHead = "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:test\nZANLAYER 0 0\nZANLAYER END\n";

std::string Part(const std::string& name, int x) {
  const std::string xs = std::to_string(x);
  return "L RES        " + name + " H H " + xs + " 0 " + xs + " 0\n\t1    " + xs + " 0    0 0 0 0\n\t1 0 0 -1\n";
}
// Resistors at (0, 0) and (200, 0) wired pin to pin: nothing to find.
std::string Pair(const std::string& a, const std::string& b) {
  return Part(a, 0) + Part(b, 200) + "P L 0 4\n\t0 -144\n\t0 -208\n\t200 -208\n\t200 -144\n" +
         "P L 0 4\n\t0 144\n\t0 208\n\t200 208\n\t200 144\n";
}
const std::string kPairNet =
    "\nConnection:\tN000001\n\tRES R1  (Pin 1)\n\tRES R2  (Pin 1)\nEnd Connection.\n"
    "\nConnection:\tN000002\n\tRES R1  (Pin 2)\n\tRES R2  (Pin 2)\nEnd Connection.\n";

TEST(ZannetCheck, OneLineForEachMistakeOfTheExampleDrawing) {
  TempDir dir;
  fs::copy_file(EXAMPLES_DIR "/check/mistakes.ZDL", "check_mistakes.ZDL");
  fs::copy_file(EXAMPLES_DIR "/parts.lib", "parts.lib");
  const ProgramRun run = RunZannet({"--check", "check_mistakes.ZDL"});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "check_mistakes.ZDL:736:192: warning: DANGLE: wire end touches nothing\n"
            "check_mistakes.ZDL:3408:192: warning: DOTLONE: connection dot joins nothing\n"
            "check_mistakes.ZDL:1408:352: error: TEE: wire end on the middle of another wire without a dot: not joined\n"
            "check_mistakes.ZDL:2400:352: warning: DANGLE: wire end touches nothing\n"
            "check_mistakes.ZDL:2416:352: error: CROSS: wire crosses another wire 16 units from its end without a dot: "
            "not joined\n"
            "check_mistakes.ZDL:3568:784: warning: DANGLE: wire end touches nothing\n"
            "check_mistakes.ZDL:1248:800: error: ONEPIN: pin 1 of R1 is the only pin on its net\n"
            "check_mistakes.ZDL:1568:800: error: PINOPEN: pin 1 of R2 is not connected\n"
            "check_mistakes.ZDL:3248:800: error: ONEPIN: pin 1 of R5 is the only pin on its net\n"
            "check_mistakes.ZDL:3568:800: error: PINNEAR: end of pin 1 of R6 is 16 units from a wire: not joined\n"
            "check_mistakes.ZDL:1568:832: error: PINMID: wire end on the middle of pin 1 of R2 without a dot: not joined\n"
            "check_mistakes.ZDL:2576:832: error: CROSS: wire crosses pin 1 of R4 without a dot: not joined\n"
            "check_mistakes.ZDL:424:952: error: DOTOFF: connection dot stands off the wires it joins\n"
            "check_mistakes.ZDL:256:1408: error: ONEPIN: pin 1 of R7 is the only pin on its net\n"
            "check_mistakes.ZDL:576:1408: error: PINOPEN: pin 1 of R8 is not connected\n"
            "check_mistakes.ZDL:1408:1552: error: OPEN: every pin of R9 is open\n"
            "check_mistakes.ZDL:2576:1552: error: DUPNAME: part name R10 also used by the part at 2256,1552\n"
            "check_mistakes.ZDL:3248:1552: error: NONUM: part name R? has no number\n"
            "check_mistakes.ZDL:3568:1552: error: NONUM: part name R has no number\n"
            "check_mistakes.ZDL:416:2144: error: NOPART: chip \"LM741\" of U1 is in no loaded library\n"
            "check_mistakes.ZDL:1552:2144: error: PINTOUCH: end of pin 1 of R11 touches pin 2 of R12 without a wire: not "
            "joined\n");
}

// The example circuit's wires from U1's pins cross a wire a grid step from
// the pins they end on: plain crossings, not wires drawn a step too far.
TEST(ZannetCheck, CrossingsBesideJoinedEndsOfTheExampleCircuitAreNoFindings) {
  TempDir dir;
  for (const char* name : {"circuit.ZDL", "parts.lib", "logic.lib"})
    fs::copy_file(std::string(EXAMPLES_DIR "/") + name, name);
  const ProgramRun run = RunZannet({"--check", "circuit.ZDL"});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.find("circuit.ZDL:360:768:"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("circuit.ZDL:360:864:"), std::string::npos) << run.out;
  // A wire end that joins nothing beside a crossing is still reported.
  EXPECT_NE(run.out.find("circuit.ZDL:3266:2032: error: CROSS: wire crosses another wire 4 units from its end without a dot: "
                         "not joined\n"),
            std::string::npos)
      << run.out;
}

TEST(ZannetCheck, StatusesAndTheNetListWrittenAfterTheCheck) {
  TempDir dir;
  WriteFile("test.lib", kLibrary);
  WriteFile("clean.ZDL", kHead + Pair("R1", "R2"));
  WriteFile("twice.ZDL", kHead + Pair("R1", "R1"));
  WriteFile("missing.ZDL", kHead + Pair("R1", "R2") + "L NOSUCH U1 H H 0 0 0 0\n\t1 500 0 0 0 0 0\n\t1 0 0 -1\n");

  ProgramRun run = RunZannet({"--check", "clean"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");

  // The findings on standard output, then the net list to its file.
  run = RunZannet({"--check", "-o", "twice.NET", "twice.ZDL"});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(run.out, "twice.ZDL:200:0: error: DUPNAME: part name R1 also used by the part at 0,0\n");
  EXPECT_EQ(ReadFile("twice.NET"),
            "\nConnection:\tN000001\n\tRES R1  (Pin 1)\nEnd Connection.\n"
            "\nConnection:\tN000002\n\tRES R1  (Pin 2)\nEnd Connection.\n");
  run = RunZannet({"-o", "clean.NET", "--check", "clean"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile("clean.NET"), kPairNet);

  // A part in no library is a finding of the check; the net list it
  // cannot be written without stays the fatal error it is.
  run = RunZannet({"--check", "missing"});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(run.out, "missing.ZDL:500:0: error: NOPART: chip \"NOSUCH\" of U1 is in no loaded library\n");
  run = RunZannet({"--check", "-o", "missing.NET", "missing"});
  EXPECT_EQ(run.status, 70);
  EXPECT_EQ(run.out, "missing.ZDL:500:0: error: NOPART: chip \"NOSUCH\" of U1 is in no loaded library\n");
  EXPECT_EQ(run.err, "ZANDEL: Failed to find part \"NOSUCH\" in library\n");
  EXPECT_FALSE(fs::exists("missing.NET"));
}

TEST(ZannetAnnotate, WritesAnotherFileAndNeverTheInput) {
  TempDir dir;
  WriteFile("test.lib", kLibrary);
  const std::string input = kHead + Part("R10", 400) + Part("R?", 200) + Part("R", 0) + Part("R?", 600);
  WriteFile("in.ZDL", input);

  ProgramRun run = RunZannet({"--annotate", "-o", "out.ZDL", "in.ZDL"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile("in.ZDL"), input);
  const std::string out = ReadFile("out.ZDL");
  EXPECT_EQ(out.substr(0, 45), "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:test\nZ");
  const size_t r10 = out.find("L RES        R10 "), r1 = out.find("L RES        R1 "),
               r2 = out.find("L RES        R2 "), r3 = out.find("L RES        R3 ");
  ASSERT_NE(r10, std::string::npos) << out;
  // In list order: R10 kept, then the parts at x 200, 0 and 600 numbered
  // left to right from the lowest free number.
  EXPECT_TRUE(r10 < r2 && r2 < r1 && r1 < r3 && r3 != std::string::npos) << out;

  // --annotate-all renumbers R10 as well, and checks the result.
  run = RunZannet({"--annotate-all", "--check", "-o", "all.ZDL", "in"});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(run.out, "in.ZDL:0:0: error: OPEN: every pin of R1 is open\nin.ZDL:200:0: error: OPEN: every pin of R2 is open\n"
                     "in.ZDL:400:0: error: OPEN: every pin of R3 is open\nin.ZDL:600:0: error: OPEN: every pin of R4 is open\n");
  EXPECT_NE(ReadFile("all.ZDL").find("L RES        R3 "), std::string::npos);
  EXPECT_EQ(ReadFile("all.ZDL").find("R10"), std::string::npos);

  // Refusals: no -o, the input named as output, a name too long.
  run = RunZannet({"--annotate", "in.ZDL"});
  EXPECT_EQ(run.status, 70);
  EXPECT_EQ(run.err.substr(run.err.find("ZANDEL:")), "ZANDEL: Option --annotate needs -o OutFile.ZDL.\n");
  fs::create_directory("sub");
  run = RunZannet({"--annotate", "-o", "sub/../in.ZDL", "in"});
  EXPECT_EQ(run.status, 70);
  EXPECT_EQ(run.err, "ZANDEL: \"sub/../in.ZDL\" is the drawing itself; the annotated drawing goes to another file\n");
  EXPECT_EQ(ReadFile("in.ZDL"), input);
  WriteFile("long.ZDL", kHead + Part(std::string(254, 'X') + "?", 0));
  run = RunZannet({"--annotate", "-o", "long.out.ZDL", "long.ZDL"});
  EXPECT_EQ(run.status, 70);
  EXPECT_EQ(run.err,
            "ZANDEL: Part name \"XXXXXXXXXXXXXXXXXXXXXXXX...\" would be longer than 254 characters; nothing renumbered\n");
  EXPECT_FALSE(fs::exists("long.out.ZDL"));
}

// A name that is only a number ("12") is kept by --annotate-all as by
// --annotate; the numbered names around it are numbered anew.
TEST(ZannetAnnotate, ANameThatIsOnlyANumberIsKept) {
  TempDir dir;
  WriteFile("test.lib", kLibrary);
  WriteFile("in.ZDL", kHead + Part("12", 0) + Part("R7", 200));
  for (const char* option : {"--annotate", "--annotate-all"}) {
    SCOPED_TRACE(option);
    const ProgramRun run = RunZannet({option, "-o", "out.ZDL", "in.ZDL"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string out = ReadFile("out.ZDL");
    EXPECT_NE(out.find("L RES        12 "), std::string::npos) << out;
    EXPECT_NE(out.find(std::string(option) == "--annotate" ? "L RES        R7 " : "L RES        R1 "),
              std::string::npos)
        << out;
  }
}

// The annotated drawing is a drawing file: a format asked for beside it is
// refused, with the usage, instead of being ignored; nothing is written.
TEST(ZannetAnnotate, AFormatIsRefused) {
  TempDir dir;
  WriteFile("test.lib", kLibrary);
  WriteFile("in.ZDL", kHead + Part("R?", 0));
  for (const char* option : {"--annotate", "--annotate-all"}) {
    for (const char* format : {"spice", "zandel"}) {
      SCOPED_TRACE(std::string(option) + " -f " + format);
      const ProgramRun run = RunZannet({option, "-f", format, "-o", "out.ZDL", "in.ZDL"});
      EXPECT_EQ(run.status, 70);
      EXPECT_EQ(run.err.substr(0, 13), "Usage: zannet");
      EXPECT_EQ(run.err.substr(run.err.find("ZANDEL:")),
                "ZANDEL: Option -f does not go with " + std::string(option) + ".\n");
      EXPECT_FALSE(fs::exists("out.ZDL"));
    }
  }
}

}  // namespace
