// Differential test of designs: random designs of several levels, with
// reused children, local, global and port names, supply symbols, sheet
// pins with and without ports, are net-listed through their instances and
// compared with the same circuit drawn as one flat drawing (each instance
// moved to a place of its own, its local names made its own, each port
// given the name of the net its sheet pin meets): the KiCad net lists must
// join the same pins under the same references, and the flat SPICE decks
// must be the same deck but for the names of their nodes, as must the deck
// of subcircuits once expanded as a simulator expands it.
// ZS_DESIGN_DIFF_COUNT sets the number of designs (1000 for a long run).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "schematic/design_netlist.h"
#include "schematic/drawing_file.h"
#include "tests/schematic/kicad_nets.h"
#include "tests/schematic/temp_dir.h"
#include "tests/schematic/test_library.h"

namespace {

const char* const kLibrary =
    "ZANDEL-LIB Version 1\n"
    "DEF RES R 2 0 1 0\n#FIELD Value 1k\nPINS\n~\n~\nENDPINS\nDRAW\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n"
    "DEF ~GND ~ 1 0 0 0\nPINS\n~\nENDPINS\nDRAW\nL 12 0 0 0 3\nENDDRAW\nENDDEF\n";
const std::string kHead = "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:lib\nZANLAYER 0 0\nZANLAYER END\n";

std::string N(int v) { return std::to_string(v); }

// What hangs on one end of a wire stub: nothing, a name, or ground.
struct Label {
  enum Kind { kNone, kLocal, kGlobal, kPort, kGround } kind = kNone;
  std::string name;
};

struct Stub {
  int x1, y1, x2, y2;  // the wire, from the pin end outwards
  Label label;
  bool port_mark = false;  // the text is the port's own (M port)
};

struct PartDef {
  int x, y;
  Stub top, bottom;
};

struct SheetDef {
  int child;
  std::string instance;
  int x1, y1, x2, y2;
  std::vector<std::string> pins;      // pin names (one may have no port)
  std::vector<bool> stubbed;          // a wire leaves the pin
  std::vector<Stub> stubs;            // the wire of each stubbed pin
};

struct DrawingDef {
  std::vector<std::string> ports;
  std::vector<PartDef> parts;
  std::vector<SheetDef> sheets;
  std::vector<Stub> loose;  // wires that carry only a port's own text
};

class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  Label RandomLabel(const DrawingDef& d, bool ground_ok) {
    Label l;
    const int roll = Pick(10);
    if (roll < 2) return l;
    if (roll < 5) l.kind = Label::kLocal, l.name = "L" + N(Pick(3) + 1);
    else if (roll < 7) l.kind = Label::kGlobal, l.name = "G" + N(Pick(2) + 1);
    else if (roll < 9 && !d.ports.empty()) l.kind = Label::kPort, l.name = d.ports[Pick(static_cast<int>(d.ports.size()))];
    else if (ground_ok) l.kind = Label::kGround;
    else l.kind = Label::kLocal, l.name = "L1";
    return l;
  }

  std::vector<DrawingDef> Design() {
    const int count = 2 + Pick(3);
    std::vector<DrawingDef> drawings(count);
    for (int i = 1; i < count; ++i)
      for (int p = 0, ports = Pick(4); p < ports; ++p) drawings[i].ports.push_back("P" + N(p + 1));
    for (int i = 0; i < count; ++i) {
      DrawingDef& d = drawings[i];
      std::set<std::string> marked;
      auto mark = [&](Stub& s) {
        if (s.label.kind == Label::kPort && marked.insert(s.label.name).second) s.port_mark = true;
      };
      for (int p = 0, parts = 1 + Pick(3); p < parts; ++p) {
        PartDef part;
        part.x = 200 + 300 * p, part.y = 600;
        part.top = Stub{part.x, part.y - 144, part.x, part.y - 192, RandomLabel(d, false)};
        part.bottom = Stub{part.x, part.y + 144, part.x, part.y + 192, RandomLabel(d, true)};
        mark(part.top);
        mark(part.bottom);
        d.parts.push_back(part);
      }
      for (int s = 0, sheets = i + 1 < count ? Pick(3) : 0; s < sheets; ++s) {
        SheetDef sheet;
        sheet.child = i + 1 + Pick(count - i - 1);
        sheet.instance = "s" + N(s + 1);
        sheet.x1 = 300 + 500 * s, sheet.y1 = 1300, sheet.x2 = sheet.x1 + 200;
        std::vector<std::string> names;
        for (const std::string& port : drawings[sheet.child].ports)
          if (Pick(4) != 0) names.push_back(port);
        if (Pick(5) == 0) names.push_back("PX");
        for (size_t k = 0; k < names.size(); ++k) {
          const int py = sheet.y1 + 64 * static_cast<int>(k + 1);
          sheet.pins.push_back(names[k]);
          const bool wired = Pick(5) != 0;
          sheet.stubbed.push_back(wired);
          Stub stub{sheet.x1, py, sheet.x1 - 64, py, wired ? RandomLabel(d, false) : Label{}};
          mark(stub);
          sheet.stubs.push_back(stub);
        }
        sheet.y2 = sheet.y1 + 64 * static_cast<int>(names.size() + 1);
        d.sheets.push_back(sheet);
      }
      // A port that no stub carries has its own wire: a port without pins.
      for (const std::string& port : d.ports) {
        if (marked.count(port)) continue;
        const int y = 2000 + 100 * static_cast<int>(d.loose.size());
        d.loose.push_back(Stub{1800, y, 1900, y, Label{Label::kPort, port}, true});
      }
    }
    return drawings;
  }

