// The input script: every line kind parsed, bad lines refused with a reason,
// and the player feeding one device event per poll.
#include "platform/input_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/input_devices.h"

namespace {

// One expected parse; buttons is 1 (left) even for lines without a mouse button.
struct ParseCase {
  const char* line;
  ScriptOp op;
  int x, y;
  int buttons;
  std::vector<int> keys;
};

TEST(ScriptParse, LineKinds) {
  // A key word of one digit is that character ("key 5" gives 53), while two or more digits give a
  // code ("key 05" gives 5). Key and button names ignore case, a trailing carriage return is
  // dropped, UTF-8 text gives its code point (233), and type keeps every character after the one
  // separating space.
  const ParseCase cases[] = {
      {"", ScriptOp::None, 0, 0, 1, {}},
      {"   # a comment", ScriptOp::None, 0, 0, 1, {}},
      {"move 10 20", ScriptOp::Move, 10, 20, 1, {}},
      {"move 10 20\r", ScriptOp::Move, 10, 20, 1, {}},
      {"click 5 6", ScriptOp::Click, 5, 6, 1, {}},
      {"click 5 6 right", ScriptOp::Click, 5, 6, 2, {}},
      {"click 5 6 both", ScriptOp::Click, 5, 6, 3, {}},
      {"click 5 6 Middle", ScriptOp::Click, 5, 6, 4, {}},
      {"press -3 7 left", ScriptOp::Press, -3, 7, 1, {}},
      {"release 1 2", ScriptOp::Release, 1, 2, 1, {}},
      {"key 5", ScriptOp::Key, 0, 0, 1, {53}},  // a single character, not code 5
      {"key 13", ScriptOp::Key, 0, 0, 1, {13}},
      {"key 05", ScriptOp::Key, 0, 0, 1, {5}},
      {"key 331", ScriptOp::Key, 0, 0, 1, {331}},
      {"key Enter", ScriptOp::Key, 0, 0, 1, {13}},
      {"key esc", ScriptOp::Key, 0, 0, 1, {27}},
      {"key Up", ScriptOp::Key, 0, 0, 1, {328}},
      {"key PgDn", ScriptOp::Key, 0, 0, 1, {337}},
      {"key Del", ScriptOp::Key, 0, 0, 1, {339}},
      {"key F1", ScriptOp::Key, 0, 0, 1, {315}},
      {"key F10", ScriptOp::Key, 0, 0, 1, {324}},
      {"key F", ScriptOp::Key, 0, 0, 1, {'F'}},
      {"key  ", ScriptOp::Key, 0, 0, 1, {32}},
      {"key \xc3\xa9", ScriptOp::Key, 0, 0, 1, {233}},
      {"type ab c", ScriptOp::Type, 0, 0, 1, {'a', 'b', ' ', 'c'}},
      {"type  x ", ScriptOp::Type, 0, 0, 1, {' ', 'x', ' '}},
      {"type", ScriptOp::Type, 0, 0, 1, {}},
      {"joy 40 -30", ScriptOp::Joy, 40, -30, 1, {}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptLine line;
    std::string error;
    ASSERT_TRUE(ParseScriptLine(c.line, &line, &error)) << error;
    EXPECT_EQ(line.Op, c.op);
    EXPECT_EQ(line.X, c.x);
    EXPECT_EQ(line.Y, c.y);
    EXPECT_EQ(line.Buttons, c.buttons);
    EXPECT_EQ(line.Keys, c.keys);
  }
}

TEST(ScriptParse, JoyButtonsAndSnapshot) {
  ScriptLine line;
  std::string error;
  ASSERT_TRUE(ParseScriptLine("joy 0 0 both", &line, &error));
  // The joy button word "both" sets both buttons and "1" sets Joy1 alone.
  EXPECT_TRUE(line.Joy0 && line.Joy1);
  ASSERT_TRUE(ParseScriptLine("joy 0 0 1", &line, &error));
  EXPECT_FALSE(line.Joy0);
  EXPECT_TRUE(line.Joy1);
  // The snapshot file name is the rest of the line, spaces included, without the carriage return.
  ASSERT_TRUE(ParseScriptLine("snapshot out/first view.png\r", &line, &error));
  EXPECT_EQ(line.Op, ScriptOp::Snapshot);
  EXPECT_EQ(line.File, "out/first view.png");
}

TEST(ScriptParse, WheelNotchesAndKeysHeld) {
  const struct {
    const char* text;
    int x, y, steps, shift;
  } cases[] = {
      {"wheel 10 20 1", 10, 20, 1, 0},
      {"wheel 10 20 -3 ctrl", 10, 20, -3, ShiftFlagCtrl},
      {"wheel 0 0 127 Shift alt", 0, 0, 127, ShiftFlagLeftShift | ShiftFlagAlt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ScriptLine line;
    std::string error;
    ASSERT_TRUE(ParseScriptLine(c.text, &line, &error)) << error;
    EXPECT_EQ(line.Op, ScriptOp::Wheel);
    EXPECT_EQ(line.X, c.x);
    EXPECT_EQ(line.Y, c.y);
    EXPECT_EQ(line.Steps, c.steps);
    EXPECT_EQ(line.Shift, c.shift);
  }
}

TEST(ScriptParse, BadLinesSayWhy) {
  // A number out of range gets the same message as no number; key codes must lie in 1..511, and
  // characters beyond 255 have no key code.
  const std::pair<const char*, const char*> cases[] = {
      {"wiggle 1 2", "unknown command \"wiggle\""},
      {"move 1", "move: needs X and Y as whole numbers"},
      {"move 1 2 3", "move: too many words"},
      {"move 99999 1", "move: needs X and Y as whole numbers"},
      {"move 1x 2", "move: needs X and Y as whole numbers"},
      {"click 1 2 thumb", "click: the button is left, right, both or middle"},
      {"key", "key: needs a key"},
      {"key Shift", "key: unknown key \"Shift\""},
      {"key 512", "key: a key code is 1..511"},
      {"key 00", "key: a key code is 1..511"},
      {"key \xe2\x82\xac", "key: the character has no key code (beyond 255)"},
      {"type a\xe2\x82\xac", "type: a character has no key code (0 or beyond 255)"},
      {"joy 1 2 3", "joy: the button is 0, 1 or both"},
      {"snapshot", "snapshot: needs a file name"},
      {"wheel 1 2", "wheel: needs the notches, -127..127 and not 0, after X and Y"},
      {"wheel 1 2 0", "wheel: needs the notches, -127..127 and not 0, after X and Y"},
      {"wheel 1 2 128", "wheel: needs the notches, -127..127 and not 0, after X and Y"},
      {"wheel 1 2 1 meta", "wheel: the keys held are ctrl, shift or alt"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    ScriptLine line;
    std::string error;
    EXPECT_FALSE(ParseScriptLine(text, &line, &error));
    EXPECT_EQ(error, message);
  }
}

// Records what the mouse driver hands to its handler.
struct MouseCall {
  int condition, buttons, x, y;
  // The defaulted == lets EXPECT_EQ compare whole calls.
  bool operator==(const MouseCall&) const = default;
};
// The handler is a plain function, so what it records has to be global.
std::vector<MouseCall> mouseCalls;
int heldWithWheel = -1;  // the shift flags when the wheel last turned
void RecordMouse(int condition, int buttons, int x, int y) {
  mouseCalls.push_back({condition, buttons, x, y});
  // The shift flags are read inside the handler because the script holds them only for the wheel
  // turn.
  if (condition & MouseConditionWheel) heldWithWheel = KeyboardBiosShiftFlags();
}

class ScriptPlayerTest : public ::testing::Test {
 protected:
  // Devices are reset, the mouse ranges set to 0..1000 and the cursor put at (0,0), so script
  // coordinates arrive unchanged. Without these hooks the script's end and bad lines exit the
  // process, as the two death tests show.
  void SetUp() override {
    InputDevicesReset();
    MouseDriverSetRangeX(0, 1000);
    MouseDriverSetRangeY(0, 1000);
    MouseDriverSetPosition(0, 0);
    MouseDriverSetHandler(0xFF, RecordMouse);
    mouseCalls.clear();
    InputScriptHooks hooks;
    hooks.snapshot = [this](const std::string& file, std::string*) {
      snapshots.push_back(file);
      return true;
    };
    hooks.exhausted = [this] { exhausted = true; };
    hooks.bad_line = [this](const std::string& m) { badLines.push_back(m); };
    InputScriptSetHooks(hooks);
  }
  void TearDown() override {
    // Closing the script and clearing the hooks gives later tests the default behaviour again.
    InputScriptClose();
    InputScriptSetHooks({});
  }
  std::vector<std::string> snapshots, badLines;
  bool exhausted = false;
};

TEST_F(ScriptPlayerTest, ClickIsMovementPressRelease) {
  InputScriptOpenText("click 30 40\nclick 30 40 right\n", "s");
  // Each feed delivers exactly one mouse event: the first click moves from (0,0) to (30,40), then
  // presses and releases. One more feed after the last event reports the script exhausted.
  const MouseCall expected[] = {
      {MouseConditionMoved, 0, 30, 40},
      {MouseConditionLeftPressed, MouseButtonLeft, 30, 40},
      {MouseConditionLeftReleased, 0, 30, 40},
      // Already there: no movement before the second click.
      {MouseConditionRightPressed, MouseButtonRight, 30, 40},
      {MouseConditionRightReleased, 0, 30, 40},
  };
  for (const MouseCall& call : expected) {
    size_t before = mouseCalls.size();
    InputScriptFeedOne();  // one event per feed
    ASSERT_EQ(mouseCalls.size(), before + 1);
    EXPECT_EQ(mouseCalls.back(), call);
  }
  EXPECT_FALSE(exhausted);
  InputScriptFeedOne();
  EXPECT_TRUE(exhausted);
}

// A press that opens a pop-up puts the cursor on its first entry (service 4):
// the click's release happens there, as a real click's does, and does not
// move the mouse back.  An explicit release line names its own position.
TEST_F(ScriptPlayerTest, ClickReleasesWhereTheProgramPutTheMouse) {
  InputScriptOpenText("click 30 40\nrelease 30 40\n", "s");
  InputScriptFeedOne();
  InputScriptFeedOne();
  // The program moves the mouse while the button is down; the click's release is then reported at
  // (200,300). A release line with no button held only moves back to its own position.
  MouseDriverSetPosition(200, 300);
  InputScriptFeedOne();
  ASSERT_EQ(mouseCalls.size(), 3u);
  EXPECT_EQ(mouseCalls.back(), (MouseCall{MouseConditionLeftReleased, 0, 200, 300}));
  MouseDriverSetPosition(200, 300);
  InputScriptFeedOne();
  ASSERT_EQ(mouseCalls.size(), 4u);  // nothing was held: only the movement back
  EXPECT_EQ(mouseCalls.back(), (MouseCall{MouseConditionMoved, 0, 30, 40}));
}

TEST_F(ScriptPlayerTest, TypeFeedsOneKeyAtATime) {
  // Comment and blank lines take no feed; "type hi" gives two keys, one per feed, and Left gives
  // ASCII 0 with ScanLeft.
  InputScriptOpenText("# keys\n\ntype hi\nkey Left\n", "s");
  std::vector<std::pair<int, int>> keys;
  for (int i = 0; i < 3; ++i) {
    InputScriptFeedOne();
    ASSERT_TRUE(KeyboardBiosWaiting());
    BiosKey k = KeyboardBiosRead();
    EXPECT_FALSE(KeyboardBiosWaiting());  // never more than one at a time
    keys.push_back({k.Ascii, k.Scan});
  }
  EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{'h', 0}, {'i', 0}, {0, ScanLeft}}));
}

TEST_F(ScriptPlayerTest, DragKeepsTheButtonDown) {
  InputScriptOpenText("press 10 10\nmove 20 10\nrelease 20 10\n", "s");
  for (int i = 0; i < 3; ++i) InputScriptFeedOne();
  // The move while held carries button 1, and only the release drops it.
  ASSERT_EQ(mouseCalls.size(), 3u);  // the press away from the mouse: one report, moved and pressed
  EXPECT_EQ(mouseCalls[0], (MouseCall{MouseConditionMoved | MouseConditionLeftPressed, 1, 10, 10}));
  EXPECT_EQ(mouseCalls[1], (MouseCall{MouseConditionMoved, 1, 20, 10}));
  EXPECT_EQ(mouseCalls[2], (MouseCall{MouseConditionLeftReleased, 0, 20, 10}));
}

TEST_F(ScriptPlayerTest, WheelTurnsWhereTheMouseMovedWithTheKeysHeld) {
  InputScriptOpenText("wheel 30 40 -2 ctrl\n", "s");
  InputScriptFeedOne();
  // The first feed moves to (30,40), the second turns the wheel; the notches travel in the buttons
  // and are read with MouseWheelOfButtons, and the low byte shows no button held.
  InputScriptFeedOne();
  ASSERT_EQ(mouseCalls.size(), 2u);
  EXPECT_EQ(mouseCalls[0], (MouseCall{MouseConditionMoved, 0, 30, 40}));
  EXPECT_EQ(mouseCalls[1].condition, MouseConditionWheel);
  EXPECT_EQ(MouseWheelOfButtons(mouseCalls[1].buttons), -2);
  EXPECT_EQ(mouseCalls[1].buttons & 0xFF, 0);
  EXPECT_EQ(heldWithWheel, ShiftFlagCtrl);
  EXPECT_EQ(KeyboardBiosShiftFlags(), 0);  // held for the turn only
}

TEST_F(ScriptPlayerTest, JoyReadingHoldsUntilThePumpAfterItWasRead) {
  InputScriptOpenText("joy 50 -20 0\n", "s");
  InputScriptFeedOne();
  EXPECT_TRUE(JoystickBiosPending());
  // Joystick buttons read active low: button 0 pressed leaves only the button 1 bit set. Reading
  // the position clears the pending flag, and InputPump then returns the stick to centre with both
  // buttons released.
  EXPECT_EQ(JoystickBiosButtons(), kJoystickButton1Bit);  // button 0 low: pressed
  int x = 0, y = 0;
  JoystickBiosPosition(&x, &y);
  EXPECT_EQ(x, kJoystickRawCentre + 50);
  EXPECT_EQ(y, kJoystickRawCentre - 20);
  EXPECT_FALSE(JoystickBiosPending());
  InputPump();  // springs back
  JoystickBiosPosition(&x, &y);
  EXPECT_EQ(x, kJoystickRawCentre);
  EXPECT_EQ(JoystickBiosButtons(), kJoystickButton0Bit | kJoystickButton1Bit);
}

TEST_F(ScriptPlayerTest, SnapshotsAndBadLinesNameTheLine) {
  // A relative snapshot is named from where the script started, even after
  // the program has gone to another directory.
  const std::filesystem::path start = std::filesystem::current_path();
  InputScriptOpenText("snapshot a.png\nsnapshot /tmp/b.png\nbogus\nkey x\n", "demo.txt");
  // The directory changes before the feeds, yet a.png still resolves against the starting
  // directory.
  std::filesystem::current_path("/");
  InputScriptFeedOne();
  InputScriptFeedOne();
  std::filesystem::current_path(start);
  EXPECT_EQ(snapshots, (std::vector<std::string>{(start / "a.png").string(), "/tmp/b.png"}));
  // A bad line takes no feed of its own: the third feed reports "bogus" with its file and line
  // number, then goes on to queue "key x".
  InputScriptFeedOne();
  EXPECT_EQ(badLines, std::vector<std::string>{"demo.txt:3: unknown command \"bogus\""});
  EXPECT_TRUE(KeyboardBiosWaiting());
}

// A line without an end (a device given as the script) is not read
// without bound: past 1 MiB it is a bad line, and the script ends there.
TEST_F(ScriptPlayerTest, OverlongLineEndsTheScript) {
  // The second line is one space longer than 1 MiB and has no end: the second feed reports it and
  // the script stops. A line of exactly 1 MiB is still read.
  InputScriptOpenText("key x\n" + std::string((1 << 20) + 1, ' '), "long.txt");
  InputScriptFeedOne();
  EXPECT_TRUE(badLines.empty());
  InputScriptFeedOne();
  EXPECT_EQ(badLines, std::vector<std::string>{"long.txt:2: line too long"});
  EXPECT_FALSE(InputScriptActive());
  // The longest line taken is still a line.
  badLines.clear();
  InputScriptOpenText(std::string(1 << 20, ' ') + "\nkey y\n", "longest.txt");
  InputScriptFeedOne();
  EXPECT_TRUE(badLines.empty());
  EXPECT_TRUE(InputScriptActive());
}

TEST(ScriptOpen, MissingFileOrDirectoryIsAnError) {
  const std::pair<const char*, const char*> cases[] = {
      {"/nonexistent/script.txt", "cannot open input script /nonexistent/script.txt"},
      {"/", "cannot open input script /: it is a directory"},
  };
  for (const auto& [path, message] : cases) {
    std::string error;
    // A directory is told apart from a missing file, and a failed open leaves no script active.
    EXPECT_FALSE(InputScriptOpen(path, &error));
    EXPECT_EQ(error, message);
    EXPECT_FALSE(InputScriptActive());
  }
}

TEST(ScriptExhausted, EndsWithStatusThreeAndSaysSo) {
  // EXPECT_EXIT runs the block in a child process, so the default hook's exit with status 3 and
  // its message ends only the child.
  EXPECT_EXIT(
      {
        InputScriptOpenText("move 1 1\n", "short.txt");
        InputScriptFeedOne();
        InputScriptFeedOne();
      },
      ::testing::ExitedWithCode(3), "KELP_INPUT: input script short.txt exhausted");
}

TEST(ScriptBadLine, EndsWithStatusTwoByDefault) {
  // With the default hooks a bad line exits with status 2, its message giving the file name and
  // line number.
  EXPECT_EXIT(
      {
        InputScriptOpenText("move one two\n", "bad.txt");
        InputScriptFeedOne();
      },
      ::testing::ExitedWithCode(2), "KELP_INPUT: bad.txt:1: move: needs X and Y as whole numbers");
}

}  // namespace
