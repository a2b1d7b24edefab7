// Overlapping windows: a stacking list (first = bottom, last = top), bevelled
// frames with name boxes, title texts and scroll bars, a full redraw from
// the bottom up through each window's redraw routine, interactive select,
// move and resize, and the event filter that serves scroll-bar and menu-bar
// clicks inside `EventGet`.  A window keeps no pixels: its owner redraws.
#pragma once

#include <cstdint>
#include <string>

#include "kelp/cursor.h"

struct MenuBarStruct;
struct TextBufferStruct;

// `Flags`.
enum WindowFlag : int16_t {
  WindowPlain = 1,
  WindowTextual = 2,  // after WindowTextInit
};

// `HBarPos`, `VBarPos`.
enum ScrollBarPosition : int16_t {
  ScrollBarNone = 0,
  ScrollBarLeft = 1,
  ScrollBarRight = 2,
  ScrollBarTop = 3,
  ScrollBarBottom = 4,
};

// A scroll bar is a strip this wide next to the content.
constexpr int kScrollBarWidth = 15;
// What WindowScrollBarSpace reports.
constexpr int kWindowScrollBarSpace = 16;
// Interactive resizing never makes a side shorter than this.
constexpr int kWindowMinimumSide = 50;
// Colour of the status messages of the interactive operations (yellow on yellow's shades).
constexpr int kWindowMessageColor = 5;
// Longest name-box text kept before it is cut to the box.
constexpr int kTitleTextMax = 79;

// Six values: x1, y1, x2, y2, width, height.
struct WindowRect {
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  int16_t Width = 0, Height = 0;  // X2 - X1 and Y2 - Y1
};

// A rectangle with its width and height computed.
WindowRect MakeWindowRect(int x1, int y1, int x2, int y2);

using WindowRedrawProc = void (*)(int id);

struct WindowStruct {
  int16_t Id = 0;                 // from a counter starting at 1; never reused
  int16_t Flags = WindowPlain;
  const char* Name = nullptr;     // the caller's text, referenced
  std::string LeftText, RightText;  // own copies, shown at the ends of the name box
  int16_t ShowName = 1;
  int16_t IsOpen = 0;
  int16_t FrameWidth = 0;
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // content rectangle, inclusive
  int16_t Width = 0, Height = 0;           // X2 - X1, Y2 - Y1
  int16_t HBarPos = ScrollBarNone;         // 0 none, 3 above, 4 below
  int16_t VBarPos = ScrollBarNone;         // 0 none, 1 left, 2 right
  int16_t HBarColor = 2, VBarColor = 2;
  int16_t FrameColor = 0, BackColor = 0;
  int16_t Zoom = 0, PanX = 0, PanY = 0;    // the window's view mapping
  CursorShape Cursor;                      // copied at creation, for the owner
  TextBufferStruct* TextRecord = nullptr;  // text windows
  MenuBarStruct* MenuBar = nullptr;
  WindowRedrawProc RedrawProc = nullptr;
  WindowStruct* Next = nullptr;            // next window up
};

// ---- The stacking list ----

int WindowCreate(const char* name, int frameWidth, const WindowRect& rect, int frameColor, int backColor,
                 const CursorShape* cursor, MenuBarStruct* menuBar, WindowRedrawProc redraw);
void WindowOpen(int id, bool redraw, bool frameOnly);
void WindowToBack(int id, bool redrawAll);
void WindowClose(int id, bool redrawAll);
void WindowDelete(int id, bool redrawAll);
void WindowRedrawAll();
void WindowRedraw(WindowStruct* w);
void WindowDrawFrame(WindowStruct* w);
// The window with this id; a missing one is fatal.
WindowStruct* WindowFind(int id);
// True while a window of this id exists (a hot key may delete one that an
// interactive move or resize waits on).
bool WindowExists(int id);
// Open, and no later window in the list overlaps its content.
bool WindowIsOnTop(const WindowStruct* w);
// The bottom window (first of the list), or null.
WindowStruct* WindowFirst();
// The window whose mapping is active, or null.
WindowStruct* WindowCurrent();

// ---- Settings ----

void WindowSetRootArea(const WindowRect& rect);
const WindowRect& WindowGetRootArea();
WindowRect WindowGetRect(int id);
void WindowSetRect(int id, const WindowRect& rect);
void WindowSetName(int id, const char* name);
void WindowSetTitleTexts(int id, const char* left, const char* right, bool redraw);
// Sets the title texts and shows them at once where the window's top is in
// view (no later window overlaps it), without raising or redrawing it.
void WindowUpdateTitleTexts(int id, const char* left, const char* right);
void WindowSetFrameColor(int id, int colour);
void WindowSetBackColor(int id, int colour);
void WindowSetScrollBar(int id, bool vertical, int position, int colour);
void WindowSetRedraw(int id, WindowRedrawProc redraw);
void WindowSetZoom(int id, int zoom);
void WindowZoomBy(int id, int dz);
int WindowGetZoom(int id);
void WindowSetPan(int id, int x, int y);
void WindowPanBy(int id, int dx, int dy);
void WindowGetPan(int id, int* x, int* y);

// ---- Frames and boxes (shared with menus and queries) ----

int WindowScrollBarSpace();
// Height of a name box or menu bar: the text's height plus 2 x frame + 4.
int TitleHeight(const char* text, int frameWidth);
void BevelRect(int x1, int y1, int x2, int y2, int colour, int shadeRightBottom, int shadeLeftTop);
// The frame round a content rectangle, with its scroll bars; `save` saves
// the area first (ImageSave).
void FrameBoxDraw(int x1, int x2, int y1, int y2, int fw, int colour, bool save, int hColour, int hPos,
                  int vColour, int vPos);
// A framed box of one centred line of text above `bottom`.
void TitleBoxDraw(int x1, int x2, int bottom, int fw, const char* text, bool save, int frameColour,
                  int textColour, int fillColour);
// The trough and thumb of a scroll bar; start and size are fractions 0..1.
void ScrollBarDraw(int x1, int y1, int x2, int y2, double start, double size, bool vertical, int colour);
void TitleTextsDraw(const WindowStruct* w, int colour);
// Width of a text as name boxes and title texts draw it (the default font
// at size 1), whatever the text settings are.
int TitleTextWidth(const char* text);
// Pixels the window's name may take in its name box without touching the
// title texts at its ends (the name is centred); 0 when there is no room.
int WindowNameRoom(int id);
void WindowSetScrollThumb(int id, bool vertical, double start, double size);

// ---- Events and interaction ----

// The topmost open window whose frame contains the point, or null.
WindowStruct* WindowAtPoint(int x, int y);
// Serves scroll-bar clicks and menu-bar clicks and highlighting; true when
// it handled the event.  Connected to EventGet by WindowCreate.
bool WindowEventFilter(int event, int x, int y);
// True (once) when a scroll-bar click on this window is pending.
bool WindowScrollRequest(int id, bool* vertical, double* fraction);
// The drop position of a click on a menu-bar cell, taken once by the menu
// it opens; false when none is pending.
bool WindowTakeMenuDrop(int* x, int* y);
int WindowSelect();
int WindowMoveInteractive(int id, bool redraw);
int WindowResizeInteractive(int id, bool redraw);

// Deletes every window and forgets the module state (ids start again at 1).
void WindowReset();
