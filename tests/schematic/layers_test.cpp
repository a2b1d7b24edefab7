// The layer table: a new table, the accessors, the next Use layer, the
// section writer, and the section reader on sound and hostile sections.
#include "schematic/layers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "schematic/line_reader.h"
#include "temp_dir.h"

namespace {

// Formats one layer line as the writer does: the name right-aligned in eight columns, the colour
// in four, the mode and the index in two each. For example, LayerLine("Wire", 15, 2, 0) gives "
// Wire   15  2  0\n", the line the standard-section test expects first.
std::string LayerLine(const char* name, int colour, int mode, int index) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%8s %4d %2d %2d\n", name, colour, mode, index);
  return buf;
}

// Returns the section text that AppendLayerSection adds to an empty string. Tests compare these
// strings to check whole tables at once.
std::string Section(const LayerTableStruct& table) {
  std::string s;
  AppendLayerSection(s, table);
  return s;
}

// Reads a section and returns the line the reader stopped before.
std::string ReadSection(const std::string& text, LayerTableStruct& table) {
  // "NEXT" is added after the section so the test can see which line the reader left unread.
  // "<end>" means no line was left.
  MemoryFile file(text + "NEXT\n");
  LineReader lines(file.get());
  ReadLayerSection(lines, table);
  std::string_view next;
  return lines.Next(&next) ? std::string(next) : "<end>";
}

// Layers 0 to 12 are the standard ones, all white. Layer 0 starts in Use mode and the others start
// On. last_layer is 12, the index of the last standard layer.
TEST(LayerTable, NewTableHasTheStandardLayers) {
  LayerTableStruct t = CreateLayerTable();
  const char* names[] = {"Wire", "Bus", "Gate", "IEEE", "PinFun", "PinNum", "PinNam",
                         "RefDes", "Attr", "Device", "Notes", "NetNam", "Pin"};
  for (int i = 0; i < kStandardLayerCount; ++i) {
    EXPECT_STREQ(LayerGetName(t, i), names[i]);
    EXPECT_EQ(LayerGetMode(t, i), i == 0 ? kLayerModeUse : kLayerModeOn);
    EXPECT_EQ(LayerGetColour(t, i), kColourWhite);
  }
  // The other layers, up to index 43, are named "User" followed by their index. They start N/A
  // with colour 1.
  EXPECT_STREQ(LayerGetName(t, 13), "User13");
  EXPECT_STREQ(LayerGetName(t, 43), "User43");
  EXPECT_EQ(LayerGetMode(t, 43), kLayerModeNA);
  EXPECT_EQ(LayerGetColour(t, 20), 1);
  EXPECT_EQ(t.last_layer, 12);
  EXPECT_EQ(t.active_layer, 0);
  EXPECT_EQ(t.line_width, 1);
  EXPECT_EQ(t.single_colour, 15);
  EXPECT_EQ(t.single_colour_mode, 0);
}

TEST(LayerTable, ColourOptionsMapToColourNumbers) {
  // Colour option i gives expected[i]. So option 2 gives 4, and the next check requires that to be
  // kColourRed.
  const int16_t expected[8] = {15, 0, 4, 2, 1, 14, 3, 5};
  for (int option = 0; option < 8; ++option) EXPECT_EQ(LayerColourFromOption(option), expected[option]);
  StandardLayerColours colours = DefaultStandardLayerColours();
  // Only the last standard layer, Pin at index 12, gets the non-default colour.
  colours.colour[kStandardLayerCount - 1] = LayerColourFromOption(2);
  EXPECT_EQ(LayerGetColour(CreateLayerTable(colours), 12), kColourRed);
  EXPECT_STREQ(LayerColourOptionName(0), "LayerWire");
  EXPECT_STREQ(LayerColourOptionName(12), "LayerPin");
  // The label is padded with blanks to sixteen characters.
  EXPECT_STREQ(kLayerColourChoices[6].label, "Magenta         ");
  EXPECT_EQ(kLayerColourChoices[7].colour, 15);
}

TEST(LayerTable, ModesVisibilityAndWords) {
  LayerTableStruct t = CreateLayerTable();
  struct Case {
    uint8_t mode;
    bool visible;
    const char* word;
  } cases[] = {{kLayerModeOff, false, "Off"}, {kLayerModeOn, true, "On"}, {kLayerModeUse, true, "Use"},
               {kLayerModeNA, false, "N/A"}};
  for (const Case& c : cases) {
    LayerSetMode(t, 3, c.mode);
    EXPECT_EQ(LayerVisible(t, 3), c.visible) << c.word;
    EXPECT_STREQ(LayerModeWord(c.mode), c.word);
  }
}

