// The option table: every name, type and default that Zandel.cfg can set,
// read through the real configuration reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/options.h"
#include "kelp/graphics.h"
#include "schematic/config.h"

namespace {

TEST(ZandelOptionTable, NamesAndTypesInOrder) {
  ZandelOptionsStruct options;
  const auto table = ZandelOptionTable(options);
  // The expected names in table order, the misspelled "RootFrameolor" included; indices 0 to 8 run
  // Mouse to AllowAsyncEvents, 9 to 41 MouseSensitivity to FrameWidth, and 42 onwards
  // BGIDriverPath to LibrariesPath.
  const char* const names[kZandelOptionCount] = {
      "Mouse", "Joystick", "ATKeyboard", "AutoPan", "SubName", "WindowName", "HVLines", "Allow256Colors",
      "AllowAsyncEvents", "MouseSensitivity", "SnapDistance", "SaveBackMethod", "GraphDriver", "RootFrameolor",
      "RootForeColor", "RootBackColor", "RootXorColor", "ActvFrameColor", "ActvForeColor", "ActvBackColor",
      "PsvFrameColor", "PsvForeColor", "PsvBackColor", "PopUpFrameColor", "PopUpBackColor", "PopUpForeColor",
      "PopUpXorColor", "HighLightColor", "LayerWire", "LayerBus", "LayerGate", "LayerIEEE", "LayerPinFun",
      "LayerPinNum", "LayerPinNam", "LayerRefDes", "LayerAttr", "LayerDevice", "LayerNotes", "LayerNetNam",
      "LayerPin", "FrameWidth", "BGIDriverPath", "SaveBackPath", "SVGANameMode", "Libraries", "LibrariesPath"};
  for (int i = 0; i < kZandelOptionCount; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_STREQ(table[i].Name, names[i]);
    // The types fall in three runs by index: for example i = 8 (AllowAsyncEvents) is boolean, i =
    // 9 (MouseSensitivity) integer, and i = 42 (BGIDriverPath) string.
    const int16_t expected = i < 9 ? CONFIG_BOOLEAN : i < 42 ? CONFIG_INTEGER : CONFIG_STRING;
    EXPECT_EQ(table[i].VarType, expected);
  }
}

// The defaults as the reader prints them: the table's own initial values.
TEST(ZandelOptionTable, Defaults) {
  ZandelOptionsStruct o;
  // One default per entry from Mouse (index 0) through HighLightColor (index 27), read as int16_t
  // through each entry's VarPtr, which points into o.
  const int16_t expected[] = {0, 0, 0, 0, 1, 0, 1, 0, 1, 32, 16, 0, 0, 7, 5, 4, 6, 2, 5, 4, 2, 5, 4, 2, 7, 5, 5, 2};
  const auto table = ZandelOptionTable(o);
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(table[i].Name);
    EXPECT_EQ(*static_cast<int16_t*>(table[i].VarPtr), expected[i]);
  }
  // Indices 28 to 40 are the thirteen layer options, LayerWire to LayerPin, all starting at colour
  // 0; FrameWidth at index 41 is checked through the field instead.
  for (int i = 28; i < 41; ++i) EXPECT_EQ(*static_cast<int16_t*>(table[i].VarPtr), 0) << table[i].Name;
  EXPECT_EQ(o.FrameWidth, 8);
  EXPECT_TRUE(o.Libraries.empty());
}

TEST(ZandelOptionTable, LinesSetTheirVariables) {
  ZandelOptionsStruct o;
  // The table's pointers refer to o's fields, so applying a line through the table changes o, and
  // o must outlive the table.
  auto table = ZandelOptionTable(o);
  const struct {
    const char* line;
    const int16_t* field;
    int value;
  } cases[] = {
      {"Mouse TRUE", &o.Mouse, 1},
      {"SubName false", &o.SubName, 0},
      {"SnapDistance 8", &o.SnapDistance, 8},
      {"RootFrameolor 3", &o.RootFrameColor, 3},
      {"LayerPin 6", &o.LayerColors[12], 6},
      {"LayerWire 2", &o.LayerColors[0], 2},
      {"FrameWidth 4 pixels", &o.FrameWidth, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // kConfigOk is asserted, so a refused line stops the case before its field is compared.
    ASSERT_EQ(ConfigApplyLine(c.line, table.data(), kZandelOptionCount), kConfigOk);
    EXPECT_EQ(*c.field, c.value);
  }
  // The quotes are stripped: the string field holds only what is between them.
  ASSERT_EQ(ConfigApplyLine("Libraries \"parts,logic\"", table.data(), kZandelOptionCount), kConfigOk);
  EXPECT_EQ(o.Libraries, "parts,logic");
  // The spelling the option has always had; the corrected one is unknown.
  EXPECT_EQ(ConfigApplyLine("RootFrameColor 3", table.data(), kZandelOptionCount), kConfigNoSuchOption);
}

TEST(ZandelLayerColours, OptionsBecomeLayerColours) {
  ZandelOptionsStruct o;
  // Only layers 0 and 12 are set; layer 5 keeps its default of 0 and must still map through
  // LayerColourFromOption.
  o.LayerColors[0] = 2;   // red
  o.LayerColors[12] = 7;  // magenta
  const StandardLayerColours colours = ZandelLayerColours(o);
  EXPECT_EQ(colours.colour[0], LayerColourFromOption(2));
  EXPECT_EQ(colours.colour[12], LayerColourFromOption(7));
  EXPECT_EQ(colours.colour[5], LayerColourFromOption(0));
}

}  // namespace

