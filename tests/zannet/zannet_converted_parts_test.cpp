// Real parts through the real zannet: KiCad's symbols as the build
// converted them and the example libraries' parts, each in a small circuit
// whose SPICE deck the real ngspice runs, the result against the value
// worked out by hand; parts without simulation meaning left out of the
// deck; and the KiCad net list of a connector and of a ball-grid part
// compared pin by pin with KiCad's own symbol file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/common/run_program.h"
#include "tests/common/temp_dir.h"
#include "tests/zannet/zannet_run.h"
#include "tests/zannet/converted_parts.h"

namespace {

namespace fs = std::filesystem;
using converted_parts::ConvertedDirectory;
using converted_parts::DrawingBuilder;
using converted_parts::FindConverted;
using converted_parts::PartPlan;

constexpr const char* kKicadSymbols = "/usr/share/kicad/symbols";

// The libraries a circuit may take parts from: the converted ones by name,
// and the example libraries "sim" and "parts" (copied beside the drawing,
// where zannet finds them; the converted ones it finds beside itself).
std::map<std::string, fs::path> Libraries() {
  std::map<std::string, fs::path> files;
  const fs::path converted = ConvertedDirectory(ZANNET_BIN);
  for (const char* name : {"device", "conngene", "connecto", "power", "simuspic"})
    if (fs::exists(converted / (std::string(name) + ".lib"))) files[name] = converted / (std::string(name) + ".lib");
  files["sim"] = fs::path(EXAMPLES_DIR) / "sim.lib";
  files["parts"] = fs::path(EXAMPLES_DIR) / "parts.lib";
  return files;
}

bool HaveConvertedSet() {
  return fs::exists(ConvertedDirectory(ZANNET_BIN) / "device.lib") && fs::exists("/usr/bin/ngspice");
}

// A DC source from the example library between `plus` and `minus`.
PartPlan Source(const std::string& reference, const std::string& value, const std::string& plus,
                const std::string& minus) {
  return PartPlan{"sim", "VSOURCE", reference, value, {{"+", plus}, {"-", minus}}};
}

// A converted KiCad resistor (pins without names: by number).
PartPlan Resistor(const std::string& reference, const std::string& value, const std::string& a, const std::string& b) {
  return PartPlan{"device", "R", reference, value, {{"1", a}, {"2", b}}};
}

// One circuit of the table: its parts, notes, the quantity ngspice prints
// and the value worked out by hand.
struct SimCase {
  std::string name;
  std::vector<PartPlan> parts;
  std::vector<std::string> notes;
  std::string quantity;
  double expected;
  std::string element;  // a line the deck must hold (the element and its nodes)
};

// Writes the circuit, net-lists it with zannet and runs ngspice; checks the
// hand value within 1 %.
void RunCase(const DrawingBuilder& builder, const SimCase& c) {
  SCOPED_TRACE(c.name);
  WriteFile("case.ZDL", builder.Drawing(c.parts, c.notes));
  const ProgramRun zannet = RunZannet({"-f", "spice", "-o", "case.cir", "case.ZDL"});
  ASSERT_EQ(zannet.status, 0) << zannet.err << ReadFile("case.ZDL");
  EXPECT_EQ(zannet.err, "");
  const std::string deck = ReadFile("case.cir");
  EXPECT_NE(deck.find("\n" + c.element + "\n"), std::string::npos) << deck;
  const ProgramRun spice = RunNgspice("case.cir");
  ASSERT_EQ(spice.status, 0) << deck << spice.out << spice.err;
  const double value = NgspiceResult(spice.out, c.quantity);
  EXPECT_NEAR(value, c.expected, std::fabs(c.expected) * 0.01) << deck << spice.out;
}

// Diodes: a half-wave rectifier, 10 V peak at 1 kHz through the diode
// (anode on IN) into 1k.  With IS 1e-14 and N 1 (Vt = 25.864 mV at 27 C)
// the peak current I = (10 - Vd) / 1k and Vd = Vt ln(I / IS): from Vd =
// 0.7, I = 9.300 mA, Vd = 0.71279; I = 9.2872 mA, Vd = 0.71277; so the
// output's peak is +9.287 V.  A diode turned round gives about -9.29 V and
// a peak of 0.
std::vector<std::string> RectifierNotes() {
  return {".model DX D(IS=1e-14 N=1)", ".control", "tran 1u 1m", "meas tran vpeak max v(out)", "quit", ".endc"};
}

// `anode` and `cathode`: the pins' names, or their numbers when they have none.
SimCase Rectifier(const std::string& library, const std::string& chip, const std::string& anode = "A",
                  const std::string& cathode = "K") {
  return SimCase{library + ":" + chip,
                 {Source("V1", "sin(0 10 1k)", "in", "0"),
                  PartPlan{library, chip, "D1", "DX", {{anode, "in"}, {cathode, "out"}}},
                  Resistor("R1", "1k", "out", "0")},
                 RectifierNotes(),
                 "vpeak",
                 9.287,
                 "D1 in out DX"};
}

// Bipolar transistors: a common-emitter stage from 12 V, RB 200k to the
// base, RC 1k to the collector; BF 100, IS 1e-14.  VBE = Vt ln(IC / IS):
// IB = (12 - 0.700) / 200k = 56.50 uA, IC = 5.650 mA, VBE = 25.864m x
// ln(5.650e11) = 0.6999 V, so IB stays 56.50 uA and the NPN's collector
// lies at 12 - 1k x 5.650 mA = 6.350 V.  The PNP mirrored (emitter on 12
// V, RB from the base and RC from the collector to ground): VC = 1k x
// 5.650 mA = 5.650 V.  Base and collector swapped give about 0.7 V.
SimCase Npn(const std::string& library, const std::string& chip) {
  return SimCase{library + ":" + chip,
                 {Source("V1", "DC 12", "vcc", "0"), Resistor("R1", "200k", "vcc", "b"), Resistor("R2", "1k", "vcc", "c"),
                  PartPlan{library, chip, "Q1", "QN", {{"B", "b"}, {"C", "c"}, {"E", "0"}}}},
                 {".model QN NPN(BF=100 IS=1e-14)", ".control", "op", "print v(c)", "quit", ".endc"},
                 "v(c)",
                 6.350,
                 "Q1 c b 0 QN"};
}

SimCase Pnp(const std::string& library, const std::string& chip) {
  return SimCase{library + ":" + chip,
                 {Source("V1", "DC 12", "vcc", "0"), Resistor("R1", "200k", "b", "0"), Resistor("R2", "1k", "c", "0"),
                  PartPlan{library, chip, "Q1", "QP", {{"B", "b"}, {"C", "c"}, {"E", "vcc"}}}},
                 {".model QP PNP(BF=100 IS=1e-14)", ".control", "op", "print v(c)", "quit", ".endc"},
                 "v(c)",
                 5.650,
                 "Q1 c b vcc QP"};
}

// MOSFETs (level 1, KP 1m, W = L): the N-channel's gate on 3 V, VTO 1:
// ID = KP / 2 (VGS - VTO)^2 = 0.5m x 4 = 2 mA in saturation (VDS 10 >
// VGS - VTO 2), so its drain through 1k from 12 V lies at 10 V.  The
// P-channel mirrored: source on 12 V, gate on 9 V, VTO -1, drain through 1k
// to ground at 2 V.  The bulk is tied to the source (three pins).
SimCase Nmos(const std::string& library, const std::string& chip, const std::string& reference,
             const std::string& element) {
  return SimCase{library + ":" + chip,
                 {Source("V1", "DC 12", "vcc", "0"), Source("V2", "DC 3", "g", "0"), Resistor("R1", "1k", "vcc", "d"),
                  PartPlan{library, chip, reference, "NM", {{"G", "g"}, {"D", "d"}, {"S", "0"}}}},
                 {".model NM NMOS(VTO=1 KP=1m)", ".control", "op", "print v(d)", "quit", ".endc"},
                 "v(d)",
                 10.0,
                 element + " d g 0 0 NM"};
}

SimCase Pmos(const std::string& library, const std::string& chip) {
  return SimCase{library + ":" + chip,
                 {Source("V1", "DC 12", "vcc", "0"), Source("V2", "DC 9", "g", "0"), Resistor("R1", "1k", "d", "0"),
                  PartPlan{library, chip, "Q1", "PM", {{"G", "g"}, {"D", "d"}, {"S", "vcc"}}}},
                 {".model PM PMOS(VTO=-1 KP=1m)", ".control", "op", "print v(d)", "quit", ".endc"},
                 "v(d)",
                 2.0,
                 "MQ1 d g vcc vcc PM"};
}

// The N-JFET: gate on -1 V, VTO -2, BETA 1m: ID = BETA (VGS - VTO)^2 =
// 1 mA (VDS 11 > VGS - VTO 1: saturated), the drain through 1k from 12 V
// at 11 V.
SimCase Njfet(const std::string& library, const std::string& chip) {
  return SimCase{library + ":" + chip,
                 {Source("V1", "DC 12", "vcc", "0"), Source("V2", "DC -1", "g", "0"), Resistor("R1", "1k", "vcc", "d"),
                  PartPlan{library, chip, "Q1", "NJ", {{"G", "g"}, {"D", "d"}, {"S", "0"}}}},
                 {".model NJ NJF(VTO=-2 BETA=1m)", ".control", "op", "print v(d)", "quit", ".endc"},
                 "v(d)",
                 11.0,
                 "JQ1 d g 0 NJ"};
}

// KiCad's simulation op-amp (pins +, -, OUT, V+, V-: its node order) as a
// follower: the subcircuit in the notes loads its + input with 1k to V-
// and amplifies 100,000 times.  V1 (3 V) feeds + through R1 1k, so + lies
// at 1.5 V and the output at 1.5 x 1e5 / (1 + 1e5) = 1.49999 V.  With the
// inputs swapped the output would sit at 3.00003 V; a supply or the output
// elsewhere gives neither.
SimCase Follower() {
  return SimCase{"simuspic:OPAMP",
                 {Source("V1", "DC 3", "in", "0"), Source("V2", "DC 12", "vcc", "0"), Resistor("R1", "1k", "in", "p"),
                  PartPlan{"simuspic", "OPAMP", "U1", "OPA", {{"+", "p"}, {"-", "out"}, {"3", "out"}, {"V+", "vcc"}, {"V-", "0"}}}},
                 {".subckt OPA inp inn out vp vn", "RIN inp vn 1k", "RS vp vn 10k", "E1 out vn inp inn 100k", ".ends",
                  ".control", "op", "print v(out)", "quit", ".endc"},
                 "v(out)",
                 1.49999,
                 "XU1 p out out vcc 0 OPA"};
}

TEST(ZannetConvertedParts, EachPartInItsCircuitGivesTheHandValueInNgspice) {
  if (!HaveConvertedSet()) GTEST_SKIP() << "no converted KiCad libraries or no ngspice";
  TempDir dir;
  fs::copy_file(fs::path(EXAMPLES_DIR) / "sim.lib", "sim.lib");
  fs::copy_file(fs::path(EXAMPLES_DIR) / "parts.lib", "parts.lib");
  const DrawingBuilder builder(Libraries());
  ASSERT_TRUE(builder.faults().empty()) << builder.faults().front();
  std::vector<SimCase> cases;
  for (const char* chip : {"D", "LED", "D_ZENER", "D_SCHOTTKY"}) cases.push_back(Rectifier("device", chip));
  // The example libraries' diodes: parts.lib numbers A, K (its LED's pins
  // have no names: pin 1, the anode, on the left of the drawn arrow); sim.lib K, A.
  cases.push_back(Rectifier("parts", "D"));
  cases.push_back(Rectifier("parts", "ZENER"));
  cases.push_back(Rectifier("parts", "LED", "1", "2"));
  cases.push_back(Rectifier("sim", "D"));
  for (const char* chip : {"Q_NPN_BCE", "Q_NPN_CBE", "Q_NPN_EBC"}) cases.push_back(Npn("device", chip));
  for (const char* chip : {"Q_PNP_BCE", "Q_PNP_CBE", "Q_PNP_EBC"}) cases.push_back(Pnp("device", chip));
  cases.push_back(Npn("parts", "NPN"));
  cases.push_back(Pnp("parts", "PNP"));
  // KiCad's MOSFETs have the reference Q: the element is M all the same.
  for (const char* chip : {"Q_NMOS_DGS", "Q_NMOS_GDS", "Q_NMOS_SGD"}) cases.push_back(Nmos("device", chip, "Q1", "MQ1"));
  for (const char* chip : {"Q_PMOS_DGS", "Q_PMOS_GDS", "Q_PMOS_SGD"}) cases.push_back(Pmos("device", chip));
  cases.push_back(Nmos("parts", "NMOS", "Q1", "MQ1"));
  for (const char* chip : {"Q_NJFET_DGS", "Q_NJFET_GDS", "Q_NJFET_SGD"}) cases.push_back(Njfet("device", chip));
  cases.push_back(Follower());
  for (const SimCase& c : cases) RunCase(builder, c);
}

// A connector, a test point and a power flag on the net of a source loaded
// by 1k: each is left out of the deck (no element line of its reference),
// the connector and the test point with the comment that says so, and the
// deck runs: v(a) = 10 V.
TEST(ZannetConvertedParts, ConnectorTestPointAndPowerFlagAreLeftOut) {
  if (!HaveConvertedSet()) GTEST_SKIP() << "no converted KiCad libraries or no ngspice";
  TempDir dir;
  fs::copy_file(fs::path(EXAMPLES_DIR) / "sim.lib", "sim.lib");
  fs::copy_file(fs::path(EXAMPLES_DIR) / "parts.lib", "parts.lib");
  const DrawingBuilder builder(Libraries());
  ASSERT_TRUE(builder.faults().empty()) << builder.faults().front();
  const std::vector<PartPlan> parts = {
      Source("V1", "DC 10", "a", "0"),
      Resistor("R1", "1k", "a", "0"),
      PartPlan{"conngene", "CONN_01X02", "J1", "Conn_01x02", {{"Pin_1", "a"}, {"Pin_2", "0"}}},
      PartPlan{"connecto", "TESTPOINT", "TP1", "TestPoint", {{"1", "a"}}},
      PartPlan{"power", "PWR_FLAG", "#FLG01", "PWR_FLAG", {{"pwr", "a"}}},
      // The example library's connector and test point too.
      PartPlan{"parts", "CONN2", "J2", "", {{"1", "a"}, {"2", "0"}}},
      PartPlan{"parts", "TP", "TP2", "", {{"1", "a"}}},
  };
  WriteFile("x.ZDL", builder.Drawing(parts, {".control", "op", "print v(a)", "quit", ".endc"}));
  const ProgramRun zannet = RunZannet({"-f", "spice", "-o", "x.cir", "x.ZDL"});
  ASSERT_EQ(zannet.status, 0) << zannet.err;
  EXPECT_EQ(zannet.err, "");
  const std::string deck = ReadFile("x.cir");
  for (const char* comment : {"* J1 (CONN_01X02) is excluded from the simulation, left out",
                              "* TP1 (TESTPOINT) is excluded from the simulation, left out",
                              "* J2 (CONN2) is excluded from the simulation, left out",
                              "* TP2 (TP) is excluded from the simulation, left out"})
    EXPECT_NE(deck.find(std::string("\n") + comment + "\n"), std::string::npos) << comment << "\n" << deck;
  // Every line that is no comment belongs to V1, R1 or the directives.
  size_t start = 0;
  while (start < deck.size()) {
    const size_t end = deck.find('\n', start);
    const std::string line = deck.substr(start, end - start);
    start = end == std::string::npos ? deck.size() : end + 1;
    if (line.empty() || line[0] == '*' || line[0] == '.') continue;
    for (const char* absent : {"J1", "J2", "TP1", "TP2", "FLG"})
      EXPECT_EQ(line.find(absent), std::string::npos) << line << "\n" << deck;
  }
  const ProgramRun spice = RunNgspice("x.cir");
  ASSERT_EQ(spice.status, 0) << deck << spice.out << spice.err;
  EXPECT_NEAR(NgspiceResult(spice.out, "v(a)"), 10.0, 0.1) << spice.out;
}

// KiCad's own symbol file, read by a reader of this test alone: the list
// that defines one top-level symbol, parsed as an S-expression.
struct Sexpr {
  std::string atom;  // a word or a string's contents; empty for a list
  std::vector<Sexpr> items;
  bool list = false;
};

// Parses the expression that begins at `at` (a '(' or a word) in `text`.
Sexpr ParseSexpr(const std::string& text, size_t& at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  Sexpr e;
  if (at >= text.size()) return e;
  if (text[at] == '(') {
    e.list = true;
    ++at;
    for (;;) {
      while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
      if (at >= text.size()) return e;
      if (text[at] == ')') {
        ++at;
        return e;
      }
      e.items.push_back(ParseSexpr(text, at));
    }
  }
  if (text[at] == '"') {
    for (++at; at < text.size() && text[at] != '"'; ++at) {
      if (text[at] == '\\' && at + 1 < text.size()) ++at;
      e.atom += text[at];
    }
    ++at;
    return e;
  }
  while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at])) && text[at] != '(' &&
         text[at] != ')')
    e.atom += text[at++];
  return e;
}

