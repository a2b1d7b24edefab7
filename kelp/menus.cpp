// Pop-up menus and the menu bar.
#include "kelp/menus.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kelp/events.h"
#include "kelp/graphics.h"
#include "kelp/image_save.h"
#include "kelp/window_state.h"
#include "kelp/windows.h"
#include "platform/trace.h"

namespace {

// The two tones of a select where no item is.
constexpr int kNoItemBeepHigh = 1500, kNoItemBeepLow = 500;

// Size of "M" in the default font at size 1.
void LetterSize(int* width, int* height) {
  // Saves the caller's text settings and restores them afterwards, so measuring changes nothing
  // visible.
  bgi::textsettingstype saved{};
  bgi::gettextsettings(&saved);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  *width = bgi::textwidth("M");
  *height = bgi::textheight("M");
  bgi::settextstyle(saved.font, saved.direction, saved.charsize);
}

// Where an open menu's box lies and what is highlighted in it.
struct OpenMenu {
  // menu is only referenced here. highlighted is -1 while no item is lit.
  const MenuStruct* menu;
  int x1, y1, x2, y2;
  int letterHeight;
  int highlighted = -1;
};

// Top of item row r.
int RowTop(const OpenMenu& m, int r) { return m.y1 + kMenuMargin + kMenuRowHeight * r; }

// The point must lie strictly inside the margins. Rows are found by their tops: a point inside a
// row's letter height selects that row. A point in the gap below the letters, or on a row past
// ItemCount, gives -1.
int ItemAt(const OpenMenu& m, int x, int y) {
  if (!(m.x1 + kMenuMargin < x && x < m.x2 - kMenuMargin && m.y1 + kMenuMargin < y && y < m.y2 - kMenuMargin))
    return -1;
  for (int r = 0; RowTop(m, r) < m.y2 - kMenuMargin; ++r) {
    const int t = RowTop(m, r);
    if (t <= y && y <= t + m.letterHeight) return r < m.menu->ItemCount ? r : -1;
  }
  return -1;
}

// XOR drawing: calling this twice for the same item removes the highlight. A negative item draws
// nothing.
void ItemHighlight(const OpenMenu& m, int item) {
  if (item < 0) return;
  const int t = RowTop(m, item);
  ColorSet(m.menu->XorColor, 0);
  XorBar(m.x1 + kMenuMargin - 1, t - 1, m.x2 - kMenuMargin + 1, t + m.letterHeight + 1);
}

// The centre of a box placed by `where` (window id, screen, halves).
void PlacementCentre(int where, int* x, int* y) {
  // A positive where is a window id, and WindowFind's result is used without a check, so that
  // window must exist. Zero and negative values pick the left half, the right half or the screen
  // centre.
  if (where > 0) {
    const WindowStruct* w = WindowFind(where);
    *x = (w->X1 + w->X2) / 2;
    *y = (w->Y1 + w->Y2) / 2;
    return;
  }
  *x = where == PlaceLeftHalf ? ScreenMaxX / 4 : where == PlaceRightHalf ? ScreenMaxX / 2 + ScreenMaxX / 4 : ScreenMaxX / 2;
  *y = ScreenMaxY / 2;
}

// The trace title is Title, or else the first item's text, or else empty. The choice is passed
// only when an item was chosen.
void TraceMenuChoice(const MenuStruct* menu, bool chosen) {
  const std::string title(menu->Title ? std::string_view(menu->Title)
                                      : menu->ItemCount > 0 ? MenuItemText(menu->Items, menu->ItemStride, 0)
                                                            : std::string_view());
  if (!chosen) {
    TraceMenu(title, nullptr);
    return;
  }
  const std::string choice(MenuItemText(menu->Items, menu->ItemStride, menu->Chosen));
  TraceMenu(title, &choice);
}

// Span of a window's menu bar: from the frame's left edge to its right edge.
void BarSpan(const WindowStruct* w, int* left, int* right) {
  *left = w->X1 - w->FrameWidth;
  *right = w->X2 + w->FrameWidth;
}

}  // namespace

