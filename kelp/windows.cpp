// The stacking list, opening, closing and redrawing windows, and their settings.
#include "kelp/windows.h"

#include "kelp/events.h"
#include "kelp/graphics.h"
#include "kelp/hotkeys.h"
#include "kelp/menus.h"
#include "kelp/text_window.h"
#include "kelp/wheel.h"
#include "kelp/window_state.h"

// One state for the module, created on first use and reset by WindowReset.
WindowManagerState& WindowManager() {
  static WindowManagerState state;
  return state;
}

namespace {

// Walks the links to the end, since the last window is the top one. The cost is linear in the
// number of windows.
void LinkOnTop(WindowStruct* w) {
  w->Next = nullptr;
  WindowStruct** link = &WindowManager().first;
  while (*link) link = &(*link)->Next;
  *link = w;
}

void LinkAtBottom(WindowStruct* w) {
  w->Next = WindowManager().first;
  WindowManager().first = w;
}

void Unlink(WindowStruct* w) {
  for (WindowStruct** link = &WindowManager().first; *link; link = &(*link)->Next) {
    if (*link == w) {
      *link = w->Next;
      w->Next = nullptr;
      return;
    }
  }
  // Unlinking a window that is not in the list is fatal.
  KelpFatal("Window to delete not found.\n");
}

bool Intersect(const WindowStruct* a, const WindowStruct* b) {
  // Inclusive content rectangles, so shared edges count as overlap; frames and bars are not
  // included.
  return !(b->X2 < a->X1 || b->X1 > a->X2 || b->Y2 < a->Y1 || b->Y1 > a->Y2);
}

void SetRect(WindowStruct* w, const WindowRect& r) {
  w->X1 = r.X1;
  w->Y1 = r.Y1;
  w->X2 = r.X2;
  w->Y2 = r.Y2;
  // Width and Height are differences (X2 - X1), not pixel counts.
  w->Width = static_cast<int16_t>(r.X2 - r.X1);
  w->Height = static_cast<int16_t>(r.Y2 - r.Y1);
}

}  // namespace

void WindowMakeCurrent(WindowStruct* w) {
  WindowManager().current = w;
  // The zoom, pan and viewport settings are all taken from w, so drawing that follows uses its
  // mapping.
  ViewSetZoom(w->Zoom);
  ViewSetPan(w->PanX, w->PanY);
  ViewportSet(w->X1, w->Y1, w->X2, w->Y2);
}

void WindowRaise(WindowStruct* w) {
  Unlink(w);
  LinkOnTop(w);
}

WindowRect MakeWindowRect(int x1, int y1, int x2, int y2) {
  WindowRect r;
  // Coordinates are narrowed to int16_t.
  r.X1 = static_cast<int16_t>(x1);
  r.Y1 = static_cast<int16_t>(y1);
  r.X2 = static_cast<int16_t>(x2);
  r.Y2 = static_cast<int16_t>(y2);
  r.Width = static_cast<int16_t>(x2 - x1);
  r.Height = static_cast<int16_t>(y2 - y1);
  return r;
}

int WindowCreate(const char* name, int frameWidth, const WindowRect& rect, int frameColor, int backColor,
                 const CursorShape* cursor, MenuBarStruct* menuBar, WindowRedrawProc redraw) {
  WindowManagerState& m = WindowManager();
  // Before the first window there is nothing to filter, so connecting here
  // changes nothing for events that came earlier.
  EventSetWindowFilter(WindowEventFilter);
  EventSetWheelServe(WheelServe);
  auto* w = new WindowStruct;
  // The counter only increases until WindowReset, so ids are not reused.
  w->Id = m.nextId++;
  w->Name = name;
  w->FrameWidth = static_cast<int16_t>(frameWidth);
  SetRect(w, rect);
  w->FrameColor = static_cast<int16_t>(frameColor);
  w->BackColor = static_cast<int16_t>(backColor);
  if (cursor) w->Cursor = *cursor;
  w->MenuBar = menuBar;
  if (menuBar) menuBar->WindowId = w->Id;
  w->RedrawProc = redraw;
  // The window is linked on top but stays closed (IsOpen 0), so nothing is drawn until WindowOpen.
  LinkOnTop(w);
  return w->Id;
}

WindowStruct* WindowFind(int id) {
  for (WindowStruct* w = WindowManager().first; w; w = w->Next)
    if (w->Id == id) return w;
  KelpFatal("Window ID was not found.");
}

bool WindowExists(int id) {
  for (const WindowStruct* w = WindowManager().first; w; w = w->Next)
    if (w->Id == id) return true;
  return false;
}

WindowStruct* WindowFirst() { return WindowManager().first; }
WindowStruct* WindowCurrent() { return WindowManager().current; }

bool WindowIsOnTop(const WindowStruct* w) {
  if (!w->IsOpen) return false;
  // Only later windows in the list can cover this one. Each one is tested, open or not.
  for (const WindowStruct* other = w->Next; other; other = other->Next)
    if (Intersect(w, other)) return false;
  return true;
}

