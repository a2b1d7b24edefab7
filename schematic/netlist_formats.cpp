#include "schematic/netlist_formats.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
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

// The element letter of a reference, or 0 when it has none; U becomes X.
char SpiceLetter(const std::string& reference) {
  if (reference.empty()) return 0;
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(reference[0])));
  if (c == 'U') return 'X';
  static const std::string kLetters = "RCLDQMJVIEFGHKX";
  return kLetters.find(c) != std::string::npos ? c : 0;
}

// The pin numbers of "Spice_Node_Sequence" ("2 1" or "2,1"); empty when
// the field is absent or has a word that is no number.
std::vector<int> NodeSequence(const DrawLibItemStruct& item) {
  std::vector<int> numbers;
  std::string text = FieldValue(item, kSpiceNodeSequenceField);
  std::replace(text.begin(), text.end(), ',', ' ');
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == start) {
      if (start < text.size()) return {};
      break;
    }
    if (i - start > 6) return {};
    numbers.push_back(std::stoi(text.substr(start, i - start)));
  }
  return numbers;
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

}  // namespace

NetListProduct WriteSpiceNetList(const CircuitStruct& circuit, const DrawGenericStruct* objects,
                                 const std::string& title) {
  NetListProduct product;
  std::string& out = product.text;
  // The first line of a deck is its title, whatever it says.
  out += "* " + OneLine(title) + "\n";
  const SpiceNodes nodes(circuit);
  std::vector<std::pair<std::string, std::string>> models;  // (reference, model) of the parts that need one
  for (int index : PartsByReference(circuit)) {
    const CircuitPartStruct& part = circuit.parts[index];
    if (part.reference.empty()) continue;
    const char letter = SpiceLetter(part.reference);
    const std::string chip = OneLine(part.item->chip_name);
    if (part.power || letter == 0) {
      out += "* " + OneLine(part.reference) + " (" + chip + ") has no SPICE element, left out\n";
      continue;
    }
    std::string name;
    if (letter == 'X' && std::toupper(static_cast<unsigned char>(part.reference[0])) != 'X') name = "X";
    for (char c : part.reference) name += IsWordChar(c) ? c : '_';
    std::string line = name;
    std::vector<int> order = NodeSequence(*part.item);
    if (order.empty())
      for (const auto& [number, net] : part.pin_nets) order.push_back(number);
    for (int number : order) {
      auto found = std::lower_bound(part.pin_nets.begin(), part.pin_nets.end(), std::make_pair(number, INT32_MIN));
      line += ' ';
      if (found != part.pin_nets.end() && found->first == number && found->second >= 0)
        line += nodes.Of(found->second);
      else
        line += "NC_" + name + "_" + std::to_string(number);
    }
    std::string value = Trimmed(OneLine(FieldValue(*part.item, kFieldValue)));
    if (value.empty()) {
      value = "?";
      product.incomplete = true;
      product.warnings.push_back("Part \"" + OneLine(part.reference) + "\" has no value; \"?\" written");
    }
    line += ' ' + value;
    const std::string model = Trimmed(OneLine(FieldValue(*part.item, kSpiceModelField)));
    if (!model.empty()) line += ' ' + model;
    out += line + "\n";
    // Diodes, transistors and subcircuits name a model: the given one, else
    // the value's first word.
    if (std::string("DQMJX").find(letter) != std::string::npos && value != "?")
      models.emplace_back(part.reference, model.empty() ? value.substr(0, value.find(' ')) : model);
  }

  // Directives first gathered, so that models can be looked for in them.
  std::string directives;
  bool in_control = false;
  // The notes are read as the sheet shows them, top to bottom, then left to
  // right: the editor links new objects first, so the list order of a
  // drawing made in it is no order a user sees.
  std::vector<const DrawTextStruct*> notes;
  for (const DrawGenericStruct* o = objects; o; o = o->next)
    if (o->kind == kKindText && static_cast<const DrawTextStruct*>(o)->layer == kLayerNotes)
      notes.push_back(static_cast<const DrawTextStruct*>(o));
  std::stable_sort(notes.begin(), notes.end(), [](const DrawTextStruct* a, const DrawTextStruct* b) {
    return std::tie(a->y, a->x) < std::tie(b->y, b->x);
  });
  for (const DrawTextStruct* note : notes) {
    const DrawTextStruct& text = *note;
    const std::string line = Trimmed(OneLine(text.text));
    const std::string word = Lower(line.substr(0, line.find(' ')));
    if (word == ".end") continue;  // the deck's own end comes last
    if (word == ".control") in_control = true;
    // Inside a control block its commands, which begin with a letter; a
    // line that would continue the one before (+) is never taken.
    const bool command = in_control && !line.empty() && std::isalpha(static_cast<unsigned char>(line[0])) != 0;
    if (command || (!line.empty() && line[0] == '.')) directives += line + "\n";
    if (word == ".endc") in_control = false;
  }
  if (in_control) directives += ".endc\n";
  for (const auto& [reference, model] : models) {
    if (HasModel(directives, model)) continue;
    product.incomplete = true;
    product.warnings.push_back("Part \"" + OneLine(reference) + "\" needs the model \"" + model +
                               "\": no .model, .subckt, .include or .lib in the drawing's notes");
  }
  out += directives;
  out += ".end\n";
  return product;
}

namespace {

// ---- KiCad ----------------------------------------------------------

// A string as the S-expression reader takes it: in double quotes, with
// "\" and the quote escaped.
std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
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
    if (!IsRealPart(part)) continue;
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
    out += "\n      (sheetpath (names \"/\") (tstamps \"/\"))";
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
      return std::tie(rank[a->part], a->number) < std::tie(rank[b->part], b->number);
    });
    out += "\n    (net (code " + Quoted(std::to_string(++code)) + ") (name " + Quoted(net.name) + ")";
    for (const CircuitNodeStruct* node : nodes) {
      out += "\n      (node (ref " + Quoted(circuit.parts[node->part].reference) + ") (pin " +
             Quoted(std::to_string(node->number)) + ")";
      if (!node->pin_name.empty()) out += " (pinfunction " + Quoted(node->pin_name) + ")";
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
// blanks at either end; quotes doubled.
std::string CsvField(const std::string& text) {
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
  struct Group {
    std::vector<std::string> references;
    const DrawLibItemStruct* item;
    std::map<std::string, std::string> others;
  };
  std::vector<std::string> other_names;
  std::map<std::tuple<std::string, std::string, std::string>, size_t> index;
  std::vector<Group> groups;
  for (int p : PartsByReference(circuit)) {
    const CircuitPartStruct& part = circuit.parts[p];
    if (!IsRealPart(part)) continue;
    const DrawLibItemStruct& item = *part.item;
    auto key = std::make_tuple(item.chip_name, FieldValue(item, kFieldValue), FieldValue(item, kFieldFootprint));
    auto [it, added] = index.emplace(key, groups.size());
    if (added) groups.push_back(Group{{}, &item, {}});
    Group& group = groups[it->second];
    group.references.push_back(part.reference);
    for (const LibItemFieldStruct& f : item.fields) {
      if (IsMainField(f.name) && f.name != kFieldDatasheet) continue;
      if (std::find(other_names.begin(), other_names.end(), f.name) == other_names.end())
        other_names.push_back(f.name);
      if (!f.value.empty() && group.others[f.name].empty()) group.others[f.name] = f.value;
    }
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
