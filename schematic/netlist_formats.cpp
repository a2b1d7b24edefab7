#include "schematic/netlist_formats.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include "schematic/fields.h"
#include "schematic/part_binding.h"

namespace {

// Every byte below the blank (and DEL) as a blank: no text written here
// can end a line or start another.
std::string OneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < ' ' || u == 0x7f) c = ' ';
  }
  return out;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// Letters, digits and "_" only: a word that can be part of a node's name.
std::string SpiceWord(const std::string& text) {
  std::string word;
  for (char c : text) word += IsWordChar(c) ? c : '_';
  return word;
}

// The parts that are real parts, in natural order of their references.
std::vector<int> PartsByReference(const CircuitStruct& circuit) {
  std::vector<int> order;
  for (size_t i = 0; i < circuit.parts.size(); ++i) order.push_back(static_cast<int>(i));
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return NaturalLess(circuit.parts[a].reference, circuit.parts[b].reference);
  });
  return order;
}

bool IsRealPart(const CircuitPartStruct& part) { return !part.power && !part.reference.empty(); }

// The pin function that KiCad writes for a node: the pin's name.  A pin
// whose definition gives its own number (#PIN) and whose name is led by
// that number ("A1:VCC", as parts converted from symbols with letter or 0
// numbers are named, so that the drawing shows the number) has it without
// that lead ("VCC"), as KiCad's symbol names it.
std::string_view PinFunction(const CircuitPartStruct& part, const CircuitNodeStruct& node) {
  std::string_view name = node.pin_name;
  const std::string& pad = node.pad;
  if (name.size() <= pad.size() || name.compare(0, pad.size(), pad) != 0 || name[pad.size()] != ':') return name;
  for (const CircuitPinStruct& pin : part.pins) {
    if (pin.number != node.number || pin.pad != pad || pin.entry == nullptr) continue;
    const std::vector<std::string>& pads = pin.entry->pads;
    if (node.number >= 1 && static_cast<size_t>(node.number) <= pads.size() && pads[node.number - 1] == pad)
      return name.substr(pad.size() + 1);
  }
  return name;
}

// ---- SPICE -----------------------------------------------------------

// Node names: letters, digits and "_" only, one name per net; ground is 0.
class SpiceNodes {
 public:
  explicit SpiceNodes(const CircuitStruct& circuit) {
    std::set<std::string> used{"0"};
    for (const CircuitNetStruct& net : circuit.nets) {
      if (net.ground) {
        names_.push_back("0");
        continue;
      }
      std::string name;
      for (char c : net.name) name += IsWordChar(c) ? c : '_';
      if (name.empty()) name = "_";
      const std::string base = name;
      for (int n = 2; !used.insert(Lower(name)).second; ++n) name = base + "_" + std::to_string(n);
      names_.push_back(name);
    }
  }
  const std::string& Of(int net) const { return names_[net]; }

 private:
  std::vector<std::string> names_;
};

}  // namespace

namespace {

// The element letter of a reference, or 0 when it has none; U becomes X.
char SpiceLetter(const std::string& reference) {
  if (reference.empty()) return 0;
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(reference[0])));
  if (c == 'U') return 'X';
  static const std::string kLetters = "RCLDQMJVIEFGHKX";
  return kLetters.find(c) != std::string::npos ? c : 0;
}

}  // namespace

std::string SpiceElementName(const CircuitPartStruct& part) {
  if (part.reference.empty() || part.power) return {};
  const char given = part.entry != nullptr ? part.entry->spice.element : 0;
  const char letter = given != 0 ? static_cast<char>(std::toupper(static_cast<unsigned char>(given)))
                                 : SpiceLetter(part.reference);
  if (letter == 0) return {};
  // An element's name begins with its letter: a MOSFET Q1 is MQ1.
  std::string name;
  if (std::toupper(static_cast<unsigned char>(part.reference[0])) != letter) name = letter;
  for (char c : part.reference) name += IsWordChar(c) ? c : '_';
  return name;
}

