// The raster canvas: bit layout, line walk, box, arcs, text and runs.
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "canvas_pixels.h"
#include "failing_allocation.h"

#include "platform/font8x8.h"
#include "zanprint/canvas.h"

namespace {

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CanvasOpen(canvas, kCanvasWidth, kCanvasHeight)); }
  void TearDown() override { CanvasClose(canvas); }

  PixelSet Inked() const { return InkedPixels(canvas); }

  void Clear() {
    CanvasClose(canvas);
    ASSERT_TRUE(CanvasOpen(canvas, kCanvasWidth, kCanvasHeight));
  }

  PixelSet Arc(int x, int y, int r, int start, int end) {
    Clear();
    CanvasArc(canvas, x, y, r, start, end);
    return Inked();
  }

  CanvasStruct canvas;
};

TEST_F(CanvasTest, SizeRoundsRowsToEightAndColumnsToWholeSixteenByteUnits) {
  EXPECT_EQ(canvas.height, 640);
  EXPECT_EQ(canvas.stride, 80);
  const struct {
    int height, rows, stride;
  } cases[] = {{637, 640, 80}, {129, 136, 32}, {8, 8, 16}, {1, 8, 16}, {128, 128, 16}};
  for (const auto& c : cases) {
    CanvasStruct other;
    ASSERT_TRUE(CanvasOpen(other, 3, c.height));
    EXPECT_EQ(other.height, c.rows) << c.height;
    EXPECT_EQ(other.stride, c.stride) << c.height;
    CanvasClose(other);
    EXPECT_FALSE(other.open);
    CanvasClose(other);  // closing twice does nothing
  }
}

TEST(CanvasOpenTest, RefusedSizesLeaveNothingOpen) {
  for (const auto& [width, height] : {std::pair{0, 640}, {1024, 0}, {-1, 5}, {32768, 8}, {8, 1 << 30}}) {
    CanvasStruct canvas;
    EXPECT_FALSE(CanvasOpen(canvas, width, height)) << width << "x" << height;
    EXPECT_FALSE(canvas.open);
    EXPECT_EQ(canvas.pixels, nullptr);
    CanvasPutPixel(canvas, 1, 1);  // drawing on a closed canvas does nothing
    EXPECT_EQ(CanvasGetPixel(canvas, 1, 1), 0);
  }
}

TEST(CanvasOpenTest, NoMemoryIsReportedToTheCallerNotToTheMemoryHandler) {
  // The program's out-of-memory handler would end the run with "Not enough
  // memory"; the canvas must come back refused so that its own message and
  // status are given.
  CanvasStruct canvas;
  FailingAllocation failing;
  EXPECT_FALSE(CanvasOpen(canvas, kCanvasWidth, kCanvasHeight));
  EXPECT_EQ(failing.HandlerCalls(), 0);
  EXPECT_FALSE(canvas.open);
  EXPECT_EQ(canvas.pixels, nullptr);
}

TEST_F(CanvasTest, RowZeroAndColumnZeroNeverTakeInk) {
  CanvasPutPixel(canvas, 0, 5);
  CanvasPutPixel(canvas, 5, 0);
  CanvasPutPixel(canvas, -3, 7);
  CanvasPutPixel(canvas, 1024, 7);
  CanvasPutPixel(canvas, 7, 640);
  EXPECT_TRUE(Inked().empty());
  CanvasPutPixel(canvas, 1, 1);
  // Column-major: column 1 starts at byte 80; row 1 is bit 1 of its byte 0.
  EXPECT_EQ(canvas.pixels[80], 0x02);
  CanvasPutPixel(canvas, 2, 17);
  EXPECT_EQ(canvas.pixels[2 * 80 + 2], 0x02);
  EXPECT_EQ(Inked(), (PixelSet{{1, 1}, {2, 17}}));
  EXPECT_EQ(CanvasGetPixel(canvas, 1, 640), 0);
  EXPECT_EQ(CanvasGetPixel(canvas, 5000, 1), 0);
}

