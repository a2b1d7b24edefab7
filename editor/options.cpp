/*
 * Keeps the editor's one set of options and lays out the config tables that bind each option name
 * to a field of that set, with its type and, for SnapDistance, its bounds. The designed table and
 * the added table are built separately and joined, designed entries first, into the single table
 * the config reader uses. Since each entry points into the struct passed in, a table stays usable
 * only while that struct lives. The layer colour options are turned into drawing colours here, and
 * the ScreenSize text is parsed into a width and a height.
 */
#include "editor/options.h"

#include "kelp/graphics.h"
#include "schematic/netlist.h"

// A function-local static, so every caller shares one instance, built on the first call.
ZandelOptionsStruct& ZandelOptions() {
  static ZandelOptionsStruct options;
  return options;
}

// The lambdas only fix each entry's type; every entry stores a pointer to a field of `o`.
// SnapDistance alone is built directly, to carry the range kSnapStepMin..kSnapStepMax.
std::array<ConfigOptionStruct, kZandelOptionCount> ZandelOptionTable(ZandelOptionsStruct& o) {
  auto boolean = [](const char* name, int16_t* v) { return ConfigOptionStruct{name, v, CONFIG_BOOLEAN}; };
  auto integer = [](const char* name, int16_t* v) { return ConfigOptionStruct{name, v, CONFIG_INTEGER}; };
  auto text = [](const char* name, std::string* v) { return ConfigOptionStruct{name, v, CONFIG_STRING}; };
  // The thirteen Layer... options map in order onto LayerColors[0] through LayerColors[12].
  int16_t* layers = o.LayerColors;
  return {{
      boolean("Mouse", &o.Mouse),
      boolean("Joystick", &o.Joystick),
      boolean("ATKeyboard", &o.ATKeyboard),
      boolean("AutoPan", &o.AutoPan),
      boolean("SubName", &o.SubName),
      boolean("WindowName", &o.WindowName),
      boolean("HVLines", &o.HVLines),
      boolean("Allow256Colors", &o.Allow256Colors),
      boolean("AllowAsyncEvents", &o.AllowAsyncEvents),
      integer("MouseSensitivity", &o.MouseSensitivity),
      ConfigOptionStruct{"SnapDistance", &o.SnapDistance, CONFIG_INTEGER, kSnapStepMin, kSnapStepMax},
      integer("SaveBackMethod", &o.SaveBackMethod),
      integer("GraphDriver", &o.GraphDriver),
      integer("RootFrameolor", &o.RootFrameColor),
      integer("RootForeColor", &o.RootForeColor),
      integer("RootBackColor", &o.RootBackColor),
      integer("RootXorColor", &o.RootXorColor),
      integer("ActvFrameColor", &o.ActvFrameColor),
      integer("ActvForeColor", &o.ActvForeColor),
      integer("ActvBackColor", &o.ActvBackColor),
      integer("PsvFrameColor", &o.PsvFrameColor),
      integer("PsvForeColor", &o.PsvForeColor),
      integer("PsvBackColor", &o.PsvBackColor),
      integer("PopUpFrameColor", &o.PopUpFrameColor),
      integer("PopUpBackColor", &o.PopUpBackColor),
      integer("PopUpForeColor", &o.PopUpForeColor),
      integer("PopUpXorColor", &o.PopUpXorColor),
      integer("HighLightColor", &o.HighLightColor),
      integer("LayerWire", &layers[0]),
      integer("LayerBus", &layers[1]),
      integer("LayerGate", &layers[2]),
      integer("LayerIEEE", &layers[3]),
      integer("LayerPinFun", &layers[4]),
      integer("LayerPinNum", &layers[5]),
      integer("LayerPinNam", &layers[6]),
      integer("LayerRefDes", &layers[7]),
      integer("LayerAttr", &layers[8]),
      integer("LayerDevice", &layers[9]),
      integer("LayerNotes", &layers[10]),
      integer("LayerNetNam", &layers[11]),
      integer("LayerPin", &layers[12]),
      integer("FrameWidth", &o.FrameWidth),
      text("BGIDriverPath", &o.BGIDriverPath),
      text("SaveBackPath", &o.SaveBackPath),
      text("SVGANameMode", &o.SVGANameMode),
      text("Libraries", &o.Libraries),
      text("LibrariesPath", &o.LibrariesPath),
  }};
}

