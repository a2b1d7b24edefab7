// Queries answered by mouse and by keys, the list's scroll strip, the line
// editor's keys, history and limit, and the joystick calibration's boxes.
#include "kelp/queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "kelp/graphics.h"
#include "kelp/line_edit.h"
#include "platform/graph_screen.h"
#include "platform/input_script.h"
#include "toolkit_fixture.h"

namespace {

using QueriesTest = ToolkitTest;

CursorShape Arrow() {
  CursorShape s;
  s.Kind = CursorArrow;
  return s;
}

// "Hello there" at the screen's centre: box (244, 194)-(394, 284), the
// button (279, 244)-(358, 264).
TEST_F(QueriesTest, ContinueEndsOnlyOnItsButtonOrTheLetterC) {
  struct Case {
    const char* script;
    std::vector<std::string> beeps;  // before the query line
  };
  const Case cases[] = {
      {"key Enter\n", {}},
      {"click 300 250\n", {}},
      {"click 10 10 right\nkey C\n", {"beep 1000 100", "beep 300 200"}},
      {"click 10 10\nkey x\nkey c\n", {"beep 1000 100", "beep 300 200"}},
      {"key Space\nclick 358 264\n", {"beep 1000 100", "beep 300 200"}},
  };
  const CursorShape arrow = Arrow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::filesystem::remove(dir_ / "trace");
    const std::vector<uint8_t> before = Screen();
    Play(c.script);
    QueryContinue("Hello there", ColorBlue, ColorWhite, ColorBlack, ColorYellow, 4, &arrow, PlaceScreenCentre);
    Drain();
    std::vector<std::string> expected = c.beeps;
    expected.push_back("query \"Hello there\" \"Continue\"");
    EXPECT_EQ(Trace(), expected);
    EXPECT_EQ(Screen(), before);
    EXPECT_EQ(QueryDepth(), 0);
    EXPECT_EQ(CursorDepth(), 0);
  }
}

// A message wider than the screen is shown whole: in rows broken at
// blanks (a path too long for a row at a '/', and begun on the row it
// starts in), each centred, in a box that grows a row height per row and
// stays on the screen.  Short messages keep their one-row box (above).
// Here 3 rows of at most 76 characters: box (10, 182)-(628, 296), the rows'
// tops at 202, 214 and 226, the button below them from y 256.
TEST_F(QueriesTest, ALongMessageIsShownWholeInRowsWithinTheScreen) {
  const std::string text =
      "Warning: part U7 of /home/user/projects/a_rather_deep_directory_tree/for_the_board/"
      "power_supply_main_revision_3.ZDL names chip LM7805_TO220 in no loaded library; it is drawn as a box";
  const std::vector<std::string> rows = {
      "Warning: part U7 of /home/user/projects/a_rather_deep_directory_tree/",
      "for_the_board/power_supply_main_revision_3.ZDL names chip LM7805_TO220 in no",
      "loaded library; it is drawn as a box"};
  const int frameWidth = 4, x1 = 10, y1 = 182, x2 = 628, buttonTop = 256;
  std::vector<uint8_t> shown;
  InputScriptHooks hooks = InputScriptGetHooks();
  hooks.snapshot = [&shown](const std::string&, std::string*) {
    shown = Screen();
    return true;
  };
  InputScriptSetHooks(hooks);
  const std::vector<uint8_t> before = Screen();
  Play("snapshot shown.png\nkey c\n");
  const CursorShape arrow = Arrow();  // at the button's centre, below the text
  QueryContinue(text.c_str(), ColorBlue, ColorWhite, ColorBlack, ColorYellow, frameWidth, &arrow, PlaceScreenCentre);
  Drain();
  EXPECT_EQ(Trace(), std::vector<std::string>{"query \"" + text + "\" \"Continue\""});
  EXPECT_EQ(Screen(), before);
  ASSERT_EQ(shown.size(), before.size());

  const int width = GraphScreen()->width;
  auto at = [&](const std::vector<uint8_t>& screen, int x, int y) { return screen[static_cast<size_t>(y * width + x)]; };
  // Nothing drawn on the frame's margin at either side of the screen.
  for (int y = 0; y <= ScreenMaxY; ++y) {
    for (int x : {0, frameWidth - 1, ScreenMaxX - frameWidth + 1, static_cast<int>(ScreenMaxX)}) {
      ASSERT_EQ(at(shown, x, y), at(before, x, y)) << x << "," << y;
    }
  }
  // The box is where it is said to be: its background at both ends.
  const uint8_t back = at(shown, x1 + 2, y1 + 2);
  EXPECT_EQ(at(shown, x2 - 2, buttonTop - 4), back);
  // The text: runs of pixel rows with something other than the background
  // between the box's top and the button's frame, one run per row of text, each
  // as wide as its row and centred.
  std::vector<std::pair<int, int>> bands;  // first and last y
  std::vector<std::pair<int, int>> extents;  // least and greatest x
  for (int y = y1 + 1; y < buttonTop - frameWidth; ++y) {
    int least = x2, greatest = x1;
    for (int x = x1 + 1; x < x2; ++x) {
      if (at(shown, x, y) == back) continue;
      least = std::min(least, x);
      greatest = std::max(greatest, x);
    }
    if (least > greatest) continue;
    if (bands.empty() || bands.back().second != y - 1) {
      bands.push_back({y, y});
      extents.push_back({least, greatest});
    }
    bands.back().second = y;
    extents.back() = {std::min(extents.back().first, least), std::max(extents.back().second, greatest)};
  }
  ASSERT_EQ(bands.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i]);
    EXPECT_GE(bands[i].first, 202 + 12 * static_cast<int>(i));
    EXPECT_LT(bands[i].second, 202 + 12 * static_cast<int>(i) + 10);
    const int textWidth = 8 * static_cast<int>(rows[i].size());
    EXPECT_NEAR(extents[i].second - extents[i].first + 1, textWidth, 8);
    EXPECT_NEAR((extents[i].first + extents[i].second) / 2, (x1 + x2) / 2, 4);
  }
}