namespace {

// The numbers of nodes an element takes: a bit for each count (bit n: n
// nodes); 0 for elements that take any number (subcircuits, and letters
// this table does not know).
unsigned NodeCounts(char letter) {
  switch (letter) {
    case 'R': case 'C': case 'L': case 'V': case 'I': case 'D': case 'F': case 'H': case 'B': case 'W':
      return 1u << 2;
    case 'Q': return 1u << 3 | 1u << 4;  // the substrate is optional
    case 'J': case 'Z': return 1u << 3;
    case 'M': case 'E': case 'G': case 'S': case 'T': return 1u << 4;
    case 'K': return 1u << 0;  // couples inductors named in its value
    default: return 0;
  }
}

// "takes 2", "takes 3 or 4": the counts of NodeCounts.
std::string NodeCountText(unsigned counts) {
  std::string text;
  for (int n = 0; n < 32; ++n) {
    if (!(counts & (1u << n))) continue;
    text += (text.empty() ? "" : " or ") + std::to_string(n);
  }
  return text;
}

// The pin numbers of "Spice_Node_Sequence" ("2 1" or "2,1"); nothing when
// the field is absent or empty; an empty list when it has a word that is
// no pin number.
std::optional<std::vector<int>> NodeSequence(const DrawLibItemStruct& item) {
  std::vector<int> numbers;
  std::string text = FieldValue(item, kSpiceNodeSequenceField);
  std::replace(text.begin(), text.end(), ',', ' ');
  if (Trimmed(text).empty()) return std::nullopt;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == start) {
      if (start < text.size()) return std::vector<int>{};
      break;
    }
    if (i - start > 6) return std::vector<int>{};
    const int number = std::stoi(text.substr(start, i - start));
    if (number < 1) return std::vector<int>{};
    numbers.push_back(number);
  }
  return numbers;
}

// A yes/no field value: y, yes, 1, true and n, no, 0, false, in any case.
std::optional<bool> YesNo(const std::string& value) {
  const std::string word = Lower(Trimmed(value));
  if (word == "y" || word == "yes" || word == "1" || word == "true") return true;
  if (word == "n" || word == "no" || word == "0" || word == "false") return false;
  return std::nullopt;
}

// Whether a part is left out of the deck: the field Sim.Exclude when it
// says yes or no; else KiCad's own flags (Spice_Netlist_Enabled N,
// Sim.Enable 0); else its definition ("#SPICE -").
bool ExcludedFromSimulation(const CircuitPartStruct& part, std::vector<std::string>& warnings) {
  const DrawLibItemStruct& item = *part.item;
  const std::string value = FieldValue(item, kSimExcludeField);
  if (!Trimmed(value).empty()) {
    if (const std::optional<bool> exclude = YesNo(value)) return *exclude;
    warnings.push_back("Part \"" + OneLine(part.reference) + "\" has " + kSimExcludeField + " \"" + OneLine(value) +
                       "\", neither yes nor no; it was not read");
  }
  for (const char* flag : {kSpiceNetlistEnabledField, kSimEnableField})
    if (YesNo(FieldValue(item, flag)) == false) return true;
  return part.entry != nullptr && part.entry->spice.excluded;
}

// True when the directives define `model` (".model NAME" or ".subckt
// NAME") or may bring it in (".include", ".lib").
bool HasModel(const std::string& directives, const std::string& model) {
  std::istringstream in(directives);
  const std::string wanted = Lower(model);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string word, name;
    words >> word >> name;
    word = Lower(word);
    if (word == ".include" || word == ".inc" || word == ".lib") return true;
    if ((word == ".model" || word == ".subckt") && Lower(name) == wanted) return true;
  }
  return false;
}

// The nets of an element's nodes in order, -1 for a node on no net, with
// the pin number or own number that names an unjoined node.
struct SpiceNode {
  int net = -1;
  std::string pin;
};

