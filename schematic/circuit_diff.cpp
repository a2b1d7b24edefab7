#include "schematic/circuit_diff.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "schematic/fields.h"

namespace {

struct NaturalOrder {
  bool operator()(const std::string& a, const std::string& b) const { return NaturalLess(a, b); }
};

// One comparable part.
struct PartModel {
  std::string reference, chip, library, value, footprint;
  int x = 0, y = 0;
  std::vector<std::pair<std::string, int>> pins;  // (pad, net index or -1), sorted by pad, each pad once
};

struct NetModel {
  std::string name;  // empty: unnamed
  std::vector<std::string> pins;  // "REF.PAD" keys as the circuit has them
};

struct Model {
  std::map<std::string, PartModel, NaturalOrder> parts;  // by reference
  std::vector<NetModel> nets;
};

std::string Reason(const CircuitPartStruct& part, bool duplicate_reference) {
  if (part.reference.empty()) return "no reference";
  if (duplicate_reference) return "duplicate reference";
  return "no definition";
}

// The parts and their references left out of a circuit, and the
// references shared by more than one part.
void FindUncompared(const CircuitStruct& circuit, bool in_old, std::vector<CircuitUncomparedStruct>& uncompared,
                    std::set<std::string>& excluded) {
  std::set<std::string> duplicated;
  for (const CircuitPartStruct& part : circuit.parts)
    if (!part.power && part.duplicate) duplicated.insert(part.reference);
  for (const CircuitPartStruct& part : circuit.parts) {
    if (part.power) continue;
    const bool duplicate = duplicated.count(part.reference) != 0;
    if (part.entry != nullptr && !part.reference.empty() && !duplicate) continue;
    // A defined part without pins (a title block, a logo) has no electrical meaning.
    if (part.entry != nullptr && part.pins.empty()) continue;
    const std::string chip = part.item != nullptr ? part.item->chip_name : std::string();
    uncompared.push_back({part.reference, chip, Reason(part, duplicate), in_old});
    if (!part.reference.empty()) excluded.insert(part.reference);
  }
}

Model BuildModel(const CircuitStruct& circuit, const std::set<std::string>& excluded) {
  Model model;
  std::vector<int> net_of_circuit_net(circuit.nets.size(), -1);
  for (const CircuitPartStruct& part : circuit.parts) {
    if (part.power || part.entry == nullptr || part.reference.empty() || excluded.count(part.reference)) continue;
    PartModel m;
    m.reference = part.reference;
    m.chip = part.item->chip_name;
    m.library = part.library;
    m.value = FieldValue(*part.item, kFieldValue);
    m.footprint = FieldValue(*part.item, kFieldFootprint);
    m.x = part.item->x;
    m.y = part.item->y;
    std::map<std::string, int> pads;  // a pad shared by units counts once, on its first net
    for (const CircuitPinStruct& pin : part.pins) {
      auto [at, fresh] = pads.emplace(pin.pad, pin.net);
      if (!fresh && at->second < 0) at->second = pin.net;
    }
    for (auto& [pad, net] : pads) {
      int index = -1;
      if (net >= 0) {
        if (net_of_circuit_net[net] < 0) {
          net_of_circuit_net[net] = static_cast<int>(model.nets.size());
          NetModel n;
          if (circuit.nets[net].named) n.name = circuit.nets[net].name;
          model.nets.push_back(std::move(n));
        }
        index = net_of_circuit_net[net];
        model.nets[index].pins.push_back(part.reference + "." + pad);
      }
      m.pins.emplace_back(pad, index);
    }
    model.parts.emplace(m.reference, std::move(m));
  }
  return model;
}

// Net pairs of two models, the pins of the new one known by their keys
// in the old one (renamed parts).
struct Pairing {
  std::vector<int> new_of_old, old_of_new;  // partner or -1
  std::vector<std::string> old_label, new_label;
};

Pairing PairNets(const Model& old_model, const Model& new_model,
                 const std::unordered_map<std::string, std::string>& old_key_of_new) {
  Pairing pairing;
  pairing.new_of_old.assign(old_model.nets.size(), -1);
  pairing.old_of_new.assign(new_model.nets.size(), -1);
  std::map<std::string, int> old_by_name;
  for (size_t i = 0; i < old_model.nets.size(); ++i)
    if (!old_model.nets[i].name.empty()) old_by_name.emplace(old_model.nets[i].name, static_cast<int>(i));
  for (size_t j = 0; j < new_model.nets.size(); ++j) {
    const std::string& name = new_model.nets[j].name;
    if (name.empty()) continue;
    auto it = old_by_name.find(name);
    if (it == old_by_name.end() || pairing.new_of_old[it->second] >= 0) continue;
    pairing.new_of_old[it->second] = static_cast<int>(j);
    pairing.old_of_new[j] = it->second;
  }
  // Shared pins of each pair of nets: how many, and the smallest.
  std::unordered_map<std::string, int> old_net_of_pin;
  for (size_t i = 0; i < old_model.nets.size(); ++i)
    for (const std::string& pin : old_model.nets[i].pins) old_net_of_pin[pin] = static_cast<int>(i);
  std::map<std::pair<int, int>, std::pair<int, std::string>> shared;
  for (size_t j = 0; j < new_model.nets.size(); ++j) {
    for (const std::string& new_key : new_model.nets[j].pins) {
      auto renamed = old_key_of_new.find(new_key);
      const std::string& key = renamed == old_key_of_new.end() ? new_key : renamed->second;
      auto it = old_net_of_pin.find(key);
      if (it == old_net_of_pin.end()) continue;
      auto [entry, fresh] = shared.try_emplace({it->second, static_cast<int>(j)}, 0, key);
      ++entry->second.first;
      if (!fresh && NaturalLess(key, entry->second.second)) entry->second.second = key;
    }
  }
  std::vector<std::tuple<int, std::string, int, int>> candidates;  // (-count, smallest pin, old, new)
  candidates.reserve(shared.size());
  for (const auto& [nets, count_pin] : shared)
    candidates.emplace_back(-count_pin.first, count_pin.second, nets.first, nets.second);
  std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
    return NaturalLess(std::get<1>(a), std::get<1>(b));
  });
  pairing.old_label.resize(old_model.nets.size());
  pairing.new_label.resize(new_model.nets.size());
  for (const auto& [count, pin, i, j] : candidates) {
    if (pairing.new_of_old[i] >= 0 || pairing.old_of_new[j] >= 0) continue;
    pairing.new_of_old[i] = j;
    pairing.old_of_new[j] = i;
    pairing.old_label[i] = pairing.new_label[j] = "(" + pin + ")";
  }
  // Pairs by name share no pin perhaps; they are labelled by their name.
  auto label = [](const NetModel& net, std::string& text) {
    if (!net.name.empty()) {
      text = QuoteCircuitName(net.name);
    } else if (text.empty()) {
      std::string smallest = net.pins.front();
      for (const std::string& pin : net.pins)
        if (NaturalLess(pin, smallest)) smallest = pin;
      text = "(" + smallest + ")";
    }
  };
  for (size_t i = 0; i < old_model.nets.size(); ++i) label(old_model.nets[i], pairing.old_label[i]);
  for (size_t j = 0; j < new_model.nets.size(); ++j) label(new_model.nets[j], pairing.new_label[j]);
  return pairing;
}

