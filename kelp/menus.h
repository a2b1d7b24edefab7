// Pop-up menus and the menu bar.  A pop-up saves the screen under it and
// puts it back when it closes; a menu bar sits above its window's content
// and its cells call handlers (through the window manager's event filter).
#pragma once

#include <cstdint>
#include <string_view>

#include "kelp/cursor.h"

struct WindowStruct;

// Where MenuRun and the queries place their box.  A positive value is a
// window id: the box is centred on that window's content.
enum BoxPlacement : int {
  PlaceScreenCentre = 0,
  PlaceLeftHalf = -1,       // centred at a quarter of the screen width
  PlaceRightHalf = -2,      // centred at three quarters
  PlaceBelowBarCell = -10000,  // menus: below the menu-bar cell being clicked, else as 0
};

// Item rows are 12 pixels apart, 10 pixels inside the box.
constexpr int kMenuRowHeight = 12;
constexpr int kMenuMargin = 10;

// The item texts: `stride` 0, `items` is an array of `const char*`; a
// positive stride, one block of rows of `stride` characters each (a row
// ends at its first NUL or after `stride` characters).
std::string_view MenuItemText(const void* items, int stride, int i);
// Characters of the widest item: the stride, or the longest text.
int MenuItemColumns(const void* items, int stride, int count);

struct MenuStruct {
  int16_t ItemCount = 0;
  int16_t ItemStride = 0;           // 0: Items is an array of texts; n: rows of n characters
  const char* Title = nullptr;      // shown in a name box above the menu
  const void* Items = nullptr;
  CursorShape Cursor;               // the cursor while the menu is open
  int16_t ForeColor = 0, BackColor = 0, FrameColor = 0, XorColor = 0;
  int16_t FrameWidth = 0;
  int16_t PixelWidth = 0;           // columns x width of "M" + 20
  int16_t PixelHeight = 0;          // ItemCount x 12 + 20
  int16_t Chosen = -1;              // item chosen by the last MenuRun; -1 when none was highlighted
};

using MenuBarHandler = void (*)(int cell);

struct MenuBarStruct {
  int16_t ItemCount = 0;
  int16_t ItemStride = 0;
  int16_t WindowId = 0;             // set by WindowCreate
  const void* Items = nullptr;      // the cell labels
  int16_t ForeColor = 0, BackColor = 0, FrameColor = 0, XorColor = 0;
  int16_t FrameWidth = 0;           // of each cell
  const MenuBarHandler* Handlers = nullptr;  // ItemCount routines; handler i gets i
  int16_t CellWidth = 0;            // set when the bar is drawn
  int16_t Selected = -1;            // cell whose handler runs, -1 otherwise
};

// Moves the box (keeping its size) so that it lies `margin` pixels inside the screen.
void ClampBox(int* x1, int* y1, int* x2, int* y2, int margin);

// The caller's colour order is frame, back, fore, xor.
MenuStruct* MenuCreate(const char* title, const void* items, int stride, int count, int frameColor, int backColor,
                       int foreColor, int xorColor, int frameWidth, const CursorShape* cursor);
// The box MenuRun opens for `where`, kept inside the screen (a pending drop
// position below a menu-bar cell is taken).
void MenuPlace(const MenuStruct* menu, int where, int* x1, int* y1, int* x2, int* y2);
// 1 when an item was chosen (its index in Chosen), 0 when aborted.
int MenuRun(MenuStruct* menu, int where);
// Menus open now (MenuRun calls under way).
int MenuDepth();
void MenuFree(MenuStruct* menu);

MenuBarStruct* MenuBarCreate(const void* items, int stride, int count, const MenuBarHandler* handlers,
                             int frameColor, int backColor, int foreColor, int xorColor, int frameWidth);
void MenuBarDraw(MenuBarStruct* bar);
// Inverts cell `cell` of window w's bar; a second call removes it.
void MenuBarHighlight(int cell, WindowStruct* w);
void MenuBarFree(MenuBarStruct* bar);