TEST_F(CanvasTest, LineWalks) {
  const struct {
    int x1, y1, x2, y2;
    PixelSet pixels;
  } cases[] = {
      {10, 10, 10, 10, {{10, 10}}},
      // x-major: the walk of (0,0)-(4,2) moved away from row and column 0.
      {10, 10, 14, 12, {{10, 10}, {11, 10}, {12, 11}, {13, 11}, {14, 12}}},
      {14, 12, 10, 10, {{14, 12}, {13, 12}, {12, 11}, {11, 11}, {10, 10}}},
      // Equal steps walk along y.
      {5, 5, 8, 8, {{5, 5}, {6, 6}, {7, 7}, {8, 8}}},
      {20, 5, 20, 8, {{20, 5}, {20, 6}, {20, 7}, {20, 8}}},
      {10, 10, 11, 14, {{10, 10}, {10, 11}, {10, 12}, {11, 13}, {11, 14}}},
      {3, 9, 1, 9, {{3, 9}, {2, 9}, {1, 9}}},
  };
  for (const auto& c : cases) {
    Clear();
    CanvasLine(canvas, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Inked(), c.pixels) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
  // The walk through (0,0): its first pixel is dropped.
  Clear();
  CanvasLine(canvas, 0, 0, 4, 2);
  EXPECT_EQ(Inked(), (PixelSet{{2, 1}, {3, 1}, {4, 2}}));
}

TEST_F(CanvasTest, LinesFarOutsideAreClippedPixelByPixel) {
  CanvasLine(canvas, -5000, 100, 5000, 100);
  CanvasLine(canvas, 300, -9000, 300, 9000);
  const PixelSet inked = Inked();
  EXPECT_EQ(inked.size(), 1023u + 639u - 1u);
  EXPECT_TRUE(inked.count({1023, 100}));
  EXPECT_TRUE(inked.count({300, 639}));
}

TEST_F(CanvasTest, FillBoxFillsEveryColumnBetweenTheCorners) {
  CanvasFillBox(canvas, 3, 7, 1, 9);
  PixelSet expected;
  for (int x = 1; x <= 3; ++x) {
    for (int y = 7; y <= 9; ++y) expected.insert({x, y});
  }
  EXPECT_EQ(Inked(), expected);
  Clear();
  CanvasFillBox(canvas, -100, 630, 2, 900);
  EXPECT_EQ(Inked().size(), 2u * 10u);
}

TEST_F(CanvasTest, ArcAnglesNormaliseAndSpanOctants) {
  const int x = 300, y = 300, r = 40;
  EXPECT_EQ(Arc(x, y, r, 90, 0), Arc(x, y, r, 0, 90));
  EXPECT_EQ(Arc(x, y, r, 400, 500), Arc(x, y, r, 40, 140));
  EXPECT_EQ(Arc(x, y, r, -400, -300), Arc(x, y, r, 320, 420));
  // -1 to 91: one degree of octant 7, octants 0 and 1, one degree of octant 2.
  PixelSet pieces = Arc(x, y, r, 359, 360);
  for (const Pixel& p : Arc(x, y, r, 0, 90)) pieces.insert(p);
  for (const Pixel& p : Arc(x, y, r, 90, 91)) pieces.insert(p);
  EXPECT_EQ(Arc(x, y, r, -1, 91), pieces);
  // More than a full turn is a full turn.
  EXPECT_EQ(Arc(x, y, r, 0, 720), Arc(x, y, r, 0, 360));
  // Angles grow from +x towards +y, which is down the page.
  for (const Pixel& p : Arc(x, y, r, 0, 90)) {
    EXPECT_GE(p.first, x);
    EXPECT_GE(p.second, y);
  }
  for (const Pixel& p : Arc(x, y, r, 180, 270)) {
    EXPECT_LE(p.first, x);
    EXPECT_LE(p.second, y);
  }
}

TEST_F(CanvasTest, OctantWalksOfRadiusTen) {
  // Worked by hand from the tables: radius 10 gives offsets 10 at 0 degrees
  // and 7 at 45; octant 0 walks down from 0 degrees, octant 1 back from 90.
  const struct {
    int start, end;
    PixelSet offsets;
  } cases[] = {
      {0, 45, {{10, 0}, {10, 1}, {10, 2}, {10, 3}, {9, 4}, {9, 5}, {8, 6}, {7, 7}}},
      {45, 90, {{0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 9}, {5, 9}, {6, 8}, {7, 7}}},
      {180, 225, {{-10, 0}, {-10, -1}, {-10, -2}, {-10, -3}, {-9, -4}, {-9, -5}, {-8, -6}, {-7, -7}}},
  };
  for (const auto& c : cases) {
    PixelSet expected;
    for (const Pixel& p : c.offsets) expected.insert({200 + p.first, 200 + p.second});
    EXPECT_EQ(Arc(200, 200, 10, c.start, c.end), expected) << c.start << ".." << c.end;
  }
}

TEST_F(CanvasTest, CircleIsSymmetricConnectedAndOnItsRadius) {
  for (int r : {1, 2, 7, 40, 123}) {
    SCOPED_TRACE(r);
    const int x = 500, y = 320;
    const PixelSet circle = Arc(x, y, r, 0, 360);
    for (Pixel p : {Pixel{x + r, y}, Pixel{x - r, y}, Pixel{x, y + r}, Pixel{x, y - r}}) {
      EXPECT_TRUE(circle.count(p)) << p.first << "," << p.second;
    }
    for (const Pixel& p : circle) {
      const int dx = p.first - x, dy = p.second - y;
      EXPECT_NEAR(std::hypot(dx, dy), r, 1.0);
      // Mirror images in both axes and the diagonal are there too.
      EXPECT_TRUE(circle.count({x - dx, y + dy}));
      EXPECT_TRUE(circle.count({x + dx, y - dy}));
      EXPECT_TRUE(circle.count({x + dy, y + dx}));
      // No gaps: every pixel has an inked neighbour.
      int neighbours = 0;
      for (int ox = -1; ox <= 1; ++ox) {
        for (int oy = -1; oy <= 1; ++oy) neighbours += (ox || oy) && circle.count({p.first + ox, p.second + oy});
      }
      EXPECT_GE(neighbours, 2);
    }
  }
  EXPECT_EQ(Arc(100, 100, 0, 0, 360), (PixelSet{{100, 100}}));
  EXPECT_EQ(Arc(100, 100, 0, 10, 20), (PixelSet{{100, 100}}));
}

TEST_F(CanvasTest, ReadRunPacksFromBitSevenAndPadsWithZeros) {
  CanvasPutPixel(canvas, 5, 1);
  CanvasPutPixel(canvas, 5, 639);
  std::vector<uint8_t> run;
  CanvasReadRun(canvas, 5, 640, 5, 0, run);
  ASSERT_EQ(run.size(), 81u);
  EXPECT_EQ(run[0], 0x40);   // row 1
  EXPECT_EQ(run[79], 0x01);  // row 639
  EXPECT_EQ(run[80], 0x00);  // row 640 lies outside: paper
  CanvasPutPixel(canvas, 9, 3);
  CanvasPutPixel(canvas, 16, 3);
  CanvasReadRun(canvas, 16, 3, 6, 3, run);  // 11 pixels of row 3 from column 6
  EXPECT_EQ(run, (std::vector<uint8_t>{0x10, 0x20}));
}

// The pixels of an 8x8 glyph at size 1 with its top left corner at (x0, y0).
PixelSet GlyphPixels(char c, int x0, int y0) {
  PixelSet pixels;
  const uint8_t* glyph = Font8x8Glyph(static_cast<unsigned char>(c));
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) {
      if (glyph[i] & (0x80 >> j)) pixels.insert({x0 + j, y0 + i});
    }
  }
  return pixels;
}

