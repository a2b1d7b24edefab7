#include "editor/draw_pick.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/menus.h"
#include "editor/options.h"
#include "editor/place_text.h"
#include "editor/screen_sink.h"
#include "kelp/cursor.h"
#include "kelp/events.h"
#include "kelp/graphics.h"
#include "kelp/windows.h"
#include "schematic/junctions.h"
#include "schematic/library.h"
#include "schematic/part_geometry.h"

namespace {

int16_t ToCoordinate(int v) { return static_cast<int16_t>(std::clamp(v, INT16_MIN, INT16_MAX)); }

// The snapped drawing position of a screen pixel in the current view.
void SnappedPosition(int sx, int sy, int* x, int* y) {
  *x = ToCoordinate(SnapToGrid(ScreenToViewX(sx)));
  *y = ToCoordinate(SnapToGrid(ScreenToViewY(sy)));
}

void DrawObject(const DrawingWindowStruct& drawing, const DrawGenericStruct& object, bool erase) {
  DrawStructOnScreen(drawing.layers, Editor().libraries, object, kScreenCopy,
                     erase ? ScreenBackColour() : ScreenForeColour());
}

// Unlinks an object wherever it is in the list.
void Unlink(DrawingWindowStruct& drawing, DrawGenericStruct* object) {
  for (DrawGenericStruct** link = &drawing.objects; *link; link = &(*link)->next) {
    if (*link == object) {
      *link = object->next;
      break;
    }
  }
  object->next = nullptr;
}

void SelectCrossHair(bool orthogonal) {
  CursorShape shape;
  shape.Kind = CursorCrossHair;
  shape.Orthogonal = orthogonal ? 1 : 0;
  CursorSetShape(&shape);
}

void SelectRubberLine(int anchor_x, int anchor_y, bool orthogonal, int16_t bend) {
  CursorShape shape;
  shape.Kind = CursorRubberLine;
  shape.AnchorX = ToCoordinate(anchor_x);
  shape.AnchorY = ToCoordinate(anchor_y);
  shape.Orthogonal = orthogonal ? 1 : 0;
  shape.Bend = bend;
  CursorSetShape(&shape);
}

// WireBends: the corner a wire's L turns at, kept from wire to wire until
// the next '/'.
bool bend_vertical_first = false;

int16_t BendNow(bool bends) {
  if (!bends) return CursorBendNone;
  return bend_vertical_first ? CursorBendVerticalFirst : CursorBendHorizontalFirst;
}

// EventWaitButton that, while `bends` says a wire bends, takes '/' as the
// switch to the other corner; the cursor is hidden between two waits, so
// the rubber band is drawn with its new corner from the next wait on.
int WaitButtonOrBendSwitch(int* sx, int* sy, const std::function<bool()>& bends) {
  for (;;) {
    // A bound key (or a double click on a part) that leaves the repeating
    // wire command: aborts take back what was begun and end it.
    if (ToolSwitchPending()) return EventAbort;
    const int code = EventGet(sx, sy);
    if (ToolSwitchPending()) return EventAbort;
    if (code >= EventSelect && code <= EventThird) return code;
    if (code != EventKey || *sx != kBendSwitchKey || !bends()) continue;
    bend_vertical_first = !bend_vertical_first;
    CursorShape shape = *CursorGetShape();
    if (shape.Kind == CursorRubberLine) {
      shape.Bend = BendNow(true);
      CursorSetShape(&shape);
    }
  }
}

// The end a pan re-anchors the rubber band to.
void TellAutoPan(const DrawPolylineStruct& polyline) {
  static int end[2];
  if (polyline.points.empty()) {
    AutoPanSetPolylineEnd(nullptr);
    return;
  }
  end[0] = polyline.points.back().x;
  end[1] = polyline.points.back().y;
  AutoPanSetPolylineEnd(end);
}

}  // namespace

void PolylineAppend(DrawPolylineStruct& polyline, int x, int y) {
  std::vector<DrawPoint>& points = polyline.points;
  if (points.capacity() == 0) points.reserve(kPolylineFirstRoom);
  if (points.size() == points.capacity()) points.reserve(points.capacity() * 2);
  points.push_back(DrawPoint{ToCoordinate(x), ToCoordinate(y)});
}

void ApplyHVRule(int lx, int ly, int* x, int* y) {
  if (std::abs(*x - lx) < std::abs(*y - ly))
    *x = lx;
  else
    *y = ly;
}

