#include "editor/pick.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/options.h"
#include "editor/pick_body.h"
#include "editor/screen_sink.h"
#include "kelp/cursor.h"
#include "kelp/events.h"
#include "kelp/graphics.h"
#include "schematic/part_geometry.h"

namespace {

BoxCornersStruct& Corners() {
  static BoxCornersStruct corners;
  return corners;
}

// Pixels at the current zoom as drawing units.
int PixelsToDrawingUnits(int pixels) {
  const int zoom = ViewMapping().ViewZoom;
  return zoom > 0 ? pixels >> zoom : pixels << -zoom;
}

// One character of a size-1 screen text at the current zoom, drawing units.
struct TextCellStruct {
  int width = 0, height = 0;
};

TextCellStruct CurrentTextCell() {
  TextSettingsPush();
  ViewSetTextStyle(GraphDevice().TextFont, kTextHorizontal, 1 + kScreenTextSizeExtra);
  TextCellStruct cell{PixelsToDrawingUnits(bgi::textwidth("M")), PixelsToDrawingUnits(bgi::textheight("M"))};
  TextSettingsPop();
  return cell;
}

TextExtentStruct TextExtentWith(const TextCellStruct& cell, const DrawTextStruct& text) {
  // A text of millions of letters still gives a box within reach of int.
  const long long length = static_cast<long long>(text.text.size()) * cell.width;
  int across = static_cast<int>(std::min<long long>(length, kPlacedCoordinateMax)), down = cell.height;
  if (text.orientation != kTextHorizontal) std::swap(across, down);
  if (text.placement == kTextAbove) {
    // As DrawTextAbove: the cells end the screen's gap from the anchor.
    const int gap = std::max(PixelsToDrawingUnits(kTextAboveGapPixels), 1);
    if (text.orientation == kTextVertical)
      return TextExtentStruct{text.x - gap - across, text.y - down / 2, text.x, text.y + down / 2};
    return TextExtentStruct{text.x - across / 2, text.y - gap - down, text.x + across / 2, text.y};
  }
  return TextExtentStruct{text.x - across / 2, text.y - down / 2, text.x + across / 2, text.y + down / 2};
}

bool Inside(const BoxCornersStruct& b, int x, int y) { return x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2; }

bool Excluded(const DrawGenericStruct* excluded, const DrawGenericStruct* object) {
  for (; excluded; excluded = excluded->next)
    if (excluded->kind == kKindBoxRef && static_cast<const DrawBoxRefStruct*>(excluded)->object == object) return true;
  return false;
}

// The running best of a nearest-struct search.
struct NearestStruct {
  int px = 0, py = 0;  // the picked point
  int distance = kPickFarAway;
  PlacedPoint point{kPickFarAway, kPickFarAway};
  const DrawGenericStruct* found = nullptr;

  void Offer(const DrawGenericStruct* object, int d, int x, int y) {
    if (d >= distance) return;
    distance = d;
    point = PlacedPoint{x, y};
    found = object;
  }
};

void NearestOnPolyline(NearestStruct& n, const DrawPolylineStruct& line) {
  const std::vector<DrawPoint>& p = line.points;
  for (const DrawPoint& q : p) n.Offer(&line, std::abs(n.px - q.x) + std::abs(n.py - q.y), q.x, q.y);
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    const DrawPoint a = p[i], b = p[i + 1];
    if ((n.px > a.x && n.px < b.x) || (n.px < a.x && n.px > b.x)) n.Offer(&line, std::abs(n.py - a.y), n.px, a.y);
    if ((n.py > a.y && n.py < b.y) || (n.py < a.y && n.py > b.y)) n.Offer(&line, std::abs(n.px - a.x), a.x, n.py);
  }
}

void NearestOnText(NearestStruct& n, const DrawTextStruct& text, const TextCellStruct& cell) {
  const TextExtentStruct b = TextExtentWith(cell, text);
  const bool across = n.px >= b.left && n.px <= b.right, down = n.py >= b.top && n.py <= b.bottom;
  int d = kPickTextOutside;
  if (across)
    d = down ? 0 : std::min(std::abs(n.py - b.top), std::abs(n.py - b.bottom));
  else if (down)
    d = std::min(std::abs(n.px - b.left), std::abs(n.px - b.right));
  n.Offer(&text, d, n.px + d, n.py);
}

// The bounding box stored with a lib item, corners in order.
BoxCornersStruct StoredBox(const DrawLibItemStruct& item) {
  return BoxCornersStruct{std::min(item.bbox_x1, item.bbox_x2), std::min(item.bbox_y1, item.bbox_y2),
                          std::max(item.bbox_x1, item.bbox_x2), std::max(item.bbox_y1, item.bbox_y2)};
}

