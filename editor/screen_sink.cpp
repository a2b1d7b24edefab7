#include "editor/screen_sink.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "editor/editor_ui.h"
#include "editor/grid.h"
#include "editor/options.h"
#include "kelp/graphics.h"
#include "schematic/part_render.h"
#include "schematic/render.h"
#include "schematic/render_bounds.h"

namespace {

// Pixels per character of the screen font at size 1, in device units.
constexpr int kFontCell = 8;

const DrawGenericStruct*& Marked() {
  static const DrawGenericStruct* marked = nullptr;
  return marked;
}

// Pixels at the current zoom as drawing units.
int PixelsToDrawing(int pixels) {
  const int zoom = ViewMapping().ViewZoom;
  return zoom > 0 ? pixels >> zoom : pixels << -zoom;
}

int ViewportX(int x) { return ViewToScreenX(x) - ViewMapping().ViewLeft; }
int ViewportY(int y) { return ViewToScreenY(y) - ViewMapping().ViewTop; }

// Text sizes whose character cell a redraw measures; larger texts are
// always drawn.
constexpr int kMeasuredTextSizes = 64;
// Pixels of slack for the rounding of the view mapping and of text placement.
constexpr int kRoundingSlack = 2;

// The reach of an object in terms that no zoom changes: a box in drawing
// units, already widened by the object's own margins and taking in the
// names of a lib item, and its texts and marks counted in character cells
// and pixels.
struct ReachEntry {
  enum Kind : uint8_t { kAlways, kPlain, kWithPins };
  int32_t x1, y1, x2, y2;
  int32_t reach_x, reach_y;  // halves of a character cell of text_size
  int16_t line_pixels;       // pixels beyond the box for rounding and line thickness
  uint8_t text_size;         // 1 .. kMeasuredTextSizes
  Kind kind;                 // kWithPins: pin texts and pin end marks too
  bool operator==(const ReachEntry&) const = default;
};

// The same at the zoom of one redraw: a box in drawing units and a reach
// in pixels that the zoom turns into drawing units.
struct CullEntry {
  int32_t x1, y1, x2, y2;
  int32_t px, py;  // pixels; px < 0: the object is always drawn
};

// How the screen measures what the entries count in cells: the character
// cells at the current zoom and the aspect ratio.
struct ScreenMeasures {
  int cell[kMeasuredTextSizes + 1] = {};  // pixels of a character cell by text size
  int aspect_num = 1, aspect_den = 1;
  bool operator==(const ScreenMeasures&) const = default;
};

}  // namespace

// The drawing area that the viewport shows, for skipping the objects that
// cannot reach it.  Set up once per list drawing from the view mapping and
// the viewport; the text cells are measured through the sink, so that they
// follow the screen's own text rules (which scale texts with the zoom).
class ScreenCullWindow {
 public:
  explicit ScreenCullWindow(ScreenSink& sink) {
    const ViewMappingStruct& m = ViewMapping();
    zoom_ = std::clamp(m.ViewZoom, -24, 24);
    bgi::viewporttype vp;
    bgi::getviewsettings(&vp);
    // Viewport pixels that can be painted: the viewport, or the screen when
    // it does not clip.
    int left = 0, top = 0, right = vp.right - vp.left, bottom = vp.bottom - vp.top;
    if (!vp.clip) {
      left = -vp.left, top = -vp.top;
      right = bgi::getmaxx() - vp.left, bottom = bgi::getmaxy() - vp.top;
    }
    // One pixel beyond each side, so that the rounding of the inverse
    // mapping can only widen the area.
    lo_x_ = ScreenToViewX(m.ViewLeft + left - 1), hi_x_ = ScreenToViewX(m.ViewLeft + right + 1);
    lo_y_ = ScreenToViewY(m.ViewTop + top - 1), hi_y_ = ScreenToViewY(m.ViewTop + bottom + 1);
    int xasp = 1, yasp = 1;
    bgi::getaspectratio(&xasp, &yasp);
    measures_.aspect_num = std::max(xasp, 1), measures_.aspect_den = std::max(yasp, 1);
    for (int size = 1; size <= kMeasuredTextSizes; ++size) {
      sink.SetTextStyle(kTextHorizontal, size, kJustHCenter, kJustVCenter);
      measures_.cell[size] = std::max(bgi::textheight("M"), bgi::textwidth("M"));
    }
    sink.SetTextStyle(kTextHorizontal, 1, kJustHCenter, kJustVCenter);
  }

  // For working out reach alone (Reach, AtZoom) with measures known: the
  // area of the viewport is left empty.
  explicit ScreenCullWindow(const ScreenMeasures& measures) : measures_(measures) {}

  const ScreenMeasures& Measures() const { return measures_; }

  // Keeps the area to what also maps into the screen pixels left..right,
  // top..bottom (a drawing limit, in the view mapping's screen terms), so
  // that what cannot reach them is skipped as what cannot reach the
  // viewport is.
  void Narrow(int left, int top, int right, int bottom) {
    // As the viewport's own area: one pixel beyond each side.
    lo_x_ = std::max<int64_t>(lo_x_, ScreenToViewX(left - 1)), hi_x_ = std::min<int64_t>(hi_x_, ScreenToViewX(right + 1));
    lo_y_ = std::max<int64_t>(lo_y_, ScreenToViewY(top - 1)), hi_y_ = std::min<int64_t>(hi_y_, ScreenToViewY(bottom + 1));
  }

  // The reach of an object as RenderBounds gives it, at this aspect ratio
  // and any zoom.  A lib item's names are taken into its box with the
  // reach of the longest: a little more than they need, never less.
  ReachEntry Reach(const RenderBounds& b) const {
    if (b.always || b.text_size > kMeasuredTextSizes || (b.anchor_count > 0 && b.text_size != 1)) return Always();
    const int64_t mx = b.unit_margin, my = AspectUp(b.unit_margin);
    int64_t x1 = b.x1 - mx, y1 = b.y1 - my, x2 = b.x2 + mx, y2 = b.y2 + my;
    int64_t reach_x = b.text_reach_x, reach_y = b.text_reach_y;
    for (int i = 0; i < b.anchor_count; ++i) {
      const RenderTextAnchor& a = b.anchors[i];
      x1 = std::min(x1, a.x), y1 = std::min(y1, a.y), x2 = std::max(x2, a.x), y2 = std::max(y2, a.y);
      reach_x = std::max(reach_x, a.reach_x), reach_y = std::max(reach_y, a.reach_y);
    }
    const int64_t line = kRoundingSlack + std::max(b.line_thickness, 1) / 2 + 1;
    auto beyond = [](int64_t v) { return v < -kLimit || v > kLimit; };
    if (beyond(x1) || beyond(y1) || beyond(x2) || beyond(y2)) return Always();
    if (reach_x < 0 || reach_y < 0 || reach_x > kLimit || reach_y > kLimit) return Always();
    if (line > std::numeric_limits<int16_t>::max()) return Always();
    return ReachEntry{static_cast<int32_t>(x1),      static_cast<int32_t>(y1),     static_cast<int32_t>(x2),
                      static_cast<int32_t>(y2),      static_cast<int32_t>(reach_x), static_cast<int32_t>(reach_y),
                      static_cast<int16_t>(line),    static_cast<uint8_t>(std::max(b.text_size, 1)),
                      b.pin_texts ? ReachEntry::kWithPins : ReachEntry::kPlain};
  }

