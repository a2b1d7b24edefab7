// Part libraries: the definitions of the parts that lib items name, read
// from ".lib" files, and the list of loaded libraries.
//
// The loader says what went wrong and where (each report carries its line
// number); the caller decides what a report means: the editor shows it and
// goes on, the output programs end through their fatal path.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "schematic/drawing.h"
#include "schematic/part_tree.h"

// Limits of the library format.
constexpr size_t kPartNameMax = 15;        // a part name as the file writes it, a leading "~" included
constexpr size_t kPrefixMax = 5;           // a part name prefix
constexpr size_t kPinsTextMax = 1014;      // all pin names of a part with their newlines
constexpr size_t kMultiPinNameMax = 9;     // pin names taken through the multi table are cut to this
constexpr int kLibraryScale = 16;          // drawing units per library unit

// Kinds of drawing primitives, with their file letters.
enum LibraryDrawKind : int16_t {
  kDrawArc = 0,      // A
  kDrawCircle = 1,   // C
  kDrawText = 2,     // T
  kDrawRect = 3,     // S
  kDrawPin = 4,      // L
  kDrawPolygon = 5,  // P
};

// One primitive of a part's drawing.  Coordinates and radii are in drawing
// units (library units times 16).
struct LibraryDrawStruct {
  int16_t kind = kDrawArc;  // a LibraryDrawKind
  uint8_t layer = 0;
  // Arc and circle: centre (x1, y1).  Text: position (x1, y1).  Rectangle:
  // opposite corners.  Pin: (x1, y1) the end at the body, (x2, y2) the outer
  // end where wires connect.
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int16_t radius = 0;              // arc, circle
  int16_t start = 0, end = 0;      // arc angles in degrees, library frame, start < end
  int16_t orientation = 0;         // text: 0 or 1 as the file gives it
  bool inverted = false;           // pin drawn with a bubble at its body end
  bool fill = false;               // polygon filled (it then ends on its first point)
  std::string text;                // text, with "~" already turned into blanks
  std::vector<DrawPoint> points;   // polygon points
};

// A default field of a part definition ("#FIELD NAME VALUE" after its DEF
// line), copied onto each item placed from it.
struct LibraryFieldStruct {
  std::string name;   // blanks where the file has "~"
  std::string value;  // may be empty
};

// What a pin is for electrically (KiCad's pin types, by their words in a
// "#PIN" line: input, output, bidirectional, tri_state, passive, power_in,
// power_out, open_collector, open_emitter, no_connect, unspecified).
enum class PinType : int8_t {
  kUnknown = 0,  // no "#PIN" line gave one
  kInput,
  kOutput,
  kBidirectional,
  kTriState,
  kPassive,
  kPowerIn,
  kPowerOut,
  kOpenCollector,
  kOpenEmitter,
  kNoConnect,
  kUnspecified,
};

// The PinType of a "#PIN" line's type word ("free" reads as unspecified);
// nothing for another word.
std::optional<PinType> PinTypeFromWord(std::string_view word);
// The word of `type` ("" for kUnknown).
std::string_view PinTypeWord(PinType type);

// What a part is to a SPICE deck ("#SPICE" line of its definition).
struct LibrarySpiceStruct {
  bool given = false;     // the definition has a "#SPICE" line
  bool excluded = false;  // "#SPICE -": no simulation meaning, left out of decks
  char element = 0;       // upper-case element letter (D, Q, M, J, R, X, ...); 0 when not given
  std::vector<int> nodes;  // pin numbers (from 1, PINS order) in node order; empty: by pin number
};

