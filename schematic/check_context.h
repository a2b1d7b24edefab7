// What the checks of the drawing check share: the pieces of conductor
// (wire segments and pins), the grid that finds them near a place, and the
// drawing's nets as the net list joins them and as the net lists for other
// programs name them.  Only the check's own files include this.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "schematic/circuit.h"
#include "schematic/drawing_check.h"
#include "schematic/net_join.h"
#include "schematic/netlist.h"
#include "schematic/part_geometry.h"

namespace check_detail {

// ---- Geometry ----
//
// Segments are read as the net list reads them: one whose two x are equal
// is vertical; any other lies horizontally at the y of its first point and
// spans the x of its two points.

inline bool Within(int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// How far v lies outside a..b (0 inside).
inline int Outside(int v, int a, int b) {
  const int lo = std::min(a, b), hi = std::max(a, b);
  return v < lo ? lo - v : v > hi ? v - hi : 0;
}

// A straight piece of conductor: a segment of a wire, or a pin.
struct Piece {
  PlacedPoint a, b;  // wire: its points i and i + 1; pin: body end, outer end
  int owner = 0;     // the polyline (index into the join's polylines) or the pin
  bool pin = false;
  int segment = 0;   // wire: the segment's number i

  bool Vertical() const { return a.x == b.x; }
  // The far end as the reading above places it.
  PlacedPoint B() const { return Vertical() ? b : PlacedPoint{b.x, a.y}; }
  bool Contains(PlacedPoint p) const {
    return Vertical() ? p.x == a.x && Within(p.y, a.y, b.y) : p.y == a.y && Within(p.x, a.x, b.x);
  }
  bool AtEnd(PlacedPoint p) const { return p == a || p == B(); }
  bool Inside(PlacedPoint p) const { return Contains(p) && !AtEnd(p); }
  // Manhattan distance from p to the nearest point of the piece.
  int Distance(PlacedPoint p) const {
    return Vertical() ? std::abs(p.x - a.x) + Outside(p.y, a.y, b.y) : std::abs(p.y - a.y) + Outside(p.x, a.x, b.x);
  }
  // A point of the piece lies less than `reach` from p on both axes.
  bool Near(PlacedPoint p, int reach) const {
    return Vertical() ? std::abs(p.x - a.x) < reach && Outside(p.y, a.y, b.y) < reach
                      : std::abs(p.y - a.y) < reach && Outside(p.x, a.x, b.x) < reach;
  }
};

// Where two pieces cross, one vertical and one horizontal; false when they
// are parallel or their lines cross outside either.
inline bool Crossing(const Piece& s, const Piece& t, PlacedPoint* k) {
  if (s.Vertical() == t.Vertical()) return false;
  const Piece& v = s.Vertical() ? s : t;
  const Piece& h = s.Vertical() ? t : s;
  *k = PlacedPoint{v.a.x, h.a.y};
  return v.Contains(*k) && h.Contains(*k);
}

// The pieces by the square cells of the drawing they pass through, so that
// what lies near a point is found without looking at everything.  A piece
// longer than kCellsPerPiece cells goes into the coarser grid, whose cells
// are that many times larger: however long the wires of a drawing, each
// piece is in a few cells only.
class PieceGrid {
 public:
  explicit PieceGrid(const std::vector<Piece>& pieces) : pieces_(pieces), seen_(pieces.size(), 0) {
    for (size_t i = 0; i < pieces.size(); ++i) {
      const Piece& p = pieces[i];
      const PlacedPoint b = p.B();
      const int x1 = std::min(p.a.x, b.x), x2 = std::max(p.a.x, b.x);
      const int y1 = std::min(p.a.y, b.y), y2 = std::max(p.a.y, b.y);
      int level = 0;
      while (level + 1 < kLevels && std::max(Cell(level, x2) - Cell(level, x1), Cell(level, y2) - Cell(level, y1)) >
                                        kCellsPerPiece)
        ++level;
      used_[level] = true;
      for (int cx = Cell(level, x1); cx <= Cell(level, x2); ++cx)
        for (int cy = Cell(level, y1); cy <= Cell(level, y2); ++cy)
          cells_.emplace_back(Key(level, cx, cy), static_cast<int>(i));
    }
    std::sort(cells_.begin(), cells_.end());
    ranges_.reserve(cells_.size());
    for (size_t i = 0; i < cells_.size();) {
      size_t j = i;
      while (j < cells_.size() && cells_[j].first == cells_[i].first) ++j;
      ranges_.emplace(cells_[i].first, std::make_pair(i, j));
      i = j;
    }
  }

  // Calls `visit` with each piece that may meet the rectangle, once; a
  // visit may look around again itself, and a piece that the inner look
  // met may then come to the outer one a second time, never not at all.
  template <typename Visit>
  void Around(int x1, int y1, int x2, int y2, Visit visit) const {
    if (++stamp_ == 0) {
      std::fill(seen_.begin(), seen_.end(), 0);
      stamp_ = 1;
    }
    const unsigned mine = stamp_;
    for (int level = 0; level < kLevels; ++level) {
      if (!used_[level]) continue;
      for (int cx = Cell(level, x1); cx <= Cell(level, x2); ++cx) {
        for (int cy = Cell(level, y1); cy <= Cell(level, y2); ++cy) {
          const auto range = ranges_.find(Key(level, cx, cy));
          if (range == ranges_.end()) continue;
          for (size_t i = range->second.first; i < range->second.second; ++i) {
            const int piece = cells_[i].second;
            if (seen_[piece] == mine) continue;
            seen_[piece] = mine;
            visit(pieces_[piece]);
          }
        }
      }
    }
  }
  template <typename Visit>
  void Around(PlacedPoint p, int reach, Visit visit) const {
    Around(p.x - reach, p.y - reach, p.x + reach, p.y + reach, visit);
  }

 private:
  static constexpr int kLevels = 2;
  static constexpr int kCellSize = 256;      // of the fine grid, drawing units
  static constexpr int kCellsPerPiece = 32;  // and how much larger the coarse cells are
  static int Cell(int level, int v) {
    const int size = level == 0 ? kCellSize : kCellSize * kCellsPerPiece;
    return v >= 0 ? v / size : -((-v + size - 1) / size);
  }
  static int64_t Key(int level, int cx, int cy) {
    return (static_cast<int64_t>(level) << 62) ^ (static_cast<int64_t>(cx) << 31) ^ static_cast<uint32_t>(cy);
  }

  const std::vector<Piece>& pieces_;
  std::vector<std::pair<int64_t, int>> cells_;  // (cell, piece), sorted
  std::unordered_map<int64_t, std::pair<size_t, size_t>> ranges_;  // cell -> its run of cells_
  bool used_[kLevels] = {};
  mutable std::vector<unsigned> seen_;
  mutable unsigned stamp_ = 0;
};

// ---- What every check reads ----

// Only a transform with factors beyond -1..1 makes a pin longer than the
// sheet; such a pin is left out of what the check looks at near places
// (the net list still joins it), so that no file makes the check's work
// grow with the length of its pins.
constexpr int kLongestPin = kSheetWidth;

inline bool IsWire(const DrawPolylineStruct& p) {
  return p.layer == kLayerWire || p.layer == kLayerBus || p.width == kBusWidth;
}

inline std::vector<Piece> PiecesOf(const NetJoinStruct& join) {
  std::vector<Piece> pieces;
  for (size_t i = 0; i < join.polylines.size(); ++i) {
    const DrawPolylineStruct& p = *join.polylines[i];
    if (!IsWire(p)) continue;
    for (size_t s = 0; s + 1 < p.points.size(); ++s) {
      pieces.push_back(Piece{PlacedPoint{p.points[s].x, p.points[s].y},
                             PlacedPoint{p.points[s + 1].x, p.points[s + 1].y}, static_cast<int>(i), false,
                             static_cast<int>(s)});
    }
  }
  for (size_t i = 0; i < join.pins.size(); ++i) {
    const NetPinStruct& pin = join.pins[i];
    if (std::abs(pin.outer.x - pin.body.x) + std::abs(pin.outer.y - pin.body.y) > kLongestPin) continue;
    pieces.push_back(Piece{pin.body, pin.outer, static_cast<int>(i), true, 0});
  }
  return pieces;
}

inline const NetJoinStruct& Joined(NetJoinStruct& join, const DrawGenericStruct* objects, const LibraryList& libraries,
                            int snap) {
  JoinNets(join, objects, libraries, snap);
  return join;
}

struct CheckContext {
  CheckContext(const DrawGenericStruct* o, const LibraryList& l, int s, const CheckSettingsStruct& settings);

  const DrawGenericStruct* objects;
  const LibraryList& libraries;
  int snap;
  const CheckSettingsStruct& settings;
  NetJoinStruct join;
  std::vector<Piece> pieces;
  PieceGrid grid;
  std::vector<char> pin_joined;  // the pin joins some net
  // The circuit the net lists for other programs see (nets joined by pins
  // and names); empty when the drawing has no parts and no net names.
  CircuitStruct circuit;
  bool has_circuit = false;
  std::vector<char> pin_open;    // the pin is in no net, nor is any other drawing of it (a shared unit pin)
  std::vector<char> pin_marked;  // a no-connect mark stands on the pin's outer end
  std::vector<char> polyline_named;  // a NetNam text names the polyline's net on it

  PinType TypeOf(int pin) const {
    const LibraryEntryStruct* entry = join.parts[join.pin_item[pin]];
    const int number = join.pins[pin].number;
    if (!entry || number < 1 || static_cast<size_t>(number) > entry->pin_types.size()) return PinType::kUnknown;
    return entry->pin_types[number - 1];
  }
  CheckPinStruct PinRef(int pin) const {
    const LibraryEntryStruct* entry = join.parts[join.pin_item[pin]];
    const int number = join.pins[pin].number;
    std::string pad;
    if (entry && number >= 1 && static_cast<size_t>(number) <= entry->pads.size()) pad = entry->pads[number - 1];
    if (pad.empty()) pad = std::to_string(number);
    return CheckPinStruct{PartText(ItemOfPin(pin)), number, pad, std::string(PinTypeWord(TypeOf(pin)))};
  }

  const DrawPolylineStruct& Polyline(int i) const { return *join.polylines[i]; }
  const DrawLibItemStruct& ItemOfPin(int pin) const { return *join.items[join.pin_item[pin]]; }
  bool PinJoins(int pin, int net) const {
    return std::binary_search(join.pin_nets.begin(), join.pin_nets.end(), std::make_pair(net, pin));
  }
  // "pin 2 of R1": the part named by its part name, else its chip name.
  std::string PinText(int pin) const {
    return "pin " + std::to_string(join.pins[pin].number) + " of " + PartText(ItemOfPin(pin));
  }
  static std::string PartText(const DrawLibItemStruct& item) {
    return item.part_name.empty() ? item.chip_name : item.part_name;
  }
  // True when end `end` (0 or the last point) of wire polyline `i` touches
  // something: a dot, a pin, another wire, or another segment of its own.
  bool EndTouches(int i, int end) const {
    const DrawPolylineStruct& p = Polyline(i);
    const PlacedPoint e{p.points[end].x, p.points[end].y};
    const int own = end == 0 ? 0 : p.Count() - 2;
    bool touched = join.dots.StandsAt(e.x, e.y);
    grid.Around(e, 0, [&](const Piece& piece) {
      if (piece.Contains(e) && (piece.pin || piece.owner != i || piece.segment != own)) touched = true;
    });
    return touched;
  }
  // True when a point of some wire lies at k.
  bool WirePointAt(PlacedPoint k) const {
    bool found = false;
    grid.Around(k, 0, [&](const Piece& p) { found = found || (!p.pin && (p.a == k || p.b == k)); });
    return found;
  }
};

using Findings = std::vector<CheckFindingStruct>;

inline void Add(Findings& out, CheckCode code, PlacedPoint at, std::string message,
         std::vector<const DrawGenericStruct*> objects, int pin = 0) {
  out.push_back(CheckFindingStruct{code, at.x, at.y, std::move(message), std::move(objects), pin, {}, {}});
}

// The checks of pins by their types and marks, and of net names (pin_check.cpp).
void CheckOpenPins(const CheckContext& c, Findings& out);
void CheckPinTypes(const CheckContext& c, Findings& out);
void CheckNetNameTexts(const CheckContext& c, Findings& out);

inline PlacedPoint PointOf(const DrawPoint& p) { return PlacedPoint{p.x, p.y}; }
inline PlacedPoint PositionOf(const DrawLibItemStruct& item) { return PlacedPoint{item.x, item.y}; }


}  // namespace check_detail
