// Picking a part by its body: a point inside the box of a part's shapes
// (its rectangles, polygons, circles and arcs, and the body ends of its
// pins) picks that part, where the nearest-point rules find nothing.
#pragma once

#include "editor/pick.h"
#include "schematic/drawing.h"
#include "schematic/library.h"

// The box of the placed part's shapes, drawing units; false when its
// definition is not loaded (its stored box then stands for it).
bool PartBodyBox(const DrawLibItemStruct& item, const LibraryList& libraries, BoxCornersStruct* box);

// The first part in list order whose body box holds (x, y), drawing units;
// null when none does.
DrawLibItemStruct* PartBodyAt(int x, int y, const PickScopeStruct& scope);

// The part at (x, y): the nearest-point rules among parts first, then the
// bodies.  Null when neither finds one.
DrawLibItemStruct* PartAt(int x, int y, const PickScopeStruct& scope);
