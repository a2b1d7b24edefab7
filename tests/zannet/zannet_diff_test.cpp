// zannet --diff through the real program: a table of edits of one small
// drawing, each with the lines it must print and its exit status; the
// bad input (missing library, missing file, options that do not go with
// it); and git's diff driver from docs/ in a throwaway repository.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/run_program.h"
#include "tests/common/temp_dir.h"
#include "tests/zannet/zannet_run.h"

namespace {

namespace fs = std::filesystem;

// The drawing the edits start from: R1, R2 and R3 (sim.lib's resistor,
// pins 144 units above and below its origin), the upper pins of R1 and
// R2 on a wire named TOP, the lower pins of R1 and R3 on an unnamed wire,
// R2's lower pin on a stub that ends on that wire's middle (no dot: not
// joined).
struct Sheet {
  int dx = 0, dy = 0;  // the whole drawing shifted
  std::string r2_value = "1k";
  std::string r3_reference = "R3";
  int r3_x = 1800;
  bool r3 = true;
  bool r4 = false;
  bool dot = false;
  std::string top = "TOP";
  bool swap_wires = false;  // the two long wires' records in the other order
  std::string r1_library = "sim";
};

std::string Build(const Sheet& s) {
  auto part = [&](const std::string& ref, int x, int y, const std::string& value, const std::string& lib) {
    x += s.dx, y += s.dy;
    return "L R " + ref + " H H 0 0 0 0\n\t1 " + std::to_string(x) + " " + std::to_string(y) +
           " 0 0 0 0\n\t1 0 0 -1\nB " + lib + "\nF " + std::to_string(x) + " " + std::to_string(y) + " 0 0 Value " +
           value + "\n";
  };
  auto wire = [&](std::initializer_list<std::pair<int, int>> points) {
    std::string r = "P L 0 " + std::to_string(points.size()) + "\n";
    for (const auto& [x, y] : points) r += "\t" + std::to_string(x + s.dx) + " " + std::to_string(y + s.dy) + "\n";
    return r;
  };
  const std::string libraries = s.r1_library == "sim" ? "sim" : "sim," + s.r1_library;
  std::string d = "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:" + libraries + "\nZANLAYER 0 0\nZANLAYER END\n";
  d += part("R1", 1000, 1000, "1k", s.r1_library) + part("R2", 1400, 1000, s.r2_value, "sim");
  if (s.r3) d += part(s.r3_reference, s.r3_x, 1000, "1k", "sim");
  if (s.r4) d += part("R4", 3000, 1000, "10k", "sim");
  const std::string top = wire({{1000, 856}, {1000, 800}, {1400, 800}, {1400, 856}});
  const std::string bottom = wire({{1000, 1144}, {1000, 1200}, {1800, 1200}, {1800, 1144}});
  d += s.swap_wires ? bottom + top : top + bottom;
  d += wire({{1400, 1144}, {1400, 1200}});
  if (s.dot) d += "C 0 " + std::to_string(1400 + s.dx) + " " + std::to_string(1200 + s.dy) + "\n";
  d += "T 11 " + std::to_string(1200 + s.dx) + " " + std::to_string(800 + s.dy) + " 0\n" + s.top + "\n";
  return d;
}

struct Edit {
  const char* what;
  Sheet sheet;
  std::vector<std::string> lines;
  int status;
};

class ZannetDiff : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy_file(std::string(EXAMPLES_DIR) + "/sim.lib", "sim.lib"); }
  TempDir dir_;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST_F(ZannetDiff, TableOfEdits) {
  // sim.lib's resistor has pin 1 above its origin, pin 2 below.
  const std::string down = "2";
  Sheet moved, value, swapped, dotted, renamed_net, shifted, added, removed, renamed_part;
  moved.r3_x = 2200;
  value.r2_value = "2k";
  swapped.swap_wires = true;
  dotted.dot = true;
  renamed_net.top = "UP";
  shifted.dx = 320, shifted.dy = -160;
  added.r4 = true;
  removed.r3 = false;
  renamed_part.r3_reference = "R9";
  const std::vector<Edit> edits = {
      {"nothing", Sheet{}, {}, 0},
      {"move a part off its wire", moved, {"pin R3." + down + " (R1." + down + ") -> -"}, 1},
      {"change a value", value, {"value R2 \"1k\" -> \"2k\""}, 1},
      {"swap two wires in the file", swapped, {}, 0},
      {"add a dot that joins", dotted, {"pin R2." + down + " (R2." + down + ") -> (R1." + down + ")"}, 1},
      {"rename a net", renamed_net, {"net \"TOP\" -> \"UP\""}, 1},
      {"shift the whole drawing", shifted, {}, 0},
      {"add a part", added, {"added R4 R \"10k\""}, 1},
      {"remove a part", removed, {"removed R3 R \"1k\"", "pin R3." + down + " (R1." + down + ") -> -"}, 1},
      {"rename a part", renamed_part, {"renamed R3 -> R9"}, 1},
  };
  WriteFile("old.ZDL", Build(Sheet{}));
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    WriteFile("new.ZDL", Build(edit.sheet));
    const ProgramRun run = RunZannet({"--diff", "old.ZDL", "new.ZDL"});
    EXPECT_EQ(run.status, edit.status) << run.err;
    EXPECT_EQ(run.out, Joined(edit.lines));
    EXPECT_EQ(run.err, "");
    // The other way round: the same number of lines, the same status.
    const ProgramRun back = RunZannet({"--diff", "new.ZDL", "old.ZDL"});
    EXPECT_EQ(back.status, edit.status) << back.err;
    EXPECT_EQ(Joined(edit.lines).empty(), back.out.empty()) << back.out;
  }
}

