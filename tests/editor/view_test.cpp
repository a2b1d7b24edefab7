// The view arithmetic of drawing windows: snapping, visible fractions,
// scroll-bar thumbs and clicks; and the low-memory warning's timing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/drawing_window.h"
#include "editor/editor_alloc.h"
#include "editor/view_commands.h"
#include "editor/grid.h"
#include "editor/wheel_view.h"

namespace {

TEST(SnapToGrid, RoundsHalfAwayTowardsTheNextStep) {
  const struct {
    int v, step, expected;
  } cases[] = {
      {8, 16, 16}, {7, 16, 0}, {23, 16, 16}, {24, 16, 32}, {-8, 16, 0}, {-25, 16, -16}, {-24, 16, -16},
      {0, 16, 0},  {5, 1, 5},  {13, 10, 10}, {15, 10, 20}, {-15, 10, -10}, {5, 0, 5},
  };
  for (const auto& c : cases) EXPECT_EQ(SnapToGridStep(c.v, c.step), c.expected) << c.v << " step " << c.step;
}

TEST(VisibleFraction, OfTheSheetAtEachZoom) {
  EXPECT_FLOAT_EQ(VisibleFraction(530, 1000, kZoomNew), 0.5f);
  EXPECT_FLOAT_EQ(VisibleFraction(530, 1000, kZoomNew + 1), 530.0f / 2060.0f);
  EXPECT_FLOAT_EQ(VisibleFraction(530, 1000, kZoomNew - 1), 530.0f / 560.0f);
  EXPECT_GT(VisibleFraction(1061, 1000, kZoomNew), 1.0f);
  EXPECT_DOUBLE_EQ(ZoomFactor(kZoomMin), 1.0 / 16);
  EXPECT_DOUBLE_EQ(ZoomFactor(kZoomMax), 16.0);
}

TEST(ScrollThumb, StartsAtAQuarterForHalfTheSheet) {
  const float fx = VisibleFraction(530, 1000, kZoomNew);
  const ThumbStruct t = ScrollThumb(2000, 1000, fx);
  EXPECT_DOUBLE_EQ(t.start, 0.25);
  EXPECT_DOUBLE_EQ(t.size, 0.5);
  // A window wider than the sheet and its margin shows a full thumb.
  const ThumbStruct full = ScrollThumb(2000, 1000, VisibleFraction(1100, 1000, kZoomNew));
  EXPECT_DOUBLE_EQ(full.start, 0.0);
  EXPECT_DOUBLE_EQ(full.size, 1.0);
}

TEST(ScrollClick, SetsThePanPointWithinTheSheet) {
  const float half = 0.5f;
  const struct {
    double p;
    float visible;
    int sheet, expected;
  } cases[] = {
      {1.0, half, 1000, 3000}, {0.0, half, 1000, 1000}, {0.25, half, 1000, 2000},
      {0.9, half, 640, 1920},  {0.5, 1.2f, 640, 1280},  {0.1, 0.25f, 1000, 900},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PanFromScrollClick(c.p, c.visible, c.sheet), c.expected) << c.p << " " << c.visible;
  }
}

TEST(FileNameWithoutDirectory, AfterTheLastSeparator) {
  EXPECT_STREQ(FileNameWithoutDirectory("/home/me/amp.zdl"), "amp.zdl");
  EXPECT_STREQ(FileNameWithoutDirectory("C:\\ZDL\\AMP.ZDL"), "AMP.ZDL");
  EXPECT_STREQ(FileNameWithoutDirectory("a:b.zdl"), "b.zdl");
  EXPECT_STREQ(FileNameWithoutDirectory("plain.zdl"), "plain.zdl");
}

