// The circuit of a drawing and its net lists for other programs: named
// nets, grounds and supplies, the SPICE deck, KiCad's net list read back by
// an S-expression reader of its own, the CSV bill of materials read back by
// a CSV reader, and the KiCad nets against the classic net list on random
// drawings.
#include "schematic/netlist_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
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
#include "schematic/part_geometry.h"
#include "tests/common/run_program.h"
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

// A part name without its unit suffix " (n)".
std::string ReferenceText(const std::string& name) {
  const size_t open = name.find(" (");
  return open == std::string::npos ? name : name.substr(0, open);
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
            (std::vector<std::string>{"* test.ZDL", "* RES at 2400,400 has no reference, left out",
                                      "C1 NC_C1_1 NC_C1_2 ?", "R5 NC_R5_1 NC_R5_2 1k .end RMOD",
                                      "* R5 (RES) has the reference of another part, left out", "XU1 NC_XU1_1 NC_XU1_2 NC_XU1_3 OPAMP", "V1 a_b_2 a_b DC 5 AC 1",
                                      ".tran 1u 1m", ".control", "run", "print v(a_b)", ".endc",
                                      ".include models.lib", ".end"}));
  EXPECT_TRUE(p.incomplete);
  // The resistor without a reference is not dropped silently.
  EXPECT_EQ(p.warnings, (std::vector<std::string>{"Duplicate reference \"R5\"",
                                                  "A part of chip \"RES\" at 2400,400 has no reference; it was left out",
                                                  "Part \"C1\" has no value; \"?\" written"}));
  // Every line of an element begins with its letter: nothing a field holds
  // starts a line of its own.
  for (const std::string& line : Lines(p.text)) EXPECT_NE(line[0], '+') << line;
}

// ---- What the pins are: definitions with element letters, node orders,
// own pin numbers and units. ------------------------------------------------

// Each three-pin part has its base or gate on the left, its collector or
// drain up and its emitter or source down, whatever its pin numbers; the
// two-pin parts have pin 1 up and pin 2 down.
const char* const kPartsLibrary =
    "ZANDEL-LIB Version 1\n"
    "DEF DIODE D 2 0 1 0\nPINS\nK\nA\nENDPINS\nDRAW\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n"
    "DEF NPN_BCE Q 3 0 1 0\nPINS\nB\nC\nE\nENDPINS\nDRAW\nL 12 -4 0 -9 0\nL 12 0 5 0 9\nL 12 0 -5 0 -9\n"
    "ENDDRAW\nENDDEF\n"
    "DEF NPN_CBE Q 3 0 1 0\nPINS\nC\nB\nE\nENDPINS\nDRAW\nL 12 0 5 0 9\nL 12 -4 0 -9 0\nL 12 0 -5 0 -9\n"
    "ENDDRAW\nENDDEF\n"
    "DEF NPN_EBC Q 3 0 1 0\nPINS\nE\nB\nC\nENDPINS\nDRAW\nL 12 0 -5 0 -9\nL 12 -4 0 -9 0\nL 12 0 5 0 9\n"
    "ENDDRAW\nENDDEF\n"
    "DEF FET_DGS Q 3 0 1 0\nPINS\nD\nG\nS\nENDPINS\nDRAW\nL 12 0 5 0 9\nL 12 -4 0 -9 0\nL 12 0 -5 0 -9\n"
    "ENDDRAW\nENDDEF\n"
    "DEF FET_GDS Q 3 0 1 0\nPINS\nG\nD\nS\nENDPINS\nDRAW\nL 12 -4 0 -9 0\nL 12 0 5 0 9\nL 12 0 -5 0 -9\n"
    "ENDDRAW\nENDDEF\n"
    "DEF FET_SGD Q 3 0 1 0\nPINS\nS\nG\nD\nENDPINS\nDRAW\nL 12 0 -5 0 -9\nL 12 -4 0 -9 0\nL 12 0 5 0 9\n"
    "ENDDRAW\nENDDEF\n"
    "DEF JFET_DSG Q 3 0 1 0\nPINS\nD\nS\nG\nENDPINS\nDRAW\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nL 12 -4 0 -9 0\n"
    "ENDDRAW\nENDDEF\n"
    "DEF CONN2 J 2 0 1 0\nPINS\n~\n~\nENDPINS\nDRAW\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n"
    "DEF TESTPT TP 1 0 1 0\nPINS\n~\nENDPINS\nDRAW\nL 12 0 0 0 3\nENDDRAW\nENDDEF\n"
    "DEF PWR_FLAG #FLG 1 0 0 0\nPINS\n~\nENDPINS\nDRAW\nL 12 0 0 0 3\nENDDRAW\nENDDEF\n"
    "DEF N7400 U 6 0 1 2 3\nPINS\nA\nB\nY\nA\nB\nY\nENDPINS\nMULTI\n1 2 3\n4 5 6\nENDMULTI\nDRAW\n"
    "L 12 -4 0 -9 0\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n"
    "DEF NE555 U 2 0 1 0\nPINS\n~\n~\nENDPINS\nDRAW\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n"
    "DEF LM358A U 3 0 1 0\nPINS\n+\n-\nOUT\nENDPINS\nDRAW\nL 12 -4 0 -9 0\nL 12 0 5 0 9\nL 12 0 -5 0 -9\n"
    "ENDDRAW\nENDDEF\n"
    "DEF LM358B U 3 0 1 0\nPINS\n+\n-\nOUT\nENDPINS\nDRAW\nL 12 -4 0 -9 0\nL 12 0 5 0 9\nL 12 0 -5 0 -9\n"
    "ENDDRAW\nENDDEF\n"
    "DEF LM358P U 2 0 1 0\nPINS\nV+\nV-\nENDPINS\nDRAW\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n";

