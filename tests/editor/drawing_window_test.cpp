// Drawing windows on the headless screen: automatic panning, keeping the
// cursor in the active window, and a redraw for a window of no drawing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "editor/draw_commands.h"
#include "editor/drawing_window.h"
#include "editor/view_commands.h"
#include "editor/menus.h"
#include "editor/editor_state.h"
#include "editor/options.h"
#include "kelp/cursor.h"
#include "kelp/graphics.h"
#include "kelp/windows.h"
#include "headless_screen.h"

namespace {

class DrawingWindowTest : public HeadlessScreenTest {
 protected:
  // One drawing in a window of 400 x 200 pixels at (100, 100), current.
  void SetUp() override {
    EditorStateStruct& e = Editor();
    e.drawing_area = MakeWindowRect(100, 100, 500, 300);
    WindowSetRootArea(e.drawing_area);
    drawing_.window = static_cast<int16_t>(
        WindowCreate(nullptr, 8, e.drawing_area, 2, 4, nullptr, nullptr, DrawingRedraw));
    WindowSetScrollBar(drawing_.window, true, ScrollBarLeft, 5);
    WindowSetScrollBar(drawing_.window, false, ScrollBarBottom, 5);
    WindowSetZoom(drawing_.window, kZoomNew);
    WindowSetPan(drawing_.window, 2000, 1280);
    e.drawings = &drawing_;
    e.current = nullptr;
    WindowOpen(drawing_.window, true, false);
    DrawingWindowActivate(&drawing_, false);
    DrawingViewInstall();
  }
  void TearDown() override {
    EditorStateStruct& e = Editor();
    e.drawings = e.current = nullptr;
    e.current_window = -1;
    drawing_.objects = nullptr;
    WindowReset();
    ZandelOptions().AutoPan = 0;
  }

