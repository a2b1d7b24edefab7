#include "platform/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/font8x8.h"
#include "tests/platform/raster_picture.h"

namespace {

using Rows = std::vector<std::string>;

LinePen Pen(uint8_t colour, uint16_t pattern = 0xFFFF, int thickness = 1, RasterOp op = RasterOp::kCopy) {
  LinePen pen;
  pen.colour = colour;
  pen.pattern = pattern;
  pen.thickness = thickness;
  pen.op = op;
  return pen;
}

TEST(RasterLine, ThinLinesHitTheExpectedPixels) {
  struct Case {
    int x1, y1, x2, y2;
    Rows expected;
  };
  const Case cases[] = {
      {1, 1, 6, 1, {"........", ".111111.", "........", "........"}},
      {6, 0, 6, 3, {"......1.", "......1.", "......1.", "......1."}},
      {0, 0, 3, 3, {"1.......", ".1......", "..1.....", "...1...."}},
      // A shallow line steps at the half-way points, the same from either end.
      {0, 0, 7, 2, {"11......", "..1111..", "......11", "........"}},
      {7, 2, 0, 0, {"11......", "..1111..", "......11", "........"}},
      {2, 3, 2, 3, {"........", "........", "........", "..1....."}},
  };
  for (const Case& c : cases) {
    Framebuffer fb(8, 4);
    RasterLine(fb, ClipWhole(fb), c.x1, c.y1, c.x2, c.y2, Pen(1));
    EXPECT_EQ(Picture(fb), c.expected) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST(RasterLine, StylesRepeatEverySixteenStepsFromTheFirstPoint) {
  Framebuffer fb(20, 2);
  RasterLine(fb, ClipWhole(fb), 0, 0, 19, 0, Pen(1, 0xCCCC));   // dotted
  RasterLine(fb, ClipWhole(fb), 19, 1, 0, 1, Pen(2, 0xF8F8));   // dashed, drawn right to left
  EXPECT_EQ(Picture(fb)[0], "11..11..11..11..11..");
  EXPECT_EQ(Picture(fb)[1], "2222...22222...22222");
}

TEST(RasterLine, ThickLinesWidenAcrossTheMajorAxis) {
  struct Case {
    int thickness, x1, y1, x2, y2;
    Rows expected;
  };
  const Case cases[] = {
      {3, 1, 2, 6, 2, {"........", ".111111.", ".111111.", ".111111.", "........"}},
      {3, 3, 0, 3, 4, {"..111...", "..111...", "..111...", "..111...", "..111..."}},
      {2, 1, 2, 6, 2, {"........", "........", ".111111.", ".111111.", "........"}},
      {3, 1, 1, 3, 3, {".1......", ".11.....", ".111....", "..11....", "...1...."}},
  };
  for (const Case& c : cases) {
    Framebuffer fb(8, 5);
    RasterLine(fb, ClipWhole(fb), c.x1, c.y1, c.x2, c.y2, Pen(1, 0xFFFF, c.thickness));
    EXPECT_EQ(Picture(fb), c.expected) << "thickness " << c.thickness;
  }
}

// A clipped line is exactly the unclipped line seen through the clip
// rectangle, wherever its ends lie.
TEST(RasterLine, ClippingKeepsExactlyThePixelsInsideTheRectangle) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(-60, 100), thick(1, 4);
  const ClipRect clip{9, 5, 27, 21};
  for (int n = 0; n < 2000; ++n) {
    Framebuffer whole(40, 30), clipped(40, 30);
    const int x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
    const LinePen pen = Pen(3, n % 2 ? 0xFFFF : 0xCCCC, thick(rng));
    RasterLine(whole, ClipWhole(whole), x1, y1, x2, y2, pen);
    RasterLine(clipped, clip, x1, y1, x2, y2, pen);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        ASSERT_EQ(clipped.At(x, y), clip.Contains(x, y) ? whole.At(x, y) : 0)
            << "line " << x1 << "," << y1 << " " << x2 << "," << y2 << " at " << x << "," << y;
  }
}

TEST(RasterLine, FarEndsAreClippedWithoutWalkingThem) {
  Framebuffer fb(8, 8);
  RasterLine(fb, ClipWhole(fb), -2000000000, 3, 2000000000, 3, Pen(1));
  RasterLine(fb, ClipWhole(fb), 5, -2000000000, 5, 2000000000, Pen(2));
  EXPECT_EQ(Picture(fb)[3], "11111211");
  EXPECT_EQ(Picture(fb)[0], ".....2..");
}

// Ends at the far corners of the coordinate range: the step arithmetic must
// not overflow on the way to the screen.
TEST(RasterLine, DiagonalAcrossTheWholeCoordinateRange) {
  Framebuffer fb(8, 8);
  RasterLine(fb, ClipWhole(fb), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, Pen(1));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(fb.At(x, y), x == y ? 1 : 0) << x << "," << y;
}

TEST(RasterLine, XorTwiceRestoresTheScreen) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> coord(-5, 25), colour(1, 15), thick(1, 5);
  Framebuffer fb(20, 20);
  for (auto& p : fb.pixels) p = static_cast<uint8_t>(rng() % 16);
  const std::vector<uint8_t> before = fb.pixels;
  int changed = 0;
  for (int n = 0; n < 200; ++n) {
    const int x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
    const LinePen pen = Pen(static_cast<uint8_t>(colour(rng)), n % 3 ? 0xFFFF : 0xCCCC, thick(rng), RasterOp::kXor);
    RasterLine(fb, ClipWhole(fb), x1, y1, x2, y2, pen);
    changed += fb.pixels != before;
    RasterLine(fb, ClipWhole(fb), x1, y1, x2, y2, pen);
    ASSERT_EQ(fb.pixels, before) << "line " << x1 << "," << y1 << " " << x2 << "," << y2;
  }
  EXPECT_GT(changed, 150);  // most lines crossed the screen
}

// Lines inside the clip take a path of their own: the same lines drawn in
// exclusive-or on a blank screen (which tests every pixel) must match.
TEST(RasterLine, LinesInsideTheClipMatchThePixelByPixelPath) {
  std::mt19937 random(17);
  std::uniform_int_distribution<int> coordinate(-20, 140), thickness(1, 5);
  const ClipRect clip{4, 6, 115, 97};
  for (int i = 0; i < 2000; ++i) {
    Framebuffer copy(120, 100), xored(120, 100);
    const int x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random), y2 = coordinate(random);
    const int t = thickness(random);
    RasterLine(copy, clip, x1, y1, x2, y2, Pen(7, 0xFFFF, t));
    RasterLine(xored, clip, x1, y1, x2, y2, Pen(7, 0xFFFF, t, RasterOp::kXor));
    ASSERT_EQ(copy.pixels, xored.pixels) << x1 << "," << y1 << " " << x2 << "," << y2 << " thickness " << t;
  }
}

