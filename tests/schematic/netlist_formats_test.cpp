// The circuit of a drawing and its net lists for other programs: named
// nets, grounds and supplies, the SPICE deck, KiCad's net list read back by
// an S-expression reader of its own, the CSV bill of materials read back by
// a CSV reader, and the KiCad nets against the classic net list on random
// drawings.
#include "schematic/netlist_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "schematic/drawing_file.h"
#include "schematic/fields.h"
#include "schematic/library.h"
#include "tests/schematic/temp_dir.h"
#include "tests/schematic/test_library.h"

namespace {

// Library units; each part's first pin points up, the second down (after
// the standard transform).  RES and CAP: 2 pins; SRC: a source; GND, VCC:
// one pin each at the origin reaching up 3 units; TP: a test point.
const char* const kLibrary =
    "ZANDEL-LIB Version 1\n"
    "DEF RES R 2 0 1 0\n#FIELD Value 1k\n#FIELD Footprint R_0805\nPINS\n~\n~\nENDPINS\nDRAW\n"
    "L 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n"
    "DEF CAP C 2 0 1 0\nPINS\n~\n~\nENDPINS\nDRAW\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n"
    "DEF SRC V 2 0 1 0\nPINS\n+\n-\nENDPINS\nDRAW\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n"
    "DEF ~GND ~ 1 0 0 0\nPINS\n~\nENDPINS\nDRAW\nL 12 0 0 0 3\nENDDRAW\nENDDEF\n"
    "DEF ~VCC ~ 1 0 0 0\nPINS\n~\nENDPINS\nDRAW\nL 12 0 0 0 -3\nENDDRAW\nENDDEF\n"
    "DEF AMP U 3 0 1 0\nPINS\n~IN\nOUT\nV-\nENDPINS\nDRAW\nL 12 -4 0 -8 0\nL 12 4 0 8 0\nL 12 0 -4 0 -8\n"
    "ENDDRAW\nENDDEF\n"
    "DEF TP TP 1 0 1 0\nPINS\n~\nENDPINS\nDRAW\nL 12 0 0 0 3\nENDDRAW\nENDDEF\n";

void LoadLibrary(LibraryList& libraries) { LinkLibraryText(libraries, kLibrary, "sim"); }

// A drawing built object by object; parts get their library's defaults.
class Drawing {
 public:
  Drawing() { LoadLibrary(libraries); }
  ~Drawing() { FreeStructList(objects); }

  void Wire(int x1, int y1, int x2, int y2, int width = 1) {
    auto* p = new DrawPolylineStruct;
    p->width = static_cast<int16_t>(width);
    p->points = {{static_cast<int16_t>(x1), static_cast<int16_t>(y1)}, {static_cast<int16_t>(x2), static_cast<int16_t>(y2)}};
    Add(p);
  }
  void Dot(int x, int y) {
    auto* c = new DrawConnectionStruct;
    c->x = static_cast<int16_t>(x), c->y = static_cast<int16_t>(y);
    Add(c);
  }
  void Text(int layer, int x, int y, const std::string& text) {
    auto* t = new DrawTextStruct;
    t->layer = static_cast<uint8_t>(layer);
    t->x = static_cast<int16_t>(x), t->y = static_cast<int16_t>(y);
    t->text = text;
    Add(t);
  }
  // A part at (x, y), standard transform: its first pin ends at (x, y -
  // 144), its second at (x, y + 144); GND and VCC at (x, y - 48), (x, y + 48).
  DrawLibItemStruct& Part(const std::string& chip, const std::string& reference, int x, int y,
                          const std::string& value = "\x01") {
    auto* item = new DrawLibItemStruct;
    item->chip_name = chip, item->part_name = reference;
    item->x = static_cast<int16_t>(x), item->y = static_cast<int16_t>(y);
    item->transform[1][1] = -1;
    if (const LibraryEntryStruct* entry = FindPart(libraries, chip)) CopyDefaultFields(*item, *entry);
    if (value != "\x01") SetField(*item, kFieldValue, value);
    Add(item);
    return *item;
  }
  NetListProduct As(NetListFormat format, int snap = 16) {
    return BuildNetListAs(format, objects, libraries, snap, "test.ZDL");
  }
  CircuitStruct Circuit(int snap = 16) { return BuildCircuit(objects, libraries, snap); }
  std::string Classic() { return BuildNetList(objects, libraries, 16); }

  LibraryList libraries;
  DrawGenericStruct* objects = nullptr;

