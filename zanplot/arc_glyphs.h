// Arcs of a PDF page as glyphs of a font of our own.  A PDF writer prints
// every point of every path, and a drawing repeats a few arcs (the circles
// of pins, the arcs of gates) thousands of times: as a glyph, an arc's
// outline is written once into the font and each arc is one glyph placed
// at its centre, a tenth of the cost of its stroke.  A glyph is the filled
// outline of the arc stroked one unit wide with square ends (a stroke in a
// glyph would take the stroking colour, which some readers leave
// unset for text); an arc's glyph number holds its radius and angles, so
// the font needs no table.  The glyphs stand for no text: they are shown
// with an empty text of their own, and a PDF reader finds nothing there.
#pragma once

#include <cairo.h>

#include <vector>

// The fonts of shapes a PDF page repeats (arcs here, filled areas in
// area_glyphs.h): a user font face that draws each glyph with `render`,
// whose glyphs have no advance and no height, so that Cairo bounds each
// by its own box (with the font's measures it would clip them to a unit
// round their origins).
cairo_font_face_t* ShapeFontFace(cairo_user_scaled_font_render_glyph_func_t render);
// Shows glyphs of such a face on `cr`, whose matrix maps device units, in
// its source, as one cluster of no text: a PDF reader finds nothing there.
// The context's font and path are as they were after.
void ShowShapeGlyphs(cairo_t* cr, cairo_font_face_t* face, const std::vector<cairo_glyph_t>& glyphs);

class ArcGlyphs {
 public:
  ArcGlyphs();
  ~ArcGlyphs();
  ArcGlyphs(const ArcGlyphs&) = delete;
  ArcGlyphs& operator=(const ArcGlyphs&) = delete;

  // Whether an arc of `radius` device units is drawn as a glyph (one of
  // less than a line's width has no inside to its outline).
  static bool Takes(int radius) { return radius >= 1; }
  // The glyph of the arc of `radius` from `start` to `end` degrees (as a
  // path step holds them: the start in 0..359, the end at most two turns
  // on) centred on (x, y), device units.
  static cairo_glyph_t Place(int radius, int start, int end, double x, double y);
  // The arc (radius, start and end degrees) of a glyph number.
  static void Arc(unsigned long glyph, int* radius, int* start, int* end);

  // Shows the glyphs on `cr`, whose matrix maps device units, in its
  // source; the context's font and path are as they were after.
  void Show(cairo_t* cr, const std::vector<cairo_glyph_t>& glyphs);

 private:
  cairo_font_face_t* face_ = nullptr;
};
