// The picture program's DrawingSink: the shared rendering rules drawn with
// Cairo, in the layer colours of the drawing, lines and texts as vectors.
// The sink draws in device units (a quarter of a drawing unit) where a
// device point is the middle of its one-unit square, as a screen pixel is:
// a one-unit line covers one row or column of squares, and a box from
// device x1 to x2 covers the squares x1 to x2.  Texts take the cells of the
// screen's font, 8 units a character and 8 high times the size, and the
// same justification, so that layout measured through the sink is the
// editor's.
#pragma once

#include <cairo.h>

#include <string>

#include "schematic/drawing_sink.h"
#include "schematic/layers.h"

// How layers are coloured.
enum class PlotColourMode {
  kLayers,  // the layer colours on the editor's background
  kWhite,   // the layer colours on white, light ones darkened
  kMono,    // black on white
};

struct PlotRgb {
  double red = 0, green = 0, blue = 0;
};

// The colour of a graphics-layer colour number (0..15; others wrap as the
// screen wraps them).
PlotRgb PlotColourNumber(int colour);
// The background: the editor's (`editor_back`, a logical colour of its
// configuration, ActvBackColor) or white.
PlotRgb PlotBackground(PlotColourMode mode, int editor_back);
// The colour number a layer colour is drawn in on white: light colours
// give way to their dark counterparts.
int PlotColourOnWhite(int colour);

// The screen font's cell on the picture: a monospace font stretched so
// that a character is 8 device units wide and its capitals 7 high.
struct PlotFont {
  double em_x = 0, em_y = 0;  // font size per device unit of cell width and of capital height
};

// Selects the monospace font on `cr` and measures it; false when no usable
// font is found.
bool PlotMeasureFont(cairo_t* cr, PlotFont* font);

// The text as Cairo takes it (UTF-8), one character cell per byte as the
// screen draws it: a valid UTF-8 sequence is one character followed by a
// space for each further byte, a control character is a space, and any
// other byte that is not UTF-8 is U+FFFD.
std::string PlotTextUtf8(const char* text);

class CairoSink : public DrawingSink {
 public:
  // Draws on `cr` (whose matrix maps device units onto the page) with the
  // layer table's colours.  `crisp`: no antialiasing (pictures of only the
  // ink and the background colour).
  CairoSink(cairo_t* cr, const LayerTableStruct& layers, PlotColourMode mode, const PlotFont& font, bool crisp);
  ~CairoSink() override;

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Polygon(int n, const DrawPoint* points, bool fill) override;
  void Box(int x1, int y1, int x2, int y2) override;
  void Circle(int x, int y, int radius) override;
  void Arc(int x, int y, int start, int end, int radius) override;
  void SetTextStyle(int direction, int size, int hjustify, int vjustify) override;
  void Text(const char* text) override;
  // Eight units per character times the size, as on the screen.
  int TextWidth(const char* text) override;
  // Eight units times the size.
  int TextHeight(const char* text) override;
  void DeviceLine(int x1, int y1, int x2, int y2) override;
  void DrawOverbar(int x, int y, int dx, int dy, const char* text) override;
  void UseLayer(int layer, bool shown) override;

  // Strokes the line still being drawn; call before the picture is used.
  void Flush();

  static constexpr int kFontCell = 8;

 private:
  void Stroke();

  cairo_t* cr_;
  const LayerTableStruct& layers_;
  PlotColourMode mode_;
  PlotFont font_;
  int x_ = 0, y_ = 0;         // current point, device units
  // Outlines drawn since the colour was set wait in one path and are
  // stroked together (at a colour change, a fill, a text, the end): one
  // stroke per run of a colour instead of one per segment.
  bool path_open_ = false;    // the path holds outlines to stroke
  bool at_current_ = false;   // the path's current point is (x_, y_)
  int direction_ = kTextHorizontal;
  int size_ = 1;
  int hjust_ = kJustHCenter;
  int vjust_ = kJustVCenter;
};