void NearestOnLibItem(NearestStruct& n, const DrawLibItemStruct& item, const LibraryList& libraries, int snap) {
  const BoxCornersStruct box = StoredBox(item);
  if (n.px < box.x1 - snap || n.px > box.x2 + snap || n.py < box.y1 - snap || n.py > box.y2 + snap) return;
  const LibraryEntryStruct* entry = FindItemPart(libraries, item);
  if (!entry) {
    // A part whose library is not loaded has no points to offer: its
    // stored box stands in for it, so that it can still be moved or
    // deleted.  The nearest point of the box is the candidate.
    const int bx = std::clamp(n.px, box.x1, box.x2), by = std::clamp(n.py, box.y1, box.y2);
    n.Offer(&item, std::abs(bx - n.px) + std::abs(by - n.py), bx, by);
    return;
  }
  NearestPartPoint(*entry, PlacementOf(item), PlacedPoint{n.px, n.py}, n.point);
  const int d = std::abs(n.point.x - n.px) + std::abs(n.point.y - n.py);
  if (d < n.distance) {
    n.distance = d;
    n.found = &item;
  }
}

// A sheet: the nearest point of its box's outline, or the picked point
// itself inside the box, as far from the sheet as the outline is.
void NearestOnSheet(NearestStruct& n, const DrawSheetStruct& sheet) {
  const int x1 = std::min(sheet.x1, sheet.x2), x2 = std::max(sheet.x1, sheet.x2);
  const int y1 = std::min(sheet.y1, sheet.y2), y2 = std::max(sheet.y1, sheet.y2);
  if (n.px > x1 && n.px < x2 && n.py > y1 && n.py < y2) {
    const int edge = std::min({n.px - x1, x2 - n.px, n.py - y1, y2 - n.py});
    n.Offer(&sheet, edge, n.px, n.py);
    return;
  }
  const int bx = std::clamp(n.px, x1, x2), by = std::clamp(n.py, y1, y2);
  n.Offer(&sheet, std::abs(bx - n.px) + std::abs(by - n.py), bx, by);
}

// The lib item `object` when its part is in no loaded library, else null.
const DrawLibItemStruct* MissingPart(const DrawGenericStruct& object, const LibraryList& libraries) {
  if (object.kind != kKindLibItem) return nullptr;
  const auto& item = static_cast<const DrawLibItemStruct&>(object);
  return FindItemPart(libraries, item) ? nullptr : &item;
}

// Draws, or takes away again, the outline of a lib item's stored box in
// exclusive-or.
void ToggleStoredBox(const DrawLibItemStruct& item) {
  const BoxCornersStruct b = StoredBox(item);
  const int saved = GetColor();
  bgi::setwritemode(bgi::XOR_PUT);
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::NORM_WIDTH);
  SetColor(ScreenForeColour());
  ViewMoveTo(b.x1, b.y1);
  ViewLineTo(b.x2, b.y1);
  ViewLineTo(b.x2, b.y2);
  ViewLineTo(b.x1, b.y2);
  ViewLineTo(b.x1, b.y1);
  bgi::setwritemode(bgi::COPY_PUT);
  SetColor(saved);
}

// Lets the candidate blink (erased, shown, ...) until a poll gives select
// or abort, and leaves it shown.  A part whose library is not loaded shows
// nothing and would only report itself missing at every blink: it blinks
// as the outline of its stored box instead, and is left without it.
int Blink(const DrawGenericStruct& object) {
  const EditorStateStruct& e = Editor();
  const DrawLibItemStruct* missing = MissingPart(object, e.libraries);
  // "PickByBody": the candidate is lit, never erased, while it waits, so
  // that it never looks deleted.
  const bool light = ZandelOptions().PickByBody != 0;
  auto draw = [&](bool erase) {
    if (missing) {
      ToggleStoredBox(*missing);
    } else if (light) {
      const DrawGenericStruct* marked = MarkedStruct();
      SetMarkedStruct(erase ? &object : marked == &object ? nullptr : marked);
      DrawStructOnScreen(e.current->layers, e.libraries, object, kScreenCopy, ScreenForeColour());
      SetMarkedStruct(marked);
    } else {
      DrawStructOnScreen(e.current->layers, e.libraries, object, kScreenCopy,
                         erase ? ScreenBackColour() : ScreenForeColour());
    }
  };
  bool erased = false;
  int answer = EventNone;
  while (answer != EventSelect && answer != EventAbort) {
    erased = !erased;
    draw(erased);
    bgi::delay(kPickBlinkMs);
    answer = EventPollButton();
  }
  if (erased) draw(false);
  return answer;
}

