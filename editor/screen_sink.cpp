#include "editor/screen_sink.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "editor/editor_ui.h"
#include "editor/grid.h"
#include "editor/options.h"
#include "editor/screen_reach.h"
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

}  // namespace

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

int ScreenSink::TextAboveGap() {
  // Two pixels, and at least a drawing unit where a pixel is less than one
  // (zoomed in), so that the characters never touch the wire.
  return std::max(PixelsToDrawing(kTextAboveGapPixels), 1);
}
int ScreenSink::TextUnits(int device_units) { return PixelsToDrawing(device_units); }
// The screen's texts grow and shrink with the zoom: measured as drawn.
int ScreenSink::TextWidthUnits(const char* text) { return PixelsToDrawing(bgi::textwidth(text)); }
int ScreenSink::TextHeightUnits(const char* text) { return PixelsToDrawing(bgi::textheight(text)); }

void SetMarkedStruct(const DrawGenericStruct* object) { Marked() = object; }
const DrawGenericStruct* MarkedStruct() { return Marked(); }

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
