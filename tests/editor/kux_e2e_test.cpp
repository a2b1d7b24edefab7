// The gestures of other schematic editors in the real editor, headless:
// EditPart's form (Ctrl-E and the double click), a Value asked at
// placement, a part picked by its body, the cursor left where a command
// ended, and lists lit from their first entry; each with its option on,
// and with it off the designed behaviour.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture_drawing.h"
#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

using namespace fixture;

constexpr int kScriptExhausted = 3;

// Ctrl keys and function keys only: bound keys win while a text is typed.
const char* const kBindings =
    "EditPart ^E 5\nSaveZDLFile ^S 19\nUndo ^Z 26\nModifyDelete ^D 4\nDrawWire F4 318\nDrawLibItem F5 319\n";
const char* const kEditPart = "key 05\n";
const char* const kSave = "key 19\nkey y\n";
const char* const kShowHide = "key 287\n";  // Alt-S

// The fixture's resistor R1 stands upright at (1400, 800): its pins end at
// (1400, 656) and (1400, 944), its body is the rectangle 32 units either
// side and 80 up and down.
const std::string kPinEnd = Click(1400, 656);
const std::string kBody = Click(1400, 800);

ZandelRun RunWith(const std::string& options, const std::string& script, const std::string& bindings = kBindings) {
  WriteFile("Zandel.cfg", "Mouse TRUE\nLibraries \"parts\"\n" + options);
  WriteFile("Zandel.BND", bindings);
  WriteFixture();
  return RunZandel({"fix.ZDL"}, ZandelSetup{std::string(kWholeArea) + script});
}

// The field lines of the saved fixture.
std::vector<std::string> FieldLines() {
  std::vector<std::string> fields;
  for (const std::string& line : Records("fix.ZDL"))
    if (line.rfind("F ", 0) == 0) fields.push_back(line);
  return fields;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct FormCase {
  const char* name;
  std::string options;
  std::string open;     // how the form is opened
  std::string keys;     // typed in the form
  std::vector<std::string> fields;  // the saved field lines
  std::string reference;            // the saved part record's first line
};

TEST(ZandelEditPart, FormRowsReachTheSavedFile) {
  const std::string part = "L R R1 V V 1290 800 1500 800";
  const std::vector<FormCase> cases = {
      // A part without a Value: the row starts marked shown.
      {"value typed, shown", "", kEditPart + kPinEnd + kSelect, "key Tab\ntype 4k7\nkey Enter\n",
       {"F 1400 992 0 1 Value 4k7"}, part},
      {"value typed, its mark turned off", "", kEditPart + kPinEnd + kSelect,
       "key Tab\ntype 4k7\n" + std::string(kShowHide) + kSelect, {"F 1400 800 0 0 Value 4k7"}, part},
      {"a footprint typed stays hidden", "", kEditPart + kPinEnd + kSelect, "key Tab\nkey Tab\ntype R_0805\nkey Enter\n",
       {"F 1400 800 0 0 Footprint R_0805"}, part},
      {"blanks, quotes, % and a Latin-1 letter kept", "", kEditPart + kPinEnd + kSelect,
       "key Tab\nkey Tab\ntype a \"b\" 5% \xc3\xa9\nkey Enter\n", {"F 1400 800 0 0 Footprint a \"b\" 5%25 \xe9"}, part},
      {"reference renamed and hidden", "", kEditPart + kPinEnd + kSelect,
       "key Backspace\ntype 9\n" + std::string(kShowHide) + kSelect, {}, "L R R9 V Hidden 1290 800 1500 800"},
      {"Esc cancels everything typed", "", kEditPart + kPinEnd + kSelect, "key Tab\ntype 4k7\nkey Esc\n", {}, part},
      {"Shift-Tab goes back to the last row", "", kEditPart + kPinEnd + kSelect, "key 271\ntype DS\nkey Enter\n",
       {"F 1400 800 0 0 Datasheet DS"}, part},
      {"a double click on the body opens it", "DoubleClickEdit TRUE\n", kBody + kBody, "key Tab\ntype 1k\nkey Enter\n",
       {"F 1400 992 0 1 Value 1k"}, part},
      {"a click inside the body picks the part", "PickByBody TRUE\n", kEditPart + kBody, "key Tab\ntype 2k2\nkey Enter\n",
       {"F 1400 992 0 1 Value 2k2"}, part},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const ZandelRun run = RunWith(c.options, c.open + c.keys + kSave);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_EQ(FieldLines(), c.fields);
    EXPECT_TRUE(Has(Records("fix.ZDL"), c.reference));
  }
}

TEST(ZandelEditPart, WithoutItsOptionADoubleClickOpensNothing) {
  TempDir dir;
  const ZandelRun run = RunWith("", kBody + kBody + "type 1k\nkey Enter\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_TRUE(TraceLines(run, "query \"Reference\"").empty());
  EXPECT_TRUE(TraceLines(run, "query \"Part properties\"").empty());
}

