// Windows: the stacking list, hit tests, scroll-bar requests, the menu bar's
// cells, and interactive select, move and resize driven by scripts.
#include "kelp/windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/menus.h"
#include "toolkit_fixture.h"

namespace {

using WindowsTest = ToolkitTest;

// Creates a closed window with a 4-pixel frame, blue frame and white content, with no menu bar,
// and returns the id WindowCreate hands out; the name and the redraw routine are optional.
int Plain(int x1, int y1, int x2, int y2, const char* name = nullptr, WindowRedrawProc redraw = nullptr) {
  return WindowCreate(name, 4, MakeWindowRect(x1, y1, x2, y2), ColorBlue, ColorWhite, nullptr, nullptr, redraw);
}

// Walks the list from WindowFirst along Next, so the ids come bottom first and the last one is the
// window on top.
std::vector<int> StackIds() {
  std::vector<int> ids;
  for (WindowStruct* w = WindowFirst(); w; w = w->Next) ids.push_back(w->Id);
  return ids;
}

// Ids only ever grow: once 2 is deleted, the next window gets 3, and 2 is not handed out again.
TEST_F(WindowsTest, IdsAreNeverReusedAndTheListKeepsItsOrder) {
  EXPECT_EQ(Plain(0, 0, 100, 100), 1);
  EXPECT_EQ(Plain(0, 0, 100, 100), 2);
  WindowDelete(2, false);
  EXPECT_EQ(Plain(0, 0, 100, 100), 3);
  EXPECT_EQ(StackIds(), (std::vector<int>{1, 3}));
  EXPECT_EQ(WindowFind(3)->IsOpen, 0);  // created closed

  // To back goes below the root window too; opening puts a window on top.
  EXPECT_EQ(Plain(0, 0, 100, 100), 4);
  // Window 1 was created first; sending 4 to the back puts it in front of 1 in the list as well.
  WindowToBack(4, false);
  EXPECT_EQ(StackIds(), (std::vector<int>{4, 1, 3}));
  // Opening moves 1 to the end of the list, the top; the WindowClose below leaves it there.
  WindowOpen(1, false, false);
  EXPECT_EQ(StackIds(), (std::vector<int>{4, 3, 1}));
  WindowClose(1, false);
  EXPECT_EQ(WindowFind(1)->IsOpen, 0);
  EXPECT_EQ(StackIds(), (std::vector<int>{4, 3, 1}));
}

TEST_F(WindowsTest, OnTopMeansOpenAndOverlappedByNoLaterWindow) {
  const int a = Plain(100, 100, 200, 200), b = Plain(300, 300, 400, 400);
  WindowOpen(a, false, false);
  WindowOpen(b, false, false);
  EXPECT_TRUE(WindowIsOnTop(WindowFind(a)));
  // b now covers the corner (150, 150)-(200, 200) of a, so a no longer counts as on top even
  // though it is still open.
  WindowSetRect(b, MakeWindowRect(150, 150, 400, 400));
  EXPECT_FALSE(WindowIsOnTop(WindowFind(a)));
  EXPECT_TRUE(WindowIsOnTop(WindowFind(b)));
  WindowClose(b, false);
  EXPECT_FALSE(WindowIsOnTop(WindowFind(a)));  // a closed window above still counts
  WindowClose(a, false);
  EXPECT_FALSE(WindowIsOnTop(WindowFind(a)));
}

TEST_F(WindowsTest, AtPointFindsTheTopmostWindowWithinItsFrameNameBoxAndBars) {
  const int low = Plain(100, 100, 300, 300, "Low");
  const int high = Plain(200, 200, 400, 400);
  WindowSetScrollBar(high, true, ScrollBarRight, ColorRed);
  WindowOpen(low, false, false);
  WindowOpen(high, false, false);
  // Name box: TitleHeight("M", 4) = 8 + 8 + 4 = 20 above the content, then the frame.
  EXPECT_EQ(TitleHeight("M", 4), 20);
  // An id of 0 in a case means no window may be found at that point.
  struct Case {
    int x, y, id;  // 0: none
  };
  // The cases sit just inside and just outside each limit. The 4-pixel frame lets x = 96 hit but
  // not 95. The name box (20) and the frame put the top limit 24 above Y1, so y = 76 hits and 75
  // misses. The right scroll bar and the frame reach 14 + 4 past X2, so 418 hits and 419 misses.
  const Case cases[] = {
      {150, 150, low},  {250, 250, high}, {100 - 4, 100, low}, {100 - 5, 100, 0},
      {150, 100 - 24, low}, {150, 100 - 25, 0}, {400 + 14 + 4, 300, high}, {400 + 14 + 5, 300, 0},
  };
  for (const Case& c : cases) {
    const WindowStruct* w = WindowAtPoint(c.x, c.y);
    EXPECT_EQ(w ? w->Id : 0, c.id) << c.x << "," << c.y;
  }
  // Once high is closed, the overlap point resolves to the open window below it.
  WindowClose(high, false);
  EXPECT_EQ(WindowAtPoint(250, 250)->Id, low);
}

// Holds what ScrollRedraw saw. second starts true and fraction starts at -1, so a redraw that
// never ran or never read the request fails the checks.
struct ScrollSeen {
  int calls = 0;
  bool first = false, vertical = false, second = true;
  double fraction = -1;
};
// Global because a redraw routine receives only the window id.
ScrollSeen seen;

// Reads the request twice. The first read must give the pending scroll request, and the second
// must return false, showing that one read uses the request up.
void ScrollRedraw(int id) {
  ++seen.calls;
  seen.first = WindowScrollRequest(id, &seen.vertical, &seen.fraction);
  bool v = false;
  double f = 0;
  seen.second = WindowScrollRequest(id, &v, &f);
}

// Each fraction is the click's place along the strip. For example, y = 150 on a strip running from
// 100 to 300 gives (150 - 100) / 200 = 0.25. With the bar below, the strip ends at 315, so y = 315
// gives 1.0.
TEST_F(WindowsTest, ScrollBarClicksRaiseRedrawAndHandTheFractionToTheRedrawRoutine) {
  struct Case {
    int hPos, vPos, x, y;
    bool request, vertical;
    double fraction;
  };
  // Content (100, 100)-(300, 300).
  const Case cases[] = {
      {ScrollBarNone, ScrollBarLeft, 90, 150, true, true, 0.25},
      {ScrollBarNone, ScrollBarRight, 310, 150, true, true, 0.25},
      {ScrollBarTop, ScrollBarNone, 150, 90, true, false, 0.25},
      {ScrollBarBottom, ScrollBarNone, 150, 310, true, false, 0.25},
      // With the horizontal bar below, the vertical strip runs from Y1 to Y2 + 15.
      {ScrollBarBottom, ScrollBarLeft, 90, 315, true, true, 1.0},
      {ScrollBarBottom, ScrollBarLeft, 90, 100, true, true, 0.0},
      {ScrollBarTop, ScrollBarLeft, 90, 85, true, true, 0.0},
      {ScrollBarNone, ScrollBarNone, 150, 150, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    WindowReset();
    const int id = Plain(100, 100, 300, 300, "Scrolled", ScrollRedraw);
    // The cover overlaps the scrolled window's lower right, so the click must also raise the
    // scrolled window to the top, as the last check in the loop shows.
    const int cover = Plain(250, 250, 500, 450);
    // The second argument picks the bar: false for horizontal, true for vertical.
    WindowSetScrollBar(id, false, c.hPos, ColorRed);
    WindowSetScrollBar(id, true, c.vPos, ColorRed);
    WindowOpen(id, false, false);
    WindowOpen(cover, false, false);
    seen = ScrollSeen{};
    // The click arrives as a move followed by a select event. Drain then feeds the button release,
    // so the next case starts with every button up.
    Play("click " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n");
    EXPECT_EQ(Next(), EventMoved);
    EXPECT_EQ(Next(), EventSelect);
    Drain();
    EXPECT_EQ(seen.calls, c.request ? 1 : 0);
    // The case with no bars expects no redraw, so none of the redraw's values are checked.
    if (!c.request) continue;
    EXPECT_TRUE(seen.first);
    EXPECT_EQ(seen.vertical, c.vertical);
    EXPECT_DOUBLE_EQ(seen.fraction, c.fraction);
    EXPECT_FALSE(seen.second);
    EXPECT_EQ(StackIds().back(), id);  // raised
  }
}

// Globals because a bar handler receives only the cell index.
std::vector<int> cellsRun;
int dropBox[4];
MenuStruct* dropMenu = nullptr;

// Places the drop menu while the click on the cell is still current, so the box it records
// reflects the clicked cell.
void CellHandler(int cell) {
  cellsRun.push_back(cell);
  MenuPlace(dropMenu, PlaceBelowBarCell, &dropBox[0], &dropBox[1], &dropBox[2], &dropBox[3]);
}

TEST_F(WindowsTest, MenuBarCellsShareTheSpanAndTheLastTakesTheRest) {
  static const char* const labels[] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven"};
  static const MenuBarHandler handlers[] = {CellHandler, CellHandler, CellHandler, CellHandler,
                                            CellHandler, CellHandler, CellHandler};
  static const char* const items[] = {"Item"};
  dropMenu = MenuCreate("Title", items, 0, 1, ColorBlue, ColorWhite, ColorBlack, ColorYellow, 4, nullptr);
  MenuBarStruct* bar = MenuBarCreate(labels, 0, 7, handlers, ColorBlue, ColorWhite, ColorBlack, ColorYellow, 4);
  // Frame width 4 round X1 = 4 .. X2 = 636: a span of 640 pixels.
  const int id = WindowCreate("Root", 4, MakeWindowRect(4, 60, 636, 470), ColorBlue, ColorCyan, nullptr, bar, nullptr);
  EXPECT_EQ(bar->WindowId, id);
  WindowOpen(id, true, false);
  // 640 / 7 gives cells of 91 pixels, and the last cell takes the remaining 640 - 6 * 91 = 94.
  EXPECT_EQ(bar->CellWidth, 91);

  // Moving over a cell highlights it; moving off the bar takes the highlight away.
  const std::vector<uint8_t> plain = Screen();
  cellsRun.clear();
  // The clicks test the cell limits. 638 falls in the wide last cell. 545 is still cell 5, because
  // 545 / 91 is below 6, and 546 = 6 * 91 starts cell 6. Each click gives two events, which is why
  // six Next calls follow the two moves.
  Play("move 100 45\nmove 300 300\nclick 638 45\nclick 545 45\nclick 546 45\n");
  Next();
  // The screen is 640 pixels wide, so the pixel (x, y) sits at index y * 640 + x.
  EXPECT_NE(Pixel(100, 45), plain[45 * 640 + 100]);
  Next();
  EXPECT_EQ(Screen(), plain);
  for (int i = 0; i < 6; ++i) Next();
  EXPECT_EQ(cellsRun, (std::vector<int>{6, 5, 6}));
  // The highlight is cleared once the clicks are handled.
  EXPECT_EQ(bar->Selected, -1);
  // The menu opened by the last cell's handler drops below the cell: the
  // cell's left edge plus the frame, below the bar (Y1 - 4) and the title box.
  EXPECT_EQ(dropBox[0], 6 * 91 + 4);
  EXPECT_EQ(dropBox[1], 56 + 4 + TitleHeight("Title", 4) + 2);
  // Without a click on a cell, -10000 centres the menu like 0.
  int centred[4], dropped[4];
  MenuPlace(dropMenu, PlaceBelowBarCell, &dropped[0], &dropped[1], &dropped[2], &dropped[3]);
  MenuPlace(dropMenu, PlaceScreenCentre, &centred[0], &centred[1], &centred[2], &centred[3]);
  EXPECT_EQ(std::vector<int>(dropped, dropped + 4), std::vector<int>(centred, centred + 4));
  MenuFree(dropMenu);
}

TEST_F(WindowsTest, ResizeOrdersTheCornersAndKeepsFiftyPixels) {
  struct Case {
    const char* name;
    std::string script;
    int result;
    int x1, y1, x2, y2;
    const char* firstMessage;
  };
  const Case cases[] = {
      {"Canvas", "click 150 150\nclick 160 260\n", 1, 150, 150, 200, 260, "message \"Select first \\\"Canvas\\\" corner\""},
      {nullptr, "click 300 300\nclick 100 120\n", 1, 100, 120, 300, 300, "message \"Select first window corner\""},
      {nullptr, "click 300 300\nclick 290 290\n", 1, 290, 290, 340, 340, "message \"Select first window corner\""},
      {nullptr, "click 150 150 right\n", 0, 100, 100, 300, 300, "message \"Select first window corner\""},
      {nullptr, "click 150 150\nclick 160 260 right\n", 0, 100, 100, 300, 300, "message \"Select first window corner\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    WindowReset();
    // Stops tracing, removes the old file and starts tracing again, so trace[0] is this case's
    // first message and not one left by an earlier case.
    TraceSetFile("");
    std::filesystem::remove(dir_ / "trace");
    TraceSetFile((dir_ / "trace").string());
    const int id = Plain(100, 100, 300, 300, c.name);
    WindowOpen(id, true, false);
    Play(c.script);
    EXPECT_EQ(WindowResizeInteractive(id, true), c.result);
    Drain();
    const WindowRect r = WindowGetRect(id);
    EXPECT_EQ((std::vector<int>{r.X1, r.Y1, r.X2, r.Y2, r.Width, r.Height}),
              (std::vector<int>{c.x1, c.y1, c.x2, c.y2, c.x2 - c.x1, c.y2 - c.y1}));
    const std::vector<std::string> trace = Trace();
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[0], c.firstMessage);
    // The first prompt must be erased before anything else appears; on success the second-corner
    // prompt follows.
    EXPECT_EQ(trace[1].substr(0, 5), "erase");
    if (c.result == 1) {
      EXPECT_EQ(trace[2], "message \"Select second corner position\"");
      // Every image saved under the prompts has been restored by the end.
      EXPECT_EQ(ImageDepth(), 0);
    }
    // The cursor's hide and show calls balance even when the resize is aborted.
    EXPECT_EQ(CursorDepth(), 0);
  }
}

TEST_F(WindowsTest, MoveCentresTheWindowOnTheChosenPointWithinTheRootArea) {
  struct Case {
    std::string script;
    int result, x1, y1;
  };
  const Case cases[] = {
      {"click 320 240\n", 1, 220, 140},
      {"click 630 470\n", 1, 639 - 200, 479 - 200},  // kept half a window from the root's edges
      {"click 400 400 right\n", 0, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    WindowReset();
    // Setting the root area fixes the limits that the centred position is kept within.
    WindowSetRootArea(MakeWindowRect(0, 0, 639, 479));
    const int id = Plain(100, 100, 300, 300);
    WindowOpen(id, true, false);
    Play(c.script);
    EXPECT_EQ(WindowMoveInteractive(id, true), c.result);
    Drain();
    const WindowRect r = WindowGetRect(id);
    EXPECT_EQ((std::vector<int>{r.X1, r.Y1, r.Width, r.Height}), (std::vector<int>{c.x1, c.y1, 200, 200}));
  }
  // The trace is not reset between cases, so only its first line is checked.
  EXPECT_EQ(Trace().front(), "message \"Select new window position\"");
}

TEST_F(WindowsTest, SelectGivesTheWindowUnderTheCursorNoneOrAbort) {
  const int id = Plain(100, 100, 300, 300, "Picked");
  WindowOpen(id, true, false);
  struct Case {
    const char* script;
    int result;
  };
  // A click inside gives the window's id, a click on empty screen gives -1, and a right click
  // gives 0.
  const Case cases[] = {{"click 150 150\n", id}, {"click 500 400\n", -1}, {"click 150 150 right\n", 0}};
  for (const Case& c : cases) {
    Play(c.script);
    EXPECT_EQ(WindowSelect(), c.result) << c.script;
    Drain();
  }
  EXPECT_EQ(Trace().front(), "message \"Select window\"");
}

TEST_F(WindowsTest, RedrawAllDrawsOpenWindowsBottomUpInTheirOwnViewport) {
  // Static so that the redraw lambda needs no capture and can serve as a plain function pointer.
  static std::vector<int> order;
  static std::vector<int> lefts;
  order.clear();
  lefts.clear();
  auto redraw = [](int id) {
    order.push_back(id);
    bgi::viewporttype vp{};
    bgi::getviewsettings(&vp);
    lefts.push_back(vp.left);
  };
  const int a = Plain(100, 100, 200, 200, "A", redraw), b = Plain(150, 150, 250, 250, "B", redraw);
  const int c = Plain(10, 10, 50, 50, "C", redraw);
  WindowOpen(b, false, false);
  WindowOpen(a, false, false);
  WindowOpen(c, false, false);
  WindowClose(c, false);
  WindowRedrawAll();
  // The closed window c is skipped. b was opened first and lies lower, so it is drawn first.
  EXPECT_EQ(order, (std::vector<int>{b, a}));
  // Each redraw runs with the viewport's left edge at the window's content X1, which is 150 for b
  // and 100 for a.
  EXPECT_EQ(lefts, (std::vector<int>{150, 100}));
  // The window drawn last becomes the current one.
  EXPECT_EQ(WindowCurrent()->Id, a);
  // The frame is drawn round the content, the content filled with the back colour.
  EXPECT_EQ(Pixel(120, 120), ColorLookup(ColorWhite, 1));
  EXPECT_NE(Pixel(97, 120), ColorLookup(ColorWhite, 1));
}

TEST_F(WindowsTest, OpeningDrawsTheWholeWindowOnlyTheFrameOfACoveredOneOrNothing) {
  static int redraws = 0;
  struct Case {
    bool covered, redraw, frameOnly;
    int redraws;
    bool frameDrawn;
  };
  // Reading the cases: the redraw flag draws the whole window and calls its routine, even with
  // frameOnly set. With frameOnly alone, the frame is drawn only when another window lies over the
  // one being opened. Neither flag set draws nothing.
  const Case cases[] = {
      {true, true, false, 1, true},    {true, false, true, 0, true},  {true, false, false, 0, false},
      {false, false, true, 0, false},  {false, true, true, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.covered) + std::to_string(c.redraw) + std::to_string(c.frameOnly));
    WindowReset();
    // Each case starts from a fresh screen, so the frame check compares against this case's own
    // screen.
    ScreenReset();
    redraws = 0;
    const int id = Plain(100, 100, 300, 300, nullptr, [](int) { ++redraws; });
    if (c.covered) WindowOpen(Plain(250, 250, 400, 400), false, false);
    const std::vector<uint8_t> before = Screen();
    WindowOpen(id, c.redraw, c.frameOnly);
    EXPECT_EQ(redraws, c.redraws);
    // x = 97 lies within the frame, which spans 96..99 left of X1.
    EXPECT_EQ(Pixel(97, 150) != before[150 * 640 + 97], c.frameDrawn);  // inside the 4-pixel frame
    EXPECT_EQ(StackIds().back(), id);
    EXPECT_EQ(WindowCurrent()->Id, id);
  }
}

TEST_F(WindowsTest, TitleTextsAreReplacedAndDrawnInTheNameBox) {
  const int id = Plain(100, 100, 400, 300, "Named");
  WindowOpen(id, true, false);
  const std::vector<uint8_t> before = Screen();
  WindowSetTitleTexts(id, "LEFT", "RIGHT", true);
  EXPECT_EQ(WindowFind(id)->LeftText, "LEFT");
  EXPECT_NE(Screen(), before);
  // Null texts leave empty strings, and the redraw restores the name box's earlier look.
  WindowSetTitleTexts(id, nullptr, nullptr, true);
  EXPECT_EQ(WindowFind(id)->RightText, "");
  EXPECT_EQ(Screen(), before);  // erasing leaves nothing of the old texts
}

TEST_F(WindowsTest, ScrollThumbIsDrawnAlongTheStrip) {
  const int id = Plain(100, 100, 300, 300);
  WindowSetScrollBar(id, true, ScrollBarLeft, ColorRed);
  WindowOpen(id, true, false);
  // The inner strip is about 200 pixels tall. 0.5 puts the thumb's top 100 pixels down and 0.25
  // gives it 50 pixels, so rows 100 and 150 below the inner top are thumb and rows 99 and 151 are
  // trough.
  WindowSetScrollThumb(id, true, 0.5, 0.25);
  // Strip x 85..99, y 100..300; inside (86, 101)..(98, 299): thumb from 100 to 150 below its top.
  const int trough = ColorLookup(ColorRed, 2), thumb = ColorLookup(ColorRed, 0);
  EXPECT_EQ(Pixel(92, 101 + 99), trough);
  EXPECT_EQ(Pixel(92, 101 + 100), thumb);
  EXPECT_EQ(Pixel(92, 101 + 150), thumb);
  EXPECT_EQ(Pixel(92, 101 + 151), trough);
}

TEST_F(WindowsTest, DeletingAWindowReleasesItsBarAndForgetsItsHighlight) {
  static const char* const labels[] = {"A", "B"};
  static const MenuBarHandler handlers[] = {nullptr, nullptr};
  MenuBarStruct* bar = MenuBarCreate(labels, 0, 2, handlers, ColorBlue, ColorWhite, ColorBlack, ColorYellow, 4);
  const int id = WindowCreate("Barred", 4, MakeWindowRect(4, 60, 636, 470), ColorBlue, ColorCyan, nullptr, bar, nullptr);
  WindowOpen(id, true, false);
  // The first move highlights a cell. The second move is handled only after the delete, by which
  // time the bar has been released.
  Play("move 100 45\nmove 300 300\n");
  Next();
  WindowDelete(id, true);
  Next();  // the filter must not touch the deleted window's bar
  EXPECT_EQ(WindowFirst(), nullptr);
}

// Global because the handler lambda must not capture to convert to a MenuBarHandler.
int barredWindow = 0;

TEST_F(WindowsTest, AMenuBarHandlerMayDeleteItsOwnWindow) {
  static const char* const labels[] = {"Close"};
  static const MenuBarHandler handlers[] = {[](int) { WindowDelete(barredWindow, true); }};
  MenuBarStruct* bar = MenuBarCreate(labels, 0, 1, handlers, ColorBlue, ColorWhite, ColorBlack, ColorYellow, 4);
  barredWindow = WindowCreate("Doomed", 4, MakeWindowRect(4, 60, 636, 470), ColorBlue, ColorCyan, nullptr, bar,
                              nullptr);
  WindowOpen(barredWindow, true, false);
  // The click's select event runs the handler, which deletes the very window whose bar dispatched
  // it. Drain then feeds the release with no window left.
  Play("click 100 45\n");
  Next();
  Next();
  Drain();
  EXPECT_EQ(WindowFirst(), nullptr);
}

}  // namespace
