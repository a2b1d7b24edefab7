// Wires drawn in two clicks, headless: WireBends reaches a point off the
// last one's row and column by an L ('/' turns its corner), WireRepeats
// keeps the wire command on from wire to wire until Esc; each with its
// option on, and with it off the designed behaviour.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture_drawing.h"
#include "gesture_session.h"
#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

using namespace fixture;
using namespace gesture;

const char* const kSwitch = "type /\n";

const char* const kBends = "WireBends TRUE\n";
const char* const kRepeats = "WireRepeats TRUE\n";
const char* const kEndsOnPin = "WireEndsOnPin TRUE\n";
const char* const kJunctions = "AutoJunctions TRUE\n";

// The library's resistor placed upright at (2400, 800), its names asked
// and left as offered.
const std::string kPlaceR = "key F5\ntype r\nkey Enter\nkey Enter\n" + Click(2400, 800) + "key n\nkey n\n";

bool Has(const std::vector<std::string>& records, const std::vector<std::string>& lines) {
  return std::search(records.begin(), records.end(), lines.begin(), lines.end()) != records.end();
}

// The number of wire records a saved drawing holds.
size_t Wires(const std::vector<std::string>& records) {
  return static_cast<size_t>(
      std::count_if(records.begin(), records.end(), [](const std::string& r) { return r.rfind("P L 0 ", 0) == 0; }));
}

// Every case saves the fixture (one wire of its own) with what was drawn
// at once: had the wire command stayed on, the save would be refused.  The
// fixture's wire runs from (1600, 1280) to (2400, 1280); a resistor placed
// at (2400, 800) has a pin end at (2400, 944).
TEST(ZandelWireBends, ClicksOffTheRowAndColumnMakeAnL) {
  struct Case {
    const char* name;
    std::string options;
    std::string keys;
    std::vector<std::vector<std::string>> present;  // record runs in the saved file
    size_t wires;                                   // wire records saved, the fixture's included
  };
  const std::string a = Click(2400, 1600), b = Click(2800, 2000), c = Click(2800, 1104), pin = Click(2400, 944);
  const std::vector<Case> cases = {
      {"an L, horizontal first", kBends, "key F4\n" + a + b + kThird,
       {{"P L 0 3", "2400 1600", "2800 1600", "2800 2000"}}, 2},
      {"'/' turns the corner", kBends, "key F4\n" + a + kSwitch + b + kThird,
       {{"P L 0 3", "2400 1600", "2400 2000", "2800 2000"}}, 2},
      {"'/' twice turns it back", kBends, "key F4\n" + a + kSwitch + kSwitch + b + kThird,
       {{"P L 0 3", "2400 1600", "2800 1600", "2800 2000"}}, 2},
      {"a click on the same row adds one segment", kBends, "key F4\n" + a + Click(2800, 1600) + kThird,
       {{"P L 0 2", "2400 1600", "2800 1600"}}, 2},
      {"an abort takes back the whole L", kBends, "key F4\n" + a + b + kAbort + Click(2400, 1760) + kThird,
       {{"P L 0 2", "2400 1600", "2400 1760"}}, 2},
      {"without the option: the nearer axis, '/' ignored", "", "key F4\n" + a + kSwitch + b + kThird,
       {{"P L 0 2", "2400 1600", "2800 1600"}}, 2},
      {"an L whose end is a pin end ends the wire", std::string(kBends) + kEndsOnPin,
       kPlaceR + "key F4\n" + c + pin, {{"P L 0 3", "2800 1104", "2400 1104", "2400 944"}}, 2},
      {"an L ending on a wire's middle gets its dot", std::string(kBends) + kEndsOnPin + kJunctions,
       "key F4\n" + Click(1808, 1600) + Click(2208, 1280),
       {{"P L 0 3", "1808 1600", "2208 1600", "2208 1280"}, {"C 0 2208 1280"}}, 2},
      {"two wires with one F4, Esc ends", std::string(kBends) + kRepeats,
       "key F4\n" + a + b + kThird + Click(2400, 1760) + Click(2608, 1760) + kThird + "key Esc\n",
       {{"P L 0 3", "2400 1600", "2800 1600", "2800 2000"}, {"P L 0 2", "2400 1760", "2608 1760"}}, 3},
      {"the next wire begins after one ended on a pin", std::string(kBends) + kRepeats + kEndsOnPin,
       kPlaceR + "key F4\n" + c + pin + a + b + kThird + "key Esc\n",
       {{"P L 0 3", "2800 1104", "2400 1104", "2400 944"}, {"P L 0 3", "2400 1600", "2800 1600", "2800 2000"}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const ZandelRun run = RunWith(c.options, c.keys + kSave);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    const std::vector<std::string> records = Records("fix.ZDL");
    const std::string saved = Lines(records);
    for (const std::vector<std::string>& lines : c.present) EXPECT_TRUE(Has(records, lines)) << saved << run.errors;
    EXPECT_EQ(Wires(records), c.wires);
  }
}

// Two wires drawn with one F4 are two undo steps: after Esc each Ctrl-Z
// takes the newest wire left.
TEST(ZandelWireRepeats, EachWireIsItsOwnUndoStep) {
  const std::vector<std::string> first = {"P L 0 3", "2400 1600", "2800 1600", "2800 2000"};
  const std::vector<std::string> second = {"P L 0 2", "2400 1760", "2608 1760"};
  struct Case {
    int undos;
    bool first, second;
  };
  for (const Case& c : {Case{0, true, true}, Case{1, true, false}, Case{2, false, false}}) {
    SCOPED_TRACE(c.undos);
    TempDir dir;
    std::string script = "key F4\n" + Click(2400, 1600) + Click(2800, 2000) + kThird + Click(2400, 1760) +
                         Click(2608, 1760) + kThird + "key Esc\n";
    for (int i = 0; i < c.undos; ++i) script += kUndo;
    const ZandelRun run = RunWith(std::string(kBends) + kRepeats, script + kSave);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    const std::vector<std::string> records = Records("fix.ZDL");
    EXPECT_EQ(Has(records, first), c.first);
    EXPECT_EQ(Has(records, second), c.second);
    EXPECT_TRUE(Has(records, kWire));
    // The wire command, on for both wires, tells how to leave it.
    EXPECT_EQ(TraceLines(run, "message \"Pick Polyline point (Esc ends wiring):\"").size(), 3u);
  }
}

TEST(ZandelWireRepeats, WithoutTheOptionTheDesignedMessage) {
  TempDir dir;
  const ZandelRun run = RunWith(kBends, "key F4\n" + Click(2400, 1600) + Click(2800, 2000) + kThird + kSave);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "message \"Pick Polyline point:\"").size(), 1u);
  EXPECT_TRUE(TraceLines(run, "message \"Pick Polyline point (").empty());
}

