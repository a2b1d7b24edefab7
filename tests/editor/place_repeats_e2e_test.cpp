// A part placed hangs on the pointer again for the next copy
// (PlaceRepeats), and a bound key leaves a repeating command waiting with
// nothing begun for its own command (KeysSwitchTools); headless, each
// option on and off.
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

const char* const kRefused = "message \"Finish or abort the running command first.\"";

const char* const kAtPointer = "PlaceAtPointer TRUE\n";
const char* const kRepeats = "PlaceRepeats TRUE\n";
const char* const kWireRepeats = "WireRepeats TRUE\n";
const char* const kSwitch = "KeysSwitchTools TRUE\n";

// The saved records that start with `head`.
size_t Count(const std::vector<std::string>& records, const std::string& head) {
  return static_cast<size_t>(std::count_if(records.begin(), records.end(),
                                           [&](const std::string& r) { return r.rfind(head, 0) == 0; }));
}

bool Has(const std::vector<std::string>& records, const std::vector<std::string>& lines) {
  return std::search(records.begin(), records.end(), lines.begin(), lines.end()) != records.end();
}

std::string Message(const std::string& chip, const char* ending) {
  return "message \"Place \\\"" + chip + "\\\": click  r/R rotate  x/y mirror  " + ending + "\"";
}

const std::string kGnd = "key F5\ntype gnd\nkey Enter\n";
// A resistor's names left unshown.
const std::string kNoNames = "key n\nkey n\n";
const std::string kPlaceR = "key F5\ntype r\nkey Enter\n" + Click(2400, 1600) + kNoNames;
const std::string kWireAB = Click(2800, 1600) + Click(2800, 2000) + kThird;
const std::vector<std::string> kNewWire = {"P L 0 2", "2800 1600", "2800 2000"};