  // An entry at this redraw's zoom.
  CullEntry AtZoom(const ReachEntry& r) const {
    CullEntry e{r.x1, r.y1, r.x2, r.y2, -1, -1};
    if (r.kind == ReachEntry::kAlways) return e;
    int64_t pixels = r.line_pixels;
    // Pin texts keep a gap of one text line plus 2 pixels; pin ends get a mark.
    if (r.kind == ReachEntry::kWithPins) pixels += measures_.cell[1] + 2 + kPinEndMarkRadius;
    const int64_t cell = measures_.cell[r.text_size];
    const int64_t px = pixels + (r.reach_x * cell + 1) / 2, py = AspectUp(pixels) + (r.reach_y * cell + 1) / 2;
    if (px > kLimit || py > kLimit) return e;
    e.px = static_cast<int32_t>(px), e.py = static_cast<int32_t>(py);
    return e;
  }

  // False when the entry's object cannot put a pixel into the viewport
  // through what the entry covers.
  bool Meets(const CullEntry& e) const {
    if (e.px < 0) return true;
    return MeetsBox(e.x1, e.y1, e.x2, e.y2, PixelsToUnits(e.px) + 1, PixelsToUnits(e.py) + 1);
  }

  // Drawing units around any box that `b`'s margins reach at this zoom
  // (its own box and anchors left out); false when they cannot be given.
  bool Margins(RenderBounds b, int64_t* mx, int64_t* my) const {
    b.x1 = b.y1 = b.x2 = b.y2 = 0;
    b.anchor_count = 0;
    const CullEntry e = AtZoom(Reach(b));
    if (e.px < 0) return false;
    *mx = e.x2 + PixelsToUnits(e.px) + 1, *my = e.y2 + PixelsToUnits(e.py) + 1;
    return true;
  }

  // Circles are drawn taller by the aspect ratio when it exceeds 1.
  int64_t AspectUp(int64_t v) const {
    if (measures_.aspect_num <= measures_.aspect_den) return v;
    return (v * measures_.aspect_num + measures_.aspect_den - 1) / measures_.aspect_den;
  }

  // Whether the box widened by (mx, my) meets the viewport's area.
  bool MeetsBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t mx, int64_t my) const {
    return x2 + mx >= lo_x_ && x1 - mx <= hi_x_ && y2 + my >= lo_y_ && y1 - my <= hi_y_;
  }

  // False when the object cannot put a pixel into the viewport.
  bool MayShow(const RenderBounds& b) const { return Meets(AtZoom(Reach(b))); }

  // The drawing units that the object can put pixels into at this zoom;
  // false when no bounds can be given.
  bool Covers(const RenderBounds& b, int64_t* x1, int64_t* y1, int64_t* x2, int64_t* y2) const {
    const CullEntry e = AtZoom(Reach(b));
    if (e.px < 0) return false;
    const int64_t mx = PixelsToUnits(e.px) + 1, my = PixelsToUnits(e.py) + 1;
    *x1 = e.x1 - mx, *y1 = e.y1 - my, *x2 = e.x2 + mx, *y2 = e.y2 + my;
    return true;
  }

 private:
  // Values beyond this are not kept: the object is then always drawn.
  static constexpr int64_t kLimit = int64_t{1} << 30;

  static ReachEntry Always() { return ReachEntry{0, 0, 0, 0, 0, 0, 0, 1, ReachEntry::kAlways}; }

  // Pixels as drawing units, rounded up.
  int64_t PixelsToUnits(int64_t pixels) const {
    if (zoom_ <= 0) return pixels << -zoom_;
    return (pixels + (int64_t{1} << zoom_) - 1) >> zoom_;
  }

  int zoom_ = 0;
  int64_t lo_x_ = 0, hi_x_ = 0, lo_y_ = 0, hi_y_ = 0;  // drawing units that map into the viewport
  ScreenMeasures measures_;
};

