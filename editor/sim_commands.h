// Simulation from the editor: the Simulate command runs ngspice on the
// active drawing's SPICE deck; its results show in the waveform window and,
// for an operating point, as labels beside the drawing's wires.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "editor/menus.h"
#include "kelp/events.h"
#include "schematic/drawing.h"
#include "schematic/library.h"

// Real seconds a headless session (virtual time) gives a run before the
// script's next line is read: scripts wait for short runs, and a script
// stops one that never ends with Esc after this.
constexpr double kScriptRunPatience = 5.0;
// Lines of ngspice's log the log window keeps.
constexpr int kSimLogLinesMax = 2000;

// File menu: writes the deck, runs ngspice, shows progress (Esc or the abort
// button stops it), then the results.
CommandResult Simulate();
// File menu: the last run's log in a scrollable text window (again: closes it).
CommandResult SimulationLog();
// File menu: closes the waveform window, or shows the last results again.
CommandResult WaveWindow();
// Draw menu: picks a wire (its net's voltage) or a two-pin part (its
// current, where the deck gives one) and adds it to the waveform window
// and to the drawing's probes.
CommandResult ProbeNet();
// Display menu: the operating point's labels: voltages, voltages and the
// parts' currents, none, in turn.
CommandResult ShowOpPoint();

// The phases of the last Simulate, in milliseconds of the clock: the
// editor's own (the deck, starting ngspice, reading the results up to the
// first plot or the labels) and the run, from the start until the editor
// saw it end.  `complete`: the results were shown.
struct SimulateTimings {
  double deck_ms = 0, start_ms = 0, run_ms = 0, results_ms = 0;
  bool complete = false;
};
const SimulateTimings& LastSimulateTimings();

// A value as a label shows it: six significant digits and the unit ("7.5V").
std::string OpValueText(double value, const char* unit);

// One label of the operating point, at a drawing point.
struct OpLabel {
  int x = 0, y = 0;
  std::string text;
  bool current = false;  // a part's current (shown only when asked)
};
// The labels of a drawing for the operating point `values` (vector names as
// ngspice writes them, in lower case: "v(mid)", "i(v1)"): one per net
// that has a wire, beside its first wire, and one per part whose current
// the values hold.  The nets' node names are those of the SPICE deck.
std::vector<OpLabel> OpPointLabels(const DrawGenericStruct* objects, const LibraryList& libraries, int snap,
                                   const std::map<std::string, double>& values);
// The vector that holds the voltage of the net of polyline `picked`, or
// empty when the net has no node in the deck.
std::string NetProbeName(const DrawGenericStruct* objects, const LibraryList& libraries, int snap,
                         const DrawGenericStruct* picked);

// The vector that holds the current of part `picked` ("i(v1)"), or empty
// with the reason in *refusal: only a voltage source's current is in the
// results (another two-pin part needs a 0 V source in series).
std::string PartProbeName(const DrawGenericStruct* objects, const LibraryList& libraries, int snap,
                          const DrawGenericStruct* picked, std::string* refusal);
// The part whose anchor lies nearest to (x, y), closer than the snap step;
// null when none.
const DrawGenericStruct* PartAnchoredAt(const DrawGenericStruct* objects, int x, int y, int snap);

// Draws the operating point's labels over drawing window `d` (its redraw
// calls it, with the window's view installed).
void SimDrawOverlay(const DrawingWindowStruct& d);
// The main loop hands each event to the waveform window: pointer moves
// move its cursor, digits 1..9 over it toggle traces.  `by_key`: the event
// came from a key; (old_x, old_y) the cursor before it.
void SimMainLoopEvent(int code, bool by_key, int old_x, int old_y);
// The wheel: over the waveform window zoom (Shift: pan) on x; elsewhere the
// drawings' own handler.
void SimWheel(const WheelTurnStruct& turn, int window);
