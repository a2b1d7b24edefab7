/*
 * Builds the layer table, which holds a name, colour and mode per layer index, and reads and
 * writes it as the ZANLAYER section of a drawing file. The low indices come from a fixed list of
 * standard layers, and the rest are User layers. The getters and setters check the index and fall
 * back to "", 0 or N/A when it is out of range. AppendLayerSection writes the header, one line per
 * layer up to the last, and an end line. ReadLayerSection reads these back from a LineReader and
 * hands back a drawing record it meets early, so the record reader still gets it.
 */
#include "schematic/layers.h"

#include <cstring>

#include "schematic/line_reader.h"
#include "schematic/text_format.h"

namespace {

struct StandardLayer {
  const char* name;
  uint8_t mode;
  const char* colour_option;
};

// One entry per standard layer, in index order; only Wire starts in Use mode, and all the others
// start On.
const StandardLayer kStandardLayers[kStandardLayerCount] = {
    {"Wire", kLayerModeUse, "LayerWire"},     {"Bus", kLayerModeOn, "LayerBus"},
    {"Gate", kLayerModeOn, "LayerGate"},      {"IEEE", kLayerModeOn, "LayerIEEE"},
    {"PinFun", kLayerModeOn, "LayerPinFun"},  {"PinNum", kLayerModeOn, "LayerPinNum"},
    {"PinNam", kLayerModeOn, "LayerPinNam"},  {"RefDes", kLayerModeOn, "LayerRefDes"},
    {"Attr", kLayerModeOn, "LayerAttr"},      {"Device", kLayerModeOn, "LayerDevice"},
    {"Notes", kLayerModeOn, "LayerNotes"},    {"NetNam", kLayerModeOn, "LayerNetNam"},
    {"Pin", kLayerModeOn, "LayerPin"},
};

// Colour option values 0..7 in order: White, Black, Red, Green, Blue,
// Yellow, Cyan, Magenta.
const int16_t kOptionColours[8] = {kColourWhite, kColourBlack, kColourRed,    kColourGreen,
                                   kColourBlue,  kColourYellow, kColourCyan, kColourMagenta};

// Layers from kStandardLayerCount upward start in this colour.
constexpr int16_t kUserLayerColour = kColourBlue;

// Keeps the last and active layers within 0..kLastLayerIndex, so -3 gives 0.
int ClampLayerIndex(int index) {
  if (index < 0) return 0;
  if (index > kLastLayerIndex) return kLastLayerIndex;
  return index;
}

// Matches on the first word only, so the "ZANLAYER END" line that closes the section counts.
bool StartsWithKeyword(std::string_view line) {
  FieldScanner scan(line);
  std::string_view word;
  return scan.Word(&word) && word == "ZANLAYER";
}

}  // namespace

// The order here differs from the option values, where White is option 0; here White comes last.
const LayerColourChoice kLayerColourChoices[kLayerColourChoiceCount] = {
    {"Black", kColourBlack}, {"Red", kColourRed},   {"Green", kColourGreen},
    {"Blue", kColourBlue},   {"Yellow", kColourYellow}, {"Cyan", kColourCyan},
    {"Magenta         ", kColourMagenta}, {"White", kColourWhite},
};

StandardLayerColours DefaultStandardLayerColours() {
  StandardLayerColours colours;
  // Option 0 is white, so every standard layer starts white.
  for (int16_t& c : colours.colour) c = LayerColourFromOption(0);
  return colours;
}

int16_t LayerColourFromOption(int option) {
  // Values outside 0..7 fall back to white: option 9 gives kColourWhite.
  if (option < 0 || option > 7) return kColourWhite;
  return kOptionColours[option];
}

const char* LayerColourOptionName(int index) {
  if (index < 0 || index >= kStandardLayerCount) return "";
  return kStandardLayers[index].colour_option;
}

