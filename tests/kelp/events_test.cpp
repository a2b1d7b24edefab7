// EventGet and friends driven by input scripts: event codes, positions, key
// codes and where the cursor ends up.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "input_fixture.h"
#include "kelp/hotkeys.h"
#include "kelp/image_save.h"
#include "kelp/keyboard.h"
#include "kelp/message.h"
#include "platform/trace.h"
#include "platform/clock.h"
#include "platform/input_devices.h"

namespace {

struct Expected {
  int code, a, b;          // b is not checked for key events
  int cursorX, cursorY;    // CursorX, CursorY afterwards
};

struct FlowCase {
  const char* name;
  const char* script;
  int startX, startY;
  std::vector<Expected> events;
};

constexpr int X0 = 320, Y0 = 240;

const FlowCase kFlows[] = {
    {"digit 5 is a key", "key 5", X0, Y0, {{EventKey, 53, 0, X0, Y0}}},
    {"digit 8 moves 12 up", "key 8", X0, Y0, {{EventMoved, X0, Y0 - 12, X0, Y0 - 12}}},
    {"digits move on the keypad layout",
     "type 1234",
     X0,
     Y0,
     {{EventMoved, X0 - 12, Y0 + 12, X0 - 12, Y0 + 12},
      {EventMoved, X0 - 12, Y0 + 24, X0 - 12, Y0 + 24},
      {EventMoved, X0, Y0 + 36, X0, Y0 + 36},
      {EventMoved, X0 - 12, Y0 + 36, X0 - 12, Y0 + 36}}},
    {"digits 6 7 9", "type 679", X0, Y0,
     {{EventMoved, X0 + 12, Y0, X0 + 12, Y0},
      {EventMoved, X0, Y0 - 12, X0, Y0 - 12},
      {EventMoved, X0 + 12, Y0 - 24, X0 + 12, Y0 - 24}}},
    {"arrows and the corner keys move one pixel",
     "key Up\nkey Right\nkey Home\nkey PgDn\nkey PgUp\nkey End\nkey Down\nkey Left",
     X0,
     Y0,
     {{EventMoved, X0, Y0 - 1, X0, Y0 - 1},
      {EventMoved, X0 + 1, Y0 - 1, X0 + 1, Y0 - 1},
      {EventMoved, X0, Y0 - 2, X0, Y0 - 2},
      {EventMoved, X0 + 1, Y0 - 1, X0 + 1, Y0 - 1},
      {EventMoved, X0 + 2, Y0 - 2, X0 + 2, Y0 - 2},
      {EventMoved, X0 + 1, Y0 - 1, X0 + 1, Y0 - 1},
      {EventMoved, X0 + 1, Y0, X0 + 1, Y0},
      {EventMoved, X0, Y0, X0, Y0}}},
    {"Enter, line feed, Space and Tab are buttons",
     "key Enter\nkey 10\nkey Space\nkey Tab",
     X0,
     Y0,
     {{EventSelect, X0, Y0, X0, Y0},
      {EventSelect, X0, Y0, X0, Y0},
      {EventAbort, X0, Y0, X0, Y0},
      {EventThird, X0, Y0, X0, Y0}}},
    {"other keys come back with their codes",
     "key Esc\nkey F1\nkey F10\nkey Ins\nkey Del\nkey Backspace\nkey A",
     X0,
     Y0,
     {{EventKey, 27, 0, X0, Y0},
      {EventKey, 315, 0, X0, Y0},
      {EventKey, 324, 0, X0, Y0},
      {EventKey, 338, 0, X0, Y0},
      {EventKey, 339, 0, X0, Y0},
      {EventKey, 8, 0, X0, Y0},
      {EventKey, 'A', 0, X0, Y0}}},
    {"a click moves the cursor there, then selects",
     "click 100 50",
     X0,
     Y0,
     {{EventMoved, 100, 50, 100, 50}, {EventSelect, 100, 50, 100, 50}}},
    {"a press elsewhere selects without moving the cursor",
     "press 100 50",
     X0,
     Y0,
     {{EventSelect, 100, 50, X0, Y0}}},
    {"right, both and middle buttons",
     // Showing the cursor puts the mouse back under it, so the releases happen there.
     "press 10 10 right\nrelease 320 240\npress 20 20 both\nrelease 320 240\npress 30 30 middle",
     X0,
     Y0,
     {{EventAbort, 10, 10, X0, Y0}, {EventThird, 20, 20, X0, Y0}, {EventThird, 30, 30, X0, Y0}}},
    {"the mouse is clamped to the screen although its range is 1000",
     "move 900 700\nmove 990 10",
     X0,
     Y0,
     {{EventMoved, 639, 479, 639, 479}, {EventMoved, 639, 10, 639, 10}}},
    {"keyboard moves are clamped at the edges",
     "key 7\nkey Left\nkey 3",
     5,
     5,
     // Left at the edge is still a move, to where the cursor already is.
     {{EventMoved, 0, 0, 0, 0}, {EventMoved, 0, 0, 0, 0}, {EventMoved, 12, 12, 12, 12}}},
    {"a key after a click is not flushed away by the debounce",
     "click 40 40\nkey x",
     X0,
     Y0,
     {{EventMoved, 40, 40, 40, 40}, {EventSelect, 40, 40, 40, 40}, {EventKey, 'x', 0, 40, 40}}},
};

class EventFlow : public InputTest, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(EventFlow, EventsCodesAndCursor) {
  const FlowCase& c = GetParam();
  CursorX = c.startX;
  CursorY = c.startY;
  Play(c.script);
  for (size_t i = 0; i < c.events.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    const Expected& e = c.events[i];
    int a = -1, b = -1;
    ASSERT_EQ(EventGet(&a, &b), e.code);
    EXPECT_EQ(a, e.a);
    if (e.code != EventKey) {
      EXPECT_EQ(b, e.b);
    }
    EXPECT_EQ(CursorX, e.cursorX);
    EXPECT_EQ(CursorY, e.cursorY);
    EXPECT_FALSE(CursorIsVisible());  // hidden whenever EventGet returns
  }
  int a = 0, b = 0;
  EXPECT_THROW(EventGet(&a, &b), ScriptEnded);  // nothing more: it waits
}

INSTANTIATE_TEST_SUITE_P(Script, EventFlow, ::testing::ValuesIn(kFlows),
                         [](const ::testing::TestParamInfo<FlowCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                           return name;
                         });

struct RawCase {
  const char* script;
  int key;
};

TEST_F(InputTest, RawKeysGiveEveryKeyAsEvent5) {
  const RawCase cases[] = {{"key Left", 331}, {"key Right", 333}, {"key Enter", 13}, {"key 8", '8'},
                           {"key Space", 32}, {"key Tab", 9},     {"key Up", 328}};
  KeyboardSetRaw(true);
  for (const RawCase& c : cases) {
    SCOPED_TRACE(c.script);
    Play(c.script);
    int a = 0, b = 0;
    EXPECT_EQ(EventGet(&a, &b), EventKey);
    EXPECT_EQ(a, c.key);
    EXPECT_EQ(CursorX, kCentreX);
    EXPECT_EQ(CursorY, kCentreY);
  }
}

// A turn of the wheel is a movement to the pointer, also where the cursor
// is already; EventWheelTurn tells its notches and the keys held, and the
// toolkit's serving gets it with the cursor put away.
TEST_F(InputTest, WheelTurnComesBackAsAMoveWithItsNotches) {
  static std::vector<WheelTurnStruct> served;
  served.clear();
  EventSetWheelServe([](const WheelTurnStruct& turn) {
    EXPECT_FALSE(CursorIsVisible());
    served.push_back(turn);
  });
  Play("wheel 100 120 2 shift\nwheel 100 120 -1\nmove 50 60\n");
  int a = 0, b = 0;
  ASSERT_EQ(EventGet(&a, &b), EventMoved);  // the movement to the pointer
  EXPECT_EQ(EventWheelTurn().Steps, 0);
  ASSERT_EQ(EventGet(&a, &b), EventMoved);
  EXPECT_EQ(a, 100);
  EXPECT_EQ(b, 120);
  EXPECT_EQ(EventWheelTurn().Steps, 2);
  EXPECT_EQ(EventWheelTurn().Shift, ShiftFlagLeftShift);
  ASSERT_EQ(EventGet(&a, &b), EventMoved);  // no movement: still an event
  EXPECT_EQ(EventWheelTurn().Steps, -1);
  EXPECT_EQ(EventWheelTurn().Shift, 0);
  ASSERT_EQ(EventGet(&a, &b), EventMoved);
  EXPECT_EQ(EventWheelTurn().Steps, 0);
  ASSERT_EQ(served.size(), 2u);
  EXPECT_EQ(served[0].Steps, 2);
  EXPECT_EQ(served[0].X, 100);
  EXPECT_EQ(served[1].Y, 120);
  EventSetWheelServe(nullptr);
}

TEST_F(InputTest, ExtendedOnlyKeysNeedTheATKeyboard) {
  // F11 (scan 0x85) exists only for the extended keyboard service.
  Play("key 389\nkey x");
  int a = 0, b = 0;
  EXPECT_EQ(EventGet(&a, &b), EventKey);
  EXPECT_EQ(a, 'x');  // the standard service dropped F11

  KeyboardSetAT(true);
  Play("key 389");
  EXPECT_EQ(EventGet(&a, &b), EventKey);
  EXPECT_EQ(a, 389);
}

TEST_F(InputTest, GreyCursorKeysMoveLikeTheKeypadOnes) {
  InputSetDevices(InputKeyboard);
  for (bool at : {false, true}) {
    KeyboardSetAT(at);
    KeyboardBiosPut({0xE0, ScanUp});  // the grey Up key
    KeyTranslation t = KeyTranslate();
    EXPECT_EQ(t.Code, EventMoved);
    EXPECT_EQ(t.Dy, -1);
    EXPECT_EQ(KeyLast(), KeyUp);
    KeyboardBiosPut({0xE0, 0});  // the character 224 itself
    EXPECT_EQ(KeyTranslate().Code, EventKey);
    EXPECT_EQ(KeyLast(), 224);
  }
}

std::vector<std::string> hotKeyCalls;
void FirstHandler(int key) { hotKeyCalls.push_back("first " + std::to_string(key)); }
void SecondHandler(int key) { hotKeyCalls.push_back("second " + std::to_string(key)); }

int savedImages = 0;
bool allowAsync = false;

TEST_F(InputTest, HotKeyAddedTwiceRunsOnlyTheFirstAndStillReturnsTheKey) {
  hotKeyCalls.clear();
  ASSERT_TRUE(HotKeyAdd('z', FirstHandler));
  ASSERT_TRUE(HotKeyAdd('z', SecondHandler));
  ASSERT_TRUE(HotKeyAdd('8', nullptr));  // taken even without a handler: no longer a move
  Play("key z\nkey 8");
  int a = 0, b = 0;
  EXPECT_EQ(EventGet(&a, &b), EventKey);
  EXPECT_EQ(a, 'z');
  EXPECT_EQ(EventGet(&a, &b), EventKey);
  EXPECT_EQ(a, '8');
  EXPECT_EQ(CursorY, kCentreY);
  EXPECT_EQ(hotKeyCalls, std::vector<std::string>{"first 122"});
}

TEST_F(InputTest, HotKeysWaitWhileImagesAreSaved) {
  struct GateCase {
    int images;
    bool async;
    bool dispatched;
  };
  const GateCase cases[] = {{0, false, true}, {1, false, false}, {1, true, true}, {14, true, true},
                            {15, true, false}};
  HotKeySetImageState([] { return savedImages; }, [] { return allowAsync; });
  ASSERT_TRUE(HotKeyAdd(KeyF1, FirstHandler));
  for (const GateCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.images) + (c.async ? " async" : ""));
    savedImages = c.images;
    allowAsync = c.async;
    hotKeyCalls.clear();
    EXPECT_EQ(HotKeysSuspended(), !c.dispatched);
    Play("key F1");
    int a = 0, b = 0;
    EXPECT_EQ(EventGet(&a, &b), EventKey);  // a plain key when not dispatched
    EXPECT_EQ(a, KeyF1);
    EXPECT_EQ(hotKeyCalls.size(), c.dispatched ? 1u : 0u);
  }
  HotKeySetImageState(nullptr, nullptr);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// One stack: a push, a pop, and the deepest fill at which a hot key still runs.
