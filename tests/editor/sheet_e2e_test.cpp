// Designs of many drawings in the real editor: a sheet placed over a
// child's ports, the pins following the child, entering and leaving the
// sheet, and the saved drawings net-listed as one design.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

constexpr int kScriptExhausted = 3;
// Each new window fills the drawing area.
const char* const kPlaceWindow = "click 20 40\nclick 620 440\n";
const char* const kEmpty = "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
  return lines;
}

// Alt-H: a box from two corners, the child's file and the instance name;
// then ^S and yes.
std::string PlaceSheet(const std::string& file, const std::string& instance) {
  return "key 291\nclick 200 150\nclick 400 300\ntype " + file + "\nkey Enter\ntype " + instance +
         "\nkey Enter\n";
}
const char* const kSave = "key 19\nkey y\n";

TEST(ZandelSheet, PlacedWithOnePinPerPortOfTheChild) {
  TempDir dir;
  WriteFile("top.ZDL", kEmpty);
  WriteFile("child.ZDL", std::string(kEmpty) + "T 11 100 100 0\nA\nM port\nT 11 100 200 0\nB\nM port\nT 11 100 300 0\nG\nM global\n");
  const ZandelRun run = RunZandel({"top.ZDL"}, ZandelSetup{std::string(kPlaceWindow) + PlaceSheet("child.ZDL", "CH1") + kSave});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::string saved = ReadAll("top.ZDL");
  const std::vector<std::string> sheets = LinesStarting(saved, "S ");
  ASSERT_EQ(sheets.size(), 1u) << saved;
  std::istringstream words(sheets[0]);
  std::string letter, instance, file;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  words >> letter >> x1 >> y1 >> x2 >> y2 >> instance >> file;
  EXPECT_EQ(instance, "CH1");
  EXPECT_EQ(file, "child.ZDL");
  EXPECT_LT(x1, x2);
  EXPECT_LT(y1, y2);
  // The two ports, not the global name, each a pin on the left edge.
  const std::vector<std::string> pins = LinesStarting(saved, "s ");
  ASSERT_EQ(pins.size(), 2u) << saved;
  for (size_t i = 0; i < pins.size(); ++i) {
    std::istringstream pin(pins[i]);
    std::string s, name;
    int x = 0, y = 0;
    pin >> s >> name >> x >> y;
    EXPECT_EQ(name, i == 0 ? "A" : "B");
    EXPECT_EQ(x, x1);
    EXPECT_GT(y, y1);
    EXPECT_LT(y, y2);
  }
}

// Bad answers are refused with their reasons, and nothing is placed; an
// existing file is never written over, a missing one made empty.
TEST(ZandelSheet, RefusalsAndNewChild) {
  struct Case {
    std::string file, instance, message;
  };
  const Case cases[] = {
      {"../up.ZDL", "X1", "Sheet file name \"../up.ZDL\" must stay in the drawing's folder"},
      {"/etc/passwd", "X1", "Sheet file name \"/etc/passwd\" must stay in the drawing's folder"},
      {"top.ZDL", "X1", "A sheet cannot hold its own drawing"},
      {"notes.txt", "X1", "\"notes.txt\" is not a drawing file"},
      {"child.ZDL", "TWO/WORDS", "Instance name \"TWO/WORDS\" must be 1 to 32 characters without blanks or \"/\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + c.instance);
    TempDir dir;
    WriteFile("top.ZDL", kEmpty);
    WriteFile("child.ZDL", kEmpty);
    WriteFile("notes.txt", "not a drawing\n");
    const ZandelRun run =
        RunZandel({"top.ZDL"}, ZandelSetup{std::string(kPlaceWindow) + PlaceSheet(c.file, c.instance) + "key c\n"});
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_EQ(TraceLines(run, TraceQuery(c.message, "Continue")).size(), 1u);
    EXPECT_EQ(ReadAll("top.ZDL"), kEmpty);
    EXPECT_EQ(ReadAll("notes.txt"), "not a drawing\n");
  }
  TempDir dir;
  WriteFile("top.ZDL", kEmpty);
  const ZandelRun run = RunZandel({"top.ZDL"}, ZandelSetup{std::string(kPlaceWindow) + PlaceSheet("new.ZDL", "N1") + kSave});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(ReadAll("new.ZDL"), kEmpty);
  EXPECT_EQ(LinesStarting(ReadAll("top.ZDL"), "S ").size(), 1u);
}

// The pins follow the child's ports the next time the sheet is drawn: a
// new port gets a pin, a pin whose port left is kept, flagged, with a
// message naming both; the saved drawing keeps every pin.
TEST(ZandelSheet, PinsFollowTheChildsPorts) {
  TempDir dir;
  // A record first: a line after "LIBS:" that is none would begin a layer section.
  WriteFile("top.ZDL", std::string(kEmpty) + "T 10 0 0 0\nx\nS 400 400 800 800 CH1 child.ZDL\ns A 400 464\ns B 400 528\n");
  WriteFile("child.ZDL", std::string(kEmpty) + "T 11 100 100 0\nA\nM port\nT 11 100 300 0\nC\nM port\n");
  const ZandelRun run = RunZandel({"top.ZDL"}, ZandelSetup{std::string(kPlaceWindow) + "key c\n" + kSave});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, TraceQuery("Sheet CH1: pin C added; port B gone, its pin flagged", "Continue")).size(), 1u);
  EXPECT_EQ(LinesStarting(ReadAll("top.ZDL"), "s "),
            (std::vector<std::string>{"s A 400  464 ", "s B 400  528 ", "s C 400  592 "}));
}

}  // namespace
