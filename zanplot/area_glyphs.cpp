/*
 * Draws often-repeated filled polygons as glyphs of a user font. Every area's shape is passed to
 * Count before any Place. Place gives a shape counted at least kLeastUses times the next glyph
 * number on its first use and appends it to the vector glyphs_. That vector hangs on the face as
 * user data, where RenderArea reads it back by glyph number, and FreeShapes deletes it when the
 * face is freed.
 */
#include "zanplot/area_glyphs.h"

#include <algorithm>
#include <cstdlib>

#include "zanplot/arc_glyphs.h"

using PathStep = CairoSink::PathStep;

namespace {

// Only this key's address identifies the user data; its value is never read.
const cairo_user_data_key_t kShapesKey{};

const std::vector<AreaGlyphs::Shape>* ShapesOf(cairo_scaled_font_t* font) {
  return static_cast<const std::vector<AreaGlyphs::Shape>*>(
      cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(font), &kShapesKey));
}

// Fills the polygon as the page's areas are filled (nonzero rule), its
// first point at the origin; font units are device units.
cairo_status_t RenderArea(cairo_scaled_font_t* font, unsigned long glyph, cairo_t* cr,
                          cairo_text_extents_t* extents) {
  const std::vector<AreaGlyphs::Shape>* shapes = ShapesOf(font);
  // Also reached when attaching the vector failed and the face has no shapes.
  if (shapes == nullptr || glyph >= shapes->size()) return CAIRO_STATUS_USER_FONT_ERROR;
  const AreaGlyphs::Shape& shape = (*shapes)[glyph];
  // The bounds start at zero so that the box takes in the origin, the polygon's first point.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 0);
  for (int i = 0; i < shape.points; ++i) {
    const double x = shape.xy[2 * i], y = shape.xy[2 * i + 1];
    cairo_line_to(cr, x, y);
    x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
  }
  cairo_close_path(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
  // No advance; the box with a unit to spare (a reader clips the glyph to it).
  *extents = cairo_text_extents_t{x1 - 1, y1 - 1, x2 - x1 + 2, y2 - y1 + 2, 0, 0};
  return CAIRO_STATUS_SUCCESS;
}

void FreeShapes(void* shapes) { delete static_cast<std::vector<AreaGlyphs::Shape>*>(shapes); }

}  // namespace

size_t AreaGlyphs::Hash::operator()(const Shape& shape) const {
  uint64_t h = static_cast<uint64_t>(shape.points);
  // Coordinates go in as 16-bit patterns, so negative offsets hash without sign extension.
  for (int i = 0; i < 2 * shape.points; ++i) h = (h ^ static_cast<uint16_t>(shape.xy[i])) * 0x100000001b3ull;
  return static_cast<size_t>(h ^ (h >> 29));
}

AreaGlyphs::AreaGlyphs() : glyphs_(new std::vector<Shape>), face_(ShapeFontFace(RenderArea)) {
  // Without the user data the glyph list is dropped, so Place always refuses and every area is
  // filled as a path.
  if (cairo_font_face_set_user_data(face_, &kShapesKey, glyphs_, FreeShapes) != CAIRO_STATUS_SUCCESS) {
    delete glyphs_;
    glyphs_ = nullptr;
  }
}

AreaGlyphs::~AreaGlyphs() { cairo_font_face_destroy(face_); }

bool AreaGlyphs::AreaOf(const CairoSink::StepList& steps, size_t first, size_t end, Shape* shape) {
  // A move, at least two lines, a close.
  const size_t points = end - first - 1;
  if (end - first < 4 || points > kMostPoints || steps[first].kind != PathStep::kMove ||
      steps[end - 1].kind != PathStep::kClose)
    return false;
  const int x0 = steps[first].x, y0 = steps[first].y;
  shape->points = static_cast<int>(points - 1);
  // Zeroing the unused slots makes equal shapes compare and hash equal.
  shape->xy.fill(0);
  for (size_t k = first + 1; k + 1 < end; ++k) {
    const PathStep& step = steps[k];
    if (step.kind != PathStep::kLine) return false;
    // This keeps each offset within int16_t, so the casts below are exact.
    if (std::abs(step.x - x0) > 32767 || std::abs(step.y - y0) > 32767) return false;
    const size_t i = k - first - 1;
    shape->xy[2 * i] = static_cast<int16_t>(step.x - x0);
    shape->xy[2 * i + 1] = static_cast<int16_t>(step.y - y0);
  }
  return true;
}

void AreaGlyphs::Count(const Shape& shape) {
  // Once the map is full, new shapes are not added, but the shapes already in it still count their
  // uses.
  if (uses_.size() >= kMostCounted) {
    const auto found = uses_.find(shape);
    if (found != uses_.end()) ++found->second.count;
    return;
  }
  ++uses_[shape].count;
}

bool AreaGlyphs::Place(const Shape& shape, double x, double y, cairo_glyph_t* glyph) {
  if (glyphs_ == nullptr) return false;
  const auto found = uses_.find(shape);
  if (found == uses_.end() || found->second.count < kLeastUses) return false;
  Uses& uses = found->second;
  // A glyph is made only on first placement, so the font holds only shapes that are actually
  // placed.
  if (uses.glyph < 0) {
    if (glyphs_->size() >= kMostShapes) return false;
    uses.glyph = static_cast<int32_t>(glyphs_->size());
    glyphs_->push_back(shape);
  }
  *glyph = {static_cast<unsigned long>(uses.glyph), x, y};
  return true;
}

void AreaGlyphs::Show(cairo_t* cr, const std::vector<cairo_glyph_t>& glyphs) { ShowShapeGlyphs(cr, face_, glyphs); }