struct StackFill {
  const char* name;
  void (*push)();
  void (*pop)();
  int lastWithRoom;
};

TEST_F(InputTest, HotKeysRunOnlyWhileEveryStackHasRoomForOneMoreCommand) {
  const StackFill stacks[] = {
      {"text settings", TextSettingsPush, TextSettingsPop, kTextSettingsStackSize - kNestingRoom.TextSettings},
      {"viewports", ViewportPush, ViewportPop, kViewportStackSize - kNestingRoom.Viewports},
      {"cursor", CursorPush, CursorPop, kCursorMaxPushes - kNestingRoom.CursorPushes},
      {"images", [] { ++savedImages; }, [] { --savedImages; }, 14},
  };
  const std::string trace = ::testing::TempDir() + "kelp_hotkey_room_trace.txt";
  HotKeySetImageState([] { return savedImages; }, [] { return true; });
  ASSERT_TRUE(HotKeyAdd(KeyF1, FirstHandler));
  savedImages = 0;
  for (const StackFill& s : stacks) {
    for (int depth : {s.lastWithRoom, s.lastWithRoom + 1}) {
      SCOPED_TRACE(std::string(s.name) + " " + std::to_string(depth));
      std::remove(trace.c_str());
      TraceSetFile(trace);
      hotKeyCalls.clear();
      for (int i = 0; i < depth; ++i) s.push();
      const bool room = depth == s.lastWithRoom;
      EXPECT_EQ(HotKeyRoomToNest(), room);
      EXPECT_EQ(HotKeysSuspended(), !room);
      Play("key F1");
      int a = 0, b = 0;
      EXPECT_EQ(EventGet(&a, &b), EventKey);
      EXPECT_EQ(a, KeyF1);
      for (int i = 0; i < depth; ++i) s.pop();
      TraceSetFile("");
      EXPECT_EQ(hotKeyCalls.size(), room ? 1u : 0u);
      // Refused: the key is taken, and the user hears why nothing happened.
      EXPECT_EQ(ReadFile(trace), room ? "" : "beep 1400 100\nbeep 400 100\n");
    }
  }
  HotKeySetImageState(nullptr, nullptr);
}

