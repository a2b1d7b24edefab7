// The mouse wheel, served inside EventGet: over a text window it scrolls the
// text; over any other window the program's handler runs, as a command run
// inside the wait (the editor zooms and pans its drawings with it).  While a
// menu or a query box is open, or while hot keys wait (kelp/hotkeys.h),
// nothing is served: the turn only moves the cursor, and a list shown
// scrolls itself with it.
#pragma once

#include "kelp/events.h"

struct WindowStruct;

// Lines of a text window, and rows of a list, that one notch scrolls.
constexpr int kWheelLinesPerNotch = 3;

// What the program does with a turn over one of its windows (never a text
// window); null: nothing.
using WheelHandler = void (*)(const WheelTurnStruct& turn, int window);
void WheelSetHandler(WheelHandler handler);

// Serves a turn as said above; connected to EventGet by WindowCreate.
void WheelServe(const WheelTurnStruct& turn);
