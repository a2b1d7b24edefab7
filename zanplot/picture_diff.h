// The objects of two versions of a drawing paired by their contents, for a
// picture of the changes: what both have, what only the old one has and
// what only the new one has.
#pragma once

#include <vector>

#include "schematic/drawing.h"

enum class PictureChange {
  kUnchanged,
  kChanged,    // a part in the same place whose fields changed (drawn as it is now)
  kRemoved,
  kAdded,
  kMovedFrom,  // an object that moved, at its old place
  kMovedTo,    // the same object at its new place
};

struct PictureDiffItem {
  const DrawGenericStruct* object = nullptr;  // in the old drawing when removed, else in the new one
  PictureChange change = PictureChange::kUnchanged;
};

struct PictureDiff {
  // The unchanged objects, the changed, the removed, the moved at their
  // old places, the added, the moved at their new places, each in list
  // order.  An object moved is one that only the old drawing has at one
  // place and only the new one at another: a part of the same reference,
  // chip and unit (its transform may change too), a text of the same
  // layer, size, direction and characters, a polyline of the same layer,
  // width and shape.  Those pair in list order.
  std::vector<PictureDiffItem> items;
  int removed = 0, added = 0;
  int moved = 0;    // objects moved (each once, though drawn twice)
  int changed = 0;  // parts whose fields only changed
  bool Same() const { return removed == 0 && added == 0 && moved == 0 && changed == 0; }
};

// Pairs the objects: a polyline by layer, width and points; a dot by layer
// and place; a text by layer, place, size, direction and characters; a
// no-connect mark by place; a part by reference, chip, unit, place and
// transform.  Equal objects pair one to one, so a duplicate added shows.
PictureDiff DiffPictures(const DrawGenericStruct* old_objects, const DrawGenericStruct* new_objects);
