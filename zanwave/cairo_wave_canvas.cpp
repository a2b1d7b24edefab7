#include "zanwave/cairo_wave_canvas.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

void SetColour(cairo_t* cr, sim::WaveColour c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

}  // namespace

CairoWaveCanvas::CairoWaveCanvas(cairo_t* cr, PlotFont& font) : cr_(cr), font_(font) {
  const cairo_matrix_t matrix = font_.Matrix(1, false);
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  scaled_ = cairo_scaled_font_create(font_.face(), &matrix, &identity, font_.options());
  cairo_set_line_width(cr_, 1);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
}

CairoWaveCanvas::~CairoWaveCanvas() {
  Flush();
  if (scaled_) cairo_scaled_font_destroy(scaled_);
}

// Lines along a row or a column (a trace's columns, the grid, the frame)
// are whole pixels: such lines in a row of one colour are gathered as
// rectangles into one path and filled together, which Cairo does far
// faster than a stroke each. Slanted lines are stroked at once.
void CairoWaveCanvas::Flush() {
  if (!pending_) return;
  cairo_fill(cr_);
  pending_ = false;
}

void CairoWaveCanvas::UseColour(sim::WaveColour c) {
  if (pending_ && (c.r != pending_colour_.r || c.g != pending_colour_.g || c.b != pending_colour_.b)) Flush();
  if (!pending_) SetColour(cr_, c);
  pending_colour_ = c;
}

// Pixel centres: a line of width 1 through them, with square ends, covers
// whole pixels, from the first point's to the last's.
void CairoWaveCanvas::Line(int x1, int y1, int x2, int y2, sim::WaveColour c) {
  UseColour(c);
  if (x1 == x2 || y1 == y2) {
    cairo_rectangle(cr_, std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
    pending_ = true;
    return;
  }
  // The path of gathered rectangles must not take the line into it.
  Flush();
  cairo_move_to(cr_, x1 + 0.5, y1 + 0.5);
  cairo_line_to(cr_, x2 + 0.5, y2 + 0.5);
  cairo_stroke(cr_);
}

void CairoWaveCanvas::FillRect(int x1, int y1, int x2, int y2, sim::WaveColour c) {
  Flush();
  SetColour(cr_, c);
  cairo_rectangle(cr_, x1, y1, x2 - x1 + 1, y2 - y1 + 1);
  cairo_fill(cr_);
}

// One glyph per 8-pixel cell; the capitals, 7 high, sit on the cell's
// seventh row.
void CairoWaveCanvas::Text(int x, int y, const std::string& text, sim::WaveColour c) {
  const std::string utf8 = PlotTextUtf8(text.c_str());
  std::vector<cairo_glyph_t> glyphs;
  double pen = x;
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    unsigned code = lead;
    std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    if (length > 1 && i + length <= utf8.size()) {
      code = lead & (0x7f >> length);
      for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
    } else {
      length = 1;
    }
    glyphs.push_back({font_.Glyph(code), pen, y + 7.0});
    pen += 8;
    i += length;
  }
  if (glyphs.empty()) return;
  Flush();
  SetColour(cr_, c);
  cairo_set_scaled_font(cr_, scaled_);
  cairo_show_glyphs(cr_, glyphs.data(), static_cast<int>(glyphs.size()));
}
