// Hit tests, the event filter (scroll bars, menu-bar cells) and the
// interactive select, move and resize.
#include <algorithm>
#include <string>

#include "kelp/events.h"
#include "kelp/graphics.h"
#include "kelp/hotkeys.h"
#include "kelp/menus.h"
#include "kelp/message.h"
#include "kelp/window_state.h"
#include "kelp/windows.h"

namespace {

// Pause after a click on a menu-bar cell before its handler runs.
constexpr int kMenuBarClickDelayMs = 250;

bool Between(int lo, int v, int hi) { return lo <= v && v <= hi; }

double Fraction(int offset, int length) { return length > 0 ? static_cast<double>(offset) / length : 0.0; }

// The vertical strip's top and bottom: it runs along the horizontal bar too.
void VerticalStripSpan(const WindowStruct* w, int* top, int* bottom) {
  *top = w->HBarPos == ScrollBarTop ? w->Y1 - kScrollBarWidth : w->Y1;
  *bottom = w->HBarPos == ScrollBarBottom ? w->Y2 + kScrollBarWidth : w->Y2;
}

// A select in one of w's scroll bars: the request state and fraction.
int ScrollBarHit(const WindowStruct* w, int x, int y, double* fraction) {
  int hit = ScrollRequestNone;
  const bool inHorizontal = (w->HBarPos == ScrollBarTop && w->Y1 - kScrollBarWidth <= y && y < w->Y1) ||
                            (w->HBarPos == ScrollBarBottom && w->Y2 < y && y <= w->Y2 + kScrollBarWidth);
  if (inHorizontal && Between(w->X1, x, w->X2)) {
    *fraction = Fraction(x - w->X1, w->X2 - w->X1);
    hit = ScrollRequestHorizontal;
  }
  int top = 0, bottom = 0;
  VerticalStripSpan(w, &top, &bottom);
  const bool inVertical = (w->VBarPos == ScrollBarLeft && w->X1 - kScrollBarWidth <= x && x < w->X1) ||
                          (w->VBarPos == ScrollBarRight && w->X2 < x && x <= w->X2 + kScrollBarWidth);
  if (inVertical && Between(top, y, bottom)) {
    *fraction = Fraction(y - top, bottom - top);
    hit = ScrollRequestVertical;
  }
  return hit;
}

// The menu-bar cell under the point, or -1.
int MenuBarCellAt(const WindowStruct* w, int x, int y, int* barBottom) {
  const MenuBarStruct* bar = w->MenuBar;
  if (!bar || bar->CellWidth <= 0) return -1;  // a bar never drawn has no cells yet
  const int u = w->Y1 - (w->HBarPos == ScrollBarTop ? 14 : 0);
  const int m = TitleHeight("M", w->FrameWidth);
  const int left = w->X1 - w->FrameWidth;
  *barBottom = u - w->FrameWidth;
  if (!(left <= x && x < w->X2 + w->FrameWidth && u - m - w->FrameWidth <= y && y < u - w->FrameWidth)) return -1;
  // The last cell is drawn to the span's end, so the pixels that the integer
  // cell width leaves over belong to it.
  return std::min((x - left) / bar->CellWidth, bar->ItemCount - 1);
}

void ForgetHighlight() {
  MenuBarHighlightState& h = WindowManager().highlight;
  if (h.bar) MenuBarHighlight(h.cell, h.window);
  h = MenuBarHighlightState{};
}

// Runs the handler of a clicked menu-bar cell; its menu drops below the cell.
void MenuBarClick(WindowStruct* w, int cell, int barBottom) {
  WindowManagerState& m = WindowManager();
  MenuBarStruct* bar = w->MenuBar;
  m.dropX = w->X1 - w->FrameWidth + cell * bar->CellWidth;
  m.dropY = barBottom;
  m.scroll.state = ScrollRequestMenuDrop;
  m.barHandlerRunning = true;
  bar->Selected = static_cast<int16_t>(cell);
  bgi::delay(kMenuBarClickDelayMs);
  InputFlush();
  if (bar->Handlers && bar->Handlers[cell]) HotKeyRunNested(bar->Handlers[cell], cell);
  // The handler may have deleted the window, and its bar with it.
  for (WindowStruct* still = m.first; still; still = still->Next)
    if (still->MenuBar == bar) bar->Selected = -1;
  m.barHandlerRunning = false;
}

// Keeps (x, y) within the root area, at least half a box from its edges.
void ClampToRoot(int* x, int* y, int halfWidth, int halfHeight) {
  WindowRect root = WindowGetRootArea();
  // Until the owner sets a root area, the whole screen is the root.
  if (root.X1 == 0 && root.Y1 == 0 && root.X2 == 0 && root.Y2 == 0) root = MakeWindowRect(0, 0, ScreenMaxX, ScreenMaxY);
  auto keep = [](int v, int lo, int hi) { return lo > hi ? (lo + hi) / 2 : std::clamp(v, lo, hi); };
  *x = keep(*x, root.X1 + halfWidth, root.X2 - halfWidth);
  *y = keep(*y, root.Y1 + halfHeight, root.Y2 - halfHeight);
  CursorX = *x;
  CursorY = *y;
}

// EventGet with the cursor kept in the root area, until select or abort.
int WaitSelectOrAbort(int halfWidth, int halfHeight, int* x, int* y) {
  for (;;) {
    int a = 0, b = 0;
    const int event = EventGet(&a, &b);
    if (event == EventKey) continue;
    ClampToRoot(&a, &b, halfWidth, halfHeight);
    if (event == EventSelect || event == EventAbort) {
      *x = a;
      *y = b;
      return event;
    }
  }
}

void CentreCursorOn(const WindowStruct* w) {
  CursorX = (w->X1 + w->X2) / 2;
  CursorY = (w->Y1 + w->Y2) / 2;
}

CursorShape Shape(int kind) {
  CursorShape s;
  s.Kind = static_cast<int16_t>(kind);
  return s;
}

}  // namespace

