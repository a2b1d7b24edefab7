#include "editor/screen_sink.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "editor/editor_ui.h"
#include "editor/options.h"
#include "kelp/graphics.h"
#include "schematic/render.h"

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
                      int mode, int colour) {
  ScreenSink sink(layers, ScreenStyleFor(mode, colour));
  RenderContext context{sink, layers, libraries, [](const std::string& message) { EditorInform(message); }};
  for (const DrawGenericStruct* object = head; object; object = object->next) {
    const DrawGenericStruct* target = object;
    if (object->kind == kKindBoxRef) target = static_cast<const DrawBoxRefStruct*>(object)->object;
    sink.SetHighlighted(target != nullptr && target == MarkedStruct() && !sink.Erasing());
    DrawStruct(context, *object);
  }
}