// True when `at` is a connection that ends a wire being drawn: a pin end of
// a placed part, or a point (an end, a corner or the inside of a segment)
// of a wire other than `drawn`.  A segment is vertical when its two x are
// equal and otherwise horizontal at its first point's y, as the net list
// takes it.
bool EndsWireAt(const DrawGenericStruct* objects, const LibraryList& libraries, const DrawPolylineStruct& drawn,
                DrawPoint at) {
  for (const DrawGenericStruct* o = objects; o; o = o->next) {
    if (o == &drawn) continue;
    if (o->kind == kKindLibItem) {
      const auto& item = static_cast<const DrawLibItemStruct&>(*o);
      if (const LibraryEntryStruct* entry = FindItemPart(libraries, item))
        for (const PlacedPinStruct& pin : PlacedPins(*entry, item))
          if (pin.outer == PlacedPoint{at.x, at.y}) return true;
      continue;
    }
    if (!IsWire(*o)) continue;
    const std::vector<DrawPoint>& p = static_cast<const DrawPolylineStruct&>(*o).points;
    for (size_t i = 0; i < p.size(); ++i) {
      if (p[i] == at) return true;
      if (i + 1 == p.size()) break;
      const DrawPoint a = p[i], b = p[i + 1];
      if (a.x == b.x ? at.x == a.x && at.y > std::min(a.y, b.y) && at.y < std::max(a.y, b.y)
                     : at.y == a.y && at.x > std::min(a.x, b.x) && at.x < std::max(a.x, b.x))
        return true;
    }
  }
  return false;
}

int PickPolyline(DrawPolylineStruct& polyline, bool wire) {
  EditorStateStruct& e = Editor();
  DrawingWindowStruct* const entered_in = e.current;
  DrawingWindowStruct& drawing = *entered_in;
  // Read at every pick: a bound SetHVLines may change it in the middle.
  auto hv = [] { return ZandelOptions().HVLines != 0; };
  // WireBends: a point off the last one's row and column is reached by an
  // L; free lines (HVLines off) stay straight.
  auto bends = [wire, &hv] { return wire && ZandelOptions().WireBends && hv(); };
  // The points each select added (two for an L), so that an abort takes
  // back the whole last click.
  std::vector<uint8_t> added;
  polyline.points.clear();
  polyline.points.reserve(kPolylineFirstRoom);
  polyline.layer = static_cast<uint8_t>(wire ? int{kLayerWire} : int{drawing.layers.active_layer});
  // Linked while it is entered, so that a redraw in between shows it.
  polyline.next = drawing.objects;
  drawing.objects = &polyline;

  CursorPush();
  SelectCrossHair(hv());
  EditorStatusShow(wire && ZandelOptions().WireRepeats ? kPickWiresMessage : kPickPolylineMessage);
  CenterCursorInWindow();
  EventSetIdleHandler(AutoPanHook);
  TellAutoPan(polyline);

  // Nothing run inside the waits below can close the drawing or take the
  // polyline from it; a Window command may make another drawing current.
  bool done = false, given_up = false;
  // The wire command run again waits for the next wire: a bound key may
  // leave it until the wire's first point is picked.
  ToolSwitchWait switchable(wire);
  while (!done) {
    int sx = 0, sy = 0;
    switchable.Arm(wire && polyline.points.empty());
    // The next wire begun with one click: a second click there may be a
    // double click on a part, which leaves the command for the part's form.
    ToolSwitchDoubleClick form_switch(wire && polyline.points.size() == 1 && added.size() == 1);
    const int event = WaitButtonOrBendSwitch(&sx, &sy, bends);
    if (e.current != entered_in) {
      given_up = true;
      break;
    }
    // A zoom or pan run from a bound key may have changed the view.
    DrawingViewInstall();
    int anchor_x = sx, anchor_y = sy;
    int x = 0, y = 0;
    SnappedPosition(sx, sy, &x, &y);
    const bool bent = bends();
    if (!polyline.points.empty() && hv() && !bent)
      ApplyHVRule(polyline.points.back().x, polyline.points.back().y, &x, &y);
    switch (event) {
      case EventSelect:
        if (!polyline.points.empty() && polyline.points.back() == DrawPoint{ToCoordinate(x), ToCoordinate(y)}) {
          done = true;
          break;
        }
        added.push_back(1);
        if (bent && !polyline.points.empty()) {
          const DrawPoint last = polyline.points.back();
          const DrawPoint to{ToCoordinate(x), ToCoordinate(y)};
          if (last.x != to.x && last.y != to.y) {
            if (bend_vertical_first)
              PolylineAppend(polyline, last.x, to.y);
            else
              PolylineAppend(polyline, to.x, last.y);
            added.back() = 2;
          }
        }
        PolylineAppend(polyline, x, y);
        anchor_x = ViewToScreenX(x), anchor_y = ViewToScreenY(y);
        // WireEndsOnPin: a wire ends where it meets a connection, as the
        // last point clicked twice would end it.
        if (wire && ZandelOptions().WireEndsOnPin && polyline.points.size() > 1 &&
            EndsWireAt(drawing.objects, e.libraries, polyline, polyline.points.back()))
          done = true;
        break;
      case EventAbort:
        if (polyline.points.empty()) {
          done = true;
          break;
        }
        DrawObject(drawing, polyline, true);
        for (int n = added.empty() ? 1 : added.back(); n > 0 && !polyline.points.empty(); --n)
          polyline.points.pop_back();
        if (!added.empty()) added.pop_back();
        if (!polyline.points.empty()) {
          DrawObject(drawing, polyline, false);
          anchor_x = ViewToScreenX(polyline.points.back().x), anchor_y = ViewToScreenY(polyline.points.back().y);
        }
        break;
      default:  // the third button
        done = true;
        break;
    }
    TellAutoPan(polyline);
    if (done) break;
    if (polyline.points.empty()) {
      SelectCrossHair(hv());
    } else {
      SelectRubberLine(anchor_x, anchor_y, hv(), BendNow(bends()));
      DrawObject(drawing, polyline, false);
    }
  }

  AutoPanSetPolylineEnd(nullptr);
  EventSetIdleHandler(nullptr);
  EditorStatusRemove();
  CursorPop();
  // Unlinked again: the caller links the finished polyline for good.
  Unlink(drawing, &polyline);
  if (polyline.points.size() > 1 && !given_up) {
    // Drawn whole once the rubber band is gone: a wire ended at a
    // connection (WireEndsOnPin) has its last click's segments drawn only
    // here.
    DrawObject(drawing, polyline, false);
    return 1;
  }
  if (given_up) WindowRedrawAll();  // what was drawn of it goes
  polyline.points.clear();
  polyline.points.shrink_to_fit();
  return 0;
}