// The definition `name` of the drawing's libraries, to be given what its
// library lines would give it.
LibraryEntryStruct& Definition(Drawing& d, const std::string& name) {
  LibraryEntryStruct key;
  key.name = name;
  for (LibraryStruct* library = d.libraries.head; library; library = library->next)
    if (LibraryEntryStruct* entry = PartTreeFind(library->index, key)) return *entry;
  ADD_FAILURE() << "no definition " << name;
  static LibraryEntryStruct none;
  return none;
}

void Spice(Drawing& d, const std::string& name, char element, std::vector<int> nodes = {}, bool excluded = false) {
  LibrarySpiceStruct& spice = Definition(d, name).spice;
  spice.given = true;
  spice.element = element;
  spice.nodes = std::move(nodes);
  spice.excluded = excluded;
}

// A drawing with the parts library besides the first one.
struct PartsDrawing : Drawing {
  PartsDrawing() { LinkLibraryText(libraries, kPartsLibrary, "parts"); }

  // Places a part and gives each of its pins (by pin number, from 1) a net
  // by a short wire off its outer end with a NetNam text on it; an empty
  // name leaves the pin open.
  DrawLibItemStruct& Wired(const std::string& chip, const std::string& reference, int x, int y,
                           const std::vector<std::string>& nets, const std::string& value = "\x01") {
    DrawLibItemStruct& item = Part(chip, reference, x, y, value);
    const LibraryEntryStruct* entry = FindPart(libraries, chip);
    if (entry == nullptr) {
      ADD_FAILURE() << "no part " << chip;
      return item;
    }
    for (const PlacedPinStruct& pin : PlacedPins(*entry, item)) {
      if (pin.number < 1 || static_cast<size_t>(pin.number) > nets.size() || nets[pin.number - 1].empty()) continue;
      const int dx = pin.outer.x == pin.body.x ? 0 : (pin.outer.x > pin.body.x ? 32 : -32);
      const int dy = pin.outer.y == pin.body.y ? 0 : (pin.outer.y > pin.body.y ? 32 : -32);
      Wire(pin.outer.x, pin.outer.y, pin.outer.x + dx, pin.outer.y + dy);
      Text(kLayerNetNam, pin.outer.x + dx / 2, pin.outer.y + dy / 2, nets[pin.number - 1]);
    }
    return item;
  }
};

// The line of the deck that begins with `name` and a blank, or "".
std::string ElementLine(const std::string& deck, const std::string& name) {
  for (const std::string& line : Lines(deck))
    if (line.rfind(name + " ", 0) == 0) return line;
  return "";
}

TEST(Spice, NodeOrderAndElementLetterFromWhatThePinsAre) {
  struct Case {
    const char* chip;
    const char* reference;
    char element;                // of the definition; 0: none given
    std::vector<int> nodes;      // of the definition
    const char* sequence;        // the item's Spice_Node_Sequence, or null
    std::vector<std::string> nets;  // by pin number
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      // KiCad numbers a diode's cathode 1: by pin number it would be turned round.
      {"DIODE", "D1", 0, {}, nullptr, {"OUT", "IN"}, "DM", "D1 OUT IN DM"},
      {"DIODE", "D1", 'D', {2, 1}, nullptr, {"OUT", "IN"}, "DM", "D1 IN OUT DM"},
      {"DIODE", "D1", 'D', {2, 1}, "1 2", {"OUT", "IN"}, "DM", "D1 OUT IN DM"},  // the item's own order wins
      {"NPN_BCE", "Q1", 'Q', {2, 1, 3}, nullptr, {"b", "c", "e"}, "QN", "Q1 c b e QN"},
      {"NPN_CBE", "Q1", 'Q', {1, 2, 3}, nullptr, {"c", "b", "e"}, "QN", "Q1 c b e QN"},
      {"NPN_EBC", "Q1", 'Q', {3, 2, 1}, nullptr, {"e", "b", "c"}, "QN", "Q1 c b e QN"},
      // A MOSFET is M whatever its reference; without a bulk pin its bulk is its source.
      {"FET_GDS", "Q2", 'M', {2, 1, 3}, nullptr, {"g", "d", "s"}, "NM", "MQ2 d g s s NM"},
      {"FET_SGD", "Q2", 'M', {3, 2, 1, 1}, nullptr, {"s", "g", "d"}, "NM", "MQ2 d g s s NM"},
      {"JFET_DSG", "Q3", 'J', {1, 3, 2}, nullptr, {"d", "s", "g"}, "JN", "JQ3 d g s JN"},
      // A reference of the element's letter keeps its name; U is X.
      {"FET_DGS", "M7", 'm', {1, 2, 3}, nullptr, {"d", "g", "s"}, "NM", "M7 d g s s NM"},
      {"AMP", "U4", 0, {}, nullptr, {"a", "", "c"}, "OPAMP", "XU4 a NC_XU4_2 c OPAMP"},
  };
  for (const Case& c : cases) {
    PartsDrawing d;
    if (c.element != 0 || !c.nodes.empty()) Spice(d, c.chip, c.element, c.nodes);
    DrawLibItemStruct& item = d.Wired(c.chip, c.reference, 400, 400, c.nets, c.value);
    if (c.sequence) SetField(item, kSpiceNodeSequenceField, c.sequence);
    d.Text(kLayerNotes, 0, 0, ".include models.lib");
    const NetListProduct p = d.As(NetListFormat::kSpice);
    EXPECT_EQ(Lines(p.text).at(1), c.expected) << c.chip << " " << c.reference << "\n" << p.text;
    EXPECT_EQ(p.warnings, std::vector<std::string>{}) << c.expected;
    EXPECT_FALSE(p.incomplete) << c.expected;
  }
}

