// Entering new objects point by point: polylines with a rubber band from
// the last point, junction dots, no-connect marks, and texts typed and then placed.  Every
// point is the snapped drawing position of a select.
#pragma once

#include "schematic/drawing.h"

// The status messages while points are picked.
constexpr const char* kPickPolylineMessage = "Pick Polyline point:";
// A wire's, when the wire command stays on after each wire (WireRepeats).
constexpr const char* kPickWiresMessage = "Pick Polyline point (Esc ends wiring):";
// The key that turns a wire's L to its other corner (WireBends).
constexpr int kBendSwitchKey = '/';
constexpr const char* kPickConnectionMessage = "Pick Connection point:";
constexpr const char* kPickNoConnectMessage = "Pick No-Connect point:";
// The question for a new text, and how long the answer may be.
constexpr const char* kTextQuestion = "Text:";
constexpr int kTextAnswerMax = 254;
// Points a new polyline has room for; the room doubles whenever it is full.
constexpr int kPolylineFirstRoom = 5;

// Lets the user enter the points of `polyline` in the current drawing: on
// the Wire layer when `wire`, else on the active layer.  Select adds a
// point (the same point twice ends), abort drops the last one (with none
// left it ends), the third button ends.  A wire under WireBends reaches a
// point off the last one's row and column by an L whose corner is a point
// too ('/' switches the corner), and an abort drops the whole last click.
// 1 when the polyline got at least two points; else 0 with its points
// released.  An entry whose drawing
// stops being the current one (a Window command in a wait) is given up (0).
int PickPolyline(DrawPolylineStruct& polyline, bool wire);

// A new junction dot where the user selects, drawn; null when aborted (or
// when a Window command made another drawing current in the wait).
DrawConnectionStruct* PickConnection();

// A new no-connect mark where the user selects (the snapped point, which
// on the grid is where a pin ends), drawn; null when aborted (or when a
// Window command made another drawing current in the wait).
DrawNoConnectStruct* PickNoConnect();

// A new text: asked for, then placed (PlaceText) on the active layer and
// drawn; null when the answer was empty, the placing aborted, or another
// drawing was made current meanwhile.
DrawTextStruct* PickText();

// Appends a point, doubling the room when it is full (5, 10, 20, ...).
void PolylineAppend(DrawPolylineStruct& polyline, int x, int y);

// The horizontal-and-vertical rule for a point that follows (lx, ly): the
// nearer axis wins, equal distances give a horizontal segment.
void ApplyHVRule(int lx, int ly, int* x, int* y);
