// QuickPlace's texts: a placed part's name and its value (or chip name)
// put beside the part, clear of everything the part draws on the screen:
// its shapes, pin lines and end marks, pin names and pin numbers.
#pragma once

#include <string>
#include <vector>

#include "schematic/drawing.h"
#include "schematic/layers.h"
#include "schematic/library.h"

// A box in drawing units, its edges included.
struct DrawnBox {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Whether two boxes share a point when each is grown by `gap` units.
bool BoxesMeet(const DrawnBox& a, const DrawnBox& b, int gap);

// The boxes of what the part `entry`, placed as `item` (position,
// transform, unit), draws on the screen in the current window's view, as
// the screen's rendering draws it: lines, circles and arcs with a pixel
// of slack, pin end marks, and texts from their anchor, size, direction
// and justification (texts keep their size in pixels, so the zoom of the
// view gives their extent in drawing units).
std::vector<DrawnBox> PartDrawnBoxes(const LayerTableStruct& layers, const LibraryList& libraries,
                                     const LibraryEntryStruct& entry, const DrawLibItemStruct& item);

// The boxes of the item's own names and shown fields, as drawn in the
// current view.
std::vector<DrawnBox> ItemNameBoxes(const LayerTableStruct& layers, const LibraryList& libraries,
                                    const LibraryEntryStruct& entry, const DrawLibItemStruct& item);

// QuickPlace's texts of a part just placed: its part name (when it has an
// orientation), then its shown Value, or else its chip name when the
// library lets it show.  They go on a side of the part without pins, to
// the right of a part taller than wide, above and below a wider one; a
// part with pins on every side has them at the top right corner of its
// shapes.  From there they move outward until they keep clear of what the
// part draws in the current view.
void QuickPlaceTexts(const LayerTableStruct& layers, const LibraryList& libraries, const LibraryEntryStruct& entry,
                     DrawLibItemStruct& item);