// Solid horizontal and vertical lines are filled a row or a column at a
// time: against the rectangle a line of that thickness covers, in the clip,
// for every write mode, inside and across the clip's edges.
TEST(RasterLine, StraightLinesCoverTheirRectangleInTheClip) {
  std::mt19937 random(23);
  std::uniform_int_distribution<int> coordinate(-30, 150), thickness(1, 6), side(0, 119);
  const RasterOp ops[] = {RasterOp::kCopy, RasterOp::kXor, RasterOp::kOr, RasterOp::kAnd, RasterOp::kNot};
  for (int i = 0; i < 3000; ++i) {
    const int a = side(random), b = side(random), c = side(random), d = side(random);
    const ClipRect clip{std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)};
    const int u1 = coordinate(random), u2 = coordinate(random), v = coordinate(random), t = thickness(random);
    // A single point widens across y, as a horizontal line.
    const bool vertical = i % 2 == 1 && u1 != u2;
    const RasterOp op = ops[i % 5];
    const int x1 = vertical ? v : u1, y1 = vertical ? u1 : v, x2 = vertical ? v : u2, y2 = vertical ? u2 : v;
    Framebuffer fb(120, 120), expected(120, 120);
    for (size_t p = 0; p < fb.pixels.size(); ++p) fb.pixels[p] = expected.pixels[p] = static_cast<uint8_t>(p % 13);
    RasterLine(fb, clip, x1, y1, x2, y2, Pen(6, 0xFFFF, t, op));
    // Across the line: offsets -(t - 1) / 2 .. t / 2 of the minor axis.
    const int lo = -(t - 1) / 2, hi = t / 2;
    const int left = vertical ? v + lo : std::min(u1, u2), right = vertical ? v + hi : std::max(u1, u2);
    const int top = vertical ? std::min(u1, u2) : v + lo, bottom = vertical ? std::max(u1, u2) : v + hi;
    for (int y = std::max(top, clip.top); y <= std::min(bottom, clip.bottom); ++y)
      for (int x = std::max(left, clip.left); x <= std::min(right, clip.right); ++x) {
        uint8_t& p = expected.At(x, y);
        switch (op) {
          case RasterOp::kCopy: p = 6; break;
          case RasterOp::kXor: p ^= 6; break;
          case RasterOp::kOr: p |= 6; break;
          case RasterOp::kAnd: p &= 6; break;
          case RasterOp::kNot: p = static_cast<uint8_t>(~6); break;
        }
      }
    ASSERT_EQ(fb.pixels, expected.pixels) << x1 << "," << y1 << " " << x2 << "," << y2 << " thickness " << t
                                          << " op " << i % 5;
  }
}