 private:
  std::mt19937 rng_;
};

// One drawing's text: `name_of` gives each label's text (and whether it
// is to be marked), `reference` each part's name; everything moved by (dx, dy).
struct Writer {
  std::string out;
  int dx = 0, dy = 0;
  void Wire(const Stub& s) {
    out += "P L 0 2\n\t" + N(s.x1 + dx) + " " + N(s.y1 + dy) + "\n\t" + N(s.x2 + dx) + " " + N(s.y2 + dy) + "\n";
  }
  void Text(int x, int y, const std::string& text, const char* mark) {
    out += "T 11 " + N(x + dx) + " " + N(y + dy) + " 0\n" + text + "\n";
    if (mark) out += std::string("M ") + mark + "\n";
  }
  void Part(const std::string& chip, const std::string& reference, int x, int y, int id) {
    out += "L " + chip + " " + reference + " H H 0 0 0 0\n\t1 " + N(x + dx) + " " + N(y + dy) + " 0 0 0 0\n\t1 0 0 -1\n";
    if (id) out += "I " + N(id) + "\n";
    if (chip == "RES") out += "F 0 0 0 0 Value 1k\n";
  }
};

struct Instance {
  int drawing;
  int parent;
  int sheet;  // index in the parent's sheets
  std::string path;
};

std::vector<Instance> Instances(const std::vector<DrawingDef>& drawings) {
  std::vector<Instance> out{{0, -1, -1, "/"}};
  for (size_t i = 0; i < out.size(); ++i) {
    const DrawingDef& d = drawings[out[i].drawing];
    for (size_t s = 0; s < d.sheets.size(); ++s)
      out.push_back(Instance{d.sheets[s].child, static_cast<int>(i), static_cast<int>(s),
                             (out[i].path == "/" ? "" : out[i].path) + "/" + d.sheets[s].instance});
  }
  return out;
}

std::string Reference(size_t instance, size_t part) { return "R" + N(static_cast<int>(instance * 100 + part + 1)); }

