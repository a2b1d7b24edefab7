/*
 * Lets the user put a picked struct, or a box of structs, down at a new place, and moves structs
 * by an offset. PlaceStruct waits, flushes input and installs the auto-pan idle handler, then
 * chooses by kind: a box or sheet gets a frame cursor, while a polyline, connection or no-connect
 * mark gets a user-drawn cursor. Texts and parts go to their own placing routines. The user-drawn
 * cursors read one static PlaceCursorStruct, which each placing fills before it sets the cursor
 * shape; every move goes through MoveOne, which clamps each coordinate to 16 bits.
 */
#include "editor/place_struct.h"

#include <algorithm>
#include <cstdint>

#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/options.h"
#include "editor/part_placement.h"
#include "editor/place_text.h"
#include "kelp/cursor.h"
#include "kelp/events.h"
#include "kelp/graphics.h"
#include "kelp/menus.h"
#include "schematic/render.h"

namespace {

// Adds in int, then clamps to the int16 range: Moved(32760, 20) gives 32767 rather than a wrapped
// negative value.
int16_t Moved(int v, int d) { return static_cast<int16_t>(std::clamp(v + d, INT16_MIN, INT16_MAX)); }

// Moves one struct by its kind; kinds not listed stay where they are. A part's stored bounding box
// is shifted along with its position, names and fields, so the box still matches without being
// measured again.
void MoveOne(DrawGenericStruct* object, int dx, int dy) {
  switch (object->kind) {
    case kKindPolyline:
      for (DrawPoint& p : static_cast<DrawPolylineStruct*>(object)->points) p.x = Moved(p.x, dx), p.y = Moved(p.y, dy);
      break;
    case kKindConnection: {
      auto* c = static_cast<DrawConnectionStruct*>(object);
      c->x = Moved(c->x, dx), c->y = Moved(c->y, dy);
      break;
    }
    case kKindNoConnect: {
      auto* m = static_cast<DrawNoConnectStruct*>(object);
      m->x = Moved(m->x, dx), m->y = Moved(m->y, dy);
      break;
    }
    case kKindText: {
      auto* t = static_cast<DrawTextStruct*>(object);
      t->x = Moved(t->x, dx), t->y = Moved(t->y, dy);
      break;
    }
    case kKindSheet: {
      auto* s = static_cast<DrawSheetStruct*>(object);
      s->x1 = Moved(s->x1, dx), s->x2 = Moved(s->x2, dx), s->y1 = Moved(s->y1, dy), s->y2 = Moved(s->y2, dy);
      for (DrawSheetPinStruct& pin : s->pins) pin.x = Moved(pin.x, dx), pin.y = Moved(pin.y, dy);
      break;
    }
    case kKindLibItem: {
      auto* i = static_cast<DrawLibItemStruct*>(object);
      i->x = Moved(i->x, dx), i->y = Moved(i->y, dy);
      i->part_name_x = Moved(i->part_name_x, dx), i->part_name_y = Moved(i->part_name_y, dy);
      i->chip_name_x = Moved(i->chip_name_x, dx), i->chip_name_y = Moved(i->chip_name_y, dy);
      for (LibItemFieldStruct& f : i->fields) f.x = Moved(f.x, dx), f.y = Moved(f.y, dy);
      i->bbox_x1 = Moved(i->bbox_x1, dx), i->bbox_x2 = Moved(i->bbox_x2, dx);
      i->bbox_y1 = Moved(i->bbox_y1, dy), i->bbox_y2 = Moved(i->bbox_y2, dy);
      break;
    }
    default:
      break;
  }
}

// Drawing units as pixels at a zoom.
int UnitsToPixels(int units, int zoom) { return zoom > 0 ? units << zoom : units >> -zoom; }

// What the user-drawn cursors of this file draw: the outline of a polyline
// whose reference point sits on the cursor, or a connection's square.  The
// zoom is taken when the cursor is set, so that the second (erasing) draw
// always matches the first.
struct PlaceCursorStruct {
  // Null means DrawPolylineCursor draws only the cross hair.
  const DrawPolylineStruct* polyline = nullptr;
  int ref_x = 0, ref_y = 0;  // drawing point under the cursor
  int zoom = 0;
  int half_side = 0;         // connection square, pixels
};

// One function-local static is shared by every placing in this file, so each placing overwrites
// what an earlier one set.
PlaceCursorStruct& PlaceCursor() {
  static PlaceCursorStruct cursor;
  return cursor;
}

// The dotted line style is set back to solid afterwards, so later drawing is not left dotted.
void CrossHairAt(int x, int y) {
  ColorSet(ZandelOptions().HighLightColor, 0);
  bgi::setlinestyle(bgi::DOTTED_LINE, 0, bgi::NORM_WIDTH);
  bgi::line(0, y, ScreenMaxX, y);
  bgi::line(x, 0, x, ScreenMaxY);
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::NORM_WIDTH);
}

