// Geometry of placed parts: the transform of a lib item, the conversion of
// arc angles, pin names and numbers, the automatic box, and the queries on
// placed parts (nearest point, hit test, pins touching a wire segment).
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "schematic/drawing.h"
#include "schematic/drawing_sink.h"
#include "schematic/library.h"

// Placed coordinates are kept within plus or minus this: far beyond any
// sheet, yet differences and sums of them never overflow.  Only a transform
// whose factors lie outside -1..1 reaches it.
constexpr int kPlacedCoordinateMax = 1 << 20;

// A point after the transform, in drawing units (not cut to 16 bits).
struct PlacedPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PlacedPoint&) const = default;
};

// Where and how a definition is drawn: the library origin lands on (x, y),
// a library point (u, v) on (x + t11·u + t12·v, y + t21·u + t22·v).
struct PartPlacement {
  int x = 0, y = 0;
  int t11 = 1, t12 = 0, t21 = 0, t22 = -1;  // a newly placed item turns the library's y upward
  int unit = 1;                              // the unit of a multi-unit chip, from 1
};

// The placement of a lib item.
PartPlacement PlacementOf(const DrawLibItemStruct& item);

// A library point (drawing units, around the origin) after the placement.
// Inline: every redraw places the corners of every part.
inline PlacedPoint PlacePoint(const PartPlacement& at, int u, int v) {
  auto limit = [](long long value) {
    return static_cast<int>(std::clamp<long long>(value, -kPlacedCoordinateMax, kPlacedCoordinateMax));
  };
  const long long x = at.x + static_cast<long long>(at.t11) * u + static_cast<long long>(at.t12) * v;
  const long long y = at.y + static_cast<long long>(at.t21) * u + static_cast<long long>(at.t22) * v;
  return PlacedPoint{limit(x), limit(y)};
}

// Arc angles in drawing coordinates, ready for DrawingSink::Arc.
struct ArcAngles {
  int start = 0;
  int end = 0;
};

// Converts the stored angles of a library arc through the placement's
// matrix: each direction is turned and rounded, the pair brought into
// 0..360 with the end after the start, swapped when the transform reversed
// the arc, and widened by the degree the loader took off at each end.
ArcAngles TransformArcAngles(const PartPlacement& at, int start, int end);

// The text direction of a library text after the placement: horizontal
// when (orientation != 0) equals (t11 != 0).
int PlacedTextDirection(const PartPlacement& at, int orientation);

// The name and number that the k-th pin drawn (from 1) carries.
struct PinLabel {
  std::string name;      // without its leading "~"; empty: no name
  bool overbar = false;  // the name began with "~": drawn with a bar over it
  int number = 0;        // 0: no number
};

// A pin label as a view of its definition's own text: nothing is copied,
// so that a drawing can cull the pin before any text is made.
struct PinLabelView {
  std::string_view name;  // without its leading "~"
  bool overbar = false;
  int number = 0;
  PinLabel Label() const { return PinLabel{std::string(name), overbar, number}; }
};

// Ordinary parts: the k-th name and the number k.  Multi-unit parts: the
// k-th number n of the unit's row and the n-th name, cut to 9 characters; a
// unit or position outside the multi table gives no number and no name.
PinLabel PinLabelAt(const LibraryEntryStruct& entry, int unit, int k);
// The same label as a view; valid while the definition is.
PinLabelView PinLabelViewAt(const LibraryEntryStruct& entry, int unit, int k);

// The pin labels of one placed definition asked for in pin order: each
// name of an ordinary part is found from where the one before it ended,
// instead of counting the names from the first.  Same labels as PinLabelAt.
class PinLabels {
 public:
  PinLabels(const LibraryEntryStruct& entry, int unit) : entry_(entry), unit_(unit) {}
  PinLabel At(int k) { return View(k).Label(); }
  PinLabelView View(int k);

 private:
  const LibraryEntryStruct& entry_;
  int unit_;
  int next_ = 1;         // the pin whose name starts at offset_
  std::size_t offset_ = 0;
};

// The automatic box of a definition without DRAW, in the part's own frame.
struct AutoBoxStruct {
  int width = 0;    // W
  int height = 0;   // H
  int spacing = 0;  // pin spacing s
};

// One pin of the automatic box, part frame.
struct AutoBoxPin {
  int body_u = 0, body_v = 0;    // on the box outline
  int outer_u = 0, outer_v = 0;  // 192 units out
  bool left = false;             // on the left side
};

// Pin length of the automatic box, drawing units.
constexpr int kAutoBoxPinLength = 192;

