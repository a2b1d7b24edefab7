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
  // Text in the 8x8 cell font's metrics: each character advances 8 pixels.
  virtual void Text(int x, int y, const std::string& text, WaveColour c) = 0;
};

enum class WaveKind { Transient, Ac, DcSweep, Other };

struct WaveTrace {
  std::string name;          // "v(out)"
  std::vector<double> y;     // one per scale point (magnitude in dB or phase for AC)
  bool visible = true;
};

struct WaveView {
  WaveKind kind = WaveKind::Other;
  std::string x_name;        // "time", "frequency"
  std::vector<double> x;
  bool log_x = false;
  double x_min = 0, x_max = 0;   // shown range (zoom/pan); equal: the whole data
  std::vector<WaveTrace> traces;
  bool has_cursor = false;
  double cursor_x = 0;
  std::string caption;       // e.g. "stale: the drawing changed since this run"
};

// Builds a view of PLOT showing VECTORS (all non-scale vectors when empty).
// AC plots give magnitude in dB and phase in degrees as separate traces.
WaveView MakeWaveView(const RawPlot& plot, const std::vector<std::string>& vectors);

// Draws VIEW into the rectangle (x1,y1)-(x2,y2) of CANVAS.
void DrawWaveView(const WaveView& view, WaveCanvas& canvas, int x1, int y1, int x2, int y2);

// "1k", "10m", "100u", "2.5Meg"-style engineering text of V with unit UNIT ("s", "Hz", "V").
std::string EngineeringText(double v, const std::string& unit);

}  // namespace sim