std::vector<SpiceNode> ElementNodes(const CircuitPartStruct& part, const std::vector<int>& order) {
  std::vector<SpiceNode> nodes;
  if (part.split) {
    // A part of several definitions: its pins by their own numbers, in
    // natural order, each once (joined drawings first).
    std::vector<const CircuitPinStruct*> pins;
    for (const CircuitPinStruct& pin : part.pins) pins.push_back(&pin);
    std::stable_sort(pins.begin(), pins.end(), [](const CircuitPinStruct* a, const CircuitPinStruct* b) {
      if (a->pad != b->pad) return NaturalLess(a->pad, b->pad);
      return (a->net < 0) < (b->net < 0);
    });
    for (const CircuitPinStruct* pin : pins)
      if (nodes.empty() || nodes.back().pin != pin->pad) nodes.push_back(SpiceNode{pin->net, pin->pad});
    return nodes;
  }
  for (int number : order) {
    auto found = std::lower_bound(part.pin_nets.begin(), part.pin_nets.end(), std::make_pair(number, INT32_MIN));
    const bool on = found != part.pin_nets.end() && found->first == number;
    nodes.push_back(SpiceNode{on ? found->second : -1, std::to_string(number)});
  }
  return nodes;
}

}  // namespace

NetListProduct WriteSpiceNetList(const CircuitStruct& circuit, const DrawGenericStruct* objects,
                                 const std::string& title) {
  return WriteSpiceNetList(circuit, std::vector<const DrawGenericStruct*>{objects}, title);
}

std::vector<std::string> SpiceNodeNames(const CircuitStruct& circuit) {
  const SpiceNodes nodes(circuit);
  std::vector<std::string> names;
  for (size_t n = 0; n < circuit.nets.size(); ++n) names.push_back(nodes.Of(static_cast<int>(n)));
  return names;
}

std::string SpiceNodeWord(const std::string& name) {
  std::string word = SpiceWord(name);
  return word.empty() ? "_" : word;
}

NetListProduct WriteSpiceNetList(const CircuitStruct& circuit, const std::vector<const DrawGenericStruct*>& drawings,
                                 const std::string& title) {
  NetListProduct product;
  // The first line of a deck is its title, whatever it says.
  product.text += "* " + OneLine(title) + "\n";
  SpiceModelsNeeded models;
  AppendSpiceElements(circuit, SpiceNodeNames(circuit), product, models);
  const std::string directives = SpiceDirectives(drawings, product);
  CheckSpiceModels(models, directives, product);
  product.text += directives;
  product.text += ".end\n";
  return product;
}

