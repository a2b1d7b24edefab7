// zannet on a design of many drawings: the example two-channel amplifier
// simulated by the real ngspice against the figures worked out by hand
// (through subcircuits and flat), the classic net list of the top
// untouched by the design's lines, the check's sheet and port findings,
// a design with errors refused, annotation of every instance, identities.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/run_program.h"
#include "tests/common/temp_dir.h"
#include "tests/zannet/zannet_run.h"

namespace {

namespace fs = std::filesystem;

void CopyExample() {
  for (const auto& e : fs::directory_iterator(std::string(EXAMPLES_DIR) + "/amplifier"))
    fs::copy_file(e.path(), e.path().filename());
}

// Each line of `text` but those whose first character is one of `letters`
// (a text record's second line, its text, is always kept).
std::string WithoutLines(const std::string& text, const std::string& letters) {
  std::string out;
  size_t start = 0;
  bool text_line = false;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start + 1);
    if (text_line || line.empty() || letters.find(line[0]) == std::string::npos) out += line;
    text_line = !text_line && line.rfind("T ", 0) == 0;
    start = end + 1;
  }
  return out;
}

// The hand figures: each channel's divider makes A = (IN + VCC) / 3 and
// its amplifier's gain of 3 makes OUT = IN + VCC: 1 + 12 and 2 + 12 volts.
TEST(ZannetDesign, ExampleDeckGivesTheHandFiguresInNgspice) {
  if (!fs::exists("/usr/bin/ngspice")) GTEST_SKIP() << "ngspice is not installed";
  TempDir dir;
  CopyExample();
  for (const bool flat : {false, true}) {
    SCOPED_TRACE(flat ? "flat" : "subcircuits");
    std::vector<std::string> args = {"-f", "spice", "-o", "amp.cir", "amplifier.ZDL"};
    if (flat) args.insert(args.begin(), "--flat");
    const ProgramRun run = RunZannet(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string deck = ReadFile("amp.cir");
    EXPECT_EQ(deck.find(".subckt channel IN OUT") != std::string::npos, !flat) << deck;
    const ProgramRun sim = RunNgspice("amp.cir");
    EXPECT_NEAR(NgspiceResult(sim.out, "v(out1)"), 13.0, 0.13) << sim.out << sim.err;
    EXPECT_NEAR(NgspiceResult(sim.out, "v(out2)"), 14.0, 0.14) << sim.out << sim.err;
  }
}

// The classic net list is the one drawing's: the design's lines change
// nothing in it, byte for byte.
TEST(ZannetDesign, ClassicNetListIgnoresTheDesign) {
  TempDir dir;
  CopyExample();
  WriteFile("plain.ZDL", WithoutLines(ReadFile("amplifier.ZDL"), "SsrdIM"));
  const ProgramRun with = RunZannet({"amplifier.ZDL"});
  const ProgramRun without = RunZannet({"plain.ZDL"});
  ASSERT_EQ(with.status, 0) << with.err;
  ASSERT_EQ(without.status, 0) << without.err;
  EXPECT_NE(with.out.find("Connection:"), std::string::npos);
  EXPECT_EQ(with.out, without.out);
}

TEST(ZannetDesign, KicadAndBomCoverEveryInstance) {
  TempDir dir;
  CopyExample();
  const ProgramRun kicad = RunZannet({"-f", "kicad", "amplifier.ZDL"});
  ASSERT_EQ(kicad.status, 0) << kicad.err;
  for (const char* expected : {"(net (code \"7\") (name \"/ch1/A\")", "(name \"VCC\")", "(name \"/OUT2\")",
                               "(comp (ref \"R203\")", "(sheetpath (names \"/ch2/\")", "(comp (ref \"V301\")"})
    EXPECT_NE(kicad.out.find(expected), std::string::npos) << expected << "\n" << kicad.out;
  const ProgramRun bom = RunZannet({"-f", "bom", "amplifier.ZDL"});
  ASSERT_EQ(bom.status, 0) << bom.err;
  EXPECT_NE(bom.out.find("6,\"R101, R102, R103, R201, R202, R203\",10k,"), std::string::npos) << bom.out;
}

// A damaged design: its check names each fault in its drawing; a net list
// of it is refused, every problem on standard error.
TEST(ZannetDesign, CheckFindsSheetFaultsAndNetListsRefuseThem) {
  TempDir dir;
  CopyExample();
  std::string top = ReadFile("amplifier.ZDL");
  top += "S 100  100  300  300  gone missing.ZDL\nS 100  2000 300  2200 loop amplifier.ZDL\n";
  top.insert(top.find("s OUT 1800 400 \n") + 16, "s EXTRA 1500 200 \n");
  WriteFile("amplifier.ZDL", top);
  WriteFile("channel.ZDL", ReadFile("channel.ZDL") + "T 11 5    5    0   \nVCC\nM port\n");
  const ProgramRun check = RunZannet({"--check", "amplifier.ZDL"});
  EXPECT_EQ(check.status, 3) << check.err;
  EXPECT_EQ(check.out,
            "amplifier.ZDL:100:100: error: SHEETFILE: sheet \"gone\" file \"missing.ZDL\" cannot be found: No such "
            "file or directory\n"
            "amplifier.ZDL:1200:200: warning: PORTPIN: port \"VCC\" of \"channel.ZDL\" has no pin on sheet ch1\n"
            "amplifier.ZDL:1500:200: error: SHEETPIN: pin \"EXTRA\" of sheet ch1 has no port in \"channel.ZDL\"\n"
            "amplifier.ZDL:1200:1000: warning: PORTPIN: port \"VCC\" of \"channel.ZDL\" has no pin on sheet ch2\n"
            "amplifier.ZDL:100:2000: error: SHEETLOOP: sheet \"loop\" uses \"amplifier.ZDL\", which contains it; it "
            "is not entered\n"
            "channel.ZDL:5:5: error: GLOBALPORT: port \"VCC\" has the name of a global net\n");
  const ProgramRun json = RunZannet({"--check", "--format", "json", "amplifier.ZDL"});
  EXPECT_NE(json.out.find("{\"file\": \"channel.ZDL\", \"x\": 5, \"y\": 5, \"code\": \"GLOBALPORT\""),
            std::string::npos)
      << json.out;
  const ProgramRun kicad = RunZannet({"-f", "kicad", "-o", "out.net", "amplifier.ZDL"});
  EXPECT_EQ(kicad.status, 70);
  EXPECT_FALSE(fs::exists("out.net"));
  EXPECT_NE(kicad.err.find("ZANDEL: \"amplifier.ZDL\" line "), std::string::npos) << kicad.err;
  EXPECT_NE(kicad.err.find(": sheet \"gone\" file \"missing.ZDL\" cannot be found"), std::string::npos) << kicad.err;
  EXPECT_NE(kicad.err.find("ZANDEL: Design \"amplifier.ZDL\" has errors; nothing was written\n"), std::string::npos)
      << kicad.err;
}

// Annotation numbers every instance from its index times 100 and keeps
// the numbers in the top drawing alone; the children are not written.
TEST(ZannetDesign, AnnotationNumbersEveryInstanceIntoTheTop) {
  TempDir dir;
  CopyExample();
  WriteFile("amplifier.ZDL", WithoutLines(ReadFile("amplifier.ZDL"), "rd"));
  const std::string child = ReadFile("channel.ZDL");
  const ProgramRun before = RunZannet({"-f", "kicad", "amplifier.ZDL"});
  EXPECT_NE(before.err.find("Duplicate reference \"R1\""), std::string::npos) << before.err;
  // Unnumbered, every instance repeats the references of the one before.
  const ProgramRun check = RunZannet({"--check", "amplifier.ZDL"});
  EXPECT_EQ(check.status, 3);
  EXPECT_EQ(check.out,
            "channel.ZDL:400:400: error: DUPNAME: part name R1 in /ch1 also used in /\n"
            "channel.ZDL:400:400: error: DUPNAME: part name R1 in /ch2 also used in /\n"
            "channel.ZDL:600:400: error: DUPNAME: part name R3 in /ch2 also used in /ch1\n"
            "channel.ZDL:1088:576: error: DUPNAME: part name E1 in /ch2 also used in /ch1\n"
            "channel.ZDL:800:688: error: DUPNAME: part name R2 in /ch1 also used in /\n"
            "channel.ZDL:800:688: error: DUPNAME: part name R2 in /ch2 also used in /\n"
            "supply.ZDL:400:400: error: DUPNAME: part name V1 in /psu also used in /\n");
  const ProgramRun run = RunZannet({"--annotate", "-o", "numbered.ZDL", "amplifier.ZDL"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile("channel.ZDL"), child);
  const std::string numbered = ReadFile("numbered.ZDL");
  EXPECT_NE(numbered.find("S 1200 200  1800 700  ch1 channel.ZDL\ns IN 1200 400 \ns OUT 1800 400 \nr 1 R101\n"),
            std::string::npos)
      << numbered;
  const ProgramRun after = RunZannet({"-f", "kicad", "numbered.ZDL"});
  ASSERT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(after.err, "");
  for (const char* reference : {"R101", "R102", "R103", "E101", "R201", "E201", "V301", "R1", "R2"})
    EXPECT_NE(after.out.find(std::string("(comp (ref \"") + reference + "\")"), std::string::npos) << reference;
  // A child whose parts have no identity: refused until they are given one.
  WriteFile("channel.ZDL", WithoutLines(child, "I"));
  const ProgramRun refused = RunZannet({"--annotate", "-o", "again.ZDL", "amplifier.ZDL"});
  EXPECT_EQ(refused.status, 70);
  EXPECT_EQ(refused.err,
            "ZANDEL: \"channel.ZDL\" has 7 parts without an identity; give them one first (zannet --identify)\n");
  const ProgramRun identified = RunZannet({"--identify", "-o", "new.ZDL", "channel.ZDL"});
  ASSERT_EQ(identified.status, 0) << identified.err;
  EXPECT_EQ(WithoutLines(ReadFile("new.ZDL"), "I"), WithoutLines(child, "I"));
  EXPECT_NE(ReadFile("new.ZDL").find("I 7\n"), std::string::npos);
}

// Ground symbols placed with their names hidden have no name: numbering
// gives them none in any instance (one made-up name for each such part of
// an instance would repeat) and numbers the rest.
TEST(ZannetDesign, AnnotationLeavesPartsWithoutANameUnnamed) {
  TempDir dir;
  CopyExample();
  WriteFile("amplifier.ZDL", WithoutLines(ReadFile("amplifier.ZDL"), "r"));
  std::string child = ReadFile("channel.ZDL");
  for (const char* name : {"#PWR1     ", "#PWR2     ", "#PWR3     "}) {
    const size_t at = child.find(name);
    ASSERT_NE(at, std::string::npos) << name;
    child.replace(at, 10, "_NONAME_  ");
  }
  WriteFile("channel.ZDL", child);
  const ProgramRun run = RunZannet({"--annotate", "-o", "numbered.ZDL", "amplifier.ZDL"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string numbered = ReadFile("numbered.ZDL");
  EXPECT_NE(numbered.find("ch1 channel.ZDL\ns IN 1200 400 \ns OUT 1800 400 \nr 1 R101\nr 3 R103\nr 2 R102\nr 4 E101\nS "),
            std::string::npos)
      << numbered;
  const ProgramRun after = RunZannet({"-f", "kicad", "numbered.ZDL"});
  ASSERT_EQ(after.status, 0) << after.err;
  for (const char* reference : {"R101", "R102", "R103", "E101", "R201", "R202", "R203", "E201"})
    EXPECT_NE(after.out.find(std::string("(comp (ref \"") + reference + "\")"), std::string::npos) << reference;
}

TEST(ZannetDesign, OptionsThatDoNotGoTogether) {
  TempDir dir;
  CopyExample();
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--flat", "amplifier.ZDL"}, "ZANDEL: Option --flat needs -f spice.\n"},
      {{"--flat", "-f", "kicad", "amplifier.ZDL"}, "ZANDEL: Option --flat needs -f spice.\n"},
      {{"--identify", "amplifier.ZDL"}, "ZANDEL: Option --identify needs -o OutFile.ZDL.\n"},
      {{"--identify", "--annotate", "-o", "x.ZDL", "amplifier.ZDL"},
       "ZANDEL: Option --identify does not go with --annotate.\n"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunZannet(c.args);
    EXPECT_EQ(run.status, 70);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