// "Quit?": box (229, 194)-(409, 284); Yes (249..299), No (339..389), y 244..264.
TEST_F(QueriesTest, YesNoByKeysAtOnceOrByTheButtonUnderTheCursor) {
  struct Case {
    const char* script;
    int answer;
    int beeps;
  };
  const Case cases[] = {
      {"key N\n", 0, 0},          {"key n\n", 0, 0},          {"key y\n", 1, 0},       {"key Y\n", 1, 0},
      {"key Enter\n", 1, 0},      {"click 364 254\n", 0, 0},  {"click 250 244\n", 1, 0},
      {"click 319 220\nkey Space\nkey n\n", 0, 2},
  };
  const CursorShape arrow = Arrow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::filesystem::remove(dir_ / "trace");
    Play(c.script);
    EXPECT_EQ(QueryYesNo("Quit?", ColorBlue, ColorWhite, ColorBlack, ColorYellow, 4, &arrow, PlaceScreenCentre),
              c.answer);
    Drain();
    const std::vector<std::string> trace = Trace();
    ASSERT_EQ(trace.size(), static_cast<size_t>(2 * c.beeps + 1));
    EXPECT_EQ(trace.back(), std::string("query \"Quit?\" \"") + (c.answer ? "Yes" : "No") + "\"");
  }
}

