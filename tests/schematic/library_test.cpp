#include "schematic/fields.h"
#include "schematic/library.h"
#include "schematic/line_reader.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Loaded {
  LibraryReadResult result;
  std::vector<std::string> reports;
  std::vector<std::string> warnings;  // of damaged lines left out
  std::vector<std::string> names;
};

Loaded Read(const std::string& text) {
  Loaded loaded;
  FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  loaded.result = ReadLibraryFile(
      in, [&](const std::string& m) { loaded.reports.push_back(m); },
      [&](const std::string& m) { loaded.warnings.push_back(m); });
  fclose(in);
  PartTreeWalk(loaded.result.tree, [&](LibraryEntryStruct* e) { loaded.names.push_back(e->name); });
  return loaded;
}

const LibraryEntryStruct* Part(const Loaded& loaded, const std::string& name) {
  LibraryEntryStruct key;
  key.name = name;
  return PartTreeFind(loaded.result.tree, key);
}

const std::string kHeader = "ZANDEL-LIB Version 1\n";
const std::string kResistor =
    "DEF R R 2 0 0 0\nPINS\n1\n2\nENDPINS\nDRAW\nS 2 -1 -3 1 3\nL 12 0 3 0 6\nL 12 0 -3 0 -6\nENDDRAW\nENDDEF\n";

struct ReportCase {
  const char* what;
  std::string text;
  std::vector<std::string> reports;
  std::vector<std::string> parts;  // in the tree afterwards
  int part_count;
};