 private:
  void Add(DrawGenericStruct* o) {
    *tail_ = o;
    tail_ = &o->next;
  }
  DrawGenericStruct** tail_ = &objects;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const CircuitNetStruct* NetNamed(const CircuitStruct& c, const std::string& name) {
  for (const CircuitNetStruct& n : c.nets)
    if (n.name == name) return &n;
  return nullptr;
}

// ---- Named nets, grounds and supplies. ----------------------------------

// Three resistors whose lower pins go to a ground symbol each; R1's upper
// pin on a wire named IN (and LATE, which loses); R2's to a VCC symbol of
// value +5V, which a test point's wire named +5V joins; R3's to a VCC
// symbol without a value.
void BuildNamedCircuit(Drawing& d) {
  for (int i = 0; i < 3; ++i) {
    const int x = 400 + 400 * i;
    d.Part("RES", "R" + std::to_string(i + 1), x, 400);
    d.Wire(x, 544, x, 700);
    d.Part("GND", "", x, 748);
  }
  d.Wire(400, 256, 400, 100);
  d.Text(kLayerNetNam, 405, 180, "IN");  // less than the snap step off the wire
  d.Text(kLayerNetNam, 400, 120, "LATE");
  d.Text(kLayerNotes, 400, 150, "NOT A NAME");
  d.Text(kLayerNetNam, 440, 150, "OFF");  // too far off
  d.Wire(800, 256, 800, 148);
  d.Part("VCC", "", 800, 100, "+5V");
  d.Wire(1200, 256, 1200, 148);
  d.Part("VCC", "", 1200, 100);
  d.Part("TP", "TP1", 1600, 400);
  d.Wire(1600, 352, 1600, 300);
  d.Text(kLayerNetNam, 1600, 320, "+5V");
}

TEST(Circuit, NamesGroundsSuppliesAndNetsOfOneName) {
  Drawing d;
  BuildNamedCircuit(d);
  const CircuitStruct c = d.Circuit();
  std::vector<std::string> names;
  for (const CircuitNetStruct& n : c.nets) names.push_back(n.name + (n.ground ? " ground" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"GND ground", "IN", "+5V", "VCC"}));
  EXPECT_EQ(c.warnings, std::vector<std::string>{"Net named \"IN\" is also named \"LATE\"; \"IN\" is kept"});
  ASSERT_NE(NetNamed(c, "+5V"), nullptr);
  EXPECT_EQ(NetNamed(c, "+5V")->nodes.size(), 3u);  // R2, the symbol and TP1
  // The classic net list keeps its own nets: three grounds among seven.
  const std::string classic = d.Classic();
  size_t count = 0;
  for (size_t at = 0; (at = classic.find("Connection:", at)) != std::string::npos; ++at) ++count;
  EXPECT_EQ(count, 7u);