// The first sub-list of `e` that begins with the word `head`, or null.
const Sexpr* Child(const Sexpr& e, const std::string& head) {
  for (const Sexpr& item : e.items)
    if (item.list && !item.items.empty() && item.items[0].atom == head) return &item;
  return nullptr;
}

// One pin as KiCad's symbol file has it: its connection point (mm), name
// and number.
struct KicadPin {
  double x = 0, y = 0;
  std::string name, number;
};

// The pins of the top-level symbol `symbol` of the file `path`, in every
// unit of body style 0 or 1.
std::vector<KicadPin> KicadPins(const std::string& path, const std::string& symbol) {
  const std::string text = ReadFile(path);
  const size_t start = text.find("\n  (symbol \"" + symbol + "\"");
  if (start == std::string::npos) return {};
  size_t at = start + 3;
  const Sexpr top = ParseSexpr(text, at);
  std::vector<KicadPin> pins;
  for (const Sexpr& unit : top.items) {
    if (!unit.list || unit.items.size() < 2 || unit.items[0].atom != "symbol") continue;
    const std::string& name = unit.items[1].atom;
    if (name.size() > 2 && name.compare(name.size() - 2, 2, "_2") == 0) continue;  // De Morgan body style
    for (const Sexpr& pin : unit.items) {
      if (!pin.list || pin.items.empty() || pin.items[0].atom != "pin") continue;
      const Sexpr *where = Child(pin, "at"), *pin_name = Child(pin, "name"), *number = Child(pin, "number");
      if (where == nullptr || pin_name == nullptr || number == nullptr) continue;
      pins.push_back(KicadPin{std::strtod(where->items[1].atom.c_str(), nullptr),
                              std::strtod(where->items[2].atom.c_str(), nullptr), pin_name->items[1].atom,
                              number->items[1].atom});
    }
  }
  return pins;
}

