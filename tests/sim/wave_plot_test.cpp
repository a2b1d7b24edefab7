// The waveform plotting rules: engineering texts, 1-2-5 ticks, the values
// at the cursor, decimation that keeps a one-sample peak, points that are
// not finite, y scaled to the shown x range, and the pictures of ngspice's
// own results as goldens of the canvas calls (golden/*.txt; the texts are
// the lines starting with "text"). WAVE_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/raw_file.h"
#include "sim/wave_plot.h"

namespace {

using sim::WaveColour;

struct Call {
  char kind;  // 'L' line, 'F' fill, 'T' text
  int x1, y1, x2, y2;
  std::string text;
  WaveColour c;
};

class RecordingCanvas : public sim::WaveCanvas {
 public:
  void Line(int x1, int y1, int x2, int y2, WaveColour c) override { calls.push_back({'L', x1, y1, x2, y2, "", c}); }
  void FillRect(int x1, int y1, int x2, int y2, WaveColour c) override {
    calls.push_back({'F', x1, y1, x2, y2, "", c});
  }
  void Text(int x, int y, const std::string& text, WaveColour c) override {
    calls.push_back({'T', x, y, 0, 0, text, c});
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Call& c : calls)
      if (c.kind == 'T') out.push_back(c.text);
    return out;
  }
  bool HasText(const std::string& t) const {
    const auto texts = Texts();
    return std::find(texts.begin(), texts.end(), t) != texts.end();
  }
  std::string Dump() const {
    std::ostringstream out;
    char colour[16];
    for (const Call& c : calls) {
      std::snprintf(colour, sizeof colour, "#%02x%02x%02x", c.c.r, c.c.g, c.c.b);
      if (c.kind == 'T') {
        out << "text " << c.x1 << " " << c.y1 << " " << colour << " " << c.text << "\n";
      } else {
        out << (c.kind == 'L' ? "line " : "fill ") << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2 << " "
            << colour << "\n";
      }
    }
    return out.str();
  }
  std::vector<Call> calls;
};

TEST(WavePlot, EngineeringText) {
  const struct {
    double v;
    const char* unit;
    const char* text;
  } cases[] = {
      {0, "", "0"},          {1000, "", "1k"},         {0.01, "", "10m"},      {100e-6, "", "100u"},
      {2.5e6, "", "2.5Meg"}, {1.5e-3, "s", "1.5ms"},   {-3.01, " dB", "-3.01 dB"},
      {999.7, "", "1k"},     {999.4, "", "999"},       {1e-12, "F", "1pF"},    {4.7e-9, "", "4.7n"},
      {12e9, "Hz", "12GHz"}, {3e12, "", "3T"},         {5e15, "", "5000T"},    {1e-18, "", "0.001f"},
      {159.155e-9, "", "159n"}, {NAN, "V", "NaN"},     {-INFINITY, "", "-inf"}, {1, "V", "1V"},
  };
  for (const auto& c : cases) EXPECT_EQ(sim::EngineeringText(c.v, c.unit), c.text) << c.v;
  EXPECT_EQ(sim::EngineeringText(1001, "", 4), "1.001k");
}

TEST(WavePlot, TicksAtOneTwoFiveSteps) {
  const struct {
    double lo, hi;
    int max;
    std::vector<double> ticks;
  } cases[] = {
      {0, 1, 6, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},
      {0, 1e-3, 3, {0, 5e-4, 1e-3}},
      {-3, 7, 6, {-2, 0, 2, 4, 6}},
      {0.13, 0.47, 5, {0.2, 0.3, 0.4}},
      {-50, -10, 3, {-40, -20}},
      {1, 1, 5, {}},
      {0, 1, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lo);
    const std::vector<double> got = sim::WaveTicks(c.lo, c.hi, c.max);
    ASSERT_EQ(got.size(), c.ticks.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.ticks[i], 1e-12);
  }
}

sim::WaveView Ramp(std::size_t n) {
  sim::WaveView view;
  view.kind = sim::WaveKind::Transient;
  view.x_name = "time";
  view.x_unit = "s";
  sim::WaveTrace t;
  t.name = "v(a)";
  t.unit = "V";
  for (std::size_t i = 0; i < n; ++i) {
    view.x.push_back(double(i));
    t.y.push_back(double(i) * 2);
  }
  view.traces.push_back(t);
  return view;
}

