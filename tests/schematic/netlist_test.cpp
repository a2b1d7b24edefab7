// The net list: the touch test, hand-written drawings with their expected
// files, a plain pairwise flood kept here as the reference against which
// the builder is compared on thousands of random drawings, and a net of
// 100,000 wires.
#include "schematic/netlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "schematic/drawing_file.h"
#include "schematic/library.h"
#include "tests/schematic/netlist_reference.h"
#include "tests/schematic/temp_dir.h"
#include "tests/schematic/test_library.h"

namespace {

// Parts for the tests, in library units (16 drawing units each).  RES: two
// vertical pins, both named "~".  AMP: pins to the left and right, one
// named "~IN".  BOX: an automatic box of 4 pins.  GATE: two units.
// LONGNAMEPARTXYZ: a long part name, for entries beyond 80 characters.
const char* const kTestLibrary =
    "ZANDEL-LIB Version 1\n"
    "DEF RES R 2 0 1 0\nPINS\n~\n~\nENDPINS\nDRAW\nS 2 -2 -5 2 5\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n"
    "DEF AMP U 3 0 1 0\nPINS\n~IN\nOUT\nGND\nENDPINS\nDRAW\nS 2 -4 -4 4 4\nL 12 -4 0 -8 0\nL 12 4 0 8 0\n"
    "L 12 0 -4 0 -8\nENDDRAW\nENDDEF\n"
    "DEF BOX B 4 0 1 0\nPINS\nP1\nP2\nP3\nP4\nENDPINS\nENDDEF\n"
    "DEF GATE U 4 0 1 2 2\nPINS\nA\nY\nB\nZ\nENDPINS\nMULTI\n1 2\n3 4\nENDMULTI\nDRAW\nS 2 -2 -2 2 2\n"
    "L 12 -2 0 -6 0\nL 12 2 0 6 0\nENDDRAW\nENDDEF\n"
    "DEF LONGNAMEPARTXYZ L 1 0 1 0\nPINS\nAVERYLONGPINNAMETHATGOESONANDONANDONANDONANDONANDONANDON\nENDPINS\nDRAW\n"
    "L 12 0 0 4 0\nENDDRAW\nENDDEF\n";

// Each test links the same text into its own LibraryList.
void LoadTestLibrary(LibraryList& libraries) { LinkLibraryText(libraries, kTestLibrary); }

// A drawing read from records (the header and layer lines are added).
struct TestDrawing {
  // The records follow a version line, a LIBS line and an empty layer section; read messages are
  // discarded, and a failed read is reported with EXPECT so the test goes on.
  explicit TestDrawing(const std::string& records) : layers(CreateLayerTable()) {
    MemoryFile file("Zandel ZANDEL PROGRAM Version 2.4\nLIBS:test\nZANLAYER 0 0\nZANLAYER END\n" + records);
    DrawingReadResult result = ReadDrawing(file.get(), &objects, &layers, [](std::string_view) {});
    EXPECT_EQ(result.status, DrawingReadStatus::kOk);
  }
  // An empty drawing, filled by Add.
  TestDrawing() : layers(CreateLayerTable()) {}
  // The drawing owns every object on its list, and copies are deleted so the list is freed only
  // once.
  ~TestDrawing() { FreeStructList(objects); }
  TestDrawing(const TestDrawing&) = delete;
  TestDrawing& operator=(const TestDrawing&) = delete;