// Renamed parts: old reference by new reference.
std::map<std::string, std::string> FindRenamed(const Model& old_model, const Model& new_model,
                                               const Pairing& pairing) {
  std::map<std::string, std::string> renamed;
  std::set<std::string> taken;
  for (const auto& [old_reference, old_part] : old_model.parts) {
    if (new_model.parts.count(old_reference)) continue;
    for (const auto& [new_reference, new_part] : new_model.parts) {
      if (old_model.parts.count(new_reference) || taken.count(new_reference)) continue;
      if (new_part.chip != old_part.chip || new_part.library != old_part.library) continue;
      if (new_part.pins.size() != old_part.pins.size()) continue;
      bool same = true, connected = false;
      for (size_t k = 0; k < old_part.pins.size() && same; ++k) {
        const auto& [old_pad, old_net] = old_part.pins[k];
        const auto& [new_pad, new_net] = new_part.pins[k];
        if (old_pad != new_pad) same = false;
        else if (old_net < 0 || new_net < 0) same = old_net == new_net;
        else same = pairing.new_of_old[old_net] == new_net, connected = true;
      }
      if (!same) continue;
      if (!connected && (old_part.x != new_part.x || old_part.y != new_part.y)) continue;
      renamed.emplace(new_reference, old_reference);
      taken.insert(new_reference);
      break;
    }
  }
  return renamed;
}

int KindRank(CircuitChangeKind kind) { return static_cast<int>(kind); }

}  // namespace