TEST(WavePlot, ValueAtTheCursorIsInterpolated) {
  sim::WaveView view = Ramp(5);
  view.traces[0].y[3] = NAN;
  const struct {
    double x;
    bool ok;
    double y;
  } cases[] = {{0, true, 0}, {1.25, true, 2.5}, {2, true, 4}, {2.5, false, 0}, {4.5, false, 0}, {-1, false, 0}};
  for (const auto& c : cases) {
    double y = -99;
    EXPECT_EQ(sim::WaveValueAt(view, 0, c.x, &y), c.ok) << c.x;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(y, c.y);
    }
  }
  double y;
  EXPECT_FALSE(sim::WaveValueAt(view, 1, 1, &y));
  // A log axis interpolates in log x: halfway between 10 and 1000 is 100.
  sim::WaveView log;
  log.log_x = true;
  log.x = {10, 1000};
  log.traces.push_back({"db", {0, -40}, true, "dB", 0, -1});
  ASSERT_TRUE(sim::WaveValueAt(log, 0, 100, &y));
  EXPECT_NEAR(y, -20, 1e-9);
}

// The plot rectangle: the frame's black lines.
struct Frame {
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
};
Frame FrameOf(const RecordingCanvas& canvas) {
  Frame f;
  for (const Call& c : canvas.calls)
    if (c.kind == 'L' && c.c.r == 0 && c.c.g == 0 && c.c.b == 0 && c.y1 == c.y2 && c.x2 - c.x1 > 100) {
      f.x1 = std::min(f.x1, c.x1);
      f.x2 = std::max(f.x2, c.x2);
      f.y1 = std::min(f.y1, c.y1);
      f.y2 = std::max(f.y2, c.y1);
    }
  return f;
}

bool IsTraceColour(const WaveColour& c, int index) {
  const WaveColour t = sim::WaveTraceColour(index);
  return c.r == t.r && c.g == t.g && c.b == t.b;
}

TEST(WavePlot, OneSamplePeakSurvivesDecimation) {
  sim::WaveView view;
  view.x_name = "time";
  sim::WaveTrace t{"v(p)", {}, true, "V", 0, -1};
  const std::size_t n = 100000;
  for (std::size_t i = 0; i < n; ++i) {
    view.x.push_back(double(i));
    t.y.push_back(i == 61234 ? 1.0 : 0.0);
  }
  view.traces.push_back(t);
  RecordingCanvas canvas;
  sim::DrawWaveView(view, canvas, 0, 0, 640, 400);
  const Frame frame = FrameOf(canvas);
  int top = 1 << 30, segments = 0;
  for (const Call& c : canvas.calls)
    if (c.kind == 'L' && IsTraceColour(c.c, 0)) {
      top = std::min({top, c.y1, c.y2});
      ++segments;
    }
  // The peak reaches the top tick (1.0 is a whole tick: the frame's top).
  EXPECT_EQ(top, frame.y1);
  // Decimated: at most two lines a pixel column, not 100,000.
  EXPECT_LE(segments, 2 * (frame.x2 - frame.x1 + 1));
  EXPECT_GT(segments, 0);
}

TEST(WavePlot, NotFinitePointsAreSkippedAndDoNotScale) {
  sim::WaveView view = Ramp(11);  // 0..20 V
  view.traces[0].y[5] = INFINITY;
  view.traces[0].y[6] = NAN;
  RecordingCanvas canvas;
  sim::DrawWaveView(view, canvas, 0, 0, 640, 400);
  const Frame frame = FrameOf(canvas);
  EXPECT_TRUE(canvas.HasText("20"));
  EXPECT_FALSE(canvas.HasText("inf"));
  // The gap: no trace line crosses the columns of x = 5 and 6.
  const int gap_left = frame.x1 + (frame.x2 - frame.x1) * 4 / 10 + 1;
  const int gap_right = frame.x1 + (frame.x2 - frame.x1) * 7 / 10 - 1;
  for (const Call& c : canvas.calls)
    if (c.kind == 'L' && IsTraceColour(c.c, 0)) {
      EXPECT_FALSE(std::max(c.x1, c.x2) > gap_left && std::min(c.x1, c.x2) < gap_right) << c.x1 << " " << c.x2;
      EXPECT_GE(std::min(c.y1, c.y2), frame.y1);
      EXPECT_LE(std::max(c.y1, c.y2), frame.y2);
    }
}

