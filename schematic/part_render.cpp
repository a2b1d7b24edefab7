/*
 * Draws placed library parts through a DrawingSink. DrawLibItem looks up the item's definition and
 * reports a missing one through the context's callback. DrawLibraryEntry then either hands each
 * primitive on a shown layer to DrawPrimitive or, when the draw list is empty, lays out the
 * automatic box; the item's chip name, part name and fields follow. Each shape is first tested
 * with PartShapeMayShow, and its layer is selected only when that test passes. Pin labels come
 * from one PinLabels object read in pin order through a counter that the pins share, and polygons
 * whose placed points leave the 16-bit range are clipped in doubles before conversion.
 */
#include "schematic/part_render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "schematic/render_bounds.h"

namespace {

// Subtracting the two comparisons gives -1, 0 or 1; for example, -5 gives 0 - 1 = -1.
int Sign(int v) { return (v > 0) - (v < 0); }

// The characters of a pin's longest text: its name or its number.
size_t PinTextChars(const PinLabelView& label) {
  size_t digits = 0;
  // A zero number counts as no characters, matching DrawPinTexts, which draws no number for zero.
  if (label.number != 0) {
    digits = label.number < 0 ? 2 : 1;
    // One more character per extra decimal digit. For -123 the count starts at 2 (sign and first
    // digit), then rises at -123 and at -12, and stops at -1: the result is 4, the length of
    // "-123".
    for (int n = label.number; n / 10 != 0; n /= 10) ++digits;
  }
  return std::max(label.name.size(), digits);
}

// ---- Polygons beyond the coordinate range ----
//
// A sink takes polygon points as drawing points of 16 bits.  A placed
// polygon that reaches beyond the range (a part near its edge) is cut to
// the range first: what lies beyond cannot show in any view, and a point
// cut to 16 bits would land at the other side of the range, where a filled
// polygon would cover the page.

constexpr double kRangeLow = -32768, kRangeHigh = 32767;

// The bounds are inclusive and are exactly those of int16_t, so a point passing this test converts
// without wrapping.
bool InRange(const PlacedPoint& p) {
  return p.x >= kRangeLow && p.x <= kRangeHigh && p.y >= kRangeLow && p.y <= kRangeHigh;
}

// Cut points keep their fractions in doubles until the final rounding in ToDrawPoint.
struct RealPoint {
  double x, y;
};

// Clamping before rounding keeps a cut point that floating error has nudged past the range from
// wrapping when cast to int16_t.
DrawPoint ToDrawPoint(const RealPoint& p) {
  return DrawPoint{static_cast<int16_t>(std::lround(std::clamp(p.x, kRangeLow, kRangeHigh))),
                   static_cast<int16_t>(std::lround(std::clamp(p.y, kRangeLow, kRangeHigh)))};
}

// Cuts a closed polygon to the range, one side of the range at a time;
// empty when nothing of it lies inside.
std::vector<RealPoint> ClipFilledPolygon(std::vector<RealPoint> points) {
  // One half-plane of the range; the four instances below are applied in turn, and each pass's
  // output feeds the next.
  struct Side {
    bool vertical;  // x = at, else y = at
    double at;
    bool keep_above;  // the inside lies at coordinates >= at
  };
  const Side sides[] = {{true, kRangeLow, true}, {true, kRangeHigh, false}, {false, kRangeLow, true},
                        {false, kRangeHigh, false}};
  for (const Side& side : sides) {
    if (points.empty()) break;
    auto value = [&](const RealPoint& p) { return side.vertical ? p.x : p.y; };
    auto inside = [&](const RealPoint& p) { return side.keep_above ? value(p) >= side.at : value(p) <= side.at; };
    auto cut = [&](const RealPoint& a, const RealPoint& b) {
      // This is only called when a and b lie on different sides, so their values differ and the
      // division cannot be by zero.
      const double t = (side.at - value(a)) / (value(b) - value(a));
      return side.vertical ? RealPoint{side.at, a.y + t * (b.y - a.y)} : RealPoint{a.x + t * (b.x - a.x), side.at};
    };
    std::vector<RealPoint> kept;
    // The modulo makes the last edge close back to the first point. For example, clipping
    // (0,0),(40000,0),(40000,10),(0,10) at x <= 32767 keeps (0,0), adds (32767,0), skips both
    // outside points, adds (32767,10) and keeps (0,10).
    for (size_t i = 0; i < points.size(); ++i) {
      const RealPoint& a = points[i];
      const RealPoint& b = points[(i + 1) % points.size()];
      if (inside(a)) kept.push_back(a);
      if (inside(a) != inside(b)) kept.push_back(cut(a, b));
    }
    points = std::move(kept);
  }
  return points;
}

// Cuts the segment a-b to the range (Liang-Barsky); false when nothing of
// it lies inside.
bool ClipSegment(RealPoint& a, RealPoint& b) {
  // t0 and t1 bound the visible part of a-b as fractions of its length; p and q pair each of the
  // four sides (left, right, low y, high y) with the segment's direction and distance.
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - kRangeLow, kRangeHigh - a.x, a.y - kRangeLow, kRangeHigh - a.y};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to this side is either wholly outside it (q < 0) or not limited by it.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // A negative p means the segment enters through this side, which raises the start; a positive
    // p means it leaves, which lowers the end.
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  // Both new ends are computed from the unchanged a before anything is written back.
  const RealPoint from{a.x + t0 * dx, a.y + t0 * dy}, to{a.x + t1 * dx, a.y + t1 * dy};
  a = from, b = to;
  return true;
}

