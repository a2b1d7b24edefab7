// The waveform picture: a row of legend entries on top (with the values at
// the cursor), one pane or two (AC: magnitude above, phase below) sharing
// the x axis, y tick labels on the left, x tick labels and the x axis' name
// (with the cursor's x) below.
#include "sim/wave_plot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

namespace sim {
namespace {

constexpr int kCell = 8;         // the font's cell
constexpr int kRow = 12;         // a text row: a cell and some air
constexpr int kYLabelChars = 7;  // room for "-2.5Meg"

constexpr WaveColour kBackground{255, 255, 255};
constexpr WaveColour kInk{0, 0, 0};
constexpr WaveColour kGrid{215, 215, 215};
constexpr WaveColour kMinorGrid{238, 238, 238};
constexpr WaveColour kCursor{120, 120, 120};
constexpr WaveColour kHidden{170, 170, 170};

constexpr WaveColour kPalette[] = {
    {0, 80, 200},  {200, 30, 30},  {0, 130, 0},   {170, 0, 170},  {210, 110, 0},
    {0, 140, 140}, {110, 70, 20},  {90, 60, 210}, {120, 120, 0},  {220, 50, 130},
};

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string UnitOfType(const std::string& type) {
  const std::string t = Lower(type);
  if (t == "voltage") return "V";
  if (t == "current") return "A";
  if (t == "time") return "s";
  if (t == "frequency") return "Hz";
  return "";
}

// A pixel coordinate from a position already inside (or just beside) the
// picture; clamped so that no value converts outside the int range.
int ToPixel(double v) {
  if (!(v > -1e6)) return -1000000;
  if (v > 1e6) return 1000000;
  return int(std::lround(v));
}

struct Axis {
  double lo = 0, hi = 1;
  bool log = false;
  // Position between 0 and 1 of V along the axis.
  double Fraction(double v) const {
    if (log) return (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo));
    return (v - lo) / (hi - lo);
  }
};

int TraceColourIndex(const WaveView& view, std::size_t t) {
  return view.traces[t].colour >= 0 ? view.traces[t].colour : int(t);
}

// The 1-2-5 step that divides LO..HI into at most MAX_TICKS - 1 parts.
double TickStep(double lo, double hi, int max_ticks) {
  const double raw = (hi - lo) / std::max(1, max_ticks - 1);
  const double decade = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (m * decade >= raw * (1 - 1e-9)) return m * decade;
  return 10 * decade;
}

// The x range shown: the view's, or the whole finite data.
Axis XAxis(const WaveView& view) {
  Axis axis;
  axis.log = view.log_x;
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (double x : view.x)
    if (std::isfinite(x) && (!axis.log || x > 0)) {
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
  if (view.x_max > view.x_min && (!axis.log || view.x_min > 0)) {
    lo = view.x_min;
    hi = view.x_max;
  }
  if (!(lo < hi)) {
    if (!std::isfinite(lo)) lo = axis.log ? 1 : 0;
    hi = axis.log ? lo * 10 : lo + 1;
    if (!axis.log) lo -= 1;
  }
  axis.lo = lo;
  axis.hi = hi;
  return axis;
}

// The points of the view that the shown x range needs: with x rising (a
// time, a frequency) those inside it and one beyond each edge, found by
// bisection, so that a zoomed view costs the points it shows; else all.
// Each point's position along the x axis, computed once for every trace:
// NaN where x is not finite, or not above 0 on a log axis.
struct ShownPoints {
  std::size_t begin = 0, end = 0;
  std::vector<double> fx;  // fx[i - begin]
};

ShownPoints FindShownPoints(const WaveView& view, const Axis& x) {
  ShownPoints shown;
  const std::vector<double>& xs = view.x;
  shown.end = xs.size();
  bool rising = true;
  for (std::size_t i = 1; i < xs.size() && rising; ++i) rising = xs[i - 1] < xs[i];  // NaN breaks it too
  if (rising && !xs.empty()) {
    const std::size_t first = std::size_t(std::lower_bound(xs.begin(), xs.end(), x.lo) - xs.begin());
    const std::size_t past = std::size_t(std::upper_bound(xs.begin(), xs.end(), x.hi) - xs.begin());
    shown.begin = first > 0 ? first - 1 : 0;
    shown.end = std::min(xs.size(), past + 1);
  }
  shown.fx.resize(shown.end - shown.begin);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (x.log) {
    const double l0 = std::log10(x.lo), span = std::log10(x.hi) - l0;
    for (std::size_t i = shown.begin; i < shown.end; ++i)
      shown.fx[i - shown.begin] = std::isfinite(xs[i]) && xs[i] > 0 ? (std::log10(xs[i]) - l0) / span : nan;
  } else {
    const double span = x.hi - x.lo;
    for (std::size_t i = shown.begin; i < shown.end; ++i)
      shown.fx[i - shown.begin] = std::isfinite(xs[i]) ? (xs[i] - x.lo) / span : nan;
  }
  return shown;
}

// The y range of PANE over the shown x range, widened to whole ticks.
Axis YAxis(const WaveView& view, const Axis& x, const ShownPoints& shown, int pane, int max_ticks,
           std::vector<double>* ticks) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const WaveTrace& trace : view.traces) {
    if (!trace.visible || trace.pane != pane) continue;
    const std::size_t n = std::min({trace.y.size(), view.x.size(), shown.end});
    for (std::size_t i = shown.begin; i < n; ++i) {
      const double xv = view.x[i], yv = trace.y[i];
      if (!std::isfinite(xv) || !std::isfinite(yv) || xv < x.lo || xv > x.hi) continue;
      lo = std::min(lo, yv);
      hi = std::max(hi, yv);
    }
  }
  if (!std::isfinite(lo)) {
    lo = -1;
    hi = 1;
  } else if (!(hi - lo > 1e-12 * std::max(std::fabs(lo), std::fabs(hi)))) {
    const double half = lo == 0 ? 1 : std::fabs(lo) * 0.1;
    lo -= half;
    hi += half;
  }
  // Whole steps at both ends, a tick on each.
  const double step = TickStep(lo, hi, max_ticks);
  Axis axis;
  axis.lo = std::floor(lo / step + 1e-9) * step;
  axis.hi = std::ceil(hi / step - 1e-9) * step;
  if (!(axis.hi > axis.lo) || !std::isfinite(axis.lo) || !std::isfinite(axis.hi)) {
    axis.lo = lo;
    axis.hi = hi;
  }
  ticks->clear();
  for (int i = 0; i <= 2 * max_ticks + 2; ++i) {
    const double v = axis.lo + i * step;
    if (v > axis.hi + step * 1e-9) break;
    ticks->push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
  }
  return axis;
}

