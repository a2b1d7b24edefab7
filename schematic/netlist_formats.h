// Net lists for other programs, from the circuit of a drawing: a SPICE
// deck (ngspice), the S-expression net list of KiCad's board editor, and a
// bill of materials as CSV.  Each writer returns its text with the
// warnings the user should see.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "schematic/circuit.h"

enum class NetListFormat {
  kZandel,  // the classic net list
  kSpice,
  kKicad,
  kBom,
};

// "zandel", "spice", "kicad" or "bom"; false for any other name.
bool ParseNetListFormat(std::string_view name, NetListFormat* format);

// The names of the formats, in the order above.
const std::vector<std::string>& NetListFormatNames();

// The extension a file of the format gets: ".NET", ".cir", ".net", ".csv".
const char* NetListFormatExtension(NetListFormat format);

struct NetListProduct {
  std::string text;
  std::vector<std::string> warnings;  // each one line, without "Warning: "
  // SPICE: a part had no value ("?" was written), or a diode, transistor
  // or subcircuit names a model that the deck neither defines nor includes.
  bool incomplete = false;
};

// The field that orders an element's nodes by pin number ("2 1" or "2,1").
constexpr const char* kSpiceNodeSequenceField = "Spice_Node_Sequence";
// A model name written after the value.
constexpr const char* kSpiceModelField = "Spice_Model";

// A SPICE deck: a title line, one element line per part whose reference
// begins with a SPICE letter, comment lines for the parts left out, the
// Notes texts that begin with "." (and, in a ".control" .. ".endc" block,
// those that begin with a letter) as the sheet shows them, top to bottom
// and left to right, then ".end".
NetListProduct WriteSpiceNetList(const CircuitStruct& circuit, const DrawGenericStruct* objects,
                                 const std::string& title);

// KiCad's S-expression net list, version "E".
NetListProduct WriteKicadNetList(const CircuitStruct& circuit, const std::string& source);

// CSV (RFC 4180): one row per group of parts of one chip, value and footprint.
NetListProduct WriteBomNetList(const CircuitStruct& circuit);

// The net list of a drawing in `format`; `source` names the drawing.
NetListProduct BuildNetListAs(NetListFormat format, const DrawGenericStruct* objects,
                              const LibraryList& libraries, int snap, const std::string& source,
                              const NetListHooks& hooks = {});