// Every report of the reader, with the line it names and what survives.
TEST(LibraryReader, ReportsWithTheirLineNumbers) {
  const std::vector<ReportCase> cases = {
      {"not a library", "# comment\nZANDEL-LIBRARY?\n", {}, {}, 0},
      {"no header", "DEF R R 2 0 0 0\n", {"File is NOT ZANDEL library!"}, {}, 0},
      {"empty file", "", {"File is NOT ZANDEL library!"}, {}, 0},
      {"comments only", kHeader + "# nothing\n\n#\n", {}, {}, 0},
      {"lower-case def", kHeader + kResistor + "def X U 1 0 0 0\n",
       {"DEF command expected in line 13, aborted."}, {"R"}, 1},
      {"DEF missing numbers", kHeader + "DEF X U 1 0\n", {"Wrong DEF format in line 2, aborted."}, {}, 0},
      {"DEF name of 16", kHeader + "DEF ABCDEFGHIJKLMNOP U 1 0 0 0\n",
       {"Wrong DEF format in line 2, aborted."}, {}, 0},
      {"DEF prefix of 6", kHeader + "DEF X ABCDEF 1 0 0 0\n", {"Wrong DEF format in line 2, aborted."}, {}, 0},
      // The 15-character limit counts a leading "~" as written.
      {"DEF ~ and 15 more", kHeader + "DEF ~ABCDEFGHIJKLMNO U 1 0 0 0\n", {"Wrong DEF format in line 2, aborted."},
       {}, 0},
      {"DEF ~ and 14 more", kHeader + "DEF ~ABCDEFGHIJKLMN U 0 0 0 0\nENDDEF\n", {}, {"ABCDEFGHIJKLMN"}, 1},
      {"DEF 15 without ~", kHeader + "DEF ABCDEFGHIJKLMNO U 0 0 0 0\nENDDEF\n", {}, {"ABCDEFGHIJKLMNO"}, 1},
      {"DEF negative count", kHeader + "DEF X U -1 0 0 0\n", {"Wrong DEF format in line 2, aborted."}, {}, 0},
      {"DEF units without pins per unit", kHeader + "DEF X U 4 0 0 2\n",
       {"Wrong DEF format in line 2, aborted."}, {}, 0},
      {"DEF number too big", kHeader + "DEF X U 99999 0 0 0\n", {"Wrong DEF format in line 2, aborted."}, {}, 0},
      {"undefined section", kHeader + "DEF X U 0 0 0 0\nFOO bar\n",
       {"Undefined command \"FOO\" in line 3, aborted."}, {}, 0},
      {"undefined section of a long word", kHeader + "DEF X U 0 0 0 0\n" + std::string(600, 'W') + "\n",
       {"Undefined command \"" + std::string(600, 'W') + "\" in line 3, aborted."}, {}, 0},
      {"MULTI without units", kHeader + "DEF X U 0 0 0 0\nMULTI\n",
       {"MULTI found in DEF with #Units = 0 in line 3, aborted."}, {}, 0},
      {"ENDPINS too soon", kHeader + "DEF X U 3 0 0 0\nPINS\nA\nENDPINS\n",
       {"ENDPINS too soon (not enough pins) in line 5, aborted."}, {}, 0},
      {"ENDPINS expected", kHeader + "DEF X U 1 0 0 0\nPINS\nA\nB\n",
       {"ENDPINS expected in line 5, aborted."}, {}, 0},
      {"pins too long", kHeader + "DEF X U 5 0 0 0\nPINS\n" + std::string(250, 'a') + "\n" +
                            std::string(250, 'b') + "\n" + std::string(250, 'c') + "\n" +
                            std::string(250, 'd') + "\n" + std::string(250, 'e') + "\n",
       {"Pin definitions are too long in line 8, aborted."}, {}, 0},
      {"MULTI short row", kHeader + "DEF X U 4 0 0 2 2\nMULTI\n1 2\n3\n",
       {"MULTI has less pins than needed in line 5"}, {}, 0},
      {"MULTI bad number", kHeader + "DEF X U 4 0 0 2 2\nMULTI\n1 x\n",
       {"MULTI has less pins than needed in line 4"}, {}, 0},
      {"ENDMULTI expected", kHeader + "DEF X U 4 0 0 1 2\nMULTI\n1 2\n3 4\n",
       {"ENDMULTI expected in line 5, aborted."}, {}, 0},
      {"end inside PINS", kHeader + "DEF X U 2 0 0 0\nPINS\nA\n", {"File ended prematurely"}, {}, 0},
      {"end inside MULTI", kHeader + "DEF X U 2 0 0 1 2\nMULTI\n", {"File ended prematurely"}, {}, 0},
      {"end inside DRAW", kHeader + "DEF X U 0 0 0 0\nDRAW\nC 2 0 0 1\n", {"File ended prematurely"}, {}, 0},
      {"end after DEF", kHeader + kResistor + "DEF X U 0 0 0 0\n", {"File ended prematurely"}, {"R"}, 1},
      {"pins without PINS", kHeader + "DEF X U 1 0 0 0\nDRAW\nL 2 0 0 2 0\nENDDRAW\nENDDEF\n",
       {"No PINS defined for part in line 6, aborted."}, {}, 1},
      {"units without MULTI", kHeader + "DEF X U 1 0 0 1 1\nDRAW\nC 2 0 0 1\nENDDRAW\nENDDEF\n",
       {"No MULTI defined for part in line 6, aborted."}, {}, 1},
      {"units without DRAW", kHeader + "DEF X U 1 0 0 1 1\nMULTI\n1\nENDMULTI\nENDDEF\n",
       {"No DRAW defined for part in line 6, aborted."}, {}, 1},
      {"undefined DRAW command goes on", kHeader + "DEF X U 0 0 0 0\nDRAW\nC 2 0 0 1\nQ 1 2\nENDDEF\n" + kResistor,
       {"Undefined DRAW command in line 5, aborted."}, {"R", "X"}, 2},
      {"bad primitive skips to ENDDRAW",
       kHeader + "DEF X U 0 0 0 0\nDRAW\nC 2 0 0 1\nA 1 2\nC 2 9 9 1\nENDDRAW\nENDDEF\n" + kResistor,
       {"Error in A DRAW command in line 5, aborted."}, {"R", "X"}, 2},
      {"slanted pin", kHeader + "DEF X U 1 0 0 0\nPINS\nA\nENDPINS\nDRAW\nS 2 0 0 1 1\nL 2 0 0 1 1\nENDDRAW\nENDDEF\n",
       {"Error in L DRAW command in line 8, aborted."}, {"X"}, 1},
      {"open filled polygon",
       kHeader + "DEF X U 0 0 0 0\nDRAW\nC 2 0 0 1\nP 2 4 0 0 2 0 2 2 1 1 F\nENDDRAW\nENDDEF\n",
       {"Error in P DRAW command in line 5, aborted."}, {"X"}, 1},
      {"rectangle short of a corner", kHeader + "DEF X U 0 0 0 0\nDRAW\nC 2 0 0 1\nS 2 0 0 1\nENDDRAW\nENDDEF\n",
       {"Error in S DRAW command in line 5, aborted."}, {"X"}, 1},
      {"text without its word", kHeader + "DEF X U 0 0 0 0\nDRAW\nC 2 0 0 1\nT 2 0 0 1\nENDDRAW\nENDDEF\n",
       {"Error in T DRAW command in line 5, aborted."}, {"X"}, 1},
      {"polygon short of its points", kHeader + "DEF X U 0 0 0 0\nDRAW\nC 2 0 0 1\nP 2 3 0 0 1 1 2\nENDDRAW\nENDDEF\n",
       {"Error in P DRAW command in line 5, aborted."}, {"X"}, 1},
      {"polygon count 0", kHeader + "DEF X U 0 0 0 0\nDRAW\nC 2 0 0 1\nP 2 0\nENDDRAW\nENDDEF\n",
       {"Error in P DRAW command in line 5, aborted."}, {"X"}, 1},
      {"coordinate beyond 16 bits", kHeader + "DEF X U 0 0 0 0\nDRAW\nC 2 0 0 1\nC 2 4000 0 1\nENDDRAW\nENDDEF\n",
       {"Error in C DRAW command in line 5, aborted."}, {"X"}, 1},
      {"DRAW without primitives", kHeader + "DEF X U 0 0 0 0\nDRAW\nENDDRAW\nENDDEF\n" + kResistor,
       {"Empty DRAW section in line 4, aborted."}, {}, 0},
      {"DRAW whose first line is undefined", kHeader + "DEF X U 0 0 0 0\nDRAW\nZ\nENDDEF\n" + kResistor,
       {"Undefined DRAW command in line 4, aborted."}, {}, 0},
      {"second definition replaces", kHeader + kResistor + kResistor, {}, {"R"}, 2},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded loaded = Read(c.text);
    EXPECT_EQ(loaded.reports, c.reports);
    EXPECT_EQ(loaded.names, c.parts);
    EXPECT_EQ(loaded.result.part_count, c.part_count);
  }
}