// Significant digits that tell ticks STEP apart near V.
int DigitsFor(double v, double step) {
  if (v == 0 || step <= 0) return 3;
  const int digits = int(std::ceil(std::log10(std::fabs(v) / step) + 1e-9)) + 1;
  return std::clamp(digits, 3, 12);
}

struct Rect {
  int x1, y1, x2, y2;
};

class TraceDrawer {
 public:
  TraceDrawer(WaveCanvas& canvas, const Rect& area, const Axis& x, const Axis& y, WaveColour colour)
      : canvas_(canvas), area_(area), x_(x), y_(y), colour_(colour) {}

  // Per pixel column the lowest and highest y met in it, drawn as one
  // vertical line, joined to the columns beside: a one-sample peak keeps
  // its column. A point that is not finite breaks the trace.
  void Draw(const ShownPoints& shown, const std::vector<double>& ys) {
    const std::size_t n = std::min(shown.end, ys.size());
    const std::size_t begin = shown.begin;
    const double* fxs = shown.fx.data();
    const int width = area_.x2 - area_.x1;
    bool have_column = false, have_previous = false;
    int column = 0, prev_column = 0, prev_last = 0;
    // The column's values are kept as fractions and made pixels when it is
    // drawn: the pixel row falls as the fraction rises, so the highest
    // fraction is the top pixel. Points stay in the column while their x
    // rounds to it, which needs no rounding per point.
    double column_from = 0, column_to = 0;  // x * width that round to column
    double high = 0, low = 0, first = 0, last = 0;
    auto pixel_y = [&](double fy) {
      return std::clamp(ToPixel(area_.y2 - fy * (area_.y2 - area_.y1)), area_.y1, area_.y2);
    };
    auto flush = [&]() {
      if (!have_column) return;
      const bool joined = have_previous;
      const int top = pixel_y(high), bottom = pixel_y(low), last_y = pixel_y(last);
      if (joined) canvas_.Line(area_.x1 + prev_column, prev_last, area_.x1 + column, pixel_y(first), colour_);
      if (top != bottom || !joined) canvas_.Line(area_.x1 + column, top, area_.x1 + column, bottom, colour_);
      prev_column = column;
      prev_last = last_y;
      have_previous = true;
      have_column = false;
    };
    constexpr double kEndless = std::numeric_limits<double>::infinity();
    auto add = [&](double fx, double fy) {
      const double px = fx * width;
      if (have_column && !(px >= column_from && px < column_to)) flush();
      if (!have_column) {
        have_column = true;
        column = std::clamp(ToPixel(px), 0, width);
        // Rounding takes halves away from zero: column c holds c - 0.5 up
        // to just below c + 0.5; the clamped ends take the rest.
        column_from = column == 0 ? -kEndless : column - 0.5;
        column_to = column == width ? kEndless : column + 0.5;
        high = low = first = fy;
      }
      high = std::max(high, fy);
      low = std::min(low, fy);
      last = fy;
    };
    auto finite = [&](std::size_t i) { return !std::isnan(fxs[i - begin]) && std::isfinite(ys[i]); };
    for (std::size_t i = begin; i < n; ++i) {
      if (!finite(i)) {
        flush();
        have_previous = false;
        continue;
      }
      const double fx = fxs[i - begin];
      if (fx < 0 || fx > 1) {
        // A point beyond the edge draws the part of its segment inside.
        const std::size_t j = fx < 0 ? i + 1 : i - (i > begin);
        if (j < n && j != i && finite(j)) {
          const double gx = fxs[j - begin];
          const double edge = fx < 0 ? 0.0 : 1.0;
          if ((fx < 0 && gx >= 0) || (fx > 1 && gx <= 1)) {
            const double t = (edge - fx) / (gx - fx);
            add(edge, y_.Fraction(ys[i] + t * (ys[j] - ys[i])));
          }
        }
        if (fx > 1) {
          // Whatever follows lies beyond the edge too when x grows.
          flush();
          have_previous = false;
        }
        continue;
      }
      add(fx, y_.Fraction(ys[i]));
    }
    flush();
  }