  EXPECT_EQ(Lines(d.As(NetListFormat::kSpice).text),
            (std::vector<std::string>{"* test.ZDL", "R1 IN 0 1k", "R2 _5V 0 1k", "R3 VCC 0 1k",
                                      "* TP1 (TP) has no SPICE element, left out", ".end"}));
}

// A net named 0, and the snap step 0: names need it, as dots do.
TEST(Circuit, GroundByNameAndNoSnap) {
  Drawing d;
  d.Part("RES", "R1", 400, 400);
  d.Wire(400, 544, 400, 600);
  d.Text(kLayerNetNam, 400, 580, "0");
  d.Wire(400, 256, 400, 200);
  d.Text(kLayerNetNam, 400, 220, "GND");
  EXPECT_EQ(Lines(d.As(NetListFormat::kSpice).text)[1], "R1 0 0 1k");
  // The lower wire comes first: it is N000001.
  EXPECT_EQ(Lines(d.As(NetListFormat::kSpice, 0).text)[1], "R1 N000002 N000001 1k");
}

// ---- SPICE. --------------------------------------------------------------

TEST(Spice, ElementsNodesValuesDirectivesAndNoInjection) {
  Drawing d;
  // V1 with its nodes turned round; C1 without a value; U1 with a pin
  // left open; R5 twice; a model; a value with a control character.
  DrawLibItemStruct& v1 = d.Part("SRC", "V1", 400, 400, "DC 5 AC 1");
  SetField(v1, kSpiceNodeSequenceField, "2,1");
  d.Wire(400, 256, 400, 200);
  d.Text(kLayerNetNam, 400, 220, "a b");
  d.Wire(400, 544, 400, 600);
  d.Text(kLayerNetNam, 400, 580, "a_b");
  DrawLibItemStruct& c1 = d.Part("CAP", "C1", 800, 400);
  SetField(c1, ".include", "/etc/passwd");
  d.Part("AMP", "U1", 1200, 400, "OPAMP");
  DrawLibItemStruct& r5 = d.Part("RES", "R5", 1600, 400, "1k\x01.end");
  SetField(r5, kSpiceModelField, "RMOD\nTEMP=27");
  d.Part("RES", "R5", 2000, 400);
  d.Part("RES", "", 2400, 400);
  for (const char* note : {".tran 1u 1m", "not a directive", ".control", "run", "+ continued", "print v(a_b)", ".endc", ".END",
                           "  .include models.lib"})
    d.Text(kLayerNotes, 100, 100, note);
  const NetListProduct p = d.As(NetListFormat::kSpice);
  EXPECT_EQ(Lines(p.text),
            (std::vector<std::string>{"* test.ZDL", "C1 NC_C1_1 NC_C1_2 ?", "R5 NC_R5_1 NC_R5_2 1k .end RMOD",
                                      "* R5 (RES) has the reference of another part, left out", "XU1 NC_XU1_1 NC_XU1_2 NC_XU1_3 OPAMP", "V1 a_b_2 a_b DC 5 AC 1",
                                      ".tran 1u 1m", ".control", "run", "print v(a_b)", ".endc",
                                      ".include models.lib", ".end"}));
  EXPECT_TRUE(p.incomplete);
  EXPECT_EQ(p.warnings, (std::vector<std::string>{"Duplicate reference \"R5\"",
                                                  "Part \"C1\" has no value; \"?\" written"}));
  // Every line of an element begins with its letter: nothing a field holds
  // starts a line of its own.
  for (const std::string& line : Lines(p.text)) EXPECT_NE(line[0], '+') << line;
}

// ---- KiCad, read back by an S-expression reader of the test's own. -------

struct Sexp {
  std::string atom;  // a list when empty and `list` is set
  bool list = false;
  std::vector<Sexp> items;
  // The first sub-list whose head is `head`, or null.
  const Sexp* Find(const std::string& head) const {
    for (const Sexp& s : items)
      if (s.list && !s.items.empty() && s.items[0].atom == head) return &s;
    return nullptr;
  }
  std::vector<const Sexp*> All(const std::string& head) const {
    std::vector<const Sexp*> found;
    for (const Sexp& s : items)
      if (s.list && !s.items.empty() && s.items[0].atom == head) found.push_back(&s);
    return found;
  }
  // The text of (head "text").
  std::string Value(const std::string& head) const {
    const Sexp* s = Find(head);
    return s && s->items.size() > 1 ? s->items[1].atom : "<none>";
  }
};

class SexpReader {
 public:
  explicit SexpReader(const std::string& text) : text_(text) {}
  bool Read(Sexp* out) {
    Skip();
    if (!Item(out)) return false;
    Skip();
    return pos_ == text_.size();
  }

 private:
  void Skip() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  bool Item(Sexp* out) {
    if (pos_ >= text_.size()) return false;
    if (text_[pos_] == '(') {
      ++pos_;
      out->list = true;
      for (;;) {
        Skip();
        if (pos_ >= text_.size()) return false;
        if (text_[pos_] == ')') {
          ++pos_;
          return true;
        }
        out->items.emplace_back();
        if (!Item(&out->items.back())) return false;
      }
    }
    if (text_[pos_] == '"') {
      ++pos_;
      while (pos_ < text_.size() && text_[pos_] != '"') {
        if (text_[pos_] == '\n') return false;
        if (text_[pos_] == '\\') ++pos_;
        if (pos_ >= text_.size()) return false;
        out->atom += text_[pos_++];
      }
      if (pos_ >= text_.size()) return false;
      ++pos_;
      return true;
    }
    while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) && text_[pos_] != '(' &&
           text_[pos_] != ')' && text_[pos_] != '"')
      out->atom += text_[pos_++];
    return !out->atom.empty();
  }
  const std::string& text_;
  size_t pos_ = 0;
};