namespace {

// The reach of every object of a drawing, kept from one redraw to the next
// and across the commands that the undo module reports on, so that a pan
// or a zoom of a large drawing, or the repaint after a delete, tests a
// compact table instead of visiting every object.
struct KeptReach {
  const DrawGenericStruct* head = nullptr;  // the list's first object
  bool valid = false;
  uint64_t reach_changes = 0;               // the count of ScreenReachChanged it was found at
  const LibraryList* libraries = nullptr;   // the libraries it was found with
  uint64_t library_changes = 0;             // and their count of changes then
  uint64_t confirmed = 0;  // the count of commands started when it last matched its list
  int aspect_num = 0, aspect_den = 0;             // the aspect ratio it was found with
  std::vector<const DrawGenericStruct*> objects;  // in list order
  std::vector<ReachEntry> reach;                   // of each object
  std::vector<uintptr_t> data;                     // of each object: PrefetchHint
  // The tables of the pass before, whose addresses the next pass fetches
  // ahead (kept for their room as well).
  std::vector<const DrawGenericStruct*> objects_before;
  std::vector<uintptr_t> data_before;
  // The reach at the zoom of the latest redraw.
  bool measured = false;
  ScreenMeasures measures;
  std::vector<CullEntry> at_zoom;
};

struct KeptReachState {
  // Counts ScreenReachChanged and the starts and ends of commands.  A
  // drawing that shows a message in the middle checks it afterwards: a
  // command run from a bound key at the message may have changed or freed
  // the list, and the drawing then stops.
  uint64_t generation = 1;
  // Counts ScreenReachChanged alone: what the reach is worked out from,
  // beyond the objects themselves, changed.
  uint64_t reach_changes = 1;
  // Counts the commands started; the count at the start of each running one.
  uint64_t commands = 0;
  std::vector<uint64_t> running;
  // Commands that may change objects or libraries are running.
  int editing = 0;
  // One for each list drawn since it was last changed (the open drawings);
  // one no longer valid is used again, with the room it has, by the next
  // list that needs one.
  std::vector<KeptReach> lists;
};

KeptReachState& Kept() {
  static KeptReachState state;
  return state;
}

// Whether the kept reach still matches the libraries and the edits
// announced (the list itself is kept in step by the undo module's reports).
bool KeptIsCurrent(const KeptReach& k, const LibraryList& libraries) {
  return k.valid && k.reach_changes == Kept().reach_changes && k.libraries == &libraries &&
         k.library_changes == libraries.changes;
}

KeptReach* FindKept(const DrawGenericStruct* head, const LibraryList& libraries) {
  for (KeptReach& k : Kept().lists)
    if (k.head == head && KeptIsCurrent(k, libraries)) return &k;
  return nullptr;
}

// The address of what the reach of an object is worked out from beyond
// the object itself (a polyline's points), or 0.
uintptr_t PrefetchHint(const DrawGenericStruct& object) {
  if (object.kind == kKindPolyline)
    return reinterpret_cast<uintptr_t>(static_cast<const DrawPolylineStruct&>(object).points.data());
  return 0;
}

// How many objects ahead the reach pass asks for the memory it will read.
constexpr size_t kFetchAhead = 16;

// Finds the reach of each object of the list, in list order; with `shown`,
// also the objects that may show at this redraw's zoom.
//
// A large list is not in the processor's caches, and its objects are met
// one through the other: each would wait for the memory in turn.  The
// addresses that the pass before met (the objects and their points), most
// of them still those of this list, are asked for a few objects ahead, so
// that the waits overlap; an address no longer in use only costs a fetch.
void CollectReach(const DrawGenericStruct* head, const ScreenCullWindow& window, RenderBoundsCache& bounds,
                  KeptReach& kept, std::vector<const DrawGenericStruct*>* shown) {
  kept.aspect_num = window.Measures().aspect_num, kept.aspect_den = window.Measures().aspect_den;
  kept.objects_before.swap(kept.objects);
  kept.data_before.swap(kept.data);
  kept.objects.clear();
  kept.data.clear();
  kept.reach.clear();
  const std::vector<const DrawGenericStruct*>& before = kept.objects_before;
  const std::vector<uintptr_t>& before_data = kept.data_before;
  const size_t predicted = std::min(before.size(), before_data.size());
  // The reach at a zoom is worked out when a redraw that finds nothing new needs it.
  kept.measured = false;
  size_t i = 0;
  for (const DrawGenericStruct* object = head; object; object = object->next, ++i) {
    if (i + kFetchAhead < predicted) {
      // The object's first two cache lines (what the pass reads of all but
      // a lib item), and its points.
      const uintptr_t ahead = reinterpret_cast<uintptr_t>(before[i + kFetchAhead]);
      __builtin_prefetch(reinterpret_cast<const void*>(ahead));
      __builtin_prefetch(reinterpret_cast<const void*>(ahead + 64));
      if (const uintptr_t data = before_data[i + kFetchAhead]) __builtin_prefetch(reinterpret_cast<const void*>(data));
    }
    const ReachEntry reach = window.Reach(StructRenderBounds(*object, bounds));
    if (shown && window.Meets(window.AtZoom(reach))) shown->push_back(object);
    kept.objects.push_back(object);
    kept.data.push_back(PrefetchHint(*object));
    kept.reach.push_back(reach);
  }
}

// The reach at the zoom of this redraw, worked out once per zoom.
void MeasureKept(KeptReach& kept, const ScreenCullWindow& window) {
  if (kept.measured && kept.measures == window.Measures()) return;
  kept.at_zoom.resize(kept.reach.size());
  for (size_t i = 0; i < kept.reach.size(); ++i) kept.at_zoom[i] = window.AtZoom(kept.reach[i]);
  kept.measures = window.Measures();
  kept.measured = true;
}

#ifndef NDEBUG
// Every edit must be reported: a kept reach that no longer matches its
// list, less the objects `unlinked` since (sorted), would leave objects
// off the screen.
void CheckKept(const KeptReach& kept, const DrawGenericStruct* head,
               const std::vector<const DrawGenericStruct*>& unlinked, const ScreenCullWindow& window,
               RenderBoundsCache& bounds) {
  KeptReach fresh;
  CollectReach(head, window, bounds, fresh, nullptr);
  KeptReach listed;
  for (size_t i = 0; i < kept.objects.size(); ++i) {
    if (std::binary_search(unlinked.begin(), unlinked.end(), kept.objects[i])) continue;
    listed.objects.push_back(kept.objects[i]);
    listed.reach.push_back(kept.reach[i]);
  }
  if (listed.reach != fresh.reach || listed.objects != fresh.objects) {
    std::fputs("zandel: the kept reach of the drawing's objects is stale\n", stderr);
    // stderr may have been given a buffer (reopened on a file and back):
    // the message must not die with the process.
    std::fflush(stderr);
    std::abort();
  }
}
#endif

// The objects of the list that may show in this redraw, in list order,
// from the reach kept for the list, found afresh when it is not current.
void KeptShown(const DrawGenericStruct* head, const LibraryList& libraries, const ScreenCullWindow& window,
               RenderBoundsCache& bounds, std::vector<const DrawGenericStruct*>& shown) {
  KeptReachState& state = Kept();
  KeptReach* slot = FindKept(head, libraries);
  const ScreenMeasures& measures = window.Measures();
  if (!slot || slot->aspect_num != measures.aspect_num || slot->aspect_den != measures.aspect_den) {
    if (!slot) {
      // Preferably the list's own, whose addresses the pass then fetches ahead.
      for (KeptReach& k : state.lists)
        if (!KeptIsCurrent(k, libraries) && (!slot || k.head == head)) slot = &k;
      if (!slot) slot = &state.lists.emplace_back();
    }
    slot->head = head;
    slot->valid = true;
    slot->reach_changes = state.reach_changes, slot->confirmed = state.commands;
    slot->libraries = &libraries, slot->library_changes = libraries.changes;
    CollectReach(head, window, bounds, *slot, &shown);
    return;
  }
  KeptReach& kept = *slot;
#ifndef NDEBUG
  CheckKept(kept, head, {}, window, bounds);
#endif
  MeasureKept(kept, window);
  for (size_t i = 0; i < kept.at_zoom.size(); ++i)
    if (window.Meets(kept.at_zoom[i])) shown.push_back(kept.objects[i]);
}

// Draws one object of a list; `window` (null: none) skips the pins of a
// part that cannot reach the viewport.
void DrawOneOnScreen(ScreenSink& sink, const RenderContext& context, const DrawGenericStruct& object,
                     const ScreenCullWindow* window, RenderBoundsCache& bounds) {
  const DrawGenericStruct* target = &object;
  if (object.kind == kKindBoxRef) target = static_cast<const DrawBoxRefStruct&>(object).object;
  sink.SetHighlighted(target != nullptr && target == MarkedStruct() && !sink.Erasing());
  if (object.kind == kKindLibItem) {
    const auto& item = static_cast<const DrawLibItemStruct&>(object);
    // One search per chip name and redraw, shared with the skipping.
    const RenderBoundsCache::Found definition = bounds.Find(item);
    // A large part seen close up: only its pins near the viewport are drawn.
    if (window && definition.entry) sink.SetPartReach(window, definition.bounds);
    DrawLibItemFound(context, item, definition.entry);
    sink.SetPartReach(nullptr, nullptr);
  } else {
    DrawStruct(context, object);
  }
}

// Whether the segment from (x1, y1) to (x2, y2) meets the box (bounds
// included): the segment clipped to the box's slab on each axis.
bool SegmentInBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t bx1, int64_t by1, int64_t bx2,
                  int64_t by2) {
  double t0 = 0, t1 = 1;
  auto clip = [&](double p, double q) {  // p t <= q
    if (p == 0) return q >= 0;
    const double t = q / p;
    if (p < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
    return true;
  };
  const double dx = static_cast<double>(x2 - x1), dy = static_cast<double>(y2 - y1);
  return clip(-dx, static_cast<double>(x1 - bx1)) && clip(dx, static_cast<double>(bx2 - x1)) &&
         clip(-dy, static_cast<double>(y1 - by1)) && clip(dy, static_cast<double>(by2 - y1)) && t0 <= t1;
}

}  // namespace

