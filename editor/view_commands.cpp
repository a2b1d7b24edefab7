/*
 * Carries out the Window and Display menu commands. Those acting on one window first have the user
 * select it, and do nothing when the selection gives no id or gives the root window. Pan and zoom
 * act on the current window and do nothing when there is none. Commands that can move or resize
 * the current window end by storing its rectangle in the editor state.
 */
#include "editor/view_commands.h"

#include <cstring>
#include <string>
#include <vector>

#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/help.h"
#include "editor/options.h"
#include "kelp/windows.h"

namespace {

// E(v) of the inverse mapping: pixels to drawing units at zoom z.
int Unscale(int v, int zoom) { return zoom <= 0 ? v * (1 << -zoom) : v >> zoom; }

// A selected window other than the root window, or 0.
int SelectWindowNotRoot() {
  const int id = WindowSelect();
  // Ids of zero or below and the root window's id both become 0, which callers test as false.
  return id > 0 && id != Editor().root_window ? id : 0;
}

void RedrawWindow(int id) { WindowRedraw(WindowFind(id)); }

void KeepCurrentRect() {
  EditorStateStruct& e = Editor();
  if (e.current_window >= 0) e.current_rect = WindowGetRect(e.current_window);
}

CommandResult PanCurrent(int dx, int dy) {
  const int id = Editor().current_window;
  if (id < 0) return {};
  DrawingWindowPanBy(id, dx, dy);
  RedrawWindow(id);
  return {};
}

CommandResult ZoomCurrent(int dz) {
  const int id = Editor().current_window;
  if (id < 0) return {};
  const int factor_exponent = WindowGetZoom(id) + 2;
  // Adding 2 to both sides cancels, so this compares the zoom itself with the limits; a step past
  // either limit is refused with a message and the view is left as it was.
  if ((dz > 0 && factor_exponent >= kZoomMax + 2) || (dz < 0 && factor_exponent <= kZoomMin + 2)) {
    EditorInform(kZoomOutOfRange);
    return {};
  }
  WindowZoomBy(id, dz);
  RedrawWindow(id);
  return {};
}

}  // namespace

int WindowDrawingSpanX(int id, int from, int to) {
  const WindowRect r = WindowGetRect(id);
  // Offsets are taken from the window's centre, as the view mapping takes them; e.g. X1 0, X2 100,
  // zoom 1: half is 50, columns 0 and 100 give -25 and 25, a span of 50, while zoom -1 gives 200.
  const int zoom = WindowGetZoom(id), half = (r.X2 - r.X1) / 2;
  return Unscale(to - r.X1 - half, zoom) - Unscale(from - r.X1 - half, zoom);
}

int WindowDrawingSpanY(int id, int from, int to) {
  const WindowRect r = WindowGetRect(id);
  const int zoom = WindowGetZoom(id), half = (r.Y2 - r.Y1) / 2;
  return Unscale(to - r.Y1 - half, zoom) - Unscale(from - r.Y1 - half, zoom);
}

