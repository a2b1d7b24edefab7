#include "schematic/circuit_diff.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "schematic/fields.h"

namespace {

// One pin of a model: its part (index into Model::parts) and its place in
// that part's pins.
struct PinRef {
  int part = 0, pin = 0;
};

// One comparable part.  Its chip, library and pad texts are kept once
// each in its side's table of names (TextTable).
struct PartModel {
  std::string reference;
  const std::string* chip = nullptr;
  const std::string* library = nullptr;
  std::string value, footprint;
  int x = 0, y = 0;
  std::vector<std::pair<const std::string*, int>> pins;  // (pad, net index or -1), sorted by pad, each pad once
};

struct NetModel {
  std::string name;           // empty: unnamed
  std::vector<PinRef> pins;   // its pins, "REF.PAD" as the circuit has them
};

struct Model {
  std::vector<PartModel> parts;  // in natural order of reference, each reference once
  std::vector<NetModel> nets;

  // A pin's key, "REF.PAD".
  std::string Key(PinRef pin) const {
    const PartModel& part = parts[pin.part];
    return part.reference + "." + *part.pins[pin.pin].first;
  }
};

// Natural order of two pins' keys, made in buffers kept for the purpose.
class KeyOrder {
 public:
  explicit KeyOrder(const Model& model) : model_(model) {}
  bool Less(PinRef a, PinRef b) {
    Fill(a, a_);
    Fill(b, b_);
    return NaturalLess(a_, b_);
  }

 private:
  void Fill(PinRef pin, std::string& text) const {
    const PartModel& part = model_.parts[pin.part];
    text.assign(part.reference);
    text += '.';
    text += *part.pins[pin.pin].first;
  }
  const Model& model_;
  std::string a_, b_;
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
    const bool duplicate = !duplicated.empty() && duplicated.count(part.reference) != 0;
    if (part.entry != nullptr && !part.reference.empty() && !duplicate) continue;
    // A defined part without pins (a title block, a logo) has no electrical meaning.
    if (part.entry != nullptr && part.pins.empty()) continue;
    const std::string chip = part.item != nullptr ? part.item->chip_name : std::string();
    uncompared.push_back({part.reference, chip, Reason(part, duplicate), in_old});
    if (!part.reference.empty()) excluded.insert(part.reference);
  }
}

// Texts that many parts share (chip and library names, pads), each kept
// once; a set's elements stay where they are as it grows.
class TextTable {
 public:
  const std::string* Find(const std::string& text) { return &*texts_.insert(text).first; }

 private:
  std::unordered_set<std::string> texts_;
};

// Puts `pads` (pad, net) in order of pad, keeping the order of equal pads:
// a part has a few pins, sorted in place; the rare large one by
// std::stable_sort.
void SortPads(std::vector<std::pair<const std::string*, int>>& pads) {
  auto less = [](const auto& a, const auto& b) { return *a.first < *b.first; };
  if (pads.size() > 32) {
    std::stable_sort(pads.begin(), pads.end(), less);
    return;
  }
  for (size_t k = 1; k < pads.size(); ++k)
    for (size_t j = k; j > 0 && less(pads[j], pads[j - 1]); --j) std::swap(pads[j], pads[j - 1]);
}

