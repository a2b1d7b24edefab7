// The objects of two versions of a drawing paired by their contents, for a
// picture of the changes: what both have, what only the old one has and
// what only the new one has.
#pragma once

#include <vector>

#include "schematic/drawing.h"

enum class PictureChange { kUnchanged, kRemoved, kAdded };

struct PictureDiffItem {
  const DrawGenericStruct* object = nullptr;  // in the old drawing when removed, else in the new one
  PictureChange change = PictureChange::kUnchanged;
};

struct PictureDiff {
  // The unchanged objects, then the removed, then the added, each in list
  // order.  A part whose reference and chip stay but whose place or
  // transform changes is removed at its old place and added at its new.
  std::vector<PictureDiffItem> items;
  int removed = 0, added = 0;
  int moved = 0;  // parts among the removed and added that only moved
};

// Pairs the objects: a polyline by layer, width and points; a dot by layer
// and place; a text by layer, place, size, direction and characters; a
// no-connect mark by place; a part by reference, chip, unit, place and
// transform.  Equal objects pair one to one, so a duplicate added shows.
PictureDiff DiffPictures(const DrawGenericStruct* old_objects, const DrawGenericStruct* new_objects);