// Two item layouts. With stride <= 0, items is an array of C-string pointers, and a null entry
// reads as empty. With stride > 0, items are fixed rows of stride bytes, and each text ends at the
// first NUL or at the end of the row.
std::string_view MenuItemText(const void* items, int stride, int i) {
  if (!items || i < 0) return {};
  if (stride <= 0) {
    const char* text = static_cast<const char* const*>(items)[i];
    return text ? std::string_view(text) : std::string_view();
  }
  const char* row = static_cast<const char*>(items) + static_cast<size_t>(i) * stride;
  return std::string_view(row, strnlen(row, static_cast<size_t>(stride)));
}

// For fixed rows the width is the stride itself; for pointer arrays it is the longest string.
int MenuItemColumns(const void* items, int stride, int count) {
  if (stride > 0) return stride;
  size_t longest = 0;
  for (int i = 0; i < count; ++i) longest = std::max(longest, MenuItemText(items, stride, i).size());
  return static_cast<int>(longest);
}

// Moves the box, keeping its size, so that it lies at least margin from every edge. Right and
// bottom are checked after left and top, so a box too large for the screen ends up flush right and
// bottom. Example: ScreenMaxX 639, margin 4, x 600..700 becomes 535..635.
void ClampBox(int* x1, int* y1, int* x2, int* y2, int margin) {
  if (*x1 < margin) {
    *x2 += margin - *x1;
    *x1 = margin;
  }
  if (*x2 > ScreenMaxX - margin) {
    *x1 -= *x2 - (ScreenMaxX - margin);
    *x2 = ScreenMaxX - margin;
  }
  if (*y1 < margin) {
    *y2 += margin - *y1;
    *y1 = margin;
  }
  if (*y2 > ScreenMaxY - margin) {
    *y1 -= *y2 - (ScreenMaxY - margin);
    *y2 = ScreenMaxY - margin;
  }
}

// title, items and cursor settings are stored by pointer or by value as given. The title and items
// are not copied, so they must outlive the menu.
MenuStruct* MenuCreate(const char* title, const void* items, int stride, int count, int frameColor, int backColor,
                       int foreColor, int xorColor, int frameWidth, const CursorShape* cursor) {
  auto* menu = new MenuStruct;
  menu->ItemCount = static_cast<int16_t>(count);
  menu->ItemStride = static_cast<int16_t>(stride);
  menu->Title = title;
  menu->Items = items;
  if (cursor) menu->Cursor = *cursor;
  menu->FrameColor = static_cast<int16_t>(frameColor);
  menu->BackColor = static_cast<int16_t>(backColor);
  menu->ForeColor = static_cast<int16_t>(foreColor);
  menu->XorColor = static_cast<int16_t>(xorColor);
  menu->FrameWidth = static_cast<int16_t>(frameWidth);
  int letterWidth = 0, letterHeight = 0;
  LetterSize(&letterWidth, &letterHeight);
  // Width is columns times letter width plus both margins. Example: 10 columns of 8 pixels gives
  // 80 + 2 * kMenuMargin.
  menu->PixelWidth = static_cast<int16_t>(MenuItemColumns(items, stride, count) * letterWidth + 2 * kMenuMargin);
  menu->PixelHeight = static_cast<int16_t>(count * kMenuRowHeight + 2 * kMenuMargin);
  return menu;
}

// Deletes only the record; the title and items stay with the caller.
void MenuFree(MenuStruct* menu) { delete menu; }

void MenuPlace(const MenuStruct* menu, int where, int* x1, int* y1, int* x2, int* y2) {
  const int fw = menu->FrameWidth;
  int dropX = 0, dropY = 0;
  // Below a bar cell the box opens at the drop point WindowTakeMenuDrop supplies, inset by the
  // frame and pushed down under the title when there is one. Otherwise the box is centred on the
  // placement.
  if (where == PlaceBelowBarCell && WindowTakeMenuDrop(&dropX, &dropY)) {
    *x1 = dropX + fw;
    *y1 = dropY + fw + (menu->Title ? TitleHeight(menu->Title, fw) + 2 : 0);
  } else {
    int cx = 0, cy = 0;
    PlacementCentre(where, &cx, &cy);
    *x1 = cx - menu->PixelWidth / 2;
    *y1 = cy - menu->PixelHeight / 2;
  }
  *x2 = *x1 + menu->PixelWidth;
  *y2 = *y1 + menu->PixelHeight;
  // The frame width is the margin, so the frame stays on screen too.
  ClampBox(x1, y1, x2, y2, fw);
}