// The erased areas against an object's box, or against a segment of a
// polyline with the reach (mx, my) of its line.
template <class AreaList>
bool BoxMeetsAreas(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const AreaList& areas) {
  for (const auto& a : areas) {
    if (a.segment) {
      if (SegmentInBox(a.x1, a.y1, a.x2, a.y2, x1 - a.mx, y1 - a.my, x2 + a.mx, y2 + a.my)) return true;
    } else if (x2 >= a.x1 && x1 <= a.x2 && y2 >= a.y1 && y1 <= a.y2) {
      return true;
    }
  }
  return false;
}

template <class AreaList>
bool SegmentMeetsAreas(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t mx, int64_t my, const AreaList& areas) {
  for (const auto& a : areas) {
    if (!a.segment) {
      if (SegmentInBox(x1, y1, x2, y2, a.x1 - mx, a.y1 - my, a.x2 + mx, a.y2 + my)) return true;
      continue;
    }
    // Two segments, each tested against the other's box widened by both
    // reaches: never false when their reaches meet.
    const int64_t wx = mx + a.mx, wy = my + a.my;
    if (SegmentInBox(x1, y1, x2, y2, std::min(a.x1, a.x2) - wx, std::min(a.y1, a.y2) - wy, std::max(a.x1, a.x2) + wx,
                     std::max(a.y1, a.y2) + wy) &&
        SegmentInBox(a.x1, a.y1, a.x2, a.y2, std::min(x1, x2) - wx, std::min(y1, y2) - wy, std::max(x1, x2) + wx,
                     std::max(y1, y2) + wy))
      return true;
  }
  return false;
}

namespace {

// A lib item whose part no loaded library defines.
bool MissingPart(const DrawGenericStruct& object, RenderBoundsCache& bounds) {
  return object.kind == kKindLibItem && !bounds.Definition(static_cast<const DrawLibItemStruct&>(object));
}

}  // namespace

ScreenSink::ScreenSink(const LayerTableStruct& layers, const ScreenStyle& style)
    : layers_(layers), style_(style), erasing_(style.colour == style.back_colour), saved_colour_(GetColor()) {
  bgi::setwritemode(style_.mode);
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::NORM_WIDTH);
  SetTextStyle(kTextHorizontal, 1, kJustHCenter, kJustVCenter);
}

ScreenSink::~ScreenSink() {
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::NORM_WIDTH);
  bgi::setwritemode(bgi::COPY_PUT);
  SetColor(saved_colour_);
}

void ScreenSink::UseColour(int colour) {
  SetColor(colour);
  bgi::setfillstyle(bgi::SOLID_FILL, colour);
}

void ScreenSink::UseLayer(int layer, bool shown) {
  if (erasing_ || !shown) {
    UseColour(style_.back_colour);
  } else if (highlighted_) {
    UseColour(style_.highlight_colour);
  } else if (layer == kAutoBoxColourLayer) {
    UseColour(kAutoBoxScreenColour);
  } else {
    UseColour(LayerDrawColour(layers_, layer));
  }
}

bool ScreenSink::LayerModeVisible(int mode) const { return (mode & (kLayerModeOn | kLayerModeUse)) != 0; }

bool ScreenSink::SetLineThickness(int width) {
  bgi::setlinestyle(bgi::SOLID_LINE, 0, std::max(width, 1));
  return true;
}

void ScreenSink::MoveTo(int x, int y) {
  x_ = x, y_ = y;
  ViewMoveTo(x, y);
}

void ScreenSink::LineTo(int x, int y) {
  ViewMoveTo(x_, y_);
  ViewLineTo(x, y);
  x_ = x, y_ = y;
}

void ScreenSink::Polygon(int n, const DrawPoint* points, bool fill) {
  if (n <= 0) return;
  std::vector<int> xy(static_cast<size_t>(n) * 2);
  for (int i = 0; i < n; ++i) xy[2 * i] = points[i].x, xy[2 * i + 1] = points[i].y;
  ViewPolygon(n, xy.data(), fill);
}

void ScreenSink::Box(int x1, int y1, int x2, int y2) {
  if (style_.mode == kScreenCopy) {
    ViewBar(x1, y1, x2, y2);
    return;
  }
  // The graphics layer's bar ignores the write mode: XOR it row by row.
  int left = ViewportX(x1), right = ViewportX(x2), top = ViewportY(y1), bottom = ViewportY(y2);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  for (int row = top; row <= bottom; ++row) bgi::line(left, row, right, row);
}

void ScreenSink::SetPartReach(const ScreenCullWindow* window, const RenderBounds* reach) {
  part_window_ = window && reach ? window : nullptr;
  if (part_window_) part_reach_ = *reach;
}

bool ScreenSink::PartShapeMayShow(int x1, int y1, int x2, int y2, int radius, size_t text_chars) {
  if (!part_window_) return true;
  // The shape's own reach: its texts as the part's reach counts a text of
  // so many characters, its radius, and for a pin what the part's pins
  // reach beyond their ends (bubbles, names set off, bars) and their marks.
  RenderBounds b = part_reach_;
  b.text_reach_x = b.text_reach_y = 0;
  const int64_t chars = static_cast<int64_t>(std::min<size_t>(text_chars, size_t{1} << 20));
  // A pin's texts run along one axis; across it they reach one cell.
  if (radius == kPinShape)
    AddPinText(b, chars, x1 == x2);
  else if (chars > 0)
    AddJustifiedText(b, chars);
  b.text_size = 1;
  if (radius != kPinShape) b.unit_margin = std::abs(int64_t{radius}), b.pin_texts = false;
  int64_t mx = 0, my = 0;
  if (!part_window_->Margins(b, &mx, &my)) return true;
  const int64_t left = int64_t{std::min(x1, x2)} - mx, right = int64_t{std::max(x1, x2)} + mx;
  const int64_t top = int64_t{std::min(y1, y2)} - my, bottom = int64_t{std::max(y1, y2)} + my;
  // Texts and bars are placed in 16-bit device terms: a shape whose reach
  // passes the 16-bit limits may show up anywhere.
  constexpr int64_t kLow = std::numeric_limits<int16_t>::min(), kHigh = std::numeric_limits<int16_t>::max();
  if (left < kLow || right > kHigh || top < kLow || bottom > kHigh) return true;
  return part_window_->MeetsBox(left, top, right, bottom, 0, 0);
}

void ScreenSink::Circle(int x, int y, int radius) { ViewCircle(x, y, radius); }

void ScreenSink::Arc(int x, int y, int start, int end, int radius) { ViewArc(x, y, start, end, radius); }

void ScreenSink::SetTextStyle(int direction, int size, int hjustify, int vjustify) {
  text_size_ = std::max(size, 1);
  ViewSetTextStyle(GraphDevice().TextFont, direction, text_size_ + kScreenTextSizeExtra);
  bgi::settextjustify(hjustify, vjustify);
}

void ScreenSink::Text(const char* text) { ViewText(x_, y_, text); }

int ScreenSink::TextWidth(const char* text) {
  return static_cast<int>(std::strlen(text)) * kFontCell * text_size_;
}

int ScreenSink::TextHeight(const char* /*text*/) { return kFontCell * text_size_; }

void ScreenSink::DeviceLine(int x1, int y1, int x2, int y2) {
  ViewMoveTo(x1 * 4, y1 * 4);
  ViewLineTo(x2 * 4, y2 * 4);
}

