// The circuit a drawing describes, as the net list formats for other
// programs (SPICE, KiCad, a bill of materials) need it: parts by their
// references with their fields, and nets with names.
//
// Built on the classic net list's nets (FindNets), then:
//  - a text on the NetNam layer whose anchor lies on a polyline (within the
//    snap step) names that polyline's net;
//  - a supply symbol (VCC, VDD, VEE, VSS, a part whose reference begins
//    with "#PWR") names the net of its pins after its value (its chip name
//    when it has none); a ground symbol (GND, GNDA, GNDD, EARTH) does too
//    and makes the net a ground;
//  - nets that share any name are one net: a net named both A and B joins
//    every net named A and every net named B;
//  - of two names on one net the first in drawing order is kept, with a
//    warning naming both;
//  - a net named "GND" or "0", or joined to a ground symbol, is a ground.
// The classic net list is none of this business: it keeps its own nets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "schematic/netlist.h"

// One pin of a part on a net.
struct CircuitNodeStruct {
  int part = 0;          // index into CircuitStruct::parts
  int number = 0;        // pin number (from 1, in its definition's PINS order)
  std::string pin_name;  // pin name, may be empty
  std::string pad;       // the pin's own number ("A1", "0", "K"); the pin number as text when none is given
};

// One pin of a part: the definition that has it, its number there, its own
// (pad) number and its net.
struct CircuitPinStruct {
  const LibraryEntryStruct* entry = nullptr;
  int number = 0;
  std::string pad;  // as CircuitNodeStruct::pad
  int net = -1;     // index into CircuitStruct::nets; -1 none
};

struct CircuitNetStruct {
  std::string name;    // the net's name; "N%06d" (its classic number) when it has none
  bool named = false;  // named by a text or a symbol
  bool ground = false;
  std::vector<CircuitNodeStruct> nodes;  // sorted by part, then pin number; empty when left out (CircuitNodes)
};

// One part: every placed item that carries its reference and is a unit of
// it (the units of a multi-unit chip, or the definitions that name one
// part with "#UNITOF", share one).  An item whose reference another part
// has already, and that is no other unit of it, is a part of its own
// marked `duplicate`.
struct CircuitPartStruct {
  std::string reference;  // the part name, without a " (n)" unit suffix; may be empty
  const DrawLibItemStruct* item = nullptr;    // its first item in drawing order
  const LibraryEntryStruct* entry = nullptr;  // its definition, or null
  std::string library;                        // the library that defines it, or empty
  bool power = false;   // a supply, ground or flag symbol: no real part
  bool ground = false;  // a ground symbol
  bool duplicate = false;  // its reference belongs to an earlier part
  bool split = false;      // its items come from several definitions ("#UNITOF")
  // net (index into CircuitStruct::nets) of each pin number of `entry`; -1 none;
  // empty when left out (CircuitNodes)
  std::vector<std::pair<int, int>> pin_nets;  // (pin number, net), sorted by pin number
  // Every pin of every item, each once (by definition and number), sorted
  // by definition, then number.
  std::vector<CircuitPinStruct> pins;
  // The instance of a design it is in, as KiCad's sheet paths name it
  // ("/ch1/"); empty for a part of a drawing without sheets ("/").
  std::string sheet_path;
};

// One name given to a net, by a NetNam text or by a supply or ground symbol.
struct CircuitNamingStruct {
  const DrawGenericStruct* object = nullptr;  // the text, or the symbol's lib item
  PlacedPoint at;                             // the text's anchor, or the end of the symbol's pin
  std::string name;
  bool by_text = false;  // a NetNam text (not a symbol)
  // The nets it names, joined by wires and pins only (before nets of one
  // name are joined): equal numbers are one net.
  int group = 0;
  PlacedPoint group_at;  // a point of that net: the first point of its first polyline
};

struct CircuitStruct {
  std::vector<CircuitPartStruct> parts;  // in order of their first item
  std::vector<CircuitNetStruct> nets;    // nets with at least one pin, in the classic order
  std::vector<std::string> warnings;     // duplicate references, names in conflict
  std::vector<CircuitNamingStruct> namings;  // every name given, in drawing order
  std::vector<int> part_of_item;  // the part (index into parts) of each item of the net graph
  std::vector<int> net_of_pin;    // the net (index into nets) of each pin of the net graph; -1 none
  // Of each net of the net graph, the first net of those that pins and
  // names join it to: equal numbers are one net, with pins or without.
  std::vector<int> net_group;
};

// The reference in a part name: the name without the " (n)" that a unit
// of a multi-unit chip may carry.
std::string PartReference(const std::string& part_name);

// True for the chip names of ground symbols (GND, GNDA, GNDD, EARTH).
bool IsGroundChip(const std::string& chip_name);

// Whether a circuit lists the nodes of its nets (CircuitNetStruct::nodes)
// and the net of each pin number of a part (CircuitPartStruct::pin_nets).
// The net list formats print them; a comparison of two circuits goes by
// each part's pins alone and leaves both empty, since the nodes are the
// largest thing a circuit of many parts holds.
enum class CircuitNodes { kListed, kLeftOut };

// The circuit of a drawing.
CircuitStruct BuildCircuit(const DrawGenericStruct* objects, const LibraryList& libraries, int snap,
                           const NetListHooks& hooks = {}, CircuitNodes nodes = CircuitNodes::kListed);
// The same on the drawing's nets already found.
CircuitStruct BuildCircuit(const NetGraphStruct& graph, const DrawGenericStruct* objects,
                           const LibraryList& libraries, int snap, CircuitNodes nodes = CircuitNodes::kListed);

// Natural order of references: digit runs compare by value, so R2 comes
// before R10, and letters regardless of case (r2 before R10); texts equal
// but for case fall back to their bytes.
bool NaturalLess(const std::string& a, const std::string& b);

// A text whose byte order (unsigned, a shorter text first when it begins
// the other) is the natural order of `text`, but for the last resort:
// texts whose keys are equal compare by their own bytes.  Sorting many
// references by their keys spares the walk through both texts that every
// comparison in natural order takes.
std::string NaturalKey(std::string_view text);

// NaturalLess of two texts through their keys.
inline bool NaturalKeyLess(const std::string& key_a, const std::string& a, const std::string& key_b,
                           const std::string& b) {
  const int c = key_a.compare(key_b);
  return c != 0 ? c < 0 : a < b;
}
