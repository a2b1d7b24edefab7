// The drawing check: one small drawing per kind of finding with the lines
// it must give (worked out by hand), drawings that must give none, and
// random drawings on which every "looks joined, is not" finding must be a
// place where the plain pairwise net list keeps two nets apart, and every
// such place of a wire end must be found.
#include "schematic/drawing_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "schematic/circuit.h"
#include "schematic/drawing_file.h"
#include "schematic/library.h"
#include "schematic/netlist.h"
#include "schematic/part_geometry.h"
#include "schematic/part_tree.h"
#include "tests/schematic/temp_dir.h"
#include "tests/schematic/test_library.h"

namespace {

// RES: pin 1 from (0, -80) to (0, -144), pin 2 from (0, 80) to (0, 144)
// when placed upright at the origin.  GATE: two units of two pins.
const char* const kTestLibrary =
    "ZANDEL-LIB Version 1\n"
    "DEF RES R 2 0 1 0\nPINS\n~\n~\nENDPINS\nDRAW\nS 2 -2 -5 2 5\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n"
    "DEF GATE U 4 0 1 2 2\nPINS\nA\nY\nB\nZ\nENDPINS\nMULTI\n1 2\n3 4\nENDMULTI\nDRAW\nS 2 -2 -2 2 2\n"
    "L 12 -2 0 -6 0\nL 12 2 0 6 0\nENDDRAW\nENDDEF\n";

void LoadTestLibrary(LibraryList& libraries) { LinkLibraryText(libraries, kTestLibrary); }

// ---- Records, as the drawing file holds them ----

struct Pt {
  int x, y;
};

// Builds a polyline record: a header "P", then B for a bus or L otherwise, then the layer and the
// point count, followed by one tab-indented "x y" line per point. For example, Line({{64, 0},
// {128, 0}}) gives "P L 0 2\n\t64 0\n\t128 0\n". Layer 0 is the default for wires, and the
// fixtures pass layer 13 when they want plain graphics lines.
std::string Line(const std::vector<Pt>& points, bool bus = false, int layer = 0) {
  std::string s = std::string("P ") + (bus ? "B " : "L ") + std::to_string(layer) + " " +
                  std::to_string(points.size()) + "\n";
  for (const Pt& p : points) s += "\t" + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
  return s;
}
// A bus is the same record with the B flag, always written on layer 1.
std::string Bus(const std::vector<Pt>& points) { return Line(points, true, 1); }
// A closed rectangle of wire, which has no free end.
std::string Loop(int x1, int y1, int x2, int y2) { return Line({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}}); }
// A net name: a text on the NetNam layer.
std::string NetName(const std::string& name, int x, int y) {
  // The name goes on its own line after the text header, so the name itself can hold any
  // characters except a line break.
  return "T 11 " + std::to_string(x) + " " + std::to_string(y) + " 0\n" + name + "\n";
}
// A connection-dot record at (x, y); the random drawings place some of these up to 12 units off
// the grid.
std::string Dot(int x, int y) { return "C 0 " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
// A placed-part record. The chip and the encoded name come first, then the position twice, then a
// tab line with the unit and the position, then a tab line with the upright transform "1 0 0 -1".
// The unit defaults to 1, which is the only unit RES has.
std::string Part(const std::string& chip, const std::string& name, int x, int y, int unit = 1) {
  // The position strings are built once because they appear three times in the record.
  const std::string xs = std::to_string(x), ys = std::to_string(y);
  // The part name is written through EncodeLibItemName and is not inserted raw, because names such
  // as "R1 (2)" are used in the duplicate-name tests.
  return "L " + chip + " " + EncodeLibItemName(name) + " H H " + xs + " " + ys + " " + xs + " " + ys + "\n\t" +
         std::to_string(unit) + " " + xs + " " + ys + " 0 0 0 0\n\t1 0 0 -1\n";
}
// Two resistors at (x, 0) and (x + 200, 0), both pins wired to each other.
std::string Pair(const std::string& a, const std::string& b, int x) {
  // Each RES ends pin 1 at (x, -144) and pin 2 at (x, 144). The first wire climbs from both pin 1
  // ends to y = -208 and runs across, and the second does the same for the pin 2 ends at y = 208.
  // Each wire therefore starts and ends on a pin end, and the pair gives no finding, as the first
  // sound-drawing row checks.
  return Part("RES", a, x, 0) + Part("RES", b, x + 200, 0) +
         Line({{x, -144}, {x, -208}, {x + 200, -208}, {x + 200, -144}}) +
         Line({{x, 144}, {x, 208}, {x + 200, 208}, {x + 200, 144}});
}

// Owns one parsed drawing for the length of a test. It prepends a fixed file header (program line,
// a LIBS:test line and an empty layer section) to the given records, reads the result into
// `objects`, and frees that list when it goes out of scope.
struct TestDrawing {
  explicit TestDrawing(const std::string& records) : layers(CreateLayerTable()) {
    // The records follow the header directly, so the record builders above must each end their
    // output with a newline.
    MemoryFile file("Zandel ZANDEL PROGRAM Version 2.4\nLIBS:test\nZANLAYER 0 0\nZANLAYER END\n" + records);
    // Reader messages are dropped. A bad fixture shows up as a failed status expectation, and the
    // test goes on with whatever was read.
    DrawingReadResult result = ReadDrawing(file.get(), &objects, &layers, [](std::string_view) {});
    EXPECT_EQ(result.status, DrawingReadStatus::kOk);
  }
  // Objects that a test links in front of `objects` later, such as the no-connect marks below, are
  // handed to FreeStructList together with the parsed ones.
  ~TestDrawing() { FreeStructList(objects); }
  // Copying is deleted so that two owners never pass the same list to FreeStructList.
  TestDrawing(const TestDrawing&) = delete;
  TestDrawing& operator=(const TestDrawing&) = delete;
  // Head of the singly linked object list, walked through `next`; it is null when nothing was
  // read.
  DrawGenericStruct* objects = nullptr;
  LayerTableStruct layers;
};

// Reads one drawing and returns the formatted findings, in the order CheckDrawing returns them,
// under the file name "t.ZDL". Every call loads a fresh library list. The fixtures compare whole
// vectors, so their expected lines must follow that order and not the order of the records: in the
// PINMID row, R2's finding comes before R1's.
std::vector<std::string> Lines(const std::string& records, int snap = 16) {
  LibraryList libraries;
  LoadTestLibrary(libraries);
  TestDrawing drawing(records);
  std::vector<std::string> lines;
  for (const CheckFindingStruct& f : CheckDrawing(drawing.objects, libraries, snap))
    lines.push_back(FormatFinding("t.ZDL", f));
  return lines;
}

// One fixture: `what` is printed when the row fails, `records` is the drawing, and `expected`
// holds the exact lines in order, or stays empty for a sound drawing.
struct FixtureRow {
  const char* what;
  std::string records;
  std::vector<std::string> expected;
};

TEST(DrawingCheck, OneDrawingPerKindOfFinding) {
  // Loop A and loop B, with B's corner at (128, 64) level with A's right side.
  const std::string a = Loop(0, 0, 64, 128), b = Loop(128, 64, 192, 128);
  // Worked example with loop a (0,0)-(64,128) and loop b (128,64)-(192,128). A wire from (128,64)
  // to (64,64) starts on b's corner but ends strictly inside a's right side x = 64, which gives
  // TEE at 64:64. Stopping the wire at (48,64) instead crosses that side 16 units from its end,
  // which gives CROSS plus DANGLE at 48:64. In the PINNEAR row, the wire end (200,-160) lies one
  // 16-unit step from R2's pin end (200,-144).
  const FixtureRow rows[] = {
      // A bus ends where its last entry leaves it: its ends are no finding.
      {"a wire end and a bus end on nothing",
       Loop(0, 0, 64, 64) + Line({{64, 0}, {128, 0}}) + Bus({{64, 64}, {128, 64}}),
       {"t.ZDL:128:0: warning: DANGLE: wire end touches nothing"}},
      {"a wire end on the middle of another wire", a + b + Line({{128, 64}, {64, 64}}),
       {"t.ZDL:64:64: error: TEE: wire end on the middle of another wire without a dot: not joined"}},
      {"a wire corner on the middle of another wire", a + b + Line({{128, 64}, {64, 64}, {32, 64}, {32, 0}}),
       {"t.ZDL:32:0: error: TEE: wire end on the middle of another wire without a dot: not joined",
        "t.ZDL:64:64: error: TEE: wire corner on the middle of another wire without a dot: not joined"}},
      {"a wire end on a pin's middle, a pin's end on a wire's middle",
       Part("RES", "R1", 0, 0) + Loop(-192, -112, -128, -48) + Line({{-128, -112}, {0, -112}}) +
           Part("RES", "R2", 400, 0) + Loop(336, -208, 464, -144),
       {"t.ZDL:400:-144: error: PINMID: end of pin 1 of R2 on the middle of a wire without a dot: not joined",
        "t.ZDL:0:-112: error: PINMID: wire end on the middle of pin 1 of R1 without a dot: not joined",
        "t.ZDL:0:0: error: OPEN: every pin of R1 is open", "t.ZDL:400:0: error: OPEN: every pin of R2 is open"}},
      {"a wire a step past another, a wire across a pin",
       a + b + Line({{128, 64}, {48, 64}}) + Part("RES", "R1", 400, 0) + Loop(368, -112, 432, -64),
       {"t.ZDL:400:-112: error: CROSS: wire crosses pin 1 of R1 without a dot: not joined",
        "t.ZDL:400:0: error: OPEN: every pin of R1 is open",
        "t.ZDL:48:64: warning: DANGLE: wire end touches nothing",
        "t.ZDL:64:64: error: CROSS: wire crosses another wire 16 units from its end without a dot: not joined"}},
      {"dots that join nothing", Loop(0, 0, 64, 64) + Dot(32, 0) + Dot(500, 500),
       {"t.ZDL:32:0: warning: DOTLONE: connection dot joins nothing", "t.ZDL:500:500: warning: DOTLONE: connection dot joins nothing"}},
      {"a dot beside its junction", a + b + Line({{128, 64}, {64, 64}}) + Dot(72, 72),
       {"t.ZDL:72:72: error: DOTOFF: connection dot stands off the wires it joins"}},
      {"a wire a step short of a pin",
       Part("RES", "R1", 0, 0) + Part("RES", "R2", 200, 0) + Line({{0, 144}, {0, 208}, {200, 208}, {200, 144}}) +
           Line({{0, -144}, {0, -208}, {200, -208}, {200, -160}}),
       {"t.ZDL:200:-160: warning: DANGLE: wire end touches nothing",
        "t.ZDL:0:-144: error: ONEPIN: pin 1 of R1 is the only pin on its net",
        "t.ZDL:200:-144: error: PINNEAR: end of pin 1 of R2 is 16 units from a wire: not joined"}},
      {"a pin whose wire leads nowhere",
       Part("RES", "R1", 0, 0) + Part("RES", "R2", 200, 0) + Line({{0, 144}, {0, 208}, {200, 208}, {200, 144}}) +
           Line({{0, -144}, {0, -208}}) + Loop(0, -272, 64, -208),
       {"t.ZDL:0:-144: error: ONEPIN: pin 1 of R1 is the only pin on its net",
        "t.ZDL:200:-144: error: PINOPEN: pin 1 of R2 is not connected"}},
      {"a part on nothing", Part("RES", "R1", 0, 0), {"t.ZDL:0:0: error: OPEN: every pin of R1 is open"}},
      {"one name twice", Pair("R1", "R1", 0), {"t.ZDL:200:0: error: DUPNAME: part name R1 also used by the part at 0,0"}},
      {"names without numbers", Pair("R?", "R", 0),
       {"t.ZDL:0:0: error: NONUM: part name R? has no number", "t.ZDL:200:0: error: NONUM: part name R has no number"}},
      {"a chip in no library", Part("NOPE", "U1", 0, 0),
       {"t.ZDL:0:0: error: NOPART: chip \"NOPE\" of U1 is in no loaded library"}},
      {"two names on one net", Pair("R1", "R2", 0) + NetName("A", 50, -208) + NetName("B", 150, -208),
       {"t.ZDL:150:-208: warning: NETNAMES: net named \"A\" is also named \"B\"; \"A\" is kept"}},
      {"two parts pin end to pin end", Part("RES", "R1", 0, 0) + Part("RES", "R2", 0, 288),
       {"t.ZDL:0:0: error: OPEN: every pin of R1 is open",
        "t.ZDL:0:144: error: PINTOUCH: end of pin 2 of R1 touches pin 1 of R2 without a wire: not joined",
        "t.ZDL:0:288: error: OPEN: every pin of R2 is open"}},
      {"two pins overlapping, each end on the other's middle",
       Part("RES", "R1", 0, 0) + Part("RES", "R2", 0, 256) + Pair("R3", "R4", 400) +
           Line({{0, -144}, {0, -300}, {400, -300}, {400, -208}}) +
           Line({{0, 400}, {0, 500}, {600, 500}, {600, 208}}),
       {"t.ZDL:0:112: error: PINTOUCH: end of pin 1 of R2 touches pin 2 of R1 without a wire: not joined",
        "t.ZDL:0:144: error: PINTOUCH: end of pin 2 of R1 touches pin 1 of R2 without a wire: not joined"}},
      {"one name on two nets", Pair("R1", "R2", 0) + Pair("R3", "R4", 400) + NetName("IN", 100, -208) +
                                   NetName("IN", 500, -208),
       {"t.ZDL:500:-208: note: NAMESPLIT: net name \"IN\" is also on the net at 0,-144, which no wire joins: "
        "one net by name only"}},
  };
  // Every row uses the default snap of 16. EXPECT keeps going after a failing row, and `what`
  // names the row that failed.
  for (const FixtureRow& row : rows) EXPECT_EQ(Lines(row.records), row.expected) << row.what;
}

TEST(DrawingCheck, SoundDrawingsGiveNoFinding) {
  // These are the same two loops as in the previous test, so each sound row can be set against the
  // row that gave a finding.
  const std::string a = Loop(0, 0, 64, 128), b = Loop(128, 64, 192, 128);
  // In "a crossing a step from a wire end on a pin", R2 at (0,-500) has its pin 2 end at (0,-356),
  // so the vertical wire joins two pin ends. The loop's bottom edge at y = -160 crosses that wire
  // 16 units from its end at (0,-144), but since that end sits on R1's pin, no CROSS is given.
  const FixtureRow rows[] = {
      {"two resistors wired", Pair("R1", "R2", 0), {}},
      {"a T-junction under a dot", a + b + Line({{128, 64}, {64, 64}}) + Dot(64, 64), {}},
      {"a T-junction on a bus", Bus({{0, 0}, {0, 128}}) + Bus({{0, 128}, {128, 128}, {128, 0}, {0, 0}}) +
                                    Line({{128, 64}, {0, 64}}),
       {}},
      {"wires crossing far from their ends", Loop(0, 0, 128, 128) + Loop(64, -64, 192, 64), {}},
      {"a crossing a step from a wire end on a pin",
       Part("RES", "R1", 0, 0) + Part("RES", "R2", 0, -500) + Line({{0, -144}, {0, -356}}) + Loop(-64, -224, 64, -160) +
           Line({{0, 144}, {200, 144}, {200, -644}, {0, -644}}),
       {}},
      {"crossings a step from wire ends under a dot and on a corner",
       a + b + Line({{128, 64}, {64, 64}}) + Dot(64, 64) + Loop(80, 32, 112, 96), {}},
      {"crossings more than a step from any end",
       a + b + Line({{128, 64}, {32, 64}, {32, -32}}) + Loop(32, -96, 96, -32), {}},
      {"units of one chip under one name",
       Part("GATE", "U1", 0, 0, 1) + Part("GATE", "U1", 200, 0, 2) + Line({{-96, 0}, {-96, 64}, {296, 64}, {296, 0}}) +
           Line({{96, 0}, {104, 0}}),
       {}},
      {"pins end to end, joined by a wire as well",
       Part("RES", "R1", 0, 0) + Part("RES", "R2", 0, 288) + Loop(0, 144, 64, 208) +
           Line({{0, -144}, {-200, -144}, {-200, 432}, {0, 432}}),
       {}},
      {"one name twice on one net", Pair("R1", "R2", 0) + NetName("A", 50, -208) + NetName("A", 150, -208), {}},
      {"graphics lines are no wires", Line({{0, 0}, {300, 0}}, false, 13) + Line({{100, -50}, {100, 50}}, false, 13),
       {}},
  };
  // The loop is the same as in the previous test; each sound row must give an empty list.
  for (const FixtureRow& row : rows) EXPECT_EQ(Lines(row.records), row.expected) << row.what;
}

// Definitions HALFA and HALFB of library "split" are two units of the
// part HALF split into two definitions; HALFC of library "other" says the
// same of itself, but a part is split within one library only.
void LoadSplitLibraries(LibraryList& libraries) {
  // Two definitions in one library, each with two pins, to be marked as units of one split part
  // below.
  const char* const kHalves = "ZANDEL-LIB Version 1\nDEF HALFA U 2 0 1 0\nPINS\nA\nB\nENDPINS\nENDDEF\n"
                              "DEF HALFB U 2 0 1 0\nPINS\nC\nD\nENDPINS\nENDDEF\n";
  // A third definition in a second library, given the same unit_of value below.
  const char* const kOther = "ZANDEL-LIB Version 1\nDEF HALFC U 2 0 1 0\nPINS\nE\nF\nENDPINS\nENDDEF\n";
  // The library names let FindLibrary find each list again when unit_of is set.
  LinkLibraryText(libraries, kHalves, "split");
  LinkLibraryText(libraries, kOther, "other");
  // PartTreeWalk sets unit_of to "HALF" on every entry of both libraries, including RES and GATE
  // if they are in them. HALFA, HALFB and HALFC therefore all claim the same part, and the rows
  // below show that only HALFA and HALFB, which share the "split" library, count as one part.
  for (const char* name : {"split", "other"})
    PartTreeWalk(FindLibrary(libraries, name)->index, [](LibraryEntryStruct* part) { part->unit_of = "HALF"; });
}

TEST(DrawingCheck, DuplicateNamesWithoutTheUnitSuffixAndAcrossChips) {
  // A " (n)" unit suffix is dropped before names are compared: "R1 (2)" clashes with "R1" and is
  // reported "as R1". "R1 (x)" does not match the suffix rule, so it stays a distinct name and
  // gives no finding.
  const FixtureRow rows[] = {
      {"a resistor R1 and another R1 (2)", Part("RES", "R1", 0, 0) + Part("RES", "R1 (2)", 200, 0),
       {"t.ZDL:200:0: error: DUPNAME: part name R1 (2) also used, as R1, by the part at 0,0"}},
      {"a gate U1 (1) and a resistor U1", Part("GATE", "U1 (1)", 0, 0) + Part("RES", "U1", 200, 0),
       {"t.ZDL:200:0: error: DUPNAME: part name U1 also used, as U1 (1), by the part at 0,0"}},
      {"two units of a gate and the first unit again",
       Part("GATE", "U1 (1)", 0, 0, 1) + Part("GATE", "U1 (2)", 200, 0, 2) + Part("GATE", "U1 (1)", 400, 0, 1),
       {"t.ZDL:400:0: error: DUPNAME: part name U1 (1) also used by the part at 0,0"}},
      {"two units of a gate, then a resistor",
       Part("GATE", "U3 (1)", 0, 0, 1) + Part("GATE", "U3 (2)", 200, 0, 2) + Part("RES", "U3", 400, 0),
       {"t.ZDL:400:0: error: DUPNAME: part name U3 also used, as U3 (1), by the part at 0,0"}},
      {"a resistor, then two units of a gate",
       Part("RES", "U4", 0, 0) + Part("GATE", "U4 (1)", 200, 0, 1) + Part("GATE", "U4 (2)", 400, 0, 2),
       {"t.ZDL:200:0: error: DUPNAME: part name U4 (1) also used, as U4, by the part at 0,0",
        "t.ZDL:400:0: error: DUPNAME: part name U4 (2) also used, as U4, by the part at 0,0"}},
      {"two definitions of one split part", Part("HALFA", "U2", 0, 0) + Part("HALFB", "U2", 200, 0), {}},
      {"one definition of a split part twice", Part("HALFA", "U2", 0, 0) + Part("HALFA", "U2", 200, 0),
       {"t.ZDL:200:0: error: DUPNAME: part name U2 also used by the part at 0,0"}},
      {"split parts of one name from two libraries", Part("HALFA", "U2", 0, 0) + Part("HALFC", "U2", 200, 0),
       {"t.ZDL:200:0: error: DUPNAME: part name U2 also used by the part at 0,0"}},
      {"a split part's two definitions and a resistor",
       Part("HALFA", "U5", 0, 0) + Part("RES", "U5", 0, 200) + Part("HALFB", "U5", 200, 0),
       {"t.ZDL:0:200: error: DUPNAME: part name U5 also used by the part at 0,0"}},
      {"names that differ only past the suffix rule", Part("RES", "R1 (x)", 0, 0) + Part("RES", "R1", 200, 0), {}},
  };
  // The libraries are loaded once for all rows, since no row changes them.
  LibraryList libraries;
  LoadTestLibrary(libraries);
  LoadSplitLibraries(libraries);
  for (const FixtureRow& row : rows) {
    TestDrawing drawing(row.records);
    std::vector<std::string> lines;
    // Only DUPNAME findings are kept, so the OPEN findings these unwired parts also raise do not
    // affect the rows.
    for (const CheckFindingStruct& f : CheckDrawing(drawing.objects, libraries, 16))
      if (f.code == CheckCode::kNameTwice) lines.push_back(FormatFinding("t.ZDL", f));
    EXPECT_EQ(lines, row.expected) << row.what;
  }
}

// However many parts share a name, each is compared with what came
// before it once: a drawing of 10,000 units of one chip, every unit number
// different, and as many of one split part, is checked in moments.
TEST(DrawingCheck, ManyPartsOfOneNameStayCheap) {
  // Each part is placed on a 100 by 100 grid with a 600-unit pitch.
  std::string records;
  for (int i = 0; i < 10000; ++i) {
    // Example: i = 0 goes to (-30000, -30000), i = 101 to (-29400, -29400), and i = 9999 to
    // (29400, 29400), so every coordinate stays within ±30000.
    const int x = (i % 100) * 600 - 30000, y = (i / 100) * 600 - 30000;
    // Every U1 unit has its own number i + 1, so none of them should count as a repeat, and the
    // expected total holds no U1 finding.
    records += Part("GATE", "U1", x, y, i + 1);
    // Even i gives HALFB and odd i gives HALFA, 5000 of each, all named U2 and placed 300 units
    // above the gate.
    records += Part(i % 2 ? "HALFA" : "HALFB", "U2", x, y + 300);
  }
  LibraryList libraries;
  LoadTestLibrary(libraries);
  LoadSplitLibraries(libraries);
  TestDrawing drawing(records);
  int twice = 0;
  // The bool comparison adds 0 or 1 for each finding.
  for (const CheckFindingStruct& f : CheckDrawing(drawing.objects, libraries, 16)) twice += f.code == CheckCode::kNameTwice;
  // Each definition has 5000 placements; every one after its first is a repeat, giving 4999 + 4999
  // = 9998.
  EXPECT_EQ(twice, 10000 - 2);  // of the split part's, every one after the first of each definition
}

TEST(DrawingCheck, CodesAndLineForm) {
  // Severity is left at its default, which the first line shows prints as "error".
  CheckFindingStruct f;
  f.code = CheckCode::kPartMissing;
  f.x = -16;
  f.y = 2560;
  f.message = "words";
  // The line form is "file:x:y: severity: CODE: message". Negative coordinates keep their sign.
  EXPECT_EQ(FormatFinding("dir/a.ZDL", f), "dir/a.ZDL:-16:2560: error: NOPART: words");
  // The codes are listed in CheckCode order, so index c must print as codes[c].
  const char* codes[] = {"DANGLE", "TEE",   "PINMID", "CROSS", "DOTLONE",  "DOTOFF",    "PINNEAR", "ONEPIN",
                         "OPEN",   "DUPNAME", "NONUM", "NOPART", "NETNAMES", "NAMESPLIT", "TWOLIBS", "PINTOUCH",
                         "PINOPEN", "NCJOINED", "DRIVERS", "OUTPWR", "PINTYPES", "NODRIVER", "PWRIN", "NAMEOFF",
                         "ONELABEL", "SHEETPIN", "PORTPIN", "SHEETFILE", "SHEETLOOP", "GLOBALPORT", "SHEETNAME", "PORTTWICE"};
  // A code added to the enum without a matching entry here fails at compile time.
  static_assert(sizeof codes / sizeof codes[0] == kCheckCodeCount);
  // Each code must turn into its text and back into the same enum value.
  for (int c = 0; c < kCheckCodeCount; ++c) {
    EXPECT_STREQ(CheckCodeText(static_cast<CheckCode>(c)), codes[c]);
    CheckCode back;
    ASSERT_TRUE(CheckCodeFromText(codes[c], &back));
    EXPECT_EQ(static_cast<int>(back), c);
  }
  f.severity = CheckSeverity::kWarning;
  EXPECT_EQ(FormatFinding("a.ZDL", f), "a.ZDL:-16:2560: warning: NOPART: words");
  // A finding with severity off still formats, labelled "note".
  f.severity = CheckSeverity::kOff;
  EXPECT_EQ(FormatFinding("a.ZDL", f), "a.ZDL:-16:2560: note: NOPART: words");
}

// Wires across the whole coordinate range and parts whose transform (from a
// file, never from the editor) stretches their pins a thousandfold: each
// piece lands in a few cells only, so the check neither fills the memory
// nor slows down, and still reports what it should.
TEST(DrawingCheck, LongWiresAndStretchedPinsStayCheap) {
  std::string records;
  for (int i = 0; i < 500; ++i) {
    // There are 500 horizontal wires spanning -32000 to 32000, at y = 0, 16, ..., 7984. They touch
    // nothing else, so each contributes two DANGLE ends, 1000 in all.
    records += Line({{-32000, i * 16}, {32000, i * 16}});
    const std::string x = std::to_string(i * 64 - 16000), name = "R" + std::to_string(i + 1);
    // A raw RES record placed at (x, 20000), with x running from -16000 in steps of 64 and the
    // transform "1000 0 0 -1000". The expected counts say that these stretched pins meet no wire:
    // each part gives one OPEN and nothing else.
    records += "L RES " + name + " H H 0 0 0 0\n\t1 " + x + " 20000 0 0 0 0\n\t1000 0 0 -1000\n";
  }
  LibraryList libraries;
  LoadTestLibrary(libraries);
  TestDrawing drawing(records);
  int dangling = 0, open = 0, other = 0;
  for (const CheckFindingStruct& f : CheckDrawing(drawing.objects, libraries, 16)) {
    if (f.code == CheckCode::kDangling) ++dangling;
    else if (f.code == CheckCode::kPartOpen) ++open;
    else ++other;
  }
  EXPECT_EQ(dangling, 1000);
  EXPECT_EQ(open, 500);
  EXPECT_EQ(other, 0);
}

// ---- Against the pairwise net list ----

// The nets as the plain pairwise reading of the touch rules makes them:
// every segment against every segment, every pin against every segment.
struct ReferenceNets {
  // Builds the nets by brute force. First every pair of polyline segments is tested with
  // SegmentsTouch and touching polylines are merged in a union-find over polyline indices. Then
  // every pin of every part whose chip is found is tested against every segment. All polylines are
  // collected, whatever their layer, so SegmentsTouch alone decides what joins.
  ReferenceNets(const DrawGenericStruct* objects, const LibraryList& libraries, int snap) {
    for (const DrawGenericStruct* o = objects; o; o = o->next)
      if (o->kind == kKindPolyline) polylines.push_back(static_cast<const DrawPolylineStruct*>(o));
    // Each polyline starts as its own net: parent[i] = i.
    parent.resize(polylines.size());
    std::iota(parent.begin(), parent.end(), 0);
    // Converts a stored point into the form the touch tests take.
    auto at = [](const DrawPoint& p) { return PlacedPoint{p.x, p.y}; };
    for (size_t i = 0; i < polylines.size(); ++i) {
      for (size_t j = i + 1; j < polylines.size(); ++j) {
        const DrawPolylineStruct &p = *polylines[i], &q = *polylines[j];
        // A polyline of Count() points has Count() - 1 segments, so one with fewer than two points
        // adds nothing.
        for (int s = 0; s + 1 < p.Count(); ++s)
          for (int t = 0; t + 1 < q.Count(); ++t)
            if (SegmentsTouch(at(p.points[s]), at(p.points[s + 1]), p.width == kBusWidth, at(q.points[t]),
                              at(q.points[t + 1]), q.width == kBusWidth, objects, snap))
              Join(static_cast<int>(i), static_cast<int>(j));
      }
    }
    // Binds the object list and snap into the form PinsOnSegment expects, so pins follow the same
    // touch rule as segments.
    SegmentTouchTest touches = [&](PlacedPoint a1, PlacedPoint a2, bool ab, PlacedPoint b1, PlacedPoint b2, bool bb) {
      return SegmentsTouch(a1, a2, ab, b1, b2, bb, objects, snap);
    };
    for (const DrawGenericStruct* o = objects; o; o = o->next) {
      if (o->kind != kKindLibItem) continue;
      const auto& item = static_cast<const DrawLibItemStruct&>(*o);
      const LibraryEntryStruct* entry = FindPart(libraries, item.chip_name);
      // Parts whose chip is in no loaded library contribute no pins to the reference.
      if (!entry) continue;
      for (size_t i = 0; i < polylines.size(); ++i) {
        const DrawPolylineStruct& p = *polylines[i];
        for (int s = 0; s + 1 < p.Count(); ++s)
          for (const std::string& e : PinsOnSegment(*entry, item, at(p.points[s]), at(p.points[s + 1]),
                                                    p.width == kBusWidth, touches))
            pin_on.insert({&item, e, static_cast<int>(i)});
      }
    }
  }
  // Recursive find with path halving by assignment: every node on the path ends up pointing at the
  // root.
  int Find(int a) { return parent[a] == a ? a : parent[a] = Find(parent[a]); }
  // Union without rank. This is enough for the few dozen polylines a random drawing holds.
  void Join(int a, int b) { parent[Find(a)] = Find(b); }
  // Linear search for the polyline's index. Callers must pass a polyline from `polylines`; any
  // other pointer gives polylines.size(), which `parent` does not cover.
  int Index(const DrawGenericStruct* p) const {
    return static_cast<int>(std::find(polylines.begin(), polylines.end(), p) - polylines.begin());
  }
  // Two polylines share a net exactly when their roots are equal.
  bool Joined(const DrawGenericStruct* p, const DrawGenericStruct* q) { return Find(Index(p)) == Find(Index(q)); }
  // Whether pin `number` of `item` joins the net of polyline `p`.
  bool PinJoined(const DrawGenericStruct* item, int number, const DrawGenericStruct* p) {
    // Pins are matched by the "(Pin n)" ending of the entry text that PinsOnSegment returned.
    // ends_with keeps pin 1 from matching "(Pin 11)", because that text ends in "1)" and not in
    // "(Pin 1)".
    const std::string pin = "(Pin " + std::to_string(number) + ")";
    for (const auto& [i, entry, polyline] : pin_on)
      if (i == item && entry.ends_with(pin) && Find(polyline) == Find(Index(p))) return true;
    return false;
  }

  // Whether the end `end` of polyline `p` joins nothing there: no dot
  // near it, no pin through it, no segment through it but its own.
  bool FreeEnd(const DrawGenericStruct* objects, const LibraryList& libraries, int snap, const DrawPolylineStruct* p,
               int end) const {
    // The end is tested against dots, pins and segments in that order, and any hit makes it not
    // free.
    const DrawPoint e = p->points[end];
    // The end's own segment: segment 0 for end 0, and segment Count() - 2 for the last point. With
    // 4 points that is segment 2, from point 2 to point 3.
    const int own = end == 0 ? 0 : p->Count() - 2;
    // Tests whether the end lies on a segment, with both endpoints included. Equal x means
    // vertical; anything else is compared as horizontal at y1.
    auto on = [&](int x1, int y1, int x2, int y2) {
      return x1 == x2 ? e.x == x1 && e.y >= std::min(y1, y2) && e.y <= std::max(y1, y2)
                      : e.y == y1 && e.x >= std::min(x1, x2) && e.x <= std::max(x1, x2);
    };
    for (const DrawGenericStruct* o = objects; o; o = o->next) {
      if (o->kind == kKindConnection) {
        const auto& dot = static_cast<const DrawConnectionStruct&>(*o);
        // A dot counts when it is less than `snap` away in both x and y. With snap 16, a dot 12
        // off counts and a dot 16 off does not.
        if (std::abs(dot.x - e.x) < snap && std::abs(dot.y - e.y) < snap) return false;
      } else if (o->kind == kKindLibItem) {
        const auto& item = static_cast<const DrawLibItemStruct&>(*o);
        if (const LibraryEntryStruct* entry = FindPart(libraries, item.chip_name))
          for (const PlacedPinStruct& pin : PlacedPins(*entry, item))
            if (on(pin.body.x, pin.body.y, pin.outer.x, pin.outer.y)) return false;
      }
    }
    // Only the end's own segment is skipped, so a closed loop, whose first point lies on its last
    // segment, has no free end.
    for (const DrawPolylineStruct* q : polylines)
      for (int t = 0; t + 1 < q->Count(); ++t)
        if ((q != p || t != own) && on(q->points[t].x, q->points[t].y, q->points[t + 1].x, q->points[t + 1].y))
          return false;
    return true;
  }

  // Every polyline of the drawing, in list order; a polyline's index here is its union-find node.
  std::vector<const DrawPolylineStruct*> polylines;
  std::vector<int> parent;
  // One (part, pin entry text, polyline index) triple for each pin that PinsOnSegment puts on a
  // segment of that polyline.
  std::set<std::tuple<const DrawGenericStruct*, std::string, int>> pin_on;
};

// A seeded generator, so every run builds the same drawings and a failing round can be reproduced.
class Random {
 public:
  explicit Random(unsigned seed) : random_(seed) {}
  // Both bounds are inclusive.
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  // Pick(0, 99) < percent is true for exactly `percent` of the 100 values.
  bool Chance(int percent) { return Pick(0, 99) < percent; }
  // A drawing of wires on a small grid of 16-unit steps, so that ends land
  // on each other's middles often; a few dots (some off the grid), buses
  // and resistors.
  std::string Drawing(int cells) {
    std::string records;
    // Coordinates are multiples of 16 from 0 to cells * 16.
    auto coordinate = [&] { return Pick(0, cells) * 16; };
    // There are 2 to 4 + cells objects. `n` counts down, so the resistor names built from it never
    // repeat within one drawing.
    for (int n = Pick(2, 4 + cells); n > 0; --n) {
      // Kinds 0-6 make a wire (70%), 7 a dot (10%), and 8-9 a resistor (20%).
      const int kind = Pick(0, 9);
      if (kind < 7) {
        std::vector<Pt> points{{coordinate(), coordinate()}};
        // Each new point moves along one axis only, so every segment is vertical, horizontal or of
        // zero length.
        for (int k = Pick(1, 3); k > 0; --k) {
          Pt next = points.back();
          if (Chance(50)) next.x = coordinate();
          else next.y = coordinate();
          points.push_back(next);
        }
        // One wire in ten is a bus.
        records += Line(points, Chance(10), 0);
      } else if (kind < 8) {
        // Off-grid dots move at most 12 units per axis, less than the snap of 16.
        records += Dot(coordinate() + (Chance(30) ? Pick(-12, 12) : 0), coordinate() + (Chance(30) ? Pick(-12, 12) : 0));
      } else {
        records += Part("RES", "R" + std::to_string(n), coordinate(), coordinate());
      }
    }
    return records;
  }

 private:
  std::mt19937 random_;
};

// Random rounds check both soundness and completeness. Soundness: every TEE, CROSS and PINMID
// finding must be between objects that the reference keeps on different nets. Completeness: every
// end or corner strictly inside another net's segment, and every crossing close enough to a free
// end, must show up at its place.
TEST(DrawingCheck, LooksJoinedOnlyWhereThePairwiseNetListKeepsNetsApart) {
  LibraryList libraries;
  LoadTestLibrary(libraries);
  // The fixed seed makes every run see the same 3000 drawings.
  Random random(20261213);
  int tees = 0, crosses = 0, pins = 0, checked_crossings = 0, crossings_by_joined_ends = 0;
  for (int round = 0; round < 3000; ++round) {
    TestDrawing drawing(random.Drawing(random.Pick(3, 10)));
    const int snap = 16;
    // The reference and the check read the same objects with the same snap.
    ReferenceNets reference(drawing.objects, libraries, snap);
    const std::vector<CheckFindingStruct> findings = CheckDrawing(drawing.objects, libraries, snap);
    // The places of TEE and CROSS findings are collected so the completeness loops below can look
    // them up.
    std::set<std::pair<int, int>> tee_places, cross_places;
    for (const CheckFindingStruct& f : findings) {
      // The checks below rely on each of these findings naming its two objects first.
      const auto& o = f.objects;
      switch (f.code) {
        case CheckCode::kUnjoinedTee:
          ++tees;
          tee_places.insert({f.x, f.y});
          // A TEE finding between polylines the reference already joins would report a junction
          // that is in fact there.
          ASSERT_FALSE(reference.Joined(o[0], o[1])) << "round " << round << ": " << FormatFinding("", f);
          break;
        case CheckCode::kUnjoinedCross:
        case CheckCode::kUnjoinedPin: {
          f.code == CheckCode::kUnjoinedCross ? ++crosses : ++pins;
          if (f.code == CheckCode::kUnjoinedCross) cross_places.insert({f.x, f.y});
          // A pin finding names a part as one of its objects; otherwise both objects are wires.
          const bool with_pin = o[0]->kind == kKindLibItem || o[1]->kind == kKindLibItem;
          if (!with_pin) {
            ASSERT_FALSE(reference.Joined(o[0], o[1])) << "round " << round << ": " << FormatFinding("", f);
            if (f.code == CheckCode::kUnjoinedCross) {
              // The crossing lies a step or less from a free end of the first wire.
              const auto* p = static_cast<const DrawPolylineStruct*>(o[0]);
              bool by_free_end = false;
              for (int end : {0, p->Count() - 1}) {
                const DrawPoint e = p->points[end];
                // The distance is Manhattan distance. An end at (48,64) with the crossing at
                // (64,64) gives 16, which is within a snap of 16.
                by_free_end = by_free_end || (std::abs(e.x - f.x) + std::abs(e.y - f.y) <= snap &&
                                              reference.FreeEnd(drawing.objects, libraries, snap, p, end));
              }
              ASSERT_TRUE(by_free_end) << "round " << round << ": " << FormatFinding("", f);
            }
          } else {
            const DrawGenericStruct* item = o[0]->kind == kKindLibItem ? o[0] : o[1];
            const DrawGenericStruct* wire = o[0]->kind == kKindLibItem ? o[1] : o[0];
            // For a pin finding, the named pin must not reach the wire's net through any segment.
            ASSERT_FALSE(reference.PinJoined(item, f.pin, wire)) << "round " << round << ": " << FormatFinding("", f);
          }
          break;
        }
        default: break;
      }
    }
    // Every end or corner of a wire on the middle of another wire whose
    // net the pairwise net list keeps apart is found.
    for (const DrawPolylineStruct* p : reference.polylines) {
      // Every point of p, corners included, is tested strictly inside q's segments. A point on q's
      // end is a meeting of ends and not a TEE.
      for (const DrawPoint& e : p->points) {
        for (const DrawPolylineStruct* q : reference.polylines) {
          // Pairs that are already joined are skipped: a dot or another path may legally join
          // them.
          if (q == p || reference.Joined(p, q)) continue;
          for (int t = 0; t + 1 < q->Count(); ++t) {
            const DrawPoint &q1 = q->points[t], &q2 = q->points[t + 1];
            const bool vertical = q1.x == q2.x;
            const bool inside = vertical ? e.x == q1.x && e.y > std::min(q1.y, q2.y) && e.y < std::max(q1.y, q2.y)
                                         : e.y == q1.y && e.x > std::min(q1.x, q2.x) && e.x < std::max(q1.x, q2.x);
            if (inside) {
              ASSERT_TRUE(tee_places.count({e.x, e.y})) << "round " << round << " at " << e.x << "," << e.y;
            }
          }
        }
      }
    }
    // Every crossing of two wires kept apart, a snap step or less from a
    // free end of one of them, at no point of any wire, is found.
    std::set<std::pair<int, int>> points;
    // Crossings that fall on any wire's point are left out, since another rule covers them.
    for (const DrawPolylineStruct* p : reference.polylines)
      for (const DrawPoint& e : p->points) points.insert({e.x, e.y});
    // Strict on both sides, so a crossing at a segment's end is not counted.
    auto strictly = [](int v, int a, int b) { return v > std::min(a, b) && v < std::max(a, b); };
    for (const DrawPolylineStruct* p : reference.polylines) {
      const int n = p->Count();
      // A polyline with no segment has no end segment to cross.
      if (n < 2) continue;
      for (int end : {0, n - 1}) {
        // The point next to the end sets the direction of the end segment.
        const DrawPoint e = p->points[end], inner = p->points[end == 0 ? 1 : n - 2];
        const bool free_end = reference.FreeEnd(drawing.objects, libraries, snap, p, end);
        for (const DrawPolylineStruct* q : reference.polylines) {
          if (q == p || reference.Joined(p, q)) continue;
          for (int t = 0; t + 1 < q->Count(); ++t) {
            const DrawPoint &q1 = q->points[t], &q2 = q->points[t + 1];
            const bool p_vertical = e.x == inner.x, q_vertical = q1.x == q2.x;
            // Only a vertical and a horizontal segment cross in a single point, so parallel pairs
            // are skipped.
            if (p_vertical == q_vertical) continue;
            // Example: p runs vertically at x = 32 from its end (32,64) to (32,-32), and q runs
            // horizontally at y = 48 from (0,48) to (64,48). They cross at (32,48), 16 from the
            // end, so if that end is free, a CROSS must be reported there.
            const int kx = p_vertical ? e.x : q1.x, ky = p_vertical ? q1.y : e.y;
            const bool inside_p = p_vertical ? strictly(ky, e.y, inner.y) : strictly(kx, e.x, inner.x);
            const bool inside_q = q_vertical ? strictly(ky, q1.y, q2.y) : strictly(kx, q1.x, q2.x);
            if (!inside_p || !inside_q || points.count({kx, ky})) continue;
            // Crossings more than one snap step from the end are plain crossings.
            if (std::abs(kx - e.x) + std::abs(ky - e.y) > snap) continue;
            if (!free_end) {
              // A crossing beside an end that joins something is a plain
              // crossing, unless another wire's free end makes it one.
              ++crossings_by_joined_ends;
              continue;
            }
            ++checked_crossings;
            // Every remaining crossing must have a CROSS finding at exactly its place.
            ASSERT_TRUE(cross_places.count({kx, ky})) << "round " << round << " at " << kx << "," << ky;
          }
        }
      }
    }
  }
  // The drawings must exercise what they are meant to.
  EXPECT_GT(checked_crossings, 50);
  EXPECT_GT(crossings_by_joined_ends, 50);
  EXPECT_GT(tees, 300);
  EXPECT_GT(crosses, 50);
  EXPECT_GT(pins, 20);
}

// Random drawings of resistors, wires, dots, net names and no-connect
// marks, against the circuit the KiCad net list writes: every pin reported
// PINOPEN is connected to no other pin there, and is not marked; every pin
// that no other pin shares a net with is named by a finding or carries a
// mark.
TEST(DrawingCheck, OpenPinsAgreeWithTheCircuitOfTheNetLists) {
  LibraryList libraries;
  LoadTestLibrary(libraries);
  // A second fixed seed, independent of the first test's generator.
  std::mt19937 random(20261214);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  // open_reported counts pins reported PINOPEN, alone counts pins with no partner on their net,
  // alone_marked counts lone pins carrying a mark, and connected counts pins that share a net.
  int open_reported = 0, alone = 0, alone_marked = 0, connected = 0;
  for (int round = 0; round < 1500; ++round) {
    // Grids of 4 to 20 cells.
    const int cells = pick(4, 20);
    auto coordinate = [&] { return pick(0, cells) * 16; };
    std::string records;
    std::set<std::pair<int, int>> marks;
    int parts = 0;
    for (int n = pick(3, 6 + cells); n > 0; --n) {
      // Kinds 0-9 make a wire (50%), 10 a dot (5%), 11-12 a net name A or B (10%), and 13-19 a
      // resistor (35%).
      const int kind = pick(0, 19);
      if (kind < 10) {
        std::vector<Pt> points{{coordinate(), coordinate()}};
        for (int k = pick(1, 3); k > 0; --k) {
          Pt next = points.back();
          if (pick(0, 1)) next.x = coordinate();
          else next.y = coordinate();
          points.push_back(next);
        }
        records += Line(points);
      } else if (kind < 11) {
        records += Dot(coordinate(), coordinate());
      } else if (kind < 13) {
        records += NetName(pick(0, 1) ? "A" : "B", coordinate(), coordinate());
      } else {
        const int x = coordinate(), y = coordinate();
        // Parts are numbered from R1 within each round, so their names never repeat.
        records += Part("RES", "R" + std::to_string(++parts), x, y);
        // A mark on one of its pin ends now and then, or beside one.
        if (pick(0, 4) == 0) {
          // A mark goes on one in five resistors. Its y of ±144 hits the pin 1 or pin 2 end of an
          // upright RES at (x, y); one time in four it is moved 16 to the right, which puts it
          // beside the end.
          const Pt mark{x + (pick(0, 3) == 0 ? 16 : 0), y + (pick(0, 1) ? 144 : -144)};
          records += "N " + std::to_string(mark.x) + " " + std::to_string(mark.y) + "\n";
          // Marks are recorded whether on or beside an end; the matching step later counts only
          // those exactly on a pin's outer end.
          marks.insert({mark.x, mark.y});
        }
      }
    }
    TestDrawing drawing(records);
    // The circuit the net list is written from, built from the same objects and snap as the check.
    const CircuitStruct circuit = BuildCircuit(drawing.objects, libraries, 16);
    const std::vector<CheckFindingStruct> findings = CheckDrawing(drawing.objects, libraries, 16);
    // (part name, pin number) of every pin a finding names; the parts reported OPEN.
    std::set<std::pair<std::string, int>> named, reported_open;
    std::set<std::string> all_open;
    for (const CheckFindingStruct& f : findings) {
      // Any finding that names a pin counts as having reported that pin.
      for (const CheckPinStruct& pin : f.pins) named.insert({pin.part, pin.number});
      if (f.code == CheckCode::kPinOpen) {
        // A PINOPEN finding names exactly one pin, and it must never be placed on a mark.
        ASSERT_EQ(f.pins.size(), 1u) << "round " << round << ": " << FormatFinding("", f);
        reported_open.insert({f.pins[0].part, f.pins[0].number});
        ASSERT_FALSE(marks.count({f.x, f.y})) << "round " << round << ": " << FormatFinding("", f);
      }
      // OPEN names parts and not pins, so part names are gathered separately from its lib-item
      // objects.
      if (f.code == CheckCode::kPartOpen)
        for (const DrawGenericStruct* o : f.objects)
          if (o->kind == kKindLibItem) all_open.insert(static_cast<const DrawLibItemStruct*>(o)->part_name);
    }
    for (size_t p = 0; p < circuit.parts.size(); ++p) {
      const CircuitPartStruct& part = circuit.parts[p];
      // Every circuit part must point back to its placed object.
      ASSERT_NE(part.item, nullptr);
      const std::vector<PlacedPinStruct> placed = PlacedPins(*part.entry, *part.item);
      for (const CircuitPinStruct& pin : part.pins) {
        bool shared = false;
        // A negative net means no net. Otherwise the pin is shared when any node of its net is a
        // different part or a different pin number.
        if (pin.net >= 0)
          for (const CircuitNodeStruct& node : circuit.nets[pin.net].nodes)
            shared = shared || node.part != static_cast<int>(p) || node.number != pin.number;
        const std::pair<std::string, int> key{part.reference, pin.number};
        const std::string where = "round " + std::to_string(round) + ": pin " + std::to_string(pin.number) +
                                  " of " + part.reference + "\n" + records;
        // A pin reported open must have no partner on its net.
        if (reported_open.count(key)) {
          ++open_reported;
          ASSERT_FALSE(shared) << where;
        }
        if (shared) {
          ++connected;
          continue;
        }
        ++alone;
        bool marked = false;
        for (const PlacedPinStruct& at : placed)
          marked = marked || (at.number == pin.number && marks.count({at.outer.x, at.outer.y}));
        alone_marked += marked;
        // Every lone pin must be accounted for: marked, named by some finding, or belonging to a
        // part reported OPEN.
        ASSERT_TRUE(marked || named.count(key) || all_open.count(part.reference)) << where;
      }
    }
  }
  // The drawings must exercise what they are meant to.
  EXPECT_GT(open_reported, 300);
  EXPECT_GT(alone_marked, 20);
  EXPECT_GT(alone, open_reported + 100);
  EXPECT_GT(connected, 300);
}

// No-connect marks, made in memory: a marked open pin is no finding, a
// marked pin that is connected is one.
TEST(DrawingCheck, NoConnectMarks) {
  LibraryList libraries;
  LoadTestLibrary(libraries);
  // R1's pin 1 and R2's pin 1 wired; both pins 2 open.
  TestDrawing drawing(Part("RES", "R1", 0, 0) + Part("RES", "R2", 200, 0) +
                      Line({{0, -144}, {0, -208}, {200, -208}, {200, -144}}));
  // Allocates a mark and links it in front of the drawing's list. Its coordinates are cast to
  // int16_t, and the TestDrawing passes it to FreeStructList with the rest.
  auto mark = [&](int x, int y) {
    auto* m = new DrawNoConnectStruct;
    m->x = static_cast<int16_t>(x);
    m->y = static_cast<int16_t>(y);
    m->next = drawing.objects;
    drawing.objects = m;
  };
  // Reruns the check on the current list each time it is called, so every expectation sees the
  // marks added so far.
  auto lines = [&] {
    std::vector<std::string> out;
    for (const CheckFindingStruct& f : CheckDrawing(drawing.objects, libraries, 16)) out.push_back(FormatFinding("t", f));
    return out;
  };
  // Pin 2 of R1 ends at (0,144) and pin 2 of R2 at (200,144), and neither end is wired.
  EXPECT_EQ(lines(), (std::vector<std::string>{"t:0:144: error: PINOPEN: pin 2 of R1 is not connected",
                                               "t:200:144: error: PINOPEN: pin 2 of R2 is not connected"}));
  mark(0, 144);
  mark(200, 144);
  // With a mark on each open pin end, the drawing gives no finding at all.
  EXPECT_EQ(lines(), std::vector<std::string>{});
  // (0,-144) is R1's pin 1 end, which the wire joins, so this mark contradicts the wire.
  mark(0, -144);
  EXPECT_EQ(lines(), std::vector<std::string>{"t:0:-144: warning: NCJOINED: pin 1 of R1 carries a no-connect mark "
                                              "but is connected"});
  // A mark beside a pin end marks nothing.
  TestDrawing other(Part("RES", "R1", 0, 0) + Part("RES", "R2", 200, 0) +
                    Line({{0, -144}, {0, -208}, {200, -208}, {200, -144}}));
  // (16,144) lies one step beside R1's pin 2 end.
  auto* m = new DrawNoConnectStruct;
  m->x = 16;
  m->y = 144;
  m->next = other.objects;
  other.objects = m;
  // The count is the same as the two PINOPEN lines of the unmarked drawing, so the mark beside the
  // end changed nothing.
  EXPECT_EQ(CheckDrawing(other.objects, libraries, 16).size(), 2u);
}

TEST(DrawingCheck, SeverityAndConflictSettings) {
  CheckSettingsStruct s = DefaultCheckSettings();
  std::string error;
  // Commas and runs of spaces both separate the entries.
  EXPECT_TRUE(ParseCheckSeverities("DANGLE=error, PINOPEN=off  NAMESPLIT=warning", s, &error)) << error;
  EXPECT_EQ(s.severity[static_cast<int>(CheckCode::kDangling)], CheckSeverity::kError);
  EXPECT_EQ(s.severity[static_cast<int>(CheckCode::kPinOpen)], CheckSeverity::kOff);
  EXPECT_EQ(s.severity[static_cast<int>(CheckCode::kNameSplit)], CheckSeverity::kWarning);
  // A pin conflict is written TYPE:TYPE=level, where "ok" stores kOff.
  EXPECT_TRUE(ParsePinConflicts("output:output=warning passive:no_connect=ok", s, &error)) << error;
  const int out = static_cast<int>(PinType::kOutput), nc = static_cast<int>(PinType::kNoConnect);
  const int passive = static_cast<int>(PinType::kPassive), unknown = static_cast<int>(PinType::kUnknown);
  EXPECT_EQ(s.conflict[out][out], CheckSeverity::kWarning);
  // One entry sets both orders of the pair.
  EXPECT_EQ(s.conflict[nc][passive], CheckSeverity::kOff);
  EXPECT_EQ(s.conflict[passive][nc], CheckSeverity::kOff);
  // A pin of no type follows passive.
  EXPECT_EQ(s.conflict[unknown][nc], CheckSeverity::kOff);
  // With the default settings this pair is an error, so the ok above came from the passive entry.
  EXPECT_EQ(DefaultCheckSettings().conflict[unknown][nc], CheckSeverity::kError);

  // `conflicts` chooses which parser a bad entry goes to; `error` is the exact message expected
  // back.
  const struct {
    const char* text;
    bool conflicts;
    const char* error;
  } bad[] = {
      {"DANGLE", false, "\"DANGLE\" is not CODE=error, CODE=warning or CODE=off with a code of the check"},
      {"NOSUCH=error", false, "\"NOSUCH=error\" is not CODE=error, CODE=warning or CODE=off with a code of the check"},
      {"DANGLE=ok", false, "\"DANGLE=ok\" is not CODE=error, CODE=warning or CODE=off with a code of the check"},
      {"output=error", true, "\"output=error\" is not TYPE:TYPE=error, warning or ok with two pin types"},
      {"output:sideways=error", true,
       "\"output:sideways=error\" is not TYPE:TYPE=error, warning or ok with two pin types"},
      {"output:input=maybe", true, "\"output:input=maybe\" is not TYPE:TYPE=error, warning or ok with two pin types"},
  };
  for (const auto& b : bad) {
    // Fresh settings for each entry, so a partly applied bad entry cannot carry over.
    CheckSettingsStruct t = DefaultCheckSettings();
    // Cleared so the comparison sees only the message from this call.
    error.clear();
    EXPECT_FALSE(b.conflicts ? ParsePinConflicts(b.text, t, &error) : ParseCheckSeverities(b.text, t, &error));
    EXPECT_EQ(error, b.error);
  }
}

}  // namespace
