// Times Simulate on the example drawing (examples/simulate.ZDL) in the
// headless editor: the editor's own part (the SPICE deck, starting
// ngspice, reading its results and drawing the first plot), the run as the
// editor waits for it, and ngspice alone on the same deck for comparison.
// Figures: the fastest and the median of several runs, in milliseconds.
//   simulate_bench EXAMPLES_DIR [RUNS]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/headless_editor.h"
#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "editor/libraries.h"
#include "editor/options.h"
#include "editor/sim_commands.h"
#include "kelp/graphics.h"
#include "schematic/drawing_file.h"
#include "schematic/netlist_formats.h"

namespace {

// The editor's own part must stay under this on the example drawing.
constexpr double kOwnPartTargetMs = 50;

struct Figures {
  double best = 0, median = 0;
};
Figures Of(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms.empty() ? Figures{} : Figures{ms.front(), ms[ms.size() / 2]};
}

// ngspice alone on `deck_path`, writing its raw file beside it, in
// milliseconds from the start until it was reaped; negative when it failed.
double NgspiceAloneMs(const std::string& deck_path, const std::string& raw_path) {
  const auto start = std::chrono::steady_clock::now();
  // Spawned as the editor spawns it (no fork of this whole process).
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string args[] = {"ngspice", "-b", "-r", raw_path, deck_path};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "ngspice", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: simulate_bench EXAMPLES_DIR [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  char work[] = "/tmp/simulate_bench.XXXXXX";
  if (!mkdtemp(work)) {
    std::perror("mkdtemp");
    return 2;
  }
  setenv("TMPDIR", work, 1);
  if (chdir(argv[1]) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  unsetenv("KELP_INPUT");
  unsetenv("KELP_TRACE");
  BenchHeadlessEditor();
  EditorLoadLibraries("sim");

  auto* drawing = new DrawingWindowStruct;
  drawing->file_name = "simulate.ZDL";
  std::FILE* in = std::fopen("simulate.ZDL", "r");
  if (!in || ReadDrawing(in, &drawing->objects, &drawing->layers, [](std::string_view) {}).status !=
                 DrawingReadStatus::kOk) {
    std::fprintf(stderr, "simulate_bench: cannot read %s/simulate.ZDL\n", argv[1]);
    return 2;
  }
  std::fclose(in);
  drawing->probes = {"OUT", "IN"};
  BenchOpenDrawing(drawing);

  const NetListProduct deck = BuildNetListAs(NetListFormat::kSpice, drawing->objects, Editor().libraries,
                                             ZandelOptions().SnapDistance, drawing->file_name);
  const std::string deck_path = std::string(work) + "/deck.cir", raw_path = std::string(work) + "/deck.raw";
  std::ofstream(deck_path) << deck.text;

  std::vector<double> own, deck_ms, start_ms, results_ms, run_ms, alone_ms;
  for (int i = 0; i < runs; ++i) {
    Simulate();
    const SimulateTimings& t = LastSimulateTimings();
    if (!t.complete) {
      std::fprintf(stderr, "simulate_bench: Simulate showed no results (is ngspice installed?)\n");
      return 1;
    }
    own.push_back(t.deck_ms + t.start_ms + t.results_ms);
    deck_ms.push_back(t.deck_ms);
    start_ms.push_back(t.start_ms);
    results_ms.push_back(t.results_ms);
    run_ms.push_back(t.run_ms);
    const double alone = NgspiceAloneMs(deck_path, raw_path);
    if (alone < 0) {
      std::fprintf(stderr, "simulate_bench: ngspice failed on the deck\n");
      return 1;
    }
    alone_ms.push_back(alone);
  }
  KelpSuspend();
  unlink(deck_path.c_str());
  unlink(raw_path.c_str());
  rmdir(work);

  std::printf("Simulate on examples/simulate.ZDL (.tran 5u 1m, two probes), %d runs, ms (fastest / median)\n", runs);
  auto row = [](const char* what, const std::vector<double>& ms) {
    const Figures f = Of(ms);
    std::printf("  %-44s %8.2f %8.2f\n", what, f.best, f.median);
  };
  row("the deck", deck_ms);
  row("starting ngspice", start_ms);
  row("results read, first plot drawn", results_ms);
  row("the editor's own part (the three above)", own);
  row("ngspice's run, as the editor waits for it", run_ms);
  row("ngspice alone on the same deck", alone_ms);
  const Figures mine = Of(own);
  std::printf("  own part target: under %.0f ms: %s\n", kOwnPartTargetMs,
              mine.median < kOwnPartTargetMs ? "met" : "NOT met");
  return 0;
}