// Box size for `entry`; `min_width` is 48 times the width of "M".
AutoBoxStruct AutoBoxSize(const LibraryEntryStruct& entry, int min_width);

// The pins of the automatic box in pin order: down the left side from the
// top, then up the right side from the bottom (standard transform).
std::vector<AutoBoxPin> AutoBoxPins(const LibraryEntryStruct& entry, const AutoBoxStruct& box);
// Calls `visit` with each of those pins, in the same order, without
// gathering them.
template <typename Visit>
void ForEachAutoBoxPin(const LibraryEntryStruct& entry, const AutoBoxStruct& box, Visit visit) {
  const int n = entry.pin_count;
  const int w = box.width / 2, h = box.height / 2, s = box.spacing;
  for (int i = 0; i < n / 2; ++i) {
    const int v = h - s / 2 - i * s;
    visit(AutoBoxPin{-w, v, -w - kAutoBoxPinLength, v, true});
  }
  for (int i = n / 2 + 1; i <= n; ++i) {
    const int v = -h + s / 2 + (i - n / 2 - 1) * s;
    visit(AutoBoxPin{w, v, w + kAutoBoxPinLength, v, false});
  }
}

// Replaces `best` by any candidate point of the placed definition strictly
// closer to `target` (Manhattan distance); true when it did.  Candidates:
// the corners of rectangles, both ends of pins, polygon points; for the
// automatic box the outer ends of its pins.
bool NearestPartPoint(const LibraryEntryStruct& entry, const PartPlacement& at, PlacedPoint target,
                      PlacedPoint& best, int min_width = DrawingSink::kAutoBoxMinWidth);

// True when a candidate point of the placed definition lies in the
// rectangle (any two opposite corners, bounds included).
bool PartInBox(const LibraryEntryStruct& entry, const PartPlacement& at, int x1, int y1, int x2,
               int y2, int min_width = DrawingSink::kAutoBoxMinWidth);

// The touch test of the net list for two segments with their bus flags.
using SegmentTouchTest = std::function<bool(PlacedPoint a1, PlacedPoint a2, bool a_bus,
                                            PlacedPoint b1, PlacedPoint b2, bool b_bus)>;

// Longest net list entry text, characters.
constexpr size_t kNetEntryMax = 80;

// One pin of a placed part as the net list sees it.
struct PlacedPinStruct {
  PlacedPoint body;   // the end at the part's body
  PlacedPoint outer;  // the end where wires connect
  std::string entry;  // "%s %s %s (Pin %d)": chip name, part name, pin name, pin number
  int number = 0;     // the pin number (0: none)
  std::string name;   // the pin name without its leading "~"
};

// The net list entry of one pin: each name without a leading "~", cut to
// 80 characters.
std::string NetEntryText(const DrawLibItemStruct& item, const PinLabel& label);

// Every pin of `item` (drawn from `entry`) in drawing order, DRAW pins and
// automatic box pins alike, whatever their layer.
std::vector<PlacedPinStruct> PlacedPins(const LibraryEntryStruct& entry, const DrawLibItemStruct& item);

// One pin of a placed part as the net graph keeps it: the ends, number and
// name of PlacedPinStruct, the name a view of the definition's own text
// (valid while the definition is loaded), and no entry text.  A graph
// keeps hundreds of thousands of pins; only the classic net list prints
// entry texts, and makes them then (NetEntryText) from name and number.
struct NetPinStruct {
  PlacedPoint body;
  PlacedPoint outer;
  int number = 0;
  std::string_view name;
};

// The pins PlacedPins gives, appended to `pins` as the net graph keeps them.
void AppendNetPins(const LibraryEntryStruct& entry, const DrawLibItemStruct& item, std::vector<NetPinStruct>& pins);
// How many pins PlacedPins gives for any item of `entry`.
int PlacedPinCount(const LibraryEntryStruct& entry);

// The pins of `item` (drawn from `entry`) that touch the wire segment from
// s1 to s2, as net list entries "%s %s %s (Pin %d)": chip name, part name,
// pin name, pin number, each name without a leading "~", cut to 80
// characters.  Every pin counts, whatever its layer.  `highlight`, when
// set, receives each touching pin's segment.
std::vector<std::string> PinsOnSegment(const LibraryEntryStruct& entry, const DrawLibItemStruct& item,
                                       PlacedPoint s1, PlacedPoint s2, bool bus,
                                       const SegmentTouchTest& touches,
                                       const std::function<void(PlacedPoint, PlacedPoint)>& highlight = {});
