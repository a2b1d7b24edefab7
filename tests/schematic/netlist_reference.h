// The net list's reference: the flood as plainly as it can be written, every
// segment of a polyline against every segment of every polyline not yet in a
// net, recursing once per polyline.  The tests compare the builder with it
// byte for byte; the benchmark measures how much faster the builder is.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "schematic/drawing.h"
#include "schematic/library.h"
#include "schematic/netlist.h"
#include "schematic/part_geometry.h"

// Holds the state of one pass over a drawing: the polylines in list order, the percents seen so
// far and how many polylines have been flooded.
struct ReferenceFlood {
  // libraries is kept by reference, so the LibraryList must outlive this object.
  ReferenceFlood(const DrawGenericStruct* o, const LibraryList& l, int g) : objects(o), libraries(l), snap(g) {}
  const DrawGenericStruct* objects;
  const LibraryList& libraries;
  int snap;
  std::vector<DrawPolylineStruct*> polylines;
  // Starts with 0 and gains each new percent once, in the order reached; the random tests compare
  // it with the builder's progress hook.
  std::vector<int> progress;
  int taken = 0;

  std::string Run() {
    for (DrawGenericStruct* o = const_cast<DrawGenericStruct*>(objects); o; o = o->next) {
      if (o->kind == kKindPolyline) polylines.push_back(static_cast<DrawPolylineStruct*>(o));
    }
    // The marks live on the drawing's own polylines, so they are cleared first; a mark left from
    // an earlier pass would hide that polyline.
    for (DrawPolylineStruct* p : polylines) p->net_mark = 0;
    std::string out;
    int shown = 0, number = 0;
    progress.push_back(0);
    for (DrawPolylineStruct* p : polylines) {
      // Computed before each top-level polyline from the polylines already flooded, e.g. 1 of 4
      // gives 25; 100 is never pushed because no check follows the last flood.
      int percent = static_cast<int>(taken * 100LL / static_cast<long long>(polylines.size()));
      if (percent != shown) progress.push_back(shown = percent);
      if (p->net_mark != 0) continue;
      std::vector<std::string> entries;
      bool bus = false;
      Flood(*p, entries, bus);
      // A net that reaches no pin is dropped and takes no number.
      if (entries.empty()) continue;
      // Sorting makes the block independent of the order the flood met the pins in, so it can
      // match the builder byte for byte.
      std::sort(entries.begin(), entries.end());
      char head[40];
      std::snprintf(head, sizeof head, "\nConnection:\tN%06d\n", ++number);
      out += head;
      for (const std::string& e : entries) out += "\t" + e + "\n";
      // One bus-width polyline anywhere in the net marks the whole net as a bus.
      out += std::string("End Connection") + (bus ? " (BUS)" : "") + ".\n";
    }
    return out;
  }

  bool Touch(PlacedPoint a1, PlacedPoint a2, bool a_bus, PlacedPoint b1, PlacedPoint b2, bool b_bus) const {
    return SegmentsTouch(a1, a2, a_bus, b1, b2, b_bus, objects, snap);
  }

  static PlacedPoint At(const DrawPoint& p) { return PlacedPoint{p.x, p.y}; }

  // Marks p before recursing, so a polyline touching p cannot flood back into it; the recursion
  // goes as deep as the longest chain of touching polylines.
  void Flood(DrawPolylineStruct& p, std::vector<std::string>& entries, bool& bus) {
    p.net_mark = 1;
    const bool p_bus = p.width == kBusWidth;
    if (p_bus) bus = true;
    SegmentTouchTest touches = [this](PlacedPoint a1, PlacedPoint a2, bool ab, PlacedPoint b1, PlacedPoint b2,
                                      bool bb) { return Touch(a1, a2, ab, b1, b2, bb); };
    for (const DrawGenericStruct* o = objects; o; o = o->next) {
      if (o->kind != kKindLibItem) continue;
      const auto& item = static_cast<const DrawLibItemStruct&>(*o);
      const LibraryEntryStruct* entry = FindPart(libraries, item.chip_name);
      if (!entry) continue;
      // A polyline of one point has no segment, so it adds no pins and, in AnySegmentsTouch,
      // touches nothing.
      for (int i = 0; i + 1 < p.Count(); ++i) {
        for (std::string& e : PinsOnSegment(*entry, item, At(p.points[i]), At(p.points[i + 1]), p_bus, touches))
          if (std::find(entries.begin(), entries.end(), e) == entries.end()) entries.push_back(e);
      }
    }
    // Counted after p's pins and before its neighbours, so the progress percent reflects every
    // polyline already reached.
    ++taken;
    for (DrawPolylineStruct* q : polylines) {
      if (q->net_mark != 0 || !AnySegmentsTouch(p, *q)) continue;
      Flood(*q, entries, bus);
    }
  }

  // Tries every segment pair and stops at the first that touches; each side's bus flag comes from
  // its own width.
  bool AnySegmentsTouch(const DrawPolylineStruct& p, const DrawPolylineStruct& q) const {
    for (int i = 0; i + 1 < p.Count(); ++i) {
      for (int j = 0; j + 1 < q.Count(); ++j) {
        if (Touch(At(p.points[i]), At(p.points[i + 1]), p.width == kBusWidth, At(q.points[j]),
                  At(q.points[j + 1]), q.width == kBusWidth))
          return true;
      }
    }
    return false;
  }
};
