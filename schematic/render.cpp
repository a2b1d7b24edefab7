/*
 * Draws schematic objects through a DrawingSink. DrawStructList walks the linked list, and
 * DrawStruct dispatches each object by kind to its routine, following a box reference to its
 * target. Each routine first checks LayerShown, which passes everything while the sink erases and
 * otherwise applies the sink's rule to the layer's mode. It then selects the layer and emits
 * moves, lines, boxes or text. The text routines put the sink's text style back to horizontal,
 * size 1, centred after each text.
 */
#include "schematic/render.h"

#include "schematic/part_render.h"

bool LayerModeShown(const RenderContext& context, int layer) {
  return context.sink.LayerModeVisible(LayerGetMode(context.layers, layer));
}

bool LayerShown(const RenderContext& context, int layer) {
  return context.sink.Erasing() || LayerModeShown(context, layer);
}

void DrawPolyline(const RenderContext& context, const DrawPolylineStruct& polyline) {
  if (!LayerShown(context, polyline.layer) || polyline.points.empty()) return;
  DrawingSink& sink = context.sink;
  sink.UseLayer(polyline.layer, true);
  const std::vector<DrawPoint>& points = polyline.points;
  // SetLineThickness reports whether the sink draws this width itself. Only then, or for width 1,
  // is the polyline stroked once. A thick width is set back to 1 afterwards so later shapes are
  // not drawn thick.
  bool thick = sink.SetLineThickness(polyline.width);
  if (polyline.width == 1 || thick) {
    sink.MoveTo(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) sink.LineTo(points[i].x, points[i].y);
    if (thick) sink.SetLineThickness(1);
    return;
  }
  for (size_t i = 1; i < points.size(); ++i) {
    int x1 = DrawingSink::ToDeviceX(points[i - 1].x), y1 = DrawingSink::ToDeviceY(points[i - 1].y);
    int x2 = DrawingSink::ToDeviceX(points[i].x), y2 = DrawingSink::ToDeviceY(points[i].y);
    // The segment counts as vertical only when both ends share a drawing x. A diagonal segment
    // takes the horizontal branch, so its three strokes are shifted in y.
    bool vertical = points[i - 1].x == points[i].x;
    // Offsets -1, 0 and +1 in device units give a stroke three device units wide. For example, a
    // segment from device x 10 draws at x 9, 10 and 11.
    for (int offset = -1; offset <= 1; ++offset) {
      if (vertical)
        sink.DeviceLine(x1 + offset, y1, x2 + offset, y2);
      else
        sink.DeviceLine(x1, y1 + offset, x2, y2 + offset);
    }
  }
}

void DrawConnection(const RenderContext& context, const DrawConnectionStruct& connection) {
  if (!LayerShown(context, connection.layer)) return;
  context.sink.UseLayer(connection.layer, true);
  context.sink.Box(connection.x - kConnectionHalfSide, connection.y - kConnectionHalfSide,
                   connection.x + kConnectionHalfSide, connection.y + kConnectionHalfSide);
}

void DrawNoConnect(const RenderContext& context, const DrawNoConnectStruct& mark) {
  // The mark uses the Wire layer rather than its own, so the Wire layer's mode decides whether it
  // shows.
  if (!LayerShown(context, kLayerWire)) return;
  DrawingSink& sink = context.sink;
  sink.UseLayer(kLayerWire, true);
  sink.MoveTo(mark.x - kNoConnectHalfSide, mark.y - kNoConnectHalfSide);
  sink.LineTo(mark.x + kNoConnectHalfSide, mark.y + kNoConnectHalfSide);
  sink.MoveTo(mark.x - kNoConnectHalfSide, mark.y + kNoConnectHalfSide);
  sink.LineTo(mark.x + kNoConnectHalfSide, mark.y - kNoConnectHalfSide);
}

void DrawStyledText(DrawingSink& sink, int x, int y, const std::string& text, int direction, int size,
                    int hjustify, int vjustify) {
  sink.SetTextStyle(direction, size, hjustify, vjustify);
  sink.MoveTo(x, y);
  sink.Text(text.c_str());
  // The reset is needed because later texts assume the default style.
  sink.SetTextStyle(kTextHorizontal, 1, kJustHCenter, kJustVCenter);
}

void DrawTextAbove(DrawingSink& sink, const DrawTextStruct& text) {
  const int gap = sink.TextAboveGap();
  // Any orientation other than vertical takes the horizontal branch, placing the text above y
  // rather than left of x.
  if (text.orientation == kTextVertical)
    DrawStyledText(sink, text.x - gap, text.y, text.text, text.orientation, text.size, kJustRight, kJustVCenter);
  else
    DrawStyledText(sink, text.x, text.y - gap, text.text, text.orientation, text.size, kJustHCenter, kJustBottom);
}

void DrawTextObject(const RenderContext& context, const DrawTextStruct& text) {
  if (!LayerShown(context, text.layer)) return;
  context.sink.UseLayer(text.layer, true);
  // A port's or global name's frame stands on the wire around the name, so
  // a framed name stays centred wherever its text was placed.
  if (text.placement == kTextAbove && text.name_scope == kNameLocal) return DrawTextAbove(context.sink, text);
  // Every text that is not a local name placed above is centred both ways, and DrawNameScopeFrame
  // is then called with it.
  DrawStyledText(context.sink, text.x, text.y, text.text, text.orientation, text.size, kJustHCenter,
                 kJustVCenter);
  DrawNameScopeFrame(context, text);
}

void DrawStruct(const RenderContext& context, const DrawGenericStruct& object) {
  switch (object.kind) {
    case kKindPolyline:
      DrawPolyline(context, static_cast<const DrawPolylineStruct&>(object));
      break;
    case kKindConnection:
      DrawConnection(context, static_cast<const DrawConnectionStruct&>(object));
      break;
    case kKindNoConnect:
      DrawNoConnect(context, static_cast<const DrawNoConnectStruct&>(object));
      break;
    case kKindText:
      DrawTextObject(context, static_cast<const DrawTextStruct&>(object));
      break;
    case kKindLibItem:
      DrawLibItem(context, static_cast<const DrawLibItemStruct&>(object));
      break;
    case kKindSheet:
      DrawSheet(context, static_cast<const DrawSheetStruct&>(object));
      break;
    case kKindBoxRef:
      // A reference to another box reference is not followed, so chained references cannot
      // recurse. A null target draws nothing.
      if (const DrawGenericStruct* target = static_cast<const DrawBoxRefStruct&>(object).object;
          target != nullptr && target->kind != kKindBoxRef)
        DrawStruct(context, *target);
      break;
    // Kinds not listed draw nothing.
    default:
      break;
  }
}

void DrawStructList(const RenderContext& context, const DrawGenericStruct* head) {
  // The walk follows next pointers until a null one, drawing each object in list order.
  for (const DrawGenericStruct* object = head; object != nullptr; object = object->next) {
    DrawStruct(context, *object);
  }
}
