// Times the full redraw of a drawing window on the headless screen at
// 1024x768: the example drawing and a generated one of 100,000 objects, at
// zoom factors 1 and 16: the fastest of several redraws, in milliseconds on
// the clock and of processor time.  Redraws while nothing is edited (a pan,
// a zoom) use the reach of the objects that the first one found; the first
// redraw after an edit finds it again, and is timed apart.
//   editor_redraw_bench [--screen WIDTHxHEIGHT] EXAMPLES_DIR [OBJECTS [ZOOM [edited]]]
// --screen times a screen of that size instead (1280x1024: the size a
// ScreenSize line may give).
// With ZOOM (1 or 16) only that zoom factor is timed, many times over, for
// a profiler to watch; with "edited" only the first redraws after an edit.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "editor/libraries.h"
#include "editor/options.h"
#include "editor/screen_sink.h"
#include "bench/common/editor_bench_parts.h"
#include "bench/common/headless_editor.h"
#include "generate.h"
#include "kelp/graphics.h"
#include "kelp/windows.h"
#include "platform/dos_services.h"
#include "schematic/drawing_file.h"

namespace {

using Clock = std::chrono::steady_clock;

// Parts of the example libraries for the generated lib items.
const char* const kPartNames[] = {"7400", "R", "C", "NE555", "74HC595", "D", "NPN"};

void UseKnownParts(DrawGenericStruct* objects) {
  int i = 0;
  for (DrawGenericStruct* o = objects; o; o = o->next) {
    if (o->kind != kKindLibItem) continue;
    static_cast<DrawLibItemStruct*>(o)->chip_name = kPartNames[i++ % std::size(kPartNames)];
  }
}

// Milliseconds of the fastest redraw of `drawing`'s window at zoom `zoom`,
// on the clock and of processor time.
struct RedrawTime {
  double wall = 0;
  double cpu = 0;
};

// Short redraws are repeated beyond `repeats` until this much time has
// passed (at most kMostRepeatsFactor times as often): on a busy machine a
// few repeats of a few milliseconds each may all share the processor, and
// their fastest says more about the machine than about the redraw.
constexpr double kLeastSeconds = 0.5;
constexpr int kMostRepeatsFactor = 20;

RedrawTime RedrawMs(DrawingWindowStruct& drawing, int zoom, int repeats, bool after_edit = false) {
  WindowSetZoom(drawing.window, zoom);
  WindowStruct* w = WindowFind(drawing.window);
  WindowRedraw(w);  // warm up
  // The fastest of the repeats: other work on the machine only adds time.
  RedrawTime best{1e300, 1e300};
  const auto first = Clock::now();
  for (int i = 0; i < repeats || (i < repeats * kMostRepeatsFactor &&
                                  std::chrono::duration<double>(Clock::now() - first).count() < kLeastSeconds);
       ++i) {
    if (after_edit) ScreenReachChanged();
    const auto start = Clock::now();
    const double cpu_start = CpuMs();
    WindowRedraw(w);
    best.cpu = std::min(best.cpu, CpuMs() - cpu_start);
    best.wall = std::min(best.wall, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

DrawingWindowStruct* AddDrawing(DrawGenericStruct* objects, const LayerTableStruct& layers) {
  auto* d = new DrawingWindowStruct;
  d->objects = objects;
  d->layers = layers;
  BenchOpenDrawing(d, false);
  return d;
}

void Report(const char* name, long objects, DrawingWindowStruct& d, int only_zoom, bool only_edited) {
  const int repeats = objects > 10000 ? 20 : 500;
  if (only_zoom != 0) {
    const RedrawTime t = RedrawMs(d, only_zoom == 16 ? kZoomMax : kZoomNew, repeats * 10, only_edited);
    std::printf("  %-22s %7ld objects  zoom %d%s: %8.2f ms (cpu %8.2f)\n", name, objects, only_zoom,
                only_edited ? " after an edit" : "", t.wall, t.cpu);
    return;
  }
  const RedrawTime one = RedrawMs(d, kZoomNew, repeats), sixteen = RedrawMs(d, kZoomMax, repeats);
  std::printf("  %-22s %7ld objects  zoom 1: %8.2f ms (cpu %8.2f)   zoom 16: %8.2f ms (cpu %8.2f)\n", name,
              objects, one.wall, one.cpu, sixteen.wall, sixteen.cpu);
  const RedrawTime one_edited = RedrawMs(d, kZoomNew, repeats, true);
  const RedrawTime sixteen_edited = RedrawMs(d, kZoomMax, repeats, true);
  std::printf("  %-22s %7s after an edit  zoom 1: %8.2f ms (cpu %8.2f)   zoom 16: %8.2f ms (cpu %8.2f)\n", "", "",
              one_edited.wall, one_edited.cpu, sixteen_edited.wall, sixteen_edited.cpu);
}

// The redraw with the grid's dots beside the one without, at zoom 1 and 16.
void ReportGrid(const char* name, DrawingWindowStruct& d, int repeats) {
  ZandelOptionsStruct& o = ZandelOptions();
  for (const int zoom : {kZoomNew, kZoomMax}) {
    o.ShowGrid = 0;
    const RedrawTime without = RedrawMs(d, zoom, repeats);
    o.ShowGrid = 1;
    const RedrawTime with = RedrawMs(d, zoom, repeats);
    o.ShowGrid = 0;
    std::printf("  %-22s grid at zoom %2d: %8.2f ms without, %8.2f ms with (cpu %8.2f, %8.2f): %+6.1f%%\n", name,
                zoom == kZoomMax ? 16 : 1, without.wall, with.wall, without.cpu, with.cpu,
                100.0 * (with.cpu - without.cpu) / without.cpu);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int screen_w = 0, screen_h = 0;
  if (argc > 2 && std::string(argv[1]) == "--screen") {
    if (std::sscanf(argv[2], "%dx%d", &screen_w, &screen_h) != 2) {
      std::fprintf(stderr, "editor_redraw_bench: --screen wants WIDTHxHEIGHT\n");
      return 2;
    }
    argv += 2;
    argc -= 2;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: editor_redraw_bench [--screen WIDTHxHEIGHT] EXAMPLES_DIR [OBJECTS [ZOOM [edited]]]\n");
    return 2;
  }
  const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 100000;
  const int only_zoom = argc > 3 ? static_cast<int>(std::strtol(argv[3], nullptr, 10)) : 0;
  const bool only_edited = argc > 4 && std::string(argv[4]) == "edited";
  if (count < 0 || (only_zoom != 0 && only_zoom != 1 && only_zoom != 16) || (argc > 4 && !only_edited)) {
    std::fprintf(stderr, "editor_redraw_bench: OBJECTS must be 0 or more, ZOOM 1 or 16, then only \"edited\"\n");
    return 2;
  }
  if (chdir(argv[1]) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  BenchHeadlessEditor(screen_w, screen_h);
  EditorLoadLibraries("parts,logic");

  std::FILE* file = std::fopen("circuit.ZDL", "r");
  if (!file) {
    std::perror("circuit.ZDL");
    return 2;
  }
  DrawGenericStruct* typical = nullptr;
  LayerTableStruct layers = CreateLayerTable();
  ReadDrawing(file, &typical, &layers, nullptr);
  std::fclose(file);

  std::printf("Editor window redraw, %dx%d, headless\n", ScreenMaxX + 1, ScreenMaxY + 1);
  DrawingWindowStruct& example = *AddDrawing(typical, layers);
  Report("example drawing", CountStructs(typical), example, only_zoom, only_edited);
  DrawGenericStruct* large = GenerateDrawing(count);
  UseKnownParts(large);
  DrawingWindowStruct& generated = *AddDrawing(large, CreateLayerTable());
  Report("generated drawing", count, generated, only_zoom, only_edited);
  if (only_zoom == 0) {
    // An empty sheet shows what the dots cost alone.
    DrawingWindowStruct& empty = *AddDrawing(nullptr, CreateLayerTable());
    ReportGrid("empty sheet", empty, 500);
    ReportGrid("example drawing", example, 500);
    ReportGrid("generated drawing", generated, count > 10000 ? 20 : 500);
  }
  KelpSuspend();
  return 0;
}
