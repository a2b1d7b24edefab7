// The joining of a drawing's conductors into nets: which polylines the
// touch rules join, and which pins each net reaches.  The net list writes
// these nets; the drawing check compares them with what the drawing looks
// like.  One copy of the rules serves both.
//
// The builder sorts segment end points, runs of collinear segments and
// connection dots and joins polylines with a union-find, so the work grows
// near-linearly with the drawing and nothing recurses.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "schematic/drawing.h"
#include "schematic/library.h"
#include "schematic/part_geometry.h"

// The connection dots of a drawing, sorted by x then y, each place once.
class DotIndex {
 public:
  DotIndex(const DrawGenericStruct* objects, int snap);
  const std::vector<std::pair<int, int>>& Dots() const { return dots_; }
  // True when a dot lies less than the snap step from (x, y) on both axes.
  bool StandsAt(int x, int y) const;

 private:
  int snap_;
  std::vector<std::pair<int, int>> dots_;
};

// The nets of a drawing as the touch rules make them.
struct NetJoinStruct {
  NetJoinStruct(const DrawGenericStruct* objects, int snap) : dots(objects, snap) {}
  std::vector<const DrawPolylineStruct*> polylines;  // in list order
  std::vector<const DrawLibItemStruct*> items;       // in list order
  std::vector<const LibraryEntryStruct*> parts;      // the definition of each item; null: in no library
  std::vector<NetPinStruct> pins;  // every pin of every defined item, item by item
  std::vector<int> pin_item;                         // the item (index into items) of each pin
  // The net of each polyline: the number of one polyline of its net, the
  // same for every polyline of one net.
  std::vector<int> net;
  // (net, pin) for every pin the touch rules join to a polyline of that
  // net, sorted, each pair once; a pin may join several nets.
  std::vector<std::pair<int, int>> pin_nets;
  DotIndex dots;
};

// Joins the drawing's polylines and pins into nets with the touch rules
// (SegmentsTouch in netlist.h states them).  `missing_part`, when set, is
// called once for each chip name that no loaded library defines, in list
// order; such an item has no pins.
void JoinNets(NetJoinStruct& join, const DrawGenericStruct* objects, const LibraryList& libraries, int snap,
              const std::function<void(const std::string& chip_name)>& missing_part = {});