  // Appends at the tail; whatever already follows the object stays linked behind it.
  void Add(DrawGenericStruct* object) {
    *tail = object;
    tail = &object->next;
  }
  DrawGenericStruct* objects = nullptr;
  // Starts at the head pointer, so the first Add sets objects itself.
  DrawGenericStruct** tail = &objects;
  LayerTableStruct layers;
};

// ---- The touch test. ------------------------------------------------------

TEST(SegmentsTouch, TheRulesCaseByCase) {
  // The only object; every case that needs a dot uses this one.
  TestDrawing drawing("C 0 100 100\n");  // a dot at (100, 100)
  const struct {
    const char* what;
    PlacedPoint a1, a2;
    bool a_bus;
    PlacedPoint b1, b2;
    bool b_bus;
    bool touch;
  } cases[] = {
      {"shared end", {0, 0}, {50, 0}, false, {50, 0}, {50, 80}, false, true},
      {"shared end, slanted", {0, 0}, {30, 40}, false, {30, 40}, {90, 10}, false, true},
      {"collinear vertical overlap", {10, 0}, {10, 50}, false, {10, 50}, {10, 90}, false, true},
      {"collinear vertical apart", {10, 0}, {10, 40}, false, {10, 50}, {10, 90}, false, false},
      {"parallel vertical", {10, 0}, {10, 50}, false, {20, 0}, {20, 50}, false, false},
      {"collinear horizontal inside", {0, 5}, {90, 5}, false, {20, 5}, {30, 5}, false, true},
      {"crossing without dot", {0, 0}, {80, 0}, false, {40, -40}, {40, 40}, true, false},
      {"crossing under the dot", {60, 100}, {140, 100}, false, {100, 60}, {100, 140}, false, true},
      {"crossing within the step of the dot", {60, 110}, {140, 110}, false, {90, 60}, {90, 140}, false, true},
      {"crossing one step from the dot", {60, 116}, {140, 116}, false, {100, 60}, {100, 140}, false, false},
      {"T without dot", {0, 0}, {80, 0}, false, {40, 0}, {40, 40}, false, false},
      {"T with a bus", {0, 0}, {80, 0}, true, {40, 0}, {40, 40}, false, true},
      {"T with a dot", {60, 100}, {140, 100}, false, {100, 100}, {100, 140}, false, true},
      {"corner on a bus end", {40, 0}, {80, 0}, true, {40, -40}, {40, 40}, false, true},
      {"slanted taken at its first y", {0, 20}, {80, 60}, true, {40, 0}, {40, 20}, false, true},
      {"slanted: its last y does not count", {0, 20}, {80, 60}, true, {40, 60}, {40, 90}, false, false},
      {"slanted: end x at the first y", {0, 20}, {80, 60}, false, {80, -10}, {80, 40}, true, true},
      {"point on a wire's middle", {40, 0}, {40, 0}, false, {0, 0}, {80, 0}, true, true},
      {"point on a plain wire's middle", {40, 0}, {40, 0}, false, {0, 0}, {80, 0}, false, false},
      {"not crossing", {0, 0}, {30, 0}, true, {40, -40}, {40, 40}, true, false},
  };
  // Each case is checked in both orders, so the rule must not depend on which segment comes first.
  for (const auto& c : cases) {
    // With snap 16, a crossing at (90, 110) is 10 off the dot on each axis and joins, while one at
    // (100, 116) is 16 off in y and does not.
    EXPECT_EQ(SegmentsTouch(c.a1, c.a2, c.a_bus, c.b1, c.b2, c.b_bus, drawing.objects, 16), c.touch) << c.what;
    EXPECT_EQ(SegmentsTouch(c.b1, c.b2, c.b_bus, c.a1, c.a2, c.a_bus, drawing.objects, 16), c.touch) << c.what;
  }
}

// ---- Hand-written drawings with the files they give. ----------------------

// Two resistors R1 at (0, 0) and R2 at (400, 0), standard transform: their
// pins run from y -80 to -144 (pin 1, outer end at the top) and from 80 to
// 144 (pin 2).
const char* const kTwoResistors =
    "L RES R1 H H 0 0 0 0\n\t1 0 0 -32 -144 32 144\n\t1 0 0 -1\n"
    "L RES R2 H H 0 0 0 0\n\t1 400 0 368 -144 432 144\n\t1 0 0 -1\n";

// records are appended after the header TestDrawing adds; expected is the whole file text.
struct Fixture {
  const char* what;
  std::string records;
  const char* expected;
};

TEST(NetList, HandWrittenDrawings) {
  LibraryList libraries;
  LoadTestLibrary(libraries);
  // Each net is a newline, "Connection:", a tab and N with six digits, then one tab-indented entry
  // per pin (part, reference, pin name without its ~, pin number) and an End line; a pin named "~"
  // and the reference _NONAME_ both leave an empty field, hence the double spaces.
  const Fixture fixtures[] = {
      {"two wires meeting at an end point form one net", std::string(kTwoResistors) +
       "P L 0 2\n\t0 -144\n\t200 -144\nP L 0 3\n\t200 -144\n\t400 -144\n\t400 -144\n",
       "\nConnection:\tN000001\n\tRES R1  (Pin 1)\n\tRES R2  (Pin 1)\nEnd Connection.\n"},
      {"a crossing without a dot: two nets", std::string(kTwoResistors) +
       "P L 0 3\n\t0 144\n\t0 200\n\t400 200\nP L 0 2\n\t200 100\n\t200 300\n"
       "P L 0 3\n\t400 -144\n\t300 -144\n\t300 300\n",
       "\nConnection:\tN000001\n\tRES R1  (Pin 2)\nEnd Connection.\n"
       "\nConnection:\tN000002\n\tRES R2  (Pin 1)\nEnd Connection.\n"},
      {"a crossing with a dot within the step: one net", std::string(kTwoResistors) +
       "P L 0 3\n\t0 144\n\t0 200\n\t400 200\nP L 0 3\n\t400 -144\n\t300 -144\n\t300 300\nC 0 310 190\n",
       "\nConnection:\tN000001\n\tRES R1  (Pin 2)\n\tRES R2  (Pin 1)\nEnd Connection.\n"},
      {"a no-connect mark on a crossing joins nothing", std::string(kTwoResistors) +
       "P L 0 3\n\t0 144\n\t0 200\n\t400 200\nP L 0 3\n\t400 -144\n\t300 -144\n\t300 300\nN 300 200\n",
       "\nConnection:\tN000001\n\tRES R1  (Pin 2)\nEnd Connection.\n"
       "\nConnection:\tN000002\n\tRES R2  (Pin 1)\nEnd Connection.\n"},
      {"a no-connect mark on a pin end leaves the pin alone; one on a wire end is no dot",
       std::string(kTwoResistors) + "N 0 144\nP L 0 2\n\t400 144\n\t400 300\n"
       "P L 0 4\n\t300 300\n\t500 300\n\t500 -144\n\t400 -144\nN 400 300\n",
       "\nConnection:\tN000001\n\tRES R2  (Pin 2)\nEnd Connection.\n"
       "\nConnection:\tN000002\n\tRES R2  (Pin 1)\nEnd Connection.\n"},
      {"a wire ending on another's middle joins only with a dot or a bus", std::string(kTwoResistors) +
       "P L 0 3\n\t0 144\n\t0 200\n\t500 200\nP L 0 2\n\t400 144\n\t400 200\n"
       "P L 0 2\n\t0 -144\n\t0 -200\nP B 1 2\n\t-100 -200\n\t100 -200\n",
       "\nConnection:\tN000001\n\tRES R1  (Pin 2)\nEnd Connection.\n"
       "\nConnection:\tN000002\n\tRES R2  (Pin 2)\nEnd Connection.\n"
       "\nConnection:\tN000003\n\tRES R1  (Pin 1)\nEnd Connection (BUS).\n"},
      {"wires without pins take no number", std::string(kTwoResistors) +
       "P L 0 2\n\t1000 1000\n\t1200 1000\nP L 0 2\n\t0 144\n\t0 300\n",
       "\nConnection:\tN000001\n\tRES R1  (Pin 2)\nEnd Connection.\n"},
      {"the same pin through two wires is listed once; names lose their ~",
       "L AMP U1 H H 0 0 0 0\n\t1 0 0 -128 -128 128 128\n\t1 0 0 -1\n"
       "P L 0 2\n\t-128 0\n\t-300 0\nP L 0 2\n\t-128 0\n\t-128 -200\nP L 0 2\n\t-300 0\n\t-128 -200\n",
       "\nConnection:\tN000001\n\tAMP U1 IN (Pin 1)\nEnd Connection.\n"},
      {"pins touching each other are not joined",
       "L AMP U1 H H 0 0 0 0\n\t1 0 0 -128 -128 128 128\n\t1 0 0 -1\n"
       "L AMP U2 H H 0 0 0 0\n\t1 256 0 128 -128 384 128\n\t1 0 0 -1\n"
       "P L 0 2\n\t384 0\n\t500 0\n",
       "\nConnection:\tN000001\n\tAMP U2 OUT (Pin 2)\nEnd Connection.\n"},
      {"a wire on a pin's middle needs a dot; a crossing pin too",
       "L AMP U1 H H 0 0 0 0\n\t1 0 0 -128 -128 128 128\n\t1 0 0 -1\n"
       "P L 0 2\n\t-100 0\n\t-100 100\nP L 0 2\n\t100 -50\n\t100 50\nC 0 100 0\nP L 0 2\n\t0 -100\n\t40 -100\n",
       "\nConnection:\tN000001\n\tAMP U1 OUT (Pin 2)\nEnd Connection.\n"},
      {"a bus ending on a pin's middle, a wire ending on the pin's body end",
       "L AMP U1 H H 0 0 0 0\n\t1 0 0 -128 -128 128 128\n\t1 0 0 -1\n"
       "P B 1 2\n\t-100 0\n\t-100 100\nP L 0 2\n\t0 64\n\t60 64\n",
       "\nConnection:\tN000001\n\tAMP U1 IN (Pin 1)\nEnd Connection (BUS).\n"
       "\nConnection:\tN000002\n\tAMP U1 GND (Pin 3)\nEnd Connection.\n"},
      {"units, automatic boxes, and a missing part name",
       "L GATE _NONAME_ H H 0 0 0 0\n\t2 0 0 -96 -32 96 32\n\t1 0 0 -1\n"
       "L BOX J1 H H 0 0 0 0\n\t1 1000 0 600 -200 1400 200\n\t1 0 0 -1\n"
       "P L 0 4\n\t-96 0\n\t-96 100\n\t808 100\n\t808 48\n"
       "P L 0 2\n\t96 0\n\t1192 -48\n",
       "\nConnection:\tN000001\n\tBOX J1 P2 (Pin 2)\n\tGATE  B (Pin 3)\nEnd Connection.\n"
       "\nConnection:\tN000002\n\tBOX J1 P4 (Pin 4)\n\tGATE  Z (Pin 4)\nEnd Connection.\n"},
      {"entries beyond 80 characters are cut",
       "L LONGNAMEPARTXYZ ABCDEFGHIJKLMNOPQRSTUVWXYZ H H 0 0 0 0\n\t1 0 0 0 0 64 0\n\t1 0 0 -1\n"
       "P L 0 2\n\t64 0\n\t100 0\n",
       "\nConnection:\tN000001\n"
       "\tLONGNAMEPARTXYZ ABCDEFGHIJKLMNOPQRSTUVWXYZ AVERYLONGPINNAMETHATGOESONANDONANDONA\n"
       "End Connection.\n"},
  };
  // A fresh drawing per fixture; the builder and the reference must each give the expected text.
  for (const Fixture& f : fixtures) {
    TestDrawing drawing(f.records);
    EXPECT_EQ(BuildNetList(drawing.objects, libraries, 16), f.expected) << f.what;
    EXPECT_EQ(ReferenceFlood(drawing.objects, libraries, 16).Run(), f.expected) << f.what << " (reference)";
  }
}

// Four wires: one joins the top pins of both resistors, two chain from R1's lower pin, and one
// reaches no pin.
TEST(NetList, HooksSeeProgressWiresPinsAndMissingParts) {
  LibraryList libraries;
  LoadTestLibrary(libraries);
  // Both NOSUCH parts use a name the test library lacks.
  TestDrawing drawing(std::string(kTwoResistors) +
                      "L NOSUCH X1 H H 0 0 0 0\n\t1 0 0 0 0 0 0\n\t1 0 0 -1\n"
                      "L NOSUCH X2 H H 0 0 0 0\n\t1 0 0 0 0 0 0\n\t1 0 0 -1\n"
                      "P L 0 2\n\t0 -144\n\t400 -144\nP L 0 2\n\t0 144\n\t0 200\nP L 0 2\n\t0 200\n\t50 200\n"
                      "P L 0 2\n\t1000 0\n\t1100 0\n");
  std::vector<std::string> events;
  NetListHooks hooks;
  hooks.progress = [&](int percent) { events.push_back("progress " + std::to_string(percent)); };
  // Keyed by the y of the wire's first point.
  hooks.wire = [&](const DrawPolylineStruct& p) { events.push_back("wire " + std::to_string(p.points[0].y)); };
  hooks.pin = [&](PlacedPoint b, PlacedPoint e) {
    events.push_back("pin " + std::to_string(b.y) + " " + std::to_string(e.y));
  };
  hooks.missing_part = [&](const std::string& name) { events.push_back("missing " + name); };
  BuildNetList(drawing.objects, libraries, 16, hooks);
  // NOSUCH is reported once for its two items; the first wire reports two pins, each running from
  // y -80 to -144; progress moves to 25 after one of four wires and to 75 after the chained pair,
  // and 100 never appears.
  const std::vector<std::string> expected = {
      "progress 0", "missing NOSUCH", "wire -144",   "pin -80 -144", "pin -80 -144", "progress 25",
      "wire 144",   "wire 200",       "pin 80 144",  "progress 75",  "wire 0",
  };
  EXPECT_EQ(events, expected);
}

// ---- The builder against the reference on random drawings. ---------------

class RandomDrawings {
 public:
  // A fixed seed makes every round's drawing the same on each run.
  explicit RandomDrawings(unsigned seed) : random_(seed) {}