WindowStruct* WindowAtPoint(int x, int y) {
  WindowStruct* found = nullptr;
  for (WindowStruct* w = WindowManager().first; w; w = w->Next) {
    if (!w->IsOpen) continue;
    const int title = TitleHeight("M", w->FrameWidth);
    int x1 = w->X1, y1 = w->Y1, x2 = w->X2, y2 = w->Y2;
    if (w->MenuBar) y1 -= title;
    if (w->ShowName && w->Name) y1 -= title;
    if (w->VBarPos == ScrollBarLeft) x1 -= 14;
    if (w->VBarPos == ScrollBarRight) x2 += 14;
    if (w->HBarPos == ScrollBarTop) y1 -= 14;
    if (w->HBarPos == ScrollBarBottom) y2 += 14;
    if (Between(x1 - w->FrameWidth, x, x2 + w->FrameWidth) && Between(y1 - w->FrameWidth, y, y2 + w->FrameWidth))
      found = w;
  }
  return found;
}

bool WindowEventFilter(int event, int x, int y) {
  if (HotKeysSuspended()) return false;
  WindowManagerState& m = WindowManager();
  WindowStruct* w = WindowAtPoint(x, y);
  if (w) {
    m.scroll = ScrollRequestState{ScrollRequestNone, w, 0.0, x, y, event};
    if (event == EventSelect) {
      double fraction = 0;
      const int hit = ScrollBarHit(w, x, y, &fraction);
      if (hit != ScrollRequestNone) {
        m.scroll.state = hit;
        m.scroll.fraction = fraction;
        WindowRaise(w);
        WindowRedraw(w);
        m.scroll.state = ScrollRequestNone;
        return true;
      }
    }
    int barBottom = 0;
    const int cell = m.barHandlerRunning ? -1 : MenuBarCellAt(w, x, y, &barBottom);
    if (cell >= 0) {
      if (event == EventSelect) {
        MenuBarClick(w, cell, barBottom);
      } else if (m.highlight.bar != w->MenuBar || m.highlight.cell != cell) {
        ForgetHighlight();
        MenuBarHighlight(cell, w);
        m.highlight = MenuBarHighlightState{w->MenuBar, w, cell};
      }
      return true;
    }
  }
  if (!m.barHandlerRunning && m.highlight.bar) ForgetHighlight();
  return false;
}

