// Filled areas of a PDF page that repeat, as glyphs of a font of our own.
// A drawing repeats a few filled shapes thousands of times (a junction
// dot's polygon, an arrowhead), and a PDF writer prints every point of
// every path as two decimals: as a glyph, a shape's outline is written
// once into the font and each area of that shape is one glyph placed at
// its first point, by two whole numbers.  A fill looks the same drawn
// either way; lines stay strokes, which readers draw crisp on the pixels
// of a screen.  The glyphs stand for no text: they are shown with an
// empty text of their own, and a PDF reader finds nothing there.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "zanplot/cairo_sink.h"

class AreaGlyphs {
 public:
  // An area's points, from its first (left out: the origin) on, device units.
  static constexpr int kMostPoints = 8;
  struct Shape {
    int points = 0;
    std::array<int16_t, 2 * kMostPoints> xy{};
    bool operator==(const Shape& other) const {
      return points == other.points && xy == other.xy;
    }
  };
  // Uses before a shape is drawn as a glyph (a glyph's outline adds to
  // the file about what a dozen of its areas printed take), and the most
  // shapes a page's font holds.
  static constexpr uint32_t kLeastUses = 16;
  static constexpr size_t kMostShapes = 4096;
  // The most shapes counted (a drawing whose areas never repeat keeps
  // no more in memory).
  static constexpr size_t kMostCounted = 65536;

  AreaGlyphs();
  ~AreaGlyphs();
  AreaGlyphs(const AreaGlyphs&) = delete;
  AreaGlyphs& operator=(const AreaGlyphs&) = delete;

  // The shape of the area [first, end) of `steps` (a filled polygon: a
  // move, lines and a close, up to kMostPoints points), when it is one.
  static bool AreaOf(const CairoSink::StepList& steps, size_t first, size_t end, Shape* shape);
  // Counts a use of the shape; all are counted before any is placed.
  void Count(const Shape& shape);
  // The glyph of a shape used often enough, its first point at (x, y),
  // device units; false when the shape is filled as a path.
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