std::array<ConfigOptionStruct, kZandelAddedOptionCount> ZandelAddedOptionTable(ZandelOptionsStruct& o) {
  return {{
      ConfigOptionStruct{"ShowGrid", &o.ShowGrid, CONFIG_BOOLEAN},
      ConfigOptionStruct{"GridColor", &o.GridColor, CONFIG_INTEGER},
      ConfigOptionStruct{"CheckSeverity", &o.CheckSeverity, CONFIG_STRING},
      ConfigOptionStruct{"PinConflicts", &o.PinConflicts, CONFIG_STRING},
      ConfigOptionStruct{"DoubleClickEdit", &o.DoubleClickEdit, CONFIG_BOOLEAN},
      ConfigOptionStruct{"AskValue", &o.AskValue, CONFIG_BOOLEAN},
      ConfigOptionStruct{"PickByBody", &o.PickByBody, CONFIG_BOOLEAN},
      ConfigOptionStruct{"CursorStays", &o.CursorStays, CONFIG_BOOLEAN},
      ConfigOptionStruct{"ListFromFirst", &o.ListFromFirst, CONFIG_BOOLEAN},
      ConfigOptionStruct{"ScreenSize", &o.ScreenSize, CONFIG_STRING},
      ConfigOptionStruct{"SaveWithoutAsking", &o.SaveWithoutAsking, CONFIG_BOOLEAN},
      ConfigOptionStruct{"AutoJunctions", &o.AutoJunctions, CONFIG_BOOLEAN},
      ConfigOptionStruct{"NetNamesAbove", &o.NetNamesAbove, CONFIG_BOOLEAN},
      ConfigOptionStruct{"QuickPlace", &o.QuickPlace, CONFIG_BOOLEAN},
      ConfigOptionStruct{"ReplaceOffered", &o.ReplaceOffered, CONFIG_BOOLEAN},
      ConfigOptionStruct{"WireEndsOnPin", &o.WireEndsOnPin, CONFIG_BOOLEAN},
      ConfigOptionStruct{"NewFileByName", &o.NewFileByName, CONFIG_BOOLEAN},
      ConfigOptionStruct{"WireBends", &o.WireBends, CONFIG_BOOLEAN},
      ConfigOptionStruct{"WireRepeats", &o.WireRepeats, CONFIG_BOOLEAN},
      ConfigOptionStruct{"PlaceAtPointer", &o.PlaceAtPointer, CONFIG_BOOLEAN},
      ConfigOptionStruct{"PlaceRepeats", &o.PlaceRepeats, CONFIG_BOOLEAN},
      ConfigOptionStruct{"KeysSwitchTools", &o.KeysSwitchTools, CONFIG_BOOLEAN},
  }};
}

// A name found in both tables would appear twice, with the designed entry first.
std::vector<ConfigOptionStruct> ZandelConfigTable(ZandelOptionsStruct& o) {
  const auto designed = ZandelOptionTable(o);
  const auto added = ZandelAddedOptionTable(o);
  std::vector<ConfigOptionStruct> table(designed.begin(), designed.end());
  table.insert(table.end(), added.begin(), added.end());
  return table;
}

StandardLayerColours ZandelLayerColours(const ZandelOptionsStruct& options) {
  StandardLayerColours colours{};
  // Reads LayerColors[i] for i below kStandardLayerCount, converting each value through
  // LayerColourFromOption.
  for (int i = 0; i < kStandardLayerCount; ++i) colours.colour[i] = LayerColourFromOption(options.LayerColors[i]);
  return colours;
}

// Zeroing the outputs first means any refusal leaves 0 by 0. Empty text is accepted as 0 by 0, and
// "auto" sets both sides to kScreenSizeAuto.
bool ParseScreenSize(const std::string& text, int* width, int* height) {
  *width = *height = 0;
  if (text.empty()) return true;
  if (text == "auto") {
    *width = *height = kScreenSizeAuto;
    return true;
  }
  // Digits, an 'x', digits: nothing else, not even blanks or signs.
  long sides[2] = {0, 0};
  size_t at = 0;
  for (int side = 0; side < 2; ++side) {
    const size_t start = at;
    // A side reads at most six digits. With "800x600", side 0 reads 800 and stops at 'x', which is
    // then skipped; side 1 reads 600 and stops at the end.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 6)
      sides[side] = sides[side] * 10 + (text[at++] - '0');
    // Refuses a side with no digits ("x600") or a seventh digit in a row ("1234567x10").
    if (at == start || (at < text.size() && text[at] >= '0' && text[at] <= '9')) return false;
    if (side == 0) {
      // Only 'x' or 'X' may follow the first side; any other character, or the end of the text,
      // refuses.
      if (at >= text.size() || (text[at] != 'x' && text[at] != 'X')) return false;
      ++at;
    }
  }
  // Anything after the second side's digits, such as "800x600 ", refuses.
  if (at != text.size()) return false;
  // A side below its minimum or above kScreenSideMax also refuses, leaving the outputs at 0.
  if (sides[0] < kScreenWidthMin || sides[1] < kScreenHeightMin || sides[0] > kScreenSideMax ||
      sides[1] > kScreenSideMax)
    return false;
  *width = static_cast<int>(sides[0]), *height = static_cast<int>(sides[1]);
  return true;
}
