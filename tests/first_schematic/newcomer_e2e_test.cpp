// A newcomer's first circuit, played on the real editor from
// examples/newcomer.script: an RC low-pass into an LM358 follower with an
// input and an output connector, four GND symbols and a VCC symbol, drawn
// with the shipped keys and the shipped configuration after one notch of
// the wheel: part names numbered and values taken as offered at placement, the feedback's dot made
// by itself, a wire drawn to the wrong input taken back with Ctrl-Z, the
// output connector dragged by its body with Ctrl-G and R1's value changed
// in the form a double click opens.  The saved drawing is checked object by object, its net list
// against one worked out by hand, and the check must find nothing but the supply; mistakes seeded in the saved
// text are each found at their pin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// The session is written for the shipped Zandel.cfg: a copy of it in the
// current directory comes before the tests' own configuration.
ZandelRun PlayNewcomer() {
  const std::string bin_dir = fs::path(ZANDEL_BIN).parent_path().string();
  fs::copy_file(bin_dir + "/Zandel.cfg", "Zandel.cfg", fs::copy_options::overwrite_existing);
  ZandelSetup setup;
  setup.script = ReadFile(ExamplesDir() + "/newcomer.script");
  return RunZandel({"rcfollow.ZDL"}, setup);
}

// zannet here, with the shipped libraries beside it on PATH.
ProgramRun RunZannet(const std::vector<std::string>& args) {
  return RunProgramWithDirOnPath(ZANNET_BIN, args, fs::path(ZANNET_BIN).parent_path().string());
}

using Points = std::vector<std::pair<int, int>>;

std::string Fields(const DrawLibItemStruct& item) {
  std::string text;
  for (const LibItemFieldStruct& f : item.fields)
    text += f.name + " = " + f.value + " at " + std::to_string(f.x) + ", " + std::to_string(f.y) +
            (f.shown ? " shown" : " hidden");
  return text;
}

std::string Describe(const Points& points) {
  std::string text;
  for (const auto& [x, y] : points) text += "(" + std::to_string(x) + ", " + std::to_string(y) + ") ";
  return text;
}

