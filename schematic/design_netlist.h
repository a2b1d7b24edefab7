// The circuit of a whole design and its net lists.  Each distinct drawing's
// nets are found once; the instances then join them:
//  - a net name joins only within its instance, as in a drawing alone;
//  - a global name (a net name marked global) and the names of supply and
//    ground symbols join every net of that name in the design;
//  - a sheet pin joins the parent's net at the pin (a wire of the parent
//    under the pin's point) to the child's net at the port of that name.
// Every instance's parts are parts of the circuit, with the references
// their instance gives them.  Nets are named after a global name, else
// after the name nearest the top, with its instance's path ("/ch2/OUT",
// "/IN" for one of the top).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "schematic/circuit.h"
#include "schematic/design.h"
#include "schematic/netlist.h"
#include "schematic/netlist_formats.h"

// The nets of one distinct drawing of a design, found once for all its
// instances.
struct DrawingNets {
  NetGraphStruct graph;
  CircuitStruct circuit;
  std::vector<int> graph_net_of_circuit_net;  // a net of the graph for each net of the circuit
  // The graph net under each pin of each sheet, -1 where no wire is.
  std::unordered_map<const DrawSheetStruct*, std::vector<int>> sheet_pin_nets;
  std::map<std::string, int> port_nets;  // each port name's graph net (the first port of a name)
  std::vector<std::string> port_names;   // in natural order, each once
};

// The nets of every drawing that an instance uses (null for the others),
// by the design's drawing index.
std::vector<std::unique_ptr<DrawingNets>> FindDesignNets(const DesignStruct& design, const LibraryList& libraries,
                                                         int snap, const NetListHooks& hooks = {});

// The graph net of a wire under `p` (less than `snap` off it), or -1.
int NetAt(const NetGraphStruct& graph, PlacedPoint p, int snap);

// True for a name that joins across the design: a global net name, or a
// supply or ground symbol's.
bool IsGlobalNaming(const CircuitNamingStruct& naming);

struct DesignCircuitStruct {
  CircuitStruct circuit;           // parts of every instance, nets of the whole design
  std::vector<int> part_instance;  // the instance (index into the design's) of each part
};

// The circuit of a design.  `hooks.missing_part` is called once for each
// chip name that no library defines.
DesignCircuitStruct BuildDesignCircuit(const DesignStruct& design, const LibraryList& libraries, int snap,
                                       const NetListHooks& hooks = {});

// A net list of the whole design: KiCad's and the bill of materials from
// the design's circuit; SPICE as a deck with each child drawing once as a
// subcircuit (its ports in order of their names), or, when `flat`, as one
// deck of every instance's elements.  The classic format is the top
// drawing's own.
NetListProduct BuildDesignNetList(NetListFormat format, const DesignStruct& design, const LibraryList& libraries,
                                  int snap, const std::string& source, bool flat, const NetListHooks& hooks = {});