TEST(ZandelEditPart, ARowFullRefusesMoreAndSaysSo) {
  TempDir dir;
  const std::string typed(170, 'x');
  const ZandelRun run = RunWith("", kEditPart + kPinEnd + kSelect + "key Tab\ntype " + typed + "\nsnapshot full.png\nkey Enter\n" + kSave);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(FieldLines(), std::vector<std::string>{"F 1400 992 0 1 Value " + std::string(160, 'x')});
  // Ten refusals, one beep each.
  EXPECT_EQ(TraceLines(run, "beep 1000 100").size(), 10u);
}

TEST(ZandelEditPart, OneUndoTakesTheWholeFormBack) {
  TempDir dir;
  const ZandelRun run = RunWith("", kEditPart + kPinEnd + kSelect + "type X\nkey Tab\ntype 4k7\n" + kShowHide +
                                    "key Tab\ntype R_0805\nkey Enter\nkey 26\n" + kSave);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_TRUE(FieldLines().empty());
  EXPECT_TRUE(Has(Records("fix.ZDL"), "L R R1 V V 1290 800 1500 800"));
}

TEST(ZandelEditPart, InsideAnotherCommandItWaitsItsTurn) {
  TempDir dir;
  // Ctrl-E while a wire is being entered: refused, the wire goes on (Tab
  // ends it).
  const ZandelRun run = RunWith("", "key F4\n" + Click(1600, 1600) + kEditPart + Click(2000, 1600) + kThird + kSave);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "message \"Finish or abort the running command first.\"").size(), 1u);
  EXPECT_TRUE(Has(Records("fix.ZDL"), "1600 1600"));
  EXPECT_TRUE(TraceLines(run, "query \"Reference\"").empty());
}

// Placing a part of parts.lib at (2400, 800), its names not shown.  The
// library gives R no Value field, but offers 10k ("#VALUE"); TP neither.
std::string Place(const std::string& part) {
  return "key F5\ntype " + part + "\nkey Enter\nkey Enter\n" + Click(2400, 800) + "key n\nkey n\n";
}
const std::string kPlaceR = Place("r");