// The hierarchical files: each drawing once; the top's sheets give every
// instance's references (some given twice, at a lower level too, where the
// top's must win).
void WriteDesign(const std::vector<DrawingDef>& drawings, const std::vector<Instance>& instances, Generator& g) {
  for (size_t i = 0; i < drawings.size(); ++i) {
    const DrawingDef& d = drawings[i];
    Writer w;
    w.out = kHead;
    auto stub = [&](const Stub& s) {
      w.Wire(s);
      const int mx = (s.x1 + s.x2) / 2, my = (s.y1 + s.y2) / 2;
      switch (s.label.kind) {
        case Label::kNone: break;
        case Label::kLocal: w.Text(mx, my, s.label.name, nullptr); break;
        case Label::kGlobal: w.Text(mx, my, s.label.name, "global"); break;
        case Label::kPort: w.Text(mx, my, s.label.name, s.port_mark ? "port" : nullptr); break;
        case Label::kGround: w.Part("GND", "#PWR" + N(s.x1), s.x2, s.y2 + 48, 0); break;
      }
    };
    for (size_t p = 0; p < d.parts.size(); ++p) {
      w.Part("RES", i == 0 ? Reference(0, p) : "R" + N(static_cast<int>(p + 1)), d.parts[p].x, d.parts[p].y,
             static_cast<int>(p + 1));
      stub(d.parts[p].top);
      stub(d.parts[p].bottom);
    }
    for (const Stub& s : d.loose) stub(s);
    for (size_t s = 0; s < d.sheets.size(); ++s) {
      const SheetDef& sheet = d.sheets[s];
      w.out += "S " + N(sheet.x1) + " " + N(sheet.y1) + " " + N(sheet.x2) + " " + N(sheet.y2) + " " + sheet.instance +
               " d" + N(sheet.child) + ".ZDL\n";
      for (size_t k = 0; k < sheet.pins.size(); ++k)
        w.out += "s " + sheet.pins[k] + " " + N(sheet.stubs[k].x1) + " " + N(sheet.stubs[k].y1) + "\n";
      // The top gives the references of every instance below this sheet;
      // a lower drawing gives some that the top's overrule.
      for (size_t n = 1; n < instances.size(); ++n) {
        int at = static_cast<int>(n);
        std::string below;
        while (instances[at].parent >= 0 && !(instances[instances[at].parent].drawing == static_cast<int>(i) &&
                                               instances[at].sheet == static_cast<int>(s))) {
          below = below.empty() ? drawings[instances[instances[at].parent].drawing].sheets[instances[at].sheet].instance
                                : drawings[instances[instances[at].parent].drawing].sheets[instances[at].sheet].instance +
                                      "/" + below;
          at = instances[at].parent;
        }
        if (instances[at].parent < 0) continue;
        const bool from_top = instances[at].parent == 0;
        if (!from_top && g.Pick(3) != 0) continue;
        w.out += "d " + below + "\n";
        for (size_t p = 0; p < drawings[instances[n].drawing].parts.size(); ++p)
          w.out += "r " + N(static_cast<int>(p + 1)) + " " + (from_top ? Reference(n, p) : "R9" + N(static_cast<int>(p))) + "\n";
      }
      for (size_t k = 0; k < sheet.pins.size(); ++k)
        if (sheet.stubbed[k]) stub(sheet.stubs[k]);
    }
    WriteFile("d" + N(static_cast<int>(i)) + ".ZDL", w.out);
  }
}

// The same circuit as one drawing.
std::string FlatDrawing(const std::vector<DrawingDef>& drawings, const std::vector<Instance>& instances) {
  // The flat name of a port of an instance: the name of what its sheet pin meets.
  std::function<std::string(size_t, const std::string&)> port_name;
  auto flat_name = [&](size_t n, const Label& l) -> std::string {
    switch (l.kind) {
      case Label::kLocal: return "i" + N(static_cast<int>(n)) + "_" + l.name;
      case Label::kGlobal: return l.name;
      case Label::kPort: return port_name(n, l.name);
      default: return "";
    }
  };
  port_name = [&](size_t n, const std::string& port) -> std::string {
    const std::string own = "i" + N(static_cast<int>(n)) + "_" + port;
    if (instances[n].parent < 0) return own;
    const SheetDef& sheet = drawings[instances[instances[n].parent].drawing].sheets[instances[n].sheet];
    for (size_t k = 0; k < sheet.pins.size(); ++k) {
      if (sheet.pins[k] != port || !sheet.stubbed[k]) continue;
      const Label& l = sheet.stubs[k].label;
      if (l.kind == Label::kNone) return "i" + N(instances[n].parent) + "_pin_" + N(instances[n].sheet) + "_" + port;
      return flat_name(static_cast<size_t>(instances[n].parent), l);
    }
    return own;
  };
  Writer w;
  w.out = kHead;
  for (size_t n = 0; n < instances.size(); ++n) {
    const DrawingDef& d = drawings[instances[n].drawing];
    w.dx = static_cast<int>(n % 8) * 2400;
    w.dy = static_cast<int>(n / 8) * 2600;
    auto stub = [&](const Stub& s, const std::string& extra) {
      w.Wire(s);
      const int mx = (s.x1 + s.x2) / 2, my = (s.y1 + s.y2) / 2;
      if (s.label.kind == Label::kGround) w.Part("GND", "#PWR" + N(s.x1), s.x2, s.y2 + 48, 0);
      else if (s.label.kind != Label::kNone) w.Text(mx, my, flat_name(n, s.label), nullptr);
      if (!extra.empty()) w.Text(mx, my, extra, nullptr);
    };
    for (size_t p = 0; p < d.parts.size(); ++p) {
      w.Part("RES", Reference(n, p), d.parts[p].x, d.parts[p].y, 0);
      stub(d.parts[p].top, "");
      stub(d.parts[p].bottom, "");
    }
    for (const Stub& s : d.loose) stub(s, "");
    for (size_t s = 0; s < d.sheets.size(); ++s) {
      const SheetDef& sheet = d.sheets[s];
      const DrawingDef& child = drawings[sheet.child];
      for (size_t k = 0; k < sheet.pins.size(); ++k) {
        if (!sheet.stubbed[k]) continue;
        bool has_port = false;
        for (const std::string& p : child.ports) has_port = has_port || p == sheet.pins[k];
        // An unnamed wire at a pin is named after the pin, so that the
        // child's port can join it by name.
        const bool unnamed = sheet.stubs[k].label.kind == Label::kNone;
        stub(sheet.stubs[k], has_port && unnamed ? "i" + N(static_cast<int>(n)) + "_pin_" + N(static_cast<int>(s)) + "_" +
                                                       sheet.pins[k]
                                                 : "");
      }
    }
  }
  return w.out;
}