TEST_F(QueriesTest, StringEditingKeysAndTheLengthLimit) {
  struct Case {
    const char* initial;
    int maxLength;
    const char* script;
    const char* result;
    std::vector<std::string> beeps;
  };
  const Case cases[] = {
      {"abc", 30, "type de\nkey Enter\n", "abcde", {}},
      {"abc", 30, "key Esc\ntype x\nkey Enter\n", "x", {}},
      // Overwrite replaces under the caret, and at the end it appends.
      {"ab", 30, "key Ins\ntype cd\nkey Left\nkey Left\ntype X\nkey Enter\n", "abXd", {}},
      {"abc", 30, "key Home\nkey Del\nkey End\nkey Backspace\nkey Enter\n", "b", {}},
      {"", 30, "key Left\nkey Right\nkey Backspace\nkey Del\nkey Enter\n", "",
       {"beep 1000 100", "beep 1000 100", "beep 1000 100", "beep 1000 100"}},
      {"a", 30, "key F1\nkey Enter\n", "a", {"beep 1000 100", "beep 500 200"}},
      {"", 30, "key Up\nkey Down\nkey Enter\n", "", {"beep 1000 100", "beep 1000 100"}},
      // One character over the limit leaves maxLength - 1.
      {"", 5, "type abcdef\nkey Enter\n", "abcd", {"beep 1000 100"}},
      {"abcdefgh", 5, "key Enter\n", "abcd", {"beep 1000 100"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    LineEditReset();
    std::filesystem::remove(dir_ / "trace");
    char buffer[64];
    std::strcpy(buffer, c.initial);
    Play(c.script);
    QueryString("Your name:", buffer, c.maxLength, ColorBlue, ColorWhite, ColorBlack, 4, PlaceScreenCentre);
    Drain();
    EXPECT_STREQ(buffer, c.result);
    std::vector<std::string> expected = c.beeps;
    expected.push_back(std::string("query \"Your name:\" \"") + c.result + "\"");
    EXPECT_EQ(Trace(), expected);
  }

  // Overwrite mode is kept from one edit to the next.
  LineEditReset();
  char buffer[64] = "ab";
  Play("key Ins\nkey Enter\n");
  QueryString("Your name:", buffer, 30, ColorBlue, ColorWhite, ColorBlack, 4, PlaceScreenCentre);
  Drain();
  EXPECT_FALSE(EditInsertMode());
  Play("type x\nkey Left\ntype y\nkey Enter\n");
  QueryString("Your name:", buffer, 30, ColorBlue, ColorWhite, ColorBlack, 4, PlaceScreenCentre);
  Drain();
  EXPECT_STREQ(buffer, "aby");
}

// With the offered text replaced: the first character typed takes the
// place of the whole text; any other key first keeps it for editing.
// Off, the same keys append (the first rows of the table above).
TEST_F(QueriesTest, AFirstCharacterReplacesTheOfferedTextWhenAsked) {
  struct Case {
    bool replace;
    const char* initial;
    const char* script;
    const char* result;
  };
  const Case cases[] = {
      {true, "R1", "type R7\nkey Enter\n", "R7"},
      {false, "R1", "type R7\nkey Enter\n", "R1R7"},
      {true, "10k", "key Enter\n", "10k"},
      {true, "10k", "key Backspace\ntype 2\nkey Enter\n", "102"},
      {true, "10k", "key Left\ntype x\nkey Enter\n", "10xk"},
      {true, "10k", "key Home\ntype 4\nkey Enter\n", "410k"},
      {true, "10k", "key Esc\ntype 1\nkey Enter\n", "1"},
      // Only the first key decides: later characters append to the new text.
      {true, ".ZDL", "type ab\nkey Left\ntype c\nkey Enter\n", "acb"},
      {true, "", "type ab\nkey Enter\n", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.initial) + " / " + c.script);
    LineEditReset();
    LineEditSetReplaceOffered(c.replace);
    char buffer[64];
    std::strcpy(buffer, c.initial);
    Play(c.script);
    QueryString("Value:", buffer, 30, ColorBlue, ColorWhite, ColorBlack, 4, PlaceScreenCentre);
    Drain();
    EXPECT_STREQ(buffer, c.result);
  }
  LineEditSetReplaceOffered(false);
}

TEST_F(QueriesTest, HistoryKeepsTenLinesAndWrapsBothWays) {
  auto edit = [](const std::string& script) {
    char buffer[81] = "";
    Play(script);
    LineEdit(20, 20, buffer, 80, 30, ColorLookup(ColorYellow, 0), ColorLookup(ColorBlack, 1));
    Drain();
    return std::string(buffer);
  };
  for (const char* line : {"one", "two", "three"}) edit(std::string("type ") + line + "\nkey Enter\n");
  EXPECT_EQ(edit("key Up\nkey Enter\n"), "three");
  // The history is now three, three, two, one: the fifth Up wraps to the newest.
  EXPECT_EQ(edit("key Up\nkey Up\nkey Up\nkey Up\nkey Up\nkey Enter\n"), "three");
  EXPECT_EQ(edit("key Down\nkey Enter\n"), "one");
  // Now one, three, three, three, two, one: Down goes back to the newer entry.
  EXPECT_EQ(edit("key Up\nkey Up\nkey Down\nkey Enter\n"), "one");
  for (int i = 1; i <= 11; ++i) edit("type line " + std::to_string(i) + "\nkey Enter\n");
  EXPECT_EQ(EditHistoryCount(), 10);
  EXPECT_STREQ(EditHistoryEntry(0), "line 11");
  EXPECT_STREQ(EditHistoryEntry(9), "line 2");
  EXPECT_EQ(edit("key Down\nkey Enter\n"), "line 2");
}

TEST_F(QueriesTest, KeysTranslateByTheEditorTable) {
  struct Case {
    int key, code;
  };
  const Case cases[] = {
      {KeyLeft, 256}, {KeyRight, 257}, {KeyUp, 258},  {KeyDown, 259},        {KeyEnter, 260}, {KeyLineFeed, 260},
      {KeyDel, 261},  {KeyIns, 262},   {KeyBackspace, 263}, {KeyEsc, 264},  {KeyHome, 265},  {KeyEnd, 266},
      {510, 510},     {' ', ' '},      {'~', '~'},    {'A', 'A'},           {KeyTab, 511},   {127, 511},
      {KeyF1, 511},   {KeyPgUp, 511},  {200, 511},
  };
  for (const Case& c : cases) EXPECT_EQ(LineEditTranslate(c.key), c.code) << c.key;
}

const char* const kItems[] = {"Item 01", "Item 02", "Item 03", "Item 04", "Item 05", "Item 06", "Item 07", "Item 08",
                              "Item 09", "Item 10", "Item 11", "Item 12", "Item 13", "Item 14", "Item 15", "Item 16",
                              "Item 17", "Item 18", "Item 19", "Item 20", "Item 21", "Item 22", "Item 23", "Item 24",
                              "Item 25", "Item 26", "Item 27", "Item 28", "Item 29", "Item 30"};

// 30 items, 10 rows: box (283, 171)-(355, 307), strip x 268..282, rows from y 179.
TEST_F(QueriesTest, ListScrollsByItsStripAndChoosesByMouseOrKeys) {
  struct Case {
    const char* script;
    int result;
    const char* traced;  // null: none
  };
  const Case cases[] = {
      // The middle of the strip shows items 15 to 24; the first row is then item 15.
      {"click 275 239\nclick 300 183\n", 15, "\"Item 16\""},
      {"click 275 171\nclick 300 183\n", 0, "\"Item 01\""},
      {"click 300 195\n", 1, "\"Item 02\""},
      // The cursor starts at the box's centre, on row 5; "2" moves a row down.
      {"key Enter\n", 5, "\"Item 06\""},
      {"key 2\nkey Enter\n", 6, "\"Item 07\""},
      {"click 275 239\nclick 300 183 right\n", -1, nullptr},
  };
  const CursorShape arrow = Arrow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::filesystem::remove(dir_ / "trace");
    const std::vector<uint8_t> before = Screen();
    Play(c.script);
    EXPECT_EQ(QueryList("Pick", kItems, 0, 30, 10, ColorBlue, ColorWhite, ColorBlack, ColorYellow, 4, &arrow,
                        PlaceScreenCentre),
              c.result);
    Drain();
    EXPECT_EQ(Trace(), (std::vector<std::string>{std::string("list \"Pick\" ") + (c.traced ? c.traced : "none")}));
    EXPECT_EQ(Screen(), before);  // box and title box both put back
    EXPECT_EQ(ImageDepth(), 0);
  }
}