bool WindowScrollRequest(int id, bool* vertical, double* fraction) {
  ScrollRequestState& s = WindowManager().scroll;
  if (!s.window || s.window->Id != id) return false;
  if (s.state != ScrollRequestHorizontal && s.state != ScrollRequestVertical) return false;
  *vertical = s.state == ScrollRequestVertical;
  *fraction = s.fraction;
  s.state = ScrollRequestNone;
  return true;
}

bool WindowTakeMenuDrop(int* x, int* y) {
  WindowManagerState& m = WindowManager();
  if (m.scroll.state != ScrollRequestMenuDrop) return false;
  *x = m.dropX;
  *y = m.dropY;
  m.scroll.state = ScrollRequestNone;
  return true;
}

int WindowSelect() {
  MessageDraw("Select window", kWindowMessageColor, kWindowMessageColor);
  CursorPush();
  const CursorShape arrow = Shape(CursorArrow);
  CursorSetShape(&arrow);
  int x = 0, y = 0;
  const int event = WaitSelectOrAbort(0, 0, &x, &y);
  CursorPop();
  MessageErase();
  if (event == EventAbort) return 0;
  const WindowStruct* w = WindowAtPoint(x, y);
  return w ? w->Id : -1;
}

int WindowMoveInteractive(int id, bool redraw) {
  WindowStruct* w = WindowFind(id);
  if (redraw) WindowDrawFrame(w);
  CursorPush();
  CursorShape box = Shape(CursorBox);
  const int halfWidth = w->Width / 2, halfHeight = w->Height / 2;
  box.HalfWidth = static_cast<int16_t>(halfWidth);
  box.HalfHeight = static_cast<int16_t>(halfHeight);
  CursorSetShape(&box);
  CentreCursorOn(w);
  MessageDraw("Select new window position", kWindowMessageColor, kWindowMessageColor);
  int x = 0, y = 0;
  const int event = WaitSelectOrAbort(halfWidth, halfHeight, &x, &y);
  MessageErase();
  CursorPop();
  // A hot key served in the wait may have deleted the window (the help
  // window closed by its key): then there is nothing left to move.
  if (!WindowExists(id)) {
    if (redraw) WindowRedrawAll();
    return 0;
  }
  if (event == EventSelect) {
    w->X1 = static_cast<int16_t>(x - halfWidth);
    w->Y1 = static_cast<int16_t>(y - halfHeight);
    w->X2 = static_cast<int16_t>(w->X1 + w->Width);
    w->Y2 = static_cast<int16_t>(w->Y1 + w->Height);
  }
  if (redraw) WindowRedrawAll();
  return event == EventSelect ? 1 : 0;
}

int WindowResizeInteractive(int id, bool redraw) {
  WindowStruct* w = WindowFind(id);
  if (redraw) WindowDrawFrame(w);
  const std::string first =
      w->Name ? std::string("Select first \"") + w->Name + "\" corner" : std::string("Select first window corner");
  CursorPush();
  const CursorShape arrow = Shape(CursorArrow);
  CursorSetShape(&arrow);
  CentreCursorOn(w);
  MessageDraw(first.c_str(), kWindowMessageColor, kWindowMessageColor);
  int x1 = 0, y1 = 0;
  int event = WaitSelectOrAbort(0, 0, &x1, &y1);
  MessageErase();
  int x2 = x1, y2 = y1;
  if (event == EventSelect) {
    CursorShape rubber = Shape(CursorRubberRect);
    rubber.AnchorX = static_cast<int16_t>(x1);
    rubber.AnchorY = static_cast<int16_t>(y1);
    CursorSetShape(&rubber);
    CursorX = x1;
    CursorY = y1;
    MessageDraw("Select second corner position", kWindowMessageColor, kWindowMessageColor);
    event = WaitSelectOrAbort(0, 0, &x2, &y2);
    MessageErase();
  }
  CursorPop();
  // The window may have been deleted in a wait, as in a move.
  const bool resized = event == EventSelect && WindowExists(id);
  if (resized) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x2 - x1 < kWindowMinimumSide) x2 = x1 + kWindowMinimumSide;
    if (y2 - y1 < kWindowMinimumSide) y2 = y1 + kWindowMinimumSide;
    WindowSetRect(id, MakeWindowRect(x1, y1, x2, y2));
  }
  if (redraw) WindowRedrawAll();
  return resized ? 1 : 0;
}