const char* LayerModeWord(int mode) {
  switch (mode) {
    case kLayerModeOff: return "Off";
    case kLayerModeOn: return "On";
    case kLayerModeUse: return "Use";
    case kLayerModeNA: return "N/A";
    default: return "???";
  }
}

LayerTableStruct CreateLayerTable(const StandardLayerColours& colours) {
  LayerTableStruct table;
  for (int i = 0; i < kMaxLayers; ++i) {
    if (i < kStandardLayerCount) {
      LayerSetName(table, i, kStandardLayers[i].name);
      table.colours[i] = colours.colour[i];
      table.modes[i] = kStandardLayers[i].mode;
    } else {
      // A layer past the standard ones is named from its index, so index 13 gives "User13".
      LayerSetName(table, i, "User" + std::to_string(i));
      table.colours[i] = kUserLayerColour;
      table.modes[i] = kLayerModeNA;
    }
  }
  // Until the last layer is raised, only the standard layers are written and searched by
  // LayerNextUse.
  table.last_layer = kStandardLayerCount - 1;
  table.active_layer = 0;  // Wire
  return table;
}

bool LayerIndexValid(int index) { return index >= 0 && index < kMaxLayers; }

const char* LayerGetName(const LayerTableStruct& table, int index) {
  return LayerIndexValid(index) ? table.names[index] : "";
}

void LayerSetName(LayerTableStruct& table, int index, std::string_view name) {
  if (!LayerIndexValid(index)) return;
  // A longer name is cut to kLayerNameMax characters and terminated right after them.
  size_t n = name.size() < kLayerNameMax ? name.size() : kLayerNameMax;
  std::memcpy(table.names[index], name.data(), n);
  table.names[index][n] = '\0';
}

int16_t LayerGetColour(const LayerTableStruct& table, int index) {
  return LayerIndexValid(index) ? table.colours[index] : 0;
}

void LayerSetColour(LayerTableStruct& table, int index, int16_t colour) {
  if (LayerIndexValid(index)) table.colours[index] = colour;
}

uint8_t LayerGetMode(const LayerTableStruct& table, int index) {
  return LayerIndexValid(index) ? table.modes[index] : static_cast<uint8_t>(kLayerModeNA);
}

void LayerSetMode(LayerTableStruct& table, int index, uint8_t mode) {
  if (LayerIndexValid(index)) table.modes[index] = mode;
}

void LayerSetLast(LayerTableStruct& table, int last) { table.last_layer = ClampLayerIndex(last); }
void LayerSetActive(LayerTableStruct& table, int active) { table.active_layer = ClampLayerIndex(active); }
void LayerSetLineWidth(LayerTableStruct& table, int width) { table.line_width = static_cast<int16_t>(width); }
void LayerToggleSingleColour(LayerTableStruct& table) { table.single_colour_mode = !table.single_colour_mode; }
void LayerSetSingleColour(LayerTableStruct& table, int16_t colour) { table.single_colour = colour; }

bool LayerVisible(const LayerTableStruct& table, int index) {
  // The mode is tested as bits: a layer is visible when either the On or the Use bit is set.
  return (LayerGetMode(table, index) & (kLayerModeOn | kLayerModeUse)) != 0;
}

int16_t LayerDrawColour(const LayerTableStruct& table, int index) {
  // In single colour mode every layer draws in the one colour, whatever its own colour is.
  return table.single_colour_mode ? table.single_colour : LayerGetColour(table, index);
}

// Searches forward from just past `index` to the last layer, then wraps around from 0. With Use
// set on layers 0 and 5, an index of 0 gives 5 and an index of 5 gives 0; when no layer is in Use,
// `index` itself comes back.
int LayerNextUse(const LayerTableStruct& table, int index) {
  int last = ClampLayerIndex(table.last_layer);
  for (int i = index + 1; i <= last; ++i) {
    // This check skips the negative indices that an `index` below -1 would start from.
    if (i >= 0 && table.modes[i] == kLayerModeUse) return i;
  }
  for (int i = 0; i <= last; ++i) {
    if (table.modes[i] == kLayerModeUse) return i;
  }
  return index;
}

