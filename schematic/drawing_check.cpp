#include "schematic/drawing_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "schematic/circuit.h"
#include "schematic/net_join.h"
#include "schematic/netlist.h"
#include "schematic/part_binding.h"
#include "schematic/part_geometry.h"
#include "schematic/part_tree.h"

namespace {

// ---- Geometry ----
//
// Segments are read as the net list reads them: one whose two x are equal
// is vertical; any other lies horizontally at the y of its first point and
// spans the x of its two points.

bool Within(int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// How far v lies outside a..b (0 inside).
int Outside(int v, int a, int b) {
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
bool Crossing(const Piece& s, const Piece& t, PlacedPoint* k) {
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

bool IsWire(const DrawPolylineStruct& p) {
  return p.layer == kLayerWire || p.layer == kLayerBus || p.width == kBusWidth;
}

std::vector<Piece> PiecesOf(const NetJoinStruct& join) {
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
    const PlacedPinStruct& pin = join.pins[i];
    if (std::abs(pin.outer.x - pin.body.x) + std::abs(pin.outer.y - pin.body.y) > kLongestPin) continue;
    pieces.push_back(Piece{pin.body, pin.outer, static_cast<int>(i), true, 0});
  }
  return pieces;
}

const NetJoinStruct& Joined(NetJoinStruct& join, const DrawGenericStruct* objects, const LibraryList& libraries,
                            int snap) {
  JoinNets(join, objects, libraries, snap);
  return join;
}

struct CheckContext {
  CheckContext(const DrawGenericStruct* o, const LibraryList& l, int s)
      : objects(o), libraries(l), snap(s), join(o, s), pieces(PiecesOf(Joined(join, o, libraries, s))), grid(pieces) {
    pin_joined.assign(join.pins.size(), 0);
    for (const auto& [net, pin] : join.pin_nets) pin_joined[pin] = 1;
  }

  const DrawGenericStruct* objects;
  const LibraryList& libraries;
  int snap;
  NetJoinStruct join;
  std::vector<Piece> pieces;
  PieceGrid grid;
  std::vector<char> pin_joined;  // the pin joins some net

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

void Add(Findings& out, CheckCode code, PlacedPoint at, std::string message,
         std::vector<const DrawGenericStruct*> objects, int pin = 0) {
  out.push_back(CheckFindingStruct{code, at.x, at.y, std::move(message), std::move(objects), pin});
}

PlacedPoint PointOf(const DrawPoint& p) { return PlacedPoint{p.x, p.y}; }
PlacedPoint PositionOf(const DrawLibItemStruct& item) { return PlacedPoint{item.x, item.y}; }

// ---- The checks ----

void CheckDangling(const CheckContext& c, Findings& out) {
  for (size_t i = 0; i < c.join.polylines.size(); ++i) {
    const DrawPolylineStruct& p = c.Polyline(static_cast<int>(i));
    const int n = p.Count();
    if (!IsWire(p) || n < 2) continue;
    for (int end : {0, n - 1}) {
      if (!c.EndTouches(static_cast<int>(i), end))
        Add(out, CheckCode::kDangling, PointOf(p.points[end]),
            p.width == kBusWidth ? "bus end touches nothing" : "wire end touches nothing", {&p});
    }
  }
}

void CheckUnjoinedTee(const CheckContext& c, Findings& out) {
  for (size_t i = 0; i < c.join.polylines.size(); ++i) {
    const DrawPolylineStruct& p = c.Polyline(static_cast<int>(i));
    const int n = p.Count();
    if (!IsWire(p) || n < 2) continue;
    for (int k = 0; k < n; ++k) {
      const PlacedPoint e = PointOf(p.points[k]);
      c.grid.Around(e, 0, [&](const Piece& piece) {
        if (piece.pin || !piece.Inside(e) || c.join.net[piece.owner] == c.join.net[i]) return;
        Add(out, CheckCode::kUnjoinedTee, e,
            std::string(k == 0 || k == n - 1 ? "wire end" : "wire corner") +
                " on the middle of another wire without a dot: not joined",
            {&p, &c.Polyline(piece.owner)});
      });
    }
  }
}

void CheckUnjoinedPin(const CheckContext& c, Findings& out) {
  // A wire's point on the middle of a pin.
  for (size_t i = 0; i < c.join.polylines.size(); ++i) {
    const DrawPolylineStruct& p = c.Polyline(static_cast<int>(i));
    if (!IsWire(p) || p.Count() < 2) continue;
    for (const DrawPoint& point : p.points) {
      const PlacedPoint e = PointOf(point);
      c.grid.Around(e, 0, [&](const Piece& piece) {
        if (!piece.pin || !piece.Inside(e) || c.PinJoins(piece.owner, c.join.net[i])) return;
        Add(out, CheckCode::kUnjoinedPin, e,
            "wire end on the middle of " + c.PinText(piece.owner) + " without a dot: not joined",
            {&p, &c.ItemOfPin(piece.owner)}, c.join.pins[piece.owner].number);
      });
    }
  }
  // A pin's outer end on the middle of a wire.
  for (size_t pin = 0; pin < c.join.pins.size(); ++pin) {
    const PlacedPoint o = c.join.pins[pin].outer;
    c.grid.Around(o, 0, [&](const Piece& piece) {
      if (piece.pin || !piece.Inside(o) || c.PinJoins(static_cast<int>(pin), c.join.net[piece.owner])) return;
      Add(out, CheckCode::kUnjoinedPin, o,
          "end of " + c.PinText(static_cast<int>(pin)) + " on the middle of a wire without a dot: not joined",
          {&c.ItemOfPin(static_cast<int>(pin)), &c.Polyline(piece.owner)}, c.join.pins[pin].number);
    });
  }
}

void CheckUnjoinedCross(const CheckContext& c, Findings& out) {
  // A wire that crosses another one within the snap step of its own end,
  // an end that joins nothing: drawn a step too far, it looks like a
  // junction.  An end that joins a pin, a wire or a dot was drawn where it
  // is meant to be, and a crossing beside it is a plain crossing.
  for (size_t i = 0; i < c.join.polylines.size(); ++i) {
    const DrawPolylineStruct& p = c.Polyline(static_cast<int>(i));
    const int n = p.Count();
    if (!IsWire(p) || n < 2) continue;
    for (int end : {0, n - 1}) {
      if (c.EndTouches(static_cast<int>(i), end)) continue;
      const int inner = end == 0 ? 1 : n - 2;
      const Piece own{PointOf(p.points[end]), PointOf(p.points[inner]), static_cast<int>(i), false, 0};
      const PlacedPoint e = PointOf(p.points[end]);
      c.grid.Around(e, c.snap, [&](const Piece& piece) {
        PlacedPoint k;
        if (piece.pin || c.join.net[piece.owner] == c.join.net[i] || !Crossing(own, piece, &k)) return;
        const int from_end = std::abs(k.x - e.x) + std::abs(k.y - e.y);
        if (from_end > c.snap || !own.Inside(k) || !piece.Inside(k) || c.WirePointAt(k)) return;
        Add(out, CheckCode::kUnjoinedCross, k,
            "wire crosses another wire " + std::to_string(from_end) + " units from its end without a dot: not joined",
            {&p, &c.Polyline(piece.owner)});
      });
    }
  }
  // A wire that crosses a pin.
  for (size_t pin = 0; pin < c.join.pins.size(); ++pin) {
    const PlacedPinStruct& placed = c.join.pins[pin];
    const Piece own{placed.body, placed.outer, static_cast<int>(pin), true, 0};
    if (std::abs(placed.outer.x - placed.body.x) + std::abs(placed.outer.y - placed.body.y) > kLongestPin) continue;
    c.grid.Around(std::min(placed.body.x, placed.outer.x), std::min(placed.body.y, placed.outer.y),
                  std::max(placed.body.x, placed.outer.x), std::max(placed.body.y, placed.outer.y),
                  [&](const Piece& piece) {
                    PlacedPoint k;
                    if (piece.pin || !Crossing(own, piece, &k) || !own.Inside(k) || !piece.Inside(k)) return;
                    if (c.PinJoins(static_cast<int>(pin), c.join.net[piece.owner]) || c.WirePointAt(k)) return;
                    Add(out, CheckCode::kUnjoinedCross, k,
                        "wire crosses " + c.PinText(static_cast<int>(pin)) + " without a dot: not joined",
                        {&c.Polyline(piece.owner), &c.ItemOfPin(static_cast<int>(pin))}, placed.number);
                  });
  }
}

// Dots, each place once.
std::vector<const DrawConnectionStruct*> DotsOf(const DrawGenericStruct* objects) {
  std::vector<const DrawConnectionStruct*> dots;
  for (const DrawGenericStruct* o = objects; o; o = o->next)
    if (o->kind == kKindConnection) dots.push_back(static_cast<const DrawConnectionStruct*>(o));
  auto place = [](const DrawConnectionStruct* d) { return std::make_pair(d->x, d->y); };
  std::stable_sort(dots.begin(), dots.end(), [&](auto* a, auto* b) { return place(a) < place(b); });
  dots.erase(std::unique(dots.begin(), dots.end(), [&](auto* a, auto* b) { return place(a) == place(b); }),
             dots.end());
  return dots;
}

void CheckDots(const CheckContext& c, Findings& out) {
  std::vector<std::pair<bool, int>> near, on;  // (pin, owner) of the pieces at a dot
  for (const DrawConnectionStruct* dot : DotsOf(c.objects)) {
    const PlacedPoint d{dot->x, dot->y};
    near.clear();
    on.clear();
    c.grid.Around(d, c.snap, [&](const Piece& piece) {
      if (!piece.Near(d, c.snap)) return;
      near.emplace_back(piece.pin, piece.owner);
      if (piece.Contains(d)) on.emplace_back(piece.pin, piece.owner);
    });
    for (auto* v : {&near, &on}) {
      std::sort(v->begin(), v->end());
      v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    if (near.size() < 2)
      Add(out, CheckCode::kDotAlone, d, "connection dot joins nothing", {dot});
    else if (on.size() < 2)
      Add(out, CheckCode::kDotOff, d, "connection dot stands off the wires it joins", {dot});
  }
}

void CheckPinNear(const CheckContext& c, Findings& out) {
  for (size_t pin = 0; pin < c.join.pins.size(); ++pin) {
    if (c.pin_joined[pin]) continue;
    const PlacedPoint o = c.join.pins[pin].outer;
    int best = c.snap + 1;
    const DrawPolylineStruct* wire = nullptr;
    c.grid.Around(o, c.snap, [&](const Piece& piece) {
      if (piece.pin) return;
      const int d = piece.Distance(o);
      if (d < best) {
        best = d;
        wire = &c.Polyline(piece.owner);
      }
    });
    if (!wire || best == 0) continue;
    Add(out, CheckCode::kPinNear, o,
        "end of " + c.PinText(static_cast<int>(pin)) + " is " + std::to_string(best) + " units from a wire: not joined",
        {&c.ItemOfPin(static_cast<int>(pin)), wire}, c.join.pins[pin].number);
  }
}

// Two parts placed pin end to pin end: the net list joins pins only
// through wires, so pins that touch are not joined unless wires join them.
// Pins of one part that touch are the library's doing and not reported.
void CheckPinTouch(const CheckContext& c, Findings& out) {
  std::vector<std::vector<int>> nets(c.join.pins.size());
  for (const auto& [net, pin] : c.join.pin_nets) nets[pin].push_back(net);
  auto share_net = [&](int a, int b) {
    for (int net : nets[a])
      if (std::find(nets[b].begin(), nets[b].end(), net) != nets[b].end()) return true;
    return false;
  };
  // Each pin's end gives one finding at most, with the first pin it
  // touches, so that parts stacked on one place give a line each.
  for (size_t a = 0; a < c.join.pins.size(); ++a) {
    const PlacedPoint o = c.join.pins[a].outer;
    int touched = -1;
    c.grid.Around(o, 0, [&](const Piece& piece) {
      const int b = piece.owner;
      if (!piece.pin || (touched >= 0 && touched < b) || !piece.Contains(o)) return;
      if (c.join.pin_item[b] == c.join.pin_item[a]) return;
      // Two outer ends at one place are one finding, made from the first pin.
      if (c.join.pins[b].outer == o && b < static_cast<int>(a)) return;
      if (share_net(static_cast<int>(a), b)) return;
      touched = b;
    });
    if (touched < 0) continue;
    Add(out, CheckCode::kPinTouch, o,
        "end of " + c.PinText(static_cast<int>(a)) + " touches " + c.PinText(touched) + " without a wire: not joined",
        {&c.ItemOfPin(static_cast<int>(a)), &c.ItemOfPin(touched)}, c.join.pins[a].number);
  }
}

void CheckSinglePin(const CheckContext& c, Findings& out) {
  std::vector<char> has_wire(c.join.polylines.size(), 0);
  for (size_t i = 0; i < c.join.polylines.size(); ++i)
    if (IsWire(c.Polyline(static_cast<int>(i)))) has_wire[c.join.net[i]] = 1;
  const auto& pairs = c.join.pin_nets;
  for (size_t i = 0; i < pairs.size();) {
    size_t j = i;
    while (j < pairs.size() && pairs[j].first == pairs[i].first) ++j;
    if (j - i == 1 && has_wire[pairs[i].first]) {
      const int pin = pairs[i].second;
      Add(out, CheckCode::kSinglePin, c.join.pins[pin].outer,
          c.PinText(pin) + " is the only pin on its net", {&c.ItemOfPin(pin), &c.Polyline(pairs[i].first)},
          c.join.pins[pin].number);
    }
    i = j;
  }
}

void CheckPartOpen(const CheckContext& c, Findings& out) {
  std::vector<int> pins(c.join.items.size(), 0), joined(c.join.items.size(), 0);
  for (size_t pin = 0; pin < c.join.pins.size(); ++pin) {
    ++pins[c.join.pin_item[pin]];
    joined[c.join.pin_item[pin]] += c.pin_joined[pin];
  }
  for (size_t i = 0; i < c.join.items.size(); ++i) {
    if (pins[i] == 0 || joined[i] > 0) continue;
    const DrawLibItemStruct& item = *c.join.items[i];
    Add(out, CheckCode::kPartOpen, PositionOf(item), "every pin of " + CheckContext::PartText(item) + " is open",
        {&item});
  }
}

// A part name without its unit suffix " (N)".
std::string NameBase(const std::string& name) {
  const size_t open = name.rfind(" (");
  if (open == std::string::npos || name.back() != ')' || open + 3 > name.size() - 1) return name;
  for (size_t i = open + 2; i + 1 < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return name;
  return name.substr(0, open);
}

// The library that holds `part`, or null.
const LibraryStruct* LibraryOf(const LibraryList& libraries, const LibraryEntryStruct* part) {
  for (const LibraryStruct* library = libraries.head; library; library = library->next)
    if (PartTreeFind(library->index, *part) == part) return library;
  return nullptr;
}

// What decides whether two items of one part name (without its unit
// suffix) are pieces of one part: items of one family are one part when
// their pieces differ.  A family is one definition, or the definitions of
// one library that are units of one part split into several definitions
// (one "#UNITOF" name); a piece is the definition and, for a multi-unit
// chip, the unit.  So the same unit twice, a unit suffix on a part without
// units and two different chips are the name used twice.  An item whose
// chip is in no library is taken by its chip name and unit, with the
// benefit of the doubt.
struct PartIdentity {
  std::tuple<const void*, std::string> family;
  std::tuple<const void*, std::string, int> piece;
};

PartIdentity IdentityOf(const CheckContext& c, int i) {
  const DrawLibItemStruct& item = *c.join.items[i];
  const LibraryEntryStruct* part = c.join.parts[i];
  if (!part) return {{nullptr, item.chip_name}, {nullptr, item.chip_name, item.unit}};
  const int unit = part->unit_count > 1 ? item.unit : 0;
  if (part->unit_of.empty()) return {{part, ""}, {part, "", unit}};
  return {{LibraryOf(c.libraries, part), part->unit_of}, {part, "", unit}};
}

void CheckNameTwice(const CheckContext& c, Findings& out) {
  std::vector<std::pair<std::string, int>> named;  // (name without unit suffix, item)
  for (size_t i = 0; i < c.join.items.size(); ++i)
    if (!c.join.items[i]->part_name.empty())
      named.emplace_back(NameBase(c.join.items[i]->part_name), static_cast<int>(i));
  // By name, each group in position order.
  std::stable_sort(named.begin(), named.end(), [&](const auto& a, const auto& b) {
    const DrawLibItemStruct &x = *c.join.items[a.second], &y = *c.join.items[b.second];
    return std::tie(a.first, x.y, x.x) < std::tie(b.first, y.y, y.x);
  });
  std::vector<PartIdentity> identity;
  std::map<std::tuple<const void*, std::string, int>, size_t> first_of_piece;
  for (size_t group = 0; group < named.size();) {
    size_t end = group;
    while (end < named.size() && named[end].first == named[group].first) ++end;
    if (end - group == 1) {
      group = end;
      continue;
    }
    identity.clear();
    first_of_piece.clear();
    for (size_t i = group; i < end; ++i) identity.push_back(IdentityOf(c, named[i].second));
    // Each part against the first before it that it cannot share the name
    // with: the first of another family, or the first of the same piece.
    size_t other_family = end;  // the first whose family differs from the group's first
    for (size_t i = group; i < end; ++i) {
      const PartIdentity& me = identity[i - group];
      size_t clash = end;
      if (me.family != identity[0].family) clash = group;
      else if (other_family < i) clash = other_family;
      const auto [piece, first] = first_of_piece.emplace(me.piece, i);
      if (!first) clash = std::min(clash, piece->second);
      if (other_family == end && me.family != identity[0].family) other_family = i;
      if (clash == end) continue;
      const DrawLibItemStruct& a = *c.join.items[named[clash].second];
      const DrawLibItemStruct& b = *c.join.items[named[i].second];
      const std::string as = a.part_name == b.part_name ? "" : ", as " + a.part_name + ",";
      Add(out, CheckCode::kNameTwice, PositionOf(b),
          "part name " + b.part_name + " also used" + as + " by the part at " + std::to_string(a.x) + "," +
              std::to_string(a.y),
          {&b, &a});
    }
    group = end;
  }
}

void CheckNameUnset(const CheckContext& c, Findings& out) {
  for (size_t i = 0; i < c.join.items.size(); ++i) {
    const DrawLibItemStruct& item = *c.join.items[i];
    if (item.part_name.empty()) continue;
    const std::string base = NameBase(item.part_name);
    const LibraryEntryStruct* part = c.join.parts[i];
    const bool bare = part && !part->prefix.empty() && base == part->prefix;
    if (base.empty() || (base.back() != '?' && !bare)) continue;
    Add(out, CheckCode::kNameUnset, PositionOf(item), "part name " + item.part_name + " has no number", {&item});
  }
}

void CheckPartMissing(const CheckContext& c, Findings& out) {
  for (size_t i = 0; i < c.join.items.size(); ++i) {
    if (c.join.parts[i]) continue;
    const DrawLibItemStruct& item = *c.join.items[i];
    std::string message = "chip \"" + item.chip_name + "\"";
    if (!item.part_name.empty()) message += " of " + item.part_name;
    Add(out, CheckCode::kPartMissing, PositionOf(item), message + " is in no loaded library", {&item});
  }
}

// Net names, as the net lists for other programs give them (circuit.h):
// a net that gets two names keeps the first, and nets of one name become
// one there, while the classic net list keeps them apart.
void CheckNetNames(const CheckContext& c, Findings& out) {
  // Names come from NetNam texts and from symbols: nothing to do without either.
  bool any = !c.join.items.empty();
  for (const DrawGenericStruct* o = c.objects; o && !any; o = o->next)
    any = o->kind == kKindText && static_cast<const DrawTextStruct*>(o)->layer == kLayerNetNam;
  if (!any) return;
  // On the nets the check has joined already (a copy: the other checks read them too).
  const CircuitStruct circuit = BuildCircuit(NetsOfJoin(c.join), c.objects, c.libraries, c.snap);
  std::map<int, const CircuitNamingStruct*> first_of_net;
  std::map<std::string, const CircuitNamingStruct*> first_text_of_name;
  for (const CircuitNamingStruct& naming : circuit.namings) {
    auto [net, new_net] = first_of_net.emplace(naming.group, &naming);
    if (!new_net && net->second->name != naming.name)
      Add(out, CheckCode::kNetNamedTwice, naming.at,
          "net named \"" + net->second->name + "\" is also named \"" + naming.name + "\"; \"" + net->second->name +
              "\" is kept",
          {naming.object, net->second->object});
    if (!naming.by_text) continue;
    auto [name, new_name] = first_text_of_name.emplace(naming.name, &naming);
    if (!new_name && name->second->group != naming.group)
      Add(out, CheckCode::kNameSplit, naming.at,
          "net name \"" + naming.name + "\" is also on the net at " + std::to_string(name->second->group_at.x) + "," +
              std::to_string(name->second->group_at.y) + ", which no wire joins: one net by name only",
          {naming.object, name->second->object});
  }
}

// ---- The tables ----

struct CodeRow {
  CheckCode code;
  const char* text;
};

constexpr CodeRow kCodes[] = {
    {CheckCode::kDangling, "DANGLE"},     {CheckCode::kUnjoinedTee, "TEE"},   {CheckCode::kUnjoinedPin, "PINMID"},
    {CheckCode::kUnjoinedCross, "CROSS"}, {CheckCode::kDotAlone, "DOTLONE"},  {CheckCode::kDotOff, "DOTOFF"},
    {CheckCode::kPinNear, "PINNEAR"},     {CheckCode::kSinglePin, "ONEPIN"},  {CheckCode::kPartOpen, "OPEN"},
    {CheckCode::kNameTwice, "DUPNAME"},   {CheckCode::kNameUnset, "NONUM"},   {CheckCode::kPartMissing, "NOPART"},
    {CheckCode::kNetNamedTwice, "NETNAMES"}, {CheckCode::kNameSplit, "NAMESPLIT"},
    {CheckCode::kPartTwice, "TWOLIBS"},      {CheckCode::kPinTouch, "PINTOUCH"},
};

using CheckFunction = void (*)(const CheckContext&, Findings&);

constexpr CheckFunction kChecks[] = {
    CheckDangling, CheckUnjoinedTee, CheckUnjoinedPin, CheckUnjoinedCross, CheckDots,     CheckPinNear,
    CheckSinglePin, CheckPartOpen,   CheckNameTwice,   CheckNameUnset,     CheckPartMissing, CheckNetNames,
    CheckPinTouch,
};

}  // namespace

const char* CheckCodeText(CheckCode code) {
  for (const CodeRow& row : kCodes)
    if (row.code == code) return row.text;
  return "?";
}

std::vector<CheckFindingStruct> CheckDrawing(const DrawGenericStruct* objects, const LibraryList& libraries,
                                             int snap) {
  const CheckContext context(objects, libraries, snap);
  Findings out;
  for (CheckFunction check : kChecks) check(context, out);
  AddPartBindingFindings(objects, out);
  auto key = [](const CheckFindingStruct& f) { return std::tie(f.y, f.x, f.code, f.message); };
  std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
  out.erase(std::unique(out.begin(), out.end(), [&](const auto& a, const auto& b) { return key(a) == key(b); }),
            out.end());
  return out;
}

std::string FormatFinding(const std::string& file, const CheckFindingStruct& finding) {
  return file + ":" + std::to_string(finding.x) + ":" + std::to_string(finding.y) + ": " +
         CheckCodeText(finding.code) + ": " + finding.message;
}