void ScreenSink::DrawOverbar(int x, int y, int dx, int dy, const char* /*text*/) {
  ViewMoveTo(x * 4, y * 4);
  ViewLineTo((x + dx) * 4, (y + dy) * 4);
}

void ScreenSink::MarkPinEnd(int x, int y) { bgi::circle(ViewportX(x), ViewportY(y), kPinEndMarkRadius); }

int ScreenSink::PinTextGap(int drawing_units) {
  // The table's gaps of 10 and 11 units are a text line: its height plus 2 pixels.
  const int pixels = drawing_units >= 10 ? bgi::textheight("M") + 2 : drawing_units;
  return PixelsToDrawing(pixels);
}

int ScreenSink::TextUnits(int device_units) { return PixelsToDrawing(device_units); }
// The screen's texts grow and shrink with the zoom: measured as drawn.
int ScreenSink::TextWidthUnits(const char* text) { return PixelsToDrawing(bgi::textwidth(text)); }
int ScreenSink::TextHeightUnits(const char* text) { return PixelsToDrawing(bgi::textheight(text)); }

void SetMarkedStruct(const DrawGenericStruct* object) { Marked() = object; }
const DrawGenericStruct* MarkedStruct() { return Marked(); }

int ScreenBackColour() { return ColorLookup(ZandelOptions().ActvBackColor, 1); }
int ScreenForeColour() { return ColorLookup(ZandelOptions().ActvForeColor, 0); }

ScreenStyle ScreenStyleFor(int mode, int colour) {
  ScreenStyle style;
  style.mode = mode;
  style.colour = colour;
  style.back_colour = ScreenBackColour();
  style.highlight_colour = ColorLookup(ZandelOptions().HighLightColor, 0);
  return style;
}

void DrawStructOnScreen(const LayerTableStruct& layers, const LibraryList& libraries,
                        const DrawGenericStruct& object, int mode, int colour) {
  ScreenSink sink(layers, ScreenStyleFor(mode, colour));
  const DrawGenericStruct* target = &object;
  if (object.kind == kKindBoxRef) target = static_cast<const DrawBoxRefStruct&>(object).object;
  sink.SetHighlighted(target != nullptr && target == MarkedStruct() && !sink.Erasing());
  RenderContext context{sink, layers, libraries, [](const std::string& message) { EditorInform(message); }};
  DrawStruct(context, object);
  if (sink.Erasing()) GridRestoreAfterErase();
}

bool DrawListOnScreen(const LayerTableStruct& layers, const LibraryList& libraries, const DrawGenericStruct* head,
                      int mode, int colour, ScreenCulling culling) {
  ScreenSink sink(layers, ScreenStyleFor(mode, colour));
  // A list erased (a box of objects) gives the grid's dots back under it.
  struct GridBackAfterErase {
    bool erasing;
    ~GridBackAfterErase() {
      if (erasing) GridRestoreAfterErase();
    }
  } const grid_back{sink.Erasing()};
  const ScreenCullWindow window(sink);
  RenderBoundsCache bounds(libraries, sink.AutoBoxMinWidth());
  RenderContext context{sink, layers, libraries, [&bounds](const std::string& message) {
                          EditorInform(message);
                          // The user may have changed the libraries while the message showed.
                          bounds.Clear();
                        }};
  // A bound key pressed at a message in the middle may run a command that
  // changes the list or frees it: the drawing stops there, before touching
  // an object that may be gone.
  KeptReachState& state = Kept();
  const uint64_t generation = state.generation;
  if (culling == ScreenCulling::kSkipOutsideKept && state.editing == 0) {
    std::vector<const DrawGenericStruct*> shown;
    KeptShown(head, libraries, window, bounds, shown);
    for (const DrawGenericStruct* object : shown) {
      DrawOneOnScreen(sink, context, *object, &window, bounds);
      if (state.generation != generation) return false;
    }
    return true;
  }
  for (const DrawGenericStruct* object = head; object; object = object->next) {
    if (culling != ScreenCulling::kDrawAll && !window.MayShow(StructRenderBounds(*object, bounds))) continue;
    DrawOneOnScreen(sink, context, *object, culling == ScreenCulling::kDrawAll ? nullptr : &window, bounds);
    if (state.generation != generation) return false;
  }
  return true;
}

ScreenErasure::ScreenErasure(const LayerTableStruct& layers, const LibraryList& libraries)
    : layers_(layers), libraries_(libraries) {}

ScreenErasure::~ScreenErasure() = default;

void ScreenErasure::Note(const DrawGenericStruct& object) {
  AddAreas(object);
  ForgetErasedPixels();
}

void ScreenErasure::AddAreas(const DrawGenericStruct& object) {
  const DrawGenericStruct* target = &object;
  if (object.kind == kKindBoxRef) target = static_cast<const DrawBoxRefStruct&>(object).object;
  if (!target || all_) return;
  ScreenSink sink(layers_, ScreenStyleFor(kScreenCopy, ScreenBackColour()));
  const ScreenCullWindow window(sink);
  RenderBoundsCache bounds(libraries_, sink.AutoBoxMinWidth());
  if (MissingPart(*target, bounds)) return;  // nothing of it was drawn
  const RenderBounds b = StructRenderBounds(*target, bounds);
  Area a{};
  if (!window.Covers(b, &a.x1, &a.y1, &a.x2, &a.y2)) {
    all_ = true;
    areas_.clear();
    return;
  }
  // A polyline's segments, each with the reach of its line: a long
  // slanting wire covers little of its box.
  if (target->kind == kKindPolyline && !b.always) {
    const std::vector<DrawPoint>& p = static_cast<const DrawPolylineStruct*>(target)->points;
    const int64_t mx = b.x1 - a.x1, my = b.y1 - a.y1;
    for (size_t i = 0; i + 1 < p.size(); ++i) areas_.push_back(Area{p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, mx, my, true});
    if (p.size() >= 2) return;
  }
  areas_.push_back(a);
}

namespace {

// A box of absolute screen pixels.
struct ScreenBox {
  int left = 0, top = 0, right = -1, bottom = -1;
};

// The screen pixels that a box of drawing units maps to, with the slack of
// the view mapping's rounding.
ScreenBox ToScreenBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  auto screen = [](int64_t v, int (*to_screen)(int)) {
    return to_screen(static_cast<int>(std::clamp<int64_t>(v, -(int64_t{1} << 24), int64_t{1} << 24)));
  };
  const int sx1 = screen(x1, ViewToScreenX), sx2 = screen(x2, ViewToScreenX);
  const int sy1 = screen(y1, ViewToScreenY), sy2 = screen(y2, ViewToScreenY);
  return ScreenBox{std::min(sx1, sx2) - kRoundingSlack, std::min(sy1, sy2) - kRoundingSlack,
                   std::max(sx1, sx2) + kRoundingSlack, std::max(sy1, sy2) + kRoundingSlack};
}

}  // namespace

ScreenErasure::ViewStamp ScreenErasure::CurrentView() {
  bgi::viewporttype vp{};
  bgi::getviewsettings(&vp);
  return ViewStamp{ViewMapping().ViewZoom, ViewToScreenX(0), ViewToScreenY(0), vp.left, vp.top,
                   vp.clip ? vp.right : -1, vp.clip ? vp.bottom : -1};
}