// A node sequence that is no list of pin numbers is not used, and said so.
TEST(Spice, BadNodeSequenceIsWarnedAbout) {
  PartsDrawing d;
  Spice(d, "DIODE", 'D', {2, 1});
  SetField(d.Wired("DIODE", "D1", 400, 400, {"k", "a"}, "DM"), kSpiceNodeSequenceField, "A K");
  d.Text(kLayerNotes, 0, 0, ".include models.lib");
  const NetListProduct p = d.As(NetListFormat::kSpice);
  EXPECT_EQ(ElementLine(p.text, "D1"), "D1 a k DM");
  EXPECT_EQ(p.warnings, std::vector<std::string>{"Part \"D1\" has Spice_Node_Sequence \"A K\", which is no list of pin "
                                                 "numbers; its nodes are in the order of its definition"});
  EXPECT_TRUE(p.incomplete);
}

// A part whose nodes do not fit its element is named, and the deck is
// incomplete, even when the notes include a model file.
TEST(Spice, NodesThatDoNotFitTheElementAreWarnedAboutWhateverTheNotesInclude) {
  struct Case {
    const char* chip;
    const char* reference;
    char element;
    std::vector<int> nodes;
    const char* warning;  // null: none
  };
  const Case cases[] = {
      {"CONN2", "J1", 0, {}, "Part \"J1\" has 2 nodes; element J takes 3"},  // a connector is no JFET
      {"DIODE", "D1", 'D', {1, 2, 1}, "Part \"D1\" has 3 nodes; element D takes 2"},
      {"NPN_BCE", "Q1", 'Q', {1, 2}, "Part \"Q1\" has 2 nodes; element Q takes 3 or 4"},
      {"NPN_BCE", "Q1", 'Q', {2, 1, 3, 3}, nullptr},  // the substrate is optional
      {"FET_DGS", "Q1", 'M', {1, 2}, "Part \"Q1\" has 2 nodes; element M takes 4"},
      {"NPN_BCE", "R1", 'R', {}, "Part \"R1\" has 3 nodes; element R takes 2"},
      {"NPN_BCE", "E1", 0, {}, "Part \"E1\" has 3 nodes; element E takes 4"},
      {"NPN_BCE", "K1", 0, {}, "Part \"K1\" has 3 nodes; element K takes 0"},  // a relay is no coupling
      {"NPN_BCE", "U1", 'X', {3, 2, 1, 1, 2}, nullptr},  // a subcircuit takes any
  };
  for (const Case& c : cases) {
    PartsDrawing d;
    if (c.element != 0) Spice(d, c.chip, c.element, c.nodes);
    d.Wired(c.chip, c.reference, 400, 400, {"a", "b", "c"}, "M1");
    d.Text(kLayerNotes, 0, 0, ".include models.lib");
    const NetListProduct p = d.As(NetListFormat::kSpice);
    EXPECT_EQ(p.warnings, c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{}) << p.text;
    EXPECT_EQ(p.incomplete, c.warning != nullptr) << p.text;
  }
}

