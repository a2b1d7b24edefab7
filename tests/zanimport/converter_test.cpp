// The converter on hand-written symbols that catch the faults a converter
// makes: arcs turned the wrong way, pins pointing back into the body, units
// mixed up, numbers shifted, names that collide.
#include <gtest/gtest.h>

#include <fstream>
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
