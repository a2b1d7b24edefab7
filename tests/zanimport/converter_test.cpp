// The converter on hand-written symbols that catch the faults a converter
// makes: arcs turned the wrong way, pins pointing back into the body, units
// mixed up, numbers shifted, names that collide.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/common/temp_dir.h"
#include "tests/zanimport/import_check.h"

namespace {

KiLibrary ReadText(const std::string& text, const SexprLimits& limits = {}) {
  std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  KiLibrary library = ReadKicadLibrary(in, limits);
  std::fclose(in);
  return library;
}

struct Converted {
  KiLibrary source;
  std::vector<ImportedSymbol> symbols;
  LibraryReadResult loaded;
  std::vector<std::string> faults;
};

Converted Convert(const std::string& text) {
  Converted c;
  c.source = ReadText(text);
  c.symbols = ImportSymbols(c.source);
  c.loaded = LoadImported(LibraryText(c.symbols, "cases.kicad_sym"), &c.faults);
  return c;
}

const LibraryEntryStruct* Part(const Converted& c, const std::string& name) {
  LibraryEntryStruct key;
  key.name = name;
  return PartTreeFind(c.loaded.tree, key);
}

const std::string kCases = ReadFile(FIXTURES_DIR "/cases.kicad_sym");

// The whole library and map written for the fixture, checked by hand
// against the KiCad source once: coordinates times 3/1.27, pins from their
// connection point towards the body, arcs counter-clockwise from start to end.
TEST(Converter, FixtureGivesTheKeptLibraryAndMap) {
  Converted c = Convert(kCases);
  ASSERT_EQ(c.source.error, "");
  EXPECT_EQ(LibraryText(c.symbols, "cases.kicad_sym"), ReadFile(FIXTURES_DIR "/cases.lib"));
  EXPECT_EQ(MapText(c.symbols, "cases.kicad_sym", "cases"), ReadFile(FIXTURES_DIR "/cases.map"));
}

TEST(Converter, EveryFixturePinReadsBackWhereKicadHasIt) {
  Converted c = Convert(kCases);
  ASSERT_TRUE(c.faults.empty()) << c.faults.front();
  for (size_t i = 0; i < c.symbols.size(); ++i) {
    const KiSymbol* drawing = &c.source.symbols[i];
    if (!drawing->extends.empty()) drawing = &c.source.symbols[i - 1];
    EXPECT_EQ(CompareImported(*drawing, c.symbols[i], c.loaded.tree), "") << c.symbols[i].kicad_name;
  }
}

// Each quadrant, across 0 degrees written either way round, and a half
// circle above its chord, as the loader stores them (a degree in at each end).
TEST(Converter, ArcsKeepTheirSideInEveryQuadrant) {
  Converted c = Convert(kCases);
  const LibraryEntryStruct* arcs = Part(c, "ARCS");
  ASSERT_NE(arcs, nullptr);
  struct Row { int x, y, r, start, end; };
  const Row expected[] = {{0, 0, 96, 1, 89},    {0, 0, 96, 91, 179},  {0, 0, 96, 181, 269}, {0, 0, 96, 271, 359},
                          {0, 0, 96, 271, 449}, {0, 0, 96, 271, 449}, {192, 48, 48, 1, 179}};
  ASSERT_EQ(arcs->draw_list.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const LibraryDrawStruct& arc = arcs->draw_list[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(arc.kind, kDrawArc);
    EXPECT_EQ(arc.x1, expected[i].x);
    EXPECT_EQ(arc.y1, expected[i].y);
    EXPECT_EQ(arc.radius, expected[i].r);
    EXPECT_EQ(arc.start, expected[i].start);
    EXPECT_EQ(arc.end, expected[i].end);
  }
}

TEST(Converter, UnitsWithOneDrawingShareAPartAndThePowerUnitStandsApart) {
  Converted c = Convert(kCases);
  const LibraryEntryStruct* opamp = Part(c, "OPAMP");
  ASSERT_NE(opamp, nullptr);
  EXPECT_EQ(opamp->unit_count, 2);
  EXPECT_EQ(opamp->pins_per_unit, 3);
  // Unit B's pins sit where unit A's do, with its own KiCad numbers.
  EXPECT_EQ(opamp->multi_table, (std::vector<int16_t>{2, 3, 1, 6, 5, 7}));
  const LibraryEntryStruct* power = Part(c, "OPAMP_C");
  ASSERT_NE(power, nullptr);
  EXPECT_EQ(PinName(*power, 8), "V+");
  EXPECT_EQ(PinName(*power, 4), "V-");
  // The derived symbol draws its parent under its own name.
  const LibraryEntryStruct* derived = Part(c, "OPAMP_DERIVED");
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(derived->multi_table, opamp->multi_table);
}

TEST(Converter, PinNumbersStayKicads) {
  Converted c = Convert(kCases);
  const LibraryEntryStruct* gaps = Part(c, "GAPS");
  ASSERT_NE(gaps, nullptr);
  EXPECT_EQ(gaps->unit_count, 1);  // one unit, numbered through the table
  EXPECT_EQ(gaps->multi_table, (std::vector<int16_t>{5, 2, 1}));
  EXPECT_EQ(PinName(*gaps, 5), "P5");
  // Letters: numbered in KiCad's order, the number leading each name.
  const LibraryEntryStruct* bga = Part(c, "BGA");
  ASSERT_NE(bga, nullptr);
  EXPECT_EQ(bga->pins_text, "A2\n~A10:RST\nB1:VCC\n");
  EXPECT_EQ(bga->show_pin_numbers, 0);
}

TEST(Converter, NamesAreShortenedStablyAndUniquely) {
  EXPECT_EQ(ShortPartName("Very_Long_Symbol_Name_One", 0), "VERY_LONG_S_ADC");
  EXPECT_EQ(ShortPartName("Very_Long_Symbol_Name_Two", 0), "VERY_LONG_S_OVR");
  EXPECT_NE(ShortPartName("Very_Long_Symbol_Name_One", 1), ShortPartName("Very_Long_Symbol_Name_One", 0));
  // Two sources that give one name: the second takes the next attempt.
  std::vector<ImportedSymbol> symbols(3);
  symbols[0].parts.resize(1);
  symbols[0].parts[0].name_source = "Abc";
  symbols[1].parts.resize(1);
  symbols[1].parts[0].name_source = "ABC";
  symbols[2].parts.resize(1);
  symbols[2].parts[0].name_source = "~odd name,here";
  AssignPartNames(symbols);
  EXPECT_EQ(symbols[0].parts[0].name, "ABC");
  EXPECT_EQ(symbols[1].parts[0].name, ShortPartName("ABC", 0));
  EXPECT_EQ(symbols[2].parts[0].name, "_ODD_NAME_HERE");
}

TEST(Converter, LibraryNamesAndPinNames) {
  const std::pair<std::string, std::string> libraries[] = {
      {"Device", "device"},         {"Amplifier_Audio", "amplaudi"}, {"Interface_CAN_LIN", "intcanli"},
      {"74xx", "74xx"},             {"MCU_Microchip_ATmega", "mcumicat"}, {"__", "kicad"}};
  for (const auto& [file, name] : libraries) EXPECT_EQ(LibraryNameFor(file), name) << file;
  const std::pair<std::string, std::string> pins[] = {
      {"~", "~"},           {"", "~"},         {"~{RESET}", "~RESET"}, {"~{CS}/A", "CS/A"},
      {"#IRQ", " #IRQ"},    {"A B", "A B"},    {"VCC", "VCC"}};
  for (const auto& [kicad, ours] : pins) EXPECT_EQ(ImportPinName(kicad), ours) << kicad;
  EXPECT_TRUE(IsPlainPinNumber("12"));
  for (const char* number : {"0", "01", "A1", "", "10000", "1a"}) EXPECT_FALSE(IsPlainPinNumber(number)) << number;
}

// A part's SPICE line as read back by the loader: the element, or '-' when
// left out of decks, then the KiCad numbers of its nodes in node order.
std::string SpiceByPads(const LibraryEntryStruct& entry) {
  if (!entry.spice.given) return "";
  if (entry.spice.excluded) return "-";
  std::string text(1, entry.spice.element);
  for (int node : entry.spice.nodes) text += " " + entry.pads.at(static_cast<size_t>(node - 1));
  return text;
}

// Nodes by what the pins are, whatever KiCad numbers them: diodes numbered
// 1 = K, transistors in every pin order, MOSFETs with reference Q (bulk the
// source again), JFETs, parts without simulation meaning, and KiCad's own
// simulation properties over all of that.
TEST(Converter, SpiceNodeOrdersFromPropertiesAndPinNames) {
  Converted c = Convert(ReadFile(FIXTURES_DIR "/simulation.kicad_sym"));
  ASSERT_EQ(c.source.error, "");
  ASSERT_TRUE(c.faults.empty()) << c.faults.front();
  const std::pair<const char*, const char*> cases[] = {
      {"D_KA", "D 2 1"},          {"LED_LONG", "D 2 1"},       {"D_DUAL", ""},
      {"Q_BCE", "Q 2 1 3"},       {"Q_EBC", "Q 3 2 1"},        {"Q_CBES", "Q 1 2 3 4"},
      {"Q_NMOS_SGD", "M 3 2 1 1"}, {"M_BULK", "M 2 1 3 4"},    {"Q_NJFET_GSD", "J 3 1 2"},
      {"J_FET", "J 1 3 2"},       {"CONN_01X02", "-"},         {"TESTPOINT", "-"},
      {"PWR_FLAG", "-"},          {"Q_PHOTO", ""},             {"R_PLAIN", ""},
      {"VSIN", "V"},              {"D_SEQ", "D 2 1"},          {"D_OFF", "-"},
      {"Q_SIM", "Q 3 1 2"},       {"U_SIM_OFF", "-"},
  };
  for (const auto& [name, spice] : cases) {
    const LibraryEntryStruct* part = Part(c, name);
    ASSERT_NE(part, nullptr) << name;
    EXPECT_EQ(SpiceByPads(*part), spice) << name;
  }
  // The mounting hole's name is shortened; find it by its symbol.
  for (const ImportedSymbol& symbol : c.symbols) {
    if (symbol.kicad_name == "MountingHole_Pad") {
      EXPECT_EQ(symbol.parts.at(0).spice, "-");
    }
  }
  // Pin types come through; the simulation properties become fields, but
  // for the node order that the SPICE line carries.
  const LibraryEntryStruct* q = Part(c, "Q_BCE");
  EXPECT_EQ(q->pin_types, (std::vector<PinType>{PinType::kInput, PinType::kPassive, PinType::kPassive}));
  auto fields = [](const LibraryEntryStruct& e) {
    std::string text;
    for (const LibraryFieldStruct& f : e.default_fields) text += f.name + "=" + f.value + ";";
    return text;
  };
  EXPECT_EQ(fields(*Part(c, "VSIN")),
            "Value=VSIN;Footprint=;Datasheet=;Description=;Spice_Model=sin(0 1 1k);Spice_Netlist_Enabled=Y;"
            "Spice_Primitive=V;");
  EXPECT_EQ(fields(*Part(c, "D_SEQ")).find("Node_Sequence"), std::string::npos);
  EXPECT_EQ(fields(*Part(c, "Q_SIM")), "Value=Q_Sim;Footprint=;Datasheet=;Description=;Sim.Device=NPN;Sim.Type=GUMMELPOON;");
}

// KiCad's own symbols, when kicad-symbols is installed: the node orders of
// the parts the reviews found wired backwards, and pads by KiCad's numbers
// for the connector with its mounting holes and a ball-grid part.
TEST(Converter, KicadsOwnSymbolsGetTheirNodesAndPads) {
  const std::string root = "/usr/share/kicad/symbols/";
  if (!std::filesystem::is_directory(root)) GTEST_SKIP() << "kicad-symbols is not installed";
  struct Case {
    const char* library;
    const char* symbol;
    const char* spice;  // as SpiceByPads gives it
  };
  const Case cases[] = {
      {"Device", "D", "D 2 1"},          {"Device", "LED", "D 2 1"},
      {"Device", "D_Zener", "D 2 1"},    {"Device", "D_Schottky", "D 2 1"},
      {"Device", "Q_NPN_BCE", "Q 2 1 3"}, {"Device", "Q_NPN_CBE", "Q 1 2 3"},
      {"Device", "Q_NPN_EBC", "Q 3 2 1"}, {"Device", "Q_PNP_BCE", "Q 2 1 3"},
      {"Device", "Q_PNP_EBC", "Q 3 2 1"}, {"Device", "Q_NMOS_DGS", "M 1 2 3 3"},
      {"Device", "Q_NMOS_GDS", "M 2 1 3 3"}, {"Device", "Q_NMOS_SGD", "M 3 2 1 1"},
      {"Device", "Q_PMOS_GSD", "M 3 1 2 2"}, {"Device", "Q_NJFET_DGS", "J 1 2 3"},
      {"Device", "Q_PJFET_SGD", "J 3 2 1"}, {"Connector", "Conn_01x02_Male", "-"},
      {"Connector_Generic", "Conn_01x02", "-"}, {"Connector", "TestPoint", "-"},
      {"power", "PWR_FLAG", "-"},        {"power", "GND", "-"},
      {"Mechanical", "MountingHole", "-"}, {"Simulation_SPICE", "VSIN", "V"},
      {"Simulation_SPICE", "DIODE", "D 1 2"}, {"Connector", "DB9_Female_MountingHoles", "-"},
      {"Timer", "LMC555xTP", ""},
  };
  // Each library read and converted once.
  struct Whole {
    KiLibrary library;
    std::vector<ImportedSymbol> symbols;
    LibraryReadResult loaded;
  };
  std::map<std::string, Whole> converted;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.library) + ":" + c.symbol);
    Whole& whole = converted[c.library];
    if (whole.symbols.empty()) {
      std::FILE* in = std::fopen((root + c.library + ".kicad_sym").c_str(), "r");
      ASSERT_NE(in, nullptr);
      whole.library = ReadKicadLibrary(in);
      std::fclose(in);
      whole.symbols = ImportSymbols(whole.library, c.library);
      std::vector<std::string> faults;
      whole.loaded = LoadImported(LibraryText(whole.symbols, c.library), &faults);
      ASSERT_TRUE(faults.empty());
    }
    const KiLibrary& library = whole.library;
    const std::vector<ImportedSymbol>& symbols = whole.symbols;
    const LibraryReadResult& loaded = whole.loaded;
    size_t i = 0;
    while (i < symbols.size() && symbols[i].kicad_name != c.symbol) ++i;
    ASSERT_LT(i, symbols.size());
    ASSERT_EQ(symbols[i].parts.size(), 1u);
    LibraryEntryStruct key;
    key.name = symbols[i].parts[0].name;
    const LibraryEntryStruct* entry = PartTreeFind(loaded.tree, key);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(SpiceByPads(*entry), c.spice);
    // Every pin's pad is KiCad's number at that pin's place.
    const KiSymbol* drawing = &library.symbols[i];
    for (const KiSymbol& s : library.symbols) {
      if (s.name == drawing->extends) drawing = &s;
    }
    EXPECT_EQ(CompareImported(*drawing, symbols[i], loaded.tree), "");
    std::multiset<std::string> theirs, ours(entry->pads.begin(), entry->pads.end());
    ours.erase("");
    for (const KiUnitDrawing& d : drawing->drawings)
      for (const KiPin& pin : d.pins) theirs.insert(pin.number);
    EXPECT_EQ(ours, theirs);
  }
}

