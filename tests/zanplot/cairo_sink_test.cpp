// The picture sink painted on pixels: texts shown in batches give the same
// pixels as all of a run's glyphs shown at once, also where antialiased
// glyphs of different batches overlap; and the sink gives its memory up as
// it paints.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "schematic/layers.h"
#include "zanplot/cairo_sink.h"

namespace {

constexpr int kWidth = 240, kHeight = 160;

// Texts of several sizes and both directions laid over each other a few
// device units apart, so that antialiased edges of glyphs far apart in
// the run (in different batches) cover the same pixels; with `many`, more
// glyphs than a default batch.
void GatherOverlappingTexts(CairoSink& sink, bool many) {
  sink.UseLayer(0, true);
  const int texts = many ? 200 : 12;
  for (int i = 0; i < texts; ++i) {
    // One run of more glyphs than a batch, or runs of two sizes and both
    // directions.
    const int size = many ? 1 : 1 + i % 2;
    const bool vertical = !many && i % 3 == 0;
    sink.SetTextStyle(vertical ? kTextVertical : kTextHorizontal, size, kJustLeft, kJustBottom);
    // Drawing units: four a device unit; the texts step 5 device units
    // down and 3 right, less than a cell.
    sink.MoveTo(40 + (i % 40) * 12, 60 + (i % 30) * 20);
    sink.Text(many ? "MWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWM"
                   : "MW@#8&%$");
  }
  // A second colour over the first, with overlaps of its own.
  sink.UseLayer(3, true);
  sink.SetTextStyle(kTextHorizontal, 1, kJustLeft, kJustBottom);
  for (int i = 0; i < texts; ++i) {
    sink.MoveTo(30 + (i % 17) * 10, 90 + (i % 11) * 14);
    sink.Text("X0X0X0X0X0X0");
  }
}

// The sink's picture on pixels at a scale that puts glyph edges between
// pixels: the raw pixels of the image.
std::vector<uint8_t> PaintPixels(bool many, size_t batch, bool crisp) {
  PlotFont font;
  EXPECT_TRUE(font.Load());
  LayerTableStruct layers = CreateLayerTable();
  layers.colours[3] = kColourRed;
  CairoSink sink(layers, PlotColourMode::kWhite, font);
  GatherOverlappingTexts(sink, many);
  sink.SetGlyphBatch(batch);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_translate(cr, 0.3, 0.7);
  cairo_scale(cr, 0.63, 0.63);
  sink.Paint(cr, crisp, true);
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<uint8_t> pixels(data, data + static_cast<size_t>(cairo_image_surface_get_stride(surface)) * kHeight);
  cairo_surface_destroy(surface);
  return pixels;
}

// Pixels that differ, and whether any pixel is not the background (the
// picture shows something).
struct Compared {
  size_t differ = 0;
  bool inked = false;
};

Compared Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  Compared result;
  EXPECT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    result.differ += a[i] != b[i];
    result.inked = result.inked || (i % 4 != 3 && a[i] != 0xFF);
  }
  return result;
}

TEST(CairoSinkPixels, BatchedTextsPaintAsShownAtOnce) {
  struct Case {
    bool many;
    size_t batch;
    bool crisp;
  };
  const Case cases[] = {
      {false, 1, false},  // every glyph a batch of its own
      {false, 5, false},  // batches ending inside texts' overlaps
      {false, 1, true},   // black-on-white pictures: no antialiasing
      {true, 7, false},
      {true, CairoSink::kGlyphBatch, false},  // the default, more glyphs than one batch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("many " + std::to_string(c.many) + " batch " + std::to_string(c.batch) + " crisp " +
                 std::to_string(c.crisp));
    const std::vector<uint8_t> whole = PaintPixels(c.many, std::numeric_limits<size_t>::max(), c.crisp);
    const Compared compared = Compare(PaintPixels(c.many, c.batch, c.crisp), whole);
    EXPECT_TRUE(compared.inked);
    EXPECT_EQ(compared.differ, 0u);
    // The same again: nothing in the picture changes from run to run.
    EXPECT_EQ(Compare(PaintPixels(c.many, c.batch, c.crisp), whole).differ, 0u);
  }
}

// The comparison tells texts apart: one text moved by a device unit shows.
TEST(CairoSinkPixels, AMovedTextShows) {
  PlotFont font;
  ASSERT_TRUE(font.Load());
  LayerTableStruct layers = CreateLayerTable();
  std::vector<uint8_t> pictures[2];
  for (int moved = 0; moved < 2; ++moved) {
    CairoSink sink(layers, PlotColourMode::kWhite, font);
    sink.UseLayer(0, true);
    sink.SetTextStyle(kTextHorizontal, 1, kJustLeft, kJustBottom);
    sink.MoveTo(40 + moved * 4, 60);
    sink.Text("MW");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    sink.Paint(cr, false, true);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    pictures[moved].assign(data, data + static_cast<size_t>(cairo_image_surface_get_stride(surface)) * kHeight);
    cairo_surface_destroy(surface);
  }
  EXPECT_GT(Compare(pictures[0], pictures[1]).differ, 0u);
}

}  // namespace

// Fontconfig keeps the patterns of the fonts it found until the process
// ends; those are not this program's leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