TEST(Newcomer, SessionSavesTheFollowerWhereItWasDrawn) {
  TempDir dir;
  const ZandelRun run = PlayNewcomer();
  ASSERT_EQ(run.status, 0) << run.errors;
  // Every click found what it aimed at: a click beside a target beeps, and
  // so would a double click ending a wire taken for a refused form.
  EXPECT_TRUE(TraceLines(run, "beep").empty());
  EXPECT_TRUE(TraceLines(run, "fatal").empty());
  EXPECT_EQ(TraceLines(run, "message \"Drag to new position\""), (std::vector<std::string>{"message \"Drag to new position\""}));
  const std::vector<std::string> answers = TraceLines(run, "query");
  for (const std::string& expected :
       {TraceQuery("This chip has 2 multiple units. Which one (1-2):", "1"),
        TraceQuery("Value:", "10k"), TraceQuery("Value:", "100n"), TraceQuery("Value:", "LM358"),
        TraceQuery("Value", "1k (shown)"),
        TraceQuery("Exit ZANDEL", "Yes")})
    EXPECT_NE(std::find(answers.begin(), answers.end(), expected), answers.end()) << expected;
  // The part names came numbered: none was asked for.
  EXPECT_TRUE(TraceLines(run, "query \"Part name:\"").empty());
  EXPECT_TRUE(TraceLines(run, "query \"Display").empty());
  // The drawing was named on the command line: saving asked no name.
  EXPECT_TRUE(TraceLines(run, "query \"Zandel file to save to:").empty());
  EXPECT_TRUE(TraceLines(run, "query \"Save as").empty());

  SavedDrawing drawing;
  ASSERT_TRUE(ReadSaved("rcfollow.ZDL", &drawing)) << "no rcfollow.ZDL, or not read whole";
  // Parts by chip and position (the symbols have no names): transform, name,
  // fields (name = value at x, y, shown or not).
  using Part = std::tuple<std::string, int, int, std::vector<int>, std::string, std::string>;
  std::vector<Part> parts;
  std::vector<std::string> wires;
  Points dots;
  for (const DrawGenericStruct* o : drawing.objects) {
    if (o->kind == kKindLibItem) {
      const auto& item = static_cast<const DrawLibItemStruct&>(*o);
      parts.emplace_back(item.chip_name, item.x, item.y,
                         std::vector<int>{item.transform[0][0], item.transform[0][1], item.transform[1][0],
                                          item.transform[1][1]},
                         item.part_name, Fields(item));
    } else if (o->kind == kKindPolyline) {
      const auto& line = static_cast<const DrawPolylineStruct&>(*o);
      EXPECT_EQ(line.layer, 0);
      EXPECT_EQ(line.width, 1);
      Points points;
      for (const DrawPoint& p : line.points) points.emplace_back(p.x, p.y);
      wires.push_back(Describe(points));
    } else if (o->kind == kKindConnection) {
      const auto& dot = static_cast<const DrawConnectionStruct&>(*o);
      dots.emplace_back(dot.x, dot.y);
    }
  }
  std::sort(parts.begin(), parts.end());
  const std::vector<int> upright = {1, 0, 0, -1}, mirrored = {-1, 0, 0, -1}, turned = {0, 1, 1, 0};
  EXPECT_EQ(parts, (std::vector<Part>{
                       {"C", 2048, 1360, upright, "C1", "Value = 100n at 2192, 1378 shown"},
                       {"CONN2", 1536, 1280, mirrored, "J1", ""},
                       {"CONN2", 2624, 1248, upright, "J2", ""},  // placed at 2592, dragged
                       {"GND", 1664, 1456, upright, "", ""},
                       {"GND", 2048, 1552, upright, "", ""},
                       {"GND", 2288, 1424, upright, "", ""},
                       {"GND", 2496, 1408, upright, "", ""},
                       {"LM358", 2272, 1232, upright, "U1 (1)", "Value = LM358 at 2448, 1120 shown"},
                       {"R", 1840, 1264, turned, "R1", "Value = 1k at 1840, 1328 shown"},
                       {"VCC", 2288, 1056, upright, "", ""},
                   }));
  std::sort(wires.begin(), wires.end());
  std::vector<std::string> expected_wires = {
      Describe({{1632, 1264}, {1696, 1264}}),                // J1 to R1
      Describe({{1984, 1264}, {2048, 1264}}),                // R1 to C1
      Describe({{2048, 1264}, {2144, 1264}}),                // C1 to IN+ (the slip to IN- is undone)
      Describe({{2048, 1456}, {2048, 1504}}),                // C1 to its GND
      Describe({{1632, 1296}, {1664, 1296}, {1664, 1408}}),  // J1 pin 2 to its GND
      Describe({{2288, 1328}, {2288, 1376}}),                // U1 GND pin
      Describe({{2288, 1136}, {2288, 1104}}),                // U1 VCC pin
      Describe({{2416, 1232}, {2528, 1232}}),                // OUT to J2, stretched by the drag
      Describe({{2528, 1264}, {2496, 1264}, {2496, 1360}}),  // J2 pin 2 to its GND, a corner added by the drag
      Describe({{2144, 1200}, {2096, 1200}, {2096, 976}, {2464, 976}, {2464, 1232}}),  // the feedback
  };
  std::sort(expected_wires.begin(), expected_wires.end());
  EXPECT_EQ(wires, expected_wires);
  EXPECT_EQ(dots, (Points{{2464, 1232}}));

  // The slip showed on the screen and Ctrl-Z took it away; the drag moved J2.
  const RgbImage before_slip = LoadSnapshot("newcomer-03-symbols.png"), slip = LoadSnapshot("newcomer-04-slip.png"),
                 undone = LoadSnapshot("newcomer-05-undone.png");
  const int slip_x = 335, slip_y = 230;  // the middle of the slip's rise to IN-
  EXPECT_NE(PixelAt(slip, slip_x, slip_y), PixelAt(before_slip, slip_x, slip_y));
  EXPECT_EQ(PixelAt(undone, slip_x, slip_y), PixelAt(before_slip, slip_x, slip_y));
  EXPECT_FALSE(SameImage(LoadSnapshot("newcomer-06-wired.png"), LoadSnapshot("newcomer-07-dragged.png")));
}