// Markup braces other than a bar's stay whole.
TEST(Converter, MarkupBracesAreKept) {
  const std::pair<std::string, std::string> pins[] = {
      {"V_{S+}", "V_{S+}"}, {"~{WR}_{1}", "WR_{1}"}, {"I^{2}C", "I^{2}C"}, {"~{CS}", "~CS"}, {"A}", "A}"}};
  for (const auto& [kicad, ours] : pins) EXPECT_EQ(ImportPinName(kicad), ours) << kicad;
}

// Names that a MULTI table would cut to 9 characters: each unit becomes a
// part of its own (with #UNITOF), numbered as letter pads are, names whole.
TEST(Converter, LongNamesAreNeverCutByAMultiTable) {
  auto pin = [](const std::string& name, const std::string& number, double y) {
    return "(pin input line (at -5.08 " + std::to_string(y) + " 0) (length 2.54) (name \"" + name +
           "\") (number \"" + number + "\"))";
  };
  const std::string text =
      "(kicad_symbol_lib (symbol \"DUAL\" (property \"Reference\" \"U\")"
      " (symbol \"DUAL_1_1\" " + pin("INPUT_PLUS_A", "3", 0) + pin("OUT", "1", 2.54) + ")"
      " (symbol \"DUAL_2_1\" " + pin("INPUT_PLUS_B", "5", 0) + pin("OUT", "7", 2.54) + "))"
      " (symbol \"GAPPY\" (symbol \"GAPPY_1_1\" " + pin("VERY_LONG_NAME", "2", 0) + pin("X", "5", 2.54) + ")))";
  Converted c = Convert(text);
  ASSERT_TRUE(c.faults.empty());
  ASSERT_EQ(c.symbols.size(), 2u);
  ASSERT_EQ(c.symbols[0].parts.size(), 2u);
  const LibraryEntryStruct* a = Part(c, "DUAL");
  const LibraryEntryStruct* b = Part(c, "DUAL_B");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->unit_count, 0);
  EXPECT_EQ(a->pins_text, "1:OUT\n3:INPUT_PLUS_A\n");
  EXPECT_EQ(b->pins_text, "5:INPUT_PLUS_B\n7:OUT\n");
  EXPECT_EQ(a->pads, (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(b->pads, (std::vector<std::string>{"5", "7"}));
  EXPECT_EQ(a->unit_of, "DUAL");
  EXPECT_EQ(b->unit_of, "DUAL");
  const LibraryEntryStruct* gappy = Part(c, "GAPPY");
  ASSERT_NE(gappy, nullptr);
  EXPECT_EQ(gappy->unit_count, 0);
  EXPECT_EQ(gappy->pins_text, "2:VERY_LONG_NAME\n5:X\n");
  EXPECT_TRUE(gappy->unit_of.empty());
  for (size_t i = 0; i < c.symbols.size(); ++i)
    EXPECT_EQ(CompareImported(c.source.symbols[i], c.symbols[i], c.loaded.tree), "");
}

// What the format cannot hold is refused with the reason, not bent.
TEST(Converter, SymbolsBeyondTheFormatAreRefusedWithTheReason) {
  std::string many_pins = "(kicad_symbol_lib (symbol \"BIG\" (symbol \"BIG_1_1\"";
  for (int i = 1; i <= 200; ++i)
    many_pins += " (pin input line (at 0 " + std::to_string(i * 2.54) + " 0) (length 2.54) (name \"LONGPINNAME" +
                 std::to_string(i) + "\") (number \"" + std::to_string(i) + "\"))";
  many_pins += ")))";
  const std::pair<std::string, std::string> cases[] = {
      {many_pins, "pin names need 2892 characters, a part holds 1014"},
      {"(kicad_symbol_lib (symbol \"OFF\" (symbol \"OFF_1_1\" (pin input line (at 0.635 0 0) (length 2.54) "
       "(name \"A\") (number \"1\")))))",
       "pin 1 lies off the 1.27 mm grid"},
      {"(kicad_symbol_lib (symbol \"HUGE\" (symbol \"HUGE_0_1\" (rectangle (start 0 0) (end 900 1)))))",
       "drawing larger than a part may be (2047 units from the origin)"},
  };
  for (const auto& [text, reason] : cases) {
    std::vector<ImportedSymbol> symbols = ImportSymbols(ReadText(text));
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_TRUE(symbols[0].parts.empty());
    EXPECT_EQ(symbols[0].refusal, reason);
    EXPECT_FALSE(symbols[0].malformed);
  }
}

// Faults of a symbol: it is refused as unreadable, its neighbours convert.
TEST(Converter, MalformedSymbolsAreNamedWithTheirLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"(symbol \"P\" (symbol \"P_1_1\" (pin input line (length 2.54) (name \"A\") (number \"1\"))))",
       "unreadable: line 2: (pin) without (at)"},
      {"(symbol \"N\" (symbol \"N_0_1\" (circle (center 1e400 0) (radius 1))))", "unreadable: line 2: bad number \"1e400\""},
      {"(symbol \"N\" (symbol \"N_0_1\" (circle (center 99999999999 0) (radius 1))))",
       "unreadable: line 2: bad number \"99999999999\""},
      {"(symbol \"D\" (extends \"NOWHERE\"))", "unreadable: line 2: extends \"NOWHERE\", which the file does not define"},
      {"(symbol \"L\" (extends \"L\"))", "unreadable: line 2: extends itself through its parents"},
      {"(symbol \"U\" (symbol \"U_x_1\"))", "unreadable: line 2: unit symbol \"U_x_1\" does not end in _UNIT_STYLE"},
      {"(symbol (symbol \"U_1_1\"))", "unreadable: line 2: symbol without a name"},
  };
  for (const auto& [symbol, reason] : cases) {
    std::string text = "(kicad_symbol_lib (version 20211014)\n" + symbol +
                       "\n(symbol \"OK\" (symbol \"OK_0_1\" (rectangle (start 0 0) (end 1.27 1.27)))))";
    KiLibrary library = ReadText(text);
    ASSERT_EQ(library.error, "");
    std::vector<ImportedSymbol> symbols = ImportSymbols(library);
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_TRUE(symbols[0].malformed) << symbol;
    EXPECT_EQ(symbols[0].refusal, reason);
    EXPECT_EQ(symbols[1].parts.size(), 1u) << symbol;
  }
}