namespace {
// Counts nested MenuRun calls. The guard object decrements on every return path.
int menusOpen = 0;  // MenuRun calls under way
struct MenuOpenCount {
  MenuOpenCount() { ++menusOpen; }
  ~MenuOpenCount() { --menusOpen; }
};
}  // namespace

int MenuDepth() { return menusOpen; }

// Cursor, viewport and text settings are pushed here and popped after the loop. The highlight and
// the loop work in absolute screen coordinates.
int MenuRun(MenuStruct* menu, int where) {
  const MenuOpenCount open;
  const int fw = menu->FrameWidth;
  OpenMenu m{menu, 0, 0, 0, 0, 0};
  MenuPlace(menu, where, &m.x1, &m.y1, &m.x2, &m.y2);

  CursorPush();
  CursorSetShape(&menu->Cursor);
  ViewportPush();
  ViewportSet(0, 0, ScreenMaxX, ScreenMaxY);
  TextSettingsPush();
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::BOTTOM_TEXT);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  const int colour = GetColor();

  m.letterHeight = bgi::textheight("M");
  // Each ImageRestore at the end takes one saved image off the stack: one for this box, and one
  // more when a title was drawn.
  FrameBoxDraw(m.x1, m.x2, m.y1, m.y2, fw, menu->FrameColor, true, 0, ScrollBarNone, 0, ScrollBarNone);
  ColorSet(menu->BackColor, 1);
  bgi::bar(m.x1, m.y1, m.x2, m.y2);
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::TOP_TEXT);
  for (int i = 0; i < menu->ItemCount; ++i) {
    const std::string text(MenuItemText(menu->Items, menu->ItemStride, i));
    TextShadowed(m.x1 + kMenuMargin, RowTop(m, i), ColorSet(menu->ForeColor, 0), text.c_str());
  }
  const bool titled = menu->Title != nullptr;
  if (titled)
    TitleBoxDraw(m.x1 - fw, m.x2 + fw, m.y1 - fw - 2, fw, menu->Title, true, menu->FrameColor, menu->ForeColor,
                 menu->BackColor);

  // The cursor starts centred horizontally over the middle of the first row.
  CursorX = (m.x1 + m.x2) / 2;
  CursorY = m.y1 + kMenuMargin + m.letterHeight / 2;
  ColorSet(menu->XorColor, 0);
  // A short pause, then input that is already pending is dropped before the loop starts.
  bgi::delay(25);
  InputFlush();

  int result = -1;
  // Starting with EventMoved lights the item under the initial cursor before any input arrives.
  int event = EventMoved;
  while (result < 0) {
    switch (event) {
      case EventMoved: {
        const int item = ItemAt(m, CursorX, CursorY);
        if (item != m.highlighted) {
          ItemHighlight(m, m.highlighted);
          ItemHighlight(m, item);
          m.highlighted = item;
        }
        break;
      }
      // Selecting where no item is gives a two-tone beep and keeps the menu open.
      case EventSelect:
        if (m.highlighted >= 0) {
          menu->Chosen = static_cast<int16_t>(m.highlighted);
          result = 1;
        } else {
          Beep(kNoItemBeepHigh, 100);
          Beep(kNoItemBeepLow, 200);
        }
        break;
      // An abort still records the highlighted item, possibly -1, in Chosen, but returns 0.
      case EventAbort:
        menu->Chosen = static_cast<int16_t>(m.highlighted);
        result = 0;
        break;
      default:
        break;
    }
    if (result < 0) {
      int a = 0, b = 0;
      event = EventGet(&a, &b);
    }
  }

  // Restores the screen in the reverse order of drawing: the box first, then the title when there
  // is one.
  ImageRestore();
  if (titled) ImageRestore();
  ViewportPop();
  TextSettingsPop();
  SetColor(colour);
  CursorPop();
  TraceMenuChoice(menu, result == 1);
  return result;
}

