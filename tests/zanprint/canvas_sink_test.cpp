// The canvas's DrawingSink: unit conversion, the outline-only polygon and
// its one warning, text metrics and the current point.
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "canvas_pixels.h"

#include "zanprint/canvas_sink.h"

namespace {

class CanvasSinkTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CanvasOpen(canvas, kCanvasWidth, kCanvasHeight)); }
  void TearDown() override { CanvasClose(canvas); }
  PixelSet Inked() const { return InkedPixels(canvas); }
  CanvasStruct canvas;
};

TEST_F(CanvasSinkTest, DrawingUnitsShiftRightByTwo) {
  CanvasSink sink(canvas);
  sink.MoveTo(-1, -5);
  EXPECT_EQ(sink.CurrentX(), -1);
  EXPECT_EQ(sink.CurrentY(), -2);
  sink.MoveTo(40, 40);
  sink.LineTo(55, 40);
  EXPECT_EQ(Inked(), (PixelSet{{10, 10}, {11, 10}, {12, 10}, {13, 10}}));
  EXPECT_EQ(sink.CurrentX(), 13);
}

// The 16-unit junction square about 400, corners 392 and 408, shifts to (98,98)-(102,102) and is
// filled inclusively, 25 pixels.
TEST_F(CanvasSinkTest, ConnectionBoxFillsItsDeviceSquare) {
  CanvasSink sink(canvas);
  sink.Box(400 - 8, 400 - 8, 400 + 8, 400 + 8);
  PixelSet expected;
  for (int x = 98; x <= 102; ++x) {
    for (int y = 98; y <= 102; ++y) expected.insert({x, y});
  }
  EXPECT_EQ(Inked(), expected);
}

// Radius 3 shifts to device radius 0, which the canvas draws as the lone centre pixel (100,100);
// radius 40 shifts to 10, so angle 0 lands at (200+10, 200).
TEST_F(CanvasSinkTest, SmallCirclesBecomeADot) {
  CanvasSink sink(canvas);
  sink.Circle(400, 400, 3);
  EXPECT_EQ(Inked(), (PixelSet{{100, 100}}));
  sink.Circle(800, 800, 40);
  EXPECT_EQ(Inked().count({210, 200}), 1u);  // device radius 10 at angle 0
}

// The fill flag changes nothing on the canvas: each call strokes the points as an open polyline
// (40..80 becomes 10..20), so three calls ink the same two edges. The warning appears once for the
// two filled calls on this sink, and a fresh sink's unfilled call prints nothing.
TEST_F(CanvasSinkTest, FilledPolygonDrawsItsOpenOutlineAndWarnsOnce) {
  CanvasSink sink(canvas);
  const std::vector<DrawPoint> points = {{40, 40}, {80, 40}, {80, 80}};
  testing::internal::CaptureStderr();
  sink.Polygon(3, points.data(), true);
  sink.Polygon(3, points.data(), true);
  sink.Polygon(3, points.data(), false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: polygon fill not supported - ignored.\n");
  PixelSet expected;
  for (int x = 10; x <= 20; ++x) expected.insert({x, 10});
  for (int y = 10; y <= 20; ++y) expected.insert({20, y});
  EXPECT_EQ(Inked(), expected);  // not closed: no line back to the start
  EXPECT_EQ(sink.CurrentX(), 20);
  EXPECT_EQ(sink.CurrentY(), 20);

  CanvasSink other(canvas);
  testing::internal::CaptureStderr();
  other.Polygon(3, points.data(), false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// At size 1 each character measures 8 wide, so five give 40; the height is 8 whatever the text,
// and size 2 doubles both, even for the empty string.
TEST_F(CanvasSinkTest, TextMetricsFollowTheSize) {
  CanvasSink sink(canvas);
  EXPECT_EQ(sink.TextWidth("abcde"), 40);
  EXPECT_EQ(sink.TextHeight("abcde"), 8);
  sink.SetTextStyle(kTextHorizontal, 2, kJustLeft, kJustTop);
  EXPECT_EQ(sink.TextWidth("abcde"), 80);
  EXPECT_EQ(sink.TextHeight(""), 16);
}

// The text goes to the canvas at the shifted current point (400,200 becomes 100,50) in the default
// style, matching a direct CanvasText call over a 40x20 window, and x stays at 100.
TEST_F(CanvasSinkTest, TextDrawsAtTheCurrentPointWithoutMovingIt) {
  CanvasSink sink(canvas);
  sink.MoveTo(400, 200);
  sink.Text("AB");
  EXPECT_EQ(sink.CurrentX(), 100);
  CanvasStruct direct;
  ASSERT_TRUE(CanvasOpen(direct, kCanvasWidth, kCanvasHeight));
  CanvasText(direct, 100, 50, CanvasTextStyleStruct{}, "AB");
  for (int x = 80; x < 120; ++x) {
    for (int y = 40; y < 60; ++y) ASSERT_EQ(CanvasGetPixel(canvas, x, y), CanvasGetPixel(direct, x, y));
  }
  CanvasClose(direct);
}

// The overbar's coordinates are taken as device pixels, unshifted: 50 to 50+16 at y 60 inks 17
// pixels, and the current point ends at the far end.
TEST_F(CanvasSinkTest, OverbarRunsAlongTheTextAndMovesTheCurrentPoint) {
  CanvasSink sink(canvas);
  sink.DrawOverbar(50, 60, 16, 0, "AB");
  PixelSet expected;
  for (int x = 50; x <= 66; ++x) expected.insert({x, 60});
  EXPECT_EQ(Inked(), expected);
  EXPECT_EQ(sink.CurrentX(), 66);
  EXPECT_EQ(sink.CurrentY(), 60);
}

// Centre and radius are shifted (800 to 200, 80 to 20) but 0 and 90 degrees pass through
// unchanged; the size check keeps two empty sets from passing.
TEST_F(CanvasSinkTest, ArcConvertsCentreAndRadiusButNotAngles) {
  CanvasSink sink(canvas);
  sink.Arc(800, 800, 0, 90, 80);
  CanvasStruct direct;
  ASSERT_TRUE(CanvasOpen(direct, kCanvasWidth, kCanvasHeight));
  CanvasArc(direct, 200, 200, 20, 0, 90);
  const PixelSet expected = InkedPixels(direct);
  CanvasClose(direct);
  EXPECT_EQ(Inked(), expected);
  EXPECT_GT(expected.size(), 20u);
}

}  // namespace
