// One copy of the waveform plotting rules: axes, ticks in engineering units,
// grid, legend, traces decimated per pixel column, cursor read-out. It draws
// through WaveCanvas, which the editor's waveform window implements on the
// toolkit's graphics and the command-line plotter on Cairo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/raw_file.h"

namespace sim {

struct WaveColour { std::uint8_t r, g, b; };

class WaveCanvas {
 public:
  virtual ~WaveCanvas() = default;
  virtual void Line(int x1, int y1, int x2, int y2, WaveColour c) = 0;
  virtual void FillRect(int x1, int y1, int x2, int y2, WaveColour c) = 0;
  // Text in the 8x8 cell font's metrics: each character advances 8 pixels;
  // (x, y) is the top left corner of the first cell.
  virtual void Text(int x, int y, const std::string& text, WaveColour c) = 0;
};

enum class WaveKind { Transient, Ac, DcSweep, Other };

struct WaveTrace {
  std::string name;          // "v(out)"
  std::vector<double> y;     // one per scale point (magnitude in dB or phase for AC)
  bool visible = true;
  std::string unit;          // "V", "A", "dB", "deg"; "" when unknown
  int pane = 0;              // 0: the upper (or only) pane; 1: the lower one (AC phase)
  int colour = -1;           // index into WaveTraceColour; -1: the trace's own position
};

struct WaveView {
  WaveKind kind = WaveKind::Other;
  std::string x_name;        // "time", "frequency"
  std::string x_unit;        // "s", "Hz", "V"
  std::vector<double> x;
  bool log_x = false;
  double x_min = 0, x_max = 0;   // shown range (zoom/pan); equal: the whole data
  std::vector<WaveTrace> traces;
  bool has_cursor = false;
  double cursor_x = 0;
  std::string caption;       // e.g. "stale: the drawing changed since this run"
};

// Builds a view of PLOT showing VECTORS (all non-scale vectors when empty,
// but for single values in a plot of several points;
// names that the plot lacks are left out, see WaveMissingVectors). A
// complex (AC) plot gives each vector two traces of one colour: its
// magnitude in dB ("db(v(out))") in the upper pane and its phase in degrees
// ("ph(v(out))") in the lower, on a logarithmic frequency axis.
WaveView MakeWaveView(const RawPlot& plot, const std::vector<std::string>& vectors);
// The names of VECTORS that PLOT does not hold.
std::vector<std::string> WaveMissingVectors(const RawPlot& plot, const std::vector<std::string>& vectors);

// The colour of trace colour index I (the legend's and the trace's).
WaveColour WaveTraceColour(int i);
// The trace's value at X, interpolated between the points around it; false
// outside the data or where a point beside X is not finite.
bool WaveValueAt(const WaveView& view, std::size_t trace, double x, double* y);
// Tick positions from LO to HI at a 1-2-5 step giving at most MAX_TICKS.
std::vector<double> WaveTicks(double lo, double hi, int max_ticks);

// Draws VIEW into the rectangle (x1,y1)-(x2,y2) of CANVAS.
void DrawWaveView(const WaveView& view, WaveCanvas& canvas, int x1, int y1, int x2, int y2);

// "1k", "10m", "100u", "2.5Meg"-style engineering text of V with unit UNIT ("s", "Hz", "V").
std::string EngineeringText(double v, const std::string& unit);
// The same with DIGITS significant digits (tick labels need more when the
// step is small beside the value).
std::string EngineeringText(double v, const std::string& unit, int digits);

}  // namespace sim

namespace sim {

// Where DrawWaveView puts the plot of a view drawn into a rectangle: the
// panes' frame, from the top of the upper pane to the bottom of the lowest
// (the panes share x1..x2), and the x range drawn across it.  Pointer
// positions map to x through it, so that a cursor drawn at the pointer
// reads the value the axis gives there.
struct WavePlotRect {
  bool valid = false;  // false: the rectangle leaves no room for a plot
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double x_lo = 0, x_hi = 1;
  bool log_x = false;
};
WavePlotRect WavePlotRectOf(const WaveView& view, int x1, int y1, int x2, int y2);
// The x value under pixel column PX of RECT (clamped to the plot's columns).
double WaveXAtColumn(const WavePlotRect& rect, int px);

}  // namespace sim
