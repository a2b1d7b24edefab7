// Drawing a waveform view of 10 traces of 100,000 points each, decimated
// per pixel column: the plotting rules alone on a canvas that only counts
// its calls, and with Cairo drawing the picture as zanwave does, whole and
// zoomed in, with a cursor, 800 and 1600 pixels wide. The aim: each redraw
// 800 wide (zanwave's picture) in under 30 ms.
#include <cairo.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/wave_plot.h"
#include "zanwave/cairo_wave_canvas.h"

namespace {

class CountingCanvas : public sim::WaveCanvas {
 public:
  void Line(int, int, int, int, sim::WaveColour) override { ++calls; }
  void FillRect(int, int, int, int, sim::WaveColour) override { ++calls; }
  void Text(int, int, const std::string&, sim::WaveColour) override { ++calls; }
  long calls = 0;
};

// 10 transient traces: sines of different frequencies with a one-sample
// spike each, so that decimation has peaks to keep.
sim::RawPlot MakePlot(std::size_t points, int traces) {
  sim::RawPlot plot;
  plot.plotname = "Transient Analysis";
  plot.points = plot.declared_points = points;
  sim::RawVector time{"time", "time", {}, {}, 0, false};
  for (std::size_t i = 0; i < points; ++i) time.re.push_back(double(i) * 1e-8);
  plot.vectors.push_back(std::move(time));
  for (int t = 0; t < traces; ++t) {
    sim::RawVector v{"v(n" + std::to_string(t) + ")", "voltage", {}, {}, 0, false};
    v.re.reserve(points);
    for (std::size_t i = 0; i < points; ++i) v.re.push_back(std::sin(double(i) * 1e-3 * (t + 1)) + 0.1 * t);
    v.re[points / 3 + std::size_t(t) * 97] = 5.0 + t;
    plot.vectors.push_back(std::move(v));
  }
  return plot;
}

double Millis(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

double CpuMillis() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

// The median of RUNS runs of DRAW in milliseconds, of the time passed and
// of the processor time this thread used (on a machine shared with other
// work the second tells what the drawing itself costs).
struct Times {
  double wall, cpu;
};
template <typename Draw>
Times Median(int runs, Draw draw) {
  std::vector<double> wall, cpu;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = CpuMillis();
    draw();
    cpu.push_back(CpuMillis() - cpu_start);
    wall.push_back(Millis(start));
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t points = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
  const int traces = 10;
  const sim::RawPlot plot = MakePlot(points, traces);
  sim::WaveView view;
  const Times make = Median(5, [&] { view = sim::MakeWaveView(plot, {}); });
  std::printf("%d traces of %zu points; the view built from the plot in %.1f ms\n", traces, points, make.wall);

  PlotFont font;
  if (!font.Load()) {
    std::fprintf(stderr, "bench_wave_draw: no monospace font found for the texts\n");
    return 1;
  }
  std::printf("%-40s %6s %10s %10s %12s\n", "redraw", "width", "ms", "cpu ms", "canvas calls");
  sim::WaveView zoomed = view;
  zoomed.x_min = view.x[points / 4];
  zoomed.x_max = view.x[points / 4 + points / 10];
  zoomed.has_cursor = true;
  zoomed.cursor_x = view.x[points / 4 + points / 20];
  struct Case {
    const char* what;
    const sim::WaveView* view;
  } cases[] = {{"whole", &view}, {"a tenth of x, with a cursor", &zoomed}};
  // The aim is judged at zanwave's picture size, 800 wide.
  double worst = 0, worst_cpu = 0;
  for (int width : {800, 1600}) {
    const int height = width * 5 / 8;
    for (const Case& c : cases) {
      CountingCanvas counting;
      const Times rules = Median(21, [&] {
        counting.calls = 0;
        sim::DrawWaveView(*c.view, counting, 0, 0, width - 1, height - 1);
      });
      std::printf("%-40s %6d %10.2f %10.2f %12ld\n", (std::string(c.what) + ", rules alone").c_str(), width,
                  rules.wall, rules.cpu, counting.calls);
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
      cairo_t* cr = cairo_create(surface);
      const Times cairo = Median(21, [&] {
        CairoWaveCanvas canvas(cr, font);
        sim::DrawWaveView(*c.view, canvas, 0, 0, width - 1, height - 1);
        cairo_surface_flush(surface);
      });
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
      std::printf("%-40s %6d %10.2f %10.2f\n", (std::string(c.what) + ", on Cairo").c_str(), width, cairo.wall,
                  cairo.cpu);
      if (width == 800) {
        worst = std::max({worst, rules.wall, cairo.wall});
        worst_cpu = std::max({worst_cpu, rules.cpu, cairo.cpu});
      }
    }
  }
  std::printf("slowest redraw at 800 wide: %.2f ms, %.2f ms of processor time (aim: under 30 ms: %s)\n", worst,
              worst_cpu, worst < 30 ? "met" : worst_cpu < 30 ? "met in processor time, the machine is busy" : "NOT met");
  return 0;
}
