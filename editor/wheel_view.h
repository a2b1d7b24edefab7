// The mouse wheel over a drawing window: one zoom step per notch about the
// pointer, so that the drawing point under it stays there; with Shift held
// it pans left and right, with Ctrl up and down.
#pragma once

#include "kelp/events.h"

// Parts of the window's width or height one notch of panning moves.
constexpr int kWheelPanParts = 8;

// The wheel handler the editor hands to the toolkit (kelp/wheel.h).
void DrawingWheel(const WheelTurnStruct& turn, int window);

// The pan coordinate that keeps the drawing point under pixel offset
// `offset` (from the window's centre) where it is when the zoom goes from
// `zoom` to `next`.
int PanKeepingPoint(int pan, int offset, int zoom, int next);