void AppendLayerSection(std::string& out, const LayerTableStruct& table) {
  // "ZANLAYER %2d %2d\n", then "%8s %4d %2d %2d\n" per layer, then the end line.
  out += "ZANLAYER ";
  AppendPadded(out, table.last_layer, 2, kPadLeft);
  out += ' ';
  AppendPadded(out, table.active_layer, 2, kPadLeft);
  out += '\n';
  // The header keeps the stored last layer, but the lines written stop at its clamped value.
  int last = ClampLayerIndex(table.last_layer);
  for (int i = 0; i <= last; ++i) {
    AppendPadded(out, table.names[i], 8, kPadLeft);
    out += ' ';
    // The colour written is the drawing colour, so in single colour mode every layer is saved with
    // the single colour.
    AppendPadded(out, LayerDrawColour(table, i), 4, kPadLeft);
    out += ' ';
    AppendPadded(out, table.modes[i], 2, kPadLeft);
    out += ' ';
    // The reader places each line by this index, not by the line's order in the section.
    AppendPadded(out, i, 2, kPadLeft);
    out += '\n';
  }
  out += "ZANLAYER END\n";
}

bool WriteLayerSection(std::FILE* file, const LayerTableStruct& table) {
  std::string text;
  AppendLayerSection(text, table);
  // The result covers only the handing of the bytes to the stream, not their flushing.
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

// The letter must stand alone or be followed by a blank, so a layer line such as "     Pin ..." is
// not taken for a record.
bool IsDrawingRecordLine(std::string_view line) {
  if (line.empty()) return false;
  char kind = line[0];
  if (kind != 'P' && kind != 'C' && kind != 'T' && kind != 'L') return false;
  return line.size() == 1 || IsScanSpace(line[1]);
}

// Returns 0 when there is no section, when the section closes with its end line, or when the
// reader stops on a line too long. Otherwise it returns the header's line number, for a section
// that never reaches an end line.
int ReadLayerSection(LineReader& lines, LayerTableStruct& table) {
  std::string_view line;
  if (!lines.Next(&line)) return 0;
  if (IsDrawingRecordLine(line)) {
    lines.Unread();  // no layer section: the records start here
    return 0;
  }
  const int header_line = lines.line_number();
  FieldScanner head(line);
  std::string_view keyword;
  int count = 0, active = 0;
  bool has_keyword = head.Word(&keyword);
  bool has_count = has_keyword && head.Int(&count);
  // The active layer is applied only when its index is valid.
  if (has_count && head.Int(&active) && LayerIndexValid(active)) table.active_layer = static_cast<int16_t>(active);
  if (has_count && keyword == "ZANLAYER") LayerSetLast(table, count);
  // The count bounds how many lines are applied as layers (a count the file
  // cannot mean is beyond the table); the end line ends the section, early
  // or late.
  long long layer_lines = has_count ? static_cast<long long>(count) + 1 : 0;
  for (long long i = 0;; ++i) {
    if (!lines.Next(&line)) return lines.too_long() ? 0 : header_line;
    if (StartsWithKeyword(line)) return 0;  // the end line
    if (IsDrawingRecordLine(line)) {
      lines.Unread();  // the end line is missing: the record stays a record
      return header_line;
    }
    // Lines past the count are still read, so that the end line or a record is still found.
    if (i >= layer_lines) continue;
    FieldScanner scan(line);
    std::string_view name;
    int colour, mode, index;
    // A malformed line, or one whose index is out of range, is passed over and leaves that layer
    // as it was.
    if (!(scan.Word(&name) && scan.Int(&colour) && scan.Int(&mode) && scan.Int(&index))) continue;
    if (!LayerIndexValid(index)) continue;
    LayerSetName(table, index, name);
    table.colours[index] = static_cast<int16_t>(colour);
    table.modes[index] = static_cast<uint8_t>(mode);
  }
}