TEST(WavePlot, YScalesToTheShownXRange) {
  sim::WaveView view = Ramp(101);  // y up to 200
  view.x_min = 0;
  view.x_max = 10;  // y up to 20 shown
  RecordingCanvas canvas;
  sim::DrawWaveView(view, canvas, 0, 0, 640, 400);
  EXPECT_TRUE(canvas.HasText("20"));
  EXPECT_FALSE(canvas.HasText("200"));
  EXPECT_TRUE(canvas.HasText("10"));  // an x label of the zoomed range
  EXPECT_FALSE(canvas.HasText("100"));
  // Hidden traces neither draw nor scale; the legend says so.
  view.traces.push_back({"v(big)", std::vector<double>(101, 1e6), false, "V", 0, -1});
  RecordingCanvas hidden;
  sim::DrawWaveView(view, hidden, 0, 0, 640, 400);
  EXPECT_TRUE(hidden.HasText("v(big) (off)"));
  EXPECT_FALSE(hidden.HasText("1Meg"));
}

// With x rising, only the points the shown range needs are looked at; the
// picture must be the one that a look at every point gives. A view whose x
// does not rise is drawn from every point: the same data with one more
// point far outside the range (where it is never drawn and never scales)
// draws that way, and must draw the same.
TEST(WavePlot, ZoomedViewOfRisingXDrawsAsEveryPointDoes) {
  const struct {
    bool log;
    double lo, hi;
  } cases[] = {
      {false, 5.005, 7.003},  // edges between points
      {false, 5.0, 7.0},      // edges on points
      {false, -3.0, 2.0},     // from before the data
      {false, 18.0, 40.0},    // to beyond it
      {false, 7.001, 7.009},  // inside one step
      {true, 12.3, 4567.0},
      {true, 0.5, 20.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi) + (c.log ? " log" : ""));
    sim::WaveView view;
    view.x_name = "x";
    view.log_x = c.log;
    sim::WaveTrace a{"a", {}, true, "V", 0, -1}, b{"b", {}, true, "V", 0, -1};
    for (int i = 0; i < 2000; ++i) {
      const double x = c.log ? std::pow(10.0, i / 400.0) : i * 0.01;
      view.x.push_back(x);
      a.y.push_back(std::sin(i * 0.05) + (i == 600 ? 3 : 0));
      b.y.push_back(i == 650 ? NAN : std::cos(i * 0.011));
    }
    view.traces = {a, b};
    view.x_min = c.lo;
    view.x_max = c.hi;
    sim::WaveView every = view;
    every.x.push_back(c.log ? 1e-9 : -1e9);
    for (sim::WaveTrace& trace : every.traces) trace.y.push_back(1e9);
    RecordingCanvas shown, whole;
    sim::DrawWaveView(view, shown, 0, 0, 640, 400);
    sim::DrawWaveView(every, whole, 0, 0, 640, 400);
    EXPECT_EQ(shown.Dump(), whole.Dump());
    EXPECT_FALSE(whole.HasText("1G"));
  }
}

std::string Golden(const std::string& name) { return std::string(SIM_GOLDEN) + "/" + name; }

void CheckGolden(const std::string& name, const std::string& got) {
  if (std::getenv("WAVE_UPDATE_GOLDEN")) {
    std::ofstream(Golden(name)) << got;
    return;
  }
  std::ifstream in(Golden(name));
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(got, want.str()) << "golden " << name;
}

sim::RawPlot FixturePlot(const char* file, const char* plot) {
  sim::RawFile raw;
  std::string error;
  EXPECT_TRUE(sim::ReadRawFile(std::string(SIM_FIXTURES) + "/" + file, &raw, &error)) << error;
  const sim::RawPlot* p = sim::FindRawPlot(raw, plot);
  EXPECT_NE(p, nullptr);
  return p ? *p : sim::RawPlot{};
}