TEST(LowMemoryWarning, OnceInThirtySeconds) {
  long free_bytes = 100000, now = 100;
  std::vector<std::string> warnings;
  LowMemoryWarningStruct state;
  state.free_bytes = [&] { return free_bytes; };
  state.now_seconds = [&] { return now; };
  state.warn = [&](const std::string& text) { warnings.push_back(text); };

  EditorCheckLowMemory(state);
  EXPECT_TRUE(warnings.empty());
  free_bytes = 32767;
  EditorCheckLowMemory(state);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Free memory too small - dangerous to continue");
  now = 130;
  EditorCheckLowMemory(state);
  EXPECT_EQ(warnings.size(), 1u);
  now = 131;
  EditorCheckLowMemory(state);
  EXPECT_EQ(warnings.size(), 2u);
  free_bytes = 32768;
  now = 500;
  EditorCheckLowMemory(state);
  EXPECT_EQ(warnings.size(), 2u);
  EXPECT_TRUE(state.enabled);
}

// Every block EditorAlloc hands out is followed by the check.
TEST(LowMemoryWarning, CheckedAfterEveryEditorAlloc) {
  LowMemoryWarningStruct& state = EditorLowMemoryWarning();
  const LowMemoryWarningStruct saved = state;
  std::vector<std::string> warnings;
  state.last_warning = 0;
  state.free_bytes = [] { return 1000L; };
  state.now_seconds = [] { return 500L; };
  state.warn = [&](const std::string& text) { warnings.push_back(text); };
  void* block = EditorAlloc(64);
  void* empty = EditorAlloc(0);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(empty, nullptr);
  std::memset(block, 0xA5, 64);
  std::free(block);
  std::free(empty);
  state = saved;
  EXPECT_EQ(warnings, (std::vector<std::string>{kLowMemoryWarning}));
}

// The warning's own allocations come back into the check: they stay silent.
TEST(LowMemoryWarning, NotReenteredWhileShown) {
  int calls = 0;
  LowMemoryWarningStruct state;
  state.free_bytes = [] { return 10L; };
  state.now_seconds = [] { return 1000L; };
  state.warn = [&](const std::string&) {
    ++calls;
    EditorCheckLowMemory(state);
  };
  EditorCheckLowMemory(state);
  EXPECT_EQ(calls, 1);
}

}  // namespace

// A zoom step about a pixel keeps the drawing point under it: the inverse
// mapping gives the same point before and after, and the point's cell on
// the screen (one pixel, or 2^z pixels a unit above factor 4) holds the pixel.
TEST(WheelZoom, KeepsThePointUnderThePixel) {
  auto unscale = [](int v, int z) { return z <= 0 ? v * (1 << -z) : v >> z; };
  auto scale = [](int v, int z) { return z > 0 ? v * (1 << z) : v >> -z; };
  for (int zoom = kZoomMin; zoom <= kZoomMax; ++zoom) {
    for (int next : {zoom - 1, zoom + 1}) {
      if (next < kZoomMin || next > kZoomMax) continue;
      for (int offset = -333; offset <= 333; offset += 37) {
        SCOPED_TRACE(std::to_string(zoom) + " -> " + std::to_string(next) + " at " + std::to_string(offset));
        const int pan = 2001;
        const int point = pan + unscale(offset, zoom);
        const int moved = PanKeepingPoint(pan, offset, zoom, next);
        EXPECT_EQ(moved + unscale(offset, next), point);
        const int cell = scale(point - moved, next), width = next > 0 ? 1 << next : 1;
        EXPECT_LE(cell, offset);
        EXPECT_LT(offset, cell + width);
      }
    }
  }
}

// The grid's dots: at the snap step, or at the smallest multiple of it that
// puts them 8 pixels apart or more.
TEST(GridStep, SnapStepOrTheFirstMultipleEightPixelsApart) {
  const struct {
    int snap, zoom, step;
  } cases[] = {
      {16, -2, 32},     // factor 1: 16 units are 4 pixels
      {16, 0, 16},      // factor 4: 16 pixels
      {16, 2, 16},      // factor 16: 64 pixels
      {10, -2, 40},     // 2.5 pixels a step: every fourth
      {1, -6, 512},     // factor 1/16: 64 units a pixel
      {1024, -6, 1024}, // 16 pixels
      {3, -1, 18},      // 1.5 pixels a step: every sixth, 9 pixels
      {0, 2, 2},        // no step is taken as 1
  };
  for (const auto& c : cases) EXPECT_EQ(GridStep(c.snap, c.zoom), c.step) << c.snap << " at " << c.zoom;
}