// Draws a placed polygon through the sink: whole when it lies in the range,
// else cut to it (a filled polygon as one polygon, an open one as its runs
// of segments that show).
void DrawPlacedPolygon(DrawingSink& sink, const std::vector<PlacedPoint>& placed, bool fill) {
  std::vector<DrawPoint> points;
  // Fast path: every point fits, so it is cast directly with no clipping or rounding.
  if (std::all_of(placed.begin(), placed.end(), InRange)) {
    for (const PlacedPoint& q : placed) points.push_back(DrawPoint{static_cast<int16_t>(q.x), static_cast<int16_t>(q.y)});
    sink.Polygon(static_cast<int>(points.size()), points.data(), fill);
    return;
  }
  std::vector<RealPoint> real;
  for (const PlacedPoint& q : placed) real.push_back(RealPoint{static_cast<double>(q.x), static_cast<double>(q.y)});
  if (fill) {
    // A filled polygon is clipped as one closed shape; if none of it lies inside, nothing is sent.
    for (const RealPoint& p : ClipFilledPolygon(real)) points.push_back(ToDrawPoint(p));
    if (!points.empty()) sink.Polygon(static_cast<int>(points.size()), points.data(), fill);
    return;
  }
  // A run with fewer than two points draws nothing; every call empties the run.
  auto flush = [&] {
    if (points.size() >= 2) sink.Polygon(static_cast<int>(points.size()), points.data(), false);
    points.clear();
  };
  // Consecutive pairs only: an open polygon has no closing edge. A segment wholly outside ends the
  // current run.
  for (size_t i = 0; i + 1 < real.size(); ++i) {
    RealPoint a = real[i], b = real[i + 1];
    if (!ClipSegment(a, b)) {
      flush();
      continue;
    }
    const DrawPoint from = ToDrawPoint(a), to = ToDrawPoint(b);
    // A segment whose clipped start does not meet the run's last point, because it was cut at its
    // near end, starts a new run.
    if (!points.empty() && !(points.back() == from)) flush();
    if (points.empty()) points.push_back(from);
    points.push_back(to);
    // A segment cut at its far end ends the run.
    if (!(b.x == real[i + 1].x && b.y == real[i + 1].y)) flush();
  }
  flush();
}

// Whether lines through the placed points in `box` may show.
bool BoxMayShow(DrawingSink& sink, const BoxBuilder& box) {
  // Line-like shapes pass a radius of 0 and no text characters.
  return sink.PartShapeMayShow(static_cast<int>(box.x1), static_cast<int>(box.y1), static_cast<int>(box.x2),
                               static_cast<int>(box.y2), 0, 0);
}

