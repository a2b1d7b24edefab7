#include "editor/screen_sink.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "editor/editor_ui.h"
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

// The reach of an object, or of one text placed apart from it, in terms
// that no zoom changes: a box in drawing units already widened by the
// object's own margins, and texts and marks counted in character cells and
// pixels.  The entries of one object are consecutive.
struct ReachEntry {
  enum Kind : uint8_t { kAlways, kBody, kAnchor };
  int32_t x1, y1, x2, y2;
  int64_t reach_x, reach_y;  // halves of a character cell of text_size
  int32_t object;            // the object's position in its list
  int16_t line_pixels;       // a body's pixels beyond its box for rounding and line thickness
  uint8_t text_size;         // 1 .. kMeasuredTextSizes
  Kind kind;
  bool pin_texts;            // a body with pin texts and pin end marks
  bool operator==(const ReachEntry&) const = default;
};

// The same at the zoom of one redraw: a box in drawing units and a reach
// in pixels that the zoom turns into drawing units.
struct CullEntry {
  int32_t x1, y1, x2, y2;
  int32_t px, py;  // pixels; px < 0: the object is always drawn
  int32_t object;
};

// Up to the box and the two names of a lib item.
constexpr int kMostEntriesPerObject = 3;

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

  const ScreenMeasures& Measures() const { return measures_; }

  // Writes the entries of the object at `index` of its list into `out`
  // (room for kMostEntriesPerObject) and returns how many.  They depend on
  // the aspect ratio, not on the zoom.
  int Reach(const RenderBounds& b, int32_t index, ReachEntry* out) const {
    if (b.always || b.text_size > kMeasuredTextSizes) return Always(index, out);
    const int64_t mx = b.unit_margin, my = AspectUp(b.unit_margin);
    const int64_t line = kRoundingSlack + std::max(b.line_thickness, 1) / 2 + 1;
    if (!Box(b.x1 - mx, b.y1 - my, b.x2 + mx, b.y2 + my, b.text_reach_x, b.text_reach_y, line) ||
        line > std::numeric_limits<int16_t>::max())
      return Always(index, out);
    out[0] = ReachEntry{static_cast<int32_t>(b.x1 - mx), static_cast<int32_t>(b.y1 - my),
                        static_cast<int32_t>(b.x2 + mx), static_cast<int32_t>(b.y2 + my),
                        b.text_reach_x, b.text_reach_y, index, static_cast<int16_t>(line),
                        static_cast<uint8_t>(std::max(b.text_size, 1)), ReachEntry::kBody, b.pin_texts};
    int n = 1;
    for (int i = 0; i < b.anchor_count; ++i) {
      const RenderTextAnchor& a = b.anchors[i];
      if (!Box(a.x, a.y, a.x, a.y, a.reach_x, a.reach_y, 0)) return Always(index, out);
      out[n++] = ReachEntry{static_cast<int32_t>(a.x), static_cast<int32_t>(a.y), static_cast<int32_t>(a.x),
                            static_cast<int32_t>(a.y), a.reach_x, a.reach_y, index, 0, 1, ReachEntry::kAnchor,
                            false};
    }
    return n;
  }

  // An entry at this redraw's zoom.
  CullEntry AtZoom(const ReachEntry& r) const {
    CullEntry e{r.x1, r.y1, r.x2, r.y2, -1, -1, r.object};
    int64_t px = 0, py = 0;
    if (r.kind == ReachEntry::kBody) {
      int64_t pixels = r.line_pixels;
      // Pin texts keep a gap of one text line plus 2 pixels; pin ends get a mark.
      if (r.pin_texts) pixels += measures_.cell[1] + 2 + kPinEndMarkRadius;
      const int64_t cell = measures_.cell[r.text_size];
      px = pixels + (r.reach_x * cell + 1) / 2, py = AspectUp(pixels) + (r.reach_y * cell + 1) / 2;
    } else if (r.kind == ReachEntry::kAnchor) {
      px = kRoundingSlack + (r.reach_x * measures_.cell[1] + 1) / 2;
      py = kRoundingSlack + (r.reach_y * measures_.cell[1] + 1) / 2;
    } else {
      return e;
    }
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
    ReachEntry r;
    if (Reach(b, 0, &r) != 1 || r.kind != ReachEntry::kBody) return false;
    const CullEntry e = AtZoom(r);
    if (e.px < 0) return false;
    *mx = e.x2 + PixelsToUnits(e.px) + 1, *my = e.y2 + PixelsToUnits(e.py) + 1;
    return true;
  }

  // Whether the box widened by (mx, my) meets the viewport's area.
  bool MeetsBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t mx, int64_t my) const {
    return x2 + mx >= lo_x_ && x1 - mx <= hi_x_ && y2 + my >= lo_y_ && y1 - my <= hi_y_;
  }

  // False when the object cannot put a pixel into the viewport.
  bool MayShow(const RenderBounds& b) const {
    ReachEntry entries[kMostEntriesPerObject];
    const int n = Reach(b, 0, entries);
    return std::any_of(entries, entries + n, [this](const ReachEntry& r) { return Meets(AtZoom(r)); });
  }

 private:
  // Values beyond this are not kept: the object is then always drawn.
  static constexpr int64_t kLimit = int64_t{1} << 30;

  static int Always(int32_t index, ReachEntry* out) {
    out[0] = ReachEntry{0, 0, 0, 0, 0, 0, index, 0, 1, ReachEntry::kAlways, false};
    return 1;
  }

  static bool Box(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t reach_x, int64_t reach_y, int64_t line) {
    for (int64_t v : {x1, y1, x2, y2})
      if (v < -kLimit || v > kLimit) return false;
    // A text long enough to pass the limit in cells of the largest size.
    return reach_x >= 0 && reach_y >= 0 && reach_x <= kLimit && reach_y <= kLimit && line <= kLimit;
  }

  // Pixels as drawing units, rounded up.
  int64_t PixelsToUnits(int64_t pixels) const {
    if (zoom_ <= 0) return pixels << -zoom_;
    return (pixels + (int64_t{1} << zoom_) - 1) >> zoom_;
  }
  // Circles are drawn taller by the aspect ratio when it exceeds 1.
  int64_t AspectUp(int64_t v) const {
    if (measures_.aspect_num <= measures_.aspect_den) return v;
    return (v * measures_.aspect_num + measures_.aspect_den - 1) / measures_.aspect_den;
  }

  int zoom_ = 0;
  int64_t lo_x_ = 0, hi_x_ = 0, lo_y_ = 0, hi_y_ = 0;  // drawing units that map into the viewport
  ScreenMeasures measures_;
};