TEST(ZandelAskValue, AskedOnlyWithTheOptionOfferingTheLibrarysValue) {
  struct Case {
    const char* what;
    const char* options;
    std::string place;
    std::string answer;
    std::vector<std::string> fields;
  };
  const std::vector<Case> cases = {
      {"the offered value taken with Enter", "AskValue TRUE\n", kPlaceR, "key Enter\n", {"F 2400 992 0 1 Value 10k"}},
      {"the offered value replaced", "AskValue TRUE\n", kPlaceR, "key Backspace\nkey Backspace\nkey Backspace\ntype 22k\nkey Enter\n",
       {"F 2400 992 0 1 Value 22k"}},
      // As with a library's Value field, an emptied line takes what was offered.
      {"the offered value emptied", "AskValue TRUE\n", kPlaceR,
       "key Backspace\nkey Backspace\nkey Backspace\nkey Enter\n", {"F 2400 992 0 1 Value 10k"}},
      {"nothing offered, no answer: no field", "AskValue TRUE\n", Place("tp"), "key Enter\n", {}},
      {"nothing offered, an answer", "AskValue TRUE\n", Place("tp"), "type T1\nkey Enter\n", {"F 2400 912 0 1 Value T1"}},
      {"without the option nothing is asked", "", kPlaceR, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const ZandelRun run = RunWith(c.options, c.place + c.answer + kSave);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_EQ(TraceLines(run, "query \"Value:\"").size(), c.answer.empty() ? 0u : 1u);
    EXPECT_EQ(FieldLines(), c.fields);
  }
}

// A ground or supply symbol has no part name and its library offers no
// value: nothing is asked.  Were "Value:" asked, the X typed would become
// the value.
TEST(ZandelAskValue, NotAskedOfASymbolWithoutPartName) {
  TempDir dir;
  const ZandelRun run =
      RunWith("AskValue TRUE\n", "key F5\ntype gnd\nkey Enter\nkey Enter\n" + Click(2400, 800) + "type X\nkey Enter\n" + kSave);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_TRUE(TraceLines(run, "query \"Value:\"").empty());
  EXPECT_TRUE(FieldLines().empty());
  const std::vector<std::string> records = Records("fix.ZDL");
  EXPECT_NE(std::find_if(records.begin(), records.end(),
                         [](const std::string& r) { return r.rfind("L GND ", 0) == 0; }),
            records.end());
}

// A wire ended by clicking its last point twice, on a pin end: the two
// clicks are the wire's, with or without double clicks opening the form;
// nothing is refused, no form opens.
TEST(ZandelEditPart, ADoubleClickEndingAWireIsTheWires) {
  for (const char* options : {"DoubleClickEdit TRUE\n", ""}) {
    SCOPED_TRACE(options);
    TempDir dir;
    const ZandelRun run = RunWith(options, "key F4\n" + Click(1600, 656) + kPinEnd + kPinEnd + kSave);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_TRUE(TraceLines(run, "beep").empty());
    EXPECT_TRUE(TraceLines(run, "message \"Finish or abort").empty());
    const std::vector<std::string> records = Records("fix.ZDL");
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[0], "P L 0 2");
    EXPECT_EQ(records[1], "1600 656");
    EXPECT_EQ(records[2], "1408 656");  // the pin end, snapped to the grid
  }
}

TEST(ZandelPickByBody, AClickInsideThePartDeletesIt) {
  struct Case {
    const char* options;
    bool deleted;
  };
  for (const Case& c : {Case{"PickByBody TRUE\n", true}, Case{"", false}}) {
    SCOPED_TRACE(c.options);
    TempDir dir;
    // Without the option the click starts a rubber box, which the abort ends.
    const ZandelRun run = RunWith(c.options, "key 04\n" + kBody + kAbort + kSave);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_EQ(!Has(Records("fix.ZDL"), "L R R1 V V 1290 800 1500 800"), c.deleted);
  }
}

TEST(ZandelPickByBody, ACandidateWaitsLitNotErased) {
  TempDir dir;
  const ZandelRun run = RunWith("PickByBody TRUE\n", "key 04\n" + kPinEnd + "snapshot waiting.png\n" + kAbort + kAbort);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  // The resistor's body edge, drawn in the highlight colour, not erased.
  const RgbImage shot = LoadSnapshot("waiting.png");
  const unsigned edge = PixelAt(shot, 327 + (1368 - 2000) / 4, 246 + (800 - 1280) / 4);
  const unsigned background = PixelAt(shot, 327 + (1200 - 2000) / 4, 246 + (800 - 1280) / 4);
  EXPECT_NE(edge, background);
}

TEST(ZandelCursorStays, TheNextWireStartsWhereTheLastEnded) {
  struct Case {
    const char* options;
    const char* second_start;
  };
  // The second wire's first point is taken with Enter where the cursor is:
  // where the first wire ended, or (without the option) the window's
  // centre, where the command began, snapped.
  for (const Case& c : {Case{"CursorStays TRUE\n", "2400 1600"}, Case{"", "1968 1248"}}) {
    SCOPED_TRACE(c.options);
    TempDir dir;
    const ZandelRun run = RunWith(c.options, "key F4\n" + Click(2000, 1600) + Click(2400, 1600) + kThird + "key F4\n" +
                                             kSelect + Click(2400, 2000) + kThird + kSave);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    // The newest object comes first.
    const std::vector<std::string> records = Records("fix.ZDL");
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[0], "P L 0 2");
    EXPECT_EQ(records[1], c.second_start);
  }
}

