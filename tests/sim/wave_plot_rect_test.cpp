// The plot rectangle of a view drawn into a rectangle: it is the frame that
// DrawWaveView draws (with a caption, a legend of several rows, two panes,
// a rectangle that is not at the origin), and a pointer's column maps to
// the x whose cursor line DrawWaveView draws in that very column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sim/raw_file.h"
#include "sim/wave_plot.h"

namespace {

using sim::WaveColour;

struct Segment {
  int x1, y1, x2, y2;
  WaveColour c;
};

class LineCanvas : public sim::WaveCanvas {
 public:
  void Line(int x1, int y1, int x2, int y2, WaveColour c) override { lines.push_back({x1, y1, x2, y2, c}); }
  void FillRect(int, int, int, int, WaveColour) override {}
  void Text(int, int, const std::string&, WaveColour) override {}
  std::vector<Segment> lines;
};

bool Is(const WaveColour& c, int r, int g, int b) { return c.r == r && c.g == g && c.b == b; }

// The panes' frame: the extent of the long black lines.
struct Extent {
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -(1 << 30), y2 = -(1 << 30);
  bool any = false;
};
Extent FrameOf(const LineCanvas& canvas) {
  Extent e;
  for (const Segment& s : canvas.lines) {
    if (!Is(s.c, 0, 0, 0) || std::abs(s.x2 - s.x1) + std::abs(s.y2 - s.y1) < 20) continue;
    e.any = true;
    e.x1 = std::min({e.x1, s.x1, s.x2});
    e.x2 = std::max({e.x2, s.x1, s.x2});
    e.y1 = std::min({e.y1, s.y1, s.y2});
    e.y2 = std::max({e.y2, s.y1, s.y2});
  }
  return e;
}

// The columns of the cursor's lines (grey, vertical).
std::vector<int> CursorColumns(const LineCanvas& canvas) {
  std::vector<int> columns;
  for (const Segment& s : canvas.lines)
    if (Is(s.c, 120, 120, 120) && s.x1 == s.x2) columns.push_back(s.x1);
  return columns;
}

sim::WaveView Ramp(std::size_t traces, std::size_t points, const std::string& prefix) {
  sim::WaveView view;
  view.kind = sim::WaveKind::Transient;
  view.x_name = "time";
  view.x_unit = "s";
  for (std::size_t i = 0; i < points; ++i) view.x.push_back(double(i) * 1e-3);
  for (std::size_t t = 0; t < traces; ++t) {
    sim::WaveTrace trace;
    trace.name = prefix + std::to_string(t) + ")";
    trace.unit = "V";
    for (std::size_t i = 0; i < points; ++i) trace.y.push_back(double(i) * double(t + 1) * 1.37);
    view.traces.push_back(trace);
  }
  return view;
}

sim::WaveView Ac() {
  sim::RawFile raw;
  std::string error;
  EXPECT_TRUE(sim::ReadRawFile(std::string(SIM_FIXTURES) + "/rc_binary.raw", &raw, &error)) << error;
  const sim::RawPlot* plot = sim::FindRawPlot(raw, "AC");
  EXPECT_NE(plot, nullptr);
  return plot ? sim::MakeWaveView(*plot, {"v(in)", "v(out)"}) : sim::WaveView{};
}

TEST(WavePlotRect, IsTheDrawnFrameAndTheCursorFollowsThePointer) {
  sim::WaveView captioned = Ramp(2, 51, "v(n");
  captioned.caption = "stale: the drawing changed since this run";
  sim::WaveView zoomed = Ramp(1, 101, "v(a");
  zoomed.x_min = 0.02, zoomed.x_max = 0.07;
  const struct {
    const char* name;
    sim::WaveView view;
    int x1, y1, x2, y2;
  } cases[] = {
      {"one trace", Ramp(1, 11, "v(a"), 0, 0, 640, 400},
      {"caption", captioned, 0, 0, 640, 400},
      {"legend of several rows", Ramp(9, 21, "v(a_rather_long_net_name_"), 0, 0, 500, 380},
      {"not at the origin", Ramp(3, 31, "i(v"), 37, 52, 597, 431},
      {"corners swapped", Ramp(2, 11, "v(b"), 600, 420, 10, 30},
      {"zoomed", zoomed, 0, 0, 640, 300},
      {"two panes, log x", Ac(), 0, 0, 624, 233},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::WaveView view = c.view;
    const sim::WavePlotRect rect = sim::WavePlotRectOf(view, c.x1, c.y1, c.x2, c.y2);
    ASSERT_TRUE(rect.valid);
    LineCanvas plain;
    sim::DrawWaveView(view, plain, c.x1, c.y1, c.x2, c.y2);
    const Extent frame = FrameOf(plain);
    ASSERT_TRUE(frame.any);
    EXPECT_EQ(rect.x1, frame.x1);
    EXPECT_EQ(rect.x2, frame.x2);
    EXPECT_EQ(rect.y1, frame.y1);
    EXPECT_EQ(rect.y2, frame.y2);
    EXPECT_EQ(rect.log_x, view.log_x);
    // Each column a pointer may be in: the cursor line is drawn there, in
    // every pane, and the legend's rows (longer with the values) keep the
    // frame where the rectangle says.
    const int width = rect.x2 - rect.x1;
    for (int px : {rect.x1, rect.x1 + 1, rect.x1 + width / 3, rect.x1 + width / 2, rect.x2 - 1, rect.x2}) {
      view.has_cursor = true;
      view.cursor_x = sim::WaveXAtColumn(rect, px);
      LineCanvas drawn;
      sim::DrawWaveView(view, drawn, c.x1, c.y1, c.x2, c.y2);
      const std::vector<int> columns = CursorColumns(drawn);
      ASSERT_FALSE(columns.empty()) << px;
      for (int column : columns) EXPECT_EQ(column, px);
      const sim::WavePlotRect with_cursor = sim::WavePlotRectOf(view, c.x1, c.y1, c.x2, c.y2);
      const Extent moved = FrameOf(drawn);
      EXPECT_EQ(with_cursor.y1, moved.y1) << px;
      EXPECT_EQ(with_cursor.y2, moved.y2) << px;
      EXPECT_EQ(with_cursor.x1, rect.x1);
      EXPECT_EQ(with_cursor.x2, rect.x2);
    }
    view.has_cursor = false;
  }
}

TEST(WavePlotRect, ColumnsMapOntoTheAxisRange) {
  sim::WaveView linear = Ramp(1, 11, "v(a");  // 0 .. 10 ms
  const sim::WavePlotRect lin = sim::WavePlotRectOf(linear, 0, 0, 640, 400);
  const struct {
    int px;
    double x;
  } columns[] = {{lin.x1, 0},
                 {lin.x2, 0.01},
                 {lin.x1 + 100, 0.01 * 100 / (lin.x2 - lin.x1)},
                 {lin.x1 - 40, 0},
                 {lin.x2 + 40, 0.01},
                 {-100000, 0}};
  for (const auto& c : columns) EXPECT_NEAR(sim::WaveXAtColumn(lin, c.px), c.x, 1e-15) << c.px;

  // A logarithmic axis: halfway across two decades is the one between.
  sim::WaveView log;
  log.log_x = true;
  log.x = {10, 1000};
  log.traces.push_back({"db(v(a))", {0, -40}, true, "dB", 0, -1});
  sim::WavePlotRect rect = sim::WavePlotRectOf(log, 0, 0, 640, 400);
  rect.x1 = 100, rect.x2 = 300;  // an even width, so the middle is a column
  EXPECT_NEAR(sim::WaveXAtColumn(rect, 100), 10, 1e-9);
  EXPECT_NEAR(sim::WaveXAtColumn(rect, 200), 100, 1e-9);
  EXPECT_NEAR(sim::WaveXAtColumn(rect, 300), 1000, 1e-9);
}

TEST(WavePlotRect, NoRoomNoPlot) {
  const sim::WaveView view = Ramp(2, 11, "v(a");
  const struct {
    int x1, y1, x2, y2;
  } rects[] = {{0, 0, 640, 40}, {0, 0, 80, 400}, {10, 10, 10, 10}};
  for (const auto& r : rects) {
    EXPECT_FALSE(sim::WavePlotRectOf(view, r.x1, r.y1, r.x2, r.y2).valid) << r.x2 << "x" << r.y2;
    LineCanvas canvas;
    sim::DrawWaveView(view, canvas, r.x1, r.y1, r.x2, r.y2);
    EXPECT_FALSE(FrameOf(canvas).any);
  }
}

}  // namespace