// Every wire drawn shows on the screen as it is drawn: the screen after
// the wiring is the one a full redraw (F10) gives of the same drawing.  A
// wire ended by a click on a pin end once left its last segments undrawn.
TEST(Newcomer, TheWiresShowAsTheyAreDrawn) {
  TempDir dir;
  const std::string bin_dir = fs::path(ZANDEL_BIN).parent_path().string();
  fs::copy_file(bin_dir + "/Zandel.cfg", "Zandel.cfg", fs::copy_options::overwrite_existing);
  const std::string script = ReadFile(ExamplesDir() + "/newcomer.script");
  const std::string wired = "snapshot newcomer-06-wired.png\n";
  const size_t end = script.find(wired);
  ASSERT_NE(end, std::string::npos);
  ZandelSetup setup;
  setup.script = script.substr(0, end + wired.size()) + "key F10\nmove 630 470\nsnapshot redrawn.png\n";
  const ZandelRun run = RunZandel({"rcfollow.ZDL"}, setup);
  EXPECT_TRUE(TraceLines(run, "beep").empty());
  EXPECT_TRUE(SameImage(LoadSnapshot("newcomer-06-wired.png"), LoadSnapshot("redrawn.png")));
}

// The net list worked out by hand (tests/first_schematic/rcfollow.NET):
// the follower's output, its inverting input and J2 pin 1 (the feedback
// ends on the output wire at the dot); each GND symbol with what is wired
// to it, four nets, since the classic net list joins symbols only by wire;
// the supply pin with the VCC symbol; the filter's node: C1 pin 1, IN+ and
// R1 pin 1; and J1 pin 1 with R1 pin 2.  A SPICE deck joins the GND
// symbols by name into node 0, names the supply net VCC and gives R1, C1
// and U1 their values.
TEST(Newcomer, NetListIsTheOneWorkedOutByHandAndTheCheckFindsNothing) {
  TempDir dir;
  const ZandelRun run = PlayNewcomer();
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string expected = ReadFile(EXPECTED_NEWCOMER_NET);
  ASSERT_FALSE(expected.empty());
  const ProgramRun zannet = RunZannet({"rcfollow.ZDL"});
  EXPECT_EQ(zannet.status, 0) << zannet.err;
  EXPECT_EQ(zannet.out, expected);

  // Wired right; the op-amp's supply comes through a connector, which
  // drives nothing: without a power flag its supply pins are undriven.
  const ProgramRun check = RunZannet({"--check", "rcfollow.ZDL"});
  EXPECT_EQ(check.status, 3) << check.err;
  EXPECT_EQ(check.out,
            "rcfollow.ZDL:2288:1136: error: PWRIN: power input pin 8 of U1 (1) is on a net with no power output and "
            "no power flag\n"
            "rcfollow.ZDL:2288:1328: error: PWRIN: power input pin 4 of U1 (1) is on a net with no power output and "
            "no power flag\n");
  // Only the supply: every other pin is wired.
  const ProgramRun errors_off = RunZannet({"--check", "--severity", "error", "rcfollow.ZDL"});
  EXPECT_EQ(errors_off.out, check.out);

  // The connectors have no simulation meaning and are left out; the op-amp
  // has its value but no model in the drawing's notes: the deck says so
  // (status 2).
  const ProgramRun spice = RunZannet({"-f", "spice", "rcfollow.ZDL"});
  EXPECT_EQ(spice.status, 2) << spice.err;
  EXPECT_EQ(spice.out,
            "* rcfollow.ZDL\n"
            "C1 N000007 0 100n\n"
            "* J1 (CONN2) is excluded from the simulation, left out\n"
            "* J2 (CONN2) is excluded from the simulation, left out\n"
            "R1 N000007 N000008 1k\n"
            "XU1 N000001 N000001 N000007 0 VCC LM358\n"
            ".end\n");
  EXPECT_NE(spice.err.find("Part \"U1\" needs the model \"LM358\""), std::string::npos) << spice.err;
  EXPECT_EQ(spice.err.find("Part \"R1\""), std::string::npos) << spice.err;
}