TEST(Spice, PartsLeftOutByFieldFlagOrDefinition) {
  struct Case {
    const char* field;  // null: none
    const char* value;
    bool by_definition;
    bool left_out;
    const char* warning;
  };
  const Case cases[] = {
      {nullptr, "", false, false, nullptr},
      {"Sim.Exclude", "y", false, true, nullptr},
      {"Sim.Exclude", "YES", false, true, nullptr},
      {"Sim.Exclude", "1", false, true, nullptr},
      {"Sim.Exclude", "True", false, true, nullptr},
      {"Sim.Exclude", "no", true, false, nullptr},  // taken back in against its definition
      {"Sim.Exclude", "0", true, false, nullptr},
      {"Sim.Exclude", "FALSE", false, false, nullptr},
      {nullptr, "", true, true, nullptr},
      {"Spice_Netlist_Enabled", "N", false, true, nullptr},
      {"Spice_Netlist_Enabled", "Y", false, false, nullptr},
      {"Sim.Enable", "0", false, true, nullptr},
      {"Sim.Enable", "1", false, false, nullptr},
      {"Sim.Exclude", "maybe", false, false, "Part \"R1\" has Sim.Exclude \"maybe\", neither yes nor no; it was not read"},
  };
  for (const Case& c : cases) {
    PartsDrawing d;
    if (c.by_definition) Spice(d, "RES", 0, {}, true);
    DrawLibItemStruct& r1 = d.Wired("RES", "R1", 400, 400, {"a", "0"}, "1k");
    if (c.field) SetField(r1, c.field, c.value);
    const NetListProduct p = d.As(NetListFormat::kSpice);
    const std::string label = std::string(c.field ? c.field : "-") + " " + c.value;
    EXPECT_EQ(Lines(p.text).at(1), c.left_out ? "* R1 (RES) is excluded from the simulation, left out" : "R1 a 0 1k")
        << label;
    EXPECT_EQ(p.warnings, c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{}) << label;
    EXPECT_FALSE(p.incomplete) << label;
  }
}

// KiCad's convention: a source's model is written in place of its value;
// other parts have it after the value.
TEST(Spice, SourceModelInPlaceOfTheValue) {
  PartsDrawing d;
  SetField(d.Wired("SRC", "V1", 400, 400, {"a", "0"}, ""), kSpiceModelField, "sin(0 1 1k)");
  SetField(d.Wired("SRC", "V2", 800, 400, {"b", "0"}, "DC 1"), kSpiceModelField, "pulse(0 5 0 1n 1n 1u 2u)");
  SetField(d.Wired("RES", "R1", 1200, 400, {"a", "b"}, "1k"), kSpiceModelField, "RMOD");
  const NetListProduct p = d.As(NetListFormat::kSpice);
  EXPECT_EQ(Lines(p.text), (std::vector<std::string>{"* test.ZDL", "R1 a b 1k RMOD", "V1 a 0 sin(0 1 1k)",
                                                     "V2 b 0 pulse(0 5 0 1n 1n 1u 2u)", ".end"}));
  EXPECT_FALSE(p.incomplete);
  EXPECT_EQ(p.warnings, std::vector<std::string>{});
}

// From ".subckt" to ".ends" every note is taken, element lines too; a
// subcircuit without its end gets one and a warning.
TEST(Spice, SubcircuitBodyFromTheNotes) {
  PartsDrawing d;
  d.Wired("AMP", "U1", 400, 400, {"in", "out", "0"}, "BUF");
  int y = 0;
  for (const char* note : {".subckt BUF a b gnd", "Rin a gnd 1Meg", "E1 b gnd a gnd 1", "+ ", ".ends BUF",
                           "a remark", ".subckt OTHER x", "R1 x 0 1k"})
    d.Text(kLayerNotes, 100, y += 64, note);
  const NetListProduct p = d.As(NetListFormat::kSpice);
  EXPECT_EQ(Lines(p.text), (std::vector<std::string>{"* test.ZDL", "XU1 in out 0 BUF", ".subckt BUF a b gnd",
                                                     "Rin a gnd 1Meg", "E1 b gnd a gnd 1", "+", ".ends BUF",
                                                     ".subckt OTHER x", "R1 x 0 1k", ".ends", ".end"}));
  EXPECT_EQ(p.warnings, std::vector<std::string>{"Notes: \".subckt OTHER x\" has no .ends; one was added"});
  EXPECT_FALSE(p.incomplete);
}

// ---- Duplicate references, without the unit suffix and across chips. ------