// A long list: "Part 000000" onwards, 30 rows shown.  Its box is (267, 51)-
// (371, 427), the strip x 252..266, rows from y 59; the cursor starts at
// (319, 239), the top pixel of row 15.  Red text, so that the thumb (red)
// stands out from the strip (dark red).
struct LongList {
  explicit LongList(int count) {
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "Part %06d", i);
      names.emplace_back(name);
    }
    for (const std::string& n : names) items.push_back(n.c_str());
  }
  int Run() const {
    const CursorShape arrow = Arrow();
    return QueryList("Parts", items.data(), 0, static_cast<int>(items.size()), kRows, ColorBlue, ColorWhite,
                     ColorRed, ColorYellow, 4, &arrow, PlaceScreenCentre);
  }
  static constexpr int kRows = 30, kY1 = 51, kY2 = 427, kStripX = 259;
  std::vector<std::string> names;
  std::vector<const char*> items;
};

std::string Repeat(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

TEST_F(QueriesTest, LongListScrollsByPagesRowsAndEnds) {
  const LongList list(100000);
  struct Case {
    std::string script;
    int result;
  };
  const Case cases[] = {
      // End shows the last 30 items; 14 rows down is the last one.
      {"key End\n" + Repeat("key 2\n", 14) + "key Enter\n", 99999},
      {"key End\nkey Enter\n", 99970 + 15},
      // PgDn n times shows item n x 30 first; past the end it stays on the last page.
      {"key PgDn\nkey Enter\n", 30 + 15},
      {Repeat("key PgDn\n", 7) + "key Enter\n", 7 * 30 + 15},
      {"key End\nkey PgDn\nkey Enter\n", 99970 + 15},
      {"key End\nkey PgUp\nkey Enter\n", 99940 + 15},
      {"key PgDn\nkey PgDn\nkey PgUp\nkey Enter\n", 30 + 15},
      {"key PgUp\nkey Enter\n", 15},
      {"key PgDn\nkey End\nkey Home\nkey Enter\n", 15},
      // "8" 15 times reaches the top row: Up goes on by one row at a time, as
      // does "8"; at the start of the list the cursor leaves the list.
      {"key PgDn\nkey PgDn\n" + Repeat("key 8\n", 15) + "key Up\nkey Enter\n", 59},
      {"key PgDn\nkey PgDn\n" + Repeat("key 8\n", 15) + "key Up\nkey Up\nkey Up\nkey Enter\n", 57},
      {"key PgDn\n" + Repeat("key 8\n", 16) + "key Enter\n", 29},
      {Repeat("key 8\n", 16) + "key 2\nkey Enter\n", 0},
      // "2" 15 times goes one row past the last one shown; Down, a pixel at a
      // time, scrolls one more row when it leaves the last row.
      {Repeat("key 2\n", 15) + "key Enter\n", 30},
      {Repeat("key 2\n", 15) + Repeat("key Down\n", 11) + "key Enter\n", 30},
      {Repeat("key 2\n", 15) + Repeat("key Down\n", 12) + "key Enter\n", 31},
      // Clicks in the strip work as before: the middle shows item 50,000 first.
      {"click 259 239\nkey PgDn\nmove 300 65\nkey Enter\n", 50030},
      {"click 259 239\nclick 300 65\n", 50000},
      {"key End\nclick 259 51\nclick 300 65\n", 0},
      {"key PgDn\nkey Space\n", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::filesystem::remove(dir_ / "trace");
    const std::vector<uint8_t> before = Screen();
    Play(c.script);
    CursorX = kCentreX;
    CursorY = kCentreY;
    EXPECT_EQ(list.Run(), c.result);
    Drain();
    const std::string chosen = c.result >= 0 ? "\"" + list.names[c.result] + "\"" : "none";
    EXPECT_EQ(Trace(), (std::vector<std::string>{"list \"Parts\" " + chosen}));
    EXPECT_EQ(Screen(), before);
    EXPECT_EQ(ImageDepth(), 0);
  }
}

std::vector<std::vector<uint8_t>> screensAtWaits;

// The top row of the thumb in the strip: the first row of the thumb's colour.
int ThumbTop(const std::vector<uint8_t>& screen) {
  const int thumb = ColorLookup(ColorRed, 0), width = ScreenMaxX + 1;
  for (int y = LongList::kY1 + 1; y < LongList::kY2; ++y)
    if (screen[static_cast<size_t>(y) * width + LongList::kStripX] == thumb) return y;
  return -1;
}

TEST_F(QueriesTest, ScrollingKeysRedrawOnlyTheListAndMoveTheThumbWithIt) {
  const LongList list(300);
  screensAtWaits.clear();
  EventSetIdleHandler([] { screensAtWaits.push_back(Screen()); });
  Play("key PgDn\nkey PgDn\nkey End\nkey PgUp\nkey Home\nkey Space\n");
  EXPECT_EQ(list.Run(), -1);
  Drain();
  EventSetIdleHandler(nullptr);
  // The screen at each wait, and the first item shown then.
  const int firsts[] = {0, 30, 60, 270, 240, 0};
  ASSERT_EQ(screensAtWaits.size(), std::size(firsts));
  const std::vector<uint8_t>& opened = screensAtWaits[0];
  const int width = ScreenMaxX + 1;
  for (size_t i = 0; i < std::size(firsts); ++i) {
    SCOPED_TRACE(i);
    const std::vector<uint8_t>& screen = screensAtWaits[i];
    // The thumb's start is the first item's share of the list.
    EXPECT_EQ(ThumbTop(screen), LongList::kY1 + 1 + firsts[i] * (LongList::kY2 - LongList::kY1) / 300);
    // Nothing changes outside the strip and the list.
    for (size_t p = 0; p < screen.size(); ++p) {
      const int x = static_cast<int>(p) % width, y = static_cast<int>(p) / width;
      if (x >= 252 && x <= 371 - 8 && y >= LongList::kY1 + 1 && y <= LongList::kY2 - 1) continue;
      if (screen[p] != opened[p]) {
        ADD_FAILURE() << "changed at " << x << "," << y;
        break;
      }
    }
  }
  // Back at the start the list, its highlight and the thumb are as they were drawn.
  EXPECT_EQ(screensAtWaits.back(), opened);
}

int shownDepth = -1;

TEST_F(QueriesTest, MessageBoxRunsItsRoutineWhileShownAndPlacesBoxesAsAsked) {
  const std::vector<uint8_t> before = Screen();
  MessageBoxRun("Working", [] { shownDepth = ImageDepth(); }, ColorRed, ColorBlue, ColorYellow, 8, nullptr,
                PlaceScreenCentre);
  EXPECT_EQ(shownDepth, 1);
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"message \"Working\"", "erase \"Working\""}));

  const int id = WindowCreate(nullptr, 4, MakeWindowRect(10, 20, 110, 220), ColorBlue, ColorWhite, nullptr, nullptr,
                              nullptr);
  struct Case {
    int where, x1, y1;
  };
  const Case cases[] = {{PlaceScreenCentre, 319 - 50, 239 - 20},
                        {PlaceLeftHalf, 159 - 50, 239 - 20},
                        {PlaceRightHalf, 478 - 50, 239 - 20},
                        {-7, 319 - 50, 239 - 20},
                        {id, 60 - 50, 120 - 20}};
  for (const Case& c : cases) {
    int x1, y1, x2, y2;
    QueryBoxOpen(c.where, 100, 40, nullptr, 4, ColorBlue, ColorWhite, &x1, &y1, &x2, &y2, 0);
    QueryBoxClose(nullptr);
    EXPECT_EQ((std::vector<int>{x1, y1, x2 - x1, y2 - y1}), (std::vector<int>{c.x1, c.y1, 100, 40})) << c.where;
  }
}

