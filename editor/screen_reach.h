// The reach of the drawing's objects on the screen, shared by the drawing
// of lists and the erasure: what an object can put pixels into, the window
// that skips the objects that cannot reach the viewport, and the reach of
// each drawing's list kept from one redraw to the next.  Only the screen
// drawing's own files include this.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "editor/screen_sink.h"
#include "kelp/graphics.h"
#include "schematic/render.h"
#include "schematic/render_bounds.h"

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

KeptReachState& Kept();

// Whether the kept reach still matches the libraries and the edits
// announced (the list itself is kept in step by the undo module's reports).
bool KeptIsCurrent(const KeptReach& k, const LibraryList& libraries);

KeptReach* FindKept(const DrawGenericStruct* head, const LibraryList& libraries);

// The reach at the zoom of this redraw, worked out once per zoom.
void MeasureKept(KeptReach& kept, const ScreenCullWindow& window);

#ifndef NDEBUG
// Every edit must be reported: a kept reach that no longer matches its
// list, less the objects `unlinked` since (sorted), would leave objects
// off the screen.
void CheckKept(const KeptReach& kept, const DrawGenericStruct* head,
               const std::vector<const DrawGenericStruct*>& unlinked, const ScreenCullWindow& window,
               RenderBoundsCache& bounds);
#endif

// The objects of the list that may show in this redraw, in list order,
// from the reach kept for the list, found afresh when it is not current.
void KeptShown(const DrawGenericStruct* head, const LibraryList& libraries, const ScreenCullWindow& window,
               RenderBoundsCache& bounds, std::vector<const DrawGenericStruct*>& shown);

// Draws one object of a list; `window` (null: none) skips the pins of a
// part that cannot reach the viewport.
void DrawOneOnScreen(ScreenSink& sink, const RenderContext& context, const DrawGenericStruct& object,
                     const ScreenCullWindow* window, RenderBoundsCache& bounds);
