#include "zanplot/arc_glyphs.h"

#include <cmath>

namespace {

// Glyph numbers: radius << kRadiusShift | start << kStartShift | end.
constexpr int kStartShift = 11;   // the end takes 0..1079 degrees
constexpr int kRadiusShift = 20;  // the start takes 0..359
constexpr unsigned long kEndMask = (1ul << kStartShift) - 1;
constexpr unsigned long kStartMask = (1ul << (kRadiusShift - kStartShift)) - 1;
// A radius up to 32767 units above the angles' 20 bits.
static_assert(sizeof(unsigned long) * 8 >= kRadiusShift + 15);
// Half the width of a line, device units.
constexpr double kHalfWidth = 0.5;

// Draws the outline of the glyph's arc in font units (device units, the
// arc's centre at the origin): the outer edge along the arc, the square end,
// the inner edge back, the square start.  The nonzero rule fills an arc of
// more than a turn once.
cairo_status_t RenderArc(cairo_scaled_font_t*, unsigned long glyph, cairo_t* cr, cairo_text_extents_t* extents) {
  int radius = 0, start = 0, end = 0;
  ArcGlyphs::Arc(glyph, &radius, &start, &end);
  const double from = start * M_PI / 180, to = end * M_PI / 180;
  const double outer = radius + kHalfWidth, inner = radius - kHalfWidth;
  // A point at `r` along the angle `a`, moved `along` the way the arc runs.
  auto at = [cr](double r, double a, double along) {
    cairo_line_to(cr, r * std::cos(a) - along * std::sin(a), r * std::sin(a) + along * std::cos(a));
  };
  cairo_new_path(cr);
  at(outer, from, -kHalfWidth);
  cairo_arc(cr, 0, 0, outer, from, to);
  at(outer, to, kHalfWidth);
  at(inner, to, kHalfWidth);
  cairo_arc_negative(cr, 0, 0, inner, to, from);
  at(inner, from, -kHalfWidth);
  cairo_close_path(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
  // No advance.  The box is the whole circle round the outer edge, its
  // square ends and a unit to spare (a reader clips the glyph to it).
  const double reach = outer + 2 * kHalfWidth + 1;
  *extents = cairo_text_extents_t{-reach, -reach, 2 * reach, 2 * reach, 0, 0};
  return CAIRO_STATUS_SUCCESS;
}

// The font's measures: no advance and no height.
cairo_status_t MeasureFont(cairo_scaled_font_t*, cairo_t*, cairo_font_extents_t* extents) {
  *extents = cairo_font_extents_t{0, 0, 0, 0, 0};
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

cairo_font_face_t* ShapeFontFace(cairo_user_scaled_font_render_glyph_func_t render) {
  cairo_font_face_t* face = cairo_user_font_face_create();
  cairo_user_font_face_set_init_func(face, MeasureFont);
  cairo_user_font_face_set_render_glyph_func(face, render);
  return face;
}

void ShowShapeGlyphs(cairo_t* cr, cairo_font_face_t* face, const std::vector<cairo_glyph_t>& glyphs) {
  if (glyphs.empty()) return;
  // One cluster of no characters: all the glyphs stand for nothing at once.
  const cairo_text_cluster_t cluster{0, static_cast<int>(glyphs.size())};
  cairo_save(cr);
  cairo_set_font_face(cr, face);
  cairo_matrix_t units;
  cairo_matrix_init_identity(&units);
  cairo_set_font_matrix(cr, &units);
  cairo_show_text_glyphs(cr, "", 0, glyphs.data(), static_cast<int>(glyphs.size()), &cluster, 1,
                         cairo_text_cluster_flags_t{});
  cairo_restore(cr);
}

ArcGlyphs::ArcGlyphs() : face_(ShapeFontFace(RenderArc)) {}

ArcGlyphs::~ArcGlyphs() { cairo_font_face_destroy(face_); }

cairo_glyph_t ArcGlyphs::Place(int radius, int start, int end, double x, double y) {
  const unsigned long index = static_cast<unsigned long>(radius) << kRadiusShift |
                              static_cast<unsigned long>(start) << kStartShift | static_cast<unsigned long>(end);
  return {index, x, y};
}

void ArcGlyphs::Arc(unsigned long glyph, int* radius, int* start, int* end) {
  *radius = static_cast<int>(glyph >> kRadiusShift);
  *start = static_cast<int>((glyph >> kStartShift) & kStartMask);
  *end = static_cast<int>(glyph & kEndMask);
}

void ArcGlyphs::Show(cairo_t* cr, const std::vector<cairo_glyph_t>& glyphs) { ShowShapeGlyphs(cr, face_, glyphs); }