  DrawingWindowStruct drawing_;
};

TEST_F(DrawingWindowTest, AutoPanByHalfAWindowAndCursorBackInTheMiddle) {
  const struct {
    int x, y;     // the cursor, outside the window on one side
    int dx, dy;   // the pan that follows, drawing units
    int cx, cy;   // where the cursor is put back
  } cases[] = {
      {520, 200, 800, 0, 300, 200},   // right: half of 400 pixels, 4 units each
      {90, 200, -800, 0, 300, 200},   // left
      {300, 310, 0, 400, 300, 200},   // below
      {300, 90, 0, -400, 300, 200},   // above
      {300, 200, 0, 0, 300, 200},     // inside: nothing
  };
  ZandelOptions().AutoPan = 1;
  for (const auto& c : cases) {
    WindowSetPan(drawing_.window, 2000, 1280);
    DrawingViewInstall();
    CursorX = c.x, CursorY = c.y;
    AutoPanHook();
    int px = 0, py = 0;
    WindowGetPan(drawing_.window, &px, &py);
    EXPECT_EQ(px, 2000 + c.dx) << c.x << "," << c.y;
    EXPECT_EQ(py, 1280 + c.dy) << c.x << "," << c.y;
    if (c.dx || c.dy) {
      EXPECT_EQ(CursorX, c.cx);
      EXPECT_EQ(CursorY, c.cy);
    }
  }
}

// The rubber band of a polyline being entered stays on its last point.
TEST_F(DrawingWindowTest, AutoPanKeepsTheRubberBandOnTheLastPoint) {
  ZandelOptions().AutoPan = 1;
  CursorPush();
  CursorShape rubber;
  rubber.Kind = CursorRubberLine;
  CursorSetShape(&rubber);
  const int end[2] = {2400, 1280};  // 100 pixels right of the centre before the pan
  AutoPanSetPolylineEnd(end);
  CursorX = 520, CursorY = 200;
  AutoPanHook();
  EXPECT_EQ(CursorGetShape()->AnchorX, 300 - 100);
  EXPECT_EQ(CursorGetShape()->AnchorY, 200);
  AutoPanSetPolylineEnd(nullptr);
  CursorPop();
}

// The pan point is a 16-bit drawing coordinate: panning far off the sheet
// stops at its limit instead of wrapping round to the other side.
TEST_F(DrawingWindowTest, PanStopsAtTheCoordinateLimits) {
  // Half of 400 by 200 pixels at 64 units a pixel: 12800 and 6400 units a pan.
  WindowSetZoom(drawing_.window, kZoomMin);
  for (int i = 0; i < 8; ++i) PanWindowRight(), PanWindowDown();
  int px = 0, py = 0;
  WindowGetPan(drawing_.window, &px, &py);
  EXPECT_EQ(px, INT16_MAX);
  EXPECT_EQ(py, INT16_MAX);
  for (int i = 0; i < 16; ++i) PanWindowLeft(), PanWindowUp();
  WindowGetPan(drawing_.window, &px, &py);
  EXPECT_EQ(px, INT16_MIN);
  EXPECT_EQ(py, INT16_MIN);

  ZandelOptions().AutoPan = 1;
  WindowSetPan(drawing_.window, 32000, 0);
  DrawingViewInstall();
  CursorX = 520, CursorY = 200;
  AutoPanHook();
  WindowGetPan(drawing_.window, &px, &py);
  EXPECT_EQ(px, INT16_MAX);
}

TEST_F(DrawingWindowTest, AutoPanOffDoesNothing) {
  CursorX = 600, CursorY = 200;
  AutoPanHook();
  int px = 0, py = 0;
  WindowGetPan(drawing_.window, &px, &py);
  EXPECT_EQ(px, 2000);
  EXPECT_EQ(CursorX, 600);
}

TEST_F(DrawingWindowTest, CursorMovedIntoTheWindowOnlyFromOutside) {
  CursorX = 500, CursorY = 300;  // on the corner: inside
  CenterCursorInWindow();
  EXPECT_EQ(CursorX, 500);
  EXPECT_EQ(CursorY, 300);
  CursorX = 501;
  CenterCursorInWindow();
  EXPECT_EQ(CursorX, 300);
  EXPECT_EQ(CursorY, 200);
}

TEST_F(DrawingWindowTest, RedrawOfAWindowWithoutDrawingIsFatal) {
  const int stray = WindowCreate(nullptr, 8, MakeWindowRect(10, 10, 100, 100), 2, 4, nullptr, nullptr, DrawingRedraw);
  EXPECT_EXIT(WindowOpen(stray, true, false), ::testing::ExitedWithCode(5), "KELP_LIB: Wrong Window ID.");
}

// What a command saw while it ran, for the tests of the menus' frame.
struct Seen {
  bgi::viewporttype viewport{};
  int zoom = 0, pan_x = 0, pan_y = 0;
  std::string directory;
  int runs = 0;
};

Seen& Observed() {
  static Seen seen;
  return seen;
}

void Observe() {
  Seen& s = Observed();
  bgi::getviewsettings(&s.viewport);
  s.zoom = ViewMapping().ViewZoom;
  s.pan_x = ViewMapping().ViewPanX;
  s.pan_y = ViewMapping().ViewPanY;
  char* cwd = getcwd(nullptr, 0);
  s.directory = cwd ? cwd : "";
  std::free(cwd);
  ++s.runs;
}

CommandResult NewDot() {
  Observe();
  return CommandResult{new DrawConnectionStruct, false, false};
}
CommandResult ChangedSomething() {
  Observe();
  return CommandResult{nullptr, true, false};
}
CommandResult ChangedNothing() {
  Observe();
  return {};
}

// A title bar's name cut from the left to its room (8 pixels a character).
TEST_F(DrawingWindowTest, TitleCutFromTheLeftToItsRoom) {
  const struct {
    const char* name;
    int room;
    const char* shown;
  } cases[] = {
      {"/a/b/circuit.ZDL", 16 * 8, "/a/b/circuit.ZDL"},
      {"/a/b/circuit.ZDL", 16 * 8 - 1, ".../circuit.ZDL"},
      {"/a/b/circuit.ZDL", 14 * 8, "...circuit.ZDL"},
      {"/a/b/circuit.ZDL", 14 * 8 - 1, "...ircuit.ZDL"},
      {"/a/b/circuit.ZDL", 4 * 8, "...L"},
      {"/a/b/circuit.ZDL", 3 * 8, ""},
      {"/a/b/circuit.ZDL", 0, ""},
      {"", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TitleCutToRoom(c.name, c.room), c.shown) << c.name << " " << c.room;
}

class MenuFrameTest : public DrawingWindowTest {
 protected:
  void TearDown() override {
    MenuSetCommand(kMenuDraw, 0, DrawLine);
    MenuSetCommand(kMenuDraw, 1, DrawWire);
    MenuSetCommand(kMenuModify, 0, nullptr);
    MenuSetCommand(kMenuModify, 1, nullptr);
    MenuSetCommand(kMenuLibs, 0, nullptr);
    Editor().library_directory = ".";
    FreeStructList(drawing_.objects);
    DrawingWindowTest::TearDown();
  }
};

// A bound Draw entry runs in the window's view, and what it makes is
// linked at the head of the drawing and marks it modified.
TEST_F(MenuFrameTest, DrawLinksTheNewObjectInTheWindowsView) {
  MenuSetCommand(kMenuDraw, 0, NewDot);
  WindowSetZoom(drawing_.window, -1);
  WindowSetPan(drawing_.window, 1000, 900);
  auto* old = new DrawTextStruct;
  drawing_.objects = old;
  Observed() = Seen{};
  MenuCommand(kMenuDraw, 0 - kBoundEntryOffset);
  ASSERT_EQ(Observed().runs, 1);
  EXPECT_EQ(Observed().viewport.left, 100);
  EXPECT_EQ(Observed().viewport.top, 100);
  EXPECT_EQ(Observed().viewport.right, 500);
  EXPECT_EQ(Observed().viewport.bottom, 300);
  EXPECT_EQ(Observed().zoom, -1);
  EXPECT_EQ(Observed().pan_x, 1000);
  EXPECT_EQ(Observed().pan_y, 900);
  ASSERT_NE(drawing_.objects, old);
  EXPECT_EQ(drawing_.objects->kind, kKindConnection);
  EXPECT_EQ(drawing_.objects->next, old);
  EXPECT_EQ(drawing_.modified, 1);
  EXPECT_EQ(CursorDepth(), 0);
}

TEST_F(MenuFrameTest, ModifyMarksModifiedOnlyOnAChange) {
  MenuSetCommand(kMenuModify, 0, ChangedNothing);
  MenuSetCommand(kMenuModify, 1, ChangedSomething);
  MenuCommand(kMenuModify, 0 - kBoundEntryOffset);
  EXPECT_EQ(drawing_.modified, 0);
  MenuCommand(kMenuModify, 1 - kBoundEntryOffset);
  EXPECT_EQ(drawing_.modified, 1);
}

TEST_F(MenuFrameTest, LibsRunInTheLibraryDirectory) {
  MenuSetCommand(kMenuLibs, 0, ChangedNothing);
  char* here = getcwd(nullptr, 0);
  const std::string start = here;
  std::free(here);
  Editor().library_directory = "/";
  MenuCommand(kMenuLibs, 0 - kBoundEntryOffset);
  EXPECT_EQ(Observed().directory, "/");
  // One that cannot be entered leaves the command where it is.
  Editor().library_directory = "/no/such/directory";
  MenuCommand(kMenuLibs, 0 - kBoundEntryOffset);
  EXPECT_EQ(Observed().directory, start);
  here = getcwd(nullptr, 0);
  EXPECT_EQ(std::string(here), start);
  std::free(here);
}

TEST_F(MenuFrameTest, EntriesOutOfRangeAndUnconnectedDoNothing) {
  Observed() = Seen{};
  MenuSetCommand(kMenuDraw, 1, nullptr);
  MenuCommand(kMenuDraw, MenuEntryCount(kMenuDraw) - kBoundEntryOffset);
  MenuCommand(kMenuDraw, -1 - kBoundEntryOffset);
  MenuCommand(kMenuDraw, 1 - kBoundEntryOffset);
  MenuCommand(7, 0 - kBoundEntryOffset);
  EXPECT_EQ(Observed().runs, 0);
  EXPECT_EQ(drawing_.objects, nullptr);
  EXPECT_EQ(drawing_.modified, 0);
}

}  // namespace