void AppendSpiceElements(const CircuitStruct& circuit, const std::vector<std::string>& node_names,
                         NetListProduct& product, SpiceModelsNeeded& models) {
  std::string& out = product.text;
  for (int index : PartsByReference(circuit)) {
    const CircuitPartStruct& part = circuit.parts[index];
    if (part.reference.empty()) {
      // A part that would be an element but has no name for one (not yet
      // numbered): the deck lacks it.
      const LibraryEntryStruct* entry = part.entry;
      const bool element = entry != nullptr && (entry->spice.element != 0 || SpiceLetter(entry->prefix) != 0);
      if (part.power || !element || ExcludedFromSimulation(part, product.warnings)) continue;
      const std::string where = std::to_string(part.item->x) + "," + std::to_string(part.item->y);
      out += "* " + OneLine(part.item->chip_name) + " at " + where + " has no reference, left out\n";
      product.incomplete = true;
      product.warnings.push_back("A part of chip \"" + OneLine(part.item->chip_name) + "\" at " + where +
                                 " has no reference; it was left out");
      continue;
    }
    const std::string chip = OneLine(part.item->chip_name);
    const std::string reference = OneLine(part.reference);
    if (part.power) {
      out += "* " + reference + " (" + chip + ") has no SPICE element, left out\n";
      continue;
    }
    if (ExcludedFromSimulation(part, product.warnings)) {
      out += "* " + reference + " (" + chip + ") is excluded from the simulation, left out\n";
      continue;
    }
    if (part.duplicate) {
      // Its element would have the name of another: the deck lacks it.
      out += "* " + reference + " (" + chip + ") has the reference of another part, left out\n";
      product.incomplete = true;
      continue;
    }
    const std::string name = SpiceElementName(part);
    if (name.empty()) {
      out += "* " + reference + " (" + chip + ") has no SPICE element, left out\n";
      continue;
    }
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));

    // Node order: the item's own sequence, else its definition's, else by
    // pin number.
    std::vector<int> order;
    const std::optional<std::vector<int>> sequence = NodeSequence(*part.item);
    if (sequence && sequence->empty()) {
      product.incomplete = true;
      product.warnings.push_back("Part \"" + reference + "\" has " + kSpiceNodeSequenceField + " \"" +
                                 OneLine(Trimmed(FieldValue(*part.item, kSpiceNodeSequenceField))) +
                                 "\", which is no list of pin numbers; its nodes are in the order of its definition");
    }
    if (sequence && !sequence->empty()) order = *sequence;
    else if (part.entry != nullptr && !part.entry->spice.nodes.empty()) order = part.entry->spice.nodes;
    else
      for (const auto& [number, net] : part.pin_nets) order.push_back(number);
    std::vector<SpiceNode> element_nodes = ElementNodes(part, order);
    // A MOSFET without a bulk pin has its bulk tied to its source.
    if (letter == 'M' && element_nodes.size() == 3) element_nodes.push_back(element_nodes[2]);
    const unsigned counts = NodeCounts(letter);
    const bool fits = counts == 0 || (element_nodes.size() < 32 && (counts & (1u << element_nodes.size())));
    if (!fits) {
      product.incomplete = true;
      product.warnings.push_back("Part \"" + reference + "\" has " + std::to_string(element_nodes.size()) +
                                 " nodes; element " + std::string(1, letter) + " takes " + NodeCountText(counts));
    }
    std::string line = name;
    for (const SpiceNode& node : element_nodes) {
      line += ' ';
      line += node.net >= 0 ? node_names[node.net] : "NC_" + name + "_" + SpiceWord(node.pin);
    }

    const std::string model = Trimmed(OneLine(FieldValue(*part.item, kSpiceModelField)));
    // A source with a model has it in place of its value (sin(0 1 1k)).
    const bool source_model = (letter == 'V' || letter == 'I') && !model.empty();
    std::string value = source_model ? model : Trimmed(OneLine(FieldValue(*part.item, kFieldValue)));
    if (value.empty()) {
      value = "?";
      product.incomplete = true;
      product.warnings.push_back("Part \"" + reference + "\" has no value; \"?\" written");
    }
    line += ' ' + value;
    if (!model.empty() && !source_model) line += ' ' + model;
    out += line + "\n";
    // Diodes, transistors and subcircuits name a model: the given one, else
    // the value's first word.
    if (std::string("DQMJX").find(letter) != std::string::npos && value != "?")
      models.emplace_back(part.reference, model.empty() ? value.substr(0, value.find(' ')) : model);
  }
}

std::string SpiceDirectives(const std::vector<const DrawGenericStruct*>& drawings, NetListProduct& product) {
  std::string directives;
  bool in_control = false;
  std::string subckt;  // the subcircuit being defined: its lines are taken whole
  // The notes are read as the sheet shows them, top to bottom, then left to
  // right: the editor links new objects first, so the list order of a
  // drawing made in it is no order a user sees.
  // Each drawing's notes after those of the one before.
  std::vector<const DrawTextStruct*> notes;
  for (const DrawGenericStruct* objects : drawings) {
    const size_t first = notes.size();
    for (const DrawGenericStruct* o = objects; o; o = o->next)
      if (o->kind == kKindText && static_cast<const DrawTextStruct*>(o)->layer == kLayerNotes)
        notes.push_back(static_cast<const DrawTextStruct*>(o));
    std::stable_sort(notes.begin() + static_cast<long>(first), notes.end(),
                     [](const DrawTextStruct* a, const DrawTextStruct* b) {
                       return std::tie(a->y, a->x) < std::tie(b->y, b->x);
                     });
  }
  for (const DrawTextStruct* note : notes) {
    const DrawTextStruct& text = *note;
    const std::string line = Trimmed(OneLine(text.text));
    const std::string word = Lower(line.substr(0, line.find(' ')));
    if (word == ".end") continue;  // the deck's own end comes last
    // A subcircuit's body holds elements, which begin with a letter, and
    // their continuations: from ".subckt" to ".ends" every line is taken.
    if (!subckt.empty()) {
      if (!line.empty()) directives += line + "\n";
      if (word == ".ends") subckt.clear();
      continue;
    }
    if (word == ".subckt") {
      directives += line + "\n";
      subckt = line;
      continue;
    }
    if (word == ".control") in_control = true;
    // Elsewhere a note that begins with a letter is a remark on the sheet;
    // inside a control block it is a command.  A line that would continue
    // the one before (+) is never taken.
    const bool command = in_control && !line.empty() && std::isalpha(static_cast<unsigned char>(line[0])) != 0;
    if (command || (!line.empty() && line[0] == '.')) directives += line + "\n";
    if (word == ".endc") in_control = false;
  }
  if (!subckt.empty()) {
    directives += ".ends\n";
    product.warnings.push_back("Notes: \"" + subckt + "\" has no .ends; one was added");
  }
  if (in_control) directives += ".endc\n";
  return directives;
}