TEST(Kicad, ComponentsAndNetsReadBackWithQuoting) {
  Drawing d;
  BuildNamedCircuit(d);
  DrawLibItemStruct& r9 = d.Part("RES", "R9", 2000, 400, "say \"hi\" \\ (x)");
  SetField(r9, "Note", "a) b (c");
  SetField(r9, "Datasheet", "http://x/\"y\"");
  const NetListProduct p = d.As(NetListFormat::kKicad);
  Sexp root;
  ASSERT_TRUE(SexpReader(p.text).Read(&root)) << p.text;
  ASSERT_EQ(root.items[0].atom, "export");
  EXPECT_EQ(root.Value("version"), "E");
  const Sexp* components = root.Find("components");
  ASSERT_NE(components, nullptr);
  std::vector<std::string> refs;
  for (const Sexp* comp : components->All("comp")) refs.push_back(comp->Value("ref"));
  EXPECT_EQ(refs, (std::vector<std::string>{"R1", "R2", "R3", "R9", "TP1"}));  // no power symbols
  const Sexp& r9_comp = *components->All("comp")[3];
  EXPECT_EQ(r9_comp.Value("value"), "say \"hi\" \\ (x)");
  EXPECT_EQ(r9_comp.Value("footprint"), "R_0805");
  EXPECT_EQ(r9_comp.Value("datasheet"), "http://x/\"y\"");
  ASSERT_NE(r9_comp.Find("fields"), nullptr);
  const Sexp& note = *r9_comp.Find("fields")->Find("field");
  EXPECT_EQ(note.Value("name"), "Note");
  EXPECT_EQ(note.items[2].atom, "a) b (c");
  EXPECT_EQ(r9_comp.Find("libsource")->Value("lib"), "sim");
  EXPECT_EQ(r9_comp.Find("libsource")->Value("part"), "RES");

  std::map<std::string, std::set<std::string>> nets;
  for (const Sexp* net : root.Find("nets")->All("net"))
    for (const Sexp* node : net->All("node")) nets[net->Value("name")].insert(node->Value("ref") + "." + node->Value("pin"));
  EXPECT_EQ(nets, (std::map<std::string, std::set<std::string>>{
                      {"GND", {"R1.2", "R2.2", "R3.2"}}, {"IN", {"R1.1"}}, {"+5V", {"R2.1", "TP1.1"}},
                      {"VCC", {"R3.1"}}}));
}

// ---- The bill of materials, read back by a CSV reader. -------------------

// RFC 4180: fields separated by commas, rows by CRLF, quoted fields with
// doubled quotes.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text, bool* ok) {
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  *ok = true;
  size_t i = 0;
  while (i < text.size()) {
    std::string& field = rows.back().back();
    if (text[i] == '"' && field.empty()) {
      for (++i;; ++i) {
        if (i >= text.size()) return *ok = false, rows;
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        field += text[i];
      }
      if (i < text.size() && text[i] != ',' && text[i] != '\r') return *ok = false, rows;
      continue;
    }
    if (text[i] == ',') {
      rows.back().emplace_back();
      ++i;
    } else if (text[i] == '\r') {
      if (i + 1 >= text.size() || text[i + 1] != '\n') return *ok = false, rows;
      i += 2;
      if (i < text.size()) rows.emplace_back(1);
    } else if (text[i] == '\n' || text[i] == '"') {
      return *ok = false, rows;
    } else {
      field += text[i++];
    }
  }
  return rows;
}

TEST(Bom, GroupsInNaturalOrderWithQuoting) {
  Drawing d;
  d.Part("RES", "R10", 0, 0, "10k");
  d.Part("RES", "R2", 0, 0, "10k");
  d.Part("RES", "R1", 0, 0, "10k");
  SetField(d.Part("RES", "R3", 0, 0, "10k"), "Footprint", "R_1206");
  SetField(d.Part("CAP", "C1", 0, 0, "1u, 50V"), "Tolerance", "10% \"X7R\"");
  SetField(d.Part("CAP", "C2", 0, 0, " 1u"), "Datasheet", "d.pdf");
  d.Part("GND", "", 0, 0);
  d.Part("RES", "R1", 0, 0, "10k");  // a duplicate is listed, warned about, and the list is incomplete
  const NetListProduct p = d.As(NetListFormat::kBom);
  EXPECT_EQ(p.warnings, std::vector<std::string>{"Duplicate reference \"R1\""});
  EXPECT_TRUE(p.incomplete);
  bool ok = false;
  const auto rows = ReadCsv(p.text, &ok);
  ASSERT_TRUE(ok) << p.text;
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                      {"Quantity", "References", "Value", "Footprint", "Chip", "Description", "Datasheet", "Tolerance"},
                      {"1", "C1", "1u, 50V", "", "CAP", "", "", "10% \"X7R\""},
                      {"1", "C2", " 1u", "", "CAP", "", "d.pdf", ""},
                      {"4", "R1, R1, R2, R10", "10k", "R_0805", "RES", "", "", ""},
                      {"1", "R3", "10k", "R_1206", "RES", "", "", ""}}));
}