 private:
  WaveCanvas& canvas_;
  Rect area_;
  Axis x_, y_;
  WaveColour colour_;
};

void DrawPane(const WaveView& view, WaveCanvas& canvas, const Rect& area, const Axis& x, int pane) {
  const int height = area.y2 - area.y1;
  std::vector<double> yticks;
  const ShownPoints shown = FindShownPoints(view, x);
  const Axis y = YAxis(view, x, shown, pane, std::max(2, height / (kRow * 3)), &yticks);
  canvas.FillRect(area.x1, area.y1, area.x2, area.y2, kBackground);
  // Grid and y labels.
  const double ystep = yticks.size() >= 2 ? yticks[1] - yticks[0] : 0;
  for (double v : yticks) {
    const int py = area.y2 - ToPixel(y.Fraction(v) * height);
    if (py < area.y1 || py > area.y2) continue;
    canvas.Line(area.x1, py, area.x2, py, kGrid);
    const std::string label = EngineeringText(std::fabs(v) < ystep * 1e-9 ? 0 : v, "", DigitsFor(v, ystep));
    canvas.Text(area.x1 - kCell / 2 - int(label.size()) * kCell, py - kCell / 2, label, kInk);
  }
  const int width = area.x2 - area.x1;
  if (x.log) {
    const int first = int(std::floor(std::log10(x.lo))), last = int(std::ceil(std::log10(x.hi)));
    for (int e = first; e <= last; ++e)
      for (int m = 1; m <= 9; ++m) {
        const double v = m * std::pow(10.0, e);
        if (v < x.lo * (1 - 1e-9) || v > x.hi * (1 + 1e-9)) continue;
        const int px = area.x1 + ToPixel(x.Fraction(v) * width);
        canvas.Line(px, area.y1, px, area.y2, m == 1 ? kGrid : kMinorGrid);
      }
  } else {
    for (double v : WaveTicks(x.lo, x.hi, std::max(2, width / (kCell * 9)))) {
      const int px = area.x1 + ToPixel(x.Fraction(v) * width);
      canvas.Line(px, area.y1, px, area.y2, kGrid);
    }
  }
  // Traces, then the frame over their ends.
  for (std::size_t t = 0; t < view.traces.size(); ++t) {
    const WaveTrace& trace = view.traces[t];
    if (!trace.visible || trace.pane != pane) continue;
    TraceDrawer(canvas, area, x, y, WaveTraceColour(TraceColourIndex(view, t))).Draw(shown, trace.y);
  }
  canvas.Line(area.x1, area.y1, area.x2, area.y1, kInk);
  canvas.Line(area.x1, area.y2, area.x2, area.y2, kInk);
  canvas.Line(area.x1, area.y1, area.x1, area.y2, kInk);
  canvas.Line(area.x2, area.y1, area.x2, area.y2, kInk);
  // The pane's unit above its labels, when its traces share one.
  std::string unit;
  for (const WaveTrace& trace : view.traces) {
    if (trace.pane != pane) continue;
    if (unit.empty()) unit = trace.unit;
    if (trace.unit != unit) {
      unit.clear();
      break;
    }
  }
  if (!unit.empty()) canvas.Text(area.x1 - kCell / 2 - int(unit.size()) * kCell, area.y1 - kRow - 2, unit, kInk);
  if (view.has_cursor && x.Fraction(view.cursor_x) >= 0 && x.Fraction(view.cursor_x) <= 1) {
    const int px = area.x1 + ToPixel(x.Fraction(view.cursor_x) * width);
    canvas.Line(px, area.y1, px, area.y2, kCursor);
  }
}