bool ScreenErasure::AreasScreenBox(const std::vector<Area>& areas, size_t first, int* left, int* top, int* right,
                                   int* bottom) {
  if (first >= areas.size()) return false;
  int64_t x1 = areas[first].x1, y1 = areas[first].y1, x2 = x1, y2 = y1;
  for (size_t i = first; i < areas.size(); ++i) {
    const Area& a = areas[i];
    x1 = std::min(x1, std::min(a.x1, a.x2) - a.mx), x2 = std::max(x2, std::max(a.x1, a.x2) + a.mx);
    y1 = std::min(y1, std::min(a.y1, a.y2) - a.my), y2 = std::max(y2, std::max(a.y1, a.y2) + a.my);
  }
  const ScreenBox box = ToScreenBox(x1, y1, x2, y2);
  *left = box.left, *top = box.top, *right = box.right, *bottom = box.bottom;
  return true;
}

namespace {

// The screen pixels (absolute) that drawing can reach: the box, within
// the viewport when it clips (a viewport always lies on the screen), else
// within the screen.  False when none.
bool DrawablePart(int* left, int* top, int* right, int* bottom) {
  bgi::viewporttype vp{};
  bgi::getviewsettings(&vp);
  int l = 0, t = 0, r = bgi::getmaxx(), b = bgi::getmaxy();
  if (vp.clip) l = vp.left, t = vp.top, r = vp.right, b = vp.bottom;
  *left = std::max(*left, l), *top = std::max(*top, t), *right = std::min(*right, r), *bottom = std::min(*bottom, b);
  return *left <= *right && *top <= *bottom;
}

// A rectangle of screen pixels (absolute), taken as an image when made,
// and put back.
class ScreenPatch {
 public:
  ScreenPatch(int left, int top, int right, int bottom)
      : left_(left), top_(top), right_(right), bottom_(bottom), image_(bgi::imagesize_bytes(left, top, right, bottom)) {
    bgi::viewporttype vp{};
    bgi::getviewsettings(&vp);
    vp_left_ = vp.left, vp_top_ = vp.top;
    pixels_ = image_.size() - static_cast<size_t>(right - left + 1) * static_cast<size_t>(bottom - top + 1);
    Take();
  }
  void Take() { bgi::getimage(left_ - vp_left_, top_ - vp_top_, right_ - vp_left_, bottom_ - vp_top_, image_.data()); }
  void Put() const { bgi::putimage(left_ - vp_left_, top_ - vp_top_, image_.data(), bgi::COPY_PUT); }
  void Fill(uint8_t value) { std::fill(image_.begin() + static_cast<std::ptrdiff_t>(pixels_), image_.end(), value); }
  bool Contains(int x, int y) const { return x >= left_ && x <= right_ && y >= top_ && y <= bottom_; }
  uint8_t& At(int x, int y) {
    return image_[pixels_ + static_cast<size_t>(y - top_) * static_cast<size_t>(right_ - left_ + 1) +
                  static_cast<size_t>(x - left_)];
  }
  // The pixel on the screen now.
  unsigned OnScreen(int x, int y) const { return bgi::getpixel(x - vp_left_, y - vp_top_); }

 private:
  int left_, top_, right_, bottom_;
  int vp_left_ = 0, vp_top_ = 0;
  std::vector<uint8_t> image_;
  size_t pixels_ = 0;  // where the pixels start, after the image's header
};

}  // namespace

void ScreenErasure::FindErasedPixels(const DrawGenericStruct& object, size_t first_area) {
  const ViewStamp view = CurrentView();
  int left = 0, top = 0, right = 0, bottom = 0;
  if (!AreasScreenBox(areas_, first_area, &left, &top, &right, &bottom) || (!erased_pixels_.empty() && !(view == view_))) {
    ForgetErasedPixels();
    return;
  }
  view_ = view;
  if (!DrawablePart(&left, &top, &right, &bottom)) return;  // off the screen: the erase writes nothing
  // The object drawn alone in one colour over a cleared patch, kept to
  // the patch as a repaint is; the patch is then put back as it was.
  const ScreenPatch before(left, top, right, bottom);
  ScreenPatch drawn = before;
  drawn.Fill(0);
  drawn.Put();
  bool message = false;
  {
    ScreenStyle style = ScreenStyleFor(kScreenCopy, 1);
    style.back_colour = 1;  // every shape in that colour, as an erase draws it
    ScreenSink sink(layers_, style);
    RenderContext context{sink, layers_, libraries_, [&message](const std::string&) { message = true; }};
    bgi::setdrawlimit(left, top, right, bottom);
    DrawStruct(context, object);
    bgi::cleardrawlimit();
  }
  drawn.Take();
  before.Put();
  if (message) {
    ForgetErasedPixels();
    return;
  }
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (drawn.At(x, y) != 0) erased_pixels_.insert(erased_pixels_.end(), {x, y});
}

void ScreenErasure::Erase(const DrawGenericStruct* item) {
  if (!item) return;
  const int back = ScreenBackColour();
  if (item->kind == kKindBoxRef) {
    for (const DrawGenericStruct* e = item; e; e = e->next) {
      Note(*e);
      erased_objects_.push_back(static_cast<const DrawBoxRefStruct*>(e)->object);
    }
    DrawListOnScreen(layers_, libraries_, item, kScreenCopy, back);
    return;
  }
  erased_objects_.push_back(item);
  const size_t first = areas_.size();
  AddAreas(*item);
  if (pixels_known_ && !all_) FindErasedPixels(*item, first);
  DrawStructOnScreen(layers_, libraries_, *item, kScreenCopy, back);
}

namespace {

// Below this many objects meeting the erased pixels they are drawn in
// list order: taking and putting back the patch would cost more.
constexpr size_t kFromTopMinObjects = 16;

// The erased pixels that no object has written yet, counted in cells of
// 8 by 8 pixels over a patch: an object whose box holds none of them
// cannot change what the repaint finds, and is not drawn.
class OpenPixels {
 public:
  explicit OpenPixels(const ScreenBox& patch)
      : patch_(patch),
        columns_((patch.right - patch.left) / kCell + 1),
        counts_(static_cast<size_t>(columns_) * static_cast<size_t>((patch.bottom - patch.top) / kCell + 1), 0) {}
  void Add(int x, int y) { ++counts_[Cell(x, y)]; }
  void Remove(int x, int y) { --counts_[Cell(x, y)]; }
  bool AnyIn(const ScreenBox& b) const {
    const int x1 = std::max(b.left, patch_.left), x2 = std::min(b.right, patch_.right);
    const int y1 = std::max(b.top, patch_.top), y2 = std::min(b.bottom, patch_.bottom);
    if (x1 > x2 || y1 > y2) return false;
    for (int cy = (y1 - patch_.top) / kCell; cy <= (y2 - patch_.top) / kCell; ++cy)
      for (int cx = (x1 - patch_.left) / kCell; cx <= (x2 - patch_.left) / kCell; ++cx)
        if (counts_[static_cast<size_t>(cy) * static_cast<size_t>(columns_) + static_cast<size_t>(cx)] != 0) return true;
    return false;
  }