// A flat SPICE deck with its node names replaced by the order in which
// they first come, elements sorted by name (ground stays 0).
std::string CanonicalDeck(const std::string& deck) {
  std::vector<std::vector<std::string>> elements;
  std::istringstream in(deck);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '*' || line[0] == '.') continue;
    std::istringstream words(line);
    std::vector<std::string> e;
    for (std::string w; words >> w;) e.push_back(w);
    elements.push_back(e);
  }
  std::sort(elements.begin(), elements.end());
  std::map<std::string, std::string> renamed{{"0", "0"}};
  std::string out;
  for (const auto& e : elements) {
    out += e[0];
    for (size_t k = 1; k + 1 < e.size(); ++k) {
      auto [it, added] = renamed.emplace(e[k], "n" + N(static_cast<int>(renamed.size())));
      out += " " + it->second;
    }
    out += " " + e.back() + "\n";
  }
  return out;
}

// A deck of subcircuits expanded as a simulator does: each X line's
// subcircuit copied with its terminals on the X line's nodes, its own
// nodes made its instance's, global nodes and 0 kept, the sources of 0 V
// between two terminals (Vport_...) joining their nodes.  Each element is
// named after the reference its instance gives it.
std::string ExpandedDeck(const std::string& deck, const std::vector<Instance>& instances) {
  struct Subcircuit {
    std::vector<std::string> terminals;
    std::vector<std::vector<std::string>> lines;
  };
  std::map<std::string, Subcircuit> subcircuits;
  std::vector<std::vector<std::string>> top;
  std::set<std::string> globals{"0"};
  Subcircuit* in = nullptr;
  std::istringstream text(deck);
  for (std::string line; std::getline(text, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty() || w[0][0] == '*') continue;
    if (w[0] == ".global") globals.insert(w.begin() + 1, w.end());
    else if (w[0] == ".subckt") in = &subcircuits[w[1]], in->terminals.assign(w.begin() + 2, w.end());
    else if (w[0] == ".ends") in = nullptr;
    else if (w[0][0] != '.') (in ? in->lines : top).push_back(w);
  }
  std::map<std::string, std::string> parent;  // the nodes joined by sources of 0 V
  std::function<std::string(const std::string&)> root = [&](const std::string& n) {
    auto it = parent.find(n);
    return it == parent.end() || it->second == n ? n : root(it->second);
  };
  std::vector<std::vector<std::string>> elements;
  std::function<void(const std::vector<std::vector<std::string>>&, const std::string&,
                     const std::map<std::string, std::string>&)>
      expand = [&](const auto& lines, const std::string& path, const std::map<std::string, std::string>& outside) {
        auto node = [&](const std::string& n) {
          if (globals.count(n)) return n;
          auto it = outside.find(n);
          return it != outside.end() ? it->second : path + ":" + n;
        };
        size_t instance = 0;
        while (instance < instances.size() && instances[instance].path != (path.empty() ? "/" : path)) ++instance;
        for (const auto& w : lines) {
          if (w[0][0] == 'X') {
            const Subcircuit& sub = subcircuits.at(w.back());
            std::map<std::string, std::string> terminals;
            for (size_t k = 0; k < sub.terminals.size(); ++k) terminals[sub.terminals[k]] = node(w[k + 1]);
            expand(sub.lines, path + "/" + w[0].substr(1), terminals);
          } else if (w[0].rfind("Vport_", 0) == 0) {
            parent[root(node(w[2]))] = root(node(w[1]));
          } else {
            std::vector<std::string> e = w;
            if (!path.empty()) e[0] = Reference(instance, std::stoul(w[0].substr(1)) - 1);
            for (size_t k = 1; k + 1 < e.size(); ++k) e[k] = node(w[k]);
            elements.push_back(e);
          }
        }
      };
  expand(top, "", {});
  std::string out;
  for (auto& e : elements) {
    for (size_t k = 1; k + 1 < e.size(); ++k) e[k] = root(e[k]);
    for (const std::string& w : e) out += w + " ";
    out += "\n";
  }
  return out;
}