TEST(Circuit, DuplicateReferencesAcrossUnitsAndChips) {
  struct Placed {
    const char* chip;
    const char* name;
    int unit;
  };
  struct Case {
    std::vector<Placed> items;
    bool duplicate;
  };
  const Case cases[] = {
      {{{"RES", "R1", 1}, {"RES", "R1 (2)", 2}}, true},          // a resistor has no units
      {{{"N7400", "U1 (1)", 1}, {"NE555", "U1", 1}}, true},      // two chips
      {{{"N7400", "U1 (1)", 1}, {"N7400", "U1 (2)", 2}}, false}, // two units of one chip
      {{{"N7400", "U1 (1)", 1}, {"N7400", "U1 (2)", 2}, {"N7400", "U1 (2)", 2}}, true},  // one unit twice
      {{{"LM358A", "U1", 1}, {"LM358B", "U1", 1}, {"LM358P", "U1", 1}}, false},  // one part in three definitions
      {{{"LM358A", "U1", 1}, {"LM358P", "U1", 1}, {"LM358A", "U1", 1}}, true},
      {{{"LM358A", "U1", 1}, {"NE555", "U1", 1}}, true},
  };
  for (const Case& c : cases) {
    PartsDrawing d;
    for (const char* unit : {"LM358A", "LM358B", "LM358P"}) Definition(d, unit).unit_of = "LM358";
    Spice(d, "N7400", 'X');
    Spice(d, "NE555", 'X');
    std::string label;
    int x = 400;
    for (const Placed& placed : c.items) {
      d.Part(placed.chip, placed.name, x += 400, 400, "V").unit = static_cast<int16_t>(placed.unit);
      label += std::string(placed.chip) + " " + placed.name + "; ";
    }
    d.Text(kLayerNotes, 0, 0, ".include models.lib");
    const std::vector<std::string> warned =
        c.duplicate ? std::vector<std::string>{"Duplicate reference \"" + ReferenceText(c.items[0].name) + "\""}
                    : std::vector<std::string>{};
    for (NetListFormat format : {NetListFormat::kSpice, NetListFormat::kKicad, NetListFormat::kBom}) {
      const NetListProduct p = d.As(format);
      EXPECT_EQ(p.warnings, warned) << label << static_cast<int>(format);
      EXPECT_EQ(p.incomplete, c.duplicate && format != NetListFormat::kKicad) << label << static_cast<int>(format);
    }
    // The deck says which part it lacks.
    const std::string deck = d.As(NetListFormat::kSpice).text;
    EXPECT_EQ(deck.find("has the reference of another part, left out") != std::string::npos, c.duplicate) << deck;
    // The bill of materials counts one part, or both parts of a duplicate
    // reference: a part in several definitions is one.
    const std::string bom = d.As(NetListFormat::kBom).text;
    int quantity = 0;
    for (const std::string& line : Lines(bom)) quantity += std::atoi(line.c_str());
    EXPECT_EQ(quantity, c.duplicate ? 2 : 1) << bom;
  }
}

// ---- Every name of a net joins. --------------------------------------------

TEST(Circuit, EveryNameOfANetJoinsItsOtherNets) {
  PartsDrawing d;
  d.Wired("RES", "R1", 400, 400, {"A", "0"}, "1k");
  d.Wired("RES", "R2", 800, 400, {"B", "0"}, "1k");
  DrawLibItemStruct& r3 = d.Wired("RES", "R3", 1200, 400, {"A", "0"}, "1k");
  // R3's upper wire is also named B.
  const LibraryEntryStruct* entry = FindPart(d.libraries, "RES");
  const PlacedPinStruct pin = PlacedPins(*entry, r3)[0];
  d.Text(kLayerNetNam, pin.outer.x, pin.outer.y - 8, "B");
  const CircuitStruct c = d.Circuit();
  ASSERT_NE(NetNamed(c, "A"), nullptr);
  EXPECT_EQ(NetNamed(c, "B"), nullptr);
  EXPECT_EQ(NetNamed(c, "A")->nodes.size(), 3u);
  EXPECT_EQ(c.warnings, std::vector<std::string>{"Net named \"A\" is also named \"B\"; \"A\" is kept"});
  EXPECT_EQ(ElementLine(d.As(NetListFormat::kSpice).text, "R2"), "R2 A 0 1k");
}

// ---- The decks run by the real ngspice. ------------------------------------

// The number after "NAME = " in ngspice's output, or NaN.
double NgspiceResult(const std::string& out, const std::string& name) {
  const size_t at = out.find(name + " ");
  if (at == std::string::npos) return std::nan("");
  const size_t equals = out.find('=', at);
  if (equals == std::string::npos) return std::nan("");
  return std::strtod(out.c_str() + equals + 1, nullptr);
}

// Notes in the order the sheet shows them.
void Notes(Drawing& d, const std::vector<std::string>& notes) {
  int y = 3000;
  for (const std::string& note : notes) d.Text(kLayerNotes, 3000, y += 64, note);
}

