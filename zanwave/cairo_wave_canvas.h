// The waveform canvas on Cairo, with the suite's text font: what zanwave
// draws its pictures with.
#pragma once

#include <cairo.h>

#include <string>

#include "sim/wave_plot.h"
#include "zanplot/cairo_sink.h"

class CairoWaveCanvas : public sim::WaveCanvas {
 public:
  // Draws on CR (not owned) with FONT, loaded. Lines may wait to be drawn
  // until the canvas goes or draws something else.
  CairoWaveCanvas(cairo_t* cr, PlotFont& font);
  ~CairoWaveCanvas() override;
  CairoWaveCanvas(const CairoWaveCanvas&) = delete;
  CairoWaveCanvas& operator=(const CairoWaveCanvas&) = delete;

  void Line(int x1, int y1, int x2, int y2, sim::WaveColour c) override;
  void FillRect(int x1, int y1, int x2, int y2, sim::WaveColour c) override;
  void Text(int x, int y, const std::string& text, sim::WaveColour c) override;

 private:
  void Flush();                     // fills the lines gathered
  void UseColour(sim::WaveColour c);  // flushes the lines of another colour

  cairo_t* cr_;
  bool pending_ = false;
  sim::WaveColour pending_colour_{0, 0, 0};
  PlotFont& font_;
  cairo_scaled_font_t* scaled_ = nullptr;
};