// Items and handlers are kept by pointer, so the caller must keep them alive.
MenuBarStruct* MenuBarCreate(const void* items, int stride, int count, const MenuBarHandler* handlers,
                             int frameColor, int backColor, int foreColor, int xorColor, int frameWidth) {
  auto* bar = new MenuBarStruct;
  bar->ItemCount = static_cast<int16_t>(count);
  bar->ItemStride = static_cast<int16_t>(stride);
  bar->Items = items;
  bar->Handlers = handlers;
  bar->FrameColor = static_cast<int16_t>(frameColor);
  bar->BackColor = static_cast<int16_t>(backColor);
  bar->ForeColor = static_cast<int16_t>(foreColor);
  bar->XorColor = static_cast<int16_t>(xorColor);
  bar->FrameWidth = static_cast<int16_t>(frameWidth);
  return bar;
}

void MenuBarFree(MenuBarStruct* bar) { delete bar; }

// Cells share the span by integer division, and the last cell takes the remainder. Example: a
// 642-pixel span with 4 items gives cells of 160 pixels, and the last one reaches right.
void MenuBarDraw(MenuBarStruct* bar) {
  if (bar->ItemCount <= 0) return;
  WindowStruct* w = WindowFind(bar->WindowId);
  int left = 0, right = 0;
  BarSpan(w, &left, &right);
  bar->CellWidth = static_cast<int16_t>((right - left) / bar->ItemCount);
  ViewportPush();
  ViewportSet(0, 0, ScreenMaxX, ScreenMaxY);
  TextSettingsPush();
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::TOP_TEXT);
  for (int i = 0; i < bar->ItemCount; ++i) {
    const int cellLeft = left + i * bar->CellWidth;
    const int cellRight = i == bar->ItemCount - 1 ? right : cellLeft + bar->CellWidth - 1;
    const std::string label(MenuItemText(bar->Items, bar->ItemStride, i));
    TitleBoxDraw(cellLeft, cellRight, w->Y1 - w->FrameWidth - 1, bar->FrameWidth, label.c_str(), false,
                 bar->FrameColor, bar->ForeColor, bar->BackColor);
  }
  // The bar is drawn afresh: what is highlighted on it now is the cell
  // whose handler runs, if any, and the event filter must know that.
  MenuBarHighlightState& h = WindowManager().highlight;
  // The selected cell is lit again after the redraw and recorded as the current highlight. If this
  // bar was recorded but has nothing selected, the record is cleared.
  if (bar->Selected >= 0) {
    MenuBarHighlight(bar->Selected, w);
    h = MenuBarHighlightState{bar, w, bar->Selected};
  } else if (h.bar == bar) {
    h = MenuBarHighlightState{};
  }
  TextSettingsPop();
  ViewportPop();
}

// Uses the window's own bar. The XOR bar is inset by the bar's frame width, and calling it twice
// for the same cell removes the highlight.
void MenuBarHighlight(int cell, WindowStruct* w) {
  const MenuBarStruct* bar = w->MenuBar;
  if (!bar || bar->ItemCount <= 0) return;
  int left = 0, right = 0;
  BarSpan(w, &left, &right);
  const int b = bar->FrameWidth;
  const int c = (right - left) / bar->ItemCount;
  const int h = TitleHeight("M", b);
  const int cellRight = cell == bar->ItemCount - 1 ? right - b : left + c * (cell + 1) - b - 1;
  // Saved because ColorSet changes the current colour; it is restored at the end.
  const int colour = GetColor();
  ViewportPush();
  ViewportSet(0, 0, ScreenMaxX, ScreenMaxY);
  ColorSet(bar->XorColor, 0);
  XorBar(left + cell * c + b, w->Y1 - h - 1, cellRight, w->Y1 - 2 * b - 1);
  ViewportPop();
  SetColor(colour);
}