TEST(LibraryReader, DefinitionFields) {
  Loaded loaded = Read(kHeader +
                       "DEF 74ls00 U 14 40 1 4 4\r\n"
                       "PINS\n1A\n1B\n~1Y\n~\nx\nx\nGND\nx\nx\nx\nx\nx\nx\nVCC\nENDPINS\n"
                       "MULTI\n1 2 3 7\n4 5 6 7\n9 10 8 7\n12 13 11 7\nENDMULTI\n"
                       "DRAW\nA 2 0 0 4 90 0\nL 12 0 0 -2 0 I\nL 12 0 0 0 2\nP 13 2 0 0 4 4\n"
                       "P 2 4 0 0 2 0 2 2 0 0 F\nT 3 1 2 1 Hi~there\nENDDRAW\nENDDEF\n"
                       "DEF ~GND ~ 1 0 0 0\nENDDEF\n");
  EXPECT_TRUE(loaded.reports.empty());
  const LibraryEntryStruct* gate = Part(loaded, "74LS00");
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->prefix, "U");
  EXPECT_EQ(gate->pin_count, 14);
  EXPECT_EQ(gate->pin_name_offset, 40);
  EXPECT_EQ(gate->unit_count, 4);
  EXPECT_EQ(gate->pins_per_unit, 4);
  EXPECT_EQ(gate->show_name, 1);
  EXPECT_EQ(PinName(*gate, 3), "~1Y");
  EXPECT_EQ(PinName(*gate, 14), "VCC");
  EXPECT_EQ(PinName(*gate, 15), "");
  EXPECT_EQ(MultiPinNumber(*gate, 2, 0), 4);
  EXPECT_EQ(MultiPinNumber(*gate, 4, 3), 7);
  EXPECT_EQ(MultiPinNumber(*gate, 5, 0), 0);  // no such unit
  EXPECT_EQ(MultiPinNumber(*gate, 0, 0), 0);
  EXPECT_EQ(MultiPinNumber(*gate, 1, 4), 0);  // past the row

  ASSERT_EQ(gate->draw_list.size(), 6u);
  const LibraryDrawStruct& arc = gate->draw_list[0];
  EXPECT_EQ(arc.kind, kDrawArc);
  EXPECT_EQ(arc.radius, 64);
  EXPECT_EQ(arc.start, 91);
  EXPECT_EQ(arc.end, 359);
  EXPECT_TRUE(gate->draw_list[1].inverted);
  EXPECT_EQ(gate->draw_list[1].x2, -32);
  EXPECT_FALSE(gate->draw_list[2].inverted);
  const LibraryDrawStruct& open = gate->draw_list[3];
  EXPECT_EQ(open.layer, 13);
  ASSERT_EQ(open.points.size(), 2u);
  EXPECT_EQ(open.points[1], (DrawPoint{64, 64}));
  EXPECT_FALSE(open.fill);
  EXPECT_TRUE(gate->draw_list[4].fill);
  EXPECT_EQ(gate->draw_list[4].points.size(), 4u);
  EXPECT_EQ(gate->draw_list[5].text, "Hi there");
  EXPECT_EQ(gate->draw_list[5].orientation, 1);
  // The box grows over the arc (radius 64), the pins and the polygons, then
  // becomes the square around the origin.
  EXPECT_EQ(gate->bbox_x1, -64);
  EXPECT_EQ(gate->bbox_x2, 64);
  EXPECT_EQ(gate->bbox_y1, -64);
  EXPECT_EQ(gate->bbox_y2, 64);

  const LibraryEntryStruct* gnd = Part(loaded, "GND");
  ASSERT_NE(gnd, nullptr);
  EXPECT_EQ(gnd->show_name, 0);
  EXPECT_EQ(gnd->prefix, "");
  EXPECT_TRUE(gnd->draw_list.empty());
  EXPECT_EQ(gnd->bbox_x2, 1 * 96 / 2 + 192);  // the automatic box's reach
}

// The automatic box of a part of more than 341 pins is computed without
// 16-bit wrap-around, and kept at the largest coordinate beyond it.
TEST(LibraryReader, AutomaticBoxOfManyPinsDoesNotWrap) {
  Loaded loaded = Read(kHeader + "DEF WIDE U 400 0 0 0\nENDDEF\nDEF HUGE U 1000 0 0 0\nENDDEF\n");
  ASSERT_TRUE(loaded.reports.empty());
  EXPECT_EQ(Part(loaded, "WIDE")->bbox_x2, 400 * 96 / 2 + 192);
  EXPECT_EQ(Part(loaded, "WIDE")->bbox_y1, -(400 * 96 / 2 + 192));
  EXPECT_EQ(Part(loaded, "HUGE")->bbox_x2, INT16_MAX);
  EXPECT_EQ(Part(loaded, "HUGE")->bbox_x1, INT16_MIN);
}

// Of two definitions with one name the later one stays, whatever order
// the other parts come in.
TEST(LibraryReader, LaterDefinitionOfANameWins) {
  Loaded loaded = Read(kHeader + "DEF Z A 0 0 0 0\nENDDEF\nDEF M FIRST 0 0 0 0\nENDDEF\nDEF A A 0 0 0 0\nENDDEF\n"
                                 "DEF m SECND 0 0 0 0\nENDDEF\nDEF B B 0 0 0 0\nENDDEF\n");
  EXPECT_EQ(loaded.names, (std::vector<std::string>{"A", "B", "M", "Z"}));
  EXPECT_EQ(loaded.result.part_count, 5);
  ASSERT_NE(Part(loaded, "M"), nullptr);
  EXPECT_EQ(Part(loaded, "M")->prefix, "SECND");
}