// Indexes outside 0 to 43 change nothing. The getters give "" and invisible for them, LayerSetLast
// clamps 99 to 43, and LayerSetActive clamps -4 to 0.
TEST(LayerTable, OutOfRangeIndexesAreHarmless) {
  LayerTableStruct t = CreateLayerTable();
  LayerTableStruct before = t;
  for (int index : {-1, 44, 1000}) {
    LayerSetName(t, index, "x");
    LayerSetColour(t, index, 3);
    LayerSetMode(t, index, kLayerModeUse);
    EXPECT_STREQ(LayerGetName(t, index), "");
    EXPECT_FALSE(LayerVisible(t, index));
  }
  // Equal written sections show that no layer of the table was touched.
  EXPECT_EQ(Section(t), Section(before));
  LayerSetLast(t, 99);
  EXPECT_EQ(t.last_layer, 43);
  LayerSetActive(t, -4);
  EXPECT_EQ(t.active_layer, 0);
}

// A name keeps at most seven characters, so "Abcdefghij" becomes "Abcdefg".
TEST(LayerTable, NamesAreCutToSevenCharacters) {
  LayerTableStruct t = CreateLayerTable();
  LayerSetName(t, 2, "Abcdefghij");
  EXPECT_STREQ(LayerGetName(t, 2), "Abcdefg");
}

// LayerNextUse looks upward from the layer after the given one for a Use layer, up to last_layer,
// then wraps to 0. From 7 it finds layer 0, which is Use by default. Once layer 0 is Off it finds
// 3. Layer 15 lies past last_layer 12 and is never reached.
TEST(LayerTable, NextUseLayer) {
  LayerTableStruct t = CreateLayerTable();
  LayerSetMode(t, 3, kLayerModeUse);
  LayerSetMode(t, 7, kLayerModeUse);
  EXPECT_EQ(LayerNextUse(t, 3), 7);
  EXPECT_EQ(LayerNextUse(t, 7), 0);  // wraps to 0
  LayerSetMode(t, 0, kLayerModeOff);
  EXPECT_EQ(LayerNextUse(t, 7), 3);
  LayerSetMode(t, 15, kLayerModeUse);  // beyond last_layer: not searched
  EXPECT_EQ(LayerNextUse(t, 7), 3);
  LayerSetMode(t, 3, kLayerModeOn);
  LayerSetMode(t, 7, kLayerModeOff);
  EXPECT_EQ(LayerNextUse(t, 7), 7);  // none: the index itself
}

// While single-colour mode is on, layers are drawn in the single colour, and the written section
// gives that colour (3 here) for every layer. Reading the section back makes layer 4 cyan, but
// toggling the mode off shows that the table itself still holds red.
TEST(LayerTable, SingleColourMode) {
  LayerTableStruct t = CreateLayerTable();
  LayerSetColour(t, 4, kColourRed);
  EXPECT_EQ(LayerDrawColour(t, 4), kColourRed);
  LayerSetSingleColour(t, kColourCyan);
  LayerToggleSingleColour(t);
  EXPECT_EQ(LayerDrawColour(t, 4), kColourCyan);
  std::string section = Section(t);
  EXPECT_NE(section.find(LayerLine("PinFun", 3, 1, 4)), std::string::npos);
  EXPECT_NE(section.find(LayerLine("Wire", 3, 2, 0)), std::string::npos);
  LayerTableStruct back = CreateLayerTable();
  ReadSection(section, back);
  EXPECT_EQ(LayerGetColour(back, 4), kColourCyan);
  LayerToggleSingleColour(t);
  EXPECT_EQ(LayerDrawColour(t, 4), kColourRed);
}

