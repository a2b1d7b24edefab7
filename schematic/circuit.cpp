#include "schematic/circuit.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "schematic/fields.h"

namespace {

// True when `name` is `upper` (a name in capitals) regardless of case.
bool SameNameAnyCase(const std::string& name, std::string_view upper) {
  if (name.size() != upper.size()) return false;
  for (size_t k = 0; k < name.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(name[k])) != static_cast<unsigned char>(upper[k])) return false;
  return true;
}

bool IsSupplyChip(const std::string& chip_name) {
  for (std::string_view name : {"VCC", "VDD", "VEE", "VSS"})
    if (SameNameAnyCase(chip_name, name)) return true;
  return false;
}

// The reference of an item: its part name without the " (n)" that a unit
// of a multi-unit chip may carry.
std::string ReferenceOf(const DrawLibItemStruct& item) { return PartReference(item.part_name); }

}  // namespace

std::string PartReference(const std::string& name) {
  if (name.size() >= 4 && name.back() == ')') {
    const size_t open = name.rfind(" (");
    if (open != std::string::npos && open + 3 < name.size() &&
        std::all_of(name.begin() + static_cast<long>(open) + 2, name.end() - 1,
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
      return name.substr(0, open);
  }
  return name;
}

namespace {

std::string LibraryOf(const LibraryList& libraries, const LibraryEntryStruct* entry) {
  if (entry == nullptr) return "";
  LibraryEntryStruct key;
  key.name = entry->name;
  for (const LibraryStruct* library : ListLibraries(libraries))
    if (PartTreeFind(library->index, key) == entry) return library->name;
  return "";
}

class Groups {
 public:
  explicit Groups(int n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
  int Find(int a) {
    while (parent_[a] != a) a = parent_[a] = parent_[parent_[a]];
    return a;
  }
  // The smaller index stays the root, so a group is known by its first net.
  void Join(int a, int b) {
    a = Find(a), b = Find(b);
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::vector<int> parent_;
};

// The segments of the polylines by the line they lie on (the x of vertical
// ones, the y of the others), to find those under a name's anchor.
class SegmentIndex {
 public:
  explicit SegmentIndex(const std::vector<const DrawPolylineStruct*>& polylines) {
    for (size_t l = 0; l < polylines.size(); ++l) {
      const auto& points = polylines[l]->points;
      for (size_t k = 0; k + 1 < points.size(); ++k) {
        const Entry e{PlacedPoint{points[k].x, points[k].y}, PlacedPoint{points[k + 1].x, points[k + 1].y},
                      static_cast<int>(l)};
        if (e.a.x == e.b.x) vertical_.push_back(e);
        else horizontal_.push_back(e);
      }
    }
    std::sort(vertical_.begin(), vertical_.end(), [](const Entry& p, const Entry& q) { return p.a.x < q.a.x; });
    std::sort(horizontal_.begin(), horizontal_.end(), [](const Entry& p, const Entry& q) { return p.a.y < q.a.y; });
  }

  // The first polyline in list order with a segment under `p`, or -1.
  int FirstUnder(PlacedPoint p, int snap) const {
    int first = -1;
    auto scan = [&](const std::vector<Entry>& entries, int key, auto key_of) {
      auto it = std::lower_bound(entries.begin(), entries.end(), key - snap + 1,
                                 [&](const Entry& e, int k) { return key_of(e) < k; });
      for (; it != entries.end() && key_of(*it) < key + snap; ++it)
        if ((first < 0 || it->polyline < first) && PointOnSegment(p, it->a, it->b, snap)) first = it->polyline;
    };
    if (snap <= 0) return -1;
    scan(vertical_, p.x, [](const Entry& e) { return e.a.x; });
    scan(horizontal_, p.y, [](const Entry& e) { return e.a.y; });
    return first;
  }

 private:
  struct Entry {
    PlacedPoint a, b;
    int polyline;
  };
  std::vector<Entry> vertical_, horizontal_;
};

}  // namespace

bool IsGroundChip(const std::string& chip_name) {
  for (std::string_view name : {"GND", "GNDA", "GNDD", "EARTH"})
    if (SameNameAnyCase(chip_name, name)) return true;
  return false;
}

namespace {

// NaturalLess without its last resort: 0 when the texts are equal in
// natural order regardless of case.
int NaturalCompare(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      size_t ie = i, je = j;
      while (ie < a.size() && digit(a[ie])) ++ie;
      while (je < b.size() && digit(b[je])) ++je;
      // Compare by value: without leading zeros, the longer run is larger.
      size_t is = i, js = j;
      while (is + 1 < ie && a[is] == '0') ++is;
      while (js + 1 < je && b[js] == '0') ++js;
      if (ie - is != je - js) return ie - is < je - js ? -1 : 1;
      const int c = a.compare(is, ie - is, b, js, je - js);
      if (c != 0) return c;
      if (ie - i != je - j) return ie - i < je - j ? -1 : 1;
      i = ie, j = je;
      continue;
    }
    if (lower(a[i]) != lower(b[j])) return lower(a[i]) < lower(b[j]) ? -1 : 1;
    ++i, ++j;
  }
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j ? -1 : 1;
  return 0;
}

}  // namespace

bool NaturalLess(const std::string& a, const std::string& b) {
  const int c = NaturalCompare(a, b);
  return c != 0 ? c < 0 : a < b;
}

namespace {

// A count in a natural key: one byte below 255, else 255 and four bytes,
// most significant first, so that larger counts give larger bytes.
void AppendKeyCount(std::string& key, size_t count) {
  if (count < 255) {
    key += static_cast<char>(count);
    return;
  }
  key += static_cast<char>(255);
  for (int shift = 24; shift >= 0; shift -= 8) key += static_cast<char>((count >> shift) & 0xff);
}

}  // namespace

std::string NaturalKey(std::string_view text) {
  // Letters stand for themselves in lower case.  A run of digits is '0'
  // (a digit meets any other character as '0' does: only digits lie
  // between '/' and ':'), the length of its value, its digits without
  // leading zeros, and the number of those zeros: a shorter value is the
  // smaller, then the digits decide, then fewer leading zeros come first.
  std::string key;
  key.reserve(text.size() + 4);
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  size_t i = 0;
  while (i < text.size()) {
    if (!digit(text[i])) {
      key += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && digit(text[end])) ++end;
    size_t start = i;
    while (start + 1 < end && text[start] == '0') ++start;
    key += '0';
    AppendKeyCount(key, end - start);
    key.append(text.substr(start, end - start));
    AppendKeyCount(key, start - i);
    i = end;
  }
  return key;
}

CircuitStruct BuildCircuit(const DrawGenericStruct* objects, const LibraryList& libraries, int snap,
                           const NetListHooks& hooks, CircuitNodes nodes) {
  return BuildCircuit(FindNets(objects, libraries, snap, hooks), objects, libraries, snap, nodes);
}

CircuitStruct BuildCircuit(const NetGraphStruct& graph, const DrawGenericStruct* objects,
                           const LibraryList& libraries, int snap, CircuitNodes nodes) {
  CircuitStruct circuit;
  const int net_count = static_cast<int>(graph.nets.size());

  // Parts by reference; an item without one is a part of its own.  An
  // item joins the part of its reference when it is another unit of it:
  // another unit of the same multi-unit definition, or a definition that
  // names the same part as "#UNITOF" in the same library; anything else
  // (another chip, the same unit twice, a part without units) is a
  // duplicate and a part of its own, so that the formats can say what
  // they leave out.
  std::vector<int> part_of_item(graph.items.size());
  // The library of each definition met, found once: a drawing uses few
  // definitions for many parts.  (A deque: the names stay where they are.)
  std::deque<std::pair<const LibraryEntryStruct*, std::string>> library_of;
  auto library = [&](const LibraryEntryStruct* entry) -> const std::string& {
    for (const auto& [known, name] : library_of)
      if (known == entry) return name;
    return library_of.emplace_back(entry, LibraryOf(libraries, entry)).second;
  };
  // The first part of each reference, by a view of the reference in its
  // item's part name (the drawing outlives the map).
  std::unordered_map<std::string_view, int> by_reference;
  by_reference.reserve(graph.items.size());
  // What an item is a unit of: its definition; the part named by its
  // definition's "#UNITOF" and library; its chip name when no library
  // defines it.  Only a part whose first item has units can take another
  // unit, so only those parts' units are kept: (part, definition, unit).
  using Identity = std::tuple<const LibraryEntryStruct*, std::string, std::string, std::string>;
  std::vector<size_t> first_item_of_part;
  std::set<std::tuple<int, const LibraryEntryStruct*, int>> units;
  std::set<std::string> warned;
  auto has_units = [](const LibraryEntryStruct* entry) {
    return entry != nullptr && (entry->unit_count > 1 || !entry->unit_of.empty());
  };
  auto identity = [&](size_t i) -> Identity {
    const LibraryEntryStruct* entry = graph.entries[i];
    if (entry == nullptr) return {nullptr, graph.items[i]->chip_name, "", ""};
    if (!entry->unit_of.empty()) return {nullptr, "", library(entry), entry->unit_of};
    return {entry, "", "", ""};
  };
  circuit.parts.reserve(graph.items.size());
  for (size_t i = 0; i < graph.items.size(); ++i) {
    const DrawLibItemStruct& item = *graph.items[i];
    const LibraryEntryStruct* entry = graph.entries[i];
    std::string reference = ReferenceOf(item);
    bool duplicate = false;
    if (!reference.empty()) {
      const std::string_view key = std::string_view(item.part_name).substr(0, reference.size());
      // Taken by the part this item makes, unless a part has it already.
      const auto [found, first] = by_reference.try_emplace(key, static_cast<int>(circuit.parts.size()));
      if (!first) {
        const int p = found->second;
        if (has_units(entry) && identity(first_item_of_part[p]) == identity(i) &&
            units.emplace(p, entry, item.unit).second) {
          part_of_item[i] = p;
          if (entry != circuit.parts[p].entry) circuit.parts[p].split = true;
          continue;
        }
        duplicate = true;
        if (warned.insert(reference).second) circuit.warnings.push_back("Duplicate reference \"" + reference + "\"");
      }
    }
    const int p = static_cast<int>(circuit.parts.size());
    part_of_item[i] = p;
    first_item_of_part.push_back(i);
    if (has_units(entry)) units.emplace(p, entry, item.unit);
    CircuitPartStruct& part = circuit.parts.emplace_back();
    part.reference = std::move(reference);
    part.item = &item;
    part.entry = entry;
    part.duplicate = duplicate;
    if (entry != nullptr) part.library = library(entry);
    part.ground = IsGroundChip(item.chip_name);
    part.power = part.ground || IsSupplyChip(item.chip_name) || (!part.reference.empty() && part.reference[0] == '#') ||
                 (part.entry != nullptr && !part.entry->prefix.empty() && part.entry->prefix[0] == '#');
  }

  // The net of each pin (several when wires that do not touch each other
  // meet on one pin: the pin joins them).
  Groups groups(net_count);
  std::vector<int> net_of_pin(graph.pins.size(), -1);
  for (int n = 0; n < net_count; ++n) {
    for (int p : graph.nets[n].pins) {
      if (net_of_pin[p] >= 0) groups.Join(net_of_pin[p], n);
      else net_of_pin[p] = n;
    }
  }

  // Names, in drawing order.
  std::vector<char> ground_of(net_count, 0);
  std::vector<std::pair<int, std::string>> given;  // (net group, name), in drawing order
  auto give_name = [&](int net, const std::string& name, const DrawGenericStruct& by, PlacedPoint at) {
    const int g = groups.Find(net);
    const DrawPolylineStruct& first = *graph.polylines[graph.nets[g].first_polyline];
    const PlacedPoint group_at = first.points.empty() ? at : PlacedPoint{first.points[0].x, first.points[0].y};
    circuit.namings.push_back(CircuitNamingStruct{&by, at, name, by.kind == kKindText, g, group_at});
    given.emplace_back(g, name);
  };
  // The pins of each item, by item index: those of item i are
  // item_pins[item_pin_start[i]] up to item_pin_start[i + 1].
  std::vector<int> item_pin_start(graph.items.size() + 1, 0), item_pins(graph.pins.size());
  for (int i : graph.pin_item) ++item_pin_start[i + 1];
  std::partial_sum(item_pin_start.begin(), item_pin_start.end(), item_pin_start.begin());
  {
    std::vector<int> fill(item_pin_start.begin(), item_pin_start.end() - 1);
    for (size_t p = 0; p < graph.pins.size(); ++p) item_pins[fill[graph.pin_item[p]]++] = static_cast<int>(p);
  }
  size_t item_index = 0;
  std::unique_ptr<SegmentIndex> segments;  // made for the first name
  for (const DrawGenericStruct* o = objects; o; o = o->next) {
    if (o->kind == kKindText) {
      const auto& text = static_cast<const DrawTextStruct&>(*o);
      if (text.layer != kLayerNetNam || text.text.empty()) continue;
      if (!segments) segments = std::make_unique<SegmentIndex>(graph.polylines);
      const int l = segments->FirstUnder(PlacedPoint{text.x, text.y}, snap);
      if (l >= 0) give_name(graph.net_of_polyline[l], text.text, text, PlacedPoint{text.x, text.y});
    } else if (o->kind == kKindLibItem) {
      const size_t i = item_index++;
      const CircuitPartStruct& part = circuit.parts[part_of_item[i]];
      if (!part.power || part.item != graph.items[i]) continue;
      const DrawLibItemStruct& item = *graph.items[i];
      if (!part.ground && item.part_name.size() > 0 && item.part_name.rfind("#FLG", 0) == 0) continue;
      std::string name = FieldValue(item, kFieldValue);
      if (name.empty()) name = item.chip_name;
      for (int k = item_pin_start[i]; k < item_pin_start[i + 1]; ++k) {
        const int p = item_pins[k];
        if (net_of_pin[p] < 0) continue;
        give_name(net_of_pin[p], name, item, graph.pins[p].outer);
        if (part.ground) ground_of[groups.Find(net_of_pin[p])] = 1;
      }
    }
  }

  // Nets that share a name are one net, whichever of its names they carry:
  // a net named A and B joins the nets named A and those named B.
  std::map<std::string, int> by_name;
  for (const auto& [g, name] : given) {
    auto [it, added] = by_name.emplace(name, g);
    if (!added) groups.Join(it->second, g);
  }
  // Each net keeps the first name it was given; every other name is warned
  // about once.
  std::vector<std::string> group_name(net_count);
  std::set<std::pair<int, std::string>> warned_names;
  for (const auto& [g, name] : given) {
    std::string& kept = group_name[groups.Find(g)];
    if (kept.empty()) {
      kept = name;
    } else if (kept != name && warned_names.emplace(groups.Find(g), name).second) {
      circuit.warnings.push_back("Net named \"" + kept + "\" is also named \"" + name + "\"; \"" + kept +
                                 "\" is kept");
    }
  }

  // The nets with pins, in the order of their first net.
  std::vector<int> circuit_net(net_count, -1);
  for (int n = 0; n < net_count; ++n) {
    if (graph.nets[n].pins.empty()) continue;
    const int g = groups.Find(n);
    if (circuit_net[g] >= 0) continue;
    circuit_net[g] = static_cast<int>(circuit.nets.size());
    CircuitNetStruct net;
    std::string name = group_name[g];
    net.named = !name.empty();
    if (!net.named) {
      char number[16];
      std::snprintf(number, sizeof number, "N%06d", graph.nets[n].number);
      name = number;
    }
    net.name = name;
    circuit.nets.push_back(std::move(net));
  }
  for (int n = 0; n < net_count; ++n) {
    const int g = groups.Find(n);
    if (circuit_net[g] < 0) continue;
    CircuitNetStruct& net = circuit.nets[circuit_net[g]];
    if (ground_of[n]) net.ground = true;
  }
  for (CircuitNetStruct& net : circuit.nets)
    if (net.name == "GND" || net.name == "0") net.ground = true;

  // Nodes and the net of each pin of each part, each vector sized first.
  circuit.net_of_pin.assign(graph.pins.size(), -1);
  {
    std::vector<int> part_pins(circuit.parts.size(), 0), net_nodes(circuit.nets.size(), 0);
    for (size_t p = 0; p < graph.pins.size(); ++p) {
      ++part_pins[part_of_item[graph.pin_item[p]]];
      const int net = net_of_pin[p] < 0 ? -1 : circuit_net[groups.Find(net_of_pin[p])];
      circuit.net_of_pin[p] = net;
      if (net >= 0) ++net_nodes[net];
    }
    for (size_t k = 0; k < circuit.parts.size(); ++k) {
      circuit.parts[k].pins.reserve(part_pins[k]);
      if (nodes == CircuitNodes::kListed) circuit.parts[k].pin_nets.reserve(part_pins[k]);
    }
    if (nodes == CircuitNodes::kListed)
      for (size_t n = 0; n < circuit.nets.size(); ++n) circuit.nets[n].nodes.reserve(net_nodes[n]);
  }
  for (size_t p = 0; p < graph.pins.size(); ++p) {
    const int part = part_of_item[graph.pin_item[p]];
    const int net = circuit.net_of_pin[p];
    const LibraryEntryStruct* entry = graph.entries[graph.pin_item[p]];
    const int number = graph.pins[p].number;
    std::string pad;
    if (entry != nullptr && number >= 1 && static_cast<size_t>(number) <= entry->pads.size())
      pad = entry->pads[number - 1];
    if (pad.empty()) pad = std::to_string(number);
    CircuitPartStruct& owner = circuit.parts[part];
    if (entry == owner.entry && nodes == CircuitNodes::kListed) owner.pin_nets.emplace_back(number, net);
    if (net >= 0 && nodes == CircuitNodes::kListed)
      circuit.nets[net].nodes.push_back(CircuitNodeStruct{part, number, std::string(graph.pins[p].name), pad});
    owner.pins.push_back(CircuitPinStruct{entry, number, std::move(pad), net});
  }
  // A pin drawn twice (two units showing a shared pin) is one pin, on the
  // net of whichever drawing of it is joined.
  for (CircuitPartStruct& part : circuit.parts) {
    auto pin_net_less = [](const auto& a, const auto& b) {
      return std::make_tuple(a.first, a.second < 0, a.second) < std::make_tuple(b.first, b.second < 0, b.second);
    };
    if (!std::is_sorted(part.pin_nets.begin(), part.pin_nets.end(), pin_net_less))
      std::sort(part.pin_nets.begin(), part.pin_nets.end(), pin_net_less);
    part.pin_nets.erase(std::unique(part.pin_nets.begin(), part.pin_nets.end(),
                                    [](auto& a, auto& b) { return a.first == b.first; }),
                        part.pin_nets.end());
    auto key = [](const CircuitPinStruct& pin) { return std::make_tuple(pin.entry, pin.number, pin.net < 0, pin.net); };
    auto pin_less = [&](const auto& a, const auto& b) { return key(a) < key(b); };
    if (!std::is_sorted(part.pins.begin(), part.pins.end(), pin_less))
      std::sort(part.pins.begin(), part.pins.end(), pin_less);
    part.pins.erase(std::unique(part.pins.begin(), part.pins.end(),
                                [](const auto& a, const auto& b) { return a.entry == b.entry && a.number == b.number; }),
                    part.pins.end());
  }
  // A pin is known by its own number: the same pin of two definitions of
  // one part is listed once.
  for (CircuitNetStruct& net : circuit.nets) {
    auto node_less = [](const CircuitNodeStruct& a, const CircuitNodeStruct& b) {
      return std::tie(a.part, a.number, a.pad, a.pin_name) < std::tie(b.part, b.number, b.pad, b.pin_name);
    };
    if (!std::is_sorted(net.nodes.begin(), net.nodes.end(), node_less))
      std::sort(net.nodes.begin(), net.nodes.end(), node_less);
    // The nodes of one part are together: a pad is looked for among the
    // nodes of its part kept so far.
    size_t kept = 0, part_start = 0;
    for (size_t k = 0; k < net.nodes.size(); ++k) {
      if (kept == 0 || net.nodes[kept - 1].part != net.nodes[k].part) part_start = kept;
      bool seen = false;
      for (size_t q = part_start; q < kept && !seen; ++q) seen = net.nodes[q].pad == net.nodes[k].pad;
      if (seen) continue;
      if (kept != k) net.nodes[kept] = std::move(net.nodes[k]);
      ++kept;
    }
    net.nodes.resize(kept);
  }
  circuit.part_of_item = std::move(part_of_item);
  circuit.net_group.resize(net_count);
  for (int n = 0; n < net_count; ++n) circuit.net_group[n] = groups.Find(n);
  return circuit;
}