namespace {

// The two options added to the designed table: the grid stays off unless a
// file turns it on, and the shipped Zandel.cfg does.
TEST(ZandelAddedOptions, GridOffByDefaultAndOnInTheShippedFile) {
  ZandelOptionsStruct o;
  EXPECT_EQ(o.ShowGrid, 0);
  EXPECT_EQ(o.GridColor, 6);
  // ZandelConfigTable appends the added options after the designed ones, so lookups of both kinds
  // go through one table whose size is passed explicitly.
  std::vector<ConfigOptionStruct> table = ZandelConfigTable(o);
  ASSERT_EQ(table.size(), static_cast<size_t>(kZandelOptionCount + kZandelAddedOptionCount));
  EXPECT_EQ(ConfigApplyLine("GridColor 3", table.data(), static_cast<int>(table.size())), kConfigOk);
  EXPECT_EQ(o.GridColor, 3);
  // "yes" is refused as a boolean, although "TRUE" and "false" are accepted above.
  EXPECT_EQ(ConfigApplyLine("ShowGrid yes", table.data(), static_cast<int>(table.size())), kConfigNotBoolean);
  // The shipped file sits in the editor directory beside the examples directory.
  std::FILE* shipped = std::fopen((std::string(EXAMPLES_DIR) + "/../editor/Zandel.cfg").c_str(), "r");
  ASSERT_NE(shipped, nullptr);
  char line[256];
  while (std::fgets(line, sizeof line, shipped)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // Every line of the shipped file must be understood, and the last line to set ShowGrid decides
    // the final check.
    EXPECT_EQ(ConfigApplyLine(text.c_str(), table.data(), static_cast<int>(table.size())), kConfigOk) << text;
  }
  std::fclose(shipped);
  EXPECT_EQ(o.ShowGrid, 1);
}

}  // namespace

namespace {

TEST(ZandelScreenSize, ParsedOrRefused) {
  struct Case {
    const char* text;
    bool ok;
    int width, height;
  };
  const Case cases[] = {
      {"", true, 0, 0},
      {"auto", true, kScreenSizeAuto, kScreenSizeAuto},
      {"1280x1024", true, 1280, 1024},
      {"800X600", true, 800, 600},
      {"640x480", true, 640, 480},
      {"4096x4096", true, 4096, 4096},
      {"639x480", false, 0, 0},
      {"640x479", false, 0, 0},
      {"4097x1024", false, 0, 0},
      {"1280 x 1024", false, 0, 0},
      {" 1280x1024", false, 0, 0},
      {"1280x1024 ", false, 0, 0},
      {"1280x", false, 0, 0},
      {"x1024", false, 0, 0},
      {"-1280x1024", false, 0, 0},
      {"1280x1024x8", false, 0, 0},
      {"99999999999999999999x1024", false, 0, 0},
      {"AUTO", false, 0, 0},
      {"1280*1024", false, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting both outputs at 7 shows that every case writes them: a refused text leaves 0 x 0,
    // and an empty one is accepted as 0 x 0.
    int w = 7, h = 7;
    EXPECT_EQ(ParseScreenSize(c.text, &w, &h), c.ok) << c.text;
    EXPECT_EQ(w, c.width) << c.text;
    EXPECT_EQ(h, c.height) << c.text;
  }
}

TEST(ZandelAddedOptions, NewBehaviourOffByDefaultAndOnInTheShippedFile) {
  ZandelOptionsStruct o;
  EXPECT_EQ(o.ScreenSize, "");
  EXPECT_EQ(o.SaveWithoutAsking, 0);
  EXPECT_EQ(o.AutoJunctions, 0);
  // Pointers to members let a single loop check every gesture option against 0 before the shipped
  // file is read and against 1 after.
  const int16_t ZandelOptionsStruct::*gestures[] = {&ZandelOptionsStruct::DoubleClickEdit, &ZandelOptionsStruct::AskValue,
                                                    &ZandelOptionsStruct::PickByBody, &ZandelOptionsStruct::CursorStays,
                                                    &ZandelOptionsStruct::ListFromFirst, &ZandelOptionsStruct::NetNamesAbove,
                                                    &ZandelOptionsStruct::QuickPlace, &ZandelOptionsStruct::ReplaceOffered,
                                                    &ZandelOptionsStruct::WireEndsOnPin, &ZandelOptionsStruct::NewFileByName,
                                                    &ZandelOptionsStruct::WireBends, &ZandelOptionsStruct::WireRepeats,
                                                    &ZandelOptionsStruct::PlaceAtPointer, &ZandelOptionsStruct::PlaceRepeats,
                                                    &ZandelOptionsStruct::KeysSwitchTools};
  for (auto option : gestures) EXPECT_EQ(o.*option, 0);
  std::vector<ConfigOptionStruct> table = ZandelConfigTable(o);
  std::FILE* shipped = std::fopen((std::string(EXAMPLES_DIR) + "/../editor/Zandel.cfg").c_str(), "r");
  ASSERT_NE(shipped, nullptr);
  char line[256];
  while (std::fgets(line, sizeof line, shipped)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    EXPECT_EQ(ConfigApplyLine(text.c_str(), table.data(), static_cast<int>(table.size())), kConfigOk) << text;
  }
  std::fclose(shipped);
  // The shipped file turns on each behaviour that is off by default, so a fresh options struct and
  // a configured one differ in all of them.
  EXPECT_EQ(o.ScreenSize, "auto");
  EXPECT_EQ(o.SaveWithoutAsking, 1);
  EXPECT_EQ(o.AutoJunctions, 1);
  for (auto option : gestures) EXPECT_EQ(o.*option, 1);
}

}  // namespace
