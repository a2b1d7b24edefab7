// The first schematic of the README, played on the real editor: the script
// examples/first_schematic.script starts with no drawing, places a timer,
// two resistors (one turned) and a capacitor from the shipped libraries,
// names them, moves the capacitor, wires everything with a bus and two
// junction dots, adds a title, deletes a wire and brings it back, saves as
// astable.ZDL, writes the net list, closes, opens the file again from the
// list and exits.  The saved drawing is checked object by object, the net
// list against one worked out by hand, and the output programs must take
// the drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "schematic/drawing_file.h"
#include "schematic/layers.h"
#include "tests/common/run_program.h"
#include "tests/common/temp_dir.h"
#include "saved_drawing.h"
#include "zandel_run.h"

namespace {

namespace fs = std::filesystem;

// Plays the README's session in the current directory.
ZandelRun PlayFirstSchematic() {
  ZandelSetup setup;
  setup.script = ReadFile(ExamplesDir() + "/first_schematic.script");
  return RunZandel({}, setup);
}

// Runs one of the output programs here, with the shipped libraries (beside
// the programs) on PATH as `make install` leaves them.
ProgramRun RunOutputProgram(const std::string& program, const std::vector<std::string>& args) {
  return RunProgramWithDirOnPath(program, args, fs::path(ZANDEL_BIN).parent_path().string());
}

using Points = std::vector<std::pair<int, int>>;

std::string Describe(int width, const Points& points) {
  std::string text = "width " + std::to_string(width) + ":";
  for (const auto& [x, y] : points) text += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return text;
}

TEST(FirstSchematic, SessionSavesTheDrawingThatWasDrawnAndOpensItAgain) {
  TempDir dir;
  const ZandelRun run = PlayFirstSchematic();
  ASSERT_EQ(run.status, 0) << run.errors;
  // Every click found what it aimed at: a click beside every target beeps.
  EXPECT_TRUE(TraceLines(run, "beep").empty());
  EXPECT_TRUE(TraceLines(run, "fatal").empty());
  const std::vector<std::string> answers = TraceLines(run, "query");
  for (const std::string& expected : std::vector<std::string>{"query \"Part name:\" \"U1\"", "query \"Part name:\" \"R1\"", "query \"Part name:\" \"R2\"",
        "query \"Part name:\" \"C1\"", "query \"Text:\" \"First schematic: NE555 astable\"",
        "query \"Zandel file to save to:\" \"astable\"",
        "query \"File name to save NET LIST:\" \"" + dir.path() + "/astable.NET\"", "query \"Exit ZANDEL\" \"Yes\""})
    EXPECT_NE(std::find(answers.begin(), answers.end(), expected), answers.end()) << expected;
  EXPECT_EQ(TraceLines(run, "list"), (std::vector<std::string>{"list \"ZDL files\" \"astable.ZDL\""}));
  EXPECT_EQ(TraceLines(run, "menu \"Transform\""),
            (std::vector<std::string>{"menu \"Transform\" \"PlaceIt\"", "menu \"Transform\" \"PlaceIt\"",
                                      "menu \"Transform\" \"RotateR\"", "menu \"Transform\" \"PlaceIt\"",
                                      "menu \"Transform\" \"PlaceIt\""}));

  SavedDrawing drawing;
  ASSERT_TRUE(ReadSaved("astable.ZDL", &drawing)) << "astable.ZDL not read whole";
  // The parts: name -> chip, position, transform, name position.
  using Part = std::tuple<std::string, int, int, std::vector<int>, int, int>;
  std::map<std::string, Part> parts;
  std::vector<std::pair<int, Points>> polylines;
  Points dots;
  std::vector<std::string> texts;
  for (const DrawGenericStruct* o : drawing.objects) {
    if (o->kind == kKindLibItem) {
      const auto& item = static_cast<const DrawLibItemStruct&>(*o);
      parts[item.part_name] = {item.chip_name, item.x, item.y,
                               {item.transform[0][0], item.transform[0][1], item.transform[1][0], item.transform[1][1]},
                               item.part_name_x, item.part_name_y};
    } else if (o->kind == kKindPolyline) {
      const auto& line = static_cast<const DrawPolylineStruct&>(*o);
      EXPECT_EQ(line.layer, 0);
      Points points;
      for (const DrawPoint& p : line.points) points.emplace_back(p.x, p.y);
      polylines.emplace_back(line.width, points);
    } else if (o->kind == kKindConnection) {
      const auto& dot = static_cast<const DrawConnectionStruct&>(*o);
      dots.emplace_back(dot.x, dot.y);
    } else if (o->kind == kKindText) {
      const auto& text = static_cast<const DrawTextStruct&>(*o);
      texts.push_back(text.text + " at " + std::to_string(text.x) + ", " + std::to_string(text.y) +
                      (text.orientation == 0 ? " horizontal" : " vertical"));
    }
  }
  const std::vector<int> upright = {1, 0, 0, -1}, turned_right = {0, 1, 1, 0};
  EXPECT_EQ(parts, (std::map<std::string, Part>{
                       {"U1", {"NE555", 1888, 1376, upright, 1888, 1408}},
                       {"R1", {"R", 2464, 1184, upright, 2560, 1184}},
                       {"R2", {"R", 2608, 1472, turned_right, 2608, 1408}},
                       // Placed at (1024, 1328) with its name at (928, 1328), then moved.
                       {"C1", {"C", 1216, 1328, upright, 1120, 1328}},
                   }));
  // Seven wires from pin end to pin end and the bus (width 3) of the supply.
  std::vector<std::string> lines;
  for (const auto& [width, points] : polylines) lines.push_back(Describe(width, points));
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> expected_lines = {
      Describe(1, {{2272, 1232}, {2272, 1040}}),                            // VCC up to the rail
      Describe(1, {{2272, 1328}, {2464, 1328}, {2464, 1472}}),              // DIS to R1 and R2
      Describe(1, {{1504, 1232}, {1216, 1232}}),                            // GND to C1
      Describe(1, {{1216, 1424}, {1216, 1616}, {2752, 1616}, {2752, 1472}}),  // C1 under the timer to R2
      Describe(1, {{1504, 1328}, {1408, 1328}, {1408, 1616}}),              // TRIG down to that wire
      Describe(1, {{2272, 1424}, {2368, 1424}, {2368, 1616}}),              // THR, deleted and brought back
      Describe(1, {{1504, 1520}, {1312, 1520}, {1312, 1040}}),              // RESET up to the rail
      Describe(3, {{1312, 1040}, {2464, 1040}}),                            // the rail
  };
  std::sort(expected_lines.begin(), expected_lines.end());
  EXPECT_EQ(lines, expected_lines);
  std::sort(dots.begin(), dots.end());
  EXPECT_EQ(dots, (Points{{1408, 1616}, {2368, 1616}}));
  EXPECT_EQ(texts, (std::vector<std::string>{"First schematic: NE555 astable at 1888, 912 horizontal"}));

  // A snapshot of every step; the deleted wire is off the screen and back;
  // the drawing opened again looks as it did before it was saved (after F10
  // redrew it in the order of the file), the chip names R and C that were
  // left unshown too: the file keeps them hidden.
  std::vector<std::string> snapshots;
  for (const auto& entry : fs::directory_iterator("."))
    if (entry.path().extension() == ".png") snapshots.push_back(entry.path().filename().string());
  EXPECT_EQ(snapshots.size(), 21u);
  const RgbImage before_delete = LoadSnapshot("first-13-title.png"), deleted = LoadSnapshot("first-14-deleted.png"),
                 undeleted = LoadSnapshot("first-15-undeleted.png"), reopened = LoadSnapshot("first-21-reopened.png");
  const int wire_x = 407, wire_y = 282;  // the middle of the THR wire on the screen
  EXPECT_NE(PixelAt(deleted, wire_x, wire_y), PixelAt(before_delete, wire_x, wire_y));
  EXPECT_EQ(PixelAt(undeleted, wire_x, wire_y), PixelAt(before_delete, wire_x, wire_y));
  EXPECT_TRUE(SameImage(reopened, undeleted));
  EXPECT_FALSE(SameImage(LoadSnapshot("first-08-c1.png"), LoadSnapshot("first-09-moved.png")));
}

// The net list worked out by hand from the circuit (tests/first_schematic/
// astable.NET).  Nets are numbered in the order of their first polyline in
// the drawing, which lists the newest object first: the THR wire (brought
// back last) starts net 1 with TRIG (its wire ends on the middle of the long
// wire at a dot), C1 pin 2 and R2 pin 1 (the long wire's ends); the rail
// starts net 2: VCC (ending on the bus's middle, which a bus joins without
// a dot), RESET and R1 pin 1 at the rail's ends, a bus net; the GND wire is
// net 3 with C1 pin 1; the DIS wire net 4 with R1 pin 2 at its corner and
// R2 pin 2 at its end.  The RESET wire crosses the TRIG and GND wires
// without a dot, which keeps the nets apart; OUT and CTRL stay open, so
// they are in no net.  Resistor pins have no names ("~"): two blanks.
TEST(FirstSchematic, NetListIsTheOneWorkedOutByHandAndTheOutputProgramsTakeTheDrawing) {
  TempDir dir;
  const ZandelRun run = PlayFirstSchematic();
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string expected = ReadFile(EXPECTED_NET);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(ReadFile("astable.NET"), expected);

  const ProgramRun zannet = RunOutputProgram(ZANNET_BIN, {"astable.ZDL"});
  EXPECT_EQ(zannet.status, 0) << zannet.err;
  EXPECT_EQ(zannet.out, expected);
  // Wired right, but the timer's supply pins are fed by no power output or
  // flag, and its output and control pins are left open without a mark:
  // the check says so, at each pin.
  const ProgramRun check = RunOutputProgram(ZANNET_BIN, {"--check", "astable.ZDL"});
  EXPECT_EQ(check.status, 3) << check.err;
  EXPECT_EQ(check.out,
            "astable.ZDL:1504:1232: error: PWRIN: power input pin 1 of U1 is on a net with no power output and no "
            "power flag\n"
            "astable.ZDL:2272:1232: error: PWRIN: power input pin 8 of U1 is on a net with no power output and no "
            "power flag\n"
            "astable.ZDL:1504:1424: error: PINOPEN: pin 3 of U1 is not connected\n"
            "astable.ZDL:2272:1520: error: PINOPEN: pin 5 of U1 is not connected\n");
  const ProgramRun zanpost = RunOutputProgram(ZANPOST_BIN, {"astable.ZDL"});
  EXPECT_EQ(zanpost.status, 0) << zanpost.err;
  EXPECT_EQ(zanpost.out.rfind("%!PS-Adobe", 0), 0u);
  EXPECT_NE(zanpost.out.find("(First schematic: NE555 astable)"), std::string::npos);
  const ProgramRun zanprint = RunOutputProgram(ZANPRINT_BIN, {"-g", "astable.ZDL"});
  EXPECT_EQ(zanprint.status, 0) << zanprint.err;
  EXPECT_EQ(zanprint.out.rfind("GIF87a", 0), 0u);
}

}  // namespace