TEST_F(CanvasTest, TextABCentredOccupiesItsSixteenByEightBox) {
  CanvasText(canvas, 100, 50, CanvasTextStyleStruct{0, 1, 1, 1}, "AB");
  PixelSet expected = GlyphPixels('A', 92, 46);
  for (const Pixel& p : GlyphPixels('B', 100, 46)) expected.insert(p);
  EXPECT_EQ(Inked(), expected);
  for (const Pixel& p : Inked()) {
    EXPECT_GE(p.first, 92);
    EXPECT_LE(p.first, 107);
    EXPECT_GE(p.second, 46);
    EXPECT_LE(p.second, 53);
  }
}

TEST_F(CanvasTest, GlyphsOfAAndZeroAreTheDesignedOnes) {
  const uint8_t kA[8] = {0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0x00};
  const uint8_t kZero[8] = {0x7C, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0x7C, 0x00};
  CanvasText(canvas, 300, 200, CanvasTextStyleStruct{0, 1, 0, 2}, "A0");
  PixelSet expected;
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) {
      if (kA[i] & (0x80 >> j)) expected.insert({300 + j, 200 + i});
      if (kZero[i] & (0x80 >> j)) expected.insert({308 + j, 200 + i});
    }
  }
  EXPECT_EQ(Inked(), expected);
}