// The index orders names by unsigned bytes, a name before the longer names
// it begins; the loader sorts the definitions before inserting them, and its
// order must agree, bytes above 127, names of full length differing only in
// their last byte and a later duplicate among them included.
TEST(LibraryReader, IndexOrderWithHighBytesAndFullLengthNames) {
  const std::vector<std::pair<std::string, std::string>> defs = {  // name, prefix (tells duplicates apart)
      {"\xE9T\xC9", "FIRST"}, {"ABCDEFGHIJKLMN\xFF", "A"}, {"Z", "A"},
      {"ABCDEFGHIJKLMNO", "A"}, {"ABCDEFGH\x80", "A"}, {"A", "A"},
      {"\x7F", "A"}, {"ABCDEFGH", "A"}, {"AB", "A"},
      {"\xE9T\xC9", "SECND"}, {"ABCDEFGHIJKLMN", "A"}, {"ABCDEFGH\x01", "A"},
  };
  std::string text = kHeader;
  std::vector<std::string> expected;
  for (const auto& [name, prefix] : defs) {
    text += "DEF " + name + " " + prefix + " 0 0 0 0\nENDDEF\n";
    expected.push_back(name);
  }
  std::sort(expected.begin(), expected.end());
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  ASSERT_EQ(expected.back(), "\xE9T\xC9");  // std::string orders bytes unsigned, as the index

  Loaded loaded = Read(text);
  EXPECT_TRUE(loaded.reports.empty());
  EXPECT_EQ(loaded.names, expected);
  EXPECT_EQ(loaded.result.part_count, static_cast<int>(defs.size()));
  ASSERT_NE(Part(loaded, "\xE9T\xC9"), nullptr);
  EXPECT_EQ(Part(loaded, "\xE9T\xC9")->prefix, "SECND");
}

// The extension lines after DEF: "#PIN N PAD [TYPE]", "#SPICE ...",
// "#UNITOF NAME".  A damaged or out-of-range line is left out without a
// report (a "#PIN" line with a warning), and the part is otherwise the one a
// reader skipping "#" lines reads.
struct ExtensionCase {
  const char* what;
  std::string lines;               // between the DEF line and PINS
  std::vector<std::string> pads;   // empty: no #PIN line taken
  std::vector<PinType> types;
  bool spice_given;
  bool excluded;
  char element;
  std::vector<int> nodes;
  std::string unit_of;
};

TEST(LibraryReader, ExtensionLines) {
  using T = PinType;
  const T U = T::kUnknown;
  const std::vector<ExtensionCase> cases = {
      {"none", "", {}, {}, false, false, 0, {}, ""},
      {"all pins typed", "#PIN 1 C passive\n#PIN 2 B input\n#PIN 3 E free\n",
       {"C", "B", "E"}, {T::kPassive, T::kInput, T::kUnspecified}, false, false, 0, {}, ""},
      {"one pin, no type; the others stay empty", "#PIN 2 A1\n", {"", "A1", ""}, {U, U, U}, false, false, 0, {}, ""},
      {"every type word",
       "#PIN 1 0 output\n#PIN 2 K tri_state\n#PIN 3 3 open_emitter\n", {"0", "K", "3"},
       {T::kOutput, T::kTriState, T::kOpenEmitter}, false, false, 0, {}, ""},
      {"the later line of a pin counts", "#PIN 1 1 input\n#PIN 1 7 power_out\n", {"7", "", ""},
       {T::kPowerOut, U, U}, false, false, 0, {}, ""},
      {"damaged #PIN lines left out",
       "#PIN 0 X\n#PIN 4 X\n#PIN 1\n#PIN 1 X bogus\n#PIN 1 X input extra\n#PIN a X\n#PIN 2 Y power_in\n"
       "#PIN 1 X Input\n#PIN 99999999 X\n",
       {"", "Y", ""}, {U, T::kPowerIn, U}, false, false, 0, {}, ""},
      {"#PINS is another word", "#PINS 1 X input\n#PIN1 X\n", {}, {}, false, false, 0, {}, ""},
      {"SPICE with nodes", "#SPICE q 1 2 3\n", {}, {}, true, false, 'Q', {1, 2, 3}, ""},
      {"SPICE pin used twice", "#SPICE M 1 2 3 3\n", {}, {}, true, false, 'M', {1, 2, 3, 3}, ""},
      {"SPICE letter alone", "#SPICE D\n", {}, {}, true, false, 'D', {}, ""},
      {"SPICE excluded", "#SPICE -\r\n", {}, {}, true, true, 0, {}, ""},
      {"damaged SPICE lines left out, the good one kept",
       "#SPICE D 2 1\n#SPICE\n#SPICE QQ 1\n#SPICE 1 2\n#SPICE Q 1 4\n#SPICE Q 0\n#SPICE - 1\n#SPICE Q x\n",
       {}, {}, true, false, 'D', {2, 1}, ""},
      {"UNITOF", "#UNITOF lm358\n", {}, {}, false, false, 0, {}, "LM358"},
      {"damaged UNITOF left out", "#UNITOF\n#UNITOF A B\n#UNITOF 0123456789ABCDEF\n", {}, {}, false, false, 0,
       {}, ""},
      {"mixed with fields and comments", "#FIELD Value 1k\n# a comment\n#PIN 3 E\n#SPICE -\n#UNITOF X\n",
       {"", "", "E"}, {U, U, U}, true, true, 0, {}, "X"},
  };
  const std::string body = "PINS\nC\nB\nE\nENDPINS\nDRAW\nL 12 0 0 3 0\nENDDRAW\nENDDEF\n";
  Loaded plain = Read(kHeader + "DEF Q Q 3 0 1 0\n" + body);
  for (const ExtensionCase& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded loaded = Read(kHeader + "DEF Q Q 3 0 1 0\n" + c.lines + body);
    EXPECT_TRUE(loaded.reports.empty());
    // Of the damaged lines' case (eight lines) five are told, three counted.
    EXPECT_EQ(loaded.warnings.size(), std::string(c.what) == "damaged #PIN lines left out" ? 6u : 0u);
    const LibraryEntryStruct* part = Part(loaded, "Q");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->pads, c.pads);
    EXPECT_EQ(part->pin_types, c.types);
    EXPECT_EQ(part->spice.given, c.spice_given);
    EXPECT_EQ(part->spice.excluded, c.excluded);
    EXPECT_EQ(part->spice.element, c.element);
    EXPECT_EQ(part->spice.nodes, c.nodes);
    EXPECT_EQ(part->unit_of, c.unit_of);
    // The rest of the part is what a reader that skips the lines reads.
    const LibraryEntryStruct* base = Part(plain, "Q");
    EXPECT_EQ(part->pins_text, base->pins_text);
    EXPECT_EQ(part->draw_list.size(), base->draw_list.size());
    EXPECT_EQ(part->bbox_x2, base->bbox_x2);
  }
}

