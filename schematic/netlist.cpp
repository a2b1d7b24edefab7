/*
 * Implements the touch test and turns a finished join into numbered nets and net list text.
 * BuildNetList calls FindNets, which runs JoinNets and hands the result to NetsOfJoin. NetsOfJoin
 * groups polylines by root, creates a net at the first polyline of each root, and collects its
 * pins from the sorted pin_nets pairs. AppendNet then writes each numbered net. The hooks are
 * called along the way, and no state outlives a call.
 */
#include "schematic/netlist.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <numeric>

#include "schematic/file_search.h"
#include "schematic/net_join.h"

namespace {

// Bounds are inclusive, and a and b may come in either order.
bool Within(int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// The larger low end must not pass the smaller high end, so ranges that only share an end overlap:
// 0..5 and 5..9 give max(0,5)=5 <= min(5,9)=5.
bool RangesOverlap(int a1, int a2, int b1, int b2) {
  return std::max(std::min(a1, a2), std::min(b1, b2)) <= std::min(std::max(a1, a2), std::max(b1, b2));
}

}  // namespace

// Scans the whole object list on every call. Because the distance test is strict, a snap of 0 or
// less never finds a dot.
bool DotStandsAt(const DrawGenericStruct* objects, int snap, PlacedPoint k) {
  for (const DrawGenericStruct* o = objects; o; o = o->next) {
    if (o->kind != kKindConnection) continue;
    const auto& dot = static_cast<const DrawConnectionStruct&>(*o);
    if (std::abs(dot.x - k.x) < snap && std::abs(dot.y - k.y) < snap) return true;
  }
  return false;
}

bool SegmentsTouch(PlacedPoint a1, PlacedPoint a2, bool a_bus, PlacedPoint b1, PlacedPoint b2, bool b_bus,
                   const DrawGenericStruct* objects, int snap) {
  // A shared end point joins the two segments whatever their directions or bus flags.
  if (a1 == b1 || a1 == b2 || a2 == b1 || a2 == b2) return true;
  const bool a_vertical = a1.x == a2.x, b_vertical = b1.x == b2.x;
  if (a_vertical && b_vertical) return a1.x == b1.x && RangesOverlap(a1.y, a2.y, b1.y, b2.y);
  if (!a_vertical && !b_vertical) return a1.y == b1.y && RangesOverlap(a1.x, a2.x, b1.x, b2.x);
  const PlacedPoint v1 = a_vertical ? a1 : b1, v2 = a_vertical ? a2 : b2;
  const PlacedPoint h1 = a_vertical ? b1 : a1, h2 = a_vertical ? b2 : a2;
  // A horizontal segment counts only at its first point's y. For vertical (5,0)-(5,10) and
  // horizontal (0,3)-(8,3), K is (5,3), which lies inside both, so the segments touch only through
  // a dot.
  const PlacedPoint k{v1.x, h1.y};
  if (!Within(k.x, h1.x, h2.x) || !Within(k.y, v1.y, v2.y)) return false;
  const bool at_end = k.y == v1.y || k.y == v2.y || k.x == h1.x || k.x == h2.x;
  if (at_end && (a_bus || b_bus)) return true;
  return DotStandsAt(objects, snap, k);
}

namespace {

// Sorts and deduplicates the caller's vector in place. The number is zero-padded to six digits, so
// 7 becomes N000007.
void AppendNet(std::string& out, int number, std::vector<std::string>& entries, bool bus) {
  std::sort(entries.begin(), entries.end());
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  char head[40];
  std::snprintf(head, sizeof head, "\nConnection:\tN%06d\n", number);
  out += head;
  for (const std::string& entry : entries) {
    out += '\t';
    out += entry;
    out += '\n';
  }
  out += bus ? "End Connection (BUS).\n" : "End Connection.\n";
}

}  // namespace

NetGraphStruct FindNets(const DrawGenericStruct* objects, const LibraryList& libraries, int snap,
                        const NetListHooks& hooks) {
  // Progress 0 is reported before the join starts.
  if (hooks.progress) hooks.progress(0);
  NetJoinStruct join(objects, snap);
  JoinNets(join, objects, libraries, snap, hooks.missing_part);
  return NetsOfJoin(std::move(join), hooks);
}

NetGraphStruct NetsOfJoin(NetJoinStruct join, const NetListHooks& hooks) {
  NetGraphStruct graph;
  int shown = 0;
  graph.polylines = std::move(join.polylines);
  graph.items = std::move(join.items);
  graph.entries = std::move(join.parts);
  graph.pins = std::move(join.pins);
  graph.pin_item = std::move(join.pin_item);
  const std::vector<const DrawPolylineStruct*>& polylines = graph.polylines;
  const std::vector<NetPinStruct>& pins = graph.pins;
  const std::vector<std::pair<int, int>>& pin_nets = join.pin_nets;
  const int count = static_cast<int>(polylines.size());

  // The polylines of each net, in list order, grouped by root.
  std::vector<int> first(count + 1, 0), members(count);
  const std::vector<int>& root = join.net;
  for (int i = 0; i < count; ++i) ++first[root[i] + 1];
  std::partial_sum(first.begin(), first.end(), first.begin());
  std::vector<int> fill(first.begin(), first.end() - 1);
  for (int i = 0; i < count; ++i) members[fill[root[i]]++] = i;

  graph.net_of_polyline.assign(count, -1);
  std::vector<int> net_of_root(count, -1);
  long long taken = 0;
  for (int i = 0; i < count; ++i) {
    // Taken grows by whole nets, so the percent jumps by each net's size and is reported before
    // the net at i is handled.
    const int percent = static_cast<int>(taken * 100 / count);
    if (percent != shown) {
      shown = percent;
      if (hooks.progress) hooks.progress(shown);
    }
    const int r = root[i];
    // Polylines are scanned in ascending order, so the first one met of a root creates its net.
    // Later polylines of that root only record the net's index.
    if (net_of_root[r] >= 0) {
      graph.net_of_polyline[i] = net_of_root[r];
      continue;
    }
    net_of_root[r] = static_cast<int>(graph.nets.size());
    graph.net_of_polyline[i] = net_of_root[r];
    graph.nets.emplace_back();
    NetStruct& net = graph.nets.back();
    net.first_polyline = i;
    for (int m = first[r]; m < first[r + 1]; ++m) {
      const DrawPolylineStruct& polyline = *polylines[members[m]];
      if (polyline.width == kBusWidth) net.bus = true;
      if (hooks.wire) hooks.wire(polyline);
    }
    taken += first[r + 1] - first[r];
    // Pin_nets is sorted by (net, pin) and pin indexes start at 0, so (r,0) lands on root r's
    // first pair. Its pins follow in ascending order, each once.
    auto pin = std::lower_bound(pin_nets.begin(), pin_nets.end(), std::make_pair(r, 0));
    for (; pin != pin_nets.end() && pin->first == r; ++pin) {
      net.pins.push_back(pin->second);
      if (hooks.pin) hooks.pin(pins[pin->second].body, pins[pin->second].outer);
    }
    // Numbers count up from 1 in the order nets are found, and only nets with pins get one.
    if (!net.pins.empty()) net.number = ++graph.numbered;
  }
  return graph;
}

std::string BuildNetList(const DrawGenericStruct* objects, const LibraryList& libraries, int snap,
                         const NetListHooks& hooks) {
  const NetGraphStruct graph = FindNets(objects, libraries, snap, hooks);
  std::string out;
  std::vector<std::string> entries;
  for (const NetStruct& net : graph.nets) {
    // Nets without pins have number 0 and are not written.
    if (net.number == 0) continue;
    entries.clear();
    for (int p : net.pins) {
      const NetPinStruct& pin = graph.pins[p];
      entries.push_back(
          NetEntryText(*graph.items[graph.pin_item[p]], PinLabel{std::string(pin.name), false, pin.number}));
    }
    AppendNet(out, net.number, entries, net.bus);
  }
  return out;
}

bool PointOnSegment(PlacedPoint p, PlacedPoint a, PlacedPoint b, int snap) {
  // With a nonpositive snap, no point can be less than snap away.
  if (snap <= 0) return false;
  // As the touch test takes segments: vertical when both x are equal, else
  // horizontal at the y of the first point.  The point may lie less than
  // the snap step off it on both axes, as a dot may.
  if (a.x == b.x)
    return std::abs(p.x - a.x) < snap && p.y > std::min(a.y, b.y) - snap && p.y < std::max(a.y, b.y) + snap;
  // A non-vertical segment counts at a.y only, even when b.y differs.
  return std::abs(p.y - a.y) < snap && p.x > std::min(a.x, b.x) - snap && p.x < std::max(a.x, b.x) + snap;
}

std::string NetListFileName(const std::string& drawing_file_name) {
  return CutExtension(drawing_file_name) + ".NET";
}