// One part definition.
struct LibraryEntryStruct {
  std::string name;    // upper case, no leading "~", at most kPartNameMax characters with it
  std::string prefix;  // part name prefix offered at placement; empty for "~"
  int16_t pin_count = 0;         // lines of PINS; pins of the automatic box
  int16_t unit_count = 0;        // units of a multi-unit chip; 0 for an ordinary part
  int16_t pins_per_unit = 0;     // pins of one unit (unit_count > 0 only)
  int16_t pin_name_offset = 0;   // names this far from the body end; 0 beside the pin's middle
  int16_t show_pin_numbers = 0;  // non-zero: pin numbers are drawn
  int16_t show_name = 1;         // 0 when the name had a leading "~": chip name hidden
  bool has_pins = false;         // a PINS section was read
  std::string pins_text;         // every pin name followed by '\n', in pin order
  std::vector<LibraryDrawStruct> draw_list;  // in file order; empty: no DRAW, automatic box
  bool has_multi = false;        // a MULTI section was read
  std::vector<int16_t> multi_table;  // unit_count rows of pins_per_unit pin numbers
  int16_t bbox_x1 = 0, bbox_x2 = 0, bbox_y1 = 0, bbox_y2 = 0;  // around the origin, drawing units
  std::vector<LibraryFieldStruct> default_fields;  // in file order
  // Extension lines after DEF, skipped by loaders that know only the
  // sections ("#PIN N PAD [TYPE]", "#SPICE ...", "#UNITOF NAME").  A damaged
  // or out-of-range line is left out without a report; of two lines for the
  // same thing (a pin, the SPICE element, UNITOF) the later one counts.
  // Both empty when no "#PIN" line was taken, else pin_count elements each.
  std::vector<std::string> pads;   // by pin number - 1: the pin's own (pad) number; "" when not given
  std::vector<PinType> pin_types;  // by pin number - 1; kUnknown when not given
  LibrarySpiceStruct spice;
  // The part this definition is one unit of, when a part was split into
  // several definitions (items of these with one reference are one part);
  // empty: the definition is a whole part.  Upper case, as part names.
  std::string unit_of;
  // "#VALUE TEXT": the Value the placement's "Value:" prompt offers when it
  // asks for one only because the editor's AskValue option is on; unlike a
  // "#FIELD Value" line it adds no field by itself.  Empty: none given.
  std::string offered_value;
};

// The n-th pin name (from 1) of `entry`, or empty when there is none.
std::string_view PinName(const LibraryEntryStruct& entry, int n);

// Pin number `k` (from 0) of `unit` (from 1) in the multi table, or 0 when
// the unit or the position lies outside the table.
int MultiPinNumber(const LibraryEntryStruct& entry, int unit, int k);

// Brings arc angles into 0..360 by whole turns, then moves the end a turn on
// when it lies before the start, so that end >= start.
void OrderArcAngles(int& start, int& end);

// One loaded library.
struct LibraryStruct {
  std::string name;    // as named in a drawing's library line, without extension
  int part_count = 0;  // every ENDDEF read, including definitions rejected or replaced
  PartTree index;      // the part definitions by name
  LibraryStruct* next = nullptr;
};

// The loaded libraries, newest first; owns them.  Libraries join the list
// only through LinkLibrary and leave it only through FreeLibrary, which
// keep the index by name.
struct LibraryList {
  LibraryList() = default;
  ~LibraryList();
  LibraryList(const LibraryList&) = delete;
  LibraryList& operator=(const LibraryList&) = delete;
  LibraryStruct* head = nullptr;
  // The libraries by name, so that finding one costs the same however
  // many are loaded: of each name, oldest first (the newest is found).
  std::unordered_map<std::string, std::vector<LibraryStruct*>> by_name;
  // Counts the libraries linked and freed: what was worked out from the
  // definitions at another count may be stale.
  uint64_t changes = 0;
};

// Links `library` at the head of the list; the list owns it from now on.
void LinkLibrary(LibraryList& libraries, LibraryStruct* library);

// Receives each report of the loader, as its complete message.
using LibraryReporter = std::function<void(const std::string& message)>;

// How a program loads libraries.
struct LibraryHooks {
  LibraryReporter report;  // every fault; the output programs end here
  // Damaged lines the loader leaves out while the part still loads (the
  // message names the library and the line); never ends a program.  May be empty.
  LibraryReporter warn;
  // Shown while a library file is read (the editor's status message); may be empty.
  std::function<void(const std::string& path)> reading;
  // Called with the name of a library that is in no search directory while
  // ZDLLIB is unset.  When it returns, that library is left out and the
  // next name of the list is loaded.  Empty: kLibrariesNotFoundMessage goes
  // to standard error and the program ends with status 1.
  std::function<void(const std::string& name)> not_found;
  bool lower_case_names = true;  // the output programs; the editor keeps names as written
};

