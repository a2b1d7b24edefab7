// The window manager's module state, shared by the files that implement
// windows.h (the list, the frames, the event filter and the interaction).
#pragma once

#include "kelp/windows.h"

// What the last click on a window's frame asked for.
enum ScrollRequestCode : int {
  ScrollRequestNone = 0,
  ScrollRequestMenuDrop = 1,    // a menu-bar cell was clicked: its menu drops below it
  ScrollRequestHorizontal = 2,  // a click in the horizontal scroll bar
  ScrollRequestVertical = 3,    // a click in the vertical scroll bar
};

struct ScrollRequestState {
  int state = ScrollRequestNone;
  WindowStruct* window = nullptr;  // the window hit
  double fraction = 0;             // where along the bar, 0..1
  int x = 0, y = 0, event = 0;     // position and event of the hit
};

struct MenuBarHighlightState {
  MenuBarStruct* bar = nullptr;  // null: no cell highlighted
  WindowStruct* window = nullptr;
  int cell = -1;
};

struct WindowManagerState {
  WindowStruct* first = nullptr;    // bottom of the stacking list
  int16_t nextId = 1;
  WindowStruct* current = nullptr;  // the window whose mapping is active
  WindowRect root;                  // area within which windows are moved and picked
  ScrollRequestState scroll;
  int dropX = 0, dropY = 0;         // where a menu opened from a menu-bar cell drops
  MenuBarHighlightState highlight;
  bool barHandlerRunning = false;   // a menu-bar cell's handler runs
};

WindowManagerState& WindowManager();

// Makes w current: its zoom, pan and content viewport.
void WindowMakeCurrent(WindowStruct* w);
// Unlinks w and links it on top.
void WindowRaise(WindowStruct* w);