// The repeats of a held key that wait while its refusal beeps go with it;
// the next other key stays.
TEST_F(InputTest, RefusedHotKeyTakesItsWaitingRepeatsWithIt) {
  ASSERT_TRUE(HotKeyAdd(KeyF1, FirstHandler));
  hotKeyCalls.clear();
  for (int i = 0; i < kTextSettingsStackSize - kNestingRoom.TextSettings + 1; ++i) TextSettingsPush();
  InputSetDevices(InputKeyboard);
  for (int i = 0; i < 5; ++i) KeyboardBiosPut(BiosKeyOfCode(KeyF1));
  KeyboardBiosPut(BiosKeyOfCode('c'));
  KeyboardBiosPut(BiosKeyOfCode(KeyF1));
  int a = 0, b = 0;
  EXPECT_EQ(EventGet(&a, &b), EventKey);
  EXPECT_EQ(a, KeyF1);
  EXPECT_EQ(EventGet(&a, &b), EventKey);
  EXPECT_EQ(a, 'c');
  EXPECT_EQ(EventGet(&a, &b), EventKey);
  EXPECT_EQ(a, KeyF1);
  EXPECT_FALSE(KeyboardBiosWaiting());
  while (TextSettingsDepth() > 0) TextSettingsPop();
  EXPECT_TRUE(hotKeyCalls.empty());
}