void WindowOpen(int id, bool redraw, bool frameOnly) {
  WindowStruct* w = WindowFind(id);
  w->IsOpen = 1;
  // The window is made current before drawing, so its redraw routine draws through its own
  // mapping.
  WindowMakeCurrent(w);
  if (redraw) {
    WindowRedraw(w);
  } else if (!WindowIsOnTop(w) && frameOnly) {
    WindowDrawFrame(w);
  }
  WindowRaise(w);
}

void WindowToBack(int id, bool redrawAll) {
  WindowStruct* w = WindowFind(id);
  // Also marks the window open. It is moved to the bottom, so any window may cover it.
  w->IsOpen = 1;
  Unlink(w);
  LinkAtBottom(w);
  if (redrawAll) WindowRedrawAll();
}

void WindowClose(int id, bool redrawAll) {
  WindowStruct* w = WindowFind(id);
  // Closing a closed window returns without a redraw.
  if (!w->IsOpen) return;
  w->IsOpen = 0;
  if (redrawAll) WindowRedrawAll();
}

void WindowDelete(int id, bool redrawAll) {
  // Closed while still linked, so a full redraw leaves it out. It is then removed, and every state
  // pointer to it is cleared before it is deleted.
  WindowClose(id, redrawAll);
  WindowStruct* w = WindowFind(id);
  WindowManagerState& m = WindowManager();
  Unlink(w);
  if (m.current == w) m.current = nullptr;
  if (m.scroll.window == w) m.scroll = ScrollRequestState{};
  if (m.highlight.window == w) m.highlight = MenuBarHighlightState{};
  WindowTextRelease(w);
  if (w->MenuBar) MenuBarFree(w->MenuBar);
  delete w;
}

void WindowRedrawAll() {
  CursorPush();
  // The screen is cleared, then windows are drawn from the bottom up, so upper windows paint over
  // lower ones.
  ScreenReset();
  for (WindowStruct* w = WindowManager().first; w; w = w->Next)
    if (w->IsOpen) WindowRedraw(w);
  CursorPop();
}

void WindowRedraw(WindowStruct* w) {
  // Held for the whole redraw and released when the function returns.
  const HotKeyHold hold;
  WindowDrawFrame(w);
  // After WindowDrawFrame, so the redraw routine works within this window's content viewport.
  WindowMakeCurrent(w);
  CursorPush();
  if (w->RedrawProc) w->RedrawProc(w->Id);
  CursorPop();
}

void WindowSetRootArea(const WindowRect& rect) {
  // Width and Height are recomputed from the corners.
  WindowManager().root = MakeWindowRect(rect.X1, rect.Y1, rect.X2, rect.Y2);
}

const WindowRect& WindowGetRootArea() { return WindowManager().root; }

WindowRect WindowGetRect(int id) {
  const WindowStruct* w = WindowFind(id);
  return MakeWindowRect(w->X1, w->Y1, w->X2, w->Y2);
}

void WindowSetRect(int id, const WindowRect& rect) { SetRect(WindowFind(id), rect); }
void WindowSetName(int id, const char* name) { WindowFind(id)->Name = name; }
void WindowSetFrameColor(int id, int colour) { WindowFind(id)->FrameColor = static_cast<int16_t>(colour); }
void WindowSetBackColor(int id, int colour) { WindowFind(id)->BackColor = static_cast<int16_t>(colour); }
void WindowSetRedraw(int id, WindowRedrawProc redraw) { WindowFind(id)->RedrawProc = redraw; }

void WindowSetScrollBar(int id, bool vertical, int position, int colour) {
  WindowStruct* w = WindowFind(id);
  if (vertical) {
    w->VBarPos = static_cast<int16_t>(position);
    w->VBarColor = static_cast<int16_t>(colour);
  } else {
    w->HBarPos = static_cast<int16_t>(position);
    w->HBarColor = static_cast<int16_t>(colour);
  }
}

void WindowSetZoom(int id, int zoom) { WindowFind(id)->Zoom = static_cast<int16_t>(zoom); }
// The result is narrowed to int16_t.
void WindowZoomBy(int id, int dz) { WindowFind(id)->Zoom += static_cast<int16_t>(dz); }
int WindowGetZoom(int id) { return WindowFind(id)->Zoom; }

void WindowSetPan(int id, int x, int y) {
  WindowStruct* w = WindowFind(id);
  w->PanX = static_cast<int16_t>(x);
  w->PanY = static_cast<int16_t>(y);
}

void WindowPanBy(int id, int dx, int dy) {
  WindowStruct* w = WindowFind(id);
  w->PanX = static_cast<int16_t>(w->PanX + dx);
  w->PanY = static_cast<int16_t>(w->PanY + dy);
}

void WindowGetPan(int id, int* x, int* y) {
  const WindowStruct* w = WindowFind(id);
  *x = w->PanX;
  *y = w->PanY;
}

// One pixel more than kScrollBarWidth.
int WindowScrollBarSpace() { return kWindowScrollBarSpace; }

void WindowReset() {
  WindowManagerState& m = WindowManager();
  while (m.first) {
    WindowStruct* w = m.first;
    m.first = w->Next;
    WindowTextRelease(w);
    if (w->MenuBar) MenuBarFree(w->MenuBar);
    delete w;
  }
  // Resetting the state also starts ids again at 1.
  m = WindowManagerState{};
}