// Each circuit's parts are taken from definitions whose pin numbers differ
// from their node order, as KiCad numbers them; each deck is run by
// ngspice and its result compared with the value worked out by hand
// within 1%.
TEST(SpiceNgspice, PartsOfEveryPinOrderGiveTheHandValues) {
  if (!std::filesystem::exists("/usr/bin/ngspice")) GTEST_SKIP() << "ngspice is not installed (scripts/install-deps.sh)";
  struct Case {
    std::string name;
    std::function<void(PartsDrawing&)> build;
    std::string result;  // the name ngspice prints the result under
    double expected;
  };
  // A half-wave rectifier: 10 V peak through a diode into 1k.  At the
  // peak, I = (10 - Vd) / 1k and Vd = Vt ln(I / Is) with Vt = kT/q =
  // 25.865 mV at 27 C and Is = 1e-14: I = 9.29 mA, Vd = 25.865m x
  // ln(9.29e11) = 0.7124 V, so the peak is +9.2876 V (-9.29 V with the
  // diode turned round).  A connector, a test point and a power flag on
  // the circuit are left out of the deck.
  auto rectifier = [](PartsDrawing& d) {
    Spice(d, "DIODE", 'D', {2, 1});
    Spice(d, "CONN2", 0, {}, true);
    Spice(d, "TESTPT", 0, {}, true);
    SetField(d.Wired("SRC", "V1", 400, 400, {"in", "0"}, ""), kSpiceModelField, "sin(0 10 1k)");
    d.Wired("DIODE", "D1", 800, 400, {"out", "in"}, "DM");
    d.Wired("RES", "R1", 1200, 400, {"out", "0"}, "1k");
    d.Wired("CONN2", "J1", 1600, 400, {"in", "0"}, "Conn_01x02");
    d.Wired("TESTPT", "TP1", 2000, 400, {"out"}, "TP");
    d.Wired("PWR_FLAG", "#FLG01", 2400, 400, {"0"}, "PWR_FLAG");
    Notes(d, {".model DM D(IS=1e-14)", ".control", "tran 2u 2m", "meas tran vpk max v(out)", "quit", ".endc"});
  };
  // A common-emitter stage: 12 V, RB 200k into the base, RC 1k to the
  // collector, BF 100, Is 1e-14.  IB = (12 - VBE) / 200k and VBE = Vt
  // ln(100 IB / Is): VBE = 0.6997 V, IB = 56.50 uA, IC = 5.650 mA, so
  // VC = 12 - 1k x 5.650 mA = 6.350 V (the base and collector swapped
  // would give about 0.7 V).
  auto npn = [](const char* chip, std::vector<int> nodes, std::vector<std::string> nets) {
    return [=](PartsDrawing& d) {
      Spice(d, chip, 'Q', nodes);
      d.Wired("SRC", "V1", 400, 400, {"vcc", "0"}, "DC 12");
      d.Wired("RES", "R1", 800, 400, {"vcc", "c"}, "1k");
      d.Wired("RES", "R2", 1200, 400, {"vcc", "b"}, "200k");
      d.Wired(chip, "Q1", 1600, 400, nets, "QN");
      Notes(d, {".model QN NPN(BF=100 IS=1e-14)", ".control", "op", "print v(c)", "quit", ".endc"});
    };
  };
  // MOSFETs of level 1, W = L: ID = KP/2 (VGS - VTO)^2 = 1m x (3 - 1)^2 =
  // 4 mA in saturation, through RD 1k from 10 V: the N drain at 10 - 4 =
  // 6 V (gate at 3 V, source at 0); the P drain at 4 V (source at 10 V,
  // gate at 7 V, RD to ground).  Their bulk is tied to the source.
  auto nmos = [](const char* chip, std::vector<int> nodes, std::vector<std::string> nets) {
    return [=](PartsDrawing& d) {
      Spice(d, chip, 'M', nodes);
      d.Wired("SRC", "V1", 400, 400, {"vdd", "0"}, "DC 10");
      d.Wired("SRC", "V2", 800, 400, {"g", "0"}, "DC 3");
      d.Wired("RES", "R1", 1200, 400, {"vdd", "d"}, "1k");
      d.Wired(chip, "Q2", 1600, 400, nets, "NM");
      Notes(d, {".model NM NMOS(LEVEL=1 VTO=1 KP=2m)", ".control", "op", "print v(d)", "quit", ".endc"});
    };
  };
  auto pmos = [](const char* chip, std::vector<int> nodes, std::vector<std::string> nets) {
    return [=](PartsDrawing& d) {
      Spice(d, chip, 'M', nodes);
      d.Wired("SRC", "V1", 400, 400, {"vdd", "0"}, "DC 10");
      d.Wired("SRC", "V2", 800, 400, {"g", "0"}, "DC 7");
      d.Wired("RES", "R1", 1200, 400, {"d", "0"}, "1k");
      d.Wired(chip, "Q2", 1600, 400, nets, "PM");
      Notes(d, {".model PM PMOS(LEVEL=1 VTO=-1 KP=2m)", ".control", "op", "print v(d)", "quit", ".endc"});
    };
  };
  // An N JFET with its gate and source grounded carries IDSS = BETA VTO^2
  // = 1m x 4 = 4 mA: its drain under RD 1k from 10 V is at 6 V.
  auto jfet = [](PartsDrawing& d) {
    Spice(d, "JFET_DSG", 'J', {1, 3, 2});
    d.Wired("SRC", "V1", 400, 400, {"vdd", "0"}, "DC 10");
    d.Wired("RES", "R1", 800, 400, {"vdd", "d"}, "1k");
    d.Wired("JFET_DSG", "Q5", 1200, 400, {"d", "0", "0"}, "JN");
    Notes(d, {".model JN NJF(VTO=-2 BETA=1m)", ".control", "op", "print v(d)", "quit", ".endc"});
  };
  const Case cases[] = {
      {"rectifier", rectifier, "vpk", 9.2876},
      {"NPN BCE", npn("NPN_BCE", {2, 1, 3}, {"b", "c", "0"}), "v(c)", 6.350},
      {"NPN CBE", npn("NPN_CBE", {1, 2, 3}, {"c", "b", "0"}), "v(c)", 6.350},
      {"NPN EBC", npn("NPN_EBC", {3, 2, 1}, {"0", "b", "c"}), "v(c)", 6.350},
      {"NMOS DGS", nmos("FET_DGS", {1, 2, 3}, {"d", "g", "0"}), "v(d)", 6.0},
      {"NMOS GDS", nmos("FET_GDS", {2, 1, 3}, {"g", "d", "0"}), "v(d)", 6.0},
      {"NMOS SGD", nmos("FET_SGD", {3, 2, 1}, {"0", "g", "d"}), "v(d)", 6.0},
      {"PMOS DGS", pmos("FET_DGS", {1, 2, 3}, {"d", "g", "vdd"}), "v(d)", 4.0},
      {"PMOS GDS", pmos("FET_GDS", {2, 1, 3}, {"g", "d", "vdd"}), "v(d)", 4.0},
      {"PMOS SGD", pmos("FET_SGD", {3, 2, 1}, {"vdd", "g", "d"}), "v(d)", 4.0},
      {"JFET", jfet, "v(d)", 6.0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    PartsDrawing d;
    c.build(d);
    const NetListProduct p = d.As(NetListFormat::kSpice);
    EXPECT_EQ(p.warnings, std::vector<std::string>{}) << c.name;
    EXPECT_FALSE(p.incomplete) << c.name;
    WriteFile("deck.cir", p.text);
    ProgramRunOptions options;
    options.env = std::vector<std::string>{"PATH=/usr/bin:/bin", "HOME=" + dir.path()};
    const ProgramRun run = RunProgramIn(dir.path(), "/usr/bin/ngspice", {"-b", "deck.cir"}, options);
    ASSERT_EQ(run.status, 0) << c.name << "\n" << p.text << run.out << run.err;
    const double value = NgspiceResult(run.out, c.result);
    EXPECT_NEAR(value, c.expected, std::abs(c.expected) * 0.01) << c.name << "\n" << p.text << run.out;
    if (c.name == "rectifier") {
      // The parts without simulation meaning are comments, not elements.
      for (const char* out : {"* J1 (CONN2) is excluded from the simulation, left out",
                              "* TP1 (TESTPT) is excluded from the simulation, left out",
                              "* #FLG01 (PWR_FLAG) has no SPICE element, left out"})
        EXPECT_NE(std::find(Lines(p.text).begin(), Lines(p.text).end(), out), Lines(p.text).end()) << p.text;
      for (const char* name : {"J1", "TP1", "#FLG01", "XJ1", "XTP1"}) EXPECT_EQ(ElementLine(p.text, name), "") << name;
    }
  }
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

// ---- KiCad pins by their own numbers; Latin-1 as UTF-8. --------------------

TEST(Kicad, PinsByTheirOwnNumbers) {
  PartsDrawing d;
  Definition(d, "CONN2").pads = {"A1", "0"};
  Definition(d, "DIODE").pads = {"", "K"};
  for (const char* unit : {"LM358A", "LM358P"}) Definition(d, unit).unit_of = "LM358";
  Definition(d, "LM358A").pads = {"3", "2", "1"};
  Definition(d, "LM358P").pads = {"8", "4"};
  d.Wired("CONN2", "J1", 400, 400, {"a", "b"});
  d.Wired("DIODE", "D1", 800, 400, {"a", "b"});
  d.Wired("RES", "R1", 1200, 400, {"a", "b"});
  d.Wired("LM358A", "U1", 1600, 400, {"a", "b", "c"}, "LM358");
  d.Wired("LM358P", "U1", 2000, 400, {"d", "b"});
  const NetListProduct p = d.As(NetListFormat::kKicad);
  EXPECT_EQ(p.warnings, std::vector<std::string>{});
  Sexp root;
  ASSERT_TRUE(SexpReader(p.text).Read(&root)) << p.text;
  std::map<std::string, std::set<std::string>> nets;
  for (const Sexp* net : root.Find("nets")->All("net"))
    for (const Sexp* node : net->All("node")) nets[net->Value("name")].insert(node->Value("ref") + "." + node->Value("pin"));
  EXPECT_EQ(nets, (std::map<std::string, std::set<std::string>>{{"a", {"J1.A1", "D1.1", "R1.1", "U1.3"}},
                                                                  {"b", {"J1.0", "D1.K", "R1.2", "U1.2", "U1.4"}},
                                                                  {"c", {"U1.1"}},
                                                                  {"d", {"U1.8"}}}));
  // The split part is one component, and one subcircuit with its pins in
  // the order of their own numbers.
  EXPECT_EQ(root.Find("components")->All("comp").size(), 4u);
  EXPECT_EQ(ElementLine(d.As(NetListFormat::kSpice).text, "XU1"), "XU1 c b a b d LM358");
}

// A pin name led by the pin's own number ("A1:PLUS", as converted parts
// with letter numbers are named) is KiCad's pin function without the lead;
// a name that is the number alone, or a lead where the definition gives no
// own number, is written as it is.
TEST(Kicad, PinFunctionWithoutTheOwnNumberLeadingTheName) {
  PartsDrawing d;
  Definition(d, "CONN2").pads = {"A1", "0"};
  Definition(d, "CONN2").pins_text = "A1:PLUS\n0\n";
  Definition(d, "RES").pins_text = "1:X\n~\n";
  d.Wired("CONN2", "J1", 400, 400, {"a", "b"});
  d.Wired("RES", "R1", 800, 400, {"a", "b"});
  const NetListProduct p = d.As(NetListFormat::kKicad);
  Sexp root;
  ASSERT_TRUE(SexpReader(p.text).Read(&root)) << p.text;
  std::set<std::string> functions;
  for (const Sexp* net : root.Find("nets")->All("net"))
    for (const Sexp* node : net->All("node"))
      functions.insert(node->Value("ref") + "." + node->Value("pin") + "=" + node->Value("pinfunction"));
  EXPECT_EQ(functions, (std::set<std::string>{"J1.A1=PLUS", "J1.0=0", "R1.1=1:X", "R1.2=<none>"})) << p.text;
}

TEST(Kicad, Latin1BytesBecomeUtf8) {
  PartsDrawing d;
  // A Latin-1 micro sign, a UTF-8 ohm sign kept, a cut UTF-8 sequence and
  // an overlong form taken byte by byte.
  SetField(d.Wired("RES", "R1", 400, 400, {"a", "b"}, "10\xb5" "F"), "Note", "1k\xe2\x84\xa6 \xe2\x84 \xc0\xaf");
  const std::string text = d.As(NetListFormat::kKicad).text;
  EXPECT_NE(text.find("(value \"10\xc2\xb5" "F\")"), std::string::npos) << text;
  EXPECT_NE(text.find("\"1k\xe2\x84\xa6 \xc3\xa2\xc2\x84 \xc3\x80\xc2\xaf\""), std::string::npos) << text;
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

// Cells a spreadsheet would evaluate begin with an apostrophe; parts whose
// other fields differ are rows of their own; references in natural order
// regardless of case.
TEST(Bom, FormulasNeutralisedDifferingFieldsSplitCaseIgnored) {
  Drawing d;
  SetField(d.Part("RES", "R10", 0, 0, "10k"), "Tolerance", "1%");
  SetField(d.Part("RES", "r2", 0, 0, "10k"), "Tolerance", "5%");
  SetField(d.Part("RES", "R3", 0, 0, "10k"), "Tolerance", "1%");
  d.Part("RES", "R4", 0, 0, "=HYPERLINK(\"http://x\",\"y\")");
  SetField(d.Part("CAP", "C1", 0, 0, "+cmd|' /C calc'!A0"), "Tolerance", "-10%");
  SetField(d.Part("CAP", "C2", 0, 0, "@SUM(1)"), "Description", "\tx");
  d.Part("CAP", "c3", 0, 0, "1u");
  const NetListProduct p = d.As(NetListFormat::kBom);
  EXPECT_FALSE(p.incomplete);
  bool ok = false;
  const auto rows = ReadCsv(p.text, &ok);
  ASSERT_TRUE(ok) << p.text;
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                      {"Quantity", "References", "Value", "Footprint", "Chip", "Description", "Tolerance"},
                      {"1", "C1", "'+cmd|' /C calc'!A0", "", "CAP", "", "'-10%"},
                      {"1", "C2", "'@SUM(1)", "", "CAP", " x", ""},  // a tab is a blank in a cell, evaluated by none
                      {"1", "c3", "1u", "", "CAP", "", ""},
                      {"1", "r2", "10k", "R_0805", "RES", "", "5%"},
                      {"2", "R3, R10", "10k", "R_0805", "RES", "", "1%"},
                      {"1", "R4", "'=HYPERLINK(\"http://x\",\"y\")", "R_0805", "RES", "", ""}}));
}

