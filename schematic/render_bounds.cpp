#include "schematic/render_bounds.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "schematic/part_geometry.h"
#include "schematic/render.h"

namespace {

// Radius of an inverted pin's bubble: the bubble and the start of the line
// lie within twice that of the pin's body end.
constexpr int kBubbleReach = 32;
// Characters of the longest pin number ("%d" of an int).
constexpr int kPinNumberChars = 11;
// The overbar of a pin name starts up to 11 device units (44 drawing units)
// from its anchor; a few more for the rounding to device units.
constexpr int kOverbarOffset = 48;
// Drawing units per device unit, in which overbars are given.
constexpr int kUnitsPerDevice = 4;
// An overbar runs along its name: at most 8 device units a character, the
// widest character cell of any medium at size 1.
constexpr int kOverbarUnitsPerChar = 8 * kUnitsPerDevice;

// Characters of the longest pin name, and whether any is drawn with a bar.
struct PinNameLengths {
  int64_t longest = 0;
  bool overbar = false;
};

PinNameLengths MeasurePinNames(const LibraryEntryStruct& entry) {
  PinNameLengths names;
  std::size_t start = 0;
  while (start < entry.pins_text.size()) {
    std::size_t end = entry.pins_text.find('\n', start);
    if (end == std::string::npos) end = entry.pins_text.size();
    names.longest = std::max<int64_t>(names.longest, static_cast<int64_t>(end - start));
    if (end - start > 1 && entry.pins_text[start] == '~') names.overbar = true;
    start = end + 1;
  }
  return names;
}

int64_t Digits(int64_t n) { return static_cast<int64_t>(std::to_string(n).size()); }

// Characters of the longest pin number a definition with `pins` pins shows.
int64_t PinNumberChars(const LibraryEntryStruct& entry, int64_t pins) {
  if (entry.show_pin_numbers == 0) return 0;
  if (entry.unit_count <= 0) return Digits(pins);
  int64_t longest = 0;
  for (int16_t n : entry.multi_table) longest = std::max(longest, Digits(n));
  return longest;
}

// The reach of the pin texts of a definition with `pins` pins: names and
// numbers beside the pins, names up to the name offset away, the bars over
// inverted names, and the bubbles of inverted pins.
void AddPinReach(const LibraryEntryStruct& entry, int64_t pins, bool inverted, RenderBounds& b) {
  const PinNameLengths names = MeasurePinNames(entry);
  b.pin_texts = true;
  AddJustifiedText(b, std::max(names.longest, PinNumberChars(entry, pins)));
  int64_t reach = std::abs(static_cast<int64_t>(entry.pin_name_offset));
  if (names.overbar) reach += names.longest * kOverbarUnitsPerChar + kOverbarOffset;
  if (inverted) reach = std::max<int64_t>(reach, kBubbleReach);
  b.unit_margin = std::max(b.unit_margin, reach);
}

RenderBounds ComputeDefinitionBounds(const LibraryEntryStruct& entry, int auto_box_min_width) {
  RenderBounds b;
  BoxBuilder box;
  if (entry.draw_list.empty()) {
    const AutoBoxStruct size = AutoBoxSize(entry, auto_box_min_width);
    const int w = size.width / 2, h = size.height / 2;
    box.Add(-w, -h);
    box.Add(w, h);
    std::vector<AutoBoxPin> pins = AutoBoxPins(entry, size);
    for (const AutoBoxPin& pin : pins) {
      box.Add(pin.body_u, pin.body_v);
      box.Add(pin.outer_u, pin.outer_v);
    }
    if (!pins.empty()) AddPinReach(entry, static_cast<int64_t>(pins.size()), false, b);
  }
  int64_t pins = 0;
  bool inverted = false;
  for (const LibraryDrawStruct& prim : entry.draw_list) {
    switch (prim.kind) {
      case kDrawArc:
      case kDrawCircle:
        box.Add(prim.x1, prim.y1);
        b.unit_margin = std::max<int64_t>(b.unit_margin, std::abs(static_cast<int64_t>(prim.radius)));
        break;
      case kDrawText:
        box.Add(prim.x1, prim.y1);
        AddJustifiedText(b, static_cast<int64_t>(prim.text.size()));
        break;
      case kDrawRect:
        box.Add(prim.x1, prim.y1);
        box.Add(prim.x2, prim.y2);
        break;
      case kDrawPin:
        box.Add(prim.x1, prim.y1);
        box.Add(prim.x2, prim.y2);
        ++pins;
        inverted = inverted || prim.inverted;
        break;
      case kDrawPolygon:
        for (const DrawPoint& p : prim.points) box.Add(p.x, p.y);
        break;
      default:
        break;
    }
  }
  if (pins > 0) AddPinReach(entry, pins, inverted, b);
  box.Into(b);
  return b;
}

// The reach across of a text placed above its anchor, halves of a cell: its
// cell and the gap (two device units, less than half a cell) beyond it.
constexpr int64_t kAboveReach = 3;

bool FitsSixteenBits(int64_t v) {
  return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

// A text centred both ways on (x, y): half its length along its direction
// and half a cell across (the medium adds its rounding).  A direction other
// than horizontal or vertical counts as either.
RenderTextAnchor CentredText(int64_t x, int64_t y, const std::string& text, int direction) {
  const int64_t along = static_cast<int64_t>(text.size()), across = 1;
  RenderTextAnchor anchor{};
  anchor.x = x, anchor.y = y;
  anchor.reach_x = direction == kTextHorizontal ? along : across;
  anchor.reach_y = direction == kTextVertical ? along : across;
  if (direction != kTextHorizontal && direction != kTextVertical) anchor.reach_x = anchor.reach_y = along;
  return anchor;
}

RenderBounds LibItemBounds(const DrawLibItemStruct& item, RenderBoundsCache& cache) {
  RenderBounds b;
  const RenderBoundsCache::Found found = cache.Find(item);
  if (found.entry == nullptr) {
    b.always = true;
    return b;
  }
  const LibraryEntryStruct* entry = found.entry;
  const RenderBounds& def = *found.bounds;
  const PartPlacement at = PlacementOf(item);
  BoxBuilder box;
  for (int64_t u : {def.x1, def.x2})
    for (int64_t v : {def.y1, def.y2}) {
      PlacedPoint p = PlacePoint(at, static_cast<int>(u), static_cast<int>(v));
      box.Add(p.x, p.y);
    }
  // A part that reaches beyond the 16-bit range, with its margins, is
  // always drawn: its polygons are cut to the range on their way to the
  // sink (part_render.cpp), which these bounds do not follow.
  const int64_t m = def.unit_margin;
  if (!FitsSixteenBits(box.x1 - m) || !FitsSixteenBits(box.x2 + m) || !FitsSixteenBits(box.y1 - m) ||
      !FitsSixteenBits(box.y2 + m)) {
    b.always = true;
    return b;
  }
  box.Into(b);
  b.unit_margin = def.unit_margin;
  b.pin_texts = def.pin_texts;
  b.text_reach_x = def.text_reach_x, b.text_reach_y = def.text_reach_y;
  // The names sit at their own absolute positions, drawn even on hidden
  // layers (in the background colour).
  if (entry->show_name != 0 && item.chip_name_orient != -1)
    b.anchors[b.anchor_count++] = CentredText(item.chip_name_x, item.chip_name_y, item.chip_name, item.chip_name_orient);
  if (item.part_name_orient != -1)
    b.anchors[b.anchor_count++] = CentredText(item.part_name_x, item.part_name_y, item.part_name, item.part_name_orient);
  // Shown fields are texts of size 1 as the names: their anchors are taken
  // into the box and their reach into the texts' (a little more than they
  // need, never less).
  for (const LibItemFieldStruct& field : item.fields) {
    if (!field.shown || field.value.empty()) continue;
    const RenderTextAnchor a = CentredText(field.x, field.y, field.value, field.orientation);
    b.x1 = std::min(b.x1, a.x), b.y1 = std::min(b.y1, a.y), b.x2 = std::max(b.x2, a.x), b.y2 = std::max(b.y2, a.y);
    b.text_reach_x = std::max(b.text_reach_x, a.reach_x), b.text_reach_y = std::max(b.text_reach_y, a.reach_y);
  }
  return b;
}

// A sheet: its box and pins, the names above and below it, the pin names
// that run into the box from beyond the pins' strokes, and the squares of
// pins whose ports are gone.
RenderBounds SheetBounds(const DrawSheetStruct& sheet) {
  RenderBounds b;
  BoxBuilder box;
  box.Add(sheet.x1, sheet.y1);
  box.Add(sheet.x2, sheet.y2);
  int64_t longest = 0;
  for (const DrawSheetPinStruct& pin : sheet.pins) {
    box.Add(pin.x, pin.y);
    longest = std::max<int64_t>(longest, static_cast<int64_t>(pin.name.size()));
  }
  box.Into(b);
  b.unit_margin = std::max(kSheetPinGoneHalfSide, kSheetPinStroke);
  b.pin_texts = !sheet.pins.empty();
  if (longest > 0) AddJustifiedText(b, longest);
  // The names sit a gap beyond the box's top and bottom edges, centred
  // across: a cell high and a little more.
  const int64_t centre = (static_cast<int64_t>(sheet.x1) + sheet.x2) / 2;
  const int64_t top = std::min(sheet.y1, sheet.y2), bottom = std::max(sheet.y1, sheet.y2);
  if (!sheet.instance.empty())
    b.anchors[b.anchor_count++] = RenderTextAnchor{centre, top, static_cast<int64_t>(sheet.instance.size()), 3};
  if (!sheet.file.empty())
    b.anchors[b.anchor_count++] = RenderTextAnchor{centre, bottom, static_cast<int64_t>(sheet.file.size()), 3};
  return b;
}

}  // namespace

void AddJustifiedText(RenderBounds& b, int64_t chars) {
  const int64_t reach = 2 * chars + 2;
  b.text_reach_x = std::max(b.text_reach_x, reach);
  b.text_reach_y = std::max(b.text_reach_y, reach);
}

void AddPinText(RenderBounds& b, int64_t chars, bool vertical) {
  const int64_t along = 2 * chars + 2, across = 4;
  b.text_reach_x = std::max(b.text_reach_x, vertical ? across : along);
  b.text_reach_y = std::max(b.text_reach_y, vertical ? along : across);
}

RenderBoundsCache::Found RenderBoundsCache::Find(const DrawLibItemStruct& item) {
  const std::string_view chip_name = item.chip_name, library = item.library;
  size_t hash = chip_name.size() + library.size();
  for (char c : chip_name.substr(0, 16)) hash = hash * 31 + static_cast<unsigned char>(c);
  Recent& recent = recent_[hash % kRecent];
  if (recent.used && recent.name == chip_name && recent.library == library) return recent.found;
  // By library (few) and then by chip name.
  std::unordered_map<std::string_view, Found>& of_library = definitions_[library];
  auto found = of_library.find(chip_name);
  if (found == of_library.end()) {
    Found f;
    f.entry = FindItemPart(libraries_, item);
    if (f.entry) f.bounds = &DefinitionBounds(*f.entry);
    found = of_library.emplace(chip_name, f).first;
  }
  recent = Recent{chip_name, library, found->second, true};
  return found->second;
}

const RenderBounds& RenderBoundsCache::DefinitionBounds(const LibraryEntryStruct& entry) {
  auto found = entry_bounds_.find(&entry);
  if (found != entry_bounds_.end()) return found->second;
  return entry_bounds_.emplace(&entry, ComputeDefinitionBounds(entry, auto_box_min_width_)).first->second;
}

void RenderBoundsCache::Clear() {
  for (Recent& r : recent_) r.used = false;
  definitions_.clear();
  entry_bounds_.clear();
}

RenderBounds StructRenderBounds(const DrawGenericStruct& object, RenderBoundsCache& cache) {
  RenderBounds b;
  switch (object.kind) {
    case kKindPolyline: {
      const auto& line = static_cast<const DrawPolylineStruct&>(object);
      if (line.points.empty()) {
        b.always = true;
        break;
      }
      BoxBuilder box;
      for (const DrawPoint& p : line.points) box.Add(p.x, p.y);
      box.Into(b);
      b.line_thickness = line.width;
      // Drawn as three strokes a device unit apart where the medium has no
      // thick lines.
      b.unit_margin = kUnitsPerDevice;
      break;
    }
    case kKindConnection: {
      const auto& dot = static_cast<const DrawConnectionStruct&>(object);
      b.x1 = dot.x - kConnectionHalfSide, b.x2 = dot.x + kConnectionHalfSide;
      b.y1 = dot.y - kConnectionHalfSide, b.y2 = dot.y + kConnectionHalfSide;
      break;
    }
    case kKindNoConnect: {
      const auto& mark = static_cast<const DrawNoConnectStruct&>(object);
      b.x1 = mark.x - kNoConnectHalfSide, b.x2 = mark.x + kNoConnectHalfSide;
      b.y1 = mark.y - kNoConnectHalfSide, b.y2 = mark.y + kNoConnectHalfSide;
      break;
    }
    case kKindText: {
      const auto& text = static_cast<const DrawTextStruct&>(object);
      b.x1 = b.x2 = text.x;
      b.y1 = b.y2 = text.y;
      const RenderTextAnchor anchor = CentredText(text.x, text.y, text.text, text.orientation);
      b.text_reach_x = anchor.reach_x, b.text_reach_y = anchor.reach_y;
      if (text.placement == kTextAbove) {
        // A whole cell and the gap on one side of the anchor, across the
        // text: half a cell more than a centred text reaches (either axis
        // for a direction that is neither).
        if (text.orientation != kTextHorizontal) b.text_reach_x = std::max(b.text_reach_x, kAboveReach);
        if (text.orientation != kTextVertical) b.text_reach_y = std::max(b.text_reach_y, kAboveReach);
      }
      if ((text.name_scope == kNamePort || text.name_scope == kNameGlobal) && !text.text.empty()) {
        // The frame: its pad and pointed ends reach a cell and a half
        // further along the text, its pad a cell further across.
        const bool vertical = text.orientation == kTextVertical;
        b.text_reach_x += vertical ? 2 : 3;
        b.text_reach_y += vertical ? 3 : 2;
      }
      b.text_size = std::max<int>(text.size, 1);
      break;
    }
    case kKindLibItem:
      return LibItemBounds(static_cast<const DrawLibItemStruct&>(object), cache);
    case kKindSheet:
      return SheetBounds(static_cast<const DrawSheetStruct&>(object));
    case kKindBoxRef: {
      const DrawGenericStruct* target = static_cast<const DrawBoxRefStruct&>(object).object;
      if (target != nullptr && target->kind != kKindBoxRef) return StructRenderBounds(*target, cache);
      b.always = true;
      break;
    }
    default:
      b.always = true;
      break;
  }
  return b;
}