// Each damaged "#PIN" line is told through the warning channel, never the
// fault reporter, with its line number and text; the part loads, the pin of
// the line has no type; a file of many such lines tells five and counts the rest.
TEST(LibraryReader, DamagedPinLinesAreWarnedNamingTheLine) {
  const std::string body = "PINS\nC\nB\nE\nENDPINS\nDRAW\nL 12 0 0 3 0\nENDDRAW\nENDDEF\n";
  const struct {
    std::string line;
    std::string warning;
  } cases[] = {
      {"#PIN 1 1 ouput", "line 3: \"#PIN 1 1 ouput\": unknown pin type \"ouput\"; line left out, pin 1 of Q keeps no type"},
      {"#PIN 2 2 Input", "line 3: \"#PIN 2 2 Input\": unknown pin type \"Input\"; line left out, pin 2 of Q keeps no type"},
      {"#PIN 4 4 input", "line 3: \"#PIN 4 4 input\": Q has no pin \"4\" (pins 1 to 3); line left out"},
      {"#PIN 0 X", "line 3: \"#PIN 0 X\": Q has no pin \"0\" (pins 1 to 3); line left out"},
      {"#PIN a X", "line 3: \"#PIN a X\": Q has no pin \"a\" (pins 1 to 3); line left out"},
      {"#PIN 99999999 X", "line 3: \"#PIN 99999999 X\": Q has no pin \"99999999\" (pins 1 to 3); line left out"},
      {"#PIN 1", "line 3: \"#PIN 1\": not \"#PIN N PAD [TYPE]\"; line left out"},
      {"#PIN", "line 3: \"#PIN\": not \"#PIN N PAD [TYPE]\"; line left out"},
      {"#PIN 1 X input extra", "line 3: \"#PIN 1 X input extra\": not \"#PIN N PAD [TYPE]\"; line left out"},
      // Control bytes are shown as "?", a long line cut at 60 bytes.
      {"#PIN 1 1 in\x01put", "line 3: \"#PIN 1 1 in?put\": unknown pin type \"in?put\"; line left out, pin 1 of Q keeps no type"},
      {"#PIN 1 1 " + std::string(80, 'x'),
       "line 3: \"#PIN 1 1 " + std::string(51, 'x') + "...\": unknown pin type \"" + std::string(60, 'x') +
           "...\"; line left out, pin 1 of Q keeps no type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The pin had a type from a line before: the damaged line does not take it away.
    Loaded loaded = Read(kHeader + "DEF Q Q 3 0 1 0\n" + c.line + "\n#PIN 3 E output\n" + body);
    EXPECT_EQ(loaded.reports, std::vector<std::string>{});
    EXPECT_EQ(loaded.warnings, std::vector<std::string>{c.warning});
    const LibraryEntryStruct* part = Part(loaded, "Q");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->pin_types, (std::vector<PinType>{PinType::kUnknown, PinType::kUnknown, PinType::kOutput}));
    EXPECT_EQ(part->pads, (std::vector<std::string>{"", "", "E"}));
  }
  // Eight damaged lines: five told, three counted; the later part loads too.
  std::string lines;
  for (int i = 0; i < 8; ++i) lines += "#PIN 1 1 bad" + std::to_string(i) + "\n";
  Loaded loaded = Read(kHeader + "DEF Q Q 3 0 1 0\n" + lines + body + "DEF R R 3 0 1 0\n" + body);
  EXPECT_EQ(loaded.reports, std::vector<std::string>{});
  ASSERT_EQ(loaded.warnings.size(), 6u);
  EXPECT_EQ(loaded.warnings[4], "line 7: \"#PIN 1 1 bad4\": unknown pin type \"bad4\"; line left out, pin 1 of Q keeps no type");
  EXPECT_EQ(loaded.warnings[5], "3 more damaged #PIN lines left out");
  EXPECT_EQ(loaded.names, (std::vector<std::string>{"Q", "R"}));
}

// The lines count only between DEF and the first section: elsewhere they
// are comments, as they are to every other reader.
TEST(LibraryReader, ExtensionLinesAfterASectionAreComments) {
  Loaded loaded = Read(kHeader + "DEF D D 2 0 1 0\nPINS\n#PIN 1 K input\nA\nK\nENDPINS\n#SPICE D 1 2\n"
                                 "#UNITOF X\nDRAW\n#PIN 2 A\nL 12 0 0 3 0\nENDDRAW\nENDDEF\n");
  EXPECT_TRUE(loaded.reports.empty());
  const LibraryEntryStruct* part = Part(loaded, "D");
  ASSERT_NE(part, nullptr);
  EXPECT_TRUE(part->pads.empty());
  EXPECT_FALSE(part->spice.given);
  EXPECT_TRUE(part->unit_of.empty());
  EXPECT_EQ(PinName(*part, 1), "A");
}