 private:
  static constexpr int kCell = 8;
  size_t Cell(int x, int y) const {
    return static_cast<size_t>((y - patch_.top) / kCell) * static_cast<size_t>(columns_) +
           static_cast<size_t>((x - patch_.left) / kCell);
  }
  ScreenBox patch_;
  int columns_;
  std::vector<uint32_t> counts_;
};

// Draws the candidates (in list order) from the last back over the erased
// pixels, which hold `unset` meanwhile, in runs that double in length,
// each run in list order: a pixel that a run writes first takes the value
// of the run's topmost object there, which is then kept.  A candidate for
// which meets(k, &box) is false, or whose box holds no pixel still
// without a value, is passed over.  Stops after the run that leaves no
// erased pixel without a value.  Then the patch is put back as it was
// with the values kept, the pixels that no object writes keeping what the
// erase left.  False, with the patch put back untouched, when drawing an
// object wanted to show a message: the caller then draws them all in list
// order.
template <typename Meets>
bool DrawFromTop(const std::vector<const DrawGenericStruct*>& candidates, Meets meets, const std::vector<int>& erased,
                 const ScreenBox& box, uint8_t unset, ScreenSink& sink, const LayerTableStruct& layers,
                 const LibraryList& libraries, const ScreenCullWindow& window, RenderBoundsCache& bounds,
                 size_t* drawn) {
  const ScreenPatch after_erase(box.left, box.top, box.right, box.bottom);
  ScreenPatch result = after_erase;
  OpenPixels counts(box);
  std::vector<size_t> open;  // indices into `erased` of the pixels still without a value
  open.reserve(erased.size() / 2);
  for (size_t i = 0; i + 1 < erased.size(); i += 2) {
    if (!result.Contains(erased[i], erased[i + 1])) continue;
    result.At(erased[i], erased[i + 1]) = unset;
    counts.Add(erased[i], erased[i + 1]);
    open.push_back(i);
  }
  result.Put();
  result = after_erase;  // the values found are written into it
  bool message = false;
  RenderContext context{sink, layers, libraries, [&message](const std::string&) { message = true; }};
  *drawn = 0;
  for (size_t end = candidates.size(), run = 1; end > 0 && !open.empty() && !message; run *= 2) {
    const size_t begin = end - std::min(run, end);
    for (size_t k = begin; k < end && !message; ++k) {
      ScreenBox reach;
      if (!meets(k, &reach) || !counts.AnyIn(reach)) continue;
      DrawOneOnScreen(sink, context, *candidates[k], &window, bounds);
      ++*drawn;
    }
    end = begin;
    for (size_t j = 0; j < open.size();) {
      const int x = erased[open[j]], y = erased[open[j] + 1];
      const unsigned value = result.OnScreen(x, y);
      if (value == unset) {
        ++j;
        continue;
      }
      result.At(x, y) = static_cast<uint8_t>(value);
      counts.Remove(x, y);
      open[j] = open.back();
      open.pop_back();
    }
  }
  if (message) {
    after_erase.Put();
    return false;
  }
  result.Put();
  return true;
}

}  // namespace

bool ScreenErasure::Repaint(const DrawGenericStruct* head) { return RepaintList(head, false); }

bool ScreenErasure::RepaintAfterUnlink(const DrawGenericStruct* head) { return RepaintList(head, true); }

namespace {

// The reach kept for a list that is as the undo module last reported it,
// less the objects `unlinked` (sorted) since: null when there is none.
KeptReach* KeptAfterUnlink(const DrawGenericStruct* head, const std::vector<const DrawGenericStruct*>& unlinked,
                           const LibraryList& libraries) {
  auto gone = [&unlinked](const DrawGenericStruct* o) {
    return std::binary_search(unlinked.begin(), unlinked.end(), o);
  };
  for (KeptReach& k : Kept().lists) {
    if (!KeptIsCurrent(k, libraries) || (k.head != head && !gone(k.head))) continue;
    // Its first object still listed is the list's head.
    size_t first = 0;
    while (first < k.objects.size() && gone(k.objects[first])) ++first;
    if ((first < k.objects.size() ? k.objects[first] : nullptr) == head) return &k;
  }
  return nullptr;
}

}  // namespace

