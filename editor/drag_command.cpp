/*
 * Moves a picked struct or box and the wires attached to it. DragSetFor collects, once, the picked
 * structs, the no-connect marks on their parts' pin ends, and the wires with an end on one of
 * their anchors. ModifyDrag erases them, and a user-drawn cursor draws their outline through
 * DragOutlineDraw at the snapped offset from a reference point. On select, DragApply moves the set
 * and it is drawn again. The static DragCursor is the one link between ModifyDrag and the cursor
 * routine: it is set before the wait and cleared after it.
 */
#include "editor/drag_command.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unordered_set>

#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/options.h"
#include "editor/pick.h"
#include "editor/place_struct.h"
#include "editor/screen_sink.h"
#include "kelp/cursor.h"
#include "kelp/events.h"
#include "kelp/graphics.h"
#include "schematic/netlist.h"
#include "schematic/part_geometry.h"
#include "schematic/render.h"

namespace {

// Clamped to the 16-bit coordinate range: 32760 moved by 20 gives 32767.
int16_t Moved(int v, int d) { return static_cast<int16_t>(std::clamp(v + d, INT16_MIN, INT16_MAX)); }

// Where wires may attach to a picked struct: a pin (body to outer end) or
// a wire's end (a segment of one point).
struct AnchorStruct {
  // a and b are the ends of the segment a wire may touch: for a pin, body to outer end; for a wire
  // end, a sheet pin or a dot, the same point twice.
  PlacedPoint a, b;
  bool bus = false;
};

PlacedPoint Placed(DrawPoint p) { return PlacedPoint{p.x, p.y}; }

bool Within(int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// Whether `e` lies on the anchor, as the net list lines it up: a segment
// whose two x are equal is vertical, any other horizontal at its first y.
bool OnAnchor(PlacedPoint e, const AnchorStruct& anchor) {
  // Within takes its ends in either order. Example: anchor (10,0)-(10,50) is vertical, so e =
  // (10,20) lies on it and (11,20) does not.
  if (anchor.a.x == anchor.b.x) return e.x == anchor.a.x && Within(e.y, anchor.a.y, anchor.b.y);
  return e.y == anchor.a.y && Within(e.x, anchor.a.x, anchor.b.x);
}

void AddAnchors(const DrawGenericStruct& object, const LibraryList& libraries, std::vector<AnchorStruct>& anchors) {
  switch (object.kind) {
    case kKindLibItem: {
      const auto& item = static_cast<const DrawLibItemStruct&>(object);
      const LibraryEntryStruct* entry = FindItemPart(libraries, item);
      if (!entry) return;
      for (const PlacedPinStruct& pin : PlacedPins(*entry, item)) anchors.push_back({pin.body, pin.outer, false});
      return;
    }
    case kKindSheet:
      // Wires end on a sheet's pins.
      for (const DrawSheetPinStruct& pin : static_cast<const DrawSheetStruct&>(object).pins)
        anchors.push_back({PlacedPoint{pin.x, pin.y}, PlacedPoint{pin.x, pin.y}, false});
      return;
    case kKindPolyline: {
      const auto& wire = static_cast<const DrawPolylineStruct&>(object);
      if (wire.points.empty()) return;
      // A wire counts as a bus by its width alone; SegmentsTouch is told so for both segments.
      const bool bus = wire.width == kBusWidth;
      const PlacedPoint first = Placed(wire.points.front()), last = Placed(wire.points.back());
      // Both ends of a picked wire are anchors, so another wire that ends on either one follows
      // it.
      anchors.push_back({first, first, bus});
      anchors.push_back({last, last, bus});
      return;
    }
    case kKindConnection: {
      const auto& dot = static_cast<const DrawConnectionStruct&>(object);
      const PlacedPoint at{dot.x, dot.y};
      anchors.push_back({at, at, false});
      return;
    }
    default:
      return;
  }
}

// Whether the wire's end `end` (its segment towards `inner`) touches one
// of the anchors there.
bool EndAttached(PlacedPoint end, PlacedPoint inner, bool bus, const std::vector<AnchorStruct>& anchors,
                 const DrawGenericStruct* objects, int snap) {
  for (const AnchorStruct& anchor : anchors) {
    // OnAnchor is the cheap exact test; only ends that pass it reach the net list's touch test.
    if (!OnAnchor(end, anchor)) continue;
    if (SegmentsTouch(end, inner, bus, anchor.a, anchor.b, anchor.bus, objects, snap)) return true;
  }
  return false;
}

// Drops points equal to the one before them, keeping two at least.
void DropRepeats(std::vector<DrawPoint>& p) {
  // Example: (0,0),(0,0),(10,0) becomes (0,0),(10,0). When all the points are equal, fewer than
  // two remain and the wire is left as it was.
  std::vector<DrawPoint> kept;
  kept.reserve(p.size());
  for (const DrawPoint& q : p)
    if (kept.empty() || !(q == kept.back())) kept.push_back(q);
  if (kept.size() >= 2) p = std::move(kept);
}

// The drag under way, for the cursor routine.
struct DragCursorStruct {
  // Points at the DragSetStruct local to ModifyDrag, so it is valid only while its wait runs; null
  // draws no outline.
  const DragSetStruct* set = nullptr;
  int ref_x = 0, ref_y = 0;  // snapped drawing point the offset counts from
};

DragCursorStruct& DragCursor() {
  // Static because the cursor's DrawProc receives only the screen position.
  static DragCursorStruct cursor;
  return cursor;
}

void DrawDragCursor(int x, int y) {
  ColorSet(ZandelOptions().HighLightColor, 0);
  bgi::setlinestyle(bgi::DOTTED_LINE, 0, bgi::NORM_WIDTH);
  // A full-screen dotted cross through the cursor; solid lines are restored so that the outline is
  // drawn solid.
  bgi::line(0, y, ScreenMaxX, y);
  bgi::line(x, 0, x, ScreenMaxY);
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::NORM_WIDTH);
  const DragCursorStruct& c = DragCursor();
  if (!c.set) return;
  // The offset is the snapped drawing point under the cursor less the snapped reference, so the
  // outline moves in grid steps.
  DragOutlineDraw(*c.set, SnapToGrid(ScreenToViewX(x)) - c.ref_x, SnapToGrid(ScreenToViewY(y)) - c.ref_y);
}

void ScreenLine(int x1, int y1, int x2, int y2) {
  bgi::line(ViewToScreenX(x1), ViewToScreenY(y1), ViewToScreenX(x2), ViewToScreenY(y2));
}

void ScreenFrame(int x1, int y1, int x2, int y2) {
  bgi::rectangle(ViewToScreenX(x1), ViewToScreenY(y1), ViewToScreenX(x2), ViewToScreenY(y2));
}

void PolylineOutline(const std::vector<DrawPoint>& p, int dx, int dy) {
  // The i + 1 < size test keeps an empty vector from underflowing.
  for (size_t i = 0; i + 1 < p.size(); ++i) ScreenLine(p[i].x + dx, p[i].y + dy, p[i + 1].x + dx, p[i + 1].y + dy);
}

// The drawing point the drag's offset counts from: a part's origin, a
// dot's or a text's point, the point of a wire nearest the cursor, the
// middle of a box.
void ReferencePoint(const DrawGenericStruct* item, int* x, int* y) {
  *x = ScreenToViewX(CursorX), *y = ScreenToViewY(CursorY);
  // A box drags from the middle of its last corners, whatever it holds.
  if (IsBox(item)) {
    const BoxCornersStruct& c = LastBoxCorners();
    *x = (c.x1 + c.x2) / 2, *y = (c.y1 + c.y2) / 2;
    return;
  }
  switch (item->kind) {
    case kKindLibItem: {
      const auto* part = static_cast<const DrawLibItemStruct*>(item);
      *x = part->x, *y = part->y;
      return;
    }
    case kKindConnection: {
      const auto* dot = static_cast<const DrawConnectionStruct*>(item);
      *x = dot->x, *y = dot->y;
      return;
    }
    case kKindNoConnect: {
      const auto* mark = static_cast<const DrawNoConnectStruct*>(item);
      *x = mark->x, *y = mark->y;
      return;
    }
    case kKindText: {
      const auto* text = static_cast<const DrawTextStruct*>(item);
      *x = text->x, *y = text->y;
      return;
    }
    case kKindSheet: {
      const auto* sheet = static_cast<const DrawSheetStruct*>(item);
      *x = sheet->x1, *y = sheet->y1;
      return;
    }
    case kKindPolyline: {
      // Searched alone: the picked wire's point nearest the cursor.
      auto* wire = const_cast<DrawGenericStruct*>(item);
      DrawGenericStruct* const next = wire->next;
      wire->next = nullptr;
      PickScopeStruct alone = CurrentPickScope();
      alone.objects = wire;
      int nx = *x, ny = *y;
      if (FindNearestStruct(&nx, &ny, false, alone, nullptr)) *x = nx, *y = ny;
      wire->next = next;
      return;
    }
    default:
      return;
  }
}

// The no-connect marks on the pin ends of the dragged parts go with them:
// a mark says what its pin is, wherever the part is put.
void AddMarksOnPins(DragSetStruct& set, const DrawGenericStruct* objects, const LibraryList& libraries) {
  std::unordered_set<int64_t> pin_ends;
  // x goes in the high 32 bits and y in the low ones; the uint32_t cast stops a negative y from
  // spreading its sign bits over x.
  auto key = [](int x, int y) { return (static_cast<int64_t>(x) << 32) ^ static_cast<uint32_t>(y); };
  for (const DrawGenericStruct* o : set.moving) {
    if (o->kind != kKindLibItem) continue;
    const auto& item = static_cast<const DrawLibItemStruct&>(*o);
    if (const LibraryEntryStruct* entry = FindItemPart(libraries, item))
      for (const PlacedPinStruct& pin : PlacedPins(*entry, item)) pin_ends.insert(key(pin.outer.x, pin.outer.y));
  }
  if (pin_ends.empty()) return;
  const std::unordered_set<const DrawGenericStruct*> picked(set.moving.begin(), set.moving.end());
  for (const DrawGenericStruct* o = objects; o; o = o->next) {
    // Marks already in the set, for example picked in a box, are skipped so that none moves twice.
    if (o->kind != kKindNoConnect || picked.count(o)) continue;
    const auto* mark = static_cast<const DrawNoConnectStruct*>(o);
    if (pin_ends.count(key(mark->x, mark->y))) set.moving.push_back(const_cast<DrawGenericStruct*>(o));
  }
}

void DrawSetOnScreen(const DrawingWindowStruct& drawing, const DragSetStruct& set) {
  const LibraryList& libraries = Editor().libraries;
  for (const DrawGenericStruct* o : set.moving)
    DrawStructOnScreen(drawing.layers, libraries, *o, kScreenCopy, ScreenForeColour());
  for (const DraggedWireStruct& w : set.wires)
    DrawStructOnScreen(drawing.layers, libraries, *w.wire, kScreenCopy, ScreenForeColour());
}

void EraseSet(ScreenErasure& erasure, const DragSetStruct& set) {
  for (const DrawGenericStruct* o : set.moving) erasure.Erase(o);
  for (const DraggedWireStruct& w : set.wires) erasure.Erase(w.wire);
}

}  // namespace

