/*
 * Maps library definitions onto drawing coordinates through a lib item's offset and 2×2 matrix,
 * and derives the pins, their labels and the picking queries from that. There are two walks over a
 * definition, one for picking candidates and one for pins; each uses the DRAW list when there is
 * one, else the automatic box sized by AutoBoxSize. PinLabels keeps a cursor into the pins text so
 * ordinary parts read each name once, in order. PlacedPins, AppendNetPins and PinsOnSegment all
 * number pins from 1 in the same order, which PlacedPinCount counts.
 */
#include "schematic/part_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

PartPlacement PlacementOf(const DrawLibItemStruct& item) {
  PartPlacement at;
  at.x = item.x;
  at.y = item.y;
  at.t11 = item.transform[0][0];
  at.t12 = item.transform[0][1];
  at.t21 = item.transform[1][0];
  at.t22 = item.transform[1][1];
  at.unit = item.unit;
  return at;
}

namespace {

// The direction of `degrees` through the matrix, in whole degrees rounded
// by adding a half and truncating towards zero.
int TurnAngle(const PartPlacement& at, int degrees) {
  // With the standard matrix (t11 = 1, t22 = -1) and 270 degrees: c is about 0 and s is -1, so x
  // is 0 and y is 1; atan2 gives 90, plus 0.5 truncates to 90.
  double radians = degrees * std::numbers::pi / 180.0;
  double c = std::cos(radians), s = std::sin(radians);
  double x = at.t11 * c + at.t12 * s;
  double y = at.t21 * c + at.t22 * s;
  return static_cast<int>(std::atan2(y, x) * 180.0 / std::numbers::pi + 0.5);
}

int Manhattan(PlacedPoint a, PlacedPoint b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

// Calls `visit` with every candidate point of the picking queries.
template <typename Visit>
void ForEachCandidate(const LibraryEntryStruct& entry, const PartPlacement& at, int min_width,
                      Visit visit) {
  if (entry.draw_list.empty()) {
    AutoBoxStruct box = AutoBoxSize(entry, min_width);
    ForEachAutoBoxPin(entry, box, [&](const AutoBoxPin& pin) { visit(PlacePoint(at, pin.outer_u, pin.outer_v)); });
    return;
  }
  for (const LibraryDrawStruct& prim : entry.draw_list) {
    switch (prim.kind) {
      case kDrawRect:
        visit(PlacePoint(at, prim.x1, prim.y1));
        visit(PlacePoint(at, prim.x1, prim.y2));
        visit(PlacePoint(at, prim.x2, prim.y2));
        visit(PlacePoint(at, prim.x2, prim.y1));
        break;
      case kDrawPin:
        visit(PlacePoint(at, prim.x1, prim.y1));
        visit(PlacePoint(at, prim.x2, prim.y2));
        break;
      case kDrawPolygon:
        for (const DrawPoint& p : prim.points) visit(PlacePoint(at, p.x, p.y));
        break;
      default:
        break;
    }
  }
}

std::string WithoutTilde(std::string_view name) {
  if (!name.empty() && name[0] == '~') name.remove_prefix(1);
  return std::string(name);
}

}  // namespace

ArcAngles TransformArcAngles(const PartPlacement& at, int start, int end) {
  int a = TurnAngle(at, start);
  int b = TurnAngle(at, end);
  OrderArcAngles(a, b);
  if (b - a > 180) {  // the transform reversed the arc's direction
    std::swap(a, b);
    OrderArcAngles(a, b);
  }
  return ArcAngles{a - 1, b + 1};
}

int PlacedTextDirection(const PartPlacement& at, int orientation) {
  // Only whether t11 is zero matters: with t11 = 1, orientation 0 gives false == true and so
  // vertical, while a quarter-turned item (t11 = 0) makes the same text horizontal.
  return (orientation != 0) == (at.t11 != 0) ? kTextHorizontal : kTextVertical;
}

namespace {

// The label of pin `number` whose name, as the pins text gives it, is `name`.
PinLabelView LabelOf(int number, std::string_view name) {
  PinLabelView label;
  label.number = number;
  // A name that is only "~" ends up empty without an overbar.
  if (!name.empty() && name[0] == '~') {
    name.remove_prefix(1);
    label.overbar = !name.empty();
  }
  label.name = name;
  return label;
}

}  // namespace

PinLabelView PinLabelViewAt(const LibraryEntryStruct& entry, int unit, int k) {
  // An ordinary part's number is k itself; a multi-unit part looks up its number at the zero-based
  // position k - 1 and then finds the name by that number.
  if (entry.unit_count <= 0) return LabelOf(k, PinName(entry, k));
  const int number = MultiPinNumber(entry, unit, k - 1);
  return LabelOf(number, PinName(entry, number).substr(0, kMultiPinNameMax));
}

PinLabel PinLabelAt(const LibraryEntryStruct& entry, int unit, int k) { return PinLabelViewAt(entry, unit, k).Label(); }

PinLabelView PinLabels::View(int k) {
  // A multi-unit part, or a pin asked for out of sequence, falls back to the full lookup; only the
  // next pin in order reads from the cursor.
  if (entry_.unit_count > 0 || k != next_) return PinLabelViewAt(entry_, unit_, k);
  const std::string& text = entry_.pins_text;
  // Past the last line the pin keeps its number k with no name.
  if (offset_ >= text.size()) return LabelOf(k, {});
  std::size_t end = text.find('\n', offset_);
  if (end == std::string::npos) end = text.size();
  const PinLabelView label = LabelOf(k, std::string_view(text).substr(offset_, end - offset_));
  ++next_;
  // When the text ends without a newline, the offset becomes size + 1, which the check above
  // catches on the next call.
  offset_ = end + 1;
  return label;
}

AutoBoxStruct AutoBoxSize(const LibraryEntryStruct& entry, int min_width) {
  AutoBoxStruct box;
  int n = entry.pin_count;
  bool offset = entry.pin_name_offset != 0;
  // Eight pins without name offset: height 8·96/2 = 384, spacing 96, width 384·0.4 = 153; with the
  // offset: height 192, spacing 48, width 134; either is raised to min_width when narrower.
  box.height = offset ? n * 96 / 4 : n * 96 / 2;
  box.spacing = offset ? 48 : 96;
  box.width = static_cast<int>(box.height * (offset ? 0.7 : 0.4));
  if (box.width < min_width) box.width = min_width;
  return box;
}

std::vector<AutoBoxPin> AutoBoxPins(const LibraryEntryStruct& entry, const AutoBoxStruct& box) {
  std::vector<AutoBoxPin> pins;
  ForEachAutoBoxPin(entry, box, [&pins](const AutoBoxPin& pin) { pins.push_back(pin); });
  return pins;
}

bool NearestPartPoint(const LibraryEntryStruct& entry, const PartPlacement& at, PlacedPoint target,
                      PlacedPoint& best, int min_width) {
  bool replaced = false;
  ForEachCandidate(entry, at, min_width, [&](PlacedPoint p) {
    // Only a strictly closer point replaces `best`, so a tie keeps the caller's point and one
    // `best` can be carried across several parts.
    if (Manhattan(p, target) < Manhattan(best, target)) {
      best = p;
      replaced = true;
    }
  });
  return replaced;
}

bool PartInBox(const LibraryEntryStruct& entry, const PartPlacement& at, int x1, int y1, int x2, int y2,
               int min_width) {
  // Ordering the corners first lets the caller pass any two opposite corners.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  bool hit = false;
  ForEachCandidate(entry, at, min_width, [&](PlacedPoint p) {
    if (p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2) hit = true;
  });
  return hit;
}

std::string NetEntryText(const DrawLibItemStruct& item, const PinLabel& label) {
  std::string text = WithoutTilde(item.chip_name) + " " + WithoutTilde(item.part_name) + " " + label.name +
                     " (Pin " + std::to_string(label.number) + ")";
  // Each name loses one leading "~" before joining, so "~LM358" enters as "LM358"; the cut counts
  // bytes.
  if (text.size() > kNetEntryMax) text.resize(kNetEntryMax);
  return text;
}

namespace {

// Calls `visit` with the body end, the outer end and the label of every
// pin, in drawing order.
template <typename Visit>
void ForEachPin(const LibraryEntryStruct& entry, const PartPlacement& at, Visit visit) {
  int k = 0;
  // A fresh PinLabels per walk starts its cursor at pin 1, and the pre-increment makes the first
  // pin 1.
  PinLabels labels(entry, at.unit);
  if (entry.draw_list.empty()) {
    // The box uses the drawing's minimum width, so pins land where the drawing puts them, whatever
    // width the picking queries were given.
    AutoBoxStruct box = AutoBoxSize(entry, DrawingSink::kAutoBoxMinWidth);
    ForEachAutoBoxPin(entry, box, [&](const AutoBoxPin& pin) {
      visit(PlacePoint(at, pin.body_u, pin.body_v), PlacePoint(at, pin.outer_u, pin.outer_v), labels.View(++k));
    });
    return;
  }
  for (const LibraryDrawStruct& prim : entry.draw_list) {
    if (prim.kind == kDrawPin)
      visit(PlacePoint(at, prim.x1, prim.y1), PlacePoint(at, prim.x2, prim.y2), labels.View(++k));
  }
}

}  // namespace

std::vector<PlacedPinStruct> PlacedPins(const LibraryEntryStruct& entry, const DrawLibItemStruct& item) {
  std::vector<PlacedPinStruct> pins;
  ForEachPin(entry, PlacementOf(item), [&](PlacedPoint body, PlacedPoint outer, const PinLabelView& view) {
    // The view is copied into an owning label because the pin's entry text and name outlive this
    // walk.
    const PinLabel label = view.Label();
    pins.push_back(PlacedPinStruct{body, outer, NetEntryText(item, label), label.number, label.name});
  });
  return pins;
}

void AppendNetPins(const LibraryEntryStruct& entry, const DrawLibItemStruct& item, std::vector<NetPinStruct>& pins) {
  ForEachPin(entry, PlacementOf(item), [&](PlacedPoint body, PlacedPoint outer, const PinLabelView& label) {
    pins.push_back(NetPinStruct{body, outer, label.number, label.name});
  });
}

int PlacedPinCount(const LibraryEntryStruct& entry) {
  // The box gives n/2 pins on the left and n - n/2 on the right, n in all (5 pins: 2 and 3); a
  // negative count gives 0.
  if (entry.draw_list.empty()) return std::max<int>(entry.pin_count, 0);
  return static_cast<int>(std::count_if(entry.draw_list.begin(), entry.draw_list.end(),
                                        [](const LibraryDrawStruct& prim) { return prim.kind == kDrawPin; }));
}

std::vector<std::string> PinsOnSegment(const LibraryEntryStruct& entry, const DrawLibItemStruct& item,
                                       PlacedPoint s1, PlacedPoint s2, bool bus,
                                       const SegmentTouchTest& touches,
                                       const std::function<void(PlacedPoint, PlacedPoint)>& highlight) {
  std::vector<std::string> entries;
  ForEachPin(entry, PlacementOf(item), [&](PlacedPoint body, PlacedPoint outer, const PinLabelView& label) {
    // The pin is passed as a non-bus segment first, the wire with its bus flag second.
    if (!touches(body, outer, false, s1, s2, bus)) return;
    entries.push_back(NetEntryText(item, label.Label()));
    if (highlight) highlight(body, outer);
  });
  return entries;
}