TEST(LayerSection, NewTableWritesTheStandardSection) {
  // The header gives last_layer and active_layer and is fifteen characters long. The substring
  // from offset 15 is therefore the first layer line plus the padding of the next one.
  std::string expected = "ZANLAYER 12  0\n";
  const char* names[] = {"Wire", "Bus", "Gate", "IEEE", "PinFun", "PinNum", "PinNam",
                         "RefDes", "Attr", "Device", "Notes", "NetNam", "Pin"};
  for (int i = 0; i < 13; ++i) expected += LayerLine(names[i], 15, i == 0 ? 2 : 1, i);
  expected += "ZANLAYER END\n";
  EXPECT_EQ(Section(CreateLayerTable()), expected);
  EXPECT_EQ(expected.substr(15, 22), "    Wire   15  2  0\n  ");

  // WriteLayerSection puts the same text into a FILE and reports success.
  TempDir dir;
  std::FILE* f = std::fopen("s.txt", "w");
  EXPECT_TRUE(WriteLayerSection(f, CreateLayerTable()));
  std::fclose(f);
  EXPECT_EQ(ReadFile("s.txt"), expected);
}

// The count in the header becomes last_layer, so count 13 makes layer 13 exist and lets its line
// apply. Writing the table back then reproduces the text exactly.
TEST(LayerSection, ReadingACountMakesLayersExist) {
  std::string text = "ZANLAYER 13  5\n";
  for (int i = 0; i <= 13; ++i) text += LayerLine(i == 13 ? "Power" : "L", 2, i == 13 ? 2 : 1, i);
  text += "ZANLAYER END\n";
  LayerTableStruct t = CreateLayerTable();
  EXPECT_EQ(ReadSection(text, t), "NEXT");
  EXPECT_EQ(t.last_layer, 13);
  EXPECT_EQ(t.active_layer, 5);
  EXPECT_STREQ(LayerGetName(t, 13), "Power");
  EXPECT_EQ(LayerGetMode(t, 13), kLayerModeUse);
  EXPECT_EQ(LayerGetColour(t, 13), 2);
  // Round trip.
  EXPECT_EQ(Section(t), text);
}

// In every case, hostile values are clamped or ignored. A count above 43 becomes 43 and a negative
// count becomes 0. An active layer of 300 becomes 0, while 2 is kept. Lines with index 44 or -1,
// or with fields that do not parse, are not applied.
TEST(LayerSection, HostileSectionsStayInsideTheTable) {
  struct Case {
    const char* name;
    std::string text;
    int last, active;
    const char* next;  // the line the reader stops before
  } cases[] = {
      {"count beyond the table", "ZANLAYER 99 0\n" + LayerLine("A", 1, 1, 0) + "ZANLAYER END\n", 43, 0, "NEXT"},
      {"negative count", "ZANLAYER -5 0\nZANLAYER END\n", 0, 0, "NEXT"},
      {"huge count", "ZANLAYER 2147483647 2\n" + LayerLine("A", 1, 1, 0) + "ZANLAYER END\n", 43, 2, "NEXT"},
      {"active beyond the table", "ZANLAYER 12 300\nZANLAYER END\n", 12, 0, "NEXT"},
      {"index beyond the table", "ZANLAYER 1 0\n" + LayerLine("A", 1, 1, 44) + LayerLine("B", 1, 1, -1) +
                                     "ZANLAYER END\n", 1, 0, "NEXT"},
      {"unparsable layer line", "ZANLAYER 0 0\nWire x y z\nZANLAYER END\n", 0, 0, "NEXT"},
      {"end line comes early", "ZANLAYER 5 0\n" + LayerLine("A", 1, 1, 0) + "ZANLAYER END\n", 5, 0, "NEXT"},
      {"no section at all", "", 12, 0, "<end>"},
  };
  for (const Case& c : cases) {
    LayerTableStruct t = CreateLayerTable();
    MemoryFile file(c.text + "NEXT\n");
    LineReader lines(file.get());
    ReadLayerSection(lines, t);
    std::string_view next;
    std::string stopped = lines.Next(&next) ? std::string(next) : "<end>";
    EXPECT_EQ(t.last_layer, c.last) << c.name;
    EXPECT_EQ(t.active_layer, c.active) << c.name;
    EXPECT_EQ(stopped, c.next) << c.name;
    // None of the bad lines names index 1, so layer 1 must keep its standard name.
    EXPECT_STREQ(LayerGetName(t, 1), "Bus") << c.name;  // untouched by the bad lines
  }
}