namespace {

// The reach of every object of a drawing, kept from one redraw to the next
// while nothing is edited, so that a pan or a zoom of a large drawing tests
// a compact table instead of visiting every object.
struct KeptObject {
  const DrawGenericStruct* object;
  const LibraryEntryStruct* definition;  // a lib item's part as the redraw found it
  bool operator==(const KeptObject&) const = default;
};

struct KeptReach {
  const DrawGenericStruct* head = nullptr;  // the list's first object
  uint64_t generation = 0;                  // the count of edits it was found at
  int aspect_num = 0, aspect_den = 0;       // the aspect ratio it was found with
  std::vector<ReachEntry> reach;
  std::vector<KeptObject> objects;
  // The reach at the zoom of the latest redraw.
  bool measured = false;
  ScreenMeasures measures;
  std::vector<CullEntry> at_zoom;
};

struct KeptReachState {
  // Counts the edits: reach kept at an earlier count is stale.
  uint64_t generation = 1;
  // Commands that may change objects or libraries are running.
  int editing = 0;
  // One for each list drawn since the last edit (the open drawings); a
  // stale one is used again, with the room it has, by the next list that
  // needs one.  Never moved: a redraw keeps a reference while it draws.
  std::vector<std::unique_ptr<KeptReach>> lists;
};

KeptReachState& Kept() {
  static KeptReachState state;
  return state;
}

// The reach of each object of the list, in list order, with the parts of
// the lib items.
void CollectReach(const DrawGenericStruct* head, const ScreenCullWindow& window, RenderBoundsCache& bounds,
                  KeptReach& kept) {
  kept.aspect_num = window.Measures().aspect_num, kept.aspect_den = window.Measures().aspect_den;
  kept.reach.clear();
  kept.objects.clear();
  kept.measured = false;
  ReachEntry entries[kMostEntriesPerObject];
  for (const DrawGenericStruct* object = head; object; object = object->next) {
    const int n = window.Reach(StructRenderBounds(*object, bounds), static_cast<int32_t>(kept.objects.size()), entries);
    kept.reach.insert(kept.reach.end(), entries, entries + n);
    const LibraryEntryStruct* definition = nullptr;
    if (object->kind == kKindLibItem) definition = bounds.Definition(static_cast<const DrawLibItemStruct*>(object)->chip_name);
    kept.objects.push_back({object, definition});
  }
}


// The kept reach of the list at this redraw's zoom, found afresh when an
// edit made the kept one stale.
const KeptReach& ReachOf(const DrawGenericStruct* head, const ScreenCullWindow& window, RenderBoundsCache& bounds) {
  KeptReachState& state = Kept();
  KeptReach* slot = nullptr;
  KeptReach* stale = nullptr;
  for (const std::unique_ptr<KeptReach>& k : state.lists) {
    if (k->generation != state.generation) {
      stale = k.get();
    } else if (k->head == head) {
      slot = k.get();
      break;
    }
  }
  const bool added = slot == nullptr;
  if (added) {
    if (!stale) stale = state.lists.emplace_back(std::make_unique<KeptReach>()).get();
    slot = stale;
    slot->head = head;
    slot->generation = state.generation;
  }
  KeptReach& kept = *slot;
  const ScreenMeasures& measures = window.Measures();
  if (added || kept.aspect_num != measures.aspect_num || kept.aspect_den != measures.aspect_den) {
    CollectReach(head, window, bounds, kept);
  } else {
#ifndef NDEBUG
    // Every edit must be announced: a kept reach that no longer matches
    // its list would leave objects off the screen.
    KeptReach fresh;
    CollectReach(head, window, bounds, fresh);
    if (kept.reach != fresh.reach || kept.objects != fresh.objects) {
      std::fputs("zandel: the kept reach of the drawing's objects is stale\n", stderr);
      std::abort();
    }
#endif
  }
  if (!kept.measured || !(kept.measures == measures)) {
    kept.at_zoom.resize(kept.reach.size());
    for (size_t i = 0; i < kept.reach.size(); ++i) kept.at_zoom[i] = window.AtZoom(kept.reach[i]);
    kept.measures = measures;
    kept.measured = true;
  }
  return kept;
}

void DrawOneOnScreen(ScreenSink& sink, const RenderContext& context, const DrawGenericStruct& object,
                     const LibraryEntryStruct* definition, const ScreenCullWindow* window,
                     RenderBoundsCache& bounds) {
  const DrawGenericStruct* target = &object;
  if (object.kind == kKindBoxRef) target = static_cast<const DrawBoxRefStruct&>(object).object;
  sink.SetHighlighted(target != nullptr && target == MarkedStruct() && !sink.Erasing());
  if (object.kind == kKindLibItem) {
    // A large part seen close up: only its pins near the viewport are drawn.
    if (window && definition) sink.SetPinReach(window, &bounds.DefinitionBounds(*definition));
    DrawLibItemFound(context, static_cast<const DrawLibItemStruct&>(object), definition);
    sink.SetPinReach(nullptr, nullptr);
  } else {
    DrawStruct(context, object);
  }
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

void ScreenSink::SetPinReach(const ScreenCullWindow* window, const RenderBounds* reach) {
  pin_window_ = nullptr;
  if (window && reach && window->Margins(*reach, &pin_margin_x_, &pin_margin_y_)) pin_window_ = window;
}

bool ScreenSink::PinMayShow(int x1, int y1, int x2, int y2) {
  if (!pin_window_) return true;
  return pin_window_->MeetsBox(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), pin_margin_x_,
                               pin_margin_y_);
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
}

void DrawListOnScreen(const LayerTableStruct& layers, const LibraryList& libraries, const DrawGenericStruct* head,
                      int mode, int colour, ScreenCulling culling) {
  ScreenSink sink(layers, ScreenStyleFor(mode, colour));
  const ScreenCullWindow window(sink);
  RenderBoundsCache bounds(libraries, sink.AutoBoxMinWidth());
  RenderContext context{sink, layers, libraries, [&bounds](const std::string& message) {
                          EditorInform(message);
                          // The user may have changed the libraries while the message showed.
                          bounds.Clear();
                        }};
  KeptReachState& state = Kept();
  // Drawing twice over in copy mode changes nothing, which the kept path
  // relies on when it has to start again.
  if (culling == ScreenCulling::kSkipOutsideKept && state.editing == 0 && mode == kScreenCopy) {
    const uint64_t generation = state.generation;
    const KeptReach& kept = ReachOf(head, window, bounds);
    std::vector<int32_t> shown;
    for (const CullEntry& e : kept.at_zoom)
      if ((shown.empty() || shown.back() != e.object) && window.Meets(e)) shown.push_back(e.object);
    bool whole = true;
    for (int32_t i : shown) {
      // A bound key pressed at a message may have run a command that
      // edited the list: what was kept is gone with it.
      if (state.generation != generation) {
        whole = false;
        break;
      }
      DrawOneOnScreen(sink, context, *kept.objects[i].object, kept.objects[i].definition, &window, bounds);
    }
    if (whole) return;
    bounds.Clear();
  }
  for (const DrawGenericStruct* object = head; object; object = object->next) {
    if (culling != ScreenCulling::kDrawAll && !window.MayShow(StructRenderBounds(*object, bounds))) continue;
    // The definition as the skipping found it: one search per chip name and redraw.
    const LibraryEntryStruct* definition = nullptr;
    if (object->kind == kKindLibItem) definition = bounds.Definition(static_cast<const DrawLibItemStruct*>(object)->chip_name);
    DrawOneOnScreen(sink, context, *object, definition, culling == ScreenCulling::kDrawAll ? nullptr : &window,
                    bounds);
  }
}

void ScreenReachChanged() { ++Kept().generation; }

ScreenEditScope::ScreenEditScope() {
  ++Kept().editing;
  ScreenReachChanged();
}

ScreenEditScope::~ScreenEditScope() {
  --Kept().editing;
  ScreenReachChanged();
}
