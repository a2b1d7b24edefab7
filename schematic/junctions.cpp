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

bool DotAt(const DrawGenericStruct* objects, DrawPoint p) {
  for (const DrawGenericStruct* o = objects; o; o = o->next) {
    if (o->kind != kKindConnection) continue;
    const auto& dot = static_cast<const DrawConnectionStruct&>(*o);
    if (dot.x == p.x && dot.y == p.y) return true;
  }
  return false;
}

// Whether a segment of another wire runs across `end`'s segment (end, next)
// with `end` inside it.
bool CrossedInside(const DrawGenericStruct* objects, const DrawPolylineStruct& wire, DrawPoint end, DrawPoint next) {
  for (const DrawGenericStruct* o = objects; o; o = o->next) {
    if (o == &wire || !IsWire(*o)) continue;
    const std::vector<DrawPoint>& p = static_cast<const DrawPolylineStruct&>(*o).points;
    for (size_t i = 0; i + 1 < p.size(); ++i)
      if (Vertical(p[i], p[i + 1]) != Vertical(end, next) && InsideSegment(p[i], p[i + 1], end)) return true;
  }
  return false;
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
  const DrawPoint ends[2][2] = {{p.front(), p[1]}, {p.back(), p[p.size() - 2]}};
  for (const auto& e : ends) {
    if (std::find(out.begin(), out.end(), e[0]) != out.end()) continue;
    if (CrossedInside(objects, wire, e[0], e[1]) && !DotAt(objects, e[0])) out.push_back(e[0]);
  }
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