// Where the section ends, and what the reader says about it: the line of
// a section without its end line, never a record taken for a layer line.
TEST(LayerSection, SectionWithoutItsEndLineIsReportedAndRecordsStay) {
  struct Case {
    const char* name;
    std::string text;
    // The reader returns 0 when an end line closes the section or no section is there. It returns
    // 1 when a record line ends the section without an end line, and 2 when the file ends inside
    // the section.
    int unended;       // what the reader returns
    const char* next;  // the line the reader stops before
  } cases[] = {
      {"sound", "ZANLAYER 0 0\n" + LayerLine("A", 1, 1, 0) + "ZANLAYER END\nC 0 1 1\n", 0, "C 0 1 1"},
      {"count past the records", "ZANLAYER 99999 0\n" + LayerLine("A", 1, 1, 0) + "C 0 1 1\n", 1, "C 0 1 1"},
      {"count right, no end line", "ZANLAYER 0 0\n" + LayerLine("A", 1, 1, 0) + "P L 0 1\n", 1, "P L 0 1"},
      {"lib item right after", "ZANLAYER 0 0\nL R R1 H H 1 2 3 4\n", 1, "L R R1 H H 1 2 3 4"},
      {"text record alone", "ZANLAYER 5 0\nT\n", 1, "T"},
      {"more layer lines than counted", "ZANLAYER 0 0\n" + LayerLine("A", 1, 1, 0) + LayerLine("B", 1, 1, 1) +
                                            "ZANLAYER END\nC 0 1 1\n", 0, "C 0 1 1"},
      {"no section: an older file", "C 0 1 1\n", 0, "C 0 1 1"},
      {"a layer named like a record", "ZANLAYER 0 0\nPin 1 1 0\nZANLAYER END\n", 0, "NEXT"},
  };
  for (const Case& c : cases) {
    LayerTableStruct t = CreateLayerTable();
    MemoryFile file(c.text + "NEXT\n");
    LineReader lines(file.get());
    // A record line ends the section and is left for the next reader, even when the count promises
    // more layers. A layer line named "Pin" is still read as a layer.
    EXPECT_EQ(ReadLayerSection(lines, t), c.unended) << c.name;
    std::string_view next;
    EXPECT_EQ(lines.Next(&next) ? std::string(next) : "<end>", c.next) << c.name;
  }
  // The file ends inside the section.
  LayerTableStruct t = CreateLayerTable();
  // The "LIBS:" line is taken first so the reader starts at ZANLAYER. The file then ends without
  // an end line, yet the layer line read before that is applied.
  MemoryFile file("LIBS:\nZANLAYER 12 0\n" + LayerLine("A", 1, 1, 0));
  LineReader lines(file.get());
  std::string_view libs;
  ASSERT_TRUE(lines.Next(&libs));
  EXPECT_EQ(ReadLayerSection(lines, t), 2);
  EXPECT_STREQ(LayerGetName(t, 0), "A");
  // More layer lines than the count are not applied.
  LayerTableStruct u = CreateLayerTable();
  // With count 0 only index 0 exists, so line B for index 1 is dropped and layer 1 stays "Bus".
  ReadSection("ZANLAYER 0 0\n" + LayerLine("A", 1, 1, 0) + LayerLine("B", 1, 1, 1) + "ZANLAYER END\n", u);
  EXPECT_STREQ(LayerGetName(u, 1), "Bus");
}

TEST(LayerSection, LongNamesAreCut) {
  LayerTableStruct t = CreateLayerTable();
  // Only the name is cut, to "VeryLon". The colour after it is still parsed as 4.
  ReadSection("ZANLAYER 0 0\nVeryLongName 4 2 0\nZANLAYER END\n", t);
  EXPECT_STREQ(LayerGetName(t, 0), "VeryLon");
  EXPECT_EQ(LayerGetColour(t, 0), 4);
}

TEST(LayerSection, OtherKeywordLeavesTheCountAlone) {
  LayerTableStruct t = CreateLayerTable();
  // Under another keyword, last_layer stays 12. The active layer 2 and all four layer lines are
  // still taken.
  ReadSection("LAYERS 3 2\n" + LayerLine("A", 1, 1, 0) + LayerLine("B", 1, 1, 1) + LayerLine("C", 1, 1, 2) +
                  LayerLine("D", 1, 1, 3) + "ZANLAYER END\n",
              t);
  EXPECT_EQ(t.last_layer, 12);
  EXPECT_EQ(t.active_layer, 2);
  EXPECT_STREQ(LayerGetName(t, 3), "D");
}

}  // namespace
