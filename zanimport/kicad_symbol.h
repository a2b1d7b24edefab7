// KiCad 6 symbols as read from a ".kicad_sym" file, in KiCad's own terms:
// millimetres, y upwards, angles in degrees counter-clockwise.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "zanimport/sexpr.h"

// The highest unit and body style number a symbol may have.
constexpr int kUnitMax = 1000;

struct KiPoint {
  double x = 0, y = 0;
};

struct KiPin {
  KiPoint at;          // the connection point
  int angle = 0;       // from the connection point towards the body: 0, 90, 180 or 270
  double length = 0;
  std::string type;    // electrical type: input, output, passive, power_in, ...
  std::string shape;   // line, inverted, clock, ...
  std::string name;    // as KiCad writes it: "~" no name, "~{X}" X with a bar
  std::string number;  // as printed on the symbol
  bool hidden = false;
  int line = 0;
};

struct KiGraphic {
  enum Kind { kRectangle, kPolyline, kCircle, kArc, kText };
  Kind kind = kPolyline;
  std::vector<KiPoint> points;  // rectangle: two corners; polyline: all; circle: centre; arc: start, mid, end
  double radius = 0;            // circle
  bool filled = false;          // filled with the outline's colour (KiCad "outline" fill)
  std::string text;             // text
  double angle = 0;             // text, degrees
  int line = 0;
};

// The drawing of one unit in one body style; unit 0 and style 0 are shared.
struct KiUnitDrawing {
  int unit = 0;
  int style = 0;
  std::vector<KiGraphic> graphics;
  std::vector<KiPin> pins;
};

struct KiSymbol {
  std::string name;
  std::string extends;  // the parent's name, or empty
  int line = 0;
  std::map<std::string, std::string> properties;  // Reference, Value, Footprint, Datasheet, ki_description, ...
  bool power = false;
  bool pin_numbers_hidden = false;
  bool pin_names_hidden = false;
  double pin_name_offset = 0.508;
  std::vector<KiUnitDrawing> drawings;
  std::string error;  // why it could not be read ("line N: ..."); empty when it was
};

struct KiLibrary {
  std::vector<KiSymbol> symbols;  // in file order
  std::string error;              // a fault of the file itself ("line N: ..."); the symbols before it were read
};

// Reads a whole ".kicad_sym" file.  Symbols that cannot be read carry their
// error; words that KiCad added after this reader was written are skipped.
KiLibrary ReadKicadLibrary(std::FILE* in, const SexprLimits& limits = {});

// Fills `symbol` from one "(symbol ...)" list of `tree`.
void ReadKicadSymbol(const SexprTree& tree, uint32_t list, KiSymbol* symbol);
