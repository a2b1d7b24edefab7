/*
 * Turns a loaded design into net lists. For each drawing reached by an instance, FindDesignNets
 * computes once its net graph, its circuit, the net under each sheet pin and its ports.
 * BuildDesignCircuit joins every instance's nets through global names and sheet-pin-to-port links
 * into one flat circuit with per-instance references. WriteSpiceSubcircuits instead writes each
 * child drawing once as a SPICE subcircuit. BuildDesignNetList chooses among these by format and
 * the flat flag, and uses the single-drawing writer for kZandel or a design without sheets.
 */
#include "schematic/design_netlist.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <numeric>
#include <set>
#include <tuple>
#include <unordered_map>

#include "schematic/netlist.h"
#include "schematic/part_binding.h"

namespace {

// Union-find over node indices with path halving. Join hangs the larger root under the smaller, so
// each group's root is its lowest index.
class Groups {
 public:
  explicit Groups(size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
  size_t Find(size_t a) {
    while (parent_[a] != a) a = parent_[a] = parent_[parent_[a]];
    return a;
  }
  void Join(size_t a, size_t b) {
    a = Find(a), b = Find(b);
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::vector<size_t> parent_;
};

// Lowers ASCII letters; the cast to unsigned char keeps tolower defined for bytes above 127.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// A text naming is global only when its scope is kNameGlobal; port and local texts are not.
bool IsGlobalNaming(const CircuitNamingStruct& naming) {
  if (!naming.by_text) return true;  // supply and ground symbols
  return static_cast<const DrawTextStruct*>(naming.object)->name_scope == kNameGlobal;
}

namespace {

}  // namespace

// Returns the net of the first polyline, in graph order, that has a segment through p within snap
// (at least 1) or is a one-point polyline exactly at p; returns -1 when there is none.
int NetAt(const NetGraphStruct& graph, PlacedPoint p, int snap) {
  for (size_t l = 0; l < graph.polylines.size(); ++l) {
    const auto& points = graph.polylines[l]->points;
    for (size_t k = 0; k + 1 < points.size(); ++k)
      if (PointOnSegment(p, PlacedPoint{points[k].x, points[k].y}, PlacedPoint{points[k + 1].x, points[k + 1].y},
                         snap > 0 ? snap : 1))
        return graph.net_of_polyline[l];
    if (points.size() == 1 && points[0].x == p.x && points[0].y == p.y) return graph.net_of_polyline[l];
  }
  return -1;
}

namespace {

void FindDrawingNets(DrawingNets& nets, const DesignDrawingStruct& drawing, const LibraryList& libraries, int snap,
                     const NetListHooks& hooks) {
  // Only the missing_part hook is passed on; the graph is built without the caller's other hooks.
  NetListHooks quiet;
  quiet.missing_part = hooks.missing_part;
  nets.graph = FindNets(drawing.objects, libraries, snap, quiet);
  nets.circuit = BuildCircuit(nets.graph, drawing.objects, libraries, snap);
  // For each circuit net, the lowest-numbered graph net holding one of its pins; a circuit net
  // that no graph net reaches stays -1.
  nets.graph_net_of_circuit_net.assign(nets.circuit.nets.size(), -1);
  for (size_t n = 0; n < nets.graph.nets.size(); ++n)
    for (int p : nets.graph.nets[n].pins) {
      const int cn = nets.circuit.net_of_pin[p];
      if (cn >= 0 && nets.graph_net_of_circuit_net[cn] < 0) nets.graph_net_of_circuit_net[cn] = static_cast<int>(n);
    }
  // The pins of every sheet, by x, each looked for under the segments
  // that reach its x: a drawing of many sheets is not searched whole for
  // each pin.
  struct PinAt {
    int x, y;
    int* net;
  };
  std::vector<PinAt> pins;
  // Every sheet's vector is sized before any PinAt takes a pointer into it, and none is resized
  // afterwards, so the pointers stay valid.
  for (const DrawSheetStruct* sheet : drawing.sheets) nets.sheet_pin_nets[sheet].assign(sheet->pins.size(), -1);
  std::vector<int> first_polyline;
  for (const DrawSheetStruct* sheet : drawing.sheets) {
    std::vector<int>& found = nets.sheet_pin_nets[sheet];
    for (size_t k = 0; k < sheet->pins.size(); ++k) pins.push_back(PinAt{sheet->pins[k].x, sheet->pins[k].y, &found[k]});
  }
  // Sorted by x so that each segment looks only at the pins within its x range.
  std::sort(pins.begin(), pins.end(), [](const PinAt& a, const PinAt& b) { return a.x < b.x; });
  first_polyline.assign(pins.size(), -1);
  const int reach = snap > 0 ? snap : 1;
  // Polylines are visited in graph order, so a pin on several polylines takes the first one, as
  // NetAt does.
  for (size_t l = 0; l < nets.graph.polylines.size() && !pins.empty(); ++l) {
    const auto& points = nets.graph.polylines[l]->points;
    for (size_t k = 0; k < points.size(); ++k) {
      // At the last point b is a itself; that degenerate segment matters only for a one-point
      // polyline.
      const DrawPoint a = points[k], b = points[k + 1 < points.size() ? k + 1 : k];
      // The x window is the segment's span widened by reach - 1 on each side: a segment from x 100
      // to 200 with reach 10 covers pins at x 91 to 209.
      const int low = std::min(a.x, b.x) - reach + 1, high = std::max(a.x, b.x) + reach - 1;
      auto it = std::lower_bound(pins.begin(), pins.end(), low, [](const PinAt& p, int x) { return p.x < x; });
      for (; it != pins.end() && it->x <= high; ++it) {
        const size_t i = static_cast<size_t>(it - pins.begin());
        // A pin already matched to an earlier polyline is not matched again.
        if (first_polyline[i] >= 0) continue;
        const PlacedPoint at{static_cast<int16_t>(it->x), static_cast<int16_t>(it->y)};
        const bool on = points.size() == 1 ? (a.x == at.x && a.y == at.y)
                                           : k + 1 < points.size() &&
                                                 PointOnSegment(at, PlacedPoint{a.x, a.y}, PlacedPoint{b.x, b.y}, reach);
        if (!on) continue;
        first_polyline[i] = static_cast<int>(l);
        *it->net = nets.graph.net_of_polyline[l];
      }
    }
  }
  for (const CircuitNamingStruct& naming : nets.circuit.namings) {
    if (!naming.by_text) continue;
    const auto* text = static_cast<const DrawTextStruct*>(naming.object);
    // emplace keeps the first naming if two ports in the drawing share a name.
    if (text->name_scope == kNamePort) nets.port_nets.emplace(text->text, naming.group);
  }
  for (const DrawTextStruct* port : DrawingPorts(drawing.objects)) nets.port_names.push_back(port->text);
  // Sorted by NaturalLess with exact duplicates removed; the design check's binary_search and the
  // subcircuit terminal order both rely on this order.
  std::sort(nets.port_names.begin(), nets.port_names.end(), NaturalLess);
  nets.port_names.erase(std::unique(nets.port_names.begin(), nets.port_names.end()), nets.port_names.end());
}

}  // namespace

// All instances of one drawing share its entry; a drawing that no instance uses stays null.
std::vector<std::unique_ptr<DrawingNets>> FindDesignNets(const DesignStruct& design, const LibraryList& libraries,
                                                         int snap, const NetListHooks& hooks) {
  std::vector<std::unique_ptr<DrawingNets>> nets(design.drawings.size());
  for (const DesignInstanceStruct& instance : design.instances) {
    auto& slot = nets[instance.drawing];
    if (slot) continue;
    slot = std::make_unique<DrawingNets>();
    FindDrawingNets(*slot, *design.drawings[instance.drawing], libraries, snap, hooks);
  }
  return nets;
}

DesignCircuitStruct BuildDesignCircuit(const DesignStruct& design, const LibraryList& libraries, int snap,
                                       const NetListHooks& hooks) {
  DesignCircuitStruct result;
  CircuitStruct& circuit = result.circuit;
  const auto nets = FindDesignNets(design, libraries, snap, hooks);
  const size_t count = design.instances.size();

  // Every net of every instance is a node of one union-find.
  std::vector<size_t> base(count + 1, 0);
  // base[i] is where instance i's graph nets start in the union-find: a top with 5 nets and a
  // child with 3 used twice give 0, 5, 8, 11.
  for (size_t i = 0; i < count; ++i) base[i + 1] = base[i] + nets[design.instances[i].drawing]->graph.nets.size();
  Groups groups(base[count]);
  std::map<std::string, size_t> global_node;
  for (size_t i = 0; i < count; ++i) {
    const DrawingNets& n = *nets[design.instances[i].drawing];
    // Joins each graph net with its group's net inside the same instance.
    for (size_t g = 0; g < n.circuit.net_group.size(); ++g) groups.Join(base[i] + g, base[i] + n.circuit.net_group[g]);
    for (const CircuitNamingStruct& naming : n.circuit.namings) {
      if (!IsGlobalNaming(naming)) continue;
      // The first net with a given global name becomes its anchor; every later net with that name,
      // in any instance, is joined to it.
      auto [it, added] = global_node.emplace(naming.name, base[i] + naming.group);
      if (!added) groups.Join(it->second, base[i] + naming.group);
    }
  }
  for (size_t i = 1; i < count; ++i) {
    const DesignInstanceStruct& instance = design.instances[i];
    const DrawingNets& parent = *nets[design.instances[instance.parent].drawing];
    const DrawingNets& child = *nets[instance.drawing];
    // Each pin of the instance's sheet is joined, through its net in the parent, to the child's
    // port of the same name; unwired pins and pins without a port stay apart.
    const std::vector<int>& pin_nets = parent.sheet_pin_nets.at(instance.sheet);
    for (size_t k = 0; k < pin_nets.size(); ++k) {
      auto port = child.port_nets.find(instance.sheet->pins[k].name);
      if (pin_nets[k] < 0 || port == child.port_nets.end()) continue;
      groups.Join(base[instance.parent] + pin_nets[k], base[i] + port->second);
    }
  }

  // Parts of every instance, with their instance's references.
  std::vector<size_t> part_base(count + 1, 0);
  std::map<std::string, size_t> by_reference;
  std::set<std::string> warned;
  for (size_t i = 0; i < count; ++i) {
    const DesignInstanceStruct& instance = design.instances[i];
    const DrawingNets& n = *nets[instance.drawing];
    // part_base[i] is instance i's first index in circuit.parts, and part_instance gets one entry
    // alongside each part.
    part_base[i] = circuit.parts.size();
    const auto references = InstanceReferences(design, static_cast<int>(i));
    for (const CircuitPartStruct& local : n.circuit.parts) {
      CircuitPartStruct part = local;
      // Without instance references, the part keeps its drawing's reference.
      if (!references.empty()) part.reference = PartReference(DesignPartName(references, *local.item));
      part.sheet_path = instance.path == "/" ? "/" : instance.path + "/";
      // Among non-power parts, the first with a reference keeps it and later ones are marked
      // duplicate; the warning is given once per reference.
      if (!part.power && !part.reference.empty() && !part.duplicate) {
        auto [it, added] = by_reference.emplace(part.reference, circuit.parts.size());
        if (!added) {
          part.duplicate = true;
          if (warned.insert(part.reference).second)
            circuit.warnings.push_back("Duplicate reference \"" + part.reference + "\"");
        }
      }
      circuit.parts.push_back(std::move(part));
      result.part_instance.push_back(static_cast<int>(i));
    }
  }
  part_base[count] = circuit.parts.size();
  std::set<size_t> warned_drawings;
  for (size_t i = 0; i < count; ++i) {
    const size_t d = static_cast<size_t>(design.instances[i].drawing);
    // A drawing's own circuit warnings are added once, however many instances use it, prefixed
    // with its name.
    if (!warned_drawings.insert(d).second) continue;
    for (const std::string& warning : nets[d]->circuit.warnings)
      circuit.warnings.push_back("\"" + design.drawings[d]->name + "\": " + warning);
  }

  // The nets with pins, in the order they are first met, top first.
  std::unordered_map<size_t, int> design_net;
  // Maps instance i's local circuit net to a design net through the root of its graph net,
  // creating a new design net the first time a root is met. A circuit net with no graph net (-1)
  // is taken as graph net 0.
  auto net_of = [&](size_t i, int cn) -> int {
    const DrawingNets& n = *nets[design.instances[i].drawing];
    const size_t root = groups.Find(base[i] + static_cast<size_t>(std::max(0, n.graph_net_of_circuit_net[cn])));
    auto [it, added] = design_net.emplace(root, static_cast<int>(circuit.nets.size()));
    if (added) circuit.nets.emplace_back();
    return it->second;
  };
  // Design nets are numbered in the order first met: instances in order, and within each its
  // circuit nets, then its parts' pin nets.
  for (size_t i = 0; i < count; ++i) {
    const DrawingNets& n = *nets[design.instances[i].drawing];
    for (size_t cn = 0; cn < n.circuit.nets.size(); ++cn) {
      const int dn = net_of(i, static_cast<int>(cn));
      CircuitNetStruct& net = circuit.nets[dn];
      if (n.circuit.nets[cn].ground) net.ground = true;
      for (CircuitNodeStruct node : n.circuit.nets[cn].nodes) {
        // Node part indices are shifted from the drawing's numbering to the design's by part_base.
        node.part += static_cast<int>(part_base[i]);
        net.nodes.push_back(std::move(node));
      }
    }
    for (size_t p = part_base[i]; p < part_base[i + 1]; ++p) {
      CircuitPartStruct& part = circuit.parts[p];
      // The copied parts still hold local circuit net numbers in pin_nets and pins; here they are
      // replaced by design nets.
      for (auto& [number, net] : part.pin_nets)
        if (net >= 0) net = net_of(i, net);
      for (CircuitPinStruct& pin : part.pins)
        if (pin.net >= 0) pin.net = net_of(i, pin.net);
    }
  }
  for (CircuitNetStruct& net : circuit.nets) {
    std::sort(net.nodes.begin(), net.nodes.end(), [](const CircuitNodeStruct& a, const CircuitNodeStruct& b) {
      return std::tie(a.part, a.number, a.pad, a.pin_name) < std::tie(b.part, b.number, b.pad, b.pin_name);
    });
    std::set<std::pair<int, std::string>> seen;
    // After sorting, only the first node of each (part, pad) pair is kept, which is the one with
    // the lowest number.
    std::erase_if(net.nodes, [&](const CircuitNodeStruct& node) { return !seen.emplace(node.part, node.pad).second; });
  }

  // Names: a global one first, else the one nearest the top.
  std::vector<int> name_depth(circuit.nets.size(), -1);  // -1 none; 0 global; depth + 1
  for (size_t i = 0; i < count; ++i) {
    const DesignInstanceStruct& instance = design.instances[i];
    const DrawingNets& n = *nets[instance.drawing];
    for (const CircuitNamingStruct& naming : n.circuit.namings) {
      auto found = design_net.find(groups.Find(base[i] + naming.group));
      // A naming on a group with no design net (one without pins) is skipped.
      if (found == design_net.end()) continue;
      const bool global = IsGlobalNaming(naming);
      // Rank 0 for a global name, else the instance's depth + 1. A net keeps the lowest rank seen,
      // and the first one met at equal rank, so a global name beats any local one and a shallower
      // instance beats a deeper one.
      const int rank = global ? 0 : instance.depth + 1;
      int& kept = name_depth[found->second];
      if (kept >= 0 && kept <= rank) continue;
      kept = rank;
      CircuitNetStruct& net = circuit.nets[found->second];
      net.named = true;
      // Local names carry the instance path: "A" in "/ch1" becomes "/ch1/A", and at the top "/A".
      net.name = global ? naming.name : (instance.path == "/" ? "" : instance.path) + "/" + naming.name;
    }
  }
  for (size_t k = 0; k < circuit.nets.size(); ++k) {
    CircuitNetStruct& net = circuit.nets[k];
    if (!net.named) {
      char number[16];
      // An unnamed net gets N and its 1-based index in six digits, so the first net is N000001.
      std::snprintf(number, sizeof number, "N%06d", static_cast<int>(k + 1));
      net.name = number;
    }
    // A net named GND or 0 counts as ground whatever its symbols.
    if (net.name == "GND" || net.name == "0") net.ground = true;
  }
  return result;
}

namespace {

// A SPICE deck with each child drawing once as a subcircuit.
NetListProduct WriteSpiceSubcircuits(const DesignStruct& design, const LibraryList& libraries, int snap,
                                     const std::string& title, const NetListHooks& hooks) {
  NetListProduct product;
  const auto nets = FindDesignNets(design, libraries, snap, hooks);
  const size_t drawings = design.drawings.size();

  // Subcircuit names after their files, unique without regard to case.
  std::vector<std::string> subckt(drawings);
  std::set<std::string> used;
  for (size_t d = 1; d < drawings; ++d) {
    if (!nets[d]) continue;
    std::string base = design.drawings[d]->name;
    // The subcircuit's base name is the file name after the last '/' and before its first '.'.
    base = base.substr(base.rfind('/') == std::string::npos ? 0 : base.rfind('/') + 1);
    base = SpiceNodeWord(base.substr(0, base.find('.')));
    std::string name = base;
    // Names are compared lowercased, so files that differ only in case get base, then base_2, then
    // base_3.
    for (int k = 2; !used.insert(Lower(name)).second; ++k) name = base + "_" + std::to_string(k);
    subckt[d] = name;
  }

  // Node names of each drawing by the groups of its graph: ground 0, a
  // global name as it is (made global), a port by its name, else the net's.
  std::set<std::string> globals;
  std::vector<std::vector<std::string>> node_of_group(drawings);
  // A subcircuit's terminal of each port, and (terminal, node) of each
  // port whose net has another name already (another port, a global name,
  // ground): a terminal cannot be named twice, so a source of 0 V joins it.
  std::vector<std::map<std::string, std::string>> terminal(drawings);
  std::vector<std::vector<std::pair<std::string, std::string>>> shorts(drawings);
  // Every global name first: ngspice takes .global names without regard to
  // case, so no local node may have one.
  std::set<std::string> taken_globally{"0"};
  // Collected from all drawings before any local node is named, so every unique() call below sees
  // every global name as taken.
  for (size_t d = 0; d < drawings; ++d)
    if (nets[d])
      for (const CircuitNamingStruct& naming : nets[d]->circuit.namings)
        if (IsGlobalNaming(naming)) taken_globally.insert(Lower(SpiceNodeWord(naming.name)));
  for (size_t d = 0; d < drawings; ++d) {
    if (!nets[d]) continue;
    const DrawingNets& n = *nets[d];
    const size_t graph_nets = n.graph.nets.size();
    std::vector<std::string> names(graph_nets);
    std::set<std::string> taken = taken_globally;
    auto group = [&](int g) { return static_cast<size_t>(n.circuit.net_group[g]); };
    // Names are kept per group representative, in this order: ground, global names, ports, the
    // circuit's own net names, and finally N_ with the graph index. Each step fills only groups
    // that are still unnamed.
    for (size_t cn = 0; cn < n.circuit.nets.size(); ++cn)
      if (n.circuit.nets[cn].ground) names[group(n.graph_net_of_circuit_net[cn])] = "0";
    for (const CircuitNamingStruct& naming : n.circuit.namings) {
      std::string& name = names[group(naming.group)];
      if (!name.empty() || !IsGlobalNaming(naming)) continue;
      name = SpiceNodeWord(naming.name);
      globals.insert(name);
    }
    auto unique = [&](const std::string& wanted) {
      std::string name = wanted;
      // Appends _2, _3 and so on until the lowercased name is new to this drawing, and records it.
      for (int k = 2; !taken.insert(Lower(name)).second; ++k) name = wanted + "_" + std::to_string(k);
      return name;
    };
    for (const std::string& port : n.port_names) {
      auto found = n.port_nets.find(port);
      if (found == n.port_nets.end()) {
        // A port on no net gets a terminal of its own, NC_ followed by its name.
        terminal[d][port] = unique("NC_" + SpiceNodeWord(port));
        continue;
      }
      std::string& name = names[group(found->second)];
      if (name.empty()) {
        name = unique(SpiceNodeWord(port));
        terminal[d][port] = name;
      } else {
        // Covers two ports on one net, or a port on ground or a global net: the port keeps its own
        // terminal, and a short ties it to the net's node. With ports A and B on one net this
        // writes Vport_B A B 0.
        terminal[d][port] = unique(SpiceNodeWord(port));
        shorts[d].emplace_back(terminal[d][port], name);
      }
    }
    for (size_t cn = 0; cn < n.circuit.nets.size(); ++cn) {
      std::string& name = names[group(n.graph_net_of_circuit_net[cn])];
      if (name.empty()) name = unique(SpiceNodeWord(n.circuit.nets[cn].name));
    }
    for (size_t g = 0; g < graph_nets; ++g)
      if (names[group(static_cast<int>(g))].empty()) names[group(static_cast<int>(g))] = unique("N_" + std::to_string(g + 1));
    // Finally every graph net takes its group's name, so element nodes and sheet pins can be
    // looked up from any graph net.
    for (size_t g = 0; g < graph_nets; ++g) names[g] = names[group(static_cast<int>(g))];
    node_of_group[d] = std::move(names);
  }

  // One block per drawing: its elements and a line for each of its sheets.
  std::unordered_map<const DrawSheetStruct*, int> child_of;  // the drawing each entered sheet uses
  // Only sheets the loader entered have an instance; any other sheet is written as a comment and
  // marks the deck incomplete.
  for (const DesignInstanceStruct& instance : design.instances)
    if (instance.sheet != nullptr) child_of.emplace(instance.sheet, instance.drawing);
  SpiceModelsNeeded models;
  auto block = [&](size_t d, NetListProduct& into) {
    const DrawingNets& n = *nets[d];
    std::vector<std::string> element_nodes;
    for (size_t cn = 0; cn < n.circuit.nets.size(); ++cn)
      element_nodes.push_back(node_of_group[d][n.graph_net_of_circuit_net[cn]]);
    AppendSpiceElements(n.circuit, element_nodes, into, models);
    for (const DrawSheetStruct* sheet : design.drawings[d]->sheets) {
      // The sheet's child as an instance of this one.
      auto entered = child_of.find(sheet);
      const int child = entered == child_of.end() ? -1 : entered->second;
      if (child < 0) {
        into.text += "* sheet " + sheet->instance + " (" + sheet->file + ") is not in the design, left out\n";
        into.incomplete = true;
        continue;
      }
      const std::string name = "X" + SpiceNodeWord(sheet->instance);
      std::string line = name;
      const std::vector<int>& pin_nets = n.sheet_pin_nets.at(sheet);
      // Nodes follow the child's port_names, the same order as its .subckt terminals. The first
      // pin of each name decides the node, and a port with no wired pin gets a node of its own
      // named after the X line and the port.
      for (const std::string& port : nets[child]->port_names) {
        int net = -1;
        for (size_t k = 0; k < sheet->pins.size(); ++k)
          if (sheet->pins[k].name == port && net < 0) net = pin_nets[k];
        line += ' ';
        line += net >= 0 ? node_of_group[d][net] : "NC_" + name + "_" + SpiceNodeWord(port);
      }
      into.text += line + " " + subckt[child] + "\n";
    }
    for (const auto& [port, node] : shorts[d]) into.text += "Vport_" + port + " " + node + " " + port + " 0\n";
  };
  // Control characters and DEL become spaces so the title stays on its comment line.
  std::string heading = title;
  for (char& c : heading)
    if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) c = ' ';
  product.text += "* " + heading + "\n";
  if (!globals.empty()) {
    // .global lists the global node names once each, in sorted order.
    std::string line = ".global";
    for (const std::string& g : globals) line += " " + g;
    product.text += line + "\n";
  }
  // The top's elements are written at deck level; each child drawing with nets follows as one
  // .subckt whose terminals are its ports in port_names order.
  block(0, product);
  std::vector<const DrawGenericStruct*> lists{design.drawings[0]->objects};
  for (size_t d = 1; d < drawings; ++d) {
    if (!nets[d]) continue;
    lists.push_back(design.drawings[d]->objects);
    const DrawingNets& n = *nets[d];
    std::string head = ".subckt " + subckt[d];
    for (const std::string& port : n.port_names) head += " " + terminal[d][port];
    product.text += head + "\n";
    block(d, product);
    product.text += ".ends " + subckt[d] + "\n";
  }
  // Directives are gathered from every drawing's objects and checked against the models the
  // elements need.
  const std::string directives = SpiceDirectives(lists, product);
  CheckSpiceModels(models, directives, product);
  product.text += directives;
  product.text += ".end\n";
  return product;
}

}  // namespace

NetListProduct BuildDesignNetList(NetListFormat format, const DesignStruct& design, const LibraryList& libraries,
                                  int snap, const std::string& source, bool flat, const NetListHooks& hooks) {
  const DrawGenericStruct* top = design.drawings[0]->objects;
  // kZandel, or any design without sheets, is written from the top drawing alone.
  if (format == NetListFormat::kZandel || !design.HasSheets())
    return BuildNetListAs(format, top, libraries, snap, source, hooks);
  std::vector<std::string> binding;
  std::vector<const DrawGenericStruct*> lists;
  for (const auto& drawing : design.drawings) {
    lists.push_back(drawing->objects);
    // Binding warnings come from every loaded drawing.
    for (const std::string& warning : PartBindingWarnings(drawing->objects)) binding.push_back(warning);
  }
  NetListProduct product;
  std::vector<std::string> circuit_warnings;
  // SPICE is written hierarchically unless flat is asked for; every other format, and flat SPICE,
  // is written from the one flat circuit.
  if (format == NetListFormat::kSpice && !flat) {
    product = WriteSpiceSubcircuits(design, libraries, snap, source, hooks);
  } else {
    const DesignCircuitStruct circuit = BuildDesignCircuit(design, libraries, snap, hooks);
    circuit_warnings = circuit.circuit.warnings;
    switch (format) {
      case NetListFormat::kSpice: {
        // Nodes as a deck's commands name them: "/ch1/A" as ch1_A, "/OUT" as OUT.
        CircuitStruct deck = circuit.circuit;
        // Works on a copy, so the flat circuit's own names stay as they are.
        for (CircuitNetStruct& net : deck.nets) {
          if (!net.name.empty() && net.name[0] == '/') net.name.erase(0, 1);
          std::replace(net.name.begin(), net.name.end(), '/', '_');
        }
        product = WriteSpiceNetList(deck, lists, source);
        break;
      }
      case NetListFormat::kKicad: product = WriteKicadNetList(circuit.circuit, source); break;
      default: product = WriteBomNetList(circuit.circuit); break;
    }
  }
  // Both lists are inserted at the front in this order, so the warnings end up as binding warnings
  // first, then circuit warnings, then the writer's own.
  product.warnings.insert(product.warnings.begin(), circuit_warnings.begin(), circuit_warnings.end());
  product.warnings.insert(product.warnings.begin(), binding.begin(), binding.end());
  return product;
}
