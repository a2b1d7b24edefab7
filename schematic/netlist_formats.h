// Net lists for other programs, from the circuit of a drawing: a SPICE
// deck (ngspice), the S-expression net list of KiCad's board editor, and a
// bill of materials as CSV.  Each writer returns its text with the
// warnings the user should see.
#pragma once

#include <string>
#include <string_view>
#include <utility>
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
  // SPICE: a part had no value ("?" was written), its nodes do not fit its
  // element, a diode, transistor or subcircuit names a model that the deck
  // neither defines nor includes, or a part was left out for its
  // duplicate reference.  Bill of materials: a reference is on two parts.
  bool incomplete = false;
};

// The field that orders an element's nodes by pin number ("2 1" or "2,1").
constexpr const char* kSpiceNodeSequenceField = "Spice_Node_Sequence";
// A model name written after the value; in place of the value for
// voltage and current sources (sin(0 1 1k)).
constexpr const char* kSpiceModelField = "Spice_Model";
// Leaves a part out of the deck when it says yes (y, yes, 1, true, in any
// case), keeps it when it says no (n, no, 0, false), even when its
// definition leaves it out.
constexpr const char* kSimExcludeField = "Sim.Exclude";
// KiCad's own flags, read as they come: "N" and "0" leave the part out.
constexpr const char* kSpiceNetlistEnabledField = "Spice_Netlist_Enabled";
constexpr const char* kSimEnableField = "Sim.Enable";

// A SPICE deck: a title line, one element line per part whose definition
// gives an element letter or whose reference begins with one, its nodes in
// the order of the item's Spice_Node_Sequence, else of its definition,
// else by pin number; comment lines for the parts left out; the Notes
// texts that begin with "." (and, in a ".control" .. ".endc" block, those
// that begin with a letter; from ".subckt" to ".ends", all) as the sheet
// shows them, top to bottom and left to right, then ".end".
NetListProduct WriteSpiceNetList(const CircuitStruct& circuit, const DrawGenericStruct* objects,
                                 const std::string& title);
// The same with the notes of several drawings, each drawing's after the
// one's before it (a design's drawings, the top first).
NetListProduct WriteSpiceNetList(const CircuitStruct& circuit, const std::vector<const DrawGenericStruct*>& drawings,
                                 const std::string& title);

// The parts of a deck that need a model: (reference, model name).
using SpiceModelsNeeded = std::vector<std::pair<std::string, std::string>>;
// The pieces of a deck, for decks made of several circuits: the node name
// of each net of a circuit (ground 0, others of letters, digits and "_",
// unique without regard to case); a name as a node's word; the element
// lines of a circuit with the given node name of each net; the directives
// of the drawings' notes; the warnings about models that none defines.
std::vector<std::string> SpiceNodeNames(const CircuitStruct& circuit);
std::string SpiceNodeWord(const std::string& name);
void AppendSpiceElements(const CircuitStruct& circuit, const std::vector<std::string>& node_names,
                         NetListProduct& product, SpiceModelsNeeded& models);
std::string SpiceDirectives(const std::vector<const DrawGenericStruct*>& drawings, NetListProduct& product);
void CheckSpiceModels(const SpiceModelsNeeded& models, const std::string& directives, NetListProduct& product);

// The name of the part's element in the SPICE deck ("V1", "MQ1"), or empty
// when the part has none (no reference, a supply or ground, no letter).
std::string SpiceElementName(const CircuitPartStruct& part);

// KiCad's S-expression net list, version "E".
NetListProduct WriteKicadNetList(const CircuitStruct& circuit, const std::string& source);

// CSV (RFC 4180): one row per group of parts of one chip whose fields are
// all equal; a cell that a spreadsheet would take for a formula begins
// with an apostrophe.
NetListProduct WriteBomNetList(const CircuitStruct& circuit);

// The net list of a drawing in `format`; `source` names the drawing.
NetListProduct BuildNetListAs(NetListFormat format, const DrawGenericStruct* objects,
                              const LibraryList& libraries, int snap, const std::string& source,
                              const NetListHooks& hooks = {});
