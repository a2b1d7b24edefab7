// The net list: every electrical net of a drawing with the part pins it
// joins, as the text of a ".NET" file.
//
// Polylines join when a segment of one touches a segment of the other (the
// touch test below); a net is a set of polylines joined directly or through
// others, and every pin that a segment of the net touches is listed in it.
// Nets are numbered in the order of their first polyline in the object
// list, and only nets with pins are written and numbered.
//
// The nets themselves come from the joining of net_join.h, which the
// drawing check shares; it grows near-linearly with the drawing and
// nothing recurses.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "schematic/drawing.h"
#include "schematic/library.h"
#include "schematic/net_join.h"
#include "schematic/part_geometry.h"

// The touch test of two segments (a1-a2 and b1-b2) with their bus flags; a
// connection dot of `objects` stands at a point when it lies less than
// `snap` away on both axes.  A segment whose two x are equal is vertical;
// any other is taken as horizontal at the y of its first point, its ends at
// the x of its two points.
//  1. An end point of one equal to an end point of the other: they touch.
//  2. Both vertical on one x, or both horizontal on one y, with overlapping
//     ranges (bounds included): they touch.
//  3. One vertical, one horizontal, crossing at K within both ranges: at an
//     end of either they touch when either is a bus or a dot stands at K;
//     inside both only when a dot stands at K.
bool SegmentsTouch(PlacedPoint a1, PlacedPoint a2, bool a_bus, PlacedPoint b1, PlacedPoint b2, bool b_bus,
                   const DrawGenericStruct* objects, int snap);

// True when a connection dot of `objects` stands at `k`.
bool DotStandsAt(const DrawGenericStruct* objects, int snap, PlacedPoint k);

// The snap step, in drawing units: the editor's grid and the touch
// tolerance of dots.  The configuration's SnapDistance takes only these,
// in every program that reads it.
constexpr int kSnapStepMin = 1, kSnapStepMax = 1024;

// A polyline of width exactly 3 is a bus.
constexpr int kBusWidth = 3;

// What the user sees while the net list is built; every member may be empty.
struct NetListHooks {
  // The share of polylines taken into nets until then, in percent, each
  // time it changes ("Net List - %d%% done."); 0 comes first.
  std::function<void(int percent)> progress;
  // Each polyline of a net, as the net is found (the editor highlights it).
  std::function<void(const DrawPolylineStruct& polyline)> wire;
  // Each pin that joins the net just found: its segment, body end first.
  std::function<void(PlacedPoint body, PlacedPoint outer)> pin;
  // A lib item whose part no loaded library defines; called once for each
  // such chip name, before any net.  The item has no pins.
  std::function<void(const std::string& chip_name)> missing_part;
};

// One net: polylines joined directly or through others.
struct NetStruct {
  int first_polyline = 0;  // its first polyline in list order
  bool bus = false;        // a polyline of it is a bus
  std::vector<int> pins;   // indexes into NetGraphStruct::pins, ascending, each once
  int number = 0;          // its number in the classic net list (nets with pins, from 1); 0: none
};

// The conductors of a drawing and what they join.
struct NetGraphStruct {
  std::vector<const DrawPolylineStruct*> polylines;  // in list order
  std::vector<const DrawLibItemStruct*> items;       // in list order
  std::vector<const LibraryEntryStruct*> entries;    // each item's definition; null when missing
  std::vector<NetPinStruct> pins;                    // every pin of every item
  std::vector<int> pin_item;                         // the item (index) of each pin
  std::vector<NetStruct> nets;                       // in the order nets are found
  std::vector<int> net_of_polyline;                  // the net (index) of each polyline
  int numbered = 0;                                  // nets with pins
};

// Finds every net of a drawing, calling the hooks as BuildNetList does.
NetGraphStruct FindNets(const DrawGenericStruct* objects, const LibraryList& libraries, int snap,
                        const NetListHooks& hooks = {});
// The same from the drawing's nets already joined (JoinNets), which it
// takes over; the hooks' progress and missing parts were the join's.
NetGraphStruct NetsOfJoin(NetJoinStruct join, const NetListHooks& hooks = {});

// True when `p` lies on the segment a-b by the touch test's idea of a
// segment, less than `snap` off it on both axes (a net name's anchor on a
// wire).
bool PointOnSegment(PlacedPoint p, PlacedPoint a, PlacedPoint b, int snap);

// The net list text of a drawing: for each net with pins, in the order in
// which nets are found, "\nConnection:\tN%06d\n", one "\t%s\n" per entry
// (unique, in ascending character order), then "End Connection%s.\n" with
// " (BUS)" when a polyline of the net is a bus.
std::string BuildNetList(const DrawGenericStruct* objects, const LibraryList& libraries, int snap,
                         const NetListHooks& hooks = {});

// The net list file offered for a drawing: its name with the extension cut
// and ".NET" appended.
std::string NetListFileName(const std::string& drawing_file_name);