// `release`, when given, is the circuit's own parts: each part's pins are
// given up once the model holds them, so that the two are not held whole
// at once.
Model BuildModel(const CircuitStruct& circuit, const std::set<std::string>& excluded, TextTable& texts,
                 std::vector<CircuitPartStruct>* release = nullptr) {
  Model model;
  // Each compared part with the key of its reference; they are sorted by
  // the key's first eight bytes as one number (most significant first,
  // zeros after a shorter key, so that the number's order is the key's),
  // the whole key deciding only between equal heads.
  std::vector<const CircuitPartStruct*> compared;
  std::vector<std::string> keys;
  struct Head {
    uint64_t head;
    uint32_t index;
  };
  std::vector<Head> order;
  compared.reserve(circuit.parts.size());
  for (const CircuitPartStruct& part : circuit.parts) {
    if (part.power || part.entry == nullptr || part.reference.empty()) continue;
    if (!excluded.empty() && excluded.count(part.reference)) continue;
    std::string key = NaturalKey(part.reference);
    uint64_t head = 0;
    for (size_t b = 0; b < 8; ++b) head = head << 8 | (b < key.size() ? static_cast<unsigned char>(key[b]) : 0u);
    order.push_back(Head{head, static_cast<uint32_t>(compared.size())});
    compared.push_back(&part);
    keys.push_back(std::move(key));
  }
  // References are unique here: a shared one is excluded.
  std::sort(order.begin(), order.end(), [&](const Head& a, const Head& b) {
    if (a.head != b.head) return a.head < b.head;
    return NaturalKeyLess(keys[a.index], compared[a.index]->reference, keys[b.index], compared[b.index]->reference);
  });
  model.parts.resize(compared.size());
  std::vector<int> net_of_circuit_net(circuit.nets.size(), -1);
  std::vector<std::pair<const std::string*, int>> pads;
  // A pin's pad follows from its definition and number: each is looked up
  // in the table of names once, for the many parts of one definition.
  std::unordered_map<const LibraryEntryStruct*, std::vector<const std::string*>> pads_of_entry;
  const LibraryEntryStruct* last_entry = nullptr;
  std::vector<const std::string*>* last_pads = nullptr;
  auto pad_of = [&](const CircuitPinStruct& pin) {
    constexpr int kNumbersKept = 4096;
    if (pin.number < 0 || pin.number >= kNumbersKept) return texts.Find(pin.pad);
    if (pin.entry != last_entry || last_pads == nullptr) last_entry = pin.entry, last_pads = &pads_of_entry[pin.entry];
    std::vector<const std::string*>& known = *last_pads;
    if (known.size() <= static_cast<size_t>(pin.number)) known.resize(pin.number + 1, nullptr);
    if (known[pin.number] == nullptr) known[pin.number] = texts.Find(pin.pad);
    return known[pin.number];
  };
  for (size_t k = 0; k < compared.size(); ++k) {
    const CircuitPartStruct& part = *compared[order[k].index];
    PartModel& m = model.parts[k];
    m.reference = part.reference;
    m.chip = texts.Find(part.item->chip_name);
    m.library = texts.Find(part.library);
    m.value = FieldValue(*part.item, kFieldValue);
    m.footprint = FieldValue(*part.item, kFieldFootprint);
    m.x = part.item->x;
    m.y = part.item->y;
    // A pad shared by units counts once, on its first net.
    pads.clear();
    for (const CircuitPinStruct& pin : part.pins) pads.emplace_back(pad_of(pin), pin.net);
    SortPads(pads);
    m.pins.reserve(pads.size());
    for (const auto& [pad, net] : pads) {
      if (!m.pins.empty() && *m.pins.back().first == *pad) {
        if (m.pins.back().second < 0) m.pins.back().second = net;
        continue;
      }
      m.pins.emplace_back(pad, net);
    }
    if (m.pins.size() < pads.size()) m.pins.shrink_to_fit();
    if (release != nullptr) std::vector<CircuitPinStruct>().swap((*release)[&part - circuit.parts.data()].pins);
    for (size_t p = 0; p < m.pins.size(); ++p) {
      int& net = m.pins[p].second;
      if (net < 0) continue;
      if (net_of_circuit_net[net] < 0) {
        net_of_circuit_net[net] = static_cast<int>(model.nets.size());
        NetModel n;
        if (circuit.nets[net].named) n.name = circuit.nets[net].name;
        model.nets.push_back(std::move(n));
      }
      const int index = net_of_circuit_net[net];
      model.nets[index].pins.push_back(PinRef{static_cast<int>(k), static_cast<int>(p)});
      net = index;
    }
  }
  return model;
}

// The model without the parts of `excluded` references, its nets numbered
// again as BuildModel numbers them: in order of their first pin.
Model WithoutParts(const Model& model, const std::set<std::string>& excluded) {
  Model kept;
  std::vector<int> net_of_old(model.nets.size(), -1);
  for (const PartModel& part : model.parts) {
    if (excluded.count(part.reference)) continue;
    const int k = static_cast<int>(kept.parts.size());
    PartModel& m = kept.parts.emplace_back(part);
    for (size_t p = 0; p < m.pins.size(); ++p) {
      int& net = m.pins[p].second;
      if (net < 0) continue;
      if (net_of_old[net] < 0) {
        net_of_old[net] = static_cast<int>(kept.nets.size());
        kept.nets.emplace_back().name = model.nets[net].name;
      }
      net = net_of_old[net];
      kept.nets[net].pins.push_back(PinRef{k, static_cast<int>(p)});
    }
  }
  return kept;
}

