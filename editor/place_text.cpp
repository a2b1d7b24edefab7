#include "editor/place_text.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "editor/drawing_window.h"
#include "editor/editor_ui.h"
#include "editor/screen_sink.h"
#include "kelp/cursor.h"
#include "kelp/events.h"
#include "kelp/graphics.h"
#include "platform/bgi.h"

namespace {

// The cursor of a text placed above its point, pixels: the box where its
// characters go, the gap from the point to the box.
struct AboveCursorStruct {
  TextBoxStruct box;
  int gap = 0;
  bool vertical = false;
};

AboveCursorStruct& AboveCursor() {
  static AboveCursorStruct cursor;
  return cursor;
}

// Drawn as the box cursor is (dotted, in the cursor's colour), the box
// moved off the cross hair as DrawTextAbove moves the characters.
void DrawAboveCursor(int x, int y) {
  const AboveCursorStruct& c = AboveCursor();
  bgi::setlinestyle(bgi::DOTTED_LINE, 0, bgi::NORM_WIDTH);
  bgi::line(0, y, ScreenMaxX, y);
  bgi::line(x, 0, x, ScreenMaxY);
  const int w = c.box.half_width, h = c.box.half_height;
  if (c.vertical)
    bgi::rectangle(x - c.gap - 2 * w, y - h, x - c.gap, y + h);
  else
    bgi::rectangle(x - w, y - c.gap - 2 * h, x + w, y - c.gap);
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::NORM_WIDTH);
}

// The screen's gap above the point at the current zoom, pixels: the
// sink's TextAboveGap (two pixels, at least a drawing unit).
int AboveGapPixels() {
  const int zoom = ViewMapping().ViewZoom;
  const int units = std::max(zoom > 0 ? kTextAboveGapPixels >> zoom : kTextAboveGapPixels << -zoom, 1);
  return zoom > 0 ? units << zoom : units >> -zoom;
}

}  // namespace

TextBoxStruct PlaceTextBox(const char* text, int size, bool vertical) {
  // The size code of screen text: the drawing's size plus the screen's extra.
  const int code = std::max(size, 1) + kScreenTextSizeExtra;
  TextSettingsPush();
  ViewSetTextStyle(GraphDevice().TextFont, bgi::HORIZ_DIR, code);
  const int width = bgi::textwidth(text);
  const int height = bgi::textheight(text);
  TextSettingsPop();
  TextBoxStruct box;
  box.half_width = (vertical ? height : width) / 2;
  box.half_height = (vertical ? width : height) / 2;
  return box;
}

int PlaceText(const char* text, int* orientation, int size, int* x, int* y, int query_position, bool above) {
  const bool horizontal = EditorAskYesNoAt(kHorizontalQuestion, query_position);
  const TextBoxStruct box = PlaceTextBox(text, size, !horizontal);

  CursorPush();
  CursorShape shape;
  if (above) {
    AboveCursor() = AboveCursorStruct{box, AboveGapPixels(), !horizontal};
    shape.Kind = CursorUserDrawn;
    shape.DrawProc = DrawAboveCursor;
  } else {
    shape.Kind = CursorBox;
    shape.HalfWidth = static_cast<int16_t>(std::min(box.half_width, 0x7fff));
    shape.HalfHeight = static_cast<int16_t>(std::min(box.half_height, 0x7fff));
  }
  CursorSetShape(&shape);

  std::string message(kPlaceTextMessage);
  message.replace(message.find("%s"), 2, text);
  EditorStatusShow(message);

  if (*x >= 0 && *y >= 0) {
    CursorX = ViewToScreenX(*x);
    CursorY = ViewToScreenY(*y);
  }
  CenterCursorInWindow();
  EventSetIdleHandler(AutoPanHook);
  int sx = 0, sy = 0;
  const int event = EventWaitButton(&sx, &sy);
  int placed = 0;
  if (event == EventSelect) {
    DrawingViewInstall();  // a bound zoom or pan may have changed it
    *x = SnapToGrid(ScreenToViewX(sx));
    *y = SnapToGrid(ScreenToViewY(sy));
    *orientation = horizontal ? 0 : 1;
    placed = 1;
  }
  EventSetIdleHandler(nullptr);
  CursorPop();
  EditorStatusRemove();
  return placed;
}