TEST(Bom, NaturalOrder) {
  const std::vector<std::string> sorted = {"", "C1", "R1", "R2", "R02", "R10", "R10a", "R10b", "R100", "U1 (2)"};
  for (size_t i = 0; i < sorted.size(); ++i)
    for (size_t j = 0; j < sorted.size(); ++j)
      EXPECT_EQ(NaturalLess(sorted[i], sorted[j]), i < j) << sorted[i] << " " << sorted[j];
}

// ---- KiCad against the classic net list on random drawings. --------------

TEST(Kicad, SameNetsAsTheClassicNetListOnRandomDrawings) {
  std::mt19937 random(20261214);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  int compared = 0, joined_by_pins = 0;
  for (int round = 0; round < 1500; ++round) {
    Drawing d;
    const int cells = pick(3, 12);
    auto coordinate = [&] { return pick(0, cells) * 48 + (pick(0, 9) == 0 ? pick(-20, 20) : 0); };
    const int objects = pick(2, 10 + cells * 3);
    int parts = 0;
    for (int n = 0; n < objects; ++n) {
      const int kind = pick(0, 9);
      if (kind < 6) {
        const int x = coordinate(), y = coordinate();
        if (pick(0, 1)) d.Wire(x, y, coordinate(), y, pick(0, 4) == 0 ? 3 : 1);
        else d.Wire(x, y, x, coordinate(), pick(0, 4) == 0 ? 3 : 1);
      } else if (kind < 7) {
        d.Dot(coordinate(), coordinate());
      } else {
        const char* chips[] = {"RES", "CAP", "AMP"};
        DrawLibItemStruct& item = d.Part(chips[pick(0, 2)], "P" + std::to_string(++parts), coordinate(), coordinate());
        if (pick(0, 1)) item.transform[0][0] = 0, item.transform[0][1] = 1, item.transform[1][0] = 1, item.transform[1][1] = 0;
      }
    }
    // Classic nets as sets of "ref.pin", joined where they share a pin.
    std::vector<std::set<std::string>> classic;
    std::vector<int> numbers;
    for (const std::string& line : Lines(d.Classic())) {
      if (line.rfind("Connection:\tN", 0) == 0) {
        classic.emplace_back();
        numbers.push_back(std::stoi(line.substr(13)));
      } else if (!line.empty() && line[0] == '\t') {
        std::istringstream words(line.substr(1));
        std::string chip, ref;
        words >> chip >> ref;
        const size_t pin = line.rfind("(Pin ");
        classic.back().insert(ref + "." + line.substr(pin + 5, line.size() - pin - 6));
      }
    }
    std::vector<int> group(classic.size());
    for (size_t i = 0; i < classic.size(); ++i) group[i] = static_cast<int>(i);
    std::function<int(int)> find = [&](int a) { return group[a] == a ? a : group[a] = find(group[a]); };
    for (size_t i = 0; i < classic.size(); ++i)
      for (size_t j = i + 1; j < classic.size(); ++j)
        for (const std::string& pin : classic[i])
          if (classic[j].count(pin)) {
            group[find(static_cast<int>(j))] = find(static_cast<int>(i));
            ++joined_by_pins;
            break;
          }
    std::map<std::string, std::set<std::string>> expected;
    std::map<int, int> first_number;
    for (size_t i = 0; i < classic.size(); ++i) {
      const int g = find(static_cast<int>(i));
      if (!first_number.count(g)) first_number[g] = numbers[i];
      char name[16];
      std::snprintf(name, sizeof name, "N%06d", first_number[g]);
      expected[name].insert(classic[i].begin(), classic[i].end());
    }

    const NetListProduct p = d.As(NetListFormat::kKicad);
    Sexp root;
    ASSERT_TRUE(SexpReader(p.text).Read(&root)) << "round " << round;
    std::map<std::string, std::set<std::string>> got;
    for (const Sexp* net : root.Find("nets")->All("net"))
      for (const Sexp* node : net->All("node")) got[net->Value("name")].insert(node->Value("ref") + "." + node->Value("pin"));
    ASSERT_EQ(got, expected) << "round " << round << "\n" << d.Classic() << p.text;
    // Every part with a pin on a net is a component.
    std::set<std::string> refs;
    for (const Sexp* comp : root.Find("components")->All("comp")) refs.insert(comp->Value("ref"));
    EXPECT_EQ(refs.size(), static_cast<size_t>(parts)) << "round " << round;
    compared += !expected.empty();
  }
  EXPECT_GT(compared, 1000);
  EXPECT_GT(joined_by_pins, 20);
}

}  // namespace