// The example libraries parts, sim and logic as read, each without a report.
std::map<std::string, Loaded> ExampleLibraries() {
  std::map<std::string, Loaded> libraries;
  for (const char* name : {"parts", "sim", "logic"}) {
    std::string text;
    std::ifstream in(std::string(EXAMPLES_DIR) + "/" + name + ".lib", std::ios::binary);
    std::getline(in, text, '\0');
    libraries[name] = Read(text);
    EXPECT_TRUE(libraries[name].reports.empty()) << name;
  }
  return libraries;
}

// The example libraries carry their node orders: the SPICE nodes of each
// part with an element are the pins of the names the element wants, in its
// order (the NPN's and PNP's pins are numbered base, collector, emitter as
// their drawings place them), and each part with #PIN lines types every pin.
TEST(LibraryReader, ExampleLibrariesCarryTheirNodeOrders) {
  struct Case {
    const char* library;
    const char* part;
    const char* spice;  // element, then the names of the node pins; "-": left out
  };
  const Case cases[] = {
      {"parts", "D", "D A K"},       {"parts", "ZENER", "D A K"},   {"parts", "NPN", "Q C B E"},
      {"parts", "PNP", "Q C B E"},   {"parts", "NMOS", "M D G S S"}, {"parts", "CP", "C"},
      {"parts", "BATT", "V + -"},    {"parts", "CONN2", "-"},       {"parts", "CONN4", "-"},
      {"parts", "TP", "-"},          {"parts", "GND", "-"},         {"parts", "TITLE", "-"},
      {"sim", "D", "D A K"},         {"sim", "VSOURCE", "V + -"},   {"sim", "R", "R"},
      {"logic", "LM358", ""},
  };
  std::map<std::string, Loaded> libraries = ExampleLibraries();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.library) + ":" + c.part);
    const LibraryEntryStruct* part = Part(libraries[c.library], c.part);
    ASSERT_NE(part, nullptr);
    std::string spice;
    if (part->spice.excluded) spice = "-";
    else if (part->spice.given) spice = std::string(1, part->spice.element);
    for (int node : part->spice.nodes) spice += " " + std::string(PinName(*part, node));
    EXPECT_EQ(spice, c.spice);
  }
  for (auto& [name, loaded] : libraries) {
    PartTreeWalk(loaded.result.tree, [&](LibraryEntryStruct* e) {
      EXPECT_EQ(e->pads.size(), static_cast<size_t>(e->pin_count)) << name << ":" << e->name;
      for (PinType type : e->pin_types) EXPECT_NE(type, PinType::kUnknown) << name << ":" << e->name;
    });
  }
  // Pins of the 7400 by their kind.
  const LibraryEntryStruct* nand = Part(libraries["logic"], "7400");
  ASSERT_NE(nand, nullptr);
  EXPECT_EQ(nand->pin_types[0], PinType::kInput);
  EXPECT_EQ(nand->pin_types[2], PinType::kOutput);
  EXPECT_EQ(nand->pin_types[13], PinType::kPowerIn);
}

// "#VALUE TEXT": the Value offered at placement, the rest of the line
// without its outer blanks; an empty or over-long line is left out (the
// text before it stays), the later of two good lines counts, and it adds
// no default field.
TEST(LibraryReader, OfferedValueLines) {
  const struct {
    const char* what;
    std::string lines;
    std::string offered;
  } cases[] = {
      {"none", "", ""},
      {"a word", "#VALUE 10k\n", "10k"},
      {"outer blanks, tab and CR trimmed, inner blanks kept", "#VALUE \t DC 5 AC 1 \r\n", "DC 5 AC 1"},
      {"quotes, % and Latin-1 bytes kept", "#VALUE \"4k7\" 1% \xb5" "F\n", "\"4k7\" 1% \xb5" "F"},
      {"the later line counts", "#VALUE 1k\n#VALUE 2k2\n", "2k2"},
      {"an empty line is left out", "#VALUE 1k\n#VALUE   \n#VALUE\n", "1k"},
      {"a text a Value cannot hold is left out", "#VALUE 1k\n#VALUE " + std::string(kFieldValueMax + 1, 'x') + "\n",
       "1k"},
      {"the longest a Value holds", "#VALUE " + std::string(kFieldValueMax, 'x') + "\n", std::string(kFieldValueMax, 'x')},
      {"another word", "#VALUES 1k\n#VALUE1k\n", ""},
      {"with the other lines", "#FIELD Footprint R_0805\n#VALUE 47\n#PIN 1 1 passive\n", "47"},
  };
  const std::string body = "PINS\n~\n~\nENDPINS\nDRAW\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded loaded = Read(kHeader + "DEF R R 2 0 0 0\n" + c.lines + body);
    EXPECT_TRUE(loaded.reports.empty());
    EXPECT_TRUE(loaded.warnings.empty());
    const LibraryEntryStruct* part = Part(loaded, "R");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->offered_value, c.offered);
    for (const LibraryFieldStruct& f : part->default_fields) EXPECT_NE(f.name, "Value");
    EXPECT_EQ(part->draw_list.size(), 2u);
  }
  // After a section it is a comment.
  Loaded late = Read(kHeader + "DEF R R 2 0 0 0\nPINS\n#VALUE 1k\n~\n~\nENDPINS\nENDDEF\n");
  ASSERT_NE(Part(late, "R"), nullptr);
  EXPECT_EQ(Part(late, "R")->offered_value, "");
}