TEST_F(QueriesTest, JoystickCalibrationShowsItsThreeBoxes) {
  Play("joy -100 -100 0\njoy 100 100 1\njoy 0 0 0\n", InputKeyboard | InputJoystick);
  EXPECT_EQ(Trace(), (std::vector<std::string>{
                         "message \"Move Joystick to top left and press Button 0\"",
                         "erase \"Move Joystick to top left and press Button 0\"",
                         "message \"Move Joystick to bottom right and press Button 1\"",
                         "erase \"Move Joystick to bottom right and press Button 1\"",
                         "message \"Move Joystick to center and press Button 0\"",
                         "erase \"Move Joystick to center and press Button 0\"",
                     }));
  EXPECT_EQ(InputGetDevices(), InputKeyboard | InputJoystick);
  EXPECT_EQ(ImageDepth(), 0);
}

TEST_F(QueriesTest, AMissingJoystickIsSwitchedOffAndTheUserTold) {
  Play("key c\n", InputKeyboard | InputJoystick);
  EXPECT_EQ(Trace(), (std::vector<std::string>{
                         "message \"Move Joystick to top left and press Button 0\"",
                         "erase \"Move Joystick to top left and press Button 0\"",
                         "query \"No joystick detected.\" \"Continue\"",
                     }));
  EXPECT_EQ(InputGetDevices(), InputKeyboard);
}

}  // namespace