// One node of a KiCad net list: reference, pin and pin function ("" when
// it has none).
struct KicadNode {
  std::string ref, pin, function;
  bool operator==(const KicadNode&) const = default;
};

std::ostream& operator<<(std::ostream& out, const KicadNode& n) {
  return out << "(" << n.ref << ", " << n.pin << ", " << n.function << ")";
}

// The nodes of the net named `net` in a KiCad net list.
std::vector<KicadNode> KicadNodes(const std::string& netlist, const std::string& net) {
  std::vector<KicadNode> nodes;
  const size_t start = netlist.find("(name \"" + net + "\")");
  if (start == std::string::npos) return nodes;
  const size_t end = netlist.find("(net ", start);
  for (size_t at = netlist.find("(node ", start); at < end; at = netlist.find("(node ", at + 1)) {
    const size_t line_end = netlist.find('\n', at);
    const std::string line = netlist.substr(at, line_end - at);
    auto quoted = [&](const std::string& head) {
      const size_t from = line.find("(" + head + " \"");
      if (from == std::string::npos) return std::string();
      const size_t begin = from + head.size() + 3;
      return line.substr(begin, line.find('"', begin) - begin);
    };
    nodes.push_back(KicadNode{quoted("ref"), quoted("pin"), quoted("pinfunction")});
  }
  return nodes;
}