// Faults of the file itself end the reading with the line.
TEST(SexprReader, FaultsOfTheFileNameTheirLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "line 1: the file does not begin with \"(\""},
      {"symbol", "line 1: the file does not begin with \"(\""},
      {"(\n(", "line 2: a word expected after the first \"(\""},
      {"(other_format)", "line 1: not a KiCad symbol library (it begins with \"other_format\")"},
      {"(kicad_symbol_lib\n  (symbol \"A\"\n", "line 3: the file ends inside the list opened at line 2"},
      {"(kicad_symbol_lib (symbol \"A\"))\n)", "line 2: text after the \")\" that closes the file's first \"(\""},
      {"(kicad_symbol_lib\n (symbol \"A\n", "line 2: string not closed before the end of the file"},
      {"(kicad_symbol_lib (symbol \"A\")", "line 1: the file ends before the \")\" that closes its first \"(\""},
      {"(kicad_symbol_lib " + std::string(100, '(') + std::string(100, ')') + ")", "line 1: lists nested deeper than 64"},
      {"(kicad_symbol_lib (x " + std::string(70000, 'w') + "))", "line 1: word longer than 65536 characters"},
  };
  for (const auto& [text, error] : cases) EXPECT_EQ(ReadText(text).error, error) << text.substr(0, 60);
  SexprLimits small;
  small.nodes_max = 10;
  EXPECT_EQ(ReadText("(kicad_symbol_lib (a b c d e f g h i j k l))", small).error,
            "line 1: more than 10 items in one element");
}

// A file of one endless line: the reader stops at its limit, holding no
// more than one word, and never reads to the end.
TEST(SexprReader, AnEndlessLineStopsAtTheLimit) {
  cookie_io_functions_t endless{};
  size_t served = 0;
  endless.read = [](void* cookie, char* buffer, size_t size) -> ssize_t {
    size_t& at = *static_cast<size_t*>(cookie);
    for (size_t i = 0; i < size; ++i) buffer[i] = at + i == 0 ? '(' : 'k';
    at += size;
    return static_cast<ssize_t>(size);
  };
  std::FILE* in = fopencookie(&served, "r", endless);
  KiLibrary library = ReadKicadLibrary(in);
  std::fclose(in);
  EXPECT_EQ(library.error, "line 1: word longer than 65536 characters");
  EXPECT_LT(served, 1u << 20);
}

}  // namespace
