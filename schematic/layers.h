// The layer table: up to 44 named, coloured layers per drawing, each with a
// mode that decides whether objects on it are drawn and whether it may be
// the active layer.  Stored in the drawing file as the ZANLAYER section.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class LineReader;

constexpr int kMaxLayers = 44;           // layers 0 to 43
constexpr int kLastLayerIndex = kMaxLayers - 1;
constexpr int kLayerNameMax = 7;         // characters of a layer name
constexpr int kStandardLayerCount = 13;  // Wire .. Pin; 13 and up are user layers

// Layer modes as stored in the table and the file.  3 is never stored.
enum LayerMode : uint8_t {
  kLayerModeOff = 0,  // not drawn
  kLayerModeOn = 1,   // drawn
  kLayerModeUse = 2,  // drawn, and may be the active layer
  kLayerModeNA = 4,   // not in use (user layers not yet created); not drawn
};

// Colour numbers of the graphics layer that the table uses.
enum LayerColour : int16_t {
  kColourBlack = 0,
  kColourBlue = 1,
  kColourGreen = 2,
  kColourCyan = 3,
  kColourRed = 4,
  kColourMagenta = 5,
  kColourYellow = 14,
  kColourWhite = 15,
};

struct LayerTableStruct {
  char names[kMaxLayers][kLayerNameMax + 1];  // NUL-terminated, at most 7 characters
  int16_t colours[kMaxLayers];                // screen colour number of each layer
  uint8_t modes[kMaxLayers];                  // a LayerMode
  int16_t last_layer = 12;          // the table holds layers 0 to last_layer
  int16_t active_layer = 0;         // where new graphic objects are placed
  int16_t line_width = 1;           // the editor's width for new lines; not in the file
  int16_t single_colour = kColourWhite;  // used for every layer in single-colour mode
  int16_t single_colour_mode = 0;        // 1 while single-colour mode is on
  bool operator==(const LayerTableStruct&) const = default;
};

// Colour numbers of the 13 standard layers for new tables.
struct StandardLayerColours {
  int16_t colour[kStandardLayerCount];
};

// Every standard layer white: the colour option value 0 for each.
StandardLayerColours DefaultStandardLayerColours();

// Maps a colour option value (0 White .. 7 Magenta) to its colour number;
// values outside 0..7 give White.
int16_t LayerColourFromOption(int option);

// The configuration option that sets each standard layer's colour
// ("LayerWire" .. "LayerPin"), by index.
const char* LayerColourOptionName(int index);

// The word the Layers dialog shows for a mode: "Off", "On", "Use", "N/A"
// ("???" for a value that is never stored).
const char* LayerModeWord(int mode);

// The colour dialog's choices, in menu order.
struct LayerColourChoice {
  const char* label;
  int16_t colour;
};
constexpr int kLayerColourChoiceCount = 8;
extern const LayerColourChoice kLayerColourChoices[kLayerColourChoiceCount];

// A new table: the standard layers (Wire in mode Use and active, the rest
// On), user layers User13..User43 in mode N/A with colour 1, last_layer 12.
LayerTableStruct CreateLayerTable(const StandardLayerColours& colours = DefaultStandardLayerColours());

// True for an index the table has room for (0..43).
bool LayerIndexValid(int index);

// Accessors by index.  Getters of an index outside 0..43 return "" / 0 /
// kLayerModeNA; setters of such an index do nothing.
const char* LayerGetName(const LayerTableStruct& table, int index);
void LayerSetName(LayerTableStruct& table, int index, std::string_view name);  // cut to 7 characters
int16_t LayerGetColour(const LayerTableStruct& table, int index);
void LayerSetColour(LayerTableStruct& table, int index, int16_t colour);
uint8_t LayerGetMode(const LayerTableStruct& table, int index);
void LayerSetMode(LayerTableStruct& table, int index, uint8_t mode);

// last_layer and active_layer are kept within 0..43.
void LayerSetLast(LayerTableStruct& table, int last);
void LayerSetActive(LayerTableStruct& table, int active);
void LayerSetLineWidth(LayerTableStruct& table, int width);
void LayerToggleSingleColour(LayerTableStruct& table);
void LayerSetSingleColour(LayerTableStruct& table, int16_t colour);

// True when objects on the layer are drawn (mode On or Use).
bool LayerVisible(const LayerTableStruct& table, int index);

// The colour to draw the layer in: single_colour in single-colour mode,
// else the layer's own colour.
int16_t LayerDrawColour(const LayerTableStruct& table, int index);

// The first layer in mode Use after `index` up to last_layer, then from 0;
// `index` itself when there is none.
int LayerNextUse(const LayerTableStruct& table, int index);

// Appends the ZANLAYER section to `out`.
void AppendLayerSection(std::string& out, const LayerTableStruct& table);

// Writes the ZANLAYER section; false when a write failed.
bool WriteLayerSection(std::FILE* file, const LayerTableStruct& table);

// Reads the ZANLAYER section into `table`.  Never addresses outside the
// table: a count outside 0..43 is brought into range, an active layer
// outside it is ignored, a layer line whose index lies outside 0..43 or
// that does not parse changes nothing, names are cut to 7 characters.  At
// most count + 1 layer lines are applied; the section runs to its end line
// (a line beginning with "ZANLAYER").  No record is ever taken for a layer
// line: a line that begins with a record letter (P, C, T or L, then white
// space or nothing) ends the section and is left to be read as a record.
// Returns the number of the section's first line when the section has no
// end line (a record or the end of the file came first), else 0; 0 also
// when there is no section (the first line is a record: an older file).
int ReadLayerSection(LineReader& lines, LayerTableStruct& table);

// True for a line that begins a drawing record: its kind letter (P, C, T or
// L) followed by white space or nothing.
bool IsDrawingRecordLine(std::string_view line);
