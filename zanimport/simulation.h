// What a converted part is to a SPICE deck: its element letter and node
// order ("#SPICE" line), from KiCad's simulation properties when the symbol
// has them, else from its library, reference and pin names.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

// One pin of a converted part.
struct SimulationPin {
  int number = 0;     // ours, from 1
  std::string pad;    // KiCad's number
  std::string name;   // KiCad's name
};

// What the rules look at.
struct SimulationSubject {
  std::string library;    // the KiCad file's base name ("Connector_Generic")
  std::string reference;  // KiCad's reference prefix ("Q", "#FLG")
  std::string text;       // the symbol's and its parents' names, description and keywords
  bool power = false;     // a KiCad power symbol
  bool whole = true;      // one definition of one unit: node orders may be given
  std::map<std::string, std::string> properties;  // the symbol's, over its parents'
  std::vector<SimulationPin> pins;                // every pin of the part
};

// The words after "#SPICE" for `subject` ("-", "D 2 1", "V"), or "" when
// nothing is known.
std::string SpiceWords(const SimulationSubject& subject);

// KiCad's simulation properties that become default fields, in name order:
// Spice_* and Sim.*, but for the node orders (Spice_Node_Sequence, Sim.Pins)
// that SpiceWords turns into our pin numbers.
std::vector<std::pair<std::string, std::string>> SimulationFields(
    const std::map<std::string, std::string>& properties);