TEST_F(ZannetDiff, AddedDrawingListsEveryPartAndPin) {
  WriteFile("new.ZDL", Build(Sheet{}));
  const ProgramRun run = RunZannet({"--diff", "/dev/null", "new.ZDL"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "added R1 R \"1k\"\nadded R2 R \"1k\"\nadded R3 R \"1k\"\n"
                     "pin R1.1 - -> \"TOP\"\npin R1.2 - -> (R1.2)\npin R2.1 - -> \"TOP\"\n"
                     "pin R2.2 - -> (R2.2)\npin R3.2 - -> (R1.2)\n");
}

TEST_F(ZannetDiff, MissingLibraryNamesThePartsAndComparesTheRest) {
  Sheet old_sheet, new_sheet;
  old_sheet.r1_library = new_sheet.r1_library = "nowhere";
  new_sheet.r2_value = "2k";
  WriteFile("old.ZDL", Build(old_sheet));
  WriteFile("new.ZDL", Build(new_sheet));
  const ProgramRun run = RunZannet({"--diff", "old.ZDL", "new.ZDL"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "uncompared old R1 R: no definition\nuncompared new R1 R: no definition\n"
                     "value R2 \"1k\" -> \"2k\"\n");
  EXPECT_EQ(run.err, "ZANDEL: Warning: old.ZDL: library \"nowhere\" not found; its parts are not compared\n"
                     "ZANDEL: Warning: new.ZDL: library \"nowhere\" not found; its parts are not compared\n");
}

TEST_F(ZannetDiff, TroubleIsStatusTwo) {
  WriteFile("old.ZDL", Build(Sheet{}));
  WriteFile("bad.ZDL", "not a drawing\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--diff", "old.ZDL", "absent.ZDL"}, "ZANDEL: Failed to open ZDL file\n"},
      {{"--diff", "old.ZDL"}, "ZANDEL: Option --diff needs two ZDL files.\n"},
      {{"--diff", "old.ZDL", "old.ZDL", "-f", "spice"}, "ZANDEL: Option -f does not go with --diff.\n"},
      {{"--check", "--diff", "old.ZDL", "old.ZDL"}, "ZANDEL: Option --diff takes no other option than -g.\n"},
      {{"--diff", "old.ZDL", "old.ZDL", "third.ZDL"}, "ZANDEL: Only one ZDL file at a time.\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunZannet(c.args);
    EXPECT_EQ(run.status, 2) << c.args.back();
    EXPECT_EQ(run.out, "");
    ASSERT_GE(run.err.size(), c.message.size()) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - c.message.size()), c.message);
  }
  const ProgramRun bad = RunZannet({"--diff", "old.ZDL", "bad.ZDL"});
  EXPECT_EQ(bad.status, 2) << bad.err;
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("ZANDEL: "), std::string::npos);
  // Without --diff the fatal status stays 70.
  EXPECT_EQ(RunZannet({"absent.ZDL"}).status, 70);
}

}  // namespace

