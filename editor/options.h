// The editor's program-wide settings that the configuration file
// (Zandel.cfg) may set, and the 47-entry option table that names them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "schematic/config.h"
#include "schematic/layers.h"

// Number of entries of ZandelOptionTable.
constexpr int kZandelOptionCount = 47;

// Every value a configuration line can set, with its initial value.  Colour
// values are logical colours 0..7 (white, black, red, green, blue, yellow,
// cyan, magenta).  An empty string stands for an option that was not given.
struct ZandelOptionsStruct {
  int16_t Mouse = 0;
  int16_t Joystick = 0;
  int16_t ATKeyboard = 0;
  int16_t AutoPan = 0;
  int16_t SubName = 1;
  int16_t WindowName = 0;
  int16_t HVLines = 1;
  int16_t Allow256Colors = 0;
  int16_t AllowAsyncEvents = 1;
  int16_t MouseSensitivity = 32;
  int16_t SnapDistance = 16;
  int16_t SaveBackMethod = 0;
  int16_t GraphDriver = 0;
  int16_t RootFrameColor = 7;  // the option is spelt "RootFrameolor"
  int16_t RootForeColor = 5;
  int16_t RootBackColor = 4;
  int16_t RootXorColor = 6;
  int16_t ActvFrameColor = 2;
  int16_t ActvForeColor = 5;
  int16_t ActvBackColor = 4;
  int16_t PsvFrameColor = 2;
  int16_t PsvForeColor = 5;
  int16_t PsvBackColor = 4;
  int16_t PopUpFrameColor = 2;
  int16_t PopUpBackColor = 7;
  int16_t PopUpForeColor = 5;
  int16_t PopUpXorColor = 5;
  int16_t HighLightColor = 2;
  int16_t LayerColors[kStandardLayerCount] = {};  // LayerWire .. LayerPin, 0..7 each
  int16_t FrameWidth = 8;
  // Added to the designed table (ZandelAddedOptionTable): the grid's dots
  // (off, the designed look, unless the file turns them on) and their colour.
  int16_t ShowGrid = 0;
  int16_t GridColor = 6;
  // The drawing check's severities ("CODE=error|warning|off ...") and pin
  // conflict table ("TYPE:TYPE=error|warning|ok ..."); empty: the defaults.
  // The gestures of other schematic editors, each off (the designed
  // behaviour) unless the file turns it on, as the shipped one does: a
  // double click on a part opens EditPart; placing a part whose library
  // gives no Value asks for one; a click inside a part's body picks it;
  // ending a Draw or Modify command leaves the cursor where it is; lists
  // open with their first entry lit, whatever lies under the cursor.
  int16_t DoubleClickEdit = 0;
  int16_t AskValue = 0;
  int16_t PickByBody = 0;
  int16_t CursorStays = 0;
  int16_t ListFromFirst = 0;
  std::string CheckSeverity;
  std::string PinConflicts;
  // The screen: "WIDTHxHEIGHT", "auto" (as large as the desktop) or empty
  // (the graphics mode's own, 640x480 on VGA); see ParseScreenSize.
  std::string ScreenSize;
  // SaveZDLFile on a drawing that has its own file name saves it there
  // without asking for the name.
  int16_t SaveWithoutAsking = 0;
  // A wire that starts or ends on another wire's middle gets a junction
  // dot there; deleting a wire takes away the dots it leaves joining fewer
  // than three ends.
  int16_t AutoJunctions = 0;
  // A new text on the net name layer is placed with its anchor on the wire
  // and its characters above it (beside it on a vertical wire).
  int16_t NetNamesAbove = 0;
  // Placing a part asks neither for its chip name nor for its part name:
  // the part name is numbered as annotation would number it and shown
  // beside the part, with the Value (or, without one, the chip name).
  int16_t QuickPlace = 0;
  // A text query that offers a text: the first character typed replaces
  // it; a caret key, Backspace or Del first keeps it for editing.
  int16_t ReplaceOffered = 0;
  // A wire being drawn ends at a point clicked on a pin end or on another
  // wire (its end, a corner or its middle), without clicking it twice.
  int16_t WireEndsOnPin = 0;
  // A drawing named on the command line that does not exist yet opens as
  // an empty drawing under that name, to be saved there.
  int16_t NewFileByName = 0;
  // A wire's point off the last point's row and column is reached by an L:
  // horizontal first, or vertical first after '/' (kept until the next
  // '/'); the corner becomes a point of the wire.
  int16_t WireBends = 0;
  // The wire command stays on after a wire ends, waiting for the next
  // wire's first point, until an abort with no point picked (Esc).
  int16_t WireRepeats = 0;
  // Placing a part shows no Transform menu: the part hangs on the pointer
  // at once, r/R turn it, x/y mirror it, a click places it.
  int16_t PlaceAtPointer = 0;
  // With PlaceAtPointer: a part placed hangs on the pointer again for the
  // next copy (the same part and turn, no question but its Value), until
  // an abort with nothing placed (Esc).
  int16_t PlaceRepeats = 0;
  // While the wire command waits for the next wire's first point
  // (WireRepeats) or a part's next copy hangs (PlaceRepeats), a bound key
  // that may not run inside a command ends that command, as Esc would,
  // and runs its own.
  int16_t KeysSwitchTools = 0;
  std::string BGIDriverPath;
  std::string SaveBackPath;
  std::string SVGANameMode;
  std::string Libraries;
  std::string LibrariesPath;
};

// The editor's settings; one record for the program's life.
ZandelOptionsStruct& ZandelOptions();

// The option table over `options`, in the order of the configuration
// file's documentation (Mouse first, LibrariesPath last).
std::array<ConfigOptionStruct, kZandelOptionCount> ZandelOptionTable(ZandelOptionsStruct& options);

// Options this editor adds to the designed 47, read from the same file.
constexpr int kZandelAddedOptionCount = 22;
std::array<ConfigOptionStruct, kZandelAddedOptionCount> ZandelAddedOptionTable(ZandelOptionsStruct& options);
// Both tables, the designed one first: what Zandel.cfg is read with.
std::vector<ConfigOptionStruct> ZandelConfigTable(ZandelOptionsStruct& options);

// The screen size that ScreenSize asks for: false when the text is none
// of "WIDTHxHEIGHT" (kScreenWidthMin..kScreenSideMax by
// kScreenHeightMin..kScreenSideMax), "auto" or empty.  Empty gives 0, 0
// (the mode's own); "auto" gives kScreenSizeAuto as the width.
constexpr int kScreenWidthMin = 640;
constexpr int kScreenHeightMin = 480;
constexpr int kScreenSideMax = 4096;
bool ParseScreenSize(const std::string& text, int* width, int* height);

// The standard layers' colours from the thirteen Layer options.
StandardLayerColours ZandelLayerColours(const ZandelOptionsStruct& options);