bool ScreenErasure::RepaintList(const DrawGenericStruct* head, bool after_unlink) {
  std::vector<const DrawGenericStruct*> skip = std::move(skip_);
  skip_.clear();
  std::sort(skip.begin(), skip.end());
  redrawn_ = 0;
  const bool all = all_;
  all_ = false;
  const std::vector<int> erased = std::move(erased_pixels_);
  erased_pixels_.clear();
  const bool pixels_known = pixels_known_ && !all && CurrentView() == view_;
  pixels_known_ = true;
  std::vector<const DrawGenericStruct*> unlinked = std::move(erased_objects_);
  erased_objects_.clear();
  std::sort(unlinked.begin(), unlinked.end());
  if (areas_.empty() && !all) return true;
  const std::vector<Area> areas = std::move(areas_);
  areas_.clear();
  ScreenSink sink(layers_, ScreenStyleFor(kScreenCopy, ScreenForeColour()));
  ScreenCullWindow window(sink);
  RenderBoundsCache bounds(libraries_, sink.AutoBoxMinWidth());
  RenderContext context{sink, layers_, libraries_, [&bounds](const std::string& message) {
                          // A message box is drawn whole, and what follows it too.
                          bgi::cleardrawlimit();
                          EditorInform(message);
                          bounds.Clear();
                        }};
  // Only the erased spots are drawn again: a long wire or a large text
  // that crosses one costs the pixels of the spot, not its own.  The
  // objects that cannot reach the spots' box are skipped as those outside
  // the viewport are, the pins of a part among them too.
  // The pixels that can change: the box of the spots on the screen.
  int left = 0, top = 0, right = -1, bottom = -1;
  if (!all) {
    AreasScreenBox(areas, 0, &left, &top, &right, &bottom);
    bgi::setdrawlimit(left, top, right, bottom);
    window.Narrow(left, top, right, bottom);
    if (!DrawablePart(&left, &top, &right, &bottom)) {
      bgi::cleardrawlimit();
      return true;
    }
  }
  struct LimitClear {
    ~LimitClear() { bgi::cleardrawlimit(); }
  } clear_limit;
  // The objects are chosen before any is drawn: a message of the drawing
  // may let a bound command change the list.  Whether an object meets the
  // spots, and (when `box` is given) the screen box it can write:
  // everything for an object without bounds.
  auto meets = [&](const DrawGenericStruct* object, ScreenBox* box) {
    if (!skip.empty() && std::binary_search(skip.begin(), skip.end(), object)) return false;
    const RenderBounds b = StructRenderBounds(*object, bounds);
    int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const bool bounded = window.Covers(b, &x1, &y1, &x2, &y2);
    // Outside the viewport or the spots' box (an object without bounds
    // may show anywhere).
    if (bounded && !window.MeetsBox(x1, y1, x2, y2, 0, 0)) return false;
    // A part that no library defines is not drawn, only reported: a
    // repaint leaves it out rather than repeat its message.
    if (!bounded && MissingPart(*object, bounds)) return false;
    bool met = !bounded || all;
    if (!met && object->kind == kKindPolyline && !b.always) {
      const std::vector<DrawPoint>& p = static_cast<const DrawPolylineStruct*>(object)->points;
      const int64_t mx = b.x1 - x1, my = b.y1 - y1;
      for (size_t i = 0; !met && i + 1 < p.size(); ++i)
        met = SegmentMeetsAreas(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, mx, my, areas);
      if (p.size() < 2) met = BoxMeetsAreas(x1, y1, x2, y2, areas);
    } else if (!met) {
      met = BoxMeetsAreas(x1, y1, x2, y2, areas);
    }
    if (met && box) *box = bounded ? ToScreenBox(x1, y1, x2, y2) : ScreenBox{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    return met;
  };
  // The candidates, in list order.  For a list as the last command left
  // it, less what was unlinked since, its kept reach picks them out and
  // each is tested when it is needed; else every object is visited and
  // tested at once.
  std::vector<const DrawGenericStruct*> candidates;
  std::vector<ScreenBox> boxes;  // of the candidates tested at once, with the erased pixels known
  // Only a command at the top deletes so (none runs inside another's wait).
  KeptReach* kept = after_unlink && Kept().editing == 1 ? KeptAfterUnlink(head, unlinked, libraries_) : nullptr;
  const bool from_kept = kept && kept->aspect_num == window.Measures().aspect_num &&
                         kept->aspect_den == window.Measures().aspect_den;
  if (from_kept) {
#ifndef NDEBUG
    CheckKept(*kept, head, unlinked, window, bounds);
#endif
    MeasureKept(*kept, window);
    for (size_t i = 0; i < kept->at_zoom.size(); ++i)
      if (window.Meets(kept->at_zoom[i]) && !std::binary_search(unlinked.begin(), unlinked.end(), kept->objects[i]))
        candidates.push_back(kept->objects[i]);
  } else {
    for (const DrawGenericStruct* object = head; object; object = object->next) {
      ScreenBox box;
      if (!meets(object, pixels_known ? &box : nullptr)) continue;
      candidates.push_back(object);
      if (pixels_known) boxes.push_back(box);
    }
  }
  // Only the erased pixels can be wrong: when they are known, the objects
  // are drawn from the top down until each has its object.  The pixel
  // value `unset` is one that no colour of the device is stored as.
  if (pixels_known && candidates.size() >= kFromTopMinObjects && bgi::getmaxcolor() < 255) {
    if (erased.empty()) return true;  // the erase wrote nothing
    auto test = [&](size_t k, ScreenBox* box) {
      if (!from_kept) *box = boxes[k];
      return !from_kept || meets(candidates[k], box);
    };
    if (DrawFromTop(candidates, test, erased, ScreenBox{left, top, right, bottom}, 255, sink, layers_, libraries_,
                    window, bounds, &redrawn_)) {
      GridRestoreIn(left, top, right, bottom);
      return true;
    }
  }
  std::vector<const DrawGenericStruct*> meeting;
  for (const DrawGenericStruct* object : candidates)
    if (!from_kept || meets(object, nullptr)) meeting.push_back(object);
  redrawn_ = meeting.size();
  const uint64_t generation = Kept().generation;
  for (const DrawGenericStruct* object : meeting) {
    DrawOneOnScreen(sink, context, *object, &window, bounds);
    if (Kept().generation != generation) return false;
  }
  // The grid's dots where the objects drawn again left the background, as
  // a whole redraw puts them.
  if (all)
    GridRestoreAfterErase();
  else
    GridRestoreIn(left, top, right, bottom);
  return true;
}

void ScreenReachChanged() {
  ++Kept().generation;
  ++Kept().reach_changes;
}

void ScreenListUnchanged(const DrawGenericStruct* head, const LibraryList& libraries) {
  if (KeptReach* kept = FindKept(head, libraries)) kept->confirmed = Kept().commands;
}

void ScreenListChanged(const DrawGenericStruct* old_head, const std::vector<DrawGenericStruct*>& now,
                       const std::vector<long>& from_old, const LibraryList& libraries) {
  KeptReach* kept = FindKept(old_head, libraries);
  if (!kept) return;
  kept->valid = false;
  if (from_old.size() != now.size()) return;
  // The new objects' reach is worked out with the measures the table was
  // found with: nothing is drawn or measured on the screen here.
  ScreenMeasures measures = kept->measured ? kept->measures : ScreenMeasures{};
  measures.aspect_num = kept->aspect_num, measures.aspect_den = kept->aspect_den;
  const ScreenCullWindow window(measures);
  RenderBoundsCache bounds(libraries, DrawingSink::kAutoBoxMinWidth);
  // The objects that stay where they were at the front, and at the same
  // distance from the end at the back; the stretch between is replaced.
  const size_t n_old = kept->objects.size(), n_new = now.size();
  size_t lead = 0, trail = 0;
  while (lead < n_old && lead < n_new && from_old[lead] == static_cast<long>(lead) && kept->objects[lead] == now[lead])
    ++lead;
  while (trail < n_old - lead && trail < n_new - lead &&
         from_old[n_new - 1 - trail] == static_cast<long>(n_old - 1 - trail) &&
         kept->objects[n_old - 1 - trail] == now[n_new - 1 - trail])
    ++trail;
  // The reach at the latest redraw's zoom goes along.
  const bool zoomed = kept->measured;
  std::vector<const DrawGenericStruct*> objects;
  std::vector<ReachEntry> reach;
  std::vector<uintptr_t> data;
  std::vector<CullEntry> at_zoom;
  for (size_t j = lead; j < n_new - trail; ++j) {
    const long was = from_old[j];
    objects.push_back(now[j]);
    data.push_back(PrefetchHint(*now[j]));
    if (was < 0) {
      reach.push_back(window.Reach(StructRenderBounds(*now[j], bounds)));
      if (zoomed) at_zoom.push_back(window.AtZoom(reach.back()));
      continue;
    }
    // An object kept unchanged is where the table had it, or the table
    // was not of this list.
    if (static_cast<size_t>(was) >= n_old || kept->objects[static_cast<size_t>(was)] != now[j]) return;
    reach.push_back(kept->reach[static_cast<size_t>(was)]);
    if (zoomed) at_zoom.push_back(kept->at_zoom[static_cast<size_t>(was)]);
  }
  auto splice = [lead, gone = n_old - lead - trail](auto& into, const auto& from) {
    const auto at = into.begin() + static_cast<std::ptrdiff_t>(lead);
    into.insert(into.erase(at, at + static_cast<std::ptrdiff_t>(gone)), from.begin(), from.end());
  };
  splice(kept->objects, objects);
  splice(kept->reach, reach);
  if (kept->data.size() == n_old)
    splice(kept->data, data);
  else
    kept->data.clear();
  if (zoomed) splice(kept->at_zoom, at_zoom);
  kept->measured = zoomed;
  kept->head = now.empty() ? nullptr : now.front();
  kept->confirmed = Kept().commands;
  kept->valid = true;
}

ScreenEditScope::ScreenEditScope() {
  KeptReachState& state = Kept();
  ++state.editing;
  ++state.generation;
  state.running.push_back(++state.commands);
}

ScreenEditScope::~ScreenEditScope() {
  KeptReachState& state = Kept();
  --state.editing;
  ++state.generation;
  // What the command's end did not report on may have changed under it.
  const uint64_t started = state.running.empty() ? 0 : state.running.back();
  if (!state.running.empty()) state.running.pop_back();
  for (KeptReach& k : state.lists)
    if (k.confirmed < started) k.valid = false;
}