TEST(RasterEllipseArc, CircleOfRadiusThree) {
  Framebuffer fb(9, 9);
  RasterEllipseArc(fb, ClipWhole(fb), 4, 4, 3, 3, 0, 360, 1, 1);
  EXPECT_EQ(Picture(fb), (Rows{".........", "...111...", "..1...1..", ".1.....1.", ".1.....1.", ".1.....1.",
                               "..1...1..", "...111...", "........."}));
}

// Angles run counter-clockwise as seen on the screen: 0..90 is the top
// right quarter, 90..180 the top left, and so on.
TEST(RasterEllipseArc, EachQuadrantLiesWhereTheAnglesSay) {
  struct Case {
    int start, end;
    int sx, sy;  // signs the quarter's pixels have relative to the centre (screen y down)
  };
  const Case cases[] = {{0, 90, 1, -1}, {90, 180, -1, -1}, {180, 270, -1, 1}, {270, 360, 1, 1}};
  Framebuffer whole(21, 21);
  RasterEllipseArc(whole, ClipWhole(whole), 10, 10, 8, 8, 0, 360, 1, 1);
  Framebuffer quarters(21, 21);
  for (const Case& c : cases) {
    Framebuffer fb(21, 21);
    RasterEllipseArc(fb, ClipWhole(fb), 10, 10, 8, 8, c.start, c.end, 1, 1);
    int count = 0;
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 21; ++x) {
        if (!fb.At(x, y)) continue;
        ++count;
        EXPECT_TRUE((x - 10) * c.sx >= 0 && (y - 10) * c.sy >= 0) << c.start << ".." << c.end << " at " << x << "," << y;
        quarters.At(x, y) = 1;
      }
    EXPECT_GT(count, 10);
  }
  EXPECT_EQ(quarters.pixels, whole.pixels);
}

TEST(RasterEllipseArc, NegativeAndWrappingAnglesMeanTheSameArc) {
  Framebuffer a(21, 21), b(21, 21), c(21, 21);
  RasterEllipseArc(a, ClipWhole(a), 10, 10, 8, 5, -90, 0, 1, 1);
  RasterEllipseArc(b, ClipWhole(b), 10, 10, 8, 5, 270, 360, 1, 1);
  RasterEllipseArc(c, ClipWhole(c), 10, 10, 8, 5, 315, 45, 1, 1);  // through 0
  EXPECT_EQ(a.pixels, b.pixels);
  EXPECT_EQ(c.At(18, 10), 1);  // the point at 0 degrees
  EXPECT_EQ(c.At(2, 10), 0);   // ... but not the one at 180
}