DragSetStruct DragSetFor(DrawGenericStruct* item, const DrawGenericStruct* objects, const LibraryList& libraries,
                         int snap) {
  DragSetStruct set;
  // A null item gives an empty set.
  if (!item) return set;
  if (IsBox(item)) {
    // A box is a chain of box references; entries with no object are left out.
    for (DrawGenericStruct* e = item; e; e = e->next)
      if (DrawGenericStruct* object = static_cast<DrawBoxRefStruct*>(e)->object) set.moving.push_back(object);
  } else {
    set.moving.push_back(item);
  }
  std::vector<AnchorStruct> anchors;
  for (const DrawGenericStruct* o : set.moving) AddAnchors(*o, libraries, anchors);
  // Marks are added after the anchors are collected, so they never make a wire follow.
  AddMarksOnPins(set, objects, libraries);
  if (anchors.empty()) return set;
  // The anchors' extent: most wires lie outside it and are passed at once.
  int x1 = anchors[0].a.x, y1 = anchors[0].a.y, x2 = x1, y2 = y1;
  for (const AnchorStruct& a : anchors) {
    for (PlacedPoint p : {a.a, a.b}) x1 = std::min(x1, p.x), y1 = std::min(y1, p.y), x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
  }
  auto near = [&](DrawPoint p) { return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2; };
  const std::unordered_set<const DrawGenericStruct*> picked(set.moving.begin(), set.moving.end());
  for (const DrawGenericStruct* o = objects; o; o = o->next) {
    if (o->kind != kKindPolyline) continue;
    const auto* wire = static_cast<const DrawPolylineStruct*>(o);
    const std::vector<DrawPoint>& p = wire->points;
    // A wire of fewer than two points has no segment to test. A picked wire moves whole with the
    // structs, not as a follower.
    if (p.size() < 2 || (!near(p.front()) && !near(p.back())) || picked.count(o)) continue;
    const bool bus = wire->width == kBusWidth;
    // Each end is tested with the segment that leads to it: p[1] for the first end, p[n-2] for the
    // last.
    const bool first = near(p.front()) && EndAttached(Placed(p[0]), Placed(p[1]), bus, anchors, objects, snap);
    const bool last =
        near(p.back()) && EndAttached(Placed(p.back()), Placed(p[p.size() - 2]), bus, anchors, objects, snap);
    // The original points are kept, so every outline and the final move are worked from them and
    // offsets never add up.
    if (first || last) set.wires.push_back({const_cast<DrawPolylineStruct*>(wire), first, last, p});
  }
  return set;
}

