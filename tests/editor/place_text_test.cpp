// PlaceText on the headless screen, driven by an input script: the earlier
// position, the orientation, the snapped point, an abort that changes
// nothing, and the box cursor of the text's size.  One test, since the
// script is read once per process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "editor/options.h"
#include "editor/place_text.h"
#include "kelp/events.h"
#include "kelp/graphics.h"
#include "kelp/windows.h"
#include "platform/dos_services.h"
#include "platform/png_image.h"
#include "tests/common/temp_dir.h"

namespace {

// The bounding box of the pixels that differ between two images inside
// the rectangle (left, top) - (right, bottom), leaving out row `skip_y` and
// column `skip_x` (the cursor's cross-hair lines).
struct Box {
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
};
Box Differing(const RgbImage& a, const RgbImage& b, int left, int top, int right, int bottom, int skip_x,
              int skip_y) {
  Box box;
  for (int y = top; y <= bottom && y < a.height; ++y)
    for (int x = left; x <= right && x < a.width; ++x) {
      if (x == skip_x || y == skip_y) continue;
      const size_t i = (static_cast<size_t>(y) * a.width + x) * 3;
      if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) {
        box.x1 = std::min(box.x1, x), box.y1 = std::min(box.y1, y);
        box.x2 = std::max(box.x2, x), box.y2 = std::max(box.y2, y);
      }
    }
  return box;
}

TEST(PlaceText, PositionOrientationAbortAndBoxCursor) {
  TempDir dir;
  // The window's content is (100, 100) - (500, 300); its centre (300, 200)
  // shows drawing point (2000, 1280), one pixel per 4 units.
  // The box cursors are looked at at the earlier position and again moved
  // out of the window.
  std::ofstream("script.txt") << "key y\nkey Enter\n"            // earlier position, horizontal
                                 "key n\nclick 311 197\n"        // vertical, snapped click
                                 "key y\nkey Space\n"            // aborted
                                 "key n\nsnapshot tall.png\nmove 600 450\nsnapshot tall_away.png\nkey Space\n"
                                 "key y\nsnapshot wide.png\nmove 600 450\nsnapshot wide_away.png\nkey Space\n";
  setenv("KELP_DISPLAY", "headless", 1);
  setenv("KELP_INPUT", "script.txt", 1);
  unsetenv("KELP_TRACE");
  GraphSetDriver(bgi::VGA);
  KelpResume();
  StdoutRestore(GraphDevice().SavedStdout);
  GraphDevice().SavedStdout = -1;
  InputSetDevices(InputMouse | InputKeyboard);

  EditorStateStruct& e = Editor();
  DrawingWindowStruct drawing;
  e.drawing_area = MakeWindowRect(100, 100, 500, 300);
  WindowSetRootArea(e.drawing_area);
  drawing.window = static_cast<int16_t>(WindowCreate(nullptr, 8, e.drawing_area, 2, 4, nullptr, nullptr, DrawingRedraw));
  WindowSetScrollBar(drawing.window, true, ScrollBarLeft, 5);
  WindowSetScrollBar(drawing.window, false, ScrollBarBottom, 5);
  WindowSetZoom(drawing.window, kZoomNew);
  WindowSetPan(drawing.window, 2000, 1280);
  e.drawings = &drawing;
  WindowOpen(drawing.window, true, false);
  DrawingWindowActivate(&drawing, false);
  DrawingViewInstall();
  const WindowRect r = WindowGetRect(drawing.window);
  const int cx = (r.X1 + r.X2) / 2, cy = (r.Y1 + r.Y2) / 2;
  const int view_x = ScreenToViewX(cx), view_y = ScreenToViewY(cy);
  CursorX = 0, CursorY = 470;

  // An earlier position moves the cursor there; Enter selects it.
  int orientation = 7, x = view_x, y = view_y;
  EXPECT_EQ(PlaceText("HELLO", &orientation, 1, &x, &y, 0), 1);
  EXPECT_EQ(orientation, 0);
  EXPECT_EQ(x, SnapToGrid(view_x));
  EXPECT_EQ(y, SnapToGrid(view_y));

  // No earlier position: the click's point, snapped.
  x = y = -1;
  EXPECT_EQ(PlaceText("HELLO", &orientation, 1, &x, &y, 0), 1);
  EXPECT_EQ(orientation, 1);
  EXPECT_EQ(x, SnapToGrid(ScreenToViewX(311)));
  EXPECT_EQ(y, SnapToGrid(ScreenToViewY(197)));
  EXPECT_EQ(x % 16, 0);
  EXPECT_EQ(y % 16, 0);

  // An abort leaves everything as it was.
  const int ox = x, oy = y;
  EXPECT_EQ(PlaceText("HELLO", &orientation, 1, &x, &y, 0), 0);
  EXPECT_EQ(orientation, 1);
  EXPECT_EQ(x, ox);
  EXPECT_EQ(y, oy);

  // The box cursor at the earlier position: 5 characters of 8 pixels by 8,
  // turned for vertical text.
  x = view_x, y = view_y;
  EXPECT_EQ(PlaceText("HELLO", &orientation, 1, &x, &y, 0), 0);
  x = view_x, y = view_y;
  EXPECT_EQ(PlaceText("HELLO", &orientation, 1, &x, &y, 0), 0);
  KelpSuspend();

  auto load = [](const char* path) {
    RgbImage image;
    std::string error;
    EXPECT_TRUE(PngRead(path, &image, &error)) << error;
    return image;
  };
  const Box t = Differing(load("tall.png"), load("tall_away.png"), r.X1, r.Y1, r.X2, r.Y2, cx, cy);
  const Box w = Differing(load("wide.png"), load("wide_away.png"), r.X1, r.Y1, r.X2, r.Y2, cx, cy);
  EXPECT_EQ(t.x2 - t.x1, 8);
  EXPECT_EQ(t.y2 - t.y1, 40);
  EXPECT_EQ(w.x2 - w.x1, 40);
  EXPECT_EQ(w.y2 - w.y1, 8);
  EXPECT_EQ((w.x1 + w.x2) / 2, cx);
  EXPECT_EQ((w.y1 + w.y2) / 2, cy);
}

}  // namespace
