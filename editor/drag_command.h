// ModifyDrag: a struct or a box is picked and placed as ModifyMove does,
// and the wires attached to it follow: a wire end that touches a pin of a
// picked part (by the net list's touch test) or an end of a picked wire
// moves with it, and the wire keeps its horizontal and vertical segments
// by moving the corner next to that end or by adding one.
#pragma once

#include <vector>

#include "editor/menus.h"
#include "schematic/drawing.h"
#include "schematic/library.h"

constexpr const char* kPickToDrag = "Pick struct to drag:";
constexpr const char* kDragMessage = "Drag to new position";

// A wire whose ends follow the drag, with its points as they were.
struct DraggedWireStruct {
  DrawPolylineStruct* wire = nullptr;
  bool first = false, last = false;  // which ends follow
  std::vector<DrawPoint> points;
};

// What one drag moves: the picked structs and the wires that follow them,
// found once when the drag starts.
struct DragSetStruct {
  std::vector<DrawGenericStruct*> moving;
  std::vector<DraggedWireStruct> wires;
};

// The structs of `item` (a struct or a box) and the wires of `objects`
// outside it with an end on a pin of a part of it (the part's definition
// found in `libraries`) or on an end of a wire of it.  `snap` is the touch
// tolerance of connection dots.
DragSetStruct DragSetFor(DrawGenericStruct* item, const DrawGenericStruct* objects, const LibraryList& libraries,
                         int snap);

// The points of a dragged wire when what it follows moved by (dx, dy).
// A wire with both ends following moves whole.  Otherwise the end moves;
// when its segment was horizontal (vertical) and the move is not along it,
// the corner before it moves along too if the segment before that one is
// vertical (horizontal), else a corner is added, so that the segments stay
// horizontal and vertical.  Points that come to lie on the one before them
// are taken out.
std::vector<DrawPoint> DraggedPoints(const DraggedWireStruct& wire, int dx, int dy);

// Moves the set by (dx, dy): the structs and the wires' ends.
void DragApply(DragSetStruct& set, int dx, int dy);

// Draws the outline of the set moved by (dx, dy) in the current colour and
// write mode, in screen pixels of the current view (the drag's cursor).
void DragOutlineDraw(const DragSetStruct& set, int dx, int dy);

CommandResult ModifyDrag();
