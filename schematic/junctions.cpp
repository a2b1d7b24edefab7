#include "schematic/junctions.h"

#include <algorithm>

namespace {

bool Vertical(DrawPoint a, DrawPoint b) { return a.x == b.x; }

// True when `p` lies on segment a-b but at neither end.
bool InsideSegment(DrawPoint a, DrawPoint b, DrawPoint p) {
  if (p == a || p == b) return false;
  if (Vertical(a, b)) return p.x == a.x && p.y > std::min(a.y, b.y) && p.y < std::max(a.y, b.y);
  return p.y == a.y && p.x > std::min(a.x, b.x) && p.x < std::max(a.x, b.x);
}

// The ends of one wire at `at`, as WireEndsAt counts them.
int EndsOfWireAt(const DrawPolylineStruct& wire, DrawPoint at) {
  const std::vector<DrawPoint>& p = wire.points;
  int ends = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == at) ends += i == 0 || i + 1 == p.size() ? 1 : 2;
    if (i + 1 < p.size() && InsideSegment(p[i], p[i + 1], at)) ends += 2;
  }
  return ends;
}

}  // namespace

bool IsWire(const DrawGenericStruct& object) {
  return object.kind == kKindPolyline && static_cast<const DrawPolylineStruct&>(object).layer == kLayerWire;
}

std::vector<DrawPoint> JunctionsForWire(const DrawGenericStruct* objects, const DrawPolylineStruct& wire) {
  std::vector<DrawPoint> out;
  const std::vector<DrawPoint>& p = wire.points;
  if (p.size() < 2 || wire.layer != kLayerWire) return out;
  // Both ends in one pass over the list: a large drawing is not in the
  // processor's caches, and each object is fetched once.
  const DrawPoint end[2] = {p.front(), p.back()};
  const bool vertical[2] = {Vertical(p[0], p[1]), Vertical(p.back(), p[p.size() - 2])};
  const int ends = end[0] == end[1] ? 1 : 2;
  bool crossed[2] = {false, false}, dotted[2] = {false, false};
  for (const DrawGenericStruct* o = objects; o; o = o->next) {
    if (o->kind == kKindConnection) {
      const auto& dot = static_cast<const DrawConnectionStruct&>(*o);
      for (int e = 0; e < ends; ++e) dotted[e] |= dot.x == end[e].x && dot.y == end[e].y;
      continue;
    }
    if (o == &wire || !IsWire(*o)) continue;
    const std::vector<DrawPoint>& q = static_cast<const DrawPolylineStruct&>(*o).points;
    for (size_t i = 0; i + 1 < q.size(); ++i) {
      const bool v = Vertical(q[i], q[i + 1]);
      for (int e = 0; e < ends; ++e) crossed[e] |= v != vertical[e] && InsideSegment(q[i], q[i + 1], end[e]);
    }
  }
  for (int e = 0; e < ends; ++e)
    if (crossed[e] && !dotted[e]) out.push_back(end[e]);
  return out;
}

int WireEndsAt(const DrawGenericStruct* objects, DrawPoint at) {
  int ends = 0;
  for (const DrawGenericStruct* o = objects; o; o = o->next)
    if (IsWire(*o)) ends += EndsOfWireAt(static_cast<const DrawPolylineStruct&>(*o), at);
  return ends;
}

std::vector<DrawConnectionStruct*> DotsLeftByWire(DrawGenericStruct* objects, const DrawPolylineStruct& removed) {
  std::vector<DrawConnectionStruct*> out;
  if (!IsWire(removed)) return out;
  for (DrawGenericStruct* o = objects; o; o = o->next) {
    if (o->kind != kKindConnection) continue;
    auto* dot = static_cast<DrawConnectionStruct*>(o);
    const DrawPoint at{dot->x, dot->y};
    const int own = EndsOfWireAt(removed, at);
    if (own == 0) continue;
    // Only a dot that the wire helped make a junction of three ends: one
    // the user put elsewhere on it stays.
    const int left = WireEndsAt(objects, at);
    if (left < 3 && left + own >= 3) out.push_back(dot);
  }
  return out;
}