// The place of `pad` in a part's pins, or -1.
int PinOfPad(const PartModel& part, const std::string& pad) {
  auto it = std::lower_bound(part.pins.begin(), part.pins.end(), pad,
                             [](const auto& pin, const std::string& p) { return *pin.first < p; });
  return it != part.pins.end() && *it->first == pad ? static_cast<int>(it - part.pins.begin()) : -1;
}

// Net pairs of two models, the parts of the new one known by their
// partners in the old one (`old_part_of_new`: the same reference, or the
// part it was renamed from; -1 none).
struct Pairing {
  std::vector<int> new_of_old, old_of_new;  // partner or -1
  std::vector<std::string> old_label, new_label;
};

Pairing PairNets(const Model& old_model, const Model& new_model, const std::vector<int>& old_part_of_new) {
  Pairing pairing;
  pairing.new_of_old.assign(old_model.nets.size(), -1);
  pairing.old_of_new.assign(new_model.nets.size(), -1);
  std::unordered_map<std::string_view, int> old_by_name;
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
  // Shared pins of each pair of nets: how many, and the smallest (an old
  // pin; a pin is in one net of each side, so no two pairs share it).
  KeyOrder order(old_model);
  struct Shared {
    int old_net, new_net, count;
    PinRef smallest;
  };
  std::vector<Shared> candidates;
  std::vector<int> slot(old_model.nets.size(), -1);  // each old net's candidate with the new net at hand
  for (size_t j = 0; j < new_model.nets.size(); ++j) {
    const size_t first_of_net = candidates.size();
    for (const PinRef& new_pin : new_model.nets[j].pins) {
      const int old_part = old_part_of_new[new_pin.part];
      if (old_part < 0) continue;
      const int old_pin = PinOfPad(old_model.parts[old_part], *new_model.parts[new_pin.part].pins[new_pin.pin].first);
      if (old_pin < 0) continue;
      const int old_net = old_model.parts[old_part].pins[old_pin].second;
      if (old_net < 0) continue;
      const PinRef key{old_part, old_pin};
      if (slot[old_net] < 0) {
        slot[old_net] = static_cast<int>(candidates.size());
        candidates.push_back(Shared{old_net, static_cast<int>(j), 1, key});
        continue;
      }
      Shared& found = candidates[slot[old_net]];
      ++found.count;
      if (order.Less(key, found.smallest)) found.smallest = key;
    }
    for (size_t k = first_of_net; k < candidates.size(); ++k) slot[candidates[k].old_net] = -1;
  }
  std::sort(candidates.begin(), candidates.end(), [&](const Shared& a, const Shared& b) {
    if (a.count != b.count) return a.count > b.count;
    return order.Less(a.smallest, b.smallest);
  });
  pairing.old_label.resize(old_model.nets.size());
  pairing.new_label.resize(new_model.nets.size());
  for (const Shared& c : candidates) {
    if (pairing.new_of_old[c.old_net] >= 0 || pairing.old_of_new[c.new_net] >= 0) continue;
    pairing.new_of_old[c.old_net] = c.new_net;
    pairing.old_of_new[c.new_net] = c.old_net;
    pairing.old_label[c.old_net] = pairing.new_label[c.new_net] = "(" + old_model.Key(c.smallest) + ")";
  }
  // Pairs by name share no pin perhaps; they are labelled by their name.
  auto label = [](const Model& model, const NetModel& net, std::string& text) {
    if (!net.name.empty()) {
      text = QuoteCircuitName(net.name);
    } else if (text.empty()) {
      KeyOrder net_order(model);
      PinRef smallest = net.pins.front();
      for (const PinRef& pin : net.pins)
        if (net_order.Less(pin, smallest)) smallest = pin;
      text = "(" + model.Key(smallest) + ")";
    }
  };
  for (size_t i = 0; i < old_model.nets.size(); ++i) label(old_model, old_model.nets[i], pairing.old_label[i]);
  for (size_t j = 0; j < new_model.nets.size(); ++j) label(new_model, new_model.nets[j], pairing.new_label[j]);
  return pairing;
}

