// The rules that give a converted part its SPICE element and node order.
#include "zanimport/simulation.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool StartsWith(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

// A pin name without KiCad's bar ("~{G}" is G), upper case.
std::string PlainName(const std::string& name) {
  std::string plain;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '~' && i + 1 < name.size() && name[i + 1] == '{') {
      ++i;
      continue;
    }
    if (name[i] == '{' || name[i] == '}') continue;
    plain += name[i];
  }
  return Upper(plain);
}

// What a pin is to a semiconductor element, by its name.
enum Role { kNone, kAnode, kCathode, kCollector, kBase, kEmitter, kSubstrate, kDrain, kGate, kSource };

// The roles of pin names.  "B" is the base of a bipolar transistor and the
// bulk of a MOSFET; "S" is a source, and a substrate only by its long names.
Role RoleOf(const std::string& name, bool fet) {
  static const std::map<std::string, Role> kCommon = {
      {"A", kAnode},      {"ANODE", kAnode},         {"K", kCathode},   {"CATHODE", kCathode},
      {"C", kCollector},  {"COLLECTOR", kCollector}, {"E", kEmitter},   {"EMITTER", kEmitter},
      {"SUB", kSubstrate}, {"SUBSTRATE", kSubstrate}, {"D", kDrain},     {"DRAIN", kDrain},
      {"G", kGate},       {"GATE", kGate},           {"S", kSource},    {"SOURCE", kSource},
      {"BASE", kBase},    {"BULK", kSubstrate},      {"BODY", kSubstrate}};
  std::string plain = PlainName(name);
  if (plain == "B") return fet ? kSubstrate : kBase;
  auto it = kCommon.find(plain);
  return it == kCommon.end() ? kNone : it->second;
}

// Our pin number of the first pin (by our number) in each role; 0 when none.
std::map<Role, int> PinsByRole(const std::vector<SimulationPin>& pins, bool fet) {
  std::map<Role, int> found;
  for (const SimulationPin& pin : pins) {
    Role role = RoleOf(pin.name, fet);
    if (role != kNone && found.count(role) == 0) found[role] = pin.number;
  }
  return found;
}

bool Has(const std::map<Role, int>& roles, std::initializer_list<Role> wanted) {
  return std::all_of(wanted.begin(), wanted.end(), [&](Role r) { return roles.count(r) > 0; });
}

std::string Words(char element, const std::vector<int>& nodes) {
  std::string words(1, element);
  for (int n : nodes) words += " " + std::to_string(n);
  return words;
}

// A part with no simulation meaning: power symbols and flags, connectors,
// test points, mounting holes, fiducials, heat sinks and the other
// mechanical parts.
bool WithoutSimulation(const SimulationSubject& s, const std::map<Role, int>& fet_roles) {
  if (s.power || StartsWith(s.reference, "#")) return true;
  std::string library = Upper(s.library);
  if (StartsWith(library, "CONNECTOR") || library == "MECHANICAL") return true;
  std::string reference = Upper(s.reference);
  static const char* const kMechanical[] = {"TP", "H", "MH", "FID", "HS"};
  for (const char* r : kMechanical) {
    if (reference == r) return true;
  }
  if (Upper(s.text).find("MOUNTINGHOLE") != std::string::npos) return true;
  // J is a connector unless its pins are a JFET's.
  return reference == "J" && !Has(fet_roles, {kDrain, kGate, kSource});
}

// The element and nodes that the reference and the pin names give.
std::optional<std::pair<char, std::vector<int>>> Inferred(const SimulationSubject& s) {
  if (!s.whole || s.reference.empty()) return std::nullopt;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(s.reference[0])));
  std::map<Role, int> fet = PinsByRole(s.pins, true);
  std::map<Role, int> plain = PinsByRole(s.pins, false);
  if ((letter == 'Q' || letter == 'M' || letter == 'J') && Has(fet, {kDrain, kGate, kSource})) {
    bool jfet = letter == 'J' || Upper(s.text).find("JFET") != std::string::npos;
    if (jfet) return std::make_pair('J', std::vector<int>{fet[kDrain], fet[kGate], fet[kSource]});
    int bulk = fet.count(kSubstrate) ? fet[kSubstrate] : fet[kSource];
    return std::make_pair('M', std::vector<int>{fet[kDrain], fet[kGate], fet[kSource], bulk});
  }
  if (letter == 'Q' && Has(plain, {kCollector, kBase, kEmitter})) {
    std::vector<int> nodes = {plain[kCollector], plain[kBase], plain[kEmitter]};
    if (plain.count(kSubstrate)) nodes.push_back(plain[kSubstrate]);
    return std::make_pair('Q', nodes);
  }
  if (letter == 'D' && s.pins.size() == 2 && Has(plain, {kAnode, kCathode}))
    return std::make_pair('D', std::vector<int>{plain[kAnode], plain[kCathode]});
  return std::nullopt;
}