// One F5 and a click for each ground: every copy hangs turned as the first
// was, and is an undo step of its own.
TEST(ZandelPlaceRepeats, OneF5PlacesCopiesUntilEsc) {
  const std::string four = kGnd + "key r\n" + Click(2400, 1600) + Click(2600, 1600) + Click(2800, 1600) +
                           Click(3000, 1600) + "key Esc\n";
  struct Case {
    const char* name;
    std::string options, keys;
    size_t grounds;  // saved
    size_t ends;     // waits that told "Esc ends placing"
  };
  const std::vector<Case> cases = {
      {"four copies", std::string(kAtPointer) + kRepeats, four, 4, 4},
      {"four copies, one undone", std::string(kAtPointer) + kRepeats, four + kUndo, 3, 4},
      {"four copies, all undone", std::string(kAtPointer) + kRepeats, four + kUndo + kUndo + kUndo + kUndo, 0, 4},
      // Without the option the first click places one; the others find
      // no command running.
      {"without the option", kAtPointer, four, 1, 0},
      // The option works only with the part on the pointer: the
      // Transform menu's PlaceIt, then one ground.
      {"without PlaceAtPointer", kRepeats, kGnd + "click 160 207\n" + Click(2400, 1600) + Click(2600, 1600), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const ZandelRun run = RunWith(c.options, c.keys + kSave);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    const std::vector<std::string> records = Records("fix.ZDL");
    const std::string saved = Lines(records);
    EXPECT_EQ(Count(records, "L GND "), c.grounds) << saved;
    // Each copy turned a quarter right, as the first was.
    if (c.options.find(kAtPointer) != std::string::npos) {
      EXPECT_EQ(Count(records, "0 1 1 0"), c.grounds) << saved;
    }
    EXPECT_EQ(TraceLines(run, Message("GND", "Esc ends placing")).size(), c.ends);
    EXPECT_TRUE(TraceLines(run, "beep").empty());
  }
}

// A bound key while a repeating command waits with nothing begun: the
// command ends as Esc would end it and the key's own runs at once.  With
// something begun (a wire's first point, the first copy of a part) or the
// option off, the key is refused as in any running command.
TEST(ZandelKeysSwitchTools, BoundKeyLeavesTheWaitingRepeat) {
  const std::string repeats = std::string(kAtPointer) + kRepeats + kWireRepeats;
  struct Case {
    const char* name;
    std::string options, keys;
    size_t parts;                        // the saved resistors, the fixture's included
    std::vector<std::string> wire;       // a wire the saved file holds, or none
    bool wire_kept;                      // whether it does
    size_t refusals;
  };
  const std::vector<Case> cases = {
      {"F4 while the next R hangs starts a wire", repeats + kSwitch, kPlaceR + "key F4\n" + kWireAB + "key Esc\n", 2,
       kNewWire, true, 0},
      {"Ctrl-Z while wiring waits undoes that wire", repeats + kSwitch, "key F4\n" + kWireAB + kUndo, 1, kNewWire,
       false, 0},
      {"Ctrl-Z with a wire's point begun is refused", repeats + kSwitch,
       "key F4\n" + kWireAB + Click(2000, 2000) + kUndo + "key Esc\nkey Esc\n", 1, kNewWire, true, 1},
      {"F4 while the first R hangs is refused", repeats + kSwitch,
       "key F5\ntype r\nkey Enter\nkey F4\n" + Click(2400, 1600) + kNoNames + "key Esc\n", 2, kNewWire, false, 1},
      {"without the option F4 is refused", repeats, kPlaceR + "key F4\nkey Esc\n", 2, kNewWire, false, 1},
      {"without the option Ctrl-Z is refused", repeats, "key F4\n" + kWireAB + kUndo + "key Esc\n", 1, kNewWire,
       true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const ZandelRun run = RunWith(c.options, c.keys + kSave);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    const std::vector<std::string> records = Records("fix.ZDL");
    const std::string saved = Lines(records);
    // Saved at all: had a command stayed on, the save would be refused.
    EXPECT_TRUE(Has(records, kWire)) << saved;
    EXPECT_EQ(Count(records, "L R "), c.parts) << saved;
    EXPECT_EQ(Has(records, c.wire), c.wire_kept) << saved;
    EXPECT_EQ(TraceLines(run, kRefused).size(), c.refusals);
    // Only a refusal beeps (two tones).
    EXPECT_EQ(TraceLines(run, "beep").size(), 2 * c.refusals) << run.errors;
  }
}

// Screen repair: after F4 left the next copy of a part, the wire drawn and
// the wiring ended, the screen is the one a full redraw gives.
// A double click on a part while the wire command waits for the next
// wire opens the part's form (the first click had begun a wire, which
// goes); without the switch the two clicks stay the wire command's.
TEST(ZandelKeysSwitchTools, DoubleClickOnAPartLeavesWiringForItsForm) {
  const std::string on = std::string("DoubleClickEdit TRUE\nPickByBody TRUE\n") + kWireRepeats;
  struct Case {
    const char* name;
    std::string options;
    bool form;
  };
  const Case cases[] = {{"switching", on + kSwitch, true}, {"not switching", on, false}};
  for (const Case& c : cases) {
    TempDir dir;
    const ZandelRun run =
        RunWith(c.options, "key F4\n" + kWireAB + Click(1400, 800) + Click(1400, 800) + "key Esc\nkey Esc\n" + kSave);
    EXPECT_EQ(run.status, kScriptExhausted) << c.name << run.errors;
    EXPECT_EQ(TraceLines(run, "query \"Part properties\"").size(), c.form ? 1u : 0u) << c.name;
    EXPECT_TRUE(TraceLines(run, kRefused).empty()) << c.name;
    const std::vector<std::string> records = Records("fix.ZDL");
    EXPECT_TRUE(Has(records, kNewWire)) << c.name;
    EXPECT_EQ(Count(records, "P L"), 2u) << c.name;  // the fixture's wire and the new one
  }
}

TEST(ZandelKeysSwitchTools, ScreenAfterTheSwitchEqualsARedraw) {
  TempDir dir;
  const std::string options = std::string(kAtPointer) + kRepeats + kWireRepeats + kSwitch;
  const ZandelRun run = RunWith(options, kPlaceR + Move(2000, 2000) + "key F4\n" + kWireAB + "key Esc\n" +
                                             kPointerAway + "snapshot drawn.png\nkey F10\n" + kPointerAway +
                                             "snapshot redrawn.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_TRUE(SameImage(LoadSnapshot("drawn.png"), LoadSnapshot("redrawn.png")));
}

// The shipped bindings: Ctrl-Q leaves the editor (asking first), also
// from a repeating command waiting with nothing begun.
TEST(ZandelShippedBindings, CtrlQLeaves) {
  const std::string options = std::string(kAtPointer) + kRepeats + kWireRepeats + kSwitch;
  struct Case {
    std::string before, answers;
    std::vector<std::string> queries;
  };
  const std::vector<Case> cases = {
      {"", "key y\n", {TraceQuery("Exit ZANDEL", "Yes")}},
      {"key F4\n" + kWireAB, "key n\nkey y\n",
       {TraceQuery("Not all files are saved, save first?", "No"), TraceQuery("Exit ZANDEL", "Yes")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    TempDir dir;
    WriteFile("Zandel.cfg", "Mouse TRUE\nLibraries \"parts\"\n" + options);
    WriteFile("Zandel.BND", ReadFile(SHIPPED_BINDINGS));
    WriteFixture();
    const ZandelRun run =
        RunZandel({"fix.ZDL"}, ZandelSetup{std::string(kWholeArea) + c.before + "key 17\n" + c.answers});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(TraceLines(run, "query"), c.queries);
  }
}

}  // namespace