void CheckSpiceModels(const SpiceModelsNeeded& models, const std::string& directives, NetListProduct& product) {
  for (const auto& [reference, model] : models) {
    if (HasModel(directives, model)) continue;
    product.incomplete = true;
    product.warnings.push_back("Part \"" + OneLine(reference) + "\" needs the model \"" + model +
                               "\": no .model, .subckt, .include or .lib in the drawing's notes");
  }
}

namespace {

// ---- KiCad ----------------------------------------------------------

// The length of the well-formed UTF-8 sequence at text[i], or 0 when the
// byte there begins none.
size_t Utf8Length(std::string_view text, size_t i) {
  const auto at = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
  const unsigned b = at(i);
  const auto follows = [&](size_t k, unsigned lo = 0x80, unsigned hi = 0xbf) { return at(k) >= lo && at(k) <= hi; };
  if (b < 0x80) return 1;
  if (b >= 0xc2 && b <= 0xdf) return follows(i + 1) ? 2 : 0;
  if (b >= 0xe0 && b <= 0xef) {
    // No overlong forms (E0 80..9F) and no surrogates (ED A0..BF).
    const unsigned lo = b == 0xe0 ? 0xa0 : 0x80, hi = b == 0xed ? 0x9f : 0xbf;
    return follows(i + 1, lo, hi) && follows(i + 2) ? 3 : 0;
  }
  if (b >= 0xf0 && b <= 0xf4) {
    const unsigned lo = b == 0xf0 ? 0x90 : 0x80, hi = b == 0xf4 ? 0x8f : 0xbf;
    return follows(i + 1, lo, hi) && follows(i + 2) && follows(i + 3) ? 4 : 0;
  }
  return 0;
}

// A string as the S-expression reader takes it: in double quotes, with
// "\" and the quote escaped, and in UTF-8: a byte that begins no UTF-8
// character is taken as the Latin-1 character it is in older drawings.
std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8Length(text, i);
    if (length > 1) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    const auto u = static_cast<unsigned char>(text[i++]);
    if (length == 0) {
      out += static_cast<char>(0xc0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3f));
      continue;
    }
    char c = static_cast<char>(u);
    if (u < ' ' || u == 0x7f) c = ' ';
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// A stable stamp for a component made from its reference (KiCad pairs
// footprints with components by it).
std::string Stamp(const std::string& reference) {
  uint64_t h = 14695981039346656037ull;
  for (char c : reference) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  uint64_t g = h * 6364136223846793005ull + 1442695040888963407ull;
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(h >> 32),
                static_cast<unsigned>((h >> 16) & 0xffff), static_cast<unsigned>(h & 0xffff),
                static_cast<unsigned>(g >> 48), static_cast<unsigned long long>(g & 0xffffffffffffull));
  return text;
}

bool IsMainField(const std::string& name) {
  return name == kFieldValue || name == kFieldFootprint || name == kFieldDatasheet || name == kFieldDescription;
}

}  // namespace

