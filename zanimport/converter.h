// Turning KiCad symbols into part definitions of our library format.
//
// The mapping: one library unit is 1.27/3 mm (three units to KiCad's
// 1.27 mm pin grid, so a pin on that grid lands on a whole library unit,
// that is on the editor's default 16-unit snap grid); KiCad's y grows
// upwards as our library's does, so points keep their signs.
#pragma once

#include <string>
#include <vector>

#include "zanimport/kicad_symbol.h"

// Library units per 1.27 mm.
constexpr int kUnitsPerGrid = 3;
constexpr double kGridMillimetres = 1.27;
// The largest library coordinate: times 16 it still fits in 16 bits.
constexpr int kLibraryCoordinateMax = 2047;
// Characters of a library line that every reader takes whole.
constexpr size_t kLibraryLineMax = 253;

// A length in millimetres in library units, rounded to the nearest.
int ToLibraryUnits(double millimetres);
// Whether a length in millimetres is a whole number of library units.
bool OnLibraryGrid(double millimetres);

// A KiCad pin name as our pin name: "~" (no name) stays, "~{X}" (X with a
// bar) becomes "~X", bars over part of a name are left out, a name that
// would start a comment line ("#") gets a leading blank.
std::string ImportPinName(const std::string& kicad_name);
// A pin number KiCad prints that our numbers can hold as it is: decimal
// digits without a leading zero, from 1 to 9999.
bool IsPlainPinNumber(const std::string& number);
// The pin name carrying a KiCad number that our numbers cannot hold:
// "NUMBER:NAME", or NUMBER alone for a pin without a name; a bar over the
// name goes over the whole.
std::string NumberedPinName(const std::string& number, const std::string& kicad_name);

// One part definition ready to be written.
struct ImportedPart {
  std::string name;                  // set by AssignPartNames
  std::string name_source;           // the text the name is made from: the KiCad name, "_" and a unit letter for a unit apart
  std::string prefix;                // "~" for none
  int pin_name_offset = 0;           // drawing units
  bool show_pin_numbers = true;
  int unit_count = 0;                // 0: an ordinary part
  int pins_per_unit = 0;
  std::vector<std::string> pin_names;  // the PINS lines, by our pin number
  std::vector<int> multi;              // unit_count rows of pins_per_unit numbers
  std::vector<std::string> draw;       // DRAW lines
  std::vector<int> kicad_units;        // the KiCad units it holds
  // By our pin number - 1 (as pin_names): KiCad's number ("" for a number
  // no pin has), electrical type word and name.
  std::vector<std::string> pads, pin_types, kicad_pin_names;
  std::string spice;    // the words of its "#SPICE" line; "" for none
  std::string unit_of;  // the "#UNITOF" name when the symbol became several parts
};

// What became of one symbol.
struct ImportedSymbol {
  std::string kicad_name;
  int line = 0;
  std::vector<ImportedPart> parts;  // empty when refused
  std::string refusal;              // why not, when refused
  std::string refusal_kind;         // the reason without particulars, for counting
  bool malformed = false;           // refused because the file is wrong, not because the format is small
  std::string reference, value, description, footprint, datasheet, keywords;
  std::string hidden_pins;  // KiCad numbers of hidden pins, blank-separated
  std::string pin_types;    // NUMBER:TYPE[/SHAPE] for each pin, blank-separated
  std::vector<std::string> notes;  // what was done that a user should know
  std::vector<std::pair<std::string, std::string>> fields;  // further default fields (simulation)
};

// Converts every symbol of `library`, in file order, and names the parts
// (unique, upper case, at most 15 characters).  `kind` is the file's base
// name ("Connector_Generic"), which tells parts without simulation meaning.
std::vector<ImportedSymbol> ImportSymbols(const KiLibrary& library, const std::string& kind = "");

// Gives every part of `symbols` its name: the upper-cased source when it
// fits and is free, else ShortPartName's form.
void AssignPartNames(std::vector<ImportedSymbol>& symbols);
// The shortened form of `source` (upper case): its first 11 characters, "_"
// and three characters of a hash of the whole text with `attempt`.
std::string ShortPartName(const std::string& source, int attempt);

// The library name (at most 8 characters, lower case) made from a file's
// base name: its words (split at "_", "-", "." and blanks) take characters
// in turn, one each per round, until eight are taken.
std::string LibraryNameFor(const std::string& base_name);

// The text of the library file and of its map.
std::string LibraryText(const std::vector<ImportedSymbol>& symbols, const std::string& source_file);
std::string MapText(const std::vector<ImportedSymbol>& symbols, const std::string& source_file,
                    const std::string& library_name);