std::string Property(const SimulationSubject& s, const std::string& key) {
  auto it = s.properties.find(key);
  return it == s.properties.end() ? std::string() : it->second;
}

// The element letter of a Sim.Device word.
char DeviceLetter(const std::string& device) {
  static const std::map<std::string, char> kDevices = {
      {"R", 'R'},     {"C", 'C'},     {"L", 'L'},     {"V", 'V'},       {"I", 'I'},      {"D", 'D'},
      {"NPN", 'Q'},   {"PNP", 'Q'},   {"NJFET", 'J'}, {"PJFET", 'J'},   {"NMOS", 'M'},   {"PMOS", 'M'},
      {"NMES", 'Z'},  {"PMES", 'Z'},  {"SW", 'S'},    {"SUBCKT", 'X'},  {"TLINE", 'T'},  {"E", 'E'},
      {"F", 'F'},     {"G", 'G'},     {"H", 'H'},     {"K", 'K'}};
  auto it = kDevices.find(Upper(device));
  return it == kDevices.end() ? 0 : it->second;
}

// Our pin number of each KiCad number of `sequence` (numbers apart by blanks
// or commas); nothing when one of them is no pin of the part.
std::optional<std::vector<int>> SequenceNodes(const SimulationSubject& s, const std::string& sequence) {
  std::vector<int> nodes;
  std::string word;
  auto take = [&]() {
    if (word.empty()) return true;
    auto pin = std::find_if(s.pins.begin(), s.pins.end(), [&](const SimulationPin& p) { return p.pad == word; });
    word.clear();
    if (pin == s.pins.end()) return false;
    nodes.push_back(pin->number);
    return true;
  };
  for (char c : sequence) {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!take()) return std::nullopt;
    } else {
      word += c;
    }
  }
  if (!take() || nodes.empty()) return std::nullopt;
  return nodes;
}

// Sim.Pins ("1=2 2=1": KiCad number = the model's node, counted from 1):
// our pin numbers in the model's node order; nothing when the model's nodes
// are not all numbers 1..n.
std::optional<std::vector<int>> SimPinsNodes(const SimulationSubject& s, const std::string& text) {
  std::map<int, int> by_node;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i == start) break;
    std::string pair = text.substr(start, i - start);
    size_t eq = pair.find('=');
    if (eq == std::string::npos) return std::nullopt;
    std::string pad = pair.substr(0, eq), node = pair.substr(eq + 1);
    if (node.empty() || node.size() > 4 || !std::all_of(node.begin(), node.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    auto pin = std::find_if(s.pins.begin(), s.pins.end(), [&](const SimulationPin& p) { return p.pad == pad; });
    if (pin == s.pins.end() || !by_node.emplace(std::stoi(node), pin->number).second) return std::nullopt;
  }
  std::vector<int> nodes;
  for (const auto& [node, number] : by_node) {
    if (node != static_cast<int>(nodes.size()) + 1) return std::nullopt;
    nodes.push_back(number);
  }
  if (nodes.empty()) return std::nullopt;
  return nodes;
}

}  // namespace

std::string SpiceWords(const SimulationSubject& s) {
  std::string enabled = Upper(Property(s, "Spice_Netlist_Enabled"));
  std::string enable = Upper(Property(s, "Sim.Enable"));
  if (StartsWith(enabled, "N") || enabled == "0" || enable == "0" || StartsWith(enable, "N")) return "-";

  char letter = 0;
  std::string primitive = Property(s, "Spice_Primitive");
  if (primitive.size() == 1 && std::isalpha(static_cast<unsigned char>(primitive[0])))
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(primitive[0])));
  if (letter == 0) letter = DeviceLetter(Property(s, "Sim.Device"));

  std::optional<std::vector<int>> nodes;
  if (s.whole) {
    std::string sequence = Property(s, "Spice_Node_Sequence");
    if (!sequence.empty()) nodes = SequenceNodes(s, sequence);
    std::string sim_pins = Property(s, "Sim.Pins");
    if (!nodes && !sim_pins.empty()) nodes = SimPinsNodes(s, sim_pins);
  }
  std::optional<std::pair<char, std::vector<int>>> inferred = Inferred(s);
  if (letter != 0) {
    if (nodes) return Words(letter, *nodes);
    if (inferred && inferred->first == letter) return Words(letter, inferred->second);
    return std::string(1, letter);
  }
  if (WithoutSimulation(s, PinsByRole(s.pins, true))) return "-";
  if (inferred) return Words(inferred->first, inferred->second);
  return "";
}

std::vector<std::pair<std::string, std::string>> SimulationFields(
    const std::map<std::string, std::string>& properties) {
  std::vector<std::pair<std::string, std::string>> fields;
  for (const auto& [key, value] : properties) {
    if (!StartsWith(key, "Spice_") && !StartsWith(key, "Sim.")) continue;
    if (key == "Spice_Node_Sequence" || key == "Sim.Pins") continue;
    fields.emplace_back(key, value);
  }
  return fields;
}