TEST(Bom, NaturalOrder) {
  const std::vector<std::string> sorted = {"", "C1", "c2", "R1", "r1", "R2", "R02", "r3", "R10", "R10a", "r10B",
                                           "R10c", "R100", "U1 (2)"};
  for (size_t i = 0; i < sorted.size(); ++i)
    for (size_t j = 0; j < sorted.size(); ++j)
      EXPECT_EQ(NaturalLess(sorted[i], sorted[j]), i < j) << sorted[i] << " " << sorted[j];
}

// The keys that sort references in bulk keep the natural order: on texts of
// digits (with leading zeros, runs longer than 255), letters of both cases,
// punctuation and bytes above 127, key order then bytes agree with NaturalLess.
TEST(Bom, NaturalKeysKeepTheNaturalOrder) {
  std::mt19937 random(20261215);
  const std::string alphabet = std::string("0019aAzZ._/:~ ") + '\xe9' + '\x7f';
  auto text = [&] {
    std::string t;
    const int length = std::uniform_int_distribution<int>(0, 7)(random);
    for (int k = 0; k < length; ++k) t += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
    if (random() % 16 == 0) t += std::string(300, '0') + "7";
    if (random() % 16 == 0) t += std::string(256, '3');
    return t;
  };
  std::vector<std::string> texts;
  for (int k = 0; k < 400; ++k) texts.push_back(text());
  std::vector<std::string> keys;
  for (const std::string& t : texts) keys.push_back(NaturalKey(t));
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = 0; j < texts.size(); ++j)
      ASSERT_EQ(NaturalKeyLess(keys[i], texts[i], keys[j], texts[j]), NaturalLess(texts[i], texts[j]))
          << "\"" << texts[i] << "\" \"" << texts[j] << "\"";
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