std::vector<DrawPoint> DraggedPoints(const DraggedWireStruct& wire, int dx, int dy) {
  std::vector<DrawPoint> p = wire.points;
  // With no offset, fewer than two points or no end following, the copy is returned unchanged.
  if ((dx == 0 && dy == 0) || p.size() < 2 || !(wire.first || wire.last)) return p;
  if (wire.first && wire.last) {
    for (DrawPoint& q : p) q.x = Moved(q.x, dx), q.y = Moved(q.y, dy);
    return p;
  }
  // Worked at the last point; a first end is the last of the reversed wire.
  if (wire.first) std::reverse(p.begin(), p.end());
  const size_t n = p.size();
  const DrawPoint end = p[n - 1], before = p[n - 2];
  const DrawPoint moved{Moved(end.x, dx), Moved(end.y, dy)};
  // A segment of length zero is neither horizontal nor vertical, so its end simply moves.
  const bool horizontal = before.y == end.y && before.x != end.x;
  const bool vertical = before.x == end.x && before.y != end.y;
  p[n - 1] = moved;
  if (horizontal && dy != 0) {
    // Example: (0,0),(0,30),(50,30) with dy = 20. The segment before is vertical, so the corner
    // becomes (0,50) and the wire is (0,0),(0,50),(50,50).
    if (n >= 3 && p[n - 3].x == before.x && p[n - 3].y != before.y) {
      p[n - 2].y = moved.y;  // the corner slides along its vertical segment
    } else {
      // Example: (0,0),(50,0) with dy = 20. There is no segment before, so a corner is kept at
      // (50,0) and (50,20) is added.
      p[n - 1] = DrawPoint{moved.x, before.y};
      p.push_back(moved);
    }
  } else if (vertical && dx != 0) {
    if (n >= 3 && p[n - 3].y == before.y && p[n - 3].x != before.x) {
      p[n - 2].x = moved.x;
    } else {
      p[n - 1] = DrawPoint{before.x, moved.y};
      p.push_back(moved);
    }
  }
  // A corner moved onto its neighbour leaves a repeat, which is dropped here.
  DropRepeats(p);
  if (wire.first) std::reverse(p.begin(), p.end());
  return p;
}