// Offers the structs nearest to (x0, y0) one after another; `offered`
// tells whether there was any.
DrawGenericStruct* ChooseCandidate(int x0, int y0, bool lib_items_only, bool* offered) {
  DrawGenericStruct* excluded = nullptr;
  DrawGenericStruct* accepted = nullptr;
  *offered = false;
  for (;;) {
    int x = x0, y = y0;
    DrawGenericStruct* candidate = FindNearestStruct(&x, &y, lib_items_only, CurrentPickScope(), excluded);
    if (!candidate) break;
    *offered = true;
    if (Blink(*candidate) == EventSelect) {
      accepted = candidate;
      break;
    }
    auto* entry = new DrawBoxRefStruct(candidate);
    entry->next = excluded;
    excluded = entry;
  }
  BoxFreeEntries(excluded);
  return accepted;
}

// The rubber box from the first pick at (sx, sy) on the screen, (x0, y0)
// in the drawing, to a second pick.
DrawGenericStruct* RubberBoxSelect(int x0, int y0, int sx, int sy) {
  CursorShape rubber;
  rubber.Kind = CursorRubberRect;
  rubber.AnchorX = static_cast<int16_t>(sx);
  rubber.AnchorY = static_cast<int16_t>(sy);
  CursorSetShape(&rubber);
  int x = 0, y = 0, ignored_x = 0, ignored_y = 0;
  if (PickPoint(&x, &y, &ignored_x, &ignored_y) == EventAbort) return nullptr;
  const BoxCornersStruct box{std::min(x0, x), std::min(y0, y), std::max(x0, x), std::max(y0, y)};
  DrawGenericStruct* chain = SelectInBox(box, Editor().current->objects, Editor().libraries);
  if (chain && !chain->next) {
    DrawGenericStruct* only = static_cast<DrawBoxRefStruct*>(chain)->object;
    delete chain;
    return only;
  }
  if (chain) Corners() = box;
  return chain;
}

}  // namespace

TextExtentStruct TextExtentOf(const DrawTextStruct& text) { return TextExtentWith(CurrentTextCell(), text); }

DrawGenericStruct* FindNearestStruct(int* x, int* y, bool lib_items_only, const PickScopeStruct& scope,
                                     const DrawGenericStruct* excluded) {
  NearestStruct n;
  n.px = *x, n.py = *y;
  const TextCellStruct cell = CurrentTextCell();
  static const LibraryList kNoLibraries;
  const LibraryList& libraries = scope.libraries ? *scope.libraries : kNoLibraries;
  for (const DrawGenericStruct* o = scope.objects; o; o = o->next) {
    if (excluded && Excluded(excluded, o)) continue;
    switch (o->kind) {
      case kKindPolyline:
        if (!lib_items_only) NearestOnPolyline(n, *static_cast<const DrawPolylineStruct*>(o));
        break;
      case kKindConnection:
        if (!lib_items_only) {
          const auto* c = static_cast<const DrawConnectionStruct*>(o);
          n.Offer(o, std::abs(n.px - c->x) + std::abs(n.py - c->y), c->x, c->y);
        }
        break;
      case kKindNoConnect:
        if (!lib_items_only) {
          const auto* m = static_cast<const DrawNoConnectStruct*>(o);
          n.Offer(o, std::abs(n.px - m->x) + std::abs(n.py - m->y), m->x, m->y);
        }
        break;
      case kKindText:
        if (!lib_items_only) NearestOnText(n, *static_cast<const DrawTextStruct*>(o), cell);
        break;
      case kKindSheet:
        NearestOnSheet(n, *static_cast<const DrawSheetStruct*>(o));
        break;
      case kKindLibItem:
        NearestOnLibItem(n, *static_cast<const DrawLibItemStruct*>(o), libraries, scope.snap);
        break;
      default:
        break;
    }
  }
  if (!n.found) return nullptr;
  const double dx = n.point.x - n.px, dy = n.point.y - n.py, s = scope.snap;
  if (dx * dx + dy * dy >= s * s) return nullptr;
  *x = SnapToGridStep(n.point.x, scope.snap);
  *y = SnapToGridStep(n.point.y, scope.snap);
  return const_cast<DrawGenericStruct*>(n.found);
}