// The old part of each new part of the same reference, or -1: both
// models' parts are in one strict order, so one walk pairs them.
std::vector<int> SameReferences(const Model& old_model, const Model& new_model) {
  std::vector<int> old_part_of_new(new_model.parts.size(), -1);
  size_t o = 0;
  for (size_t n = 0; n < new_model.parts.size(); ++n) {
    const std::string& reference = new_model.parts[n].reference;
    while (o < old_model.parts.size() && NaturalLess(old_model.parts[o].reference, reference)) ++o;
    if (o < old_model.parts.size() && old_model.parts[o].reference == reference) old_part_of_new[n] = static_cast<int>(o);
  }
  return old_part_of_new;
}

// Renamed parts: the old part (index) of each new part renamed, by new part.
std::map<int, int> FindRenamed(const Model& old_model, const Model& new_model, const Pairing& pairing,
                               const std::vector<int>& same_reference) {
  std::map<int, int> renamed;
  // Candidates on both sides in natural order: the parts whose reference
  // the other side lacks.
  std::vector<int> new_only;
  std::vector<char> old_kept(old_model.parts.size(), 0);
  for (size_t n = 0; n < new_model.parts.size(); ++n) {
    if (same_reference[n] < 0) new_only.push_back(static_cast<int>(n));
    else old_kept[same_reference[n]] = 1;
  }
  std::vector<char> taken(new_model.parts.size(), 0);
  for (size_t o = 0; o < old_model.parts.size(); ++o) {
    const PartModel& old_part = old_model.parts[o];
    if (old_kept[o]) continue;
    for (int n : new_only) {
      const PartModel& new_part = new_model.parts[n];
      if (taken[n]) continue;
      if (*new_part.chip != *old_part.chip || *new_part.library != *old_part.library) continue;
      if (new_part.pins.size() != old_part.pins.size()) continue;
      bool same = true, connected = false;
      for (size_t k = 0; k < old_part.pins.size() && same; ++k) {
        const auto& [old_pad, old_net] = old_part.pins[k];
        const auto& [new_pad, new_net] = new_part.pins[k];
        if (*old_pad != *new_pad) same = false;
        else if (old_net < 0 || new_net < 0) same = old_net == new_net;
        else same = pairing.new_of_old[old_net] == new_net, connected = true;
      }
      if (!same) continue;
      if (!connected && (old_part.x != new_part.x || old_part.y != new_part.y)) continue;
      renamed.emplace(n, static_cast<int>(o));
      taken[n] = 1;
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

struct CircuitDiffSide::Content {
  TextTable texts;
  std::vector<CircuitUncomparedStruct> uncompared;
  std::set<std::string> excluded;  // the references of `uncompared`
  Model model;                     // every other comparable part
};

CircuitDiffSide::CircuitDiffSide(const CircuitStruct& circuit, bool old_side) : side_(std::make_unique<Content>()) {
  FindUncompared(circuit, old_side, side_->uncompared, side_->excluded);
  side_->model = BuildModel(circuit, side_->excluded, side_->texts);
}

CircuitDiffSide::CircuitDiffSide(CircuitStruct&& circuit, bool old_side) : side_(std::make_unique<Content>()) {
  FindUncompared(circuit, old_side, side_->uncompared, side_->excluded);
  side_->model = BuildModel(circuit, side_->excluded, side_->texts, &circuit.parts);
}

CircuitDiffSide::CircuitDiffSide(CircuitDiffSide&&) noexcept = default;
CircuitDiffSide::~CircuitDiffSide() = default;

CircuitDiffStruct DiffCircuits(const CircuitStruct& old_circuit, const CircuitStruct& new_circuit) {
  return DiffCircuits(CircuitDiffSide(old_circuit, true), CircuitDiffSide(new_circuit, false));
}

CircuitDiffStruct DiffCircuits(const CircuitDiffSide& old_side, const CircuitDiffSide& new_side) {
  CircuitDiffStruct diff;
  const CircuitDiffSide::Content& old_content = *old_side.side_;
  const CircuitDiffSide::Content& new_content = *new_side.side_;
  diff.uncompared = old_content.uncompared;
  diff.uncompared.insert(diff.uncompared.end(), new_content.uncompared.begin(), new_content.uncompared.end());
  // A reference left out on one side is left out on the other as well.
  std::optional<Model> old_kept, new_kept;
  if (!new_content.excluded.empty()) old_kept = WithoutParts(old_content.model, new_content.excluded);
  if (!old_content.excluded.empty()) new_kept = WithoutParts(new_content.model, old_content.excluded);
  const Model& old_model = old_kept ? *old_kept : old_content.model;
  const Model& new_model = new_kept ? *new_kept : new_content.model;

  // Renamed parts are found on the nets paired by the other parts' pins;
  // the nets are then paired again with the renamed parts' pins too.
  std::vector<int> old_part_of_new = SameReferences(old_model, new_model);
  Pairing pairing = PairNets(old_model, new_model, old_part_of_new);
  const std::map<int, int> renamed = FindRenamed(old_model, new_model, pairing, old_part_of_new);
  if (!renamed.empty()) {
    for (const auto& [new_part, old_part] : renamed) old_part_of_new[new_part] = old_part;
    pairing = PairNets(old_model, new_model, old_part_of_new);
  }

  auto add = [&](CircuitChangeKind kind, std::string subject, std::string from, std::string to) {
    diff.changes.push_back({kind, std::move(subject), std::move(from), std::move(to)});
  };
  std::vector<char> has_new(old_model.parts.size(), 0);
  for (int old_part : old_part_of_new)
    if (old_part >= 0) has_new[old_part] = 1;

  // Parts, and the pins of parts removed or added.
  for (size_t o = 0; o < old_model.parts.size(); ++o) {
    if (has_new[o]) continue;
    const PartModel& part = old_model.parts[o];
    const std::string& reference = part.reference;
    add(CircuitChangeKind::kPartRemoved, reference, *part.chip, QuoteCircuitName(part.value));
    for (const auto& [pad, net] : part.pins)
      if (net >= 0) add(CircuitChangeKind::kPinMoved, reference + "." + *pad, pairing.old_label[net], "-");
  }
  for (size_t n = 0; n < new_model.parts.size(); ++n) {
    const PartModel& part = new_model.parts[n];
    const std::string& reference = part.reference;
    if (old_part_of_new[n] < 0) {
      add(CircuitChangeKind::kPartAdded, reference, *part.chip, QuoteCircuitName(part.value));
      for (const auto& [pad, net] : part.pins)
        if (net >= 0) add(CircuitChangeKind::kPinMoved, reference + "." + *pad, "-", pairing.new_label[net]);
      continue;
    }
    const PartModel& before = old_model.parts[old_part_of_new[n]];
    if (renamed.count(static_cast<int>(n)))
      add(CircuitChangeKind::kPartRenamed, reference, before.reference, reference);
    if (before.value != part.value)
      add(CircuitChangeKind::kValue, reference, QuoteCircuitName(before.value), QuoteCircuitName(part.value));
    if (before.footprint != part.footprint)
      add(CircuitChangeKind::kFootprint, reference, QuoteCircuitName(before.footprint),
          QuoteCircuitName(part.footprint));
    // Pins by pad: both sorted by pad.
    size_t a = 0, b = 0;
    while (a < before.pins.size() || b < part.pins.size()) {
      int old_net = -1, new_net = -1;
      const std::string* pad;
      if (b == part.pins.size() || (a < before.pins.size() && *before.pins[a].first < *part.pins[b].first)) {
        pad = before.pins[a].first, old_net = before.pins[a++].second;
      } else if (a == before.pins.size() || *part.pins[b].first < *before.pins[a].first) {
        pad = part.pins[b].first, new_net = part.pins[b++].second;
      } else {
        pad = part.pins[b].first, old_net = before.pins[a++].second, new_net = part.pins[b++].second;
      }
      if (old_net < 0 && new_net < 0) continue;
      if (old_net >= 0 && new_net >= 0 && pairing.new_of_old[old_net] == new_net) continue;
      add(CircuitChangeKind::kPinMoved, reference + "." + *pad, old_net < 0 ? "-" : pairing.old_label[old_net],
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
