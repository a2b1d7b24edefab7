#include "editor/screen_sink.h"

#include <algorithm>
#include <cstring>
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

// The drawing area that the viewport shows, for skipping the objects that
// cannot reach it.  Set up once per list drawing from the view mapping and
// the viewport; the text cells are measured through the sink, so that they
// follow the screen's own text rules.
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
    aspect_num_ = std::max(xasp, 1), aspect_den_ = std::max(yasp, 1);
    for (int size = 1; size <= kMeasuredTextSizes; ++size) {
      sink.SetTextStyle(kTextHorizontal, size, kJustHCenter, kJustVCenter);
      cell_[size] = std::max(bgi::textheight("M"), bgi::textwidth("M"));
    }
    sink.SetTextStyle(kTextHorizontal, 1, kJustHCenter, kJustVCenter);
  }

  // False when the object cannot put a pixel into the viewport.
  bool MayShow(const RenderBounds& b) const {
    if (b.always || b.text_size > kMeasuredTextSizes) return true;
    int64_t pixels = kRoundingSlack + std::max(b.line_thickness, 1) / 2 + 1;
    // Pin texts keep a gap of one text line plus 2 pixels; pin ends get a mark.
    if (b.pin_texts) pixels += cell_[1] + 2 + kPinEndMarkRadius;
    const int64_t cell = cell_[std::max(b.text_size, 1)];
    const int64_t text_x = (b.text_reach_x * cell + 1) / 2, text_y = (b.text_reach_y * cell + 1) / 2;
    const int64_t ux = b.unit_margin + PixelsToUnits(pixels + text_x) + 1;
    const int64_t uy = AspectUp(b.unit_margin) + PixelsToUnits(AspectUp(pixels) + text_y) + 1;
    if (Meets(b.x1, b.y1, b.x2, b.y2, ux, uy)) return true;
    for (int i = 0; i < b.anchor_count; ++i) {
      const RenderTextAnchor& a = b.anchors[i];
      const int64_t nx = PixelsToUnits(kRoundingSlack + (a.reach_x * cell_[1] + 1) / 2) + 1;
      const int64_t ny = PixelsToUnits(kRoundingSlack + (a.reach_y * cell_[1] + 1) / 2) + 1;
      if (Meets(a.x, a.y, a.x, a.y, nx, ny)) return true;
    }
    return false;
  }

 private:
  // Whether the box widened by (ux, uy) meets the viewport's area.
  bool Meets(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t ux, int64_t uy) const {
    return x2 + ux >= lo_x_ && x1 - ux <= hi_x_ && y2 + uy >= lo_y_ && y1 - uy <= hi_y_;
  }

  // Pixels as drawing units, rounded up.
  int64_t PixelsToUnits(int64_t pixels) const {
    if (zoom_ <= 0) return pixels << -zoom_;
    return (pixels + (int64_t{1} << zoom_) - 1) >> zoom_;
  }
  // Circles are drawn taller by the aspect ratio when it exceeds 1.
  int64_t AspectUp(int64_t v) const {
    if (aspect_num_ <= aspect_den_) return v;
    return (v * aspect_num_ + aspect_den_ - 1) / aspect_den_;
  }

  int zoom_ = 0;
  int64_t lo_x_ = 0, hi_x_ = 0, lo_y_ = 0, hi_y_ = 0;  // drawing units that map into the viewport
  int aspect_num_ = 1, aspect_den_ = 1;
  int cell_[kMeasuredTextSizes + 1] = {};  // pixels of a character cell by text size
};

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
  for (const DrawGenericStruct* object = head; object; object = object->next) {
    if (culling == ScreenCulling::kSkipOutside && !window.MayShow(StructRenderBounds(*object, bounds))) continue;
    const DrawGenericStruct* target = object;
    if (object->kind == kKindBoxRef) target = static_cast<const DrawBoxRefStruct*>(object)->object;
    sink.SetHighlighted(target != nullptr && target == MarkedStruct() && !sink.Erasing());
    if (object->kind == kKindLibItem) {
      // The definition as the skipping found it: one search per chip name and redraw.
      const auto& item = *static_cast<const DrawLibItemStruct*>(object);
      DrawLibItemFound(context, item, bounds.Definition(item.chip_name));
    } else {
      DrawStruct(context, *object);
    }
  }
}