// Small outlines are worked out once and clipped afterwards: for random
// arcs (negative and zero radii, wide brushes, every kind of angle range)
// and clip rectangles over a screen that already holds pixels, they are
// the outlines worked out point by point, also when drawn again after
// others pushed them out of what is kept.
TEST(RasterEllipseArc, KeptSmallOutlinesAreTheWalkedOnes) {
  std::mt19937 random(20261213);
  auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  struct Arc {
    int rx, ry, cx, cy, start, end, thickness;
    ClipRect clip;
  };
  Framebuffer background(90, 90);
  for (size_t i = 0; i < background.pixels.size(); ++i) background.pixels[i] = static_cast<uint8_t>(i * 7 % 4);
  std::vector<Arc> arcs;
  for (int i = 0; i < 300; ++i) {
    // Equal angles, whole turns and ranges through 0 come up often.
    const int start = pick(-400, 400);
    const int ends[] = {pick(-400, 400), start, start + 360, start - 360, start + 720};
    // Now and then a brush past the widest one drawn (64), on a small outline.
    const bool wide = i % 50 == 0;
    const int radius = wide ? 6 : 70;
    const Arc a{pick(-radius, radius), pick(-radius, radius), pick(-20, 100), pick(-20, 100), start,
                ends[pick(0, 4)], wide ? 70 : pick(-2, 4), ClipRect{pick(-5, 60), pick(-5, 60), pick(20, 95), pick(20, 95)}};
    arcs.push_back(a);
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (const Arc& a : arcs) {
      Framebuffer kept = background, walked = background;
      RasterEllipseArc(kept, a.clip, a.cx, a.cy, a.rx, a.ry, a.start, a.end, 5, a.thickness);
      RasterEllipseArcWalked(walked, a.clip, a.cx, a.cy, a.rx, a.ry, a.start, a.end, 5, a.thickness);
      ASSERT_EQ(kept.pixels, walked.pixels) << "pass " << pass << ": arc " << a.rx << "x" << a.ry << " at " << a.cx
                                            << "," << a.cy << " " << a.start << ".." << a.end << " brush "
                                            << a.thickness;
    }
  }
}

// An arc drawn into a small clip rectangle (the spot a repaint draws
// again) puts exactly the pixels of the whole arc that fall inside it: for
// random large and small arcs, partial and whole, with wide brushes.
TEST(RasterEllipseArc, ClippedArcsAreTheWholeArcsCutToTheClip) {
  std::mt19937 random(20261214);
  auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  constexpr int kSide = 160;
  for (int i = 0; i < 400; ++i) {
    const int rx = pick(0, 150), ry = i % 3 ? rx : pick(0, 150), cx = pick(-40, 200), cy = pick(-40, 200);
    const int start = pick(-400, 400), end = i % 5 ? pick(-400, 400) : start + 360, thickness = pick(1, 5);
    const int left = pick(0, kSide - 1), top = pick(0, kSide - 1);
    const ClipRect clip{left, top, left + pick(0, 30), top + pick(0, 30)};
    Framebuffer clipped(kSide, kSide), whole(kSide, kSide);
    RasterEllipseArc(clipped, clip, cx, cy, rx, ry, start, end, 3, thickness);
    RasterEllipseArc(whole, ClipWhole(whole), cx, cy, rx, ry, start, end, 3, thickness);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        if (!clip.Contains(x, y)) whole.At(x, y) = 0;
    ASSERT_EQ(clipped.pixels, whole.pixels) << "arc " << rx << "x" << ry << " at " << cx << "," << cy << " " << start
                                            << ".." << end << " brush " << thickness;
  }
}

// Shapes far larger than the screen cost only the part that crosses it.
TEST(RasterEllipseArc, HugeCirclesDrawOnlyWhereTheyCrossTheScreen) {
  Framebuffer fb(40, 20);
  const int r = 2000000000;
  RasterEllipseArc(fb, ClipWhole(fb), 20, r + 10, r, r, 0, 360, 1, 1);  // its top crosses row 10
  for (int x = 0; x < 40; ++x) {
    int ink = 0;
    for (int y = 0; y < 20; ++y) ink += fb.At(x, y);
    EXPECT_EQ(ink, 1) << "column " << x;
  }
  EXPECT_EQ(fb.At(20, 10), 1);
  Framebuffer text(16, 16);
  RasterText(text, ClipWhole(text), -500000, -500000, "H", 1000000, false, 1);
  for (uint8_t p : text.pixels) EXPECT_EQ(p, 1);  // deep inside the top-left pixel of "H"
}

TEST(RasterFillPolygon, FillsPixelCentresInside) {
  Framebuffer fb(8, 6);
  const int square[] = {1, 1, 5, 1, 5, 4, 1, 4};
  FillPen pen;
  pen.colour = 2;
  RasterFillPolygon(fb, ClipWhole(fb), square, 4, pen);
  EXPECT_EQ(Picture(fb), (Rows{"........", ".2222...", ".2222...", ".2222...", "........", "........"}));
}

