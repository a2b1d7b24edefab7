// The checks that know what pins are for: pins left open, no-connect
// marks, the pin types that meet on a net, and net names that name
// nothing or join nothing.
#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "schematic/check_context.h"

namespace check_detail {

namespace {

std::string TypedPinText(const CheckContext& c, int pin) {
  const std::string_view word = PinTypeWord(c.TypeOf(pin));
  return (word.empty() ? std::string() : std::string(word) + " ") + c.PinText(pin);
}

// The pin's type as the conflict table reads it: a pin of no type is passive.
PinType Effective(PinType type) { return type == PinType::kUnknown ? PinType::kPassive : type; }

bool Drives(PinType type) {
  switch (Effective(type)) {
    case PinType::kInput:
    case PinType::kPowerIn:
    case PinType::kNoConnect:
      return false;
    default:
      return true;
  }
}

bool IsOutput(PinType t) { return t == PinType::kOutput || t == PinType::kPowerOut; }

}  // namespace

void CheckOpenPins(const CheckContext& c, Findings& out) {
  // A part whose every pin is open is told once, by OPEN.
  std::vector<int> joined(c.join.items.size(), 0);
  for (size_t p = 0; p < c.join.pins.size(); ++p) joined[c.join.pin_item[p]] += !c.pin_open[p];
  for (size_t p = 0; p < c.join.pins.size(); ++p) {
    const int pin = static_cast<int>(p);
    const DrawLibItemStruct& item = c.ItemOfPin(pin);
    if (c.pin_marked[p] && !c.pin_open[p]) {
      Add(out, CheckCode::kMarkJoined, c.join.pins[p].outer,
          c.PinText(pin) + " carries a no-connect mark but is connected", {&item}, c.join.pins[p].number);
      continue;
    }
    if (!c.pin_open[p] || c.pin_marked[p] || c.TypeOf(pin) == PinType::kNoConnect) continue;
    if (joined[c.join.pin_item[p]] == 0) continue;
    Add(out, CheckCode::kPinOpen, c.join.pins[p].outer, c.PinText(pin) + " is not connected", {&item},
        c.join.pins[p].number);
  }
}

void CheckPinTypes(const CheckContext& c, Findings& out) {
  if (!c.has_circuit) return;
  const CircuitStruct& circuit = c.circuit;
  // The pins of each net, each pin of a part once (a supply pin drawn in
  // two units is one pin), in position order.
  std::vector<std::tuple<int, int, int, int, int>> members;  // (net, y, x, part, pin)
  std::set<std::tuple<int, int, const LibraryEntryStruct*, int>> seen;  // (net, part, definition, number)
  for (size_t p = 0; p < c.join.pins.size(); ++p) {
    const int net = circuit.net_of_pin[p];
    if (net < 0) continue;
    const int part = circuit.part_of_item[c.join.pin_item[p]];
    if (!seen.emplace(net, part, c.join.parts[c.join.pin_item[p]], c.join.pins[p].number).second) continue;
    const PlacedPoint o = c.join.pins[p].outer;
    members.emplace_back(net, o.y, o.x, part, static_cast<int>(p));
  }
  std::sort(members.begin(), members.end());

  for (size_t i = 0; i < members.size();) {
    size_t j = i;
    while (j < members.size() && std::get<0>(members[j]) == std::get<0>(members[i])) ++j;
    // By type: the first two pins of each (a flag, which only says that
    // the net is fed, takes part in no conflict).
    std::array<std::vector<int>, kPinTypeCount> of_type;
    bool driven = false, powered = false;
    int inputs = 0, power_input = -1;
    for (size_t k = i; k < j; ++k) {
      const int pin = std::get<4>(members[k]);
      const CircuitPartStruct& part = circuit.parts[std::get<3>(members[k])];
      const PinType type = c.TypeOf(pin);
      driven = driven || Drives(type);
      powered = powered || type == PinType::kPowerOut;
      inputs += type == PinType::kInput;
      if (type == PinType::kPowerIn && !part.power && power_input < 0) power_input = pin;
      if (part.power && type == PinType::kPowerOut) continue;
      std::vector<int>& list = of_type[static_cast<int>(Effective(type))];
      if (list.size() < 2) list.push_back(pin);
    }
    for (int a = 1; a < kPinTypeCount; ++a) {
      for (int b = a; b < kPinTypeCount; ++b) {
        const CheckSeverity severity = c.settings.conflict[a][b];
        if (severity == CheckSeverity::kOff || of_type[a].empty() || of_type[b].size() < (a == b ? 2u : 1u)) continue;
        int first = of_type[a][0], second = a == b ? of_type[b][1] : of_type[b][0];
        auto place = [&](int pin) { return std::make_pair(c.join.pins[pin].outer.y, c.join.pins[pin].outer.x); };
        if (place(second) < place(first)) std::swap(first, second);
        const PinType ta = static_cast<PinType>(a), tb = static_cast<PinType>(b);
        CheckCode code = CheckCode::kPinConflict;
        std::string message;
        if (IsOutput(ta) && IsOutput(tb) && ta == tb) {
          code = CheckCode::kTwoDrivers;
          message = "net driven by " + TypedPinText(c, first) + " and by " + TypedPinText(c, second);
        } else if (IsOutput(ta) && IsOutput(tb)) {
          code = CheckCode::kOutputOnPower;
          message = TypedPinText(c, first) + " and " + TypedPinText(c, second) + " drive one net";
        } else {
          message = TypedPinText(c, first) + " and " + TypedPinText(c, second) + " are on one net";
        }
        Add(out, code, c.join.pins[second].outer, message, {&c.ItemOfPin(second), &c.ItemOfPin(first)},
            c.join.pins[second].number);
        out.back().severity = severity;
        out.back().pins = {c.PinRef(first), c.PinRef(second)};
      }
    }
    if (!driven && inputs > 0 && j - i > 1) {
      const int pin = of_type[static_cast<int>(PinType::kInput)][0];
      Add(out, CheckCode::kNoDriver, c.join.pins[pin].outer,
          "input " + c.PinText(pin) + " is on a net that no output or other pin drives", {&c.ItemOfPin(pin)},
          c.join.pins[pin].number);
    }
    if (power_input >= 0 && !powered) {
      Add(out, CheckCode::kPowerUndriven, c.join.pins[power_input].outer,
          "power input " + c.PinText(power_input) + " is on a net with no power output and no power flag",
          {&c.ItemOfPin(power_input)}, c.join.pins[power_input].number);
    }
    i = j;
  }
}

void CheckNetNameTexts(const CheckContext& c, Findings& out) {
  if (!c.has_circuit) return;
  std::set<const DrawGenericStruct*> naming;
  std::map<std::string, std::set<int>> groups_of_name;
  for (const CircuitNamingStruct& n : c.circuit.namings) {
    naming.insert(n.object);
    groups_of_name[n.name].insert(n.group);
  }
  // Pins of each joined net (join.pin_nets is sorted by net).
  auto pins_of = [&](int net) {
    auto lo = std::lower_bound(c.join.pin_nets.begin(), c.join.pin_nets.end(), std::make_pair(net, -1));
    std::vector<int> pins;
    for (; lo != c.join.pin_nets.end() && lo->first == net; ++lo) pins.push_back(lo->second);
    return pins;
  };
  const int reach = 4 * c.snap;
  for (const DrawGenericStruct* o = c.objects; o; o = o->next) {
    if (o->kind != kKindText) continue;
    const auto& text = static_cast<const DrawTextStruct&>(*o);
    if (text.layer != kLayerNetNam || text.text.empty()) continue;
    const PlacedPoint at{text.x, text.y};
    if (!naming.count(o)) {
      // Names nothing: lost when it was meant for a wire a few steps off.
      int best = reach + 1;
      const DrawPolylineStruct* wire = nullptr;
      c.grid.Around(at, reach, [&](const Piece& piece) {
        if (piece.pin) return;
        const int d = piece.Distance(at);
        if (d < best) {
          best = d;
          wire = &c.Polyline(piece.owner);
        }
      });
      if (wire)
        Add(out, CheckCode::kNameOff, at,
            "net name \"" + text.text + "\" is " + std::to_string(best) + " units from a wire: it names no net",
            {&text, wire});
      continue;
    }
    // Names a net: a single label when nothing else carries its name and
    // its net reaches at most one pin.
    if (groups_of_name[text.text].size() > 1) continue;
    int polyline = -1;
    c.grid.Around(at, c.snap, [&](const Piece& piece) {
      if (!piece.pin && piece.Near(at, c.snap) && (polyline < 0 || piece.owner < polyline)) polyline = piece.owner;
    });
    if (polyline < 0) continue;
    const std::vector<int> pins = pins_of(c.join.net[polyline]);
    std::set<int> nets;
    for (int pin : pins) nets.insert(c.circuit.net_of_pin[pin]);
    size_t reached = 0;
    for (int net : nets) reached += net >= 0 ? c.circuit.nets[net].nodes.size() : 0;
    if (reached > 1) continue;
    std::string message = "net name \"" + text.text + "\" is on no other net: ";
    message += pins.empty() ? "its wire reaches no pin" : c.PinText(pins[0]) + " joins nothing by it";
    Add(out, CheckCode::kSingleLabel, at, message, {&text}, 0);
    if (!pins.empty()) out.back().pins = {c.PinRef(pins[0])};
  }
}

}  // namespace check_detail