TEST(WavePlot, PicturesOfNgspiceResults) {
  const struct {
    const char* golden;
    const char* file;
    const char* plot;
    std::vector<std::string> vectors;
    double cursor;  // NaN: none
    std::vector<std::string> texts;  // some that must be there
  } cases[] = {
      {"transient.txt", "rc_binary.raw", "Transient", {"v(in)", "v(out)"}, 159e-6,
       {"time (s)   cursor: 159us", "V", "0", "1m", "1"}},
      {"ac.txt", "rc_binary.raw", "AC", {"v(out)"}, 1000,
       {"db(v(out)) = -3.01 dB", "ph(v(out)) = -45 deg", "frequency (Hz)   cursor: 1kHz", "10", "100", "1k",
        "10k", "100k", "dB", "deg"}},
      {"dc.txt", "divider_ascii.raw", "DC", {"v(mid)"}, NAN, {"v(mid)", "v(v-sweep) (V)", "8", "10"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    sim::WaveView view = sim::MakeWaveView(FixturePlot(c.file, c.plot), c.vectors);
    if (!std::isnan(c.cursor)) {
      view.has_cursor = true;
      view.cursor_x = c.cursor;
    }
    RecordingCanvas canvas;
    sim::DrawWaveView(view, canvas, 0, 0, 640, 400);
    for (const std::string& t : c.texts) EXPECT_TRUE(canvas.HasText(t)) << t;
    CheckGolden(c.golden, canvas.Dump());
  }
}

TEST(WavePlot, ViewsOfEachKindOfPlot) {
  const sim::RawPlot ac = FixturePlot("rc_ascii.raw", "AC");
  const sim::WaveView view = sim::MakeWaveView(ac, {});
  EXPECT_EQ(view.kind, sim::WaveKind::Ac);
  EXPECT_TRUE(view.log_x);
  ASSERT_EQ(view.traces.size(), 6u);  // v(in), v(out), i(v1): dB and phase each
  EXPECT_EQ(view.traces[2].name, "db(v(out))");
  EXPECT_EQ(view.traces[3].name, "ph(v(out))");
  EXPECT_EQ(view.traces[3].pane, 1);
  EXPECT_EQ(view.traces[2].colour, view.traces[3].colour);
  EXPECT_NEAR(view.traces[2].y[0], 20 * std::log10(1 / std::sqrt(1 + 1e-4)), 1e-6);
  const sim::WaveView tran = sim::MakeWaveView(FixturePlot("rc_binary.raw", "Transient"), {"V(OUT)", "v(gone)"});
  EXPECT_EQ(tran.kind, sim::WaveKind::Transient);
  EXPECT_FALSE(tran.log_x);
  ASSERT_EQ(tran.traces.size(), 1u);
  EXPECT_EQ(tran.traces[0].unit, "V");
  EXPECT_EQ(sim::WaveMissingVectors(FixturePlot("rc_binary.raw", "Transient"), {"V(OUT)", "v(gone)"}),
            std::vector<std::string>{"v(gone)"});
  EXPECT_EQ(sim::MakeWaveView(FixturePlot("divider_binary.raw", "DC"), {}).kind, sim::WaveKind::DcSweep);
}

// A control block's measure is no waveform: left out of the default view,
// shown when asked for by name.
TEST(WavePlot, MeasurementsOnlyWhenNamed) {
  const sim::RawPlot ac = FixturePlot("control_ascii.raw", "AC");
  std::vector<std::string> names;
  for (const sim::WaveTrace& t : sim::MakeWaveView(ac, {}).traces) names.push_back(t.name);
  EXPECT_EQ(names, (std::vector<std::string>{"db(v(in))", "ph(v(in))", "db(v(out))", "ph(v(out))", "db(i(v1))",
                                             "ph(i(v1))"}));
  EXPECT_EQ(sim::MakeWaveView(ac, {"f3db"}).traces.size(), 2u);
}

}  // namespace