// A KiCad pin name as the conversion keeps it: overbar markup ("~{RESET}")
// without its marks.
std::string WithoutBars(const std::string& name) {
  std::string out;
  int open = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name.compare(i, 2, "~{") == 0) {
      ++open;
      ++i;
    } else if (name[i] == '}' && open > 0) {
      --open;
    } else {
      out += name[i];
    }
  }
  return out;
}

// A converted symbol placed alone, every pin led to a net of its own named
// after our pin number ("P7"), net-listed for KiCad: the node of each net
// carries the number and the name that KiCad's file gives the pin at that
// place, and the pins that KiCad's file has are exactly those placed.
void CompareWithKicad(const std::string& kicad_file, const std::string& symbol) {
  SCOPED_TRACE(kicad_file + ":" + symbol);
  const std::string path = std::string(kKicadSymbols) + "/" + kicad_file + ".kicad_sym";
  const std::optional<converted_parts::ConvertedName> converted =
      FindConverted(ConvertedDirectory(ZANNET_BIN), kicad_file, symbol);
  ASSERT_TRUE(converted.has_value()) << "not converted";
  const std::vector<KicadPin> kicad = KicadPins(path, symbol);
  ASSERT_FALSE(kicad.empty());
  const DrawingBuilder builder({{converted->library, ConvertedDirectory(ZANNET_BIN) / (converted->library + ".lib")}});
  ASSERT_TRUE(builder.faults().empty()) << builder.faults().front();
  // DrawingBuilder::Drawing places its first part at (1024, 2048).
  const std::vector<PlacedPinStruct> placed = builder.Pins(converted->library, converted->part, 1024, 2048);
  ASSERT_EQ(placed.size(), kicad.size());
  PartPlan part{converted->library, converted->part, "U1", "", {}, {}, true};
  for (const PlacedPinStruct& pin : placed) part.nets[std::to_string(pin.number)] = "P" + std::to_string(pin.number);
  WriteFile("k.ZDL", builder.Drawing({part}, {}));
  const ProgramRun zannet = RunZannet({"-f", "kicad", "k.ZDL"});
  ASSERT_EQ(zannet.status, 0) << zannet.err;
  EXPECT_EQ(zannet.err, "");
  std::set<std::string> numbers;
  for (const KicadPin& pin : kicad) {
    // KiCad's (x, y) mm lands on library units (x, y) x 3 / 1.27, placed
    // with y turned downward.
    const PlacedPoint at{1024 + 16 * static_cast<int>(std::lround(pin.x * 3 / 1.27)),
                         2048 - 16 * static_cast<int>(std::lround(pin.y * 3 / 1.27))};
    auto ours = std::find_if(placed.begin(), placed.end(), [&](const PlacedPinStruct& p) { return p.outer == at; });
    ASSERT_NE(ours, placed.end()) << "KiCad's pin " << pin.number << " (" << pin.name << ") is placed nowhere";
    const std::vector<KicadNode> nodes = KicadNodes(zannet.out, "P" + std::to_string(ours->number));
    EXPECT_EQ(nodes, (std::vector<KicadNode>{{"U1", pin.number, WithoutBars(pin.name)}}))
        << "KiCad's pin " << pin.number << " (" << pin.name << ")\n" << zannet.out;
    numbers.insert(pin.number);
  }
  EXPECT_EQ(numbers.size(), kicad.size()) << "KiCad's pin numbers are not unique";
}

TEST(ZannetConvertedParts, KicadNetListNamesThePinsAsKicadsSymbolDoes) {
  if (!fs::exists(ConvertedDirectory(ZANNET_BIN) / "connecto.lib")) GTEST_SKIP() << "no converted KiCad libraries";
  TempDir dir;
  // Pins 1 to 9 and the mounting holes' 0.
  CompareWithKicad("Connector", "DB9_Female_MountingHoles");
  // Balls A1 to D6.
  CompareWithKicad("MCU_Microchip_ATtiny", "ATtiny20-U");
  // Plain numbers, for comparison.
  CompareWithKicad("Device", "Q_NPN_EBC");
}

}  // namespace