  // Both ends are included.
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  // True in percent of the calls, e.g. Chance(10) for 1 to 10 out of 1 to 100.
  bool Chance(int percent) { return Pick(1, 100) <= percent; }

  // A coordinate on the grid of 16, now and then a little off it.
  int Coordinate(int cells) {
    // A multiple of 16 from 0 to 16 * cells; one time in ten it moves up to 20 either way, so it
    // can be negative, e.g. cells 3 gives 0 to 48 on the grid but -20 to 68 in all.
    int v = Pick(0, cells) * 16;
    if (Chance(10)) v += Pick(-20, 20);
    return v;
  }

  // Kinds 0 to 5 make polylines, 6 and 7 dots and 8 and 9 parts: 60, 20 and 20 percent.
  void Fill(TestDrawing& drawing, int cells, int objects) {
    const char* parts[] = {"RES", "AMP", "BOX", "GATE", "NOSUCH"};
    for (int n = 0; n < objects; ++n) {
      const int kind = Pick(0, 9);
      if (kind < 6) {
        auto* p = new DrawPolylineStruct;
        // Width 1 is drawn three times in six, 3 twice and 2 once.
        const int widths[] = {1, 1, 1, 3, 3, 2};
        p->width = static_cast<int16_t>(widths[Pick(0, 5)]);
        // One point gives a polyline with no segment.
        const int count = Pick(1, 5);
        int x = Coordinate(cells), y = Coordinate(cells);
        for (int i = 0; i < count; ++i) {
          p->points.push_back(DrawPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
          // Moves are 40 percent horizontal, 40 vertical, 10 slanted and 10 repeating the point,
          // which gives a zero-length segment.
          const int move = Pick(0, 9);
          if (move < 4) x = Coordinate(cells);        // horizontal
          else if (move < 8) y = Coordinate(cells);   // vertical
          else if (move < 9) x = Coordinate(cells), y = Coordinate(cells);  // slanted
          // else: the same point again
        }
        drawing.Add(p);
      } else if (kind < 8) {
        auto* c = new DrawConnectionStruct;
        // Three dots in ten are moved up to 18, past the step of 16, so some fall outside the
        // window.
        c->x = static_cast<int16_t>(Coordinate(cells) + (Chance(30) ? Pick(-18, 18) : 0));
        c->y = static_cast<int16_t>(Coordinate(cells) + (Chance(30) ? Pick(-18, 18) : 0));
        drawing.Add(c);
      } else {
        auto* item = new DrawLibItemStruct;
        // NOSUCH is not in the test library, so missing parts come up.
        item->chip_name = parts[Pick(0, 4)];
        // One part in five has an empty reference.
        item->part_name = Chance(20) ? "" : "U" + std::to_string(Pick(1, 4));
        // Units run from 0 to 3, more than GATE's two.
        item->unit = static_cast<int16_t>(Pick(0, 3));
        item->x = static_cast<int16_t>(Coordinate(cells));
        item->y = static_cast<int16_t>(Coordinate(cells));
        // All eight matrices with a single 1 or -1 in each row and column.
        const int16_t rotations[][4] = {{1, 0, 0, -1}, {-1, 0, 0, 1}, {0, 1, 1, 0}, {0, -1, -1, 0},
                                        {1, 0, 0, 1},  {-1, 0, 0, -1}, {0, 1, -1, 0}, {0, -1, 1, 0}};
        const int16_t* t = rotations[Pick(0, 7)];
        // Maps a vertical pin to a slanted one.
        int16_t sheared[4] = {1, 1, 0, -1};  // slanted pins
        if (Chance(10)) t = sheared;
        item->transform[0][0] = t[0];
        item->transform[0][1] = t[1];
        item->transform[1][0] = t[2];
        item->transform[1][1] = t[3];
        drawing.Add(item);
      }
    }
  }

 private:
  std::mt19937 random_;
};

TEST(NetList, SameFileAsTheReferenceOnRandomDrawings) {
  LibraryList libraries;
  LoadTestLibrary(libraries);
  RandomDrawings random(20261213);
  int with_nets = 0, with_bus = 0;
  for (int round = 0; round < 4000; ++round) {
    TestDrawing drawing;
    // A grid from 3 to 14 cells wide.
    const int cells = random.Pick(3, 14);
    // From 2 objects up to 12 plus three per cell, e.g. 42 for 10 cells.
    random.Fill(drawing, cells, random.Pick(2, 12 + cells * 3));
    // Mostly the usual 16; otherwise any step from 0 to 40, 0 included.
    const int snap = random.Chance(80) ? 16 : random.Pick(0, 40);
    std::vector<int> progress;
    int wires = 0;
    NetListHooks hooks;
    hooks.progress = [&](int percent) { progress.push_back(percent); };
    // The builder must report each polyline once, as many as the reference collected.
    hooks.wire = [&](const DrawPolylineStruct&) { ++wires; };
    const std::string fast = BuildNetList(drawing.objects, libraries, snap, hooks);
    ReferenceFlood reference(drawing.objects, libraries, snap);
    const std::string expected = reference.Run();
    // ASSERT stops at the first difference; with the fixed seed the round number is enough to
    // rebuild that drawing.
    ASSERT_EQ(fast, expected) << "round " << round;
    ASSERT_EQ(progress, reference.progress) << "round " << round;
    ASSERT_EQ(wires, static_cast<int>(reference.polylines.size())) << "round " << round;
    with_nets += !fast.empty();
    with_bus += fast.find("(BUS)") != std::string::npos;
  }
  // The drawings must exercise what they are meant to.
  EXPECT_GT(with_nets, 2000);
  EXPECT_GT(with_bus, 300);
}

// Drawings of several hundred objects: enough end points and runs that the
// join sorts them by their digits rather than by comparisons.
TEST(NetList, SameFileAsTheReferenceOnLargerRandomDrawings) {
  // Grids of 20 to 40 cells with 400 to 700 objects.
  LibraryList libraries;
  LoadTestLibrary(libraries);
  RandomDrawings random(20261216);
  for (int round = 0; round < 12; ++round) {
    TestDrawing drawing;
    const int cells = random.Pick(20, 40);
    random.Fill(drawing, cells, random.Pick(400, 700));
    const std::string fast = BuildNetList(drawing.objects, libraries, 16);
    ASSERT_EQ(fast, ReferenceFlood(drawing.objects, libraries, 16).Run()) << "round " << round;
    // A one-pin net adds four newlines, so five such nets give exactly 20 and fail.
    ASSERT_GT(std::count(fast.begin(), fast.end(), '\n'), 20) << "round " << round;
  }
}

TEST(NetList, HundredThousandWiresInOneNet) {
  LibraryList libraries;
  LoadTestLibrary(libraries);
  // A zigzag of 100,000 two-point wires, each starting where the last ended,
  // listed from the far end, and a resistor at its start: a flood that
  // recursed once per wire would go 100,000 calls deep.
  TestDrawing drawing;
  // Even steps toggle y between 0 and -16 and odd steps move x by 16, wrapping to -144 past 30000
  // so every point fits in int16_t.
  const int wires = 100000;
  std::vector<DrawPolylineStruct*> chain;
  int x = -144, y = 0;
  for (int i = 0; i < wires; ++i) {
    auto* p = new DrawPolylineStruct;
    DrawPoint a{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    if (i % 2 == 0) y = (y == 0 ? -16 : 0);
    else x = (x + 16 > 30000) ? -144 : x + 16;
    p->points = {a, DrawPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}};
    chain.push_back(p);
  }
  // Added last to first, so the wire at the resistor's pin comes last in the list.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) drawing.Add(*it);
  // R1 at (-144, 144): its pin 1 outer end is (-144, 0), where the first wire starts; pin 2 is
  // never reached.
  TestDrawing ends("L RES R1 H H 0 0 0 0\n\t1 -144 144 -176 0 -112 288\n\t1 0 0 -1\n");
  // The list moves into drawing, and clearing ends.objects keeps it from being freed twice.
  drawing.Add(ends.objects);
  ends.objects = nullptr;
  // Only the builder runs here; the reference would recurse 100,000 calls deep.
  const std::string text = BuildNetList(drawing.objects, libraries, 16);
  EXPECT_EQ(text, "\nConnection:\tN000001\n\tRES R1  (Pin 1)\nEnd Connection.\n");
}

TEST(NetList, FileNameCutsTheExtension) {
  // A .zdl extension is replaced, a dot in a directory is left alone, and board.layout keeps its
  // extension with .NET appended.
  EXPECT_EQ(NetListFileName("/home/u/amp.zdl"), "/home/u/amp.NET");
  EXPECT_EQ(NetListFileName("/home/u.v/amp"), "/home/u.v/amp.NET");
  EXPECT_EQ(NetListFileName("board.layout"), "board.layout.NET");
}

}  // namespace