std::string QuoteCircuitName(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

CircuitDiffStruct DiffCircuits(const CircuitStruct& old_circuit, const CircuitStruct& new_circuit) {
  CircuitDiffStruct diff;
  std::set<std::string> excluded;
  FindUncompared(old_circuit, true, diff.uncompared, excluded);
  FindUncompared(new_circuit, false, diff.uncompared, excluded);
  const Model old_model = BuildModel(old_circuit, excluded);
  const Model new_model = BuildModel(new_circuit, excluded);

  // Renamed parts are found on the nets paired by the other parts' pins;
  // the nets are then paired again with the renamed parts' pins too.
  const Pairing first = PairNets(old_model, new_model, {});
  const std::map<std::string, std::string> renamed = FindRenamed(old_model, new_model, first);
  std::unordered_map<std::string, std::string> old_key_of_new;
  for (const auto& [new_reference, old_reference] : renamed)
    for (const auto& [pad, net] : new_model.parts.at(new_reference).pins)
      old_key_of_new[new_reference + "." + pad] = old_reference + "." + pad;
  const Pairing pairing = renamed.empty() ? first : PairNets(old_model, new_model, old_key_of_new);

  auto add = [&](CircuitChangeKind kind, std::string subject, std::string from, std::string to) {
    diff.changes.push_back({kind, std::move(subject), std::move(from), std::move(to)});
  };
  std::set<std::string> renamed_old;
  for (const auto& [new_reference, old_reference] : renamed) renamed_old.insert(old_reference);

  // Parts, and the pins of parts removed or added.
  for (const auto& [reference, part] : old_model.parts) {
    if (new_model.parts.count(reference) || renamed_old.count(reference)) continue;
    add(CircuitChangeKind::kPartRemoved, reference, part.chip, QuoteCircuitName(part.value));
    for (const auto& [pad, net] : part.pins)
      if (net >= 0) add(CircuitChangeKind::kPinMoved, reference + "." + pad, pairing.old_label[net], "-");
  }
  for (const auto& [reference, part] : new_model.parts) {
    auto was = renamed.find(reference);
    const std::string& old_reference = was == renamed.end() ? reference : was->second;
    auto old_part = old_model.parts.find(old_reference);
    if (old_part == old_model.parts.end()) {
      add(CircuitChangeKind::kPartAdded, reference, part.chip, QuoteCircuitName(part.value));
      for (const auto& [pad, net] : part.pins)
        if (net >= 0) add(CircuitChangeKind::kPinMoved, reference + "." + pad, "-", pairing.new_label[net]);
      continue;
    }
    const PartModel& before = old_part->second;
    if (was != renamed.end()) add(CircuitChangeKind::kPartRenamed, reference, old_reference, reference);
    if (before.value != part.value)
      add(CircuitChangeKind::kValue, reference, QuoteCircuitName(before.value), QuoteCircuitName(part.value));
    if (before.footprint != part.footprint)
      add(CircuitChangeKind::kFootprint, reference, QuoteCircuitName(before.footprint),
          QuoteCircuitName(part.footprint));
    // Pins by pad: both sorted.
    std::map<std::string, int> old_pins(before.pins.begin(), before.pins.end());
    std::map<std::string, int> new_pins(part.pins.begin(), part.pins.end());
    std::set<std::string> pads;
    for (const auto& [pad, net] : old_pins) pads.insert(pad);
    for (const auto& [pad, net] : new_pins) pads.insert(pad);
    for (const std::string& pad : pads) {
      auto o = old_pins.find(pad);
      auto n = new_pins.find(pad);
      const int old_net = o == old_pins.end() ? -1 : o->second;
      const int new_net = n == new_pins.end() ? -1 : n->second;
      if (old_net < 0 && new_net < 0) continue;
      if (old_net >= 0 && new_net >= 0 && pairing.new_of_old[old_net] == new_net) continue;
      add(CircuitChangeKind::kPinMoved, reference + "." + pad, old_net < 0 ? "-" : pairing.old_label[old_net],
          new_net < 0 ? "-" : pairing.new_label[new_net]);
    }
  }
  // Nets paired under another label.
  for (size_t i = 0; i < old_model.nets.size(); ++i) {
    const int j = pairing.new_of_old[i];
    if (j >= 0 && pairing.old_label[i] != pairing.new_label[j])
      add(CircuitChangeKind::kNetRenamed, "", pairing.old_label[i], pairing.new_label[j]);
  }
  std::sort(diff.changes.begin(), diff.changes.end(), [](const CircuitChangeStruct& a, const CircuitChangeStruct& b) {
    if (a.kind != b.kind) return KindRank(a.kind) < KindRank(b.kind);
    if (a.subject != b.subject) return NaturalLess(a.subject, b.subject);
    if (a.from != b.from) return NaturalLess(a.from, b.from);
    return NaturalLess(a.to, b.to);
  });
  return diff;
}

std::string FormatCircuitChange(const CircuitChangeStruct& change) {
  switch (change.kind) {
    case CircuitChangeKind::kPartRemoved: return "removed " + change.subject + " " + change.from + " " + change.to;
    case CircuitChangeKind::kPartAdded: return "added " + change.subject + " " + change.from + " " + change.to;
    case CircuitChangeKind::kPartRenamed: return "renamed " + change.from + " -> " + change.to;
    case CircuitChangeKind::kValue: return "value " + change.subject + " " + change.from + " -> " + change.to;
    case CircuitChangeKind::kFootprint:
      return "footprint " + change.subject + " " + change.from + " -> " + change.to;
    case CircuitChangeKind::kNetRenamed: return "net " + change.from + " -> " + change.to;
    case CircuitChangeKind::kPinMoved: return "pin " + change.subject + " " + change.from + " -> " + change.to;
  }
  return {};
}

std::string FormatCircuitUncompared(const CircuitUncomparedStruct& part) {
  return std::string("uncompared ") + (part.in_old ? "old " : "new ") +
         (part.reference.empty() ? "-" : part.reference) + " " + (part.chip.empty() ? "-" : part.chip) + ": " +
         part.reason;
}