// Spans far off the screen are dropped before they become pixel columns,
// even at the ends of the coordinate range.
TEST(RasterFillPolygon, ShapesAtTheEndsOfTheCoordinateRange) {
  Framebuffer fb(8, 6);
  FillPen pen;
  pen.colour = 2;
  const int far_left[] = {INT32_MIN, 0, INT32_MIN, 4, INT32_MIN, 4, INT32_MIN, 0};  // no width at all
  const int far_right[] = {INT32_MAX - 1, 0, INT32_MAX - 1, 4, INT32_MAX, 4, INT32_MAX, 0};
  const int across[] = {INT32_MIN, 1, INT32_MAX, 1, INT32_MAX, 3, INT32_MIN, 3};
  RasterFillPolygon(fb, ClipWhole(fb), far_left, 4, pen);
  RasterFillPolygon(fb, ClipWhole(fb), far_right, 4, pen);
  EXPECT_EQ(Picture(fb), (Rows(6, "........")));
  RasterFillPolygon(fb, ClipWhole(fb), across, 4, pen);
  EXPECT_EQ(Picture(fb), (Rows{"........", "22222222", "22222222", "........", "........", "........"}));
}

TEST(RasterBar, PatternIsAnchoredAtTheScreenOrigin) {
  Framebuffer fb(10, 3);
  FillPen pen;
  pen.colour = 1;
  pen.background = 0;
  pen.pattern = FillPattern{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
  RasterBar(fb, ClipWhole(fb), 8, 2, 1, 0, pen);  // corners in any order
  EXPECT_EQ(Picture(fb), (Rows{"..1.1.1.1.", ".1.1.1.1..", "..1.1.1.1."}));
}

TEST(RasterText, GlyphsBothDirectionsAndSizes) {
  Framebuffer h(8, 8), v(8, 8), big(16, 16);
  RasterText(h, ClipWhole(h), 0, 0, "A", 1, false, 1);
  RasterText(v, ClipWhole(v), 0, 0, "A", 1, true, 1);
  RasterText(big, ClipWhole(big), 0, 0, "A", 2, false, 1);
  const uint8_t* glyph = Font8x8Glyph('A');
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      const bool ink = (glyph[r] >> (7 - c)) & 1;
      EXPECT_EQ(h.At(c, r), ink);
      EXPECT_EQ(v.At(r, 7 - c), ink);  // turned a quarter left: reads upwards
      EXPECT_EQ(big.At(2 * c + 1, 2 * r + 1), ink);
    }
}

// Text is filled in runs of font pixels; each font pixel of every size,
// direction and clip must still land on its own square.
TEST(RasterText, RunsFillExactlyTheSquaresOfTheFontPixels) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> position(-40, 60), size(1, 8), byte(32, 126), side(0, 79);
  for (int i = 0; i < 300; ++i) {
    std::string text(3, ' ');
    for (char& c : text) c = static_cast<char>(byte(random));
    const int left = position(random), top = position(random), n = size(random);
    const bool vertical = i % 2 == 1;
    const int a = side(random), b = side(random), c = side(random), d = side(random);
    const ClipRect clip{std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)};
    Framebuffer fb(80, 80), expected(80, 80);
    // Pixels between the font pixels keep what the screen held.
    for (size_t p = 0; p < fb.pixels.size(); ++p) fb.pixels[p] = expected.pixels[p] = static_cast<uint8_t>(p % 7 * 16);
    RasterText(fb, clip, left, top, text, n, vertical, 3);
    for (int k = 0; k < 3; ++k) {
      const uint8_t* glyph = Font8x8Glyph(static_cast<unsigned char>(text[k]));
      const int cx = vertical ? left : left + 8 * n * k, cy = vertical ? top + 8 * n * (2 - k) : top;
      for (int r = 0; r < 8; ++r)
        for (int col = 0; col < 8; ++col) {
          if (!((glyph[r] >> (7 - col)) & 1)) continue;
          const int px = cx + (vertical ? r : col) * n, py = cy + (vertical ? 7 - col : r) * n;
          for (int y = py; y < py + n; ++y)
            for (int x = px; x < px + n; ++x)
              if (clip.Contains(x, y)) expected.At(x, y) = 3;
        }
    }
    ASSERT_EQ(fb.pixels, expected.pixels) << text << " at " << left << "," << top << " size " << n;
  }
}