// The example libraries offer the Values a user expects of their parts,
// and none for supplies, connectors and the like.
TEST(LibraryReader, ExampleLibrariesOfferValues) {
  const struct {
    const char* library;
    const char* part;
    const char* offered;
  } cases[] = {
      {"parts", "R", "10k"},    {"parts", "C", "100n"},     {"parts", "CP", "10u"},   {"parts", "L", "10u"},
      {"parts", "D", "1N4148"}, {"parts", "NPN", "2N3904"}, {"parts", "POT", "10k"},  {"parts", "GND", ""},
      {"parts", "VCC", ""},     {"parts", "CONN2", ""},     {"logic", "LM358", "LM358"}, {"logic", "NE555", "NE555"},
      {"sim", "R", ""},  // sim.lib gives its Values as fields instead
  };
  std::map<std::string, Loaded> libraries = ExampleLibraries();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.library) + ":" + c.part);
    const LibraryEntryStruct* part = Part(libraries[c.library], c.part);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->offered_value, c.offered);
  }
}

TEST(LibraryReader, PinTypeWordsBothWays) {
  for (int t = static_cast<int>(PinType::kInput); t <= static_cast<int>(PinType::kUnspecified); ++t) {
    PinType type = static_cast<PinType>(t);
    std::string_view word = PinTypeWord(type);
    ASSERT_FALSE(word.empty());
    EXPECT_EQ(PinTypeFromWord(word), type);
  }
  EXPECT_EQ(PinTypeFromWord("free"), PinType::kUnspecified);
  EXPECT_EQ(PinTypeFromWord("Input"), std::nullopt);
  EXPECT_EQ(PinTypeWord(PinType::kUnknown), "");
}

TEST(LibraryReader, FaultyDrawSectionKeepsItsUnsquaredBox) {
  Loaded loaded = Read(kHeader + "DEF X U 0 0 0 0\nDRAW\nC 2 2 1 1\nS 2 0 0 9 9\nBAD\nENDDEF\n");
  const LibraryEntryStruct* x = Part(loaded, "X");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->draw_list.size(), 2u);
  EXPECT_EQ(x->bbox_x1, 0);
  EXPECT_EQ(x->bbox_x2, 48);
  EXPECT_EQ(x->bbox_y1, 0);
  EXPECT_EQ(x->bbox_y2, 32);
}

// A long pin name, a long polygon line and a long comment are each one
// line: none of them leaves a bogus line behind that corrupts the part, and
// the line numbers of later reports count each of them once.
TEST(LibraryReader, LongLinesAreReadWhole) {
  const std::string long_name = "~" + std::string(299, 'N');
  std::string polygon = "P 2 100";
  for (int i = 0; i < 100; ++i) polygon += " " + std::to_string(i) + " " + std::to_string(-i);
  // The DEF after column 253 would have started a definition of its own.
  const std::string comment = "#" + std::string(253, 'x') + "DEF X U 0 0 0 0";
  Loaded loaded = Read(kHeader + comment + "\r\nDEF LONG U 2 0 1 0\nPINS\n" + long_name + "\r\nB\nENDPINS\n" +
                       "DRAW\n" + polygon + "\nL 2 0 0 4 0\nENDDRAW\nENDDEF\nnope\n");
  EXPECT_EQ(loaded.reports, (std::vector<std::string>{"DEF command expected in line 13, aborted."}));
  EXPECT_EQ(loaded.names, (std::vector<std::string>{"LONG"}));
  const LibraryEntryStruct* part = Part(loaded, "LONG");
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(PinName(*part, 1), long_name);
  EXPECT_EQ(PinName(*part, 2), "B");
  ASSERT_EQ(part->draw_list.size(), 2u);
  ASSERT_EQ(part->draw_list[0].points.size(), 100u);
  EXPECT_EQ(part->draw_list[0].points[99], (DrawPoint{99 * 16, -99 * 16}));
  EXPECT_FALSE(part->draw_list[0].fill);
}

// A hostile line of tens of megabytes is refused as soon as it passes the
// line limit, in time proportional to what was read (the reader must not
// scan the line again for every piece of the file it reads), and the
// definitions before it stay.
TEST(LibraryReader, HugeLineIsRefusedInLinearTime) {
  const size_t size = 64 << 20;
  const std::string comment = "#" + std::string(98, 'x') + "\n";
  std::string short_lines;
  short_lines.reserve(size + comment.size());
  while (short_lines.size() < size) short_lines += comment;
  auto seconds_to_read = [](const std::string& text, Loaded* loaded) {
    auto start = std::chrono::steady_clock::now();
    *loaded = Read(text);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  Loaded plain, huge;
  double plain_seconds = seconds_to_read(kHeader + short_lines + kResistor, &plain);
  double huge_seconds =
      seconds_to_read(kHeader + kResistor + "#" + std::string(size, 'x') + "\n" + kResistor, &huge);
  EXPECT_EQ(plain.names, std::vector<std::string>{"R"});
  EXPECT_EQ(huge.reports, std::vector<std::string>{"Line 13 is too long, aborted."});
  EXPECT_EQ(huge.names, std::vector<std::string>{"R"});
  // The longest line taken is still taken.
  Loaded longest = Read(kHeader + "#" + std::string(kLineLengthMax - 1, 'x') + "\n" + kResistor);
  EXPECT_TRUE(longest.reports.empty());
  EXPECT_EQ(longest.names, std::vector<std::string>{"R"});
  // Linear: about the time of the short lines.  Quadratic: many times it.
  EXPECT_LT(huge_seconds, 4 * plain_seconds + 0.5) << plain_seconds;
}

// Library files in a scratch directory, found through the current
// directory, PATH and ZDLLIB.
class LibrarySearch : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("libsearch" + std::to_string(getpid()));
    std::filesystem::create_directories(root_ / "cwd");
    std::filesystem::create_directories(root_ / "onpath");
    std::filesystem::create_directories(root_ / "zdllib");
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(root_ / "cwd");
    old_path_ = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (root_ / "onpath").c_str(), 1);
    unsetenv("ZDLLIB");
  }
  void TearDown() override {
    std::filesystem::current_path(old_cwd_);
    setenv("PATH", old_path_.c_str(), 1);
    unsetenv("ZDLLIB");
    std::filesystem::remove_all(root_);
  }
  void Write(const std::filesystem::path& path, const std::string& parts) {
    std::ofstream(path) << kHeader << parts;
  }
  LibraryHooks Hooks() {
    LibraryHooks hooks;
    hooks.report = [this](const std::string& m) { reports_.push_back(m); };
    hooks.reading = [this](const std::string& p) { read_.push_back(p); };
    return hooks;
  }

  std::filesystem::path root_, old_cwd_;
  std::string old_path_;
  std::vector<std::string> reports_, read_;
};