TEST(ZandelListFromFirst, EnterChoosesTheFirstRowWhateverLiesUnderTheCursor) {
  struct Case {
    const char* options;
    const char* chosen;
  };
  for (const Case& c : {Case{"ListFromFirst TRUE\n", "CONN2"}, Case{"", nullptr}}) {
    SCOPED_TRACE(c.options);
    TempDir dir;
    const ZandelRun run = RunWith(c.options, "key F5\ntype CONN*\nkey Enter\nkey Enter\nkey Esc\nkey Esc\n");
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    const std::vector<std::string> lists = TraceLines(run, "list ");
    ASSERT_FALSE(lists.empty());
    if (c.chosen)
      EXPECT_NE(lists.front().find(std::string("\"") + c.chosen), std::string::npos) << lists.front();
    else
      EXPECT_EQ(lists.front().find("\"CONN2"), std::string::npos) << lists.front();
  }
}

}  // namespace

namespace {

// QuickPlace: a part placed the quick way, with the last part name (which
// the next placement offers) emptied first unless it is the session's first.
std::string QuickPlace(const std::string& part, int x, bool first, bool multi = false) {
  return "key F5\n" + std::string(first ? "" : "key Esc\n") + "type " + part + "\nkey Enter\n" +
         (multi ? "key Enter\n" : "") + "key Enter\n" + Click(x, 1600);
}

// The first five words of the saved part records (chip, part name, its
// two shown marks) in the file's order, the newest first.
std::vector<std::string> PartHeads() {
  std::vector<std::string> heads;
  for (const std::string& line : Records("fix.ZDL")) {
    if (line.rfind("L ", 0) != 0) continue;
    size_t end = 0;
    for (int word = 0; word < 5 && end != std::string::npos; ++word) end = line.find(' ', end + 1);
    heads.push_back(line.substr(0, end));
  }
  return heads;
}

TEST(ZandelQuickPlace, NamesNumberedAsAnnotationWouldWithoutAQuestion) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> heads;  // newest first; the fixture's R1 last
    std::string options = "";
  };
  // Without AskValue the parts here have no Value: the chip name shows in
  // its place (the first "H"; "Hidden" when it does not show).
  const std::string r1 = "L R R1 V V";
  const std::vector<Case> cases = {
      {"a resistor after the fixture's R1", QuickPlace("r", 2400, true), {"L R R2 H H", r1}},
      {"a resistor with its value: the chip name hidden", QuickPlace("r", 2400, true) + "key Enter\n",
       {"L R R2 Hidden H", r1}, "AskValue TRUE\n"},
      {"two resistors, then a capacitor",
       QuickPlace("r", 2000, true) + QuickPlace("r", 2400, false) + QuickPlace("c", 2800, false),
       {"L C C1 H H", "L R R3 H H", "L R R2 H H", r1}},
      {"a ground and a power flag stay without a name",
       QuickPlace("gnd", 2000, true) + QuickPlace("pwr_flag", 2400, false),
       {"L PWR_FLAG _NONAME_ Hidden H", "L GND _NONAME_ Hidden H", r1}},
      // The second op-amp is offered the unit that fills U1.
      {"two units of one chip, then a third op-amp",
       QuickPlace("lm358", 2000, true, true) + QuickPlace("lm358", 2400, false, true) +
           QuickPlace("lm358", 2800, false, true),
       {"L LM358 U2~(1) H H", "L LM358 U1~(2) H H", "L LM358 U1~(1) H H", r1}},
      {"a connector", QuickPlace("conn2", 2400, true), {"L CONN2 J1 H H", r1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const ZandelRun run = RunWith("QuickPlace TRUE\nLibraries \"parts,logic\"\n" + c.options, c.script + kSave);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_EQ(PartHeads(), c.heads);
    EXPECT_TRUE(TraceLines(run, "query \"Display").empty());
    EXPECT_TRUE(TraceLines(run, "query \"Part name:\"").empty());
    EXPECT_TRUE(TraceLines(run, "query \"Horizonal?\"").empty());
    EXPECT_TRUE(TraceLines(run, "beep").empty());
  }
}

// Without the option the names are asked as before: the same keys answer
// the questions instead of placing the next part.
TEST(ZandelQuickPlace, WithoutTheOptionTheNamesAreAsked) {
  TempDir dir;
  const ZandelRun run = RunWith("", QuickPlace("r", 2400, true) + "key n\nkey y\nkey Enter\nkey y\n" + Click(2400, 1700) + kSave);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query \"Display chip name?\"").size(), 1u);
  EXPECT_EQ(TraceLines(run, "query \"Display part name?\"").size(), 1u);
  EXPECT_EQ(TraceLines(run, "query \"Part name:\""), std::vector<std::string>{"query \"Part name:\" \"R\""});
}