// Whether a text of the part at size 1 anchored at (x, y) may show.
bool PartTextMayShow(DrawingSink& sink, int x, int y, const std::string& text) {
  // A point anchor is passed as both corners, with the text's length in characters.
  return sink.PartShapeMayShow(x, y, x, y, 0, text.size());
}

// Radius of the bubble of an inverted pin, drawing units.
constexpr int kBubbleRadius = 16;

// Draws one pin line, with its bubble when inverted, and marks its outer end.
void DrawPinLine(const RenderContext& context, PlacedPoint body, PlacedPoint outer, bool inverted) {
  // For an inverted pin, the bubble is centred one radius from the body end toward the outer end,
  // and the line starts at two radii. With body (0,0) and outer (100,0): sx = 1, the circle is at
  // (16,0) and the line runs from (32,0) to (100,0).
  DrawingSink& sink = context.sink;
  PlacedPoint from = body;
  if (inverted) {
    int sx = Sign(outer.x - body.x), sy = Sign(outer.y - body.y);
    sink.Circle(body.x + kBubbleRadius * sx, body.y + kBubbleRadius * sy, kBubbleRadius);
    from = PlacedPoint{body.x + 2 * kBubbleRadius * sx, body.y + 2 * kBubbleRadius * sy};
  }
  sink.MoveTo(from.x, from.y);
  sink.LineTo(outer.x, outer.y);
  // The end mark switches the sink to kLayerPin, and the sink stays on that layer afterwards.
  if (LayerGetMode(context.layers, kLayerPin) != kLayerModeOff) {
    sink.UseLayer(kLayerPin, true);
    sink.MarkPinEnd(outer.x, outer.y);
  }
}

// Draws one shape of a definition on its own layer; a shape that cannot
// show is left before any drawing work, its layer's colour included.
void DrawPrimitive(const RenderContext& context, const LibraryEntryStruct& entry,
                   const PartPlacement& at, const LibraryDrawStruct& prim, PinLabels& labels, int& pins_drawn) {
  DrawingSink& sink = context.sink;
  switch (prim.kind) {
    case kDrawArc: {
      PlacedPoint c = PlacePoint(at, prim.x1, prim.y1);
      // Arcs are tested as a full circle around the centre, whatever their angles.
      if (!sink.PartShapeMayShow(c.x, c.y, c.x, c.y, prim.radius, 0)) break;
      sink.UseLayer(prim.layer, true);
      // The start and end angles are carried through the placement before drawing.
      ArcAngles angles = TransformArcAngles(at, prim.start, prim.end);
      sink.Arc(c.x, c.y, angles.start, angles.end, prim.radius);
      break;
    }
    case kDrawCircle: {
      PlacedPoint c = PlacePoint(at, prim.x1, prim.y1);
      if (!sink.PartShapeMayShow(c.x, c.y, c.x, c.y, prim.radius, 0)) break;
      sink.UseLayer(prim.layer, true);
      sink.Circle(c.x, c.y, prim.radius);
      break;
    }
    case kDrawText: {
      PlacedPoint p = PlacePoint(at, prim.x1, prim.y1);
      if (!sink.PartShapeMayShow(p.x, p.y, p.x, p.y, 0, prim.text.size())) break;
      sink.UseLayer(prim.layer, true);
      DrawStyledText(sink, p.x, p.y, prim.text, PlacedTextDirection(at, prim.orientation), 1,
                     kJustHCenter, kJustVCenter);
      break;
    }
    case kDrawRect: {
      PlacedPoint a = PlacePoint(at, prim.x1, prim.y1);
      PlacedPoint b = PlacePoint(at, prim.x2, prim.y2);
      // Tested by its two placed corners, it is drawn as an unfilled closed outline that starts
      // and ends at a.
      if (!sink.PartShapeMayShow(a.x, a.y, b.x, b.y, 0, 0)) break;
      sink.UseLayer(prim.layer, true);
      sink.MoveTo(a.x, a.y);
      sink.LineTo(a.x, b.y);
      sink.LineTo(b.x, b.y);
      sink.LineTo(b.x, a.y);
      sink.LineTo(a.x, a.y);
      break;
    }
    case kDrawPin: {
      PlacedPoint body = PlacePoint(at, prim.x1, prim.y1);
      PlacedPoint outer = PlacePoint(at, prim.x2, prim.y2);
      // Labels are read in order, skipped pins included.
      const PinLabelView label = labels.View(++pins_drawn);
      // The test is given both pin ends, the pin shape kind and the character count of the longer
      // label, so the label's reach counts.
      if (!sink.PartShapeMayShow(body.x, body.y, outer.x, outer.y, DrawingSink::kPinShape, PinTextChars(label))) break;
      sink.UseLayer(prim.layer, true);
      DrawPinLine(context, body, outer, prim.inverted);
      DrawPinTexts(context, entry, body, outer, label.Label(), true, true);
      break;
    }
    case kDrawPolygon: {
      // The bounding box of the placed points decides visibility; a polygon with no points
      // (box.any false) skips the test.
      BoxBuilder box;
      for (const DrawPoint& p : prim.points) {
        const PlacedPoint q = PlacePoint(at, p.x, p.y);
        box.Add(q.x, q.y);
      }
      if (box.any && !BoxMayShow(sink, box)) break;
      std::vector<PlacedPoint> placed;
      placed.reserve(prim.points.size());
      for (const DrawPoint& p : prim.points) placed.push_back(PlacePoint(at, p.x, p.y));
      sink.UseLayer(prim.layer, true);
      DrawPlacedPolygon(sink, placed, prim.fill);
      break;
    }
    default:
      break;
  }
}