// A nested command starts without what the waiting one set up for its wait
// (raw keys, idle hook, status message: it may show its own over it, and one
// it leaves shown is erased), and the waiting one gets all of it back.
bool nestedSawRaw = true, nestedSawIdle = true;
void OuterIdle() {}

TEST_F(InputTest, NestedCommandStartsWithoutTheWaitingOnesSetUp) {
  struct Case {
    const char* name;
    void (*command)(int);
  };
  const Case cases[] = {
      {"balanced",
       [](int) {
         nestedSawRaw = KeyboardIsRaw();
         nestedSawIdle = EventGetIdleHandler() != nullptr;
         MessageDraw("inner", ColorYellow, ColorYellow);
         MessageErase();
       }},
      {"left shown", [](int) { MessageDraw("inner", ColorYellow, ColorYellow); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageDraw("outer", ColorYellow, ColorYellow);
    KeyboardSetRaw(true);
    EventSetIdleHandler(OuterIdle);
    const int images = ImageDepth();
    HotKeyRunNested(c.command, 0);
    EXPECT_TRUE(MessageShown());
    EXPECT_EQ(ImageDepth(), images);
    EXPECT_TRUE(KeyboardIsRaw());
    EXPECT_EQ(EventGetIdleHandler(), OuterIdle);
    MessageErase();
    EXPECT_FALSE(MessageShown());
    EXPECT_EQ(ImageDepth(), images - 1);
    KeyboardSetRaw(false);
    EventSetIdleHandler(nullptr);
  }
  EXPECT_FALSE(nestedSawRaw);
  EXPECT_FALSE(nestedSawIdle);
}

// A nested command may redraw the screen under the waiting one's message
// (RedrawAll in the middle of a wire): the message is drawn again, and its
// erase still gives back what it covered.
TEST_F(InputTest, MessageOfTheWaitingCommandOutlivesARedrawInANestedOne) {
  ViewportSet(0, 0, ScreenMaxX, ScreenMaxY);
  // The box and its shadow: 8 rows of text, 3 below it, 8 of shadow.
  auto corner = [] {
    std::vector<unsigned> pixels;
    for (int y = 0; y < 19; ++y)
      for (int x = 0; x < 120; ++x) pixels.push_back(bgi::getpixel(x, y));
    return pixels;
  };
  ColorSet(ColorGreen, 1);
  bgi::bar(0, 0, ScreenMaxX, ScreenMaxY);
  const std::vector<unsigned> before = corner();
  MessageDraw("Pick Polyline point:", ColorYellow, ColorBlue);
  const std::vector<unsigned> shown = corner();
  ASSERT_NE(shown, before);
  HotKeyRunNested([](int) { bgi::cleardevice(); }, 0);
  EXPECT_EQ(corner(), shown);
  MessageErase();
  EXPECT_EQ(corner(), before);
}

// Keys a wait serves itself are not dispatched while it lasts; a command
// nested in that wait, and the wait after it, see the whole table again.
bool nestedDispatchedR = false;
TEST_F(InputTest, KeysOfTheWaitComeBackPlainButNotInANestedCommand) {
  hotKeyCalls.clear();
  ASSERT_TRUE(HotKeyAdd('r', FirstHandler));
  ASSERT_TRUE(HotKeyAdd(KeyF1, FirstHandler));
  {
    const int own[] = {'r', 'x'};
    const HotKeyWaitKeys wait(own, 2);
    EXPECT_FALSE(HotKeyDispatch('r'));
    EXPECT_TRUE(HotKeyDispatch(KeyF1));
    HotKeyRunNested([](int) { nestedDispatchedR = HotKeyDispatch('r'); }, 0);
    EXPECT_FALSE(HotKeyDispatch('r'));
  }
  EXPECT_TRUE(nestedDispatchedR);
  EXPECT_TRUE(HotKeyDispatch('r'));
  EXPECT_EQ(hotKeyCalls, (std::vector<std::string>{"first 315", "first 114", "first 114"}));
}

TEST_F(InputTest, HotKeyTableHoldsFifty) {
  for (int i = 0; i < kHotKeyTableSize; ++i) ASSERT_TRUE(HotKeyAdd(1000 + i, nullptr)) << i;
  EXPECT_FALSE(HotKeyAdd(2000, FirstHandler));
  EXPECT_FALSE(HotKeyDispatch(2000));
  EXPECT_TRUE(HotKeyDispatch(1049));
}

TEST_F(InputTest, PushedKeyComesFirstWithoutPollingTheDevices) {
  Play("key a");
  EventPushKey(510);
  int a = 0, b = 0;
  EXPECT_EQ(EventGet(&a, &b), EventKey);
  EXPECT_EQ(a, 510);
  EXPECT_EQ(EventGet(&a, &b), EventKey);
  EXPECT_EQ(a, 'a');
}

// A poll takes a key handed back as its read; left waiting, the key kept
// the devices from being read, and a poll loop (a blinking pick) never ended.
TEST_F(InputTest, PollButtonTakesAPushedKey) {
  for (const auto& [pushed, code] : {std::pair{510, EventNone}, std::pair{int{KeyEnter}, EventSelect},
                                     std::pair{int{KeySpace}, EventAbort}}) {
    SCOPED_TRACE(pushed);
    Play("key Enter");
    EventPushKey(pushed);
    EXPECT_EQ(EventPollButton(), code);
    EXPECT_EQ(KeyPushedBack(), -1);
    EXPECT_EQ(EventPollButton(), EventSelect);  // then the devices are read again
    InputFlush();
  }
}

int idleCalls = 0;
std::vector<std::vector<int>> filtered;

TEST_F(InputTest, IdleHandlerAndWindowFilterSeeEveryEvent) {
  idleCalls = 0;
  filtered.clear();
  EventSetIdleHandler([] { ++idleCalls; });
  EventSetWindowFilter([](int event, int x, int y) {
    filtered.push_back({event, x, y});
    return true;  // handled or not, the caller still gets the event
  });
  Play("press 100 50\nkey 8");
  int a = 0, b = 0;
  EXPECT_EQ(EventGet(&a, &b), EventSelect);
  EXPECT_EQ(EventGet(&a, &b), EventMoved);
  EXPECT_EQ(idleCalls, 2);
  // The filter is handed the cursor position, not the press position.
  EXPECT_EQ(filtered, (std::vector<std::vector<int>>{{1, kCentreX, kCentreY}, {4, kCentreX, kCentreY - 12}}));
}

TEST_F(InputTest, ButtonsDebounceForAQuarterSecondWithTheMouseOn) {
  Play("press 10 10", InputKeyboard | InputMouse);
  uint64_t before = ClockMillis();
  int a = 0, b = 0;
  EXPECT_EQ(EventGet(&a, &b), EventSelect);
  EXPECT_EQ(ClockMillis() - before, static_cast<uint64_t>(kEventDebounceMs));

  Play("key Enter", InputKeyboard);  // mouse off: no wait
  before = ClockMillis();
  EXPECT_EQ(EventGet(&a, &b), EventSelect);
  EXPECT_EQ(ClockMillis(), before);
}

TEST_F(InputTest, WaitButtonSkipsMovesAndKeys) {
  Play("key x\nkey 8\nmove 5 5\nkey Tab");
  int x = 0, y = 0;
  EXPECT_EQ(EventWaitButton(&x, &y), EventThird);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
}

TEST_F(InputTest, PollButtonLooksOnceWithoutTheCursor) {
  struct PollCase {
    const char* script;
    int code;
  };
  const PollCase cases[] = {
      {"press 10 10 right", EventAbort}, {"press 10 10 both", EventThird}, {"move 20 20", EventNone},
      {"key Enter", EventSelect},        {"key 10", EventSelect},          {"key Space", EventAbort},
      {"key x", EventNone},              {"key Up", EventNone},
  };
  for (const PollCase& c : cases) {
    SCOPED_TRACE(c.script);
    Play(std::string(c.script) + "\nkey y");
    EXPECT_EQ(EventPollButton(), c.code);
    EXPECT_FALSE(CursorIsVisible());
    // The polled event was consumed whole: the next one is the following line.
    int a = 0, b = 0;
    EXPECT_EQ(EventGet(&a, &b), EventKey);
    EXPECT_EQ(a, 'y');
    InputFlush();
    MouseDriverReport(0, 0, 0);  // buttons up for the next case
    MouseFlush();
  }
}

// Script lines for a device that is off are passed over: the lines after them
// still arrive.  Polled a bounded number of times, so that a player stuck on
// such a line fails here instead of waiting for ever.
TEST_F(InputTest, LinesForADeviceThatIsOffDoNotStopTheScript) {
  const char* const scripts[] = {"joy 40 0 0\nkey x", "joy 0 0 both\nkey x", "move 10 10\npress 10 10\nkey x"};
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    Play(script, InputKeyboard);
    int code = EventNone, a = 0, b = 0;
    for (int poll = 0; poll < 100 && code == EventNone; ++poll) code = EventPoll(&a, &b);
    EXPECT_EQ(code, EventKey);
    EXPECT_EQ(a, 'x');
    EXPECT_EQ(CursorX, kCentreX);
    EXPECT_EQ(CursorY, kCentreY);
  }
}

TEST_F(InputTest, FlushDropsQueuedKeysAndMouseEvents) {
  InputSetDevices(InputKeyboard | InputMouse);
  KeyboardBiosPut({'a', 0});
  KeyboardBiosPut({0, ScanUp});
  MouseEventHandler(MouseConditionMoved, 0, 5, 5);
  InputFlush();
  EXPECT_FALSE(KeyWaiting());
  EXPECT_TRUE(MouseQueueEmpty());
}

TEST_F(InputTest, MouseInitMessages) {
  MouseSetRange(0);
  EXPECT_STREQ(InputSetDevices(InputMouse), "MouseInit: Mouse range was not initialized by graphic driver.");
  InputSetDevices(0);
  MouseSetRange(kMouseRangeBgi);
  EXPECT_EQ(InputSetDevices(InputMouse), nullptr);
  EXPECT_STREQ(MouseInit(16), "MouseInit: Mouse already initialized, ignored.");
  InputSetDevices(0);
  EXPECT_FALSE(MouseIsInitialized());
}

TEST_F(InputTest, MouseDriverFollowsTheCursorMovedByKeys) {
  Play("key 6\nkey Enter");
  int a = 0, b = 0;
  EXPECT_EQ(EventGet(&a, &b), EventMoved);
  EXPECT_EQ(EventGet(&a, &b), EventSelect);  // shows the cursor at the new place first
  int x = 0, y = 0, buttons = 0;
  MouseDriverGetState(&x, &y, &buttons);
  EXPECT_EQ(x, kCentreX + 12);
  EXPECT_EQ(y, kCentreY);
}

}  // namespace
