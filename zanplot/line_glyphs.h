// Lines of a PDF page that repeat, as glyphs of a font of our own.  A
// drawing repeats a few shapes of lines thousands of times (the outline
// of a gate, a pin, a resistor's body), and a PDF writer prints every
// point of every path as two decimals: as a glyph, a shape's outline is
// written once into the font and each line of that shape is one glyph
// placed at its first point, by two whole numbers.  Only lines whose
// segments all run along rows and columns, the same way or at right
// angles, become glyphs: their stroke (one unit wide, square ends, mitred
// corners) is exactly the union of each segment's box widened by half a
// unit all round, and the glyph is that union filled.  The glyphs stand
// for no text: they are shown with an empty text of their own, and a PDF
// reader finds nothing there.  Filled areas that repeat (a junction
// dot's polygon, an arrowhead) are glyphs too: the polygon filled.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "zanplot/cairo_sink.h"

class LineGlyphs {
 public:
  // A line's points, from its first (left out: the origin) on, device units.
  static constexpr int kMostPoints = 8;
  struct Shape {
    int points = 0;
    bool area = false;  // the polygon filled, not the line stroked
    std::array<int16_t, 2 * kMostPoints> xy{};
    bool operator==(const Shape& other) const {
      return points == other.points && area == other.area && xy == other.xy;
    }
  };
  // Uses before a shape is drawn as a glyph (a glyph's outline adds to
  // the file about what a dozen of its lines printed take), and the most
  // shapes a page's font holds.
  static constexpr uint32_t kLeastUses = 16;
  static constexpr size_t kMostShapes = 4096;
  // The most shapes counted (a drawing whose lines never repeat keeps
  // no more in memory).
  static constexpr size_t kMostCounted = 65536;

  LineGlyphs();
  ~LineGlyphs();
  LineGlyphs(const LineGlyphs&) = delete;
  LineGlyphs& operator=(const LineGlyphs&) = delete;

  // The shape of the subpath [first, end) of `steps`, when it is one a
  // glyph may draw: a move and 1 to kMostPoints - 1 lines, each along a row
  // or a column, of some length, none back along the one before.
  static bool ShapeOf(const CairoSink::StepList& steps, size_t first, size_t end, Shape* shape);
  // The shape of the area [first, end) of `steps` (a filled polygon: a
  // move, lines and a close, up to kMostPoints points), when it is one.
  static bool AreaOf(const CairoSink::StepList& steps, size_t first, size_t end, Shape* shape);
  // Counts a use of the shape; all are counted before any is placed.
  void Count(const Shape& shape);
  // The glyph of a shape used often enough, its first point at (x, y),
  // device units; false when the shape is stroked as a path.
  bool Place(const Shape& shape, double x, double y, cairo_glyph_t* glyph);

  // Shows the glyphs on `cr`, whose matrix maps device units, in its
  // source; the context's font and path are as they were after.
  void Show(cairo_t* cr, const std::vector<cairo_glyph_t>& glyphs);

 private:
  struct Hash {
    size_t operator()(const Shape& shape) const;
  };
  struct Uses {
    uint32_t count = 0;
    int32_t glyph = -1;  // -1: none yet
  };
  std::unordered_map<Shape, Uses, Hash> uses_;
  // The font's glyphs, owned by the font face, which Cairo may keep after
  // this object is gone (the outlines are written when the document ends).
  std::vector<Shape>* glyphs_ = nullptr;
  cairo_font_face_t* face_ = nullptr;
};