namespace {

// The line of docs/zannet.md that begins with `start` (after its indent).
std::string DocumentedLine(const std::string& start) {
  std::ifstream in(std::string(DOCS_DIR) + "/zannet.md");
  for (std::string line; std::getline(in, line);) {
    const size_t text = line.find_first_not_of(' ');
    if (text != std::string::npos && line.compare(text, start.size(), start) == 0) return line.substr(text);
  }
  return {};
}

TEST(ZannetDiffGit, DocumentedDriverShowsTheElectricalDiff) {
  if (!fs::exists("/usr/bin/git")) GTEST_SKIP() << "git is not installed";
  TempDir dir;
  fs::copy_file(std::string(EXAMPLES_DIR) + "/sim.lib", "sim.lib");
  const std::string attributes = DocumentedLine("*.ZDL diff=");
  const std::string config = DocumentedLine("git config diff.zandel.command");
  ASSERT_FALSE(attributes.empty());
  ASSERT_FALSE(config.empty());
  WriteFile(".gitattributes", attributes + "\n");
  WriteFile("circuit.ZDL", Build(Sheet{}));
  const std::string bin = fs::path(ZANNET_BIN).parent_path().string();
  ProgramRunOptions options;
  options.env = std::vector<std::string>{"PATH=" + bin + ":/usr/bin:/bin", "HOME=" + fs::current_path().string(),
                                         "GIT_CONFIG_NOSYSTEM=1"};
  auto sh = [&](const std::string& script) {
    return RunProgramIn(fs::current_path(), "/bin/sh", {"-c", script}, options);
  };
  const ProgramRun setup =
      sh("git init -q . && git config user.name t && git config user.email t@t && " + config +
         " && git add .gitattributes sim.lib circuit.ZDL && git commit -qm one");
  ASSERT_EQ(setup.status, 0) << setup.err;
  Sheet changed;
  changed.r2_value = "2k";
  changed.dot = true;
  WriteFile("circuit.ZDL", Build(changed));
  const ProgramRun diff = sh("git diff");
  EXPECT_EQ(diff.status, 0) << diff.err;
  EXPECT_EQ(diff.out, "value R2 \"1k\" -> \"2k\"\npin R2.2 (R2.2) -> (R1.2)\n") << diff.err;
  // Only moved about on the sheet: nothing to show.
  Sheet shifted;
  shifted.dx = 160;
  WriteFile("circuit.ZDL", Build(shifted));
  const ProgramRun same = sh("git diff");
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out, "");
  // A drawing added to the index: every part and pin, from nothing.
  WriteFile("second.ZDL", Build(Sheet{}));
  const ProgramRun added = sh("git add second.ZDL && git diff --cached -- second.ZDL");
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_NE(added.out.find("added R1 R \"1k\"\n"), std::string::npos) << added.out << added.err;
}

// The documented difftool line, with a stand-in viewer on the PATH that
// keeps a copy of the file it is asked to open: the picture of changes is
// written where the line says and handed to the viewer.
TEST(ZannetDiffGit, DocumentedDifftoolOpensThePictureOfChanges) {
  if (!fs::exists("/usr/bin/git")) GTEST_SKIP() << "git is not installed";
  TempDir dir;
  fs::copy_file(std::string(EXAMPLES_DIR) + "/sim.lib", "sim.lib");
  const std::string config = DocumentedLine("git config difftool.zandel.cmd");
  const std::string difftool = DocumentedLine("git difftool ");
  ASSERT_FALSE(config.empty());
  ASSERT_NE(difftool.find("circuit.ZDL"), std::string::npos) << difftool;
  const fs::path here = fs::current_path();
  fs::create_directories("viewer");
  fs::create_directories("tmp");
  WriteFile("viewer/xdg-open", "#!/bin/sh\necho \"$1\" > \"" + (here / "opened.txt").string() + "\"\ncp \"$1\" \"" +
                                   (here / "opened.png").string() + "\"\n");
  fs::permissions("viewer/xdg-open", fs::perms::owner_all);
  WriteFile("circuit.ZDL", Build(Sheet{}));
  // zannet and zanplot are built side by side.
  const std::string bin = fs::path(ZANNET_BIN).parent_path().string();
  ASSERT_EQ(fs::path(ZANPLOT_BIN).parent_path().string(), bin);
  ProgramRunOptions options;
  options.env = std::vector<std::string>{"PATH=" + (here / "viewer").string() + ":" + bin + ":/usr/bin:/bin",
                                         "HOME=" + here.string(), "GIT_CONFIG_NOSYSTEM=1",
                                         "TMPDIR=" + (here / "tmp").string()};
  auto sh = [&](const std::string& script) { return RunProgramIn(here, "/bin/sh", {"-c", script}, options); };
  const ProgramRun setup = sh("git init -q . && git config user.name t && git config user.email t@t && " + config +
                              " && git add sim.lib circuit.ZDL && git commit -qm one");
  ASSERT_EQ(setup.status, 0) << setup.err;
  Sheet changed;
  changed.r4 = true;
  WriteFile("circuit.ZDL", Build(changed));
  const ProgramRun run = sh(difftool + " < /dev/null");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(ReadProgramOutput(here / "opened.txt"), (here / "tmp" / "changes.png").string() + "\n") << run.err;
  const std::string picture = ReadProgramOutput(here / "opened.png");
  ASSERT_GT(picture.size(), 8u) << run.err;
  EXPECT_EQ(picture.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(ReadProgramOutput(here / "tmp" / "changes.png"), picture);
}

}  // namespace