// The texts go beside the part, clear of it: a resistor upright has its
// name and value to its right, one turned has them above and below.
TEST(ZandelQuickPlace, TheNameAndValueStandClearOfThePart) {
  struct Case {
    const char* what;
    std::string turn;  // the Transform menu's clicks before PlaceIt
    bool beside;
  };
  for (const Case& c : {Case{"upright", "", true}, Case{"turned", "click 160 231\n", false}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const ZandelRun run = RunWith("QuickPlace TRUE\nAskValue TRUE\n", "key F5\ntype r\nkey Enter\n" + c.turn +
                                                                          "click 160 207\n" + Click(2400, 1600) +
                                                                          "key Enter\n" + kSave);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    std::vector<std::string> records = Records("fix.ZDL");
    ASSERT_GE(records.size(), 4u);
    int chip_x = 0, chip_y = 0, name_x = 0, name_y = 0, x = 0, y = 0, value_x = 0, value_y = 0;
    ASSERT_EQ(std::sscanf(records[0].c_str(), "L R R2 Hidden H %d %d %d %d", &chip_x, &chip_y, &name_x, &name_y), 4)
        << records[0];
    ASSERT_EQ(std::sscanf(records[1].c_str(), "1 %d %d", &x, &y), 2) << records[1];
    ASSERT_EQ(std::sscanf(records[4].c_str(), "F %d %d 0 1 Value 10k", &value_x, &value_y), 2) << records[4];
    // The body and pins reach 144 units along the resistor, 32 across.
    if (c.beside) {
      EXPECT_GT(name_x, x + 32);
      EXPECT_GT(value_x, x + 32);
      EXPECT_LT(name_y, value_y);
    } else {
      EXPECT_EQ(name_x, x);
      EXPECT_LT(name_y, y - 32);
      EXPECT_GT(value_y, y + 32);
    }
  }
}

}  // namespace

