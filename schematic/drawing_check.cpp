#include "schematic/drawing_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "schematic/check_context.h"
#include "schematic/circuit.h"
#include "schematic/net_join.h"
#include "schematic/netlist.h"
#include "schematic/part_binding.h"
#include "schematic/part_geometry.h"
#include "schematic/part_tree.h"

namespace check_detail {

CheckContext::CheckContext(const DrawGenericStruct* o, const LibraryList& l, int s, const CheckSettingsStruct& set)
    : objects(o), libraries(l), snap(s), settings(set), join(o, s), pieces(PiecesOf(Joined(join, o, libraries, s))),
      grid(pieces) {
  pin_joined.assign(join.pins.size(), 0);
  for (const auto& [net, pin] : join.pin_nets) pin_joined[pin] = 1;
  // Names come from NetNam texts and from symbols: no circuit to build without either.
  std::vector<const DrawTextStruct*> names;
  for (const DrawGenericStruct* x = objects; x; x = x->next)
    if (x->kind == kKindText && static_cast<const DrawTextStruct*>(x)->layer == kLayerNetNam)
      names.push_back(static_cast<const DrawTextStruct*>(x));
  has_circuit = !join.items.empty() || !names.empty();
  // On the nets joined already (a copy: the checks read them too).
  if (has_circuit) circuit = BuildCircuit(NetsOfJoin(join), objects, libraries, snap);

  // A pin is open when no drawing of it joins a net: the supply pins that
  // every unit of a multi-unit chip shows are one pin, wired in any unit.
  pin_open.assign(join.pins.size(), 0);
  for (size_t p = 0; p < join.pins.size(); ++p) {
    if (pin_joined[p]) continue;
    pin_open[p] = 1;
    if (!has_circuit) continue;
    const CircuitPartStruct& part = circuit.parts[circuit.part_of_item[join.pin_item[p]]];
    const LibraryEntryStruct* entry = join.parts[join.pin_item[p]];
    const int number = join.pins[p].number;
    auto found = std::lower_bound(part.pins.begin(), part.pins.end(), std::make_pair(entry, number),
                                  [](const CircuitPinStruct& a, const std::pair<const LibraryEntryStruct*, int>& b) {
                                    return std::make_pair(a.entry, a.number) < b;
                                  });
    if (found != part.pins.end() && found->entry == entry && found->number == number && found->net >= 0)
      pin_open[p] = 0;
  }

  std::vector<std::pair<int, int>> marks;
  for (const DrawGenericStruct* x = objects; x; x = x->next)
    if (x->kind == kKindNoConnect)
      marks.emplace_back(static_cast<const DrawNoConnectStruct*>(x)->x, static_cast<const DrawNoConnectStruct*>(x)->y);
  std::sort(marks.begin(), marks.end());
  pin_marked.assign(join.pins.size(), 0);
  for (size_t p = 0; p < join.pins.size(); ++p)
    pin_marked[p] = std::binary_search(marks.begin(), marks.end(), std::make_pair(join.pins[p].outer.x, join.pins[p].outer.y));

  // A wire that a net name names is a stub that may end in nothing.
  polyline_named.assign(join.polylines.size(), 0);
  for (const DrawTextStruct* text : names) {
    if (text->text.empty()) continue;
    const PlacedPoint at{text->x, text->y};
    grid.Around(at, snap, [&](const Piece& piece) {
      if (!piece.pin && piece.Near(at, snap)) polyline_named[piece.owner] = 1;
    });
  }
}

}  // namespace check_detail