// Draws the automatic box for a definition with no drawing, centred on the placement's origin. The
// sink supplies the minimum width, and corners lists the first corner again to close the outline.
void DrawAutoBox(const RenderContext& context, const LibraryEntryStruct& entry, const PartPlacement& at) {
  DrawingSink& sink = context.sink;
  AutoBoxStruct box = AutoBoxSize(entry, sink.AutoBoxMinWidth());
  // The gate layer governs the outline and pin lines, and the pin-number layer governs pin texts.
  bool gate = LayerShown(context, kLayerGate);
  bool texts = LayerShown(context, kLayerPinNum);
  int w = box.width / 2, h = box.height / 2;
  const PlacedPoint corners[] = {PlacePoint(at, -w, -h), PlacePoint(at, -w, h), PlacePoint(at, w, h),
                                 PlacePoint(at, w, -h), PlacePoint(at, -w, -h)};
  // Any transform a file gives may turn the box: its reach spans all four corners.
  BoxBuilder outline;
  // All four transformed corners feed the reach test, so a turned box is measured correctly.
  for (const PlacedPoint& c : corners) outline.Add(c.x, c.y);
  if (gate && BoxMayShow(sink, outline)) {
    sink.UseLayer(kAutoBoxColourLayer, true);
    sink.MoveTo(corners[0].x, corners[0].y);
    for (int i = 1; i < 5; ++i) sink.LineTo(corners[i].x, corners[i].y);
  }
  // A one-based pin counter, advanced even for pins that are then skipped.
  int k = 0;
  PinLabels labels(entry, at.unit);
  ForEachAutoBoxPin(entry, box, [&](const AutoBoxPin& pin) {
    PlacedPoint body = PlacePoint(at, pin.body_u, pin.body_v);
    PlacedPoint outer = PlacePoint(at, pin.outer_u, pin.outer_v);
    // Labels are read in order, skipped pins included.
    const PinLabelView label = labels.View(++k);
    // Returning from the lambda skips only this pin.
    if (!sink.PartShapeMayShow(body.x, body.y, outer.x, outer.y, DrawingSink::kPinShape, PinTextChars(label))) return;
    if (gate) {
      sink.UseLayer(kAutoBoxColourLayer, true);
      DrawPinLine(context, body, outer, false);
    }
    // With the gate layer hidden, only pins not on the left side get their texts.
    if (texts && (gate || !pin.left)) DrawPinTexts(context, entry, body, outer, label.Label(), true, true);
  });
}

}  // namespace

// Builds the same text as kMissingPartFormat by concatenation, so a "%" in the chip name passes
// through unchanged.
std::string MissingPartMessage(const std::string& chip_name) {
  std::string message = "Failed to find part \"";
  message += chip_name;
  message += "\" in library";
  return message;
}

