// zanwave's Cairo canvas: lines along rows and columns cover exactly the
// pixels from one end to the other, whichever end comes first, and what is
// drawn later covers what came before, whatever kind of call drew it.
#include <cairo.h>
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "zanwave/cairo_wave_canvas.h"

namespace {

constexpr sim::WaveColour kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255};

class Surface {
 public:
  Surface() : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 32, 32)), cr_(cairo_create(surface_)) {}
  ~Surface() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  cairo_t* cr() { return cr_; }
  // The pixel's colour as 0xRRGGBB.
  unsigned At(int x, int y) {
    cairo_surface_flush(surface_);
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xffffff;
  }
  std::set<std::pair<int, int>> NotWhite() {
    std::set<std::pair<int, int>> found;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (At(x, y) != 0xffffff) found.insert({x, y});
    return found;
  }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

std::set<std::pair<int, int>> Box(int x1, int y1, int x2, int y2) {
  std::set<std::pair<int, int>> box;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) box.insert({x, y});
  return box;
}

TEST(CairoWaveCanvas, LinesAlongRowsAndColumnsCoverTheirPixels) {
  PlotFont font;
  ASSERT_TRUE(font.Load());
  const struct {
    int x1, y1, x2, y2;
  } cases[] = {{10, 5, 10, 20}, {10, 20, 10, 5}, {3, 7, 25, 7}, {25, 7, 3, 7}, {4, 4, 4, 4}, {0, 0, 0, 31}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " " + std::to_string(c.x2) + "," +
                 std::to_string(c.y2));
    Surface s;
    {
      CairoWaveCanvas canvas(s.cr(), font);
      canvas.FillRect(0, 0, 31, 31, kWhite);
      canvas.Line(c.x1, c.y1, c.x2, c.y2, kRed);
    }
    EXPECT_EQ(s.NotWhite(), Box(std::min(c.x1, c.x2), std::min(c.y1, c.y2), std::max(c.x1, c.x2),
                                std::max(c.y1, c.y2)));
    EXPECT_EQ(s.At(c.x1, c.y1), 0xff0000u);
  }
}

TEST(CairoWaveCanvas, LaterDrawingCoversEarlier) {
  PlotFont font;
  ASSERT_TRUE(font.Load());
  Surface s;
  {
    CairoWaveCanvas canvas(s.cr(), font);
    canvas.FillRect(0, 0, 31, 31, kWhite);
    canvas.Line(5, 2, 5, 20, kRed);
    canvas.Line(2, 10, 20, 10, kBlue);    // over the red column at (5, 10)
    canvas.Line(8, 2, 8, 20, kRed);
    canvas.Line(2, 2, 20, 20, kBlue);     // slanted, over the red at (8, 8)
    canvas.Line(12, 0, 12, 31, kRed);
    canvas.FillRect(11, 15, 13, 17, kWhite);  // a hole in the last red line
    // A slanted line of the colour of the lines before leaves them as they
    // are: exactly a pixel wide.
    canvas.Line(20, 2, 20, 10, kRed);
    canvas.Line(25, 25, 30, 30, kRed);
  }
  EXPECT_EQ(s.At(20, 5), 0xff0000u);
  EXPECT_EQ(s.At(19, 5), 0xffffffu);
  EXPECT_EQ(s.At(21, 5), 0xffffffu);
  EXPECT_EQ(s.At(5, 15), 0xff0000u);
  EXPECT_EQ(s.At(5, 10), 0x0000ffu);
  EXPECT_EQ(s.At(8, 5), 0xff0000u);
  // Blue over red, its edges softened: more blue than red.
  const unsigned crossing = s.At(8, 8);
  EXPECT_GT(crossing & 0xff, (crossing >> 16) & 0xff) << std::hex << crossing;
  EXPECT_EQ(s.At(12, 10), 0xff0000u);
  EXPECT_EQ(s.At(12, 16), 0xffffffu);
  EXPECT_EQ(s.At(12, 20), 0xff0000u);
}

}  // namespace

// Fontconfig keeps the patterns of the fonts it found until the process
// ends; in a build with the leak checker those are not this test's leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
