// CheckDrawing and AnnotateParts in the real editor: three resistors placed
// and named R are numbered by position and saved; the check lists what it
// finds, and the finding chosen is marked on the screen until the next
// redraw; a name too long for its field changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScriptExhausted = 3;
const char* const kBindings =
    "SaveZDLFile   SAVE   316\n"
    "DrawLibItem   PART   319\n"
    "AnnotateParts ANN    320\n"
    "CheckDrawing  CHK    321\n"
    "RedrawAll     REDR   324\n";

ZandelRun RunWithBindings(const std::vector<std::string>& args, const std::string& script) {
  WriteFile("Zandel.BND", kBindings);
  return RunZandel(args, ZandelSetup{script});
}

// A resistor placed with F5 at screen (x, y), no chip name, the part name
// offered ("R") taken as it is and put beside the part.  Esc empties the
// part offered, the one typed last, except for the first.
std::string PlaceResistor(int x, int y, bool first = false) {
  return std::string(first ? "key F5\n" : "key F5\nkey Esc\n") + "type r\nkey Enter\nclick 160 207\nclick " + std::to_string(x) + " " + std::to_string(y) +
         "\nkey n\nkey y\nkey Enter\nkey y\nclick " + std::to_string(x + 30) + " " + std::to_string(y) + "\n";
}

// (part name, x, y) of every lib item of a saved drawing, in file order.
std::vector<std::tuple<std::string, int, int>> SavedParts(const std::string& path) {
  std::istringstream in(ReadFile(path));
  std::vector<std::tuple<std::string, int, int>> parts;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("L ", 0) != 0) continue;
    std::istringstream first(line);
    std::string letter, chip, name;
    first >> letter >> chip >> name;
    std::string second;
    std::getline(in, second);
    std::istringstream numbers(second);
    int unit = 0, x = 0, y = 0;
    numbers >> unit >> x >> y;
    parts.emplace_back(name, x, y);
  }
  return parts;
}

TEST(ZandelCheck, ThreeResistorsNamedRAreNumberedByPositionAndTheCheckShowsOne) {
  TempDir dir;
  // Placed bottom first, then top right, then top left.
  const ZandelRun run =
      RunWithBindings({}, "key F7\nkey c\nclick 47 15\nclick 47 62\nkey Space\nkey F7\nkey c\n" + PlaceResistor(250, 300, true) +
                  PlaceResistor(300, 200) + PlaceResistor(200, 200) +
                  "key F6\nkey n\n"
                  "click 47 15\nclick 47 110\nkey Esc\ntype parts\nkey Enter\n"
                  "key F7\nmove 320 240\nkey Enter\nmove 630 470\nsnapshot marked.png\n"
                  "key F10\nmove 630 470\nsnapshot redrawn.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  std::vector<std::string> queries = TraceLines(run, "query");
  EXPECT_EQ(queries.front(), "query \"No active window to check.\" \"Continue\"");
  EXPECT_EQ(queries[1], "query \"Check: no findings\" \"Continue\"");
  EXPECT_NE(std::find(queries.begin(), queries.end(), "query \"Renumber all parts?\" \"No\""), queries.end());

  // Top row left to right, then the row below.
  auto parts = SavedParts("parts.ZDL");
  std::sort(parts.begin(), parts.end());
  EXPECT_EQ(parts, (std::vector<std::tuple<std::string, int, int>>{
                       {"R1", 1488, 1104}, {"R2", 1888, 1104}, {"R3", 1696, 1504}}));

  EXPECT_EQ(TraceLines(run, "list"),
            std::vector<std::string>{"list \"Check: 3 findings\" \"1888,1104 error: OPEN: every pin of R2 is open\""});
  // The cross is all that the redraw takes away, and it sits in the
  // middle of the window, where the finding was brought.
  const RgbImage marked = LoadSnapshot("marked.png"), redrawn = LoadSnapshot("redrawn.png");
  int left = marked.width, right = -1, top = marked.height, bottom = -1;
  for (int y = 0; y < marked.height; ++y) {
    for (int x = 0; x < marked.width; ++x) {
      if (PixelAt(marked, x, y) == PixelAt(redrawn, x, y)) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(right, 0) << "no cross";
  EXPECT_LE(right - left, 24);
  EXPECT_LE(bottom - top, 24);
  EXPECT_NEAR((left + right) / 2, 327, 2);
  EXPECT_NEAR((top + bottom) / 2, 246, 2);
}

TEST(ZandelAnnotate, MarksTheDrawingModifiedOrRefusesANameTooLong) {
  TempDir dir;
  CopyExamples();
  auto part = [](const std::string& name, int x) {
    const std::string xs = std::to_string(x);
    return "L R " + name + " H H " + xs + " 500 " + xs + " 500\n\t1 " + xs + " 500 0 0 0 0\n\t1 0 0 -1\n";
  };
  const std::string head = "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:parts\nZANLAYER 0 0\nZANLAYER END\n";
  WriteFile("a.ZDL", head + part("R5", 900) + part("R?", 600) + part("R", 300));
  WriteFile("long.ZDL", head + part(std::string(254, 'X') + "?", 300));

  // All renumbered: the drawing is modified, so F2 asks to save it.
  ZandelRun run = RunWithBindings({"a.ZDL"}, "click 60 60\nclick 590 300\nkey F6\nkey y\nkey F2\nkey y\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{"query \"Renumber all parts?\" \"Yes\"",
                                      "query \"Save as \\\"" + dir.path() + "/a.ZDL\\\"?\" \"Yes\""}));
  EXPECT_EQ(SavedParts("a.ZDL"), (std::vector<std::tuple<std::string, int, int>>{
                                     {"R3", 900, 500}, {"R2", 600, 500}, {"R1", 300, 500}}));

  // A name that would not fit: the message, and nothing to save.
  const std::string before = ReadFile("long.ZDL");
  run = RunWithBindings({"long.ZDL"}, "click 60 60\nclick 590 300\nkey F6\nkey n\nkey c\nkey F2\nkey c\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{
                "query \"Renumber all parts?\" \"No\"",
                "query \"Part name \\\"XXXXXXXXXXXXXXXXXXXXXXXX...\\\" would be longer than 254 characters; nothing "
                "renumbered\" \"Continue\"",
                "query \"Active file has not been modified\" \"Continue\""}));
  EXPECT_EQ(ReadFile("long.ZDL"), before);
}