bool StructInBox(const BoxCornersStruct& box, const DrawGenericStruct& object, const LibraryList& libraries) {
  switch (object.kind) {
    case kKindPolyline:
      for (const DrawPoint& p : static_cast<const DrawPolylineStruct&>(object).points)
        if (Inside(box, p.x, p.y)) return true;
      return false;
    case kKindConnection: {
      const auto& c = static_cast<const DrawConnectionStruct&>(object);
      return Inside(box, c.x, c.y);
    }
    case kKindNoConnect: {
      const auto& m = static_cast<const DrawNoConnectStruct&>(object);
      return Inside(box, m.x, m.y);
    }
    case kKindText: {
      const TextExtentStruct t = TextExtentOf(static_cast<const DrawTextStruct&>(object));
      return Inside(box, t.left, t.top) || Inside(box, t.right, t.bottom);
    }
    case kKindSheet: {
      const auto& sheet = static_cast<const DrawSheetStruct&>(object);
      return Inside(box, sheet.x1, sheet.y1) || Inside(box, sheet.x2, sheet.y2);
    }
    case kKindLibItem: {
      const auto& item = static_cast<const DrawLibItemStruct&>(object);
      const BoxCornersStruct stored = StoredBox(item);
      if (box.x2 < stored.x1 || box.y2 < stored.y1 || stored.x2 < box.x1 || stored.y2 < box.y1) return false;
      // A part whose library is not loaded: its stored box is all there is.
      const LibraryEntryStruct* entry = FindItemPart(libraries, item);
      return !entry || PartInBox(*entry, PlacementOf(item), box.x1, box.y1, box.x2, box.y2);
    }
    default:
      return false;
  }
}

DrawGenericStruct* SelectInBox(const BoxCornersStruct& box, const DrawGenericStruct* objects,
                               const LibraryList& libraries) {
  const TextCellStruct cell = CurrentTextCell();
  DrawGenericStruct* chain = nullptr;
  for (const DrawGenericStruct* o = objects; o; o = o->next) {
    bool in = false;
    if (o->kind == kKindText) {
      const TextExtentStruct t = TextExtentWith(cell, *static_cast<const DrawTextStruct*>(o));
      in = Inside(box, t.left, t.top) || Inside(box, t.right, t.bottom);
    } else {
      in = StructInBox(box, *o, libraries);
    }
    if (!in) continue;
    auto* entry = new DrawBoxRefStruct(const_cast<DrawGenericStruct*>(o));
    entry->next = chain;
    chain = entry;
  }
  return chain;
}

bool IsBox(const DrawGenericStruct* item) { return item && item->kind == kKindBoxRef; }

void BoxFreeEntries(DrawGenericStruct* box) {
  while (box) {
    DrawGenericStruct* next = box->next;
    delete box;
    box = next;
  }
}

const BoxCornersStruct& LastBoxCorners() { return Corners(); }

PickScopeStruct CurrentPickScope() {
  const EditorStateStruct& e = Editor();
  return PickScopeStruct{e.current ? e.current->objects : nullptr, &e.libraries, ZandelOptions().SnapDistance};
}

int PickPoint(int* x, int* y, int* screen_x, int* screen_y) {
  const DrawingWindowStruct* const picking_in = Editor().current;
  int a = 0, b = 0;
  const int event = EventWaitButton(&a, &b);
  // A Window command in the wait may have made another drawing current: a
  // point picked through that window's view belongs to neither drawing, so
  // the pick counts as aborted (a wire being entered is given up likewise).
  if (Editor().current != picking_in) return EventAbort;
  DrawingViewInstall();
  *screen_x = a, *screen_y = b;
  *x = SnapToGrid(ScreenToViewX(a));
  *y = SnapToGrid(ScreenToViewY(b));
  return event;
}

DrawGenericStruct* PickStruct(const char* prompt, bool lib_items_only) {
  if (!Editor().current) return nullptr;
  CursorPush();
  CursorShape cross;
  cross.Kind = CursorCrossHair;
  CursorSetShape(&cross);
  EditorStatusShow(prompt);
  int x0 = 0, y0 = 0, sx = 0, sy = 0;
  DrawGenericStruct* picked = nullptr;
  if (PickPoint(&x0, &y0, &sx, &sy) != EventAbort) {
    bool offered = false;
    picked = ChooseCandidate(x0, y0, lib_items_only, &offered);
    // "PickByBody": a point inside a part's body picks that part before a
    // rubber box starts.
    if (!offered && ZandelOptions().PickByBody) {
      picked = PartBodyAt(ScreenToViewX(sx), ScreenToViewY(sy), CurrentPickScope());
      offered = picked != nullptr;
    }
    if (!offered) picked = RubberBoxSelect(x0, y0, sx, sy);
  }
  EditorStatusRemove();
  CursorPop();
  return picked;
}