// Each point is drawn at its distance from the reference point, scaled to pixels. At zoom 1, a
// point 10 units right of the reference lands 20 pixels right of the cursor.
void DrawPolylineCursor(int x, int y) {
  CrossHairAt(x, y);
  const PlaceCursorStruct& c = PlaceCursor();
  if (!c.polyline) return;
  const std::vector<DrawPoint>& p = c.polyline->points;
  // Thick, so that a segment through the cursor still shows beside the
  // cross-hair line it lies on (the two would cancel out in XOR).
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::THICK_WIDTH);
  // Writing i + 1 < size keeps an empty point list from underflowing the size_t bound; a single
  // point draws nothing.
  for (size_t i = 0; i + 1 < p.size(); ++i)
    bgi::line(x + UnitsToPixels(p[i].x - c.ref_x, c.zoom), y + UnitsToPixels(p[i].y - c.ref_y, c.zoom),
              x + UnitsToPixels(p[i + 1].x - c.ref_x, c.zoom), y + UnitsToPixels(p[i + 1].y - c.ref_y, c.zoom));
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::NORM_WIDTH);
}

// A square 2 * half_side pixels across, centred on the cursor.
void DrawConnectionCursor(int x, int y) {
  CrossHairAt(x, y);
  const int h = PlaceCursor().half_side;
  bgi::rectangle(x - h, y - h, x + h, y + h);
}

// The two diagonals of that same square form the cross.
void DrawNoConnectCursor(int x, int y) {
  CrossHairAt(x, y);
  const int h = PlaceCursor().half_side;
  bgi::line(x - h, y - h, x + h, y + h);
  bgi::line(x - h, y + h, x + h, y - h);
}

// A visible cursor is moved through CursorMove; a hidden one only has its stored position set,
// which it uses when it is shown.
void MoveCursorTo(int x, int y) {
  if (CursorIsVisible())
    CursorMove(x, y);
  else
    CursorX = x, CursorY = y;
}

void MoveCursorToDrawing(int x, int y) { MoveCursorTo(ViewToScreenX(x), ViewToScreenY(y)); }

// Only the kind and the draw procedure are set; the other CursorShape fields keep their defaults.
void SetUserCursor(void (*draw)(int, int)) {
  CursorShape shape;
  shape.Kind = CursorUserDrawn;
  shape.DrawProc = draw;
  CursorSetShape(&shape);
}

// Only a select moves the box; any other event, abort or not, returns 0 here.
int PlaceBox(DrawGenericStruct* box, const BoxCornersStruct& corners) {
  CursorPush();
  CursorShape frame;
  frame.Kind = CursorBox;
  frame.HalfWidth = static_cast<int16_t>((ViewToScreenX(corners.x2) - ViewToScreenX(corners.x1)) / 2);
  frame.HalfHeight = static_cast<int16_t>((ViewToScreenY(corners.y2) - ViewToScreenY(corners.y1)) / 2);
  CursorSetShape(&frame);
  // The box moves by the snapped offset from its centre, not to a snapped point. With the centre
  // at x 100 and a pick at x 140, it moves by SnapToGrid(40).
  const int cx = (corners.x1 + corners.x2) / 2, cy = (corners.y1 + corners.y2) / 2;
  MoveCursorToDrawing(cx, cy);
  EditorStatusShow(kPlaceBoxMessage);
  int px = 0, py = 0, sx = 0, sy = 0;
  int placed = 0;
  if (PickPoint(&px, &py, &sx, &sy) == EventSelect) {
    MoveStruct(box, SnapToGrid(px - cx), SnapToGrid(py - cy));
    placed = 1;
  }
  CursorPop();
  EditorStatusRemove();
  return placed;
}

}  // namespace

// A box is a chain of DrawBoxRefStruct links joined by next; each link's object is moved, and
// links without an object are skipped. A non-box struct moves alone, never the structs that follow
// it.
void MoveStruct(DrawGenericStruct* item, int dx, int dy) {
  if (!item) return;
  if (!IsBox(item)) {
    MoveOne(item, dx, dy);
    return;
  }
  for (DrawGenericStruct* e = item; e; e = e->next)
    if (DrawGenericStruct* object = static_cast<DrawBoxRefStruct*>(e)->object) MoveOne(object, dx, dy);
}

int PlacePolyline(DrawPolylineStruct& polyline) {
  CursorPush();
  PlaceCursorStruct& c = PlaceCursor();
  c.polyline = &polyline;
  c.zoom = ViewMapping().ViewZoom;
  SetUserCursor(DrawPolylineCursor);
  EditorStatusShow(kPlacePolylineMessage);

  // The reference point starts at the cursor's drawing position.
  int rx = ScreenToViewX(CursorX), ry = ScreenToViewY(CursorY);
  int nx = rx, ny = ry;
  // The chain is cut so that the nearest-point search sees only this polyline; next is restored
  // right after the search.
  DrawGenericStruct* const next = polyline.next;
  polyline.next = nullptr;
  PickScopeStruct alone = CurrentPickScope();
  alone.objects = &polyline;
  // When the search finds a point on the polyline, the outline is anchored on that point of its
  // own.
  if (FindNearestStruct(&nx, &ny, false, alone, nullptr)) rx = nx, ry = ny;
  polyline.next = next;
  c.ref_x = rx, c.ref_y = ry;

  int px = 0, py = 0, sx = 0, sy = 0;
  const int event = PickPoint(&px, &py, &sx, &sy);
  if (event == EventSelect) {
    // Whole snap steps: the snapped event point less the snapped reference.
    MoveStruct(&polyline, px - SnapToGrid(rx), py - SnapToGrid(ry));
  }
  // Cleared so that a later draw of this cursor does not follow the polyline reference.
  c.polyline = nullptr;
  EditorStatusRemove();
  CursorPop();
  // Every event except abort returns 1, even one that left the polyline unmoved.
  return event == EventAbort ? 0 : 1;
}