// WireEndsOnPin: a wire of three clicks, the last one twice.  With the
// option, the second click on a connection (the fixture's wire from
// (1600, 1280) to (2400, 1280), or the pin end (2400, 944) of a resistor
// placed at (2400, 800)) ends the wire there; elsewhere, or without the
// option, the wire goes on to the third point.
TEST(ZandelWireEndsOnPin, AClickOnAConnectionEndsTheWire) {
  struct Case {
    const char* name;
    const char* options;
    std::string before;
    int points[3][2];
    std::vector<std::string> wire;
  };
  const char* const on = "WireEndsOnPin TRUE\n";
  const std::vector<Case> cases = {
      {"on another wire's middle", on, "", {{2000, 1600}, {2000, 1280}, {2400, 1280}}, {"P L 0 2", "2000 1600", "2000 1280"}},
      {"on another wire's end", on, "", {{1600, 1600}, {1600, 1280}, {1200, 1280}}, {"P L 0 2", "1600 1600", "1600 1280"}},
      {"on a pin end", on, kPlaceR, {{2000, 944}, {2400, 944}, {2400, 1104}}, {"P L 0 2", "2000 944", "2400 944"}},
      {"on nothing: the wire goes on", on, "", {{2000, 1600}, {2000, 1440}, {2400, 1440}},
       {"P L 0 3", "2000 1600", "2000 1440", "2400 1440"}},
      {"without the option, on a wire", "", "", {{2000, 1600}, {2000, 1280}, {2400, 1280}},
       {"P L 0 3", "2000 1600", "2000 1280", "2400 1280"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string script = c.before + "key F4\n";
    for (int k : {0, 1, 2, 2}) script += Click(c.points[k][0], c.points[k][1]);
    const ZandelRun run = RunWith(c.options, script + kSave);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    const std::vector<std::string> records = Records("fix.ZDL");
    bool found = false;
    for (size_t i = 0; i + c.wire.size() <= records.size() && !found; ++i)
      found = std::equal(c.wire.begin(), c.wire.end(), records.begin() + static_cast<std::ptrdiff_t>(i));
    EXPECT_TRUE(found);
  }
}

namespace {

// PlaceAtPointer: no Transform menu; r, R, x and y turn the part that hangs
// on the pointer.  Each case is placed both ways, through the menu with the
// option off and by keys with it on, at (2400, 1600) with its names left
// unshown: the saved files are the same.
TEST(ZandelPlaceAtPointer, KeysTurnThePartAsTheMenuDoes) {
  // The Transform menu's rows on the left half of the screen.
  const std::string place_it = "click 160 207\n", rotate_r = "click 160 231\n", rotate_l = "click 160 243\n",
                    mirror_x = "click 160 255\n", mirror_y = "click 160 267\n";
  struct Case {
    const char* name;
    const char* part;
    std::string menu;       // the menu's clicks before PlaceIt
    std::string keys;       // the keys in the wait for the position
    const char* transform;  // the saved part's matrix
    std::string bindings = kBindings;
    std::vector<std::string> messages = {};  // after the wait's own
  };
  const std::vector<Case> cases = {
      {"R turned right", "r", rotate_r, "key r\n", "0 1 1 0"},
      {"CONN2 mirrored in x", "conn2", mirror_x, "key x\n", "-1 0 0 -1"},
      {"R turned left, then mirrored in y", "r", rotate_l + mirror_y, "key R\n" + Move(2000, 2000) + "key y\n",
       "0 1 -1 0"},
      {"R turned right four times: upright again", "r", rotate_r + rotate_r + rotate_r + rotate_r,
       "key r\nkey r\nkey r\nkey r\n", "1 0 0 -1"},
      // A bound key in the wait follows the rule of nested commands, and
      // the part keeps its turn over it.
      {"a bound key between two turns", "r", rotate_r + rotate_r, "key r\nkey F5\nkey r\n", "-1 0 0 1", kBindings,
       {"message \"Finish or abort the running command first.\""}},
      // Bound letters: the wait serves its own keys first.
      {"x bound to Undo still mirrors", "conn2", mirror_x, "key x\n", "-1 0 0 -1",
       std::string(kBindings) + "Undo x 120\nRedo r 114\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string ask = "key F5\ntype " + std::string(c.part) + "\nkey Enter\n";
    const std::string rest = Click(2400, 1600) + "key n\nkey n\n" + kSave;
    std::vector<std::string> by_menu, by_keys;
    {
      TempDir dir;
      const ZandelRun run = RunWith("", ask + c.menu + place_it + rest, c.bindings);
      EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
      by_menu = Records("fix.ZDL");
    }
    {
      TempDir dir;
      const ZandelRun run = RunWith("PlaceAtPointer TRUE\n", ask + c.keys + rest, c.bindings);
      EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
      by_keys = Records("fix.ZDL");
      EXPECT_TRUE(TraceLines(run, "menu \"Transform\"").empty());
      // The wait tells its keys, and nothing else speaks but what the case expects.
      const std::string chip = c.part == std::string("r") ? "R" : "CONN2";
      std::vector<std::string> messages = {"message \"Select first window corner\"", "message \"Place \\\"" + chip +
                                           "\\\": click  r/R rotate  x/y mirror  Esc cancel\""};
      messages.insert(messages.end(), c.messages.begin(), c.messages.end());
      EXPECT_EQ(TraceLines(run, "message"), messages);
    }
    EXPECT_EQ(by_keys, by_menu);
    // The newest part's records: its head, its place, its matrix.
    ASSERT_GE(by_keys.size(), 3u);
    EXPECT_EQ(by_keys[1].substr(0, 12), "1 2400 1600 ");
    EXPECT_EQ(by_keys[2], c.transform);
  }
}

// Esc, Space or the right button in the wait: nothing is placed, and the
// drawing is saved as it was read.
TEST(ZandelPlaceAtPointer, CancelledInTheWaitLeavesTheDrawing) {
  for (const char* cancel : {"key Esc\n", "key Space\n", "click 400 300 right\n"}) {
    SCOPED_TRACE(cancel);
    TempDir dir;
    const ZandelRun run =
        RunWith("PlaceAtPointer TRUE\n", "key F5\ntype r\nkey Enter\nkey r\nkey x\n" + std::string(cancel) + kSave);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_EQ(Records("fix.ZDL"), Join({kWire, kEndDot, kDot, kText, kPart}));
  }
}

}  // namespace