TEST_F(LibrarySearch, CurrentDirectoryPathThenZdllibEachLoadedOnce) {
  Write(root_ / "cwd" / "Local.LIB", "DEF LOCAL U 0 0 0 0\nENDDEF\n");
  Write(root_ / "onpath" / "far.lib", "DEF FAR U 0 0 0 0\nENDDEF\nDEF R U 0 0 0 0\nENDDEF\n");
  Write(root_ / "zdllib" / "deep.lib", "DEF DEEP U 0 0 0 0\nENDDEF\nDEF R R 0 0 0 0\nENDDEF\n");
  setenv("ZDLLIB", (root_ / "zdllib").c_str(), 1);

  LibraryList libs;
  LoadLibraryList(libs, "LOCAL,far.lib,deep,local,far\r\nignored", Hooks());
  EXPECT_TRUE(reports_.empty());
  ASSERT_EQ(CountLibraries(libs), 3);
  ASSERT_EQ(read_.size(), 3u);
  EXPECT_EQ(read_[0], "Local.LIB");
  EXPECT_EQ(read_[2], (root_ / "zdllib" / "deep.lib").string());
  std::vector<std::string> names;
  for (LibraryStruct* lib : ListLibraries(libs)) names.push_back(lib->name);
  EXPECT_EQ(names, (std::vector<std::string>{"deep", "far", "local"}));  // newest first
  EXPECT_EQ(FindLibrary(libs, "far")->part_count, 2);

  // The newest library wins a name that two of them define.
  ASSERT_NE(FindPart(libs, "R"), nullptr);
  EXPECT_EQ(FindPart(libs, "R")->prefix, "R");
  EXPECT_NE(FindPart(libs, "LOCAL"), nullptr);
  EXPECT_EQ(FindPart(libs, "local"), nullptr);  // names compare exactly

  FreeLibrary(libs, FindLibrary(libs, "deep"));
  EXPECT_EQ(CountLibraries(libs), 2);
  EXPECT_EQ(FindPart(libs, "R")->prefix, "U");
  EXPECT_EQ(FindPart(libs, "DEEP"), nullptr);
}

TEST_F(LibrarySearch, EmptyLibraryIsNotListedAndUnreadableOneIsReported) {
  Write(root_ / "cwd" / "empty.lib", "# nothing here\n");
  setenv("ZDLLIB", (root_ / "zdllib").c_str(), 1);
  LibraryList libs;
  LoadLibraryList(libs, "empty,missing", Hooks());
  EXPECT_EQ(CountLibraries(libs), 0);
  EXPECT_EQ(reports_, (std::vector<std::string>{"Failed to open library"}));
  LoadLibraryList(libs, "", Hooks());
  EXPECT_EQ(CountLibraries(libs), 0);
}

TEST_F(LibrarySearch, EditorKeepsNamesAsWritten) {
  Write(root_ / "cwd" / "Mixed.lib", "DEF M U 0 0 0 0\nENDDEF\n");
  LibraryList libs;
  LibraryHooks hooks = Hooks();
  hooks.lower_case_names = false;
  LoadLibraryList(libs, "Mixed", hooks);
  ASSERT_NE(FindLibrary(libs, "Mixed"), nullptr);
}

// A not-found hook that returns leaves the library out and goes on with
// the next name; it is told which library is missing.
TEST_F(LibrarySearch, NotFoundHookThatReturnsSkipsTheLibrary) {
  Write(root_ / "cwd" / "here.lib", "DEF HERE U 0 0 0 0\nENDDEF\n");
  LibraryList libs;
  LibraryHooks hooks = Hooks();
  std::vector<std::string> missing;
  hooks.not_found = [&missing](const std::string& name) { missing.push_back(name); };
  LoadLibraryList(libs, "Gone.lib,here,nowhere", hooks);
  EXPECT_EQ(missing, (std::vector<std::string>{"gone", "nowhere"}));
  EXPECT_EQ(CountLibraries(libs), 1);
  EXPECT_NE(FindPart(libs, "HERE"), nullptr);
}

TEST(LibraryListNames, AsTheLoaderTakesThem) {
  EXPECT_EQ(LibraryListNames("A.lib,,b.x.LIB,c\r\nd", true), (std::vector<std::string>{"a", "b.x", "c"}));
  EXPECT_EQ(LibraryListNames("A.lib,dir.d/e", false), (std::vector<std::string>{"A", "dir.d/e"}));
  EXPECT_TRUE(LibraryListNames("", false).empty());
}

TEST_F(LibrarySearch, NotFoundWithoutZdllibEndsWithStatusOne) {
  LibraryList libs;
  EXPECT_EXIT(LoadLibraryList(libs, "nowhere", Hooks()), ::testing::ExitedWithCode(1),
              "^ZANDEL: Libraries not found in search path, and ZDLLIB not set\n$");
}

}  // namespace
