// Automatic junction dots: where a wire that is drawn starts or ends on the
// middle of another wire, and which dots a deleted wire leaves joining
// fewer than three wire ends.  A wire is a polyline on the Wire layer; a
// segment is vertical when its two x are equal and otherwise taken as
// horizontal at its first point's y, as the net list's touch rules take it.
#pragma once

#include <vector>

#include "schematic/drawing.h"

// The points where an end of `wire` (its first or last point) lies inside
// a segment of another wire of `objects` (not at the segment's ends) that
// runs across the end's own segment, and no dot stands yet: where the
// touch rules join the two only with a dot.  Each point once, first end
// first.  `wire` itself may be in the list or not.
std::vector<DrawPoint> JunctionsForWire(const DrawGenericStruct* objects, const DrawPolylineStruct& wire);

// The wire ends at `at` among the wires of `objects`: one for a wire's
// first or last point there, two for a corner there or a segment passing
// through it.
int WireEndsAt(const DrawGenericStruct* objects, DrawPoint at);

// The dots of `objects` on `removed` (at one of its points or inside one
// of its segments) that joined three or more wire ends with it and join
// fewer once it is gone; `removed` must no longer be in the list.
std::vector<DrawConnectionStruct*> DotsLeftByWire(DrawGenericStruct* objects, const DrawPolylineStruct& removed);

// True for a polyline on the Wire layer.
bool IsWire(const DrawGenericStruct& object);