int DesignCount() {
  const char* count = std::getenv("ZS_DESIGN_DIFF_COUNT");
  return count ? std::atoi(count) : 60;
}

TEST(DesignDiff, HierarchyAndFlatDrawingAreOneCircuit) {
  LibraryList libraries;
  LinkLibraryText(libraries, kLibrary, "lib");
  const int count = DesignCount();
  int compared = 0;
  for (int seed = 1; compared < count; ++seed) {
    Generator g(static_cast<unsigned>(seed));
    const std::vector<DrawingDef> drawings = g.Design();
    const std::vector<Instance> instances = Instances(drawings);
    if (instances.size() > 24) continue;  // the flat drawing keeps to 16-bit units
    ++compared;
    SCOPED_TRACE("seed " + N(seed));
    TempDir dir;
    WriteDesign(drawings, instances, g);
    DrawGenericStruct* top = nullptr;
    LayerTableStruct layers = CreateLayerTable();
    std::FILE* f = std::fopen("d0.ZDL", "r");
    ASSERT_NE(f, nullptr);
    const DrawingReadResult read = ReadDrawing(f, &top, &layers, {});
    std::fclose(f);
    const DesignStruct design = LoadDesign("d0.ZDL", top, read.design_lines);
    ASSERT_TRUE(design.problems.empty()) << design.problems[0].message;
    ASSERT_EQ(design.instances.size(), instances.size());

    DrawGenericStruct* flat = nullptr;
    LayerTableStruct flat_layers = CreateLayerTable();
    MemoryFile flat_file(FlatDrawing(drawings, instances));
    ASSERT_EQ(ReadDrawing(flat_file.get(), &flat, &flat_layers, {}).status, DrawingReadStatus::kOk);

    const bool sheets = design.HasSheets();
    const KicadNets hier = ReadKicadNets(BuildDesignNetList(NetListFormat::kKicad, design, libraries, 16, "d0.ZDL", true).text);
    const KicadNets one = ReadKicadNets(BuildNetListAs(NetListFormat::kKicad, flat, libraries, 16, "flat").text);
    EXPECT_EQ(hier.Connectivity(), one.Connectivity());
    std::set<std::string> hier_refs, flat_refs;
    for (const auto& [ref, sheet] : hier.sheet_of) hier_refs.insert(ref);
    for (const auto& [ref, sheet] : one.sheet_of) flat_refs.insert(ref);
    EXPECT_EQ(hier_refs, flat_refs);
    EXPECT_EQ(hier_refs.size(), [&] {
      size_t parts = 0;
      for (const Instance& i : instances) parts += drawings[i.drawing].parts.size();
      return parts;
    }());
    // Each part's sheet path is its instance's.
    if (sheets) {
      for (size_t n = 1; n < instances.size(); ++n) {
        if (drawings[instances[n].drawing].parts.empty()) continue;
        EXPECT_EQ(hier.sheet_of.at(Reference(n, 0)), instances[n].path + "/");
      }
    }
    EXPECT_EQ(CanonicalDeck(BuildDesignNetList(NetListFormat::kSpice, design, libraries, 16, "d0.ZDL", true).text),
              CanonicalDeck(BuildNetListAs(NetListFormat::kSpice, flat, libraries, 16, "flat").text));
    // The deck of subcircuits, expanded, is the flat deck.
    EXPECT_EQ(CanonicalDeck(ExpandedDeck(
                  BuildDesignNetList(NetListFormat::kSpice, design, libraries, 16, "d0.ZDL", false).text, instances)),
              CanonicalDeck(BuildNetListAs(NetListFormat::kSpice, flat, libraries, 16, "flat").text));
    FreeStructList(top);
    FreeStructList(flat);
    if (HasFailure()) break;
  }
  EXPECT_EQ(compared, count);
}

}  // namespace