void DrawPinTexts(const RenderContext& context, const LibraryEntryStruct& entry, PlacedPoint body,
                  PlacedPoint outer, const PinLabel& label, bool draw_name, bool draw_number) {
  DrawingSink& sink = context.sink;
  const int x1 = body.x, y1 = body.y, x2 = outer.x, y2 = outer.y;
  // A non-zero offset puts the name past the body end, away from the pin, and the number along the
  // pin; with zero, the name and number sit on opposite sides of the pin's midpoint.
  const int m = entry.pin_name_offset;
  // Only equal x coordinates count as vertical; every other pin is laid out as horizontal.
  const bool vertical = x1 == x2;
  const int gap1 = sink.PinTextGap(1), gap2 = sink.PinTextGap(2), gap10 = sink.PinTextGap(10);
  auto X = [](int x) { return DrawingSink::ToDeviceX(x); };
  auto Y = [](int y) { return DrawingSink::ToDeviceY(y); };

  if (draw_name && !label.name.empty()) {
    const char* name = label.name.c_str();
    // The name is drawn in every case; the layer's mode is only passed on as the flag.
    sink.UseLayer(kLayerPinNam, LayerModeShown(context, kLayerPinNam));
    const int w = sink.TextWidth(name), h = sink.TextHeight(name);
    int ax, ay, dir, hj, vj;     // anchor and style of the name
    int bx, by, bdx, bdy;        // the overbar, device units
    // For each case, the overbar's start is in device units, and its extent (bdx, bdy) is the text
    // width, signed to run the way the justification lays out the text. For example, a pin
    // pointing left gets a left-justified name at x1 + m and a bar running +w from X(ax).
    if (m != 0 && vertical) {
      bool up = y2 < y1;
      ax = x1, ay = up ? y1 + m : y1 - m, dir = kTextVertical, hj = kJustHCenter;
      vj = up ? kJustTop : kJustBottom;
      bx = X(x1) - h / 2 - 2, by = Y(ay), bdx = 0, bdy = up ? w : -w;
    } else if (m != 0) {
      bool left = x2 < x1;
      ax = left ? x1 + m : x1 - m, ay = y1, dir = kTextHorizontal, vj = kJustVCenter;
      hj = left ? kJustLeft : kJustRight;
      bx = X(ax), by = Y(y1) - h / 2 - 2, bdx = left ? w : -w, bdy = 0;
    } else if (vertical) {
      ax = x1 - gap2, ay = (y1 + y2) / 2, dir = kTextVertical, hj = kJustRight, vj = kJustVCenter;
      bx = X(x1) - 11, by = Y((y1 + y2) / 2) - h / 2, bdx = 0, bdy = w;
    } else {
      ax = (x1 + x2) / 2, ay = y1 - gap1, dir = kTextHorizontal, hj = kJustHCenter, vj = kJustBottom;
      bx = X((x1 + x2) / 2) - w / 2, by = Y(y1) - h - 3, bdx = w, bdy = 0;
    }
    DrawStyledText(sink, ax, ay, label.name, dir, 1, hj, vj);
    if (label.overbar) sink.DrawOverbar(bx, by, bdx, bdy, name);
  }

  // std::to_string keeps the minus sign of a negative number, which PinTextChars also counts.
  if (draw_number && label.number != 0 && entry.show_pin_numbers != 0) {
    std::string number = std::to_string(label.number);
    sink.UseLayer(kLayerPinNum, LayerModeShown(context, kLayerPinNum));
    if (m != 0 && vertical)
      DrawStyledText(sink, x1 - gap1, (y1 + y2) / 2, number, kTextVertical, 1, kJustRight, kJustVCenter);
    else if (m != 0)
      DrawStyledText(sink, (x1 + x2) / 2, y1 + gap1, number, kTextHorizontal, 1, kJustHCenter, kJustBottom);
    else if (vertical)
      DrawStyledText(sink, x1 + gap10, (y1 + y2) / 2, number, kTextVertical, 1, kJustLeft, kJustVCenter);
    else
      DrawStyledText(sink, (x1 + x2) / 2, y1 + gap10, number, kTextHorizontal, 1, kJustHCenter, kJustTop);
  }
}