// Both commands change or take the whole drawing: inside a running command
// (here the question for a part's name) they are refused.
TEST(ZandelCheck, NeitherRunsInsideAnotherCommand) {
  TempDir dir;
  const ZandelRun run = RunWithBindings({}, "click 47 15\nclick 47 62\nkey Space\nkey F5\nkey F7\nkey F6\nkey Esc\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "message \"Finish"),
            std::vector<std::string>(2, "message \"Finish or abort the running command first.\""));
  EXPECT_TRUE(TraceLines(run, "list").empty());
  EXPECT_EQ(TraceLines(run, "query \"Renumber"), std::vector<std::string>{});
}

// A library with a damaged "#PIN" line: the editor tells the line in a
// message when it loads the library, and goes on: the parts are there, and
// the check finds their open pins.
TEST(ZandelCheck, DamagedPinLineOfALibraryIsToldAndThePartsLoad) {
  TempDir dir;
  WriteFile("erc.lib",
            "ZANDEL-LIB Version 1\nDEF RES R 2 0 1 0\n#PIN 1 1 pasive\n#PIN 2 2 passive\n"
            "PINS\n~\n~\nENDPINS\nDRAW\nS 2 -2 -5 2 5\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n");
  WriteFile("t.ZDL",
            "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:erc\nZANLAYER 0 0\nZANLAYER END\n"
            "L RES R1 H H 1600 1200 1600 1200\n\t1 1600 1200 0 0 0 0\n\t1 0 0 -1\n"
            "L RES R2 H H 1800 1200 1800 1200\n\t1 1800 1200 0 0 0 0\n\t1 0 0 -1\n"
            "P L 0 4\n\t1600 1056\n\t1600 992\n\t1800 992\n\t1800 1056\n");
  const ZandelRun run = RunWithBindings({"t.ZDL"}, "key Enter\nclick 60 60\nclick 590 400\nkey F7\nkey Enter\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::vector<std::string> queries = TraceLines(run, "query");
  ASSERT_FALSE(queries.empty()) << run.errors;
  EXPECT_EQ(queries.front(),
            TraceQuery("Library \"erc.lib\", line 3: \"#PIN 1 1 pasive\": unknown pin type \"pasive\"; line left out, "
                       "pin 1 of RES keeps no type",
                       "Continue"));
  EXPECT_EQ(TraceLines(run, "list"),
            std::vector<std::string>{"list \"Check: 2 findings\" \"1800,1344 error: PINOPEN: pin 2 of R2 is not connected\""});
}

}  // namespace
