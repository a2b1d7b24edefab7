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

int PlaceText(const char* text, int* orientation, int size, int* x, int* y, int query_position) {
  const bool horizontal = EditorAskYesNoAt(kHorizontalQuestion, query_position);
  const TextBoxStruct box = PlaceTextBox(text, size, !horizontal);

  CursorPush();
  CursorShape shape;
  shape.Kind = CursorBox;
  shape.HalfWidth = static_cast<int16_t>(std::min(box.half_width, 0x7fff));
  shape.HalfHeight = static_cast<int16_t>(std::min(box.half_height, 0x7fff));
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
