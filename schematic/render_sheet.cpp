// Sheets and the frames of port and global names.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "schematic/render.h"

namespace {

// Through the points of a closed outline given along and across a text's
// direction from its anchor: along runs +x for a horizontal text and -y
// (the way it reads) for a vertical one.
void TextOutline(DrawingSink& sink, int x, int y, bool vertical, const int (*points)[2], int n) {
  // Along the text's direction is +x when horizontal and -y when vertical; across it is +y and +x.
  // Example: the point {a, 0} of a vertical text lands at (x, y - a).
  auto to_x = [&](const int* p) { return vertical ? x + p[1] : x + p[0]; };
  auto to_y = [&](const int* p) { return vertical ? y - p[0] : y + p[1]; };
  sink.MoveTo(to_x(points[0]), to_y(points[0]));
  for (int i = 1; i < n; ++i) sink.LineTo(to_x(points[i]), to_y(points[i]));
  sink.LineTo(to_x(points[0]), to_y(points[0]));
}

}  // namespace

void DrawNameScopeFrame(const RenderContext& context, const DrawTextStruct& text) {
  // Only port and global names get a frame, and only when there is text to frame.
  if (text.name_scope != kNamePort && text.name_scope != kNameGlobal) return;
  if (text.text.empty()) return;
  DrawingSink& sink = context.sink;
  const bool vertical = text.orientation == kTextVertical;
  sink.SetTextStyle(vertical ? kTextVertical : kTextHorizontal, std::max<int>(text.size, 1), kJustHCenter,
                    kJustVCenter);
  // The text is measured in its own size and direction. The style is then set back to horizontal,
  // size 1, centred, which is the style the pad is measured in.
  const int width = sink.TextWidthUnits(text.text.c_str());
  const int height = sink.TextHeightUnits(text.text.c_str());
  sink.SetTextStyle(kTextHorizontal, 1, kJustHCenter, kJustVCenter);
  const int pad = sink.TextUnits(kNameFramePad);
  // The frame reaches half the text plus the pad along (a) and across (c). The tip reaches as far
  // along as the frame is half tall, so its edges meet at 45 degrees. Example: width 40, height
  // 10, pad 2 give a 22, c 7, and a port point at 29.
  const int a = width / 2 + pad, c = height / 2 + pad, tip = c;
  if (text.name_scope == kNamePort) {
    // A port is a flag with a square back end and one point ahead of the text; a global name has a
    // point at both ends.
    const int flag[][2] = {{-a, -c}, {a, -c}, {a + tip, 0}, {a, c}, {-a, c}};
    TextOutline(sink, text.x, text.y, vertical, flag, 5);
  } else {
    const int both[][2] = {{-a - tip, 0}, {-a, -c}, {a, -c}, {a + tip, 0}, {a, c}, {-a, c}};
    TextOutline(sink, text.x, text.y, vertical, both, 6);
  }
}

// Picks the edge nearest the pin by squared distance to each edge taken as a segment: the distance
// across the edge's line plus how far the pin lies beyond its span. Ties go to the lower index, in
// x1, x2, y1, y2 order, cast straight to SheetPinSide. Example: box 0..100 by 0..50, pin (100,
// 20): distances 10000, 0, 400, 900 give index 1.
SheetPinSide SheetPinSideOf(const DrawSheetStruct& sheet, const DrawSheetPinStruct& pin) {
  const int64_t x1 = std::min(sheet.x1, sheet.x2), x2 = std::max(sheet.x1, sheet.x2);
  const int64_t y1 = std::min(sheet.y1, sheet.y2), y2 = std::max(sheet.y1, sheet.y2);
  // Squared distances to the four edges as segments.
  auto beyond = [](int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo - v : v > hi ? v - hi : 0; };
  const int64_t bx = beyond(pin.x, x1, x2), by = beyond(pin.y, y1, y2);
  const int64_t distances[] = {(pin.x - x1) * (pin.x - x1) + by * by, (pin.x - x2) * (pin.x - x2) + by * by,
                               (pin.y - y1) * (pin.y - y1) + bx * bx, (pin.y - y2) * (pin.y - y2) + bx * bx};
  int side = 0;
  for (int i = 1; i < 4; ++i)
    if (distances[i] < distances[side]) side = i;
  return static_cast<SheetPinSide>(side);
}

