// Text windows: line formatting, the scroll-back buffer, the thumb, a click
// in the bar showing the oldest lines, and the key pushed after a redraw.
#include "kelp/text_window.h"

#include <gtest/gtest.h>

#include <string>

#include "toolkit_fixture.h"

namespace {

using TextWindowTest = ToolkitTest;

void TextRedraw(int id) { WindowTextRedraw(id); }

// Content (100, 100)-(400, 330): rows 0..19 (n = (230 - 16) / 10 - 2 = 19).
int TextWindow(int lines, int columns) {
  const int id = WindowCreate("Help", 4, MakeWindowRect(100, 100, 400, 330), ColorGreen, ColorBlack, nullptr,
                              nullptr, TextRedraw);
  WindowTextInit(id, false, ColorYellow, 0, ScrollBarNone, ScrollBarLeft, lines, columns);
  return id;
}

TEST_F(TextWindowTest, LinesAreFormattedWithTabsExpandedControlsDroppedAndCut) {
  const int id = TextWindow(10, 12);
  struct Case {
    std::string printed, stored;
  };
  const Case cases[] = {
      {"abc\td", "abc     d"},
      {"\tx", "        x"},
      {"abcdefgh\tx", "abcdefgh    "},  // the tab's spaces are cut at 12 columns too
      {"line\nend\r", "lineend"},
      {"a\x01" "b\x7f" "c", "abc"},
      {"0123456789abcdef", "0123456789ab"},
  };
  for (const Case& c : cases) {
    WindowPrintf(id, false, "%s", c.printed.c_str());
    EXPECT_EQ(std::string(WindowTextLine(id, 0)), c.stored) << c.printed;
  }
  EXPECT_EQ(WindowFind(id)->TextRecord->FirstShown, -1);  // printed without showing
  WindowPrintf(id, false, "%d-%s", 42, "x");
  EXPECT_STREQ(WindowTextLine(id, 0), "42-x");
}

TEST_F(TextWindowTest, TheBufferKeepsItsNewestLines) {
  const int id = TextWindow(5, 20);
  for (int i = 0; i < 7; ++i) WindowPrintf(id, false, "line %d", i);
  const TextBufferStruct* t = WindowFind(id)->TextRecord;
  EXPECT_EQ(t->Used, 5);
  EXPECT_STREQ(WindowTextLine(id, 0), "line 6");
  EXPECT_STREQ(WindowTextLine(id, 4), "line 2");
  EXPECT_STREQ(WindowTextLine(id, 5), "");
  // Initialising again starts an empty buffer.
  WindowTextInit(id, true, ColorYellow, 0, ScrollBarNone, ScrollBarLeft, 8, 20);
  EXPECT_EQ(WindowFind(id)->TextRecord->Used, 0);
  EXPECT_EQ(WindowFind(id)->Flags, WindowTextual);
}

TEST_F(TextWindowTest, ThumbShowsTheShareOfLinesAndAClickAtTheTopShowsTheOldest) {
  const int id = TextWindow(100, 40);
  for (int i = 0; i < 100; ++i) WindowPrintf(id, false, "line %d", i);
  WindowOpen(id, true, false);
  const TextBufferStruct* t = WindowFind(id)->TextRecord;
  EXPECT_EQ(t->FirstShown, 0);
  // Strip (85, 100)-(99, 330), length 230: thumb 19/100 of it at the bottom.
  const int trough = ColorLookup(ColorYellow, 2), thumb = ColorLookup(ColorYellow, 0);
  EXPECT_EQ(Pixel(92, 101 + 185), trough);
  EXPECT_EQ(Pixel(92, 101 + 186), thumb);
  EXPECT_EQ(Pixel(92, 101 + 228), thumb);

  // The redraw asks a line edit in progress to redraw its line: key 510, once.
  Play("click 90 100\nkey x\n");
  int a = 0, b = 0;
  EXPECT_EQ(EventGet(&a, &b), EventKey);
  EXPECT_EQ(a, kTextRedrawKey);
  EXPECT_EQ(Next(), EventMoved);
  EXPECT_EQ(Next(), EventSelect);  // the click at the top of the bar
  EXPECT_EQ(t->FirstShown, 81);     // row 1 shows line 81 + 19 - 1 = 99, the oldest
  EXPECT_EQ(Pixel(92, 101 + 1), thumb);
  EXPECT_EQ(EventGet(&a, &b), EventKey);
  EXPECT_EQ(a, kTextRedrawKey);
  EXPECT_EQ(EventGet(&a, &b), EventKey);
  EXPECT_EQ(a, 'x');
  Drain();

  // Showing a new line goes back to the newest.
  WindowPrintf(id, true, "newest");
  EXPECT_EQ(t->FirstShown, 0);
  EXPECT_EQ(Pixel(92, 101 + 186), thumb);
}

TEST_F(TextWindowTest, AStartChosenOrScrolledToStaysOverRedrawsUntilANewLineIsShown) {
  const int id = TextWindow(100, 40);
  for (int i = 0; i < 100; ++i) WindowPrintf(id, false, "line %d", i);
  WindowTextShowFrom(id, 0);
  WindowOpen(id, true, false);
  const TextBufferStruct* t = WindowFind(id)->TextRecord;
  EXPECT_EQ(t->FirstShown, 81);  // from the oldest line, as asked
  WindowRedrawAll();
  EXPECT_EQ(t->FirstShown, 81);  // and again at a redraw
  // A click in the middle of the bar scrolls there, and a redraw keeps it.
  Play("click 90 215\n");
  while (Next() != EventSelect) {
  }
  Drain();
  const int scrolled = t->FirstShown;
  EXPECT_GT(scrolled, 0);
  EXPECT_LT(scrolled, 81);
  WindowRedrawAll();
  EXPECT_EQ(t->FirstShown, scrolled);
  // A new line shown goes back to the newest, and redraws stay there.
  WindowPrintf(id, true, "newest");
  EXPECT_EQ(t->FirstShown, 0);
  WindowRedrawAll();
  EXPECT_EQ(t->FirstShown, 0);
}

struct HorizontalSeen {
  bool request = false, vertical = true;
  double fraction = -1;
};
HorizontalSeen horizontal;

// The owner's redraw: the text first, then its own use of a horizontal bar.
void TextThenHorizontal(int id) {
  WindowTextRedraw(id);
  horizontal.request = WindowScrollRequest(id, &horizontal.vertical, &horizontal.fraction);
}

TEST_F(TextWindowTest, AClickInTheHorizontalBarIsLeftToTheOwner) {
  const int id = WindowCreate("Help", 4, MakeWindowRect(100, 100, 400, 330), ColorGreen, ColorBlack, nullptr,
                              nullptr, TextThenHorizontal);
  WindowTextInit(id, false, ColorYellow, 0, ScrollBarBottom, ScrollBarLeft, 100, 40);
  for (int i = 0; i < 100; ++i) WindowPrintf(id, false, "line %d", i);
  WindowOpen(id, true, false);
  horizontal = HorizontalSeen{};
  // A quarter along the bar below the content (x 100..400, y 331..345).
  Play("click 175 338\n");
  EXPECT_EQ(Next(), EventKey);  // the 510 of the first redraw
  EXPECT_EQ(Next(), EventMoved);
  EXPECT_EQ(Next(), EventSelect);
  Drain();
  EXPECT_TRUE(horizontal.request);
  EXPECT_FALSE(horizontal.vertical);
  EXPECT_DOUBLE_EQ(horizontal.fraction, 0.25);
  EXPECT_EQ(WindowFind(id)->TextRecord->FirstShown, 0);  // the text stays at its newest
}

TEST_F(TextWindowTest, ShowingALineRaisesACoveredWindow) {
  const int id = TextWindow(20, 40);
  const int cover = WindowCreate(nullptr, 4, MakeWindowRect(300, 300, 500, 450), ColorBlue, ColorWhite, nullptr,
                                 nullptr, nullptr);
  WindowOpen(id, true, false);
  WindowOpen(cover, true, false);
  EXPECT_FALSE(WindowIsOnTop(WindowFind(id)));
  WindowPrintf(id, true, "hello");
  EXPECT_TRUE(WindowIsOnTop(WindowFind(id)));
  EXPECT_EQ(WindowFind(id)->TextRecord->Rows, 19);
  // "hello" is on the last row, row 19.
  int lit = 0;
  for (int y = 108 + 19 * 10; y < 108 + 19 * 10 + 8; ++y)
    for (int x = 108; x < 108 + 5 * 8; ++x) lit += Pixel(x, y) == ColorLookup(ColorYellow, 0);
  EXPECT_GT(lit, 20);
}

}  // namespace