// The follower with one mistake seeded at a time, by editing the saved
// drawing's text: the feedback wire and its dot removed leave IN- (pin 2 of
// U1) open; the wire from J1 to R1 removed leaves both their pins open; a
// net name for the output put 32 units above its wire names nothing, and
// the SPICE deck falls back to a generated name.  Each is found at its pin
// (or at the text), beside the two supply findings the drawing always has.
TEST(Newcomer, EachSeededMistakeIsFoundAtItsPin) {
  TempDir dir;
  const ZandelRun run = PlayNewcomer();
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string saved = ReadFile("rcfollow.ZDL");
  const std::string feedback = "P L  0 5\n\t2144 1200\n\t2096 1200\n\t2096 976 \n\t2464 976 \n\t2464 1232\n";
  const std::string feedback_dot = "C  0 2464 1232\n";
  const std::string input_wire = "P L  0 2\n\t1632 1264\n\t1696 1264\n";
  for (const std::string& record : {feedback, feedback_dot, input_wire})
    ASSERT_NE(saved.find(record), std::string::npos) << "the saved drawing changed: " << record << "\n" << saved;
  auto without = [&](std::string text, const std::vector<std::string>& records) {
    for (const std::string& r : records) text.erase(text.find(r), r.size());
    return text;
  };
  const std::string vcc = "m.ZDL:2288:1136: error: PWRIN: power input pin 8 of U1 (1) is on a net with no power output and "
                          "no power flag\n";
  const std::string gnd = "m.ZDL:2288:1328: error: PWRIN: power input pin 4 of U1 (1) is on a net with no power output and "
                          "no power flag\n";
  const struct {
    const char* what;
    std::string drawing;
    std::string findings;  // by position: y, then x
    std::string xu1;       // the op-amp's line of the SPICE deck
  } cases[] = {
      {"as drawn", saved, vcc + gnd, "XU1 N000001 N000001 N000007 0 VCC LM358"},
      {"the feedback wire and its dot removed", without(saved, {feedback, feedback_dot}),
       vcc + "m.ZDL:2144:1200: error: PINOPEN: pin 2 of U1 (1) is not connected\n" + gnd,
       "XU1 N000002 NC_XU1_2 N000007 0 VCC LM358"},
      {"the wire from J1 to R1 removed", without(saved, {input_wire}),
       vcc + "m.ZDL:1632:1264: error: PINOPEN: pin 1 of J1 is not connected\n"
             "m.ZDL:1696:1264: error: PINOPEN: pin 2 of R1 is not connected\n" + gnd,
       "XU1 N000001 N000001 N000007 0 VCC LM358"},
      {"a net name on the output wire", saved + "T 11 2496 1232 0\nOUT\n", vcc + gnd, "XU1 OUT OUT N000007 0 VCC LM358"},
      {"the net name 32 units above the output wire", saved + "T 11 2512 1200 0\nOUT\n",
       vcc + "m.ZDL:2512:1200: error: NAMEOFF: net name \"OUT\" is 32 units from a wire: it names no net\n" + gnd,
       "XU1 N000001 N000001 N000007 0 VCC LM358"},
  };
  for (const auto& c : cases) {
    WriteFile("m.ZDL", c.drawing);
    const ProgramRun check = RunZannet({"--check", "m.ZDL"});
    EXPECT_EQ(check.out, c.findings) << c.what;
    EXPECT_EQ(check.status, 3) << c.what << "\n" << check.err;
    const ProgramRun spice = RunZannet({"-f", "spice", "m.ZDL"});
    EXPECT_NE(spice.out.find("\n" + c.xu1 + "\n"), std::string::npos) << c.what << "\n" << spice.out;
  }
}

}  // namespace
