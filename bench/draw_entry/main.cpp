// Times entering new objects on the headless screen at 1024x768: a wire of
// many points, junction dots and texts, first in an empty drawing and then
// in a generated one of 100,000 objects, in milliseconds per picked point.
// Picking draws only the new segment and the rubber band, so both figures
// should be alike and far below a full redraw.
//   draw_entry_bench EXAMPLES_DIR [OBJECTS] [POINTS]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/common/headless_editor.h"
#include "editor/draw_pick.h"
#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "editor/libraries.h"
#include "editor/options.h"
#include "generate.h"
#include "kelp/events.h"
#include "kelp/graphics.h"
#include "kelp/windows.h"
#include "platform/dos_services.h"

namespace {

using Clock = std::chrono::steady_clock;

// The clicks of one wire: a staircase of `points` corners inside the
// window (HVLines on), ended with the third button.
void WriteWire(std::ofstream& out, int points) {
  for (int i = 0; i < points; ++i) {
    const int step = i / 2 + (i % 2);
    const int x = 100 + (step * 8) % 800, y = 100 + (i / 2 * 4) % 560;
    out << "click " << x << " " << y << "\n";
  }
  out << "key Tab\n";
}

void WriteDots(std::ofstream& out, int dots) {
  for (int i = 0; i < dots; ++i) out << "click " << 100 + (i * 12) % 800 << " " << 100 + (i * 7) % 560 << "\n";
}

void WriteTexts(std::ofstream& out, int texts) {
  for (int i = 0; i < texts; ++i)
    out << "type N" << i << "\nkey Enter\nkey y\nclick " << 100 + (i * 12) % 800 << " " << 100 + (i * 7) % 560
        << "\n";
}

// The generated parts become resistors of the example library, so that
// every redraw finds them without asking the user.
DrawGenericStruct* WithResistors(DrawGenericStruct* objects) {
  for (DrawGenericStruct* o = objects; o; o = o->next)
    if (o->kind == kKindLibItem) static_cast<DrawLibItemStruct*>(o)->chip_name.assign(1, 'R');
  return objects;
}

DrawingWindowStruct* AddDrawing(DrawGenericStruct* objects) {
  auto* d = new DrawingWindowStruct;
  d->objects = objects;
  d->layers = CreateLayerTable();
  BenchOpenDrawing(d);
  return d;
}

double Ms(Clock::time_point start, int count) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / count;
}

void Report(const char* name, long objects, int points) {
  auto start = Clock::now();
  DrawPolylineStruct wire;
  PickPolyline(wire, true);
  const double wire_ms = Ms(start, points + 1);
  start = Clock::now();
  for (int i = 0; i < points; ++i) FreeStruct(PickConnection());
  const double dot_ms = Ms(start, points);
  start = Clock::now();
  for (int i = 0; i < points; ++i) FreeStruct(PickText());
  const double text_ms = Ms(start, points);
  std::printf("  %-18s %7ld objects  wire point %7.3f ms  dot %7.3f ms  text (typed, asked, placed) %7.3f ms\n",
              name, objects, wire_ms, dot_ms, text_ms);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: draw_entry_bench EXAMPLES_DIR [OBJECTS] [POINTS]\n");
    return 2;
  }
  const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 100000;
  const int points = argc > 3 ? std::atoi(argv[3]) : 200;
  char dir[] = "/tmp/draw_entry_bench_XXXXXX";
  if (!mkdtemp(dir)) {
    std::perror("temporary directory");
    return 2;
  }
  const std::string script_path = std::string(dir) + "/script.txt";
  {
    std::ofstream script(script_path);
    for (int run = 0; run < 2; ++run) {
      WriteWire(script, points);
      WriteDots(script, points);
      WriteTexts(script, points);
    }
  }
  if (chdir(argv[1]) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  setenv("KELP_INPUT", script_path.c_str(), 1);
  if (!getenv("KELP_TRACE")) unsetenv("KELP_TRACE");
  BenchHeadlessEditor();
  InputSetDevices(InputMouse | InputKeyboard);

  EditorLoadLibraries("parts");

  std::printf("Entering objects, %dx%d, headless, %d points of each kind\n", ScreenMaxX + 1, ScreenMaxY + 1, points);
  std::fflush(stdout);
  AddDrawing(nullptr);
  Report("empty drawing", 0, points);
  AddDrawing(WithResistors(GenerateDrawing(count)));
  Report("generated drawing", count, points);
  KelpSuspend();
  unlink(script_path.c_str());
  rmdir(dir);
  return 0;
}