// Screen repair: the rubber L turned twice by '/' shows as it would had it
// never been turned, and the finished wire leaves the screen a full
// redraw gives.
TEST(ZandelWireBends, TurningTheCornerLeavesNoPixelsBehind) {
  TempDir dir;
  const std::string start = "key F4\n" + Click(2400, 1600) + Move(2800, 2000);
  const ZandelRun plain = RunWith(kBends, start + "snapshot plain.png\n" + kAbort + kAbort);
  EXPECT_EQ(plain.status, kScriptExhausted) << plain.errors;
  const ZandelRun turned =
      RunWith(kBends, start + kSwitch + "snapshot turned.png\n" + Move(2700, 1900) + Move(2800, 2000) + kSwitch +
                          "snapshot back.png\n" + Click(2800, 2000) + kThird + kPointerAway + "snapshot drawn.png\n" +
                          "key F10\n" + kPointerAway + "snapshot redrawn.png\n");
  EXPECT_EQ(turned.status, kScriptExhausted) << turned.errors;
  EXPECT_FALSE(SameImage(LoadSnapshot("plain.png"), LoadSnapshot("turned.png")));
  EXPECT_TRUE(SameImage(LoadSnapshot("plain.png"), LoadSnapshot("back.png")));
  EXPECT_TRUE(SameImage(LoadSnapshot("drawn.png"), LoadSnapshot("redrawn.png")));
}

}  // namespace