NetListProduct WriteKicadNetList(const CircuitStruct& circuit, const std::string& source) {
  NetListProduct product;
  std::string& out = product.text;
  out += "(export (version \"E\")\n";
  out += "  (design\n    (source " + Quoted(source) + ")\n    (tool \"zannet\"))\n";
  out += "  (components";
  // Parts and nodes in natural order of their references.
  const std::vector<int> order = PartsByReference(circuit);
  std::vector<int> rank(circuit.parts.size());
  for (size_t i = 0; i < order.size(); ++i) rank[order[i]] = static_cast<int>(i);
  for (int index : order) {
    const CircuitPartStruct& part = circuit.parts[index];
    // A part whose reference another has is not a component of its own;
    // its pins are the other's (and the warning says so).
    if (!IsRealPart(part) || part.duplicate) continue;
    const DrawLibItemStruct& item = *part.item;
    out += "\n    (comp (ref " + Quoted(part.reference) + ")";
    out += "\n      (value " + Quoted(FieldValue(item, kFieldValue)) + ")";
    out += "\n      (footprint " + Quoted(FieldValue(item, kFieldFootprint)) + ")";
    out += "\n      (datasheet " + Quoted(FieldValue(item, kFieldDatasheet)) + ")";
    bool others = false;
    for (const LibItemFieldStruct& f : item.fields) {
      if (IsMainField(f.name)) continue;
      out += others ? "\n        " : "\n      (fields\n        ";
      others = true;
      out += "(field (name " + Quoted(f.name) + ") " + Quoted(f.value) + ")";
    }
    if (others) out += ")";
    out += "\n      (libsource (lib " + Quoted(part.library) + ") (part " + Quoted(item.chip_name) +
           ") (description " + Quoted(FieldValue(item, kFieldDescription)) + "))";
    if (part.sheet_path.empty()) {
      out += "\n      (sheetpath (names \"/\") (tstamps \"/\"))";
    } else {
      // Each instance of the path by a stamp made from its path.
      std::string stamps = "/";
      for (size_t end = part.sheet_path.find('/', 1); end != std::string::npos;
           end = part.sheet_path.find('/', end + 1))
        stamps += Stamp(part.sheet_path.substr(0, end)) + "/";
      out += "\n      (sheetpath (names " + Quoted(part.sheet_path) + ") (tstamps " + Quoted(stamps) + "))";
    }
    out += "\n      (tstamps " + Quoted(Stamp(part.reference)) + "))";
  }
  out += ")\n  (nets";
  int code = 0;
  for (const CircuitNetStruct& net : circuit.nets) {
    std::vector<const CircuitNodeStruct*> nodes;
    for (const CircuitNodeStruct& node : net.nodes)
      if (IsRealPart(circuit.parts[node.part])) nodes.push_back(&node);
    if (nodes.empty()) continue;
    std::stable_sort(nodes.begin(), nodes.end(), [&](const CircuitNodeStruct* a, const CircuitNodeStruct* b) {
      return std::tie(rank[a->part], a->number, a->pad) < std::tie(rank[b->part], b->number, b->pad);
    });
    out += "\n    (net (code " + Quoted(std::to_string(++code)) + ") (name " + Quoted(net.name) + ")";
    for (const CircuitNodeStruct* node : nodes) {
      // The pin by its own number (A1, 0, K) when its definition gives one.
      out += "\n      (node (ref " + Quoted(circuit.parts[node->part].reference) + ") (pin " + Quoted(node->pad) + ")";
      const std::string_view function = PinFunction(circuit.parts[node->part], *node);
      if (!function.empty()) out += " (pinfunction " + Quoted(function) + ")";
      out += ")";
    }
    out += ")";
  }
  out += "))\n";
  return product;
}