namespace {

void DrawSheetPin(const RenderContext& context, const DrawSheetStruct& sheet, const DrawSheetPinStruct& pin) {
  DrawingSink& sink = context.sink;
  const SheetPinSide side = SheetPinSideOf(sheet, pin);
  // A unit step from the pin: +x on the left edge, -x on the right, +y on the top, -y on the
  // bottom. Both the stroke and the name's inset follow it.
  const int dx = side == kSheetPinLeft ? 1 : side == kSheetPinRight ? -1 : 0;
  const int dy = side == kSheetPinTop ? 1 : side == kSheetPinBottom ? -1 : 0;
  const int px = pin.x, py = pin.y;
  if (LayerShown(context, kLayerPin)) {
    sink.UseLayer(kLayerPin, true);
    // A pin whose port is gone is drawn as a small square around its point instead of a stroke,
    // and its name is struck through below.
    if (pin.port_gone) {
      const int h = kSheetPinGoneHalfSide;
      sink.MoveTo(px - h, py - h);
      sink.LineTo(px + h, py - h);
      sink.LineTo(px + h, py + h);
      sink.LineTo(px - h, py + h);
      sink.LineTo(px - h, py - h);
    } else {
      sink.MoveTo(px, py);
      sink.LineTo(px + dx * kSheetPinStroke, py + dy * kSheetPinStroke);
    }
    sink.MarkPinEnd(px, py);
  }
  if (pin.name.empty()) return;
  // Unlike the pin stroke, the name goes to the sink whatever the layer state, with whether its
  // layer mode is shown.
  sink.UseLayer(kLayerPinNam, LayerModeShown(context, kLayerPinNam));
  const int inset = kSheetPinStroke + sink.PinTextGap(2);
  // The name starts past the stroke and the pin text gap, justified at its near end so that it
  // runs away from the pin.
  const int ax = px + dx * inset, ay = py + dy * inset;
  const bool vertical = dx == 0;
  if (vertical)
    DrawStyledText(sink, ax, ay, pin.name, kTextVertical, 1, kJustHCenter, dy > 0 ? kJustTop : kJustBottom);
  else
    DrawStyledText(sink, ax, ay, pin.name, kTextHorizontal, 1, dx > 0 ? kJustLeft : kJustRight, kJustVCenter);
  if (pin.port_gone) {
    // Measured at size 1 in the name's own direction. The strike runs from the anchor for that
    // width along the step, then the style is set back.
    sink.SetTextStyle(vertical ? kTextVertical : kTextHorizontal, 1, kJustHCenter, kJustVCenter);
    const int width = sink.TextWidthUnits(pin.name.c_str());
    sink.SetTextStyle(kTextHorizontal, 1, kJustHCenter, kJustVCenter);
    sink.MoveTo(ax, ay);
    sink.LineTo(ax + dx * width, ay + dy * width);
  }
}

}  // namespace

void DrawSheet(const RenderContext& context, const DrawSheetStruct& sheet) {
  DrawingSink& sink = context.sink;
  const int x1 = std::min(sheet.x1, sheet.x2), x2 = std::max(sheet.x1, sheet.x2);
  const int y1 = std::min(sheet.y1, sheet.y2), y2 = std::max(sheet.y1, sheet.y2);
  // The box is normalized first, so a sheet stored with swapped corners draws the same.
  if (LayerShown(context, kLayerGate)) {
    sink.UseLayer(kLayerGate, true);
    sink.MoveTo(x1, y1);
    sink.LineTo(x2, y1);
    sink.LineTo(x2, y2);
    sink.LineTo(x1, y2);
    sink.LineTo(x1, y1);
  }
  // The instance name is centred above the top edge and the file name below the bottom edge, each
  // one pin text gap away.
  const int gap = sink.PinTextGap(2), centre = (x1 + x2) / 2;
  if (!sheet.instance.empty()) {
    sink.UseLayer(kLayerRefDes, LayerModeShown(context, kLayerRefDes));
    DrawStyledText(sink, centre, y1 - gap, sheet.instance, kTextHorizontal, 1, kJustHCenter, kJustBottom);
  }
  if (!sheet.file.empty()) {
    sink.UseLayer(kLayerAttr, LayerModeShown(context, kLayerAttr));
    DrawStyledText(sink, centre, y2 + gap, sheet.file, kTextHorizontal, 1, kJustHCenter, kJustTop);
  }
  for (const DrawSheetPinStruct& pin : sheet.pins) DrawSheetPin(context, sheet, pin);
}