// A clip one pixel wide or high, at every column and row of a text's box
// and one beyond: the text puts there exactly the pixels it puts there when
// drawn whole, in both directions ("M" reaches the first column and row of
// its cell, "_" the last ones).
TEST(RasterText, StripsAtTheEdgesOfTheBoxGetTheWholeTextsPixels) {
  constexpr int kSide = 40;
  for (const bool vertical : {false, true}) {
    Framebuffer whole(kSide, kSide);
    RasterText(whole, ClipWhole(whole), 10, 12, "M_", 1, vertical, 3);
    for (int strip = 0; strip < kSide; ++strip)
      for (const bool column : {false, true}) {
        const ClipRect clip = column ? ClipRect{strip, 0, strip, kSide - 1} : ClipRect{0, strip, kSide - 1, strip};
        Framebuffer clipped(kSide, kSide), expected = whole;
        RasterText(clipped, clip, 10, 12, "M_", 1, vertical, 3);
        for (int y = 0; y < kSide; ++y)
          for (int x = 0; x < kSide; ++x)
            if (!clip.Contains(x, y)) expected.At(x, y) = 0;
        ASSERT_EQ(clipped.pixels, expected.pixels) << (vertical ? "upward" : "across") << (column ? " column " : " row ")
                                                   << strip;
      }
  }
}

TEST(RasterText, UpwardTextStartsAtTheBottom) {
  Framebuffer two(8, 16), first(8, 8);
  RasterText(two, ClipWhole(two), 0, 0, "AB", 1, true, 1);
  RasterText(first, ClipWhole(first), 0, 0, "A", 1, true, 1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(two.At(x, y + 8), first.At(x, y));
}

TEST(RasterText, WholeCharacterClippingDropsCutCharacters) {
  Framebuffer cut(24, 8), whole(24, 8);
  const ClipRect clip{0, 0, 19, 7};
  RasterText(cut, clip, 0, 0, "HHH", 1, false, 1);
  RasterText(whole, clip, 0, 0, "HHH", 1, false, 1, &clip);
  EXPECT_EQ(cut.At(16, 0), 1);    // the third H is cut at column 19
  EXPECT_EQ(whole.At(16, 0), 0);  // ... or left out whole
  EXPECT_EQ(whole.At(8, 0), 1);
  // Whole within a wider rectangle (the viewport, with a drawing limit as
  // the clip): cut at the clip as any drawing is, not left out.
  Framebuffer limited(24, 8);
  const ClipRect wider{0, 0, 23, 7};
  RasterText(limited, clip, 0, 0, "HHH", 1, false, 1, &wider);
  EXPECT_TRUE(limited.pixels == cut.pixels);
}

TEST(RasterImage, RoundTripsAndXorPutTwiceRestores) {
  Framebuffer fb(12, 10);
  std::mt19937 rng(3);
  for (auto& p : fb.pixels) p = static_cast<uint8_t>(rng() % 16);
  std::vector<uint8_t> image(RasterImageBytes(2, 1, 6, 4));
  ASSERT_EQ(image.size(), kImageHeaderBytes + 5 * 4);
  RasterGetImage(fb, 2, 1, 6, 4, image.data());

  Framebuffer copy(12, 10);
  RasterPutImage(copy, ClipWhole(copy), 5, 6, image.data(), RasterOp::kCopy);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(copy.At(5 + x, 6 + y), fb.At(2 + x, 1 + y));
  EXPECT_EQ(copy.At(4, 6), 0);

  const std::vector<uint8_t> before = fb.pixels;
  RasterPutImage(fb, ClipWhole(fb), 9, 8, image.data(), RasterOp::kXor);  // partly off the screen
  RasterPutImage(fb, ClipWhole(fb), 9, 8, image.data(), RasterOp::kXor);
  EXPECT_EQ(fb.pixels, before);
}

TEST(RasterImage, OffScreenPixelsReadAsZeroAndSizesAreChecked) {
  Framebuffer fb(4, 4);
  std::fill(fb.pixels.begin(), fb.pixels.end(), 7);
  std::vector<uint8_t> image(RasterImageBytes(-1, -1, 0, 0));
  RasterGetImage(fb, -1, -1, 0, 0, image.data());
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + kImageHeaderBytes, image.end()), (std::vector<uint8_t>{0, 0, 0, 7}));
  EXPECT_EQ(RasterImageBytes(5, 0, 4, 0), 0u);        // right of left: empty
  EXPECT_EQ(RasterImageBytes(0, 0, 70000, 0), 0u);    // wider than a 16-bit count
}

}  // namespace