// What reading a library file yields.
struct LibraryReadResult {
  PartTree tree;
  int part_count = 0;
};

// Reads a library file from `in`, reporting each fault with its line number,
// and each damaged line it leaves out (starting "line N: ") through `warn`.
LibraryReadResult ReadLibraryFile(std::FILE* in, const LibraryReporter& report,
                                  const LibraryReporter& warn = LibraryReporter());

// Reads the library at `path` under `name` unless a library of that name is
// loaded already; links it at the head of `libraries` when it has parts.
// "Failed to open library" is reported when the file cannot be opened.
void OpenLibrary(LibraryList& libraries, const std::string& path, const std::string& name,
                 const LibraryHooks& hooks);

// Loads every comma-separated name of `names` (the text after "LIBS:", up
// to its line end), searching the current directory, the directory of the
// drawing being read (LibraryDrawingDirectory), PATH, the program's
// directory, the converted KiCad libraries (ConvertedLibraryDirectory), then
// ZDLLIB.
void LoadLibraryList(LibraryList& libraries, std::string_view names, const LibraryHooks& hooks);

// Where the file `file` (a library, or a file kept beside one) is found by
// the search rules of LoadLibraryList; nothing when it is on none.
std::optional<std::string> FindLibraryFile(const std::string& file);

// Where the build and an installation put the part libraries converted from
// Debian's KiCad symbols, relative to the directory of the programs.
inline constexpr const char* kConvertedLibraryFolder = "../share/zandel/kicad";
// That folder for the running program ("" when its directory is unknown);
// library searches look there after the program's own directory.
std::string ConvertedLibraryDirectory();

// The library names of a list as LoadLibraryList loads them, in order: up
// to the line end, empty names left out, each without its extension and,
// with `lower_case`, in lower case.
std::vector<std::string> LibraryListNames(std::string_view names, bool lower_case);

// While one lives, library searches look in the directory of the drawing
// `drawing_path` right after the current directory: a drawing finds the
// libraries kept beside it from wherever it is opened.  Scopes nest; the
// program reading a drawing makes one around the read.
class LibraryDrawingDirectory {
 public:
  explicit LibraryDrawingDirectory(const std::string& drawing_path);
  ~LibraryDrawingDirectory();
  LibraryDrawingDirectory(const LibraryDrawingDirectory&) = delete;
  LibraryDrawingDirectory& operator=(const LibraryDrawingDirectory&) = delete;

 private:
  std::string previous_;
};

// The loaded library called `name`, or null.
LibraryStruct* FindLibrary(const LibraryList& libraries, std::string_view name);

// Number of loaded libraries.
int CountLibraries(const LibraryList& libraries);

// The loaded libraries in list order (newest first).
std::vector<LibraryStruct*> ListLibraries(const LibraryList& libraries);

// The first definition named exactly `chip_name`, searching the libraries
// newest first; null when no library has it.
const LibraryEntryStruct* FindPart(const LibraryList& libraries, std::string_view chip_name);

// The library in which FindPart finds `chip_name` (the newest that has
// it), or null.
LibraryStruct* FindPartLibrary(const LibraryList& libraries, std::string_view chip_name);

// The definition named exactly `chip_name` in `library` alone, or null.
const LibraryEntryStruct* FindPartIn(const LibraryStruct& library, std::string_view chip_name);

// The definition of a placed item.  An item bound to a library (its
// `library`) finds its part there only: null when that library is not
// loaded or has no such part, whatever other libraries offer.  An unbound
// item finds it as FindPart does.
const LibraryEntryStruct* FindItemPart(const LibraryList& libraries, const DrawLibItemStruct& item);

// Unlinks `library` from the list and frees it with all its definitions.
void FreeLibrary(LibraryList& libraries, LibraryStruct* library);

// The message printed when a library is on no search path.
inline constexpr const char* kLibrariesNotFoundMessage =
    "Libraries not found in search path, and ZDLLIB not set";