// The X tick labels under the lowest pane.
void DrawXLabels(WaveCanvas& canvas, const Rect& area, const Axis& x) {
  const int width = area.x2 - area.x1;
  const int label_y = area.y2 + 4;
  int free_from = area.x1 - kCell * kYLabelChars;  // labels never overlap
  auto label = [&](double v, const std::string& text) {
    const int px = area.x1 + ToPixel(x.Fraction(v) * width);
    const int left = px - int(text.size()) * kCell / 2;
    if (left < free_from) return;
    canvas.Line(px, area.y2, px, area.y2 + 2, kInk);
    canvas.Text(left, label_y, text, kInk);
    free_from = left + int(text.size() + 1) * kCell;
  };
  if (x.log && x.hi / x.lo >= 10) {
    const int first = int(std::floor(std::log10(x.lo))), last = int(std::ceil(std::log10(x.hi)));
    for (int e = first; e <= last; ++e) {
      const double v = std::pow(10.0, e);
      if (v >= x.lo * (1 - 1e-9) && v <= x.hi * (1 + 1e-9)) label(v, EngineeringText(v, ""));
    }
  } else {
    const std::vector<double> ticks = WaveTicks(x.lo, x.hi, std::max(2, width / (kCell * 9)));
    const double step = ticks.size() >= 2 ? ticks[1] - ticks[0] : 0;
    for (double v : ticks)
      label(v, EngineeringText(std::fabs(v) < step * 1e-9 ? 0 : v, "", DigitsFor(v, step)));
  }
}

}  // namespace

WaveColour WaveTraceColour(int i) {
  const int n = int(sizeof kPalette / sizeof kPalette[0]);
  return kPalette[((i % n) + n) % n];
}

std::string EngineeringText(double v, const std::string& unit) { return EngineeringText(v, unit, 3); }

std::string EngineeringText(double v, const std::string& unit, int digits) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  if (v == 0) return "0" + unit;
  // SPICE's scale letters: "Meg", since "M" is milli to SPICE.
  static const char* const kPrefix[] = {"f", "p", "n", "u", "m", "", "k", "Meg", "G", "T"};
  constexpr int kLowest = -15, kHighest = 12;
  digits = std::clamp(digits, 1, 15);
  int exponent = int(std::floor(std::log10(std::fabs(v)) / 3)) * 3;
  exponent = std::clamp(exponent, kLowest, kHighest);
  double mantissa = v / std::pow(10.0, exponent);
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, mantissa);
  // Rounding may carry into the next thousand: 999.7 is "1k".
  if (std::fabs(std::strtod(text, nullptr)) >= 1000 && exponent < kHighest) {
    exponent += 3;
    mantissa /= 1000;
    std::snprintf(text, sizeof text, "%.*g", digits, mantissa);
  }
  if (std::fabs(mantissa) >= 1000 || std::string(text).find('e') != std::string::npos)
    std::snprintf(text, sizeof text, "%.0f", mantissa);
  return std::string(text) + kPrefix[(exponent - kLowest) / 3] + unit;
}

std::vector<double> WaveTicks(double lo, double hi, int max_ticks) {
  std::vector<double> ticks;
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo) || max_ticks < 2) return ticks;
  const double step = TickStep(lo, hi, max_ticks);
  if (!(step > 0) || !std::isfinite(step)) return ticks;
  const double first = std::ceil(lo / step - 1e-9);
  for (int i = 0; i <= max_ticks + 1; ++i) {
    const double v = (first + i) * step;
    if (v > hi + step * 1e-9) break;
    ticks.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
  }
  return ticks;
}