namespace {

// Waits for one pick in the current drawing with `message` shown: true with
// (x, y) the snapped point on select; false on any other event, or when a
// Window command made another drawing current in the wait (a pick made then
// belongs to neither, and is given up as a polyline is).
bool PickOnePoint(const char* message, int16_t* x, int16_t* y) {
  const DrawingWindowStruct* const picking_in = Editor().current;
  EditorStatusShow(message);
  CursorPush();
  SelectCrossHair(false);
  CenterCursorInWindow();
  EventSetIdleHandler(AutoPanHook);
  int sx = 0, sy = 0;
  const int event = EventWaitButton(&sx, &sy);
  EventSetIdleHandler(nullptr);
  const bool picked = event == EventSelect && Editor().current == picking_in;
  if (picked) {
    DrawingViewInstall();
    int px = 0, py = 0;
    SnappedPosition(sx, sy, &px, &py);
    *x = ToCoordinate(px);
    *y = ToCoordinate(py);
  }
  return picked;
}

// Draws a newly picked object and hands it over; null when not picked.
template <class Kind>
Kind* Picked(Kind* object, bool picked) {
  if (picked) {
    DrawObject(*Editor().current, *object, false);
  } else {
    delete object;
    object = nullptr;
  }
  EditorStatusRemove();
  CursorPop();
  return object;
}

}  // namespace

DrawConnectionStruct* PickConnection() {
  auto* connection = new DrawConnectionStruct;
  connection->layer = kLayerWire;
  const bool picked = PickOnePoint(kPickConnectionMessage, &connection->x, &connection->y);
  return Picked(connection, picked);
}

DrawNoConnectStruct* PickNoConnect() {
  auto* mark = new DrawNoConnectStruct;
  const bool picked = PickOnePoint(kPickNoConnectMessage, &mark->x, &mark->y);
  return Picked(mark, picked);
}

DrawTextStruct* PickText() {
  const DrawingWindowStruct* const picking_in = Editor().current;
  const int size = Editor().text_scale;
  std::string answer;
  if (!EditorAskString(kTextQuestion, "", kTextAnswerMax, &answer)) return nullptr;
  int orientation = 0, x = -1, y = -1;
  const uint8_t layer = static_cast<uint8_t>(Editor().current->layers.active_layer);
  const bool above = ZandelOptions().NetNamesAbove && layer == kLayerNetNam;
  if (!PlaceText(answer.c_str(), &orientation, size, &x, &y, 0, above) || Editor().current != picking_in)
    return nullptr;
  auto* text = new DrawTextStruct;
  text->placement = above ? kTextAbove : kTextCentred;
  text->size = static_cast<int16_t>(std::max(size, 1));
  text->orientation = static_cast<int16_t>(orientation);
  text->x = ToCoordinate(x);
  text->y = ToCoordinate(y);
  text->layer = static_cast<uint8_t>(Editor().current->layers.active_layer);
  text->text = answer;
  DrawObject(*Editor().current, *text, false);
  return text;
}