namespace {

// ---- BOM -------------------------------------------------------------

// One CSV field: quoted when it holds a comma, a quote, a line end or
// blanks at either end; quotes doubled.  A text that a spreadsheet would
// evaluate as a formula (beginning with "=", "+", "-", "@", a tab or a
// carriage return) gets a leading apostrophe, which spreadsheets show as
// text and do not evaluate.
std::string CsvField(const std::string& cell) {
  const bool formula = !cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos;
  const std::string text = formula ? "'" + cell : cell;
  const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

void CsvRow(std::string& out, const std::vector<std::string>& row) {
  for (size_t i = 0; i < row.size(); ++i) {
    if (i > 0) out += ',';
    out += CsvField(row[i]);
  }
  out += "\r\n";
}

}  // namespace

NetListProduct WriteBomNetList(const CircuitStruct& circuit) {
  NetListProduct product;
  // The fields of a row besides Value and Footprint, by name: the parts of
  // one row have them all equal (a part with another tolerance is a row
  // of its own); an empty field is no field.
  using Others = std::map<std::string, std::string>;
  struct Group {
    std::vector<std::string> references;
    const DrawLibItemStruct* item;
    Others others;
  };
  std::vector<std::string> other_names;
  std::map<std::tuple<std::string, std::string, std::string, Others>, size_t> index;
  std::vector<Group> groups;
  for (int p : PartsByReference(circuit)) {
    const CircuitPartStruct& part = circuit.parts[p];
    if (!IsRealPart(part)) continue;
    // Both parts of one reference are listed, and the status says the
    // list is not one a board can be built from.
    if (part.duplicate) product.incomplete = true;
    const DrawLibItemStruct& item = *part.item;
    Others others;
    for (const LibItemFieldStruct& f : item.fields) {
      if (f.name == kFieldValue || f.name == kFieldFootprint) continue;
      if (f.name != kFieldDescription &&
          std::find(other_names.begin(), other_names.end(), f.name) == other_names.end())
        other_names.push_back(f.name);
      if (!f.value.empty()) others.emplace(f.name, f.value);
    }
    auto key = std::make_tuple(item.chip_name, FieldValue(item, kFieldValue), FieldValue(item, kFieldFootprint), others);
    auto [it, added] = index.emplace(key, groups.size());
    if (added) groups.push_back(Group{{}, &item, std::move(others)});
    groups[it->second].references.push_back(part.reference);
  }
  std::sort(other_names.begin(), other_names.end(), NaturalLess);
  std::vector<std::string> header = {"Quantity", "References", "Value", "Footprint", "Chip", "Description"};
  header.insert(header.end(), other_names.begin(), other_names.end());
  CsvRow(product.text, header);
  for (const Group& group : groups) {
    std::string references;
    for (const std::string& r : group.references) references += (references.empty() ? "" : ", ") + OneLine(r);
    std::vector<std::string> row = {std::to_string(group.references.size()), references,
                                    OneLine(FieldValue(*group.item, kFieldValue)),
                                    OneLine(FieldValue(*group.item, kFieldFootprint)), OneLine(group.item->chip_name),
                                    OneLine(FieldValue(*group.item, kFieldDescription))};
    for (const std::string& name : other_names) {
      auto found = group.others.find(name);
      row.push_back(found == group.others.end() ? "" : OneLine(found->second));
    }
    CsvRow(product.text, row);
  }
  return product;
}

bool ParseNetListFormat(std::string_view name, NetListFormat* format) {
  const auto& names = NetListFormatNames();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) {
      *format = static_cast<NetListFormat>(i);
      return true;
    }
  }
  return false;
}

const std::vector<std::string>& NetListFormatNames() {
  static const std::vector<std::string> names = {"zandel", "spice", "kicad", "bom"};
  return names;
}

const char* NetListFormatExtension(NetListFormat format) {
  switch (format) {
    case NetListFormat::kZandel: return ".NET";
    case NetListFormat::kSpice: return ".cir";
    case NetListFormat::kKicad: return ".net";
    case NetListFormat::kBom: return ".csv";
  }
  return ".NET";
}

NetListProduct BuildNetListAs(NetListFormat format, const DrawGenericStruct* objects, const LibraryList& libraries,
                              int snap, const std::string& source, const NetListHooks& hooks) {
  std::vector<std::string> binding = PartBindingWarnings(objects);
  if (format == NetListFormat::kZandel) return NetListProduct{BuildNetList(objects, libraries, snap, hooks), binding, false};
  const CircuitStruct circuit = BuildCircuit(objects, libraries, snap, hooks);
  NetListProduct product;
  switch (format) {
    case NetListFormat::kSpice: product = WriteSpiceNetList(circuit, objects, source); break;
    case NetListFormat::kKicad: product = WriteKicadNetList(circuit, source); break;
    default: product = WriteBomNetList(circuit); break;
  }
  product.warnings.insert(product.warnings.begin(), circuit.warnings.begin(), circuit.warnings.end());
  product.warnings.insert(product.warnings.begin(), binding.begin(), binding.end());
  return product;
}
