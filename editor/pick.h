// Picking structs for the Modify commands: the nearest struct around a
// picked point, the candidate that blinks until the user takes or skips
// it, and the rubber box that gathers several structs into a box (a chain
// of selection entries, kind 4, each pointing at a struct).
#pragma once

#include "schematic/drawing.h"
#include "schematic/library.h"

// Where every nearest-struct search starts (hexadecimal 3FFF).
constexpr int kPickFarAway = 16383;
// The distance of a text whose box lies beside the point on neither axis:
// just short of the starting distance, so that such a text can still win.
constexpr int kPickTextOutside = 16363;
// Milliseconds each half of a candidate's blink lasts.
constexpr int kPickBlinkMs = 300;

// The corners of a rubber box in drawing units, x1 <= x2 and y1 <= y2.
struct BoxCornersStruct {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A text's extent in drawing units as the screen shows a size-1 text at
// the current zoom, centred on its position, or for a text placed above its
// position, from there to the far edge of its cells.
struct TextExtentStruct {
  int left = 0, top = 0, right = 0, bottom = 0;
};
TextExtentStruct TextExtentOf(const DrawTextStruct& text);

// What a search walks: a drawing's objects and the libraries its lib items
// are drawn from.
struct PickScopeStruct {
  const DrawGenericStruct* objects = nullptr;
  const LibraryList* libraries = nullptr;
  int snap = 16;  // the snap step: reach of a pick and widening of part boxes
};

// The struct nearest to (*x, *y) whose nearest point lies within the snap
// step (Euclidean), skipping the structs an entry of `excluded` points at;
// ties keep the first in list order.  With `lib_items_only` only parts are
// offered.  On success *x and *y become that point, snapped.  Null when
// nothing lies close enough.
DrawGenericStruct* FindNearestStruct(int* x, int* y, bool lib_items_only, const PickScopeStruct& scope,
                                     const DrawGenericStruct* excluded);

// Whether the struct lies in the rectangle (bounds included): a point of a
// polyline, a connection's point, a corner of a text's box, or a part
// whose box overlaps it with a point of its drawing inside.
bool StructInBox(const BoxCornersStruct& box, const DrawGenericStruct& object, const LibraryList& libraries);

// The structs of a list that lie in the rectangle, as a box in the reverse
// of their list order (null when none).
DrawGenericStruct* SelectInBox(const BoxCornersStruct& box, const DrawGenericStruct* objects,
                               const LibraryList& libraries);

// True for a box (a chain of selection entries) as opposed to one struct.
bool IsBox(const DrawGenericStruct* item);
// Releases a box's entries, not the structs they point at.
void BoxFreeEntries(DrawGenericStruct* box);

// The corners of the last rubber box that gathered several structs.
const BoxCornersStruct& LastBoxCorners();

// Asks the user to point at a struct of the current drawing (`prompt` as
// the status message): the nearest one blinks until select takes it or
// abort offers the next; a point near nothing starts a rubber box.  One
// struct, a box, or null.
DrawGenericStruct* PickStruct(const char* prompt, bool lib_items_only);

// Waits for select, abort or the third button and gives the event's point
// in drawing units of the current window, snapped.  The window's view is
// installed again first: a bound command in the wait may have changed the
// viewport.
int PickPoint(int* x, int* y, int* screen_x, int* screen_y);

// The current drawing's pick scope.
PickScopeStruct CurrentPickScope();