namespace {

using namespace check_detail;

// ---- The checks ----

void CheckDangling(const CheckContext& c, Findings& out) {
  for (size_t i = 0; i < c.join.polylines.size(); ++i) {
    const DrawPolylineStruct& p = c.Polyline(static_cast<int>(i));
    const int n = p.Count();
    // A bus ends where its last entry leaves it, and a net name's stub
    // where the name stands: neither end is meant to touch anything.
    if (!IsWire(p) || n < 2 || p.width == kBusWidth || p.layer == kLayerBus || c.polyline_named[i]) continue;
    for (int end : {0, n - 1}) {
      if (!c.EndTouches(static_cast<int>(i), end))
        Add(out, CheckCode::kDangling, PointOf(p.points[end]), "wire end touches nothing", {&p});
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
    const NetPinStruct& placed = c.join.pins[pin];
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
    // Both pins are involved: the one touched is named with its type too.
    out.back().pins = {c.PinRef(static_cast<int>(a)), c.PinRef(touched)};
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
    const int pin = pairs[i].second;
    // A net that a name joins to others with pins is not left alone by its
    // wires.  One whose names join it only to nets without pins is; when
    // its name is on no other net, the single label tells it instead
    // (DropSinglePinsToldByLabel).
    const int circuit_net = c.has_circuit ? c.circuit.net_of_pin[pin] : -1;
    const bool by_name = circuit_net >= 0 && c.circuit.nets[circuit_net].nodes.size() > 1;
    if (j - i == 1 && has_wire[pairs[i].first] && !by_name) {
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
    joined[c.join.pin_item[pin]] += !c.pin_open[pin];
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
  if (!c.has_circuit) return;
  const CircuitStruct& circuit = c.circuit;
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

// The pin a finding names by its lib item and number, for those checks
// that give only the number.
void NameFindingPins(const CheckContext& c, Findings& out) {
  std::unordered_map<const DrawGenericStruct*, int> first_pin;  // item -> its first pin's index
  for (size_t p = c.join.pins.size(); p-- > 0;) first_pin[c.join.items[c.join.pin_item[p]]] = static_cast<int>(p);
  for (CheckFindingStruct& f : out) {
    if (f.pin == 0 || !f.pins.empty()) continue;
    for (const DrawGenericStruct* o : f.objects) {
      auto found = first_pin.find(o);
      if (found == first_pin.end()) continue;
      for (size_t p = found->second; p < c.join.pins.size() && c.join.items[c.join.pin_item[p]] == o; ++p) {
        if (c.join.pins[p].number == f.pin) {
          f.pins.push_back(c.PinRef(static_cast<int>(p)));
          break;
        }
      }
      break;
    }
  }
}

// An open pin that another finding already names at its end (a wire a
// step away, a pin touching it, a wire on its middle) is told once, by the
// finding that says why.
void DropOpenPinsToldOtherwise(Findings& out) {
  std::vector<std::pair<int, int>> told;
  for (const CheckFindingStruct& f : out)
    if (f.code == CheckCode::kPinNear || f.code == CheckCode::kPinTouch || f.code == CheckCode::kUnjoinedPin)
      told.emplace_back(f.x, f.y);
  if (told.empty()) return;
  std::sort(told.begin(), told.end());
  out.erase(std::remove_if(out.begin(), out.end(),
                           [&](const CheckFindingStruct& f) {
                             return f.code == CheckCode::kPinOpen &&
                                    std::binary_search(told.begin(), told.end(), std::make_pair(f.x, f.y));
                           }),
            out.end());
}

// A pin alone on a net whose name is on no other net is told once, by the
// single label, which says why.
void DropSinglePinsToldByLabel(Findings& out) {
  std::vector<CheckPinStruct> told;
  for (const CheckFindingStruct& f : out)
    if (f.code == CheckCode::kSingleLabel) told.insert(told.end(), f.pins.begin(), f.pins.end());
  if (told.empty()) return;
  out.erase(std::remove_if(out.begin(), out.end(),
                           [&](const CheckFindingStruct& f) {
                             return f.code == CheckCode::kSinglePin && f.pins.size() == 1 &&
                                    std::find(told.begin(), told.end(), f.pins[0]) != told.end();
                           }),
            out.end());
}

using CheckFunction = void (*)(const CheckContext&, Findings&);

constexpr CheckFunction kChecks[] = {
    CheckDangling, CheckUnjoinedTee, CheckUnjoinedPin, CheckUnjoinedCross, CheckDots,     CheckPinNear,
    CheckSinglePin, CheckPartOpen,   CheckNameTwice,   CheckNameUnset,     CheckPartMissing, CheckNetNames,
    CheckPinTouch,  CheckOpenPins,   CheckPinTypes,    CheckNetNameTexts,
};

}  // namespace

std::vector<CheckFindingStruct> CheckDrawing(const DrawGenericStruct* objects, const LibraryList& libraries,
                                             int snap, const CheckSettingsStruct* settings) {
  const CheckSettingsStruct& chosen = settings ? *settings : DefaultCheckSettings();
  const CheckContext context(objects, libraries, snap, chosen);
  Findings out;
  for (CheckFunction check : kChecks) check(context, out);
  AddPartBindingFindings(objects, out);
  NameFindingPins(context, out);
  DropOpenPinsToldOtherwise(out);
  DropSinglePinsToldByLabel(out);
  // The pin conflicts carry the table's severity; every other code its own.
  for (CheckFindingStruct& f : out) {
    const CheckSeverity code = chosen.severity[static_cast<int>(f.code)];
    const bool by_table = f.code == CheckCode::kTwoDrivers || f.code == CheckCode::kOutputOnPower ||
                          f.code == CheckCode::kPinConflict;
    if (!by_table || code == CheckSeverity::kOff) f.severity = code;
  }
  auto key = [](const CheckFindingStruct& f) { return std::tie(f.y, f.x, f.code, f.message); };
  std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
  out.erase(std::unique(out.begin(), out.end(), [&](const auto& a, const auto& b) { return key(a) == key(b); }),
            out.end());
  return out;
}