const char* FileNameWithoutDirectory(const char* name) {
  // For a/b\c.sch the result is c.sch; a name ending in a separator gives an empty string.
  const char* base = name;
  for (const char* p = name; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  return base;
}

CommandResult PopWindow() {
  if (const int id = SelectWindowNotRoot()) WindowOpen(id, true, false);
  return {};
}

CommandResult PushWindow() {
  if (const int id = SelectWindowNotRoot()) {
    WindowToBack(id, false);
    // Sending the root back after the chosen window keeps it beneath all others; every window is
    // redrawn because the stacking changed.
    WindowToBack(Editor().root_window, false);
    WindowRedrawAll();
  }
  return {};
}

CommandResult MoveWindow() {
  if (const int id = SelectWindowNotRoot()) {
    WindowMoveInteractive(id, true);
    KeepCurrentRect();
  }
  return {};
}

CommandResult ResizeWindow() {
  const int id = SelectWindowNotRoot();
  if (!id) return {};
  EditorStateStruct& e = Editor();
  const bool help = id == e.help_window;
  // The interactive resize of the help window runs with the help area as root area, and the
  // drawing area is set back afterwards.
  if (help) WindowSetRootArea(HelpWindowArea());
  WindowResizeInteractive(id, true);
  if (help) WindowSetRootArea(e.drawing_area);
  KeepCurrentRect();
  return {};
}

CommandResult FullSize() {
  const int id = SelectWindowNotRoot();
  DrawingWindowStruct* d = id ? DrawingOfWindow(id) : nullptr;
  if (!d) return {};
  if (d->full_size == 0) {
    const WindowRect r = WindowGetRect(id);
    // Six 16-bit values (corners, width, height) are copied, so saved_frame must hold at least
    // six; restoring reads only the four corners.
    const int16_t frame[6] = {r.X1, r.Y1, r.X2, r.Y2, r.Width, r.Height};
    std::memcpy(d->saved_frame, frame, sizeof frame);
    WindowSetRect(id, Editor().drawing_area);
    RedrawWindow(id);
  } else {
    WindowSetRect(id, MakeWindowRect(d->saved_frame[0], d->saved_frame[1], d->saved_frame[2], d->saved_frame[3]));
    WindowRedrawAll();
  }
  d->full_size = d->full_size ? 0 : 1;
  KeepCurrentRect();
  return {};
}

CommandResult ShowName() {
  ZandelOptionsStruct& o = ZandelOptions();
  const bool on = EditorAskYesNo(kShowNamesQuestion);
  if (on == (o.WindowName != 0)) return {};
  o.WindowName = on ? 1 : 0;
  EditorStateStruct& e = Editor();
  // Showing names lowers the drawing area's top by the title height plus 2; hiding them raises it
  // by as much.
  const int shift = TitleHeight("M", o.FrameWidth) + 2;
  WindowRect& a = e.drawing_area;
  a = MakeWindowRect(a.X1, a.Y1 + (on ? shift : -shift), a.X2, a.Y2);
  WindowSetRootArea(a);
  // Only the top edge of a window above the new area top moves down; its bottom stays, so the
  // window gets shorter.
  auto keep_below_top = [&a](int id) {
    const WindowRect r = WindowGetRect(id);
    if (r.Y1 < a.Y1) WindowSetRect(id, MakeWindowRect(r.X1, a.Y1, r.X2, r.Y2));
  };
  for (DrawingWindowStruct* d = e.drawings; d; d = d->next) {
    if (d->window < 0) continue;
    keep_below_top(d->window);
    WindowSetName(d->window, DrawingWindowTitle(*d));
  }
  if (e.help_window >= 0) {
    keep_below_top(e.help_window);
    WindowSetName(e.help_window, on ? kHelpTitle : nullptr);
  }
  KeepCurrentRect();
  WindowRedrawAll();
  return {};
}

CommandResult MakeActive() {
  const int id = SelectWindowNotRoot();
  if (DrawingWindowStruct* d = id ? DrawingOfWindow(id) : nullptr) DrawingWindowActivate(d, true);
  return {};
}

CommandResult NameActive() {
  // The two lists are kept in parallel so the chosen index picks the right drawing even when files
  // in different directories share a name; a negative choice does nothing.
  std::vector<std::string> names;
  std::vector<DrawingWindowStruct*> drawings;
  for (DrawingWindowStruct* d = Editor().drawings; d; d = d->next) {
    names.emplace_back(FileNameWithoutDirectory(d->file_name.c_str()));
    drawings.push_back(d);
  }
  const int chosen = EditorChooseFromList(kFileNamesTitle, names);
  if (chosen >= 0) DrawingWindowActivate(drawings[static_cast<size_t>(chosen)], true);
  return {};
}

CommandResult PanWindowLeft() {
  const int id = Editor().current_window;
  if (id < 0) return {};
  const WindowRect r = WindowGetRect(id);
  // Half the window's width in drawing units: a width of 100 at zoom 1 spans 50, so the view pans
  // by 25.
  return PanCurrent(-WindowDrawingSpanX(id, r.X1, r.X2) / 2, 0);
}

CommandResult PanWindowRight() {
  const int id = Editor().current_window;
  if (id < 0) return {};
  const WindowRect r = WindowGetRect(id);
  return PanCurrent(WindowDrawingSpanX(id, r.X1, r.X2) / 2, 0);
}

CommandResult PanWindowUp() {
  const int id = Editor().current_window;
  if (id < 0) return {};
  const WindowRect r = WindowGetRect(id);
  return PanCurrent(0, -WindowDrawingSpanY(id, r.Y1, r.Y2) / 2);
}

CommandResult PanWindowDown() {
  const int id = Editor().current_window;
  if (id < 0) return {};
  const WindowRect r = WindowGetRect(id);
  return PanCurrent(0, WindowDrawingSpanY(id, r.Y1, r.Y2) / 2);
}

// Raising the zoom by one halves the drawing units each pixel covers, per the inverse mapping.
CommandResult ZoomOut() { return ZoomCurrent(+1); }
CommandResult ZoomIn() { return ZoomCurrent(-1); }

CommandResult ZoomReset() {
  const int id = Editor().current_window;
  if (id < 0) return {};
  WindowSetZoom(id, kZoomNew);
  RedrawWindow(id);
  return {};
}

CommandResult RedrawAll() {
  WindowRedrawAll();
  return {};
}