void DrawLibraryEntry(const RenderContext& context, const LibraryEntryStruct& entry,
                      const PartPlacement& at) {
  // An empty draw list stands for the automatic box.
  if (entry.draw_list.empty()) {
    DrawAutoBox(context, entry, at);
    return;
  }
  int pins_drawn = 0;  // a pin on a hidden layer does not count
  PinLabels labels(entry, at.unit);
  for (const LibraryDrawStruct& prim : entry.draw_list) {
    if (!LayerShown(context, prim.layer)) continue;
    DrawPrimitive(context, entry, at, prim, labels, pins_drawn);
  }
}

// An orientation of -1 hides that name; the fields are drawn afterwards even when both names are
// skipped.
void DrawLibItemNames(const RenderContext& context, const DrawLibItemStruct& item,
                      const LibraryEntryStruct& entry) {
  DrawingSink& sink = context.sink;
  if (entry.show_name != 0 && item.chip_name_orient != -1 &&
      PartTextMayShow(sink, item.chip_name_x, item.chip_name_y, item.chip_name)) {
    sink.UseLayer(kLayerDevice, LayerModeShown(context, kLayerDevice));
    DrawStyledText(sink, item.chip_name_x, item.chip_name_y, item.chip_name, item.chip_name_orient, 1,
                   kJustHCenter, kJustVCenter);
  }
  if (item.part_name_orient != -1 && PartTextMayShow(sink, item.part_name_x, item.part_name_y, item.part_name)) {
    sink.UseLayer(kLayerRefDes, LayerModeShown(context, kLayerRefDes));
    DrawStyledText(sink, item.part_name_x, item.part_name_y, item.part_name, item.part_name_orient, 1,
                   kJustHCenter, kJustVCenter);
  }
  DrawLibItemFields(context, item);
}

void DrawLibItemFields(const RenderContext& context, const DrawLibItemStruct& item) {
  DrawingSink& sink = context.sink;
  for (const LibItemFieldStruct& field : item.fields) {
    // A field is skipped when hidden, when its value is empty, or when it cannot show; the layer
    // is selected again for each drawn field.
    if (!field.shown || field.value.empty() || !PartTextMayShow(sink, field.x, field.y, field.value)) continue;
    sink.UseLayer(kLayerAttr, LayerModeShown(context, kLayerAttr));
    DrawStyledText(sink, field.x, field.y, field.value, field.orientation, 1, kJustHCenter, kJustVCenter);
  }
}

namespace {

// A null entry is reported through the callback when one is set and answers false.
bool ShowsName(const LibraryEntryStruct* entry, const std::string& chip_name,
               const std::function<void(const std::string& message)>& missing_part) {
  if (entry == nullptr) {
    if (missing_part) missing_part(MissingPartMessage(chip_name));
    return false;
  }
  return entry->show_name != 0;
}

}  // namespace

bool PartShowsName(const LibraryList& libraries, const std::string& chip_name,
                   const std::function<void(const std::string& message)>& missing_part) {
  return ShowsName(FindPart(libraries, chip_name), chip_name, missing_part);
}

bool PartShowsName(const LibraryList& libraries, const DrawLibItemStruct& item,
                   const std::function<void(const std::string& message)>& missing_part) {
  return ShowsName(FindItemPart(libraries, item), item.chip_name, missing_part);
}

void DrawLibItem(const RenderContext& context, const DrawLibItemStruct& item) {
  DrawLibItemFound(context, item, FindItemPart(context.libraries, item));
}

// A null entry is reported and nothing is drawn; otherwise the body comes first, then the names
// and fields.
void DrawLibItemFound(const RenderContext& context, const DrawLibItemStruct& item, const LibraryEntryStruct* entry) {
  if (entry == nullptr) {
    if (context.missing_part) context.missing_part(MissingPartMessage(item.chip_name));
    return;
  }
  DrawLibraryEntry(context, *entry, PlacementOf(item));
  DrawLibItemNames(context, item, *entry);
}