void DragApply(DragSetStruct& set, int dx, int dy) {
  for (DrawGenericStruct* o : set.moving) MoveStruct(o, dx, dy);
  // Each wire is worked out again from its saved points, so DragApply runs once per drag.
  for (DraggedWireStruct& w : set.wires) w.wire->points = DraggedPoints(w, dx, dy);
}

void DragOutlineDraw(const DragSetStruct& set, int dx, int dy) {
  for (const DrawGenericStruct* o : set.moving) {
    switch (o->kind) {
      case kKindPolyline:
        PolylineOutline(static_cast<const DrawPolylineStruct*>(o)->points, dx, dy);
        break;
      case kKindConnection: {
        const auto* dot = static_cast<const DrawConnectionStruct*>(o);
        ScreenFrame(dot->x + dx - kPlaceConnectionHalfSide, dot->y + dy - kPlaceConnectionHalfSide,
                    dot->x + dx + kPlaceConnectionHalfSide, dot->y + dy + kPlaceConnectionHalfSide);
        break;
      }
      case kKindNoConnect: {
        const auto* mark = static_cast<const DrawNoConnectStruct*>(o);
        ScreenFrame(mark->x + dx - kNoConnectHalfSide, mark->y + dy - kNoConnectHalfSide,
                    mark->x + dx + kNoConnectHalfSide, mark->y + dy + kNoConnectHalfSide);
        break;
      }
      case kKindText: {
        const TextExtentStruct t = TextExtentOf(*static_cast<const DrawTextStruct*>(o));
        ScreenFrame(t.left + dx, t.top + dy, t.right + dx, t.bottom + dy);
        break;
      }
      case kKindLibItem: {
        const auto* part = static_cast<const DrawLibItemStruct*>(o);
        ScreenFrame(part->bbox_x1 + dx, part->bbox_y1 + dy, part->bbox_x2 + dx, part->bbox_y2 + dy);
        break;
      }
      case kKindSheet: {
        const auto* sheet = static_cast<const DrawSheetStruct*>(o);
        ScreenFrame(sheet->x1 + dx, sheet->y1 + dy, sheet->x2 + dx, sheet->y2 + dy);
        break;
      }
      default:
        break;
    }
  }
  // The wires' offset is already in the points DraggedPoints returns, hence 0,0.
  for (const DraggedWireStruct& w : set.wires) PolylineOutline(DraggedPoints(w, dx, dy), 0, 0);
}