std::vector<std::string> WaveMissingVectors(const RawPlot& plot, const std::vector<std::string>& vectors) {
  std::vector<std::string> missing;
  for (const std::string& name : vectors)
    if (!FindRawVector(plot, name)) missing.push_back(name);
  return missing;
}

WaveView MakeWaveView(const RawPlot& plot, const std::vector<std::string>& vectors) {
  WaveView view;
  const std::string name = Lower(plot.plotname);
  if (name.rfind("transient", 0) == 0) {
    view.kind = WaveKind::Transient;
  } else if (name.rfind("ac", 0) == 0) {
    view.kind = WaveKind::Ac;
  } else if (name.rfind("dc", 0) == 0) {
    view.kind = WaveKind::DcSweep;
  }
  if (plot.vectors.empty()) return view;
  const RawVector& scale = plot.vectors[0];
  view.x_name = scale.name;
  view.x_unit = UnitOfType(scale.type);
  view.x = scale.re;
  if (plot.complex) {
    view.log_x = std::all_of(view.x.begin(), view.x.end(), [](double v) { return !(v <= 0); });
  }
  std::vector<const RawVector*> shown;
  if (vectors.empty()) {
    // A measurement's single value is no waveform; named, it is shown.
    for (std::size_t i = 1; i < plot.vectors.size(); ++i)
      if (!plot.vectors[i].single_value || plot.points <= 1) shown.push_back(&plot.vectors[i]);
  } else {
    for (const std::string& n : vectors)
      if (const RawVector* v = FindRawVector(plot, n)) shown.push_back(v);
  }
  int colour = 0;
  for (const RawVector* v : shown) {
    if (plot.complex) {
      WaveTrace db, phase;
      db.name = "db(" + v->name + ")";
      db.unit = "dB";
      phase.name = "ph(" + v->name + ")";
      phase.unit = "deg";
      phase.pane = 1;
      db.colour = phase.colour = colour;
      const std::size_t n = v->re.size();
      db.y.resize(n);
      phase.y.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        const double re = v->re[i], im = i < v->im.size() ? v->im[i] : 0.0;
        // |z| of 0 is -infinity dB: not finite, so the plot skips it.
        db.y[i] = 20 * std::log10(std::hypot(re, im));
        phase.y[i] = std::atan2(im, re) * 180 / M_PI;
      }
      view.traces.push_back(std::move(db));
      view.traces.push_back(std::move(phase));
    } else {
      WaveTrace trace;
      trace.name = v->name;
      trace.unit = UnitOfType(v->type);
      trace.y = v->re;
      trace.colour = colour;
      view.traces.push_back(std::move(trace));
    }
    ++colour;
  }
  return view;
}

bool WaveValueAt(const WaveView& view, std::size_t trace, double x, double* y) {
  if (trace >= view.traces.size() || !std::isfinite(x)) return false;
  const std::vector<double>& ys = view.traces[trace].y;
  const std::size_t n = std::min(ys.size(), view.x.size());
  for (std::size_t i = 0; i + 1 < n || (n == 1 && i == 0); ++i) {
    const double xa = view.x[i];
    if (n == 1) {
      if (xa != x || !std::isfinite(ys[0])) return false;
      *y = ys[0];
      return true;
    }
    const double xb = view.x[i + 1];
    if (!(std::min(xa, xb) <= x && x <= std::max(xa, xb))) continue;
    if (!std::isfinite(ys[i]) || !std::isfinite(ys[i + 1]) || !std::isfinite(xa) || !std::isfinite(xb)) return false;
    if (xa == xb) {
      *y = ys[i];
      return true;
    }
    double t;
    if (view.log_x && xa > 0 && xb > 0 && x > 0) {
      t = (std::log(x) - std::log(xa)) / (std::log(xb) - std::log(xa));
    } else {
      t = (x - xa) / (xb - xa);
    }
    *y = ys[i] + t * (ys[i + 1] - ys[i]);
    return true;
  }
  return false;
}