namespace {

// A point object placed again: `draw` (of `half_side` drawing units) follows
// the cursor with `message` shown, and a pick puts the point there.  0 for
// abort, 1 otherwise.
int PlacePoint(int16_t* x, int16_t* y, int half_side, void (*draw)(int, int), const char* message) {
  CursorPush();
  // Converted to pixels once, at the zoom current when placing starts.
  PlaceCursor().half_side = UnitsToPixels(half_side, ViewMapping().ViewZoom);
  SetUserCursor(draw);
  EditorStatusShow(message);
  int px = 0, py = 0, sx = 0, sy = 0;
  const int event = PickPoint(&px, &py, &sx, &sy);
  if (event == EventSelect) *x = static_cast<int16_t>(px), *y = static_cast<int16_t>(py);
  EditorStatusRemove();
  CursorPop();
  return event == EventAbort ? 0 : 1;
}

}  // namespace

int PlaceConnection(DrawConnectionStruct& connection) {
  return PlacePoint(&connection.x, &connection.y, kPlaceConnectionHalfSide, DrawConnectionCursor,
                    kPlaceConnectionMessage);
}

int PlaceNoConnect(DrawNoConnectStruct& mark) {
  return PlacePoint(&mark.x, &mark.y, kNoConnectHalfSide, DrawNoConnectCursor, kPlaceNoConnectMessage);
}

int PlaceStruct(DrawGenericStruct* item, const BoxCornersStruct& corners) {
  if (!item) return 0;
  bgi::delay(kPlaceSettleMs);
  // Drops input still buffered from the press that picked the item.
  InputFlush();
  // The auto-pan hook runs while the placing waits; it is removed at the end on every path.
  EventSetIdleHandler(AutoPanHook);
  int placed = 0;
  if (IsBox(item)) {
    placed = PlaceBox(item, corners);
  } else {
    switch (item->kind) {
      case kKindPolyline:
        placed = PlacePolyline(*static_cast<DrawPolylineStruct*>(item));
        break;
      case kKindConnection: {
        auto* c = static_cast<DrawConnectionStruct*>(item);
        // The cursor starts on the item's present point.
        MoveCursorToDrawing(c->x, c->y);
        placed = PlaceConnection(*c);
        break;
      }
      case kKindNoConnect: {
        auto* m = static_cast<DrawNoConnectStruct*>(item);
        MoveCursorToDrawing(m->x, m->y);
        placed = PlaceNoConnect(*m);
        break;
      }
      case kKindText: {
        auto* t = static_cast<DrawTextStruct*>(item);
        MoveCursorToDrawing(t->x, t->y);
        // Copied into ints because PlaceText writes through int pointers, while the text's fields
        // are int16.
        int orientation = t->orientation, x = t->x, y = t->y;
        // The window is recorded so that a change of current window during PlaceText can be
        // detected; in that case no field is written.
        const DrawingWindowStruct* const placing_in = Editor().current;
        placed = PlaceText(t->text.c_str(), &orientation, t->size, &x, &y, PlaceScreenCentre,
                           t->placement == kTextAbove);
        if (Editor().current != placing_in) placed = 0;  // given up, as a pick is
        if (placed) {
          t->x = static_cast<int16_t>(x), t->y = static_cast<int16_t>(y);
          t->orientation = static_cast<int16_t>(orientation);
        }
        break;
      }
      case kKindLibItem: {
        auto* part = static_cast<DrawLibItemStruct*>(item);
        MoveCursorToDrawing(part->x, part->y);
        // A part is placed by LibItemPlacePosition, which also gives the result.
        placed = LibItemPlacePosition(part);
        break;
      }
      case kKindSheet: {
        // Its box follows the cursor as a box of objects does.
        const auto* s = static_cast<const DrawSheetStruct*>(item);
        // The corners are put in min/max order, so the frame size and its centre come out right
        // whichever corner the sheet stores first.
        placed = PlaceBox(item, BoxCornersStruct{std::min<int>(s->x1, s->x2), std::min<int>(s->y1, s->y2),
                                                 std::max<int>(s->x1, s->x2), std::max<int>(s->y1, s->y2)});
        break;
      }
      default:
        break;
    }
  }
  EventSetIdleHandler(nullptr);
  return placed;
}