// Works on the drawing it picked in; a Window command in its wait that
// makes another one current gives the drag up, as a pick is given up.
CommandResult ModifyDrag() {
  DrawGenericStruct* item = PickStruct(kPickToDrag, false);
  DrawingWindowStruct* drawing = Editor().current;
  // Box entries are freed even when there is no drawing to drag in.
  if (!item || !drawing) {
    if (IsBox(item)) BoxFreeEntries(item);
    return {};
  }
  const LibraryList& libraries = Editor().libraries;
  // The set and the reference point are found before the box entries are freed, since both read
  // the box.
  DragSetStruct set = DragSetFor(item, drawing->objects, libraries, ZandelOptions().SnapDistance);
  int rx = 0, ry = 0;
  ReferencePoint(item, &rx, &ry);
  if (IsBox(item)) BoxFreeEntries(item);
  // The reference is snapped, as the cursor's point is, so the offset is a whole number of grid
  // steps.
  rx = SnapToGrid(rx), ry = SnapToGrid(ry);

  // Off the screen while their outline follows the cursor; what they
  // covered is drawn again.
  ScreenErasure erasure(drawing->layers, libraries);
  EraseSet(erasure, set);
  // The moving structs are skipped so that the repaint of what they covered does not draw them
  // back.
  for (const DrawGenericStruct* o : set.moving) erasure.Skip(o);
  for (const DraggedWireStruct& w : set.wires) erasure.Skip(w.wire);
  erasure.Repaint(drawing->objects);

  bgi::delay(kPlaceSettleMs);
  InputFlush();
  EventSetIdleHandler(AutoPanHook);
  CursorPush();
  // Set before the shape is installed, because the cursor routine reads it as soon as it draws.
  DragCursor() = DragCursorStruct{&set, rx, ry};
  CursorShape shape;
  shape.Kind = CursorUserDrawn;
  shape.DrawProc = DrawDragCursor;
  CursorSetShape(&shape);
  // The cursor starts on the reference point, so the outline starts at offset zero.
  const int sx = ViewToScreenX(rx), sy = ViewToScreenY(ry);
  if (CursorIsVisible())
    CursorMove(sx, sy);
  else
    CursorX = sx, CursorY = sy;
  EditorStatusShow(kDragMessage);
  int px = 0, py = 0, ex = 0, ey = 0;
  const int event = PickPoint(&px, &py, &ex, &ey);
  EditorStatusRemove();
  CursorPop();
  // Cleared at once: the set it points to is local to this call.
  DragCursor() = DragCursorStruct{};
  EventSetIdleHandler(nullptr);

  // When another drawing became current in the wait, nothing moves and nothing is redrawn here.
  const bool kept_drawing = Editor().current == drawing;
  const int dx = px - rx, dy = py - ry;
  // Only a select with a nonzero offset moves the set; an abort or a click on the reference point
  // leaves the drawing unchanged.
  const bool moved = kept_drawing && event == EventSelect && (dx != 0 || dy != 0);
  if (kept_drawing) {
    // A redraw in the wait may have drawn them where they were.
    EraseSet(erasure, set);
    if (moved) DragApply(set, dx, dy);
    erasure.Repaint(drawing->objects);
    DrawSetOnScreen(*drawing, set);
  }
  CommandResult result;
  result.changed = moved;
  result.drawing = drawing;
  return result;
}