// Lays out the legend's rows from ROW_Y between LEFT and RIGHT: each
// trace's name with its value at the cursor ("(off)" when hidden), handed
// to PUT at its place; returns the y below the last row.
template <typename Put>
int LayOutLegend(const WaveView& view, int left, int right, int row_y, Put&& put) {
  int pen = left;
  bool row_used = false;
  for (std::size_t t = 0; t < view.traces.size(); ++t) {
    const WaveTrace& trace = view.traces[t];
    std::string entry = trace.name;
    double value = 0;
    if (view.has_cursor && trace.visible && WaveValueAt(view, t, view.cursor_x, &value))
      entry += " = " + EngineeringText(value, trace.unit == "dB" || trace.unit == "deg" ? " " + trace.unit : trace.unit);
    if (!trace.visible) entry += " (off)";
    const int width = int(entry.size() + 2) * kCell;
    if (row_used && pen + width > right) {
      pen = left;
      row_y += kRow;
    }
    put(pen, row_y, entry, t);
    pen += width;
    row_used = true;
  }
  return row_used ? row_y + kRow : row_y;
}

void DrawWaveView(const WaveView& view, WaveCanvas& canvas, int x1, int y1, int x2, int y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  canvas.FillRect(x1, y1, x2, y2, kBackground);
  // Legend rows: each trace's name in its colour (grey when hidden), with
  // its value at the cursor.
  const int left = x1 + kCell * (kYLabelChars + 1), right = x2 - kCell * 2;
  int row_y = y1 + 4;
  if (!view.caption.empty()) {
    canvas.Text(left, row_y, view.caption, kInk);
    row_y += kRow;
  }
  row_y = LayOutLegend(view, left, right, row_y, [&](int x, int y, const std::string& entry, std::size_t t) {
    canvas.Text(x, y, entry, view.traces[t].visible ? WaveTraceColour(TraceColourIndex(view, t)) : kHidden);
  });
  const int top = row_y + kRow;  // room for the pane's unit
  const int bottom = y2 - 2 * kRow - 6;
  if (bottom - top < 2 * kRow || right - left < 4 * kCell) return;  // no room for a plot
  const Axis x = XAxis(view);
  const bool two_panes = std::any_of(view.traces.begin(), view.traces.end(),
                                     [](const WaveTrace& t) { return t.pane == 1; });
  Rect lowest{left, top, right, bottom};
  if (two_panes) {
    const int split = top + (bottom - top) * 3 / 5;
    DrawPane(view, canvas, Rect{left, top, right, split - kRow}, x, 0);
    lowest = Rect{left, split + kRow / 2, right, bottom};
    DrawPane(view, canvas, lowest, x, 1);
  } else {
    DrawPane(view, canvas, lowest, x, 0);
  }
  DrawXLabels(canvas, lowest, x);
  std::string x_line = view.x_name.empty() ? "x" : view.x_name;
  if (!view.x_unit.empty()) x_line += " (" + view.x_unit + ")";
  if (view.has_cursor) x_line += "   cursor: " + EngineeringText(view.cursor_x, view.x_unit);
  canvas.Text(left + (right - left) / 2 - int(x_line.size()) * kCell / 2, bottom + kRow + 8, x_line, kInk);
}

}  // namespace sim

namespace sim {

WavePlotRect WavePlotRectOf(const WaveView& view, int x1, int y1, int x2, int y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  WavePlotRect rect;
  // The legend's rows as DrawWaveView lays them out.
  const int left = x1 + kCell * (kYLabelChars + 1), right = x2 - kCell * 2;
  int row_y = y1 + 4;
  if (!view.caption.empty()) row_y += kRow;
  row_y = LayOutLegend(view, left, right, row_y, [](int, int, const std::string&, std::size_t) {});
  const int top = row_y + kRow, bottom = y2 - 2 * kRow - 6;
  const Axis x = XAxis(view);
  rect.x_lo = x.lo;
  rect.x_hi = x.hi;
  rect.log_x = x.log;
  rect.x1 = left, rect.y1 = top, rect.x2 = right, rect.y2 = bottom;
  rect.valid = !(bottom - top < 2 * kRow || right - left < 4 * kCell);
  return rect;
}

double WaveXAtColumn(const WavePlotRect& rect, int px) {
  const int width = rect.x2 - rect.x1;
  const double f = width > 0 ? std::clamp(double(px - rect.x1) / width, 0.0, 1.0) : 0.0;
  if (rect.log_x && rect.x_lo > 0 && rect.x_hi > 0)
    return std::pow(10.0, std::log10(rect.x_lo) + f * (std::log10(rect.x_hi) - std::log10(rect.x_lo)));
  return rect.x_lo + f * (rect.x_hi - rect.x_lo);
}

}  // namespace sim