TEST_F(CanvasTest, HorizontalJustificationPlacesTheBlock) {
  // "A0", two characters: the block is 16 wide and 8 high.
  const struct {
    int hjust, vjust, x0, y0;
  } cases[] = {
      {0, 0, 200, 92}, {1, 0, 192, 92}, {2, 0, 184, 92},
      {0, 1, 200, 96}, {0, 2, 200, 100}, {2, 2, 184, 100},
  };
  for (const auto& c : cases) {
    Clear();
    CanvasText(canvas, 200, 100, CanvasTextStyleStruct{0, 1, c.hjust, c.vjust}, "A0");
    PixelSet expected = GlyphPixels('A', c.x0, c.y0);
    for (const Pixel& p : GlyphPixels('0', c.x0 + 8, c.y0)) expected.insert(p);
    EXPECT_EQ(Inked(), expected) << c.hjust << "/" << c.vjust;
  }
}

TEST_F(CanvasTest, SizeMagnifiesEveryGlyphPixel) {
  CanvasText(canvas, 300, 300, CanvasTextStyleStruct{0, 3, 0, 2}, "A");
  PixelSet expected;
  for (const Pixel& p : GlyphPixels('A', 0, 0)) {
    for (int m = 0; m < 3; ++m) {
      for (int n = 0; n < 3; ++n) expected.insert({300 + 3 * p.first + m, 300 + 3 * p.second + n});
    }
  }
  EXPECT_EQ(Inked(), expected);
}

TEST_F(CanvasTest, VerticalTextReadsFromBottomToTop) {
  // hjust 0, vjust 2: the block of "AB" runs from (400, 200) 8 wide and 16 down.
  CanvasText(canvas, 400, 200, CanvasTextStyleStruct{1, 1, 0, 2}, "AB");
  // Each glyph is turned a quarter turn anticlockwise: glyph row i becomes
  // column 400 + i, its rightmost pixel the top; the last character is on top.
  auto turned = [](char c, int x0, int y0) {
    PixelSet pixels;
    for (const Pixel& p : GlyphPixels(c, 0, 0)) pixels.insert({x0 + p.second, y0 + (7 - p.first)});
    return pixels;
  };
  PixelSet expected = turned('B', 400, 200);
  for (const Pixel& p : turned('A', 400, 208)) expected.insert(p);
  EXPECT_EQ(Inked(), expected);
  // Centred both ways the same block moves by half its size.
  Clear();
  CanvasText(canvas, 404, 208, CanvasTextStyleStruct{1, 1, 1, 1}, "AB");
  EXPECT_EQ(Inked(), expected);
  Clear();
  CanvasText(canvas, 408, 216, CanvasTextStyleStruct{1, 1, 2, 0}, "AB");
  EXPECT_EQ(Inked(), expected);
  Clear();
  CanvasText(canvas, 400, 200, CanvasTextStyleStruct{2, 1, 0, 2}, "AB");
  EXPECT_TRUE(Inked().empty());  // no such direction
}

TEST_F(CanvasTest, TextLosesColumnZeroAtTheLeftEdge) {
  CanvasText(canvas, 0, 100, CanvasTextStyleStruct{0, 1, 0, 2}, "A");
  PixelSet expected = GlyphPixels('A', 0, 100);
  std::erase_if(expected, [](const Pixel& p) { return p.first == 0; });
  EXPECT_EQ(Inked(), expected);
  EXPECT_FALSE(expected.empty());
}

TEST_F(CanvasTest, HugeTextFarOffTheCanvasIsClipped) {
  CanvasText(canvas, -8000, -8000, CanvasTextStyleStruct{0, 32767, 1, 1}, "AAAA");
  CanvasText(canvas, 8000, 8000, CanvasTextStyleStruct{1, 32767, 1, 1}, "AAAA");
  CanvasText(canvas, 500, 300, CanvasTextStyleStruct{0, 0, 1, 1}, "A");  // size 0 draws nothing
  // Only clipping keeps this quick; nothing lands in row or column 0.
  for (const Pixel& p : Inked()) {
    EXPECT_GE(p.first, 1);
    EXPECT_GE(p.second, 1);
  }
}

}  // namespace
