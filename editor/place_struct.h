// Placing a struct or a box again: the polyline's outline, the
// connection's square, the no-connect mark's cross or the box's frame follows the cursor until a pick
// puts it down; texts and parts are placed as when they were made.
#pragma once

#include "editor/pick.h"
#include "schematic/drawing.h"

// Status messages of the placing.
constexpr const char* kPlacePolylineMessage = "Place polyline";
constexpr const char* kPlaceConnectionMessage = "Place connection";
constexpr const char* kPlaceNoConnectMessage = "Place no-connect";
constexpr const char* kPlaceBoxMessage = "Place picked box";
// Milliseconds waited before placing starts, so that the press that picked
// the item does not place it at once.
constexpr int kPlaceSettleMs = 250;
// Half the side of the square that stands for a connection being placed.
constexpr int kPlaceConnectionHalfSide = 8;

// Moves a struct, or every struct of a box, by (dx, dy): every point of a
// polyline, the point of a connection or text, a part's position, both
// name positions and its bounding box.  Coordinates stop at the 16-bit
// limits instead of wrapping round.
void MoveStruct(DrawGenericStruct* item, int dx, int dy);

// Lets the user place `item` (a box uses `corners` for its cursor and
// centre).  0 when the user aborted, 1 otherwise.
int PlaceStruct(DrawGenericStruct* item, const BoxCornersStruct& corners);

// The polyline's outline follows the cursor by a reference point; a pick
// moves it by whole snap steps.  0 for abort, 1 otherwise (the third
// button leaves it where it was).
int PlacePolyline(DrawPolylineStruct& polyline);
// A square follows the cursor; a pick puts the connection there.
int PlaceConnection(DrawConnectionStruct& connection);
// A cross as large as the mark follows the cursor; a pick puts the
// no-connect mark there.
int PlaceNoConnect(DrawNoConnectStruct& mark);
