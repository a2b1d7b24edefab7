// Times, headless at 1024x768: the placement outline of a 100-pin part per
// cursor movement (a part drawn with a body and 100 pins, and one drawn as
// an automatic box of 100 pins), and the "ViewLib" list of a library of
// 100,000 parts: opening it, and opening it with one scroll-bar click.
//   library_commands_bench [PARTS]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/headless_editor.h"
#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/libraries.h"
#include "editor/library_commands.h"
#include "editor/part_placement.h"
#include "kelp/cursor.h"
#include "kelp/events.h"
#include "kelp/graphics.h"
#include "platform/dos_services.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kMoves = 2000;
constexpr int kListRuns = 5;

// A part of 100 pins, 50 down each side of a body, and the same part
// without a drawing (drawn as an automatic box); then `parts` small parts.
std::string LibraryText(int parts) {
  std::string text = "ZANDEL-LIB Version 1\n";
  for (const char* name : {"PINS100", "BOX100"}) {
    text += std::string("DEF ") + name + " U 100 0 1 0\nPINS\n";
    for (int i = 1; i <= 100; ++i) text += "P" + std::to_string(i) + "\n";
    text += "ENDPINS\n";
    if (std::string(name) == "PINS100") {
      text += "DRAW\nS 2 -10 -52 10 52\n";
      for (int i = 0; i < 50; ++i) {
        const std::string y = std::to_string(50 - 2 * i);
        text += "L 12 -10 " + y + " -14 " + y + "\nL 12 10 " + y + " 14 " + y + "\n";
      }
      text += "ENDDRAW\n";
    }
    text += "ENDDEF\n";
  }
  char name[16];
  for (int i = 0; i < parts; ++i) {
    std::snprintf(name, sizeof name, "N%06d", i);
    text += std::string("DEF ") + name + " U 2 0 1 0\nPINS\nA\nB\nENDPINS\nDRAW\nS 2 -2 -2 2 2\nENDDRAW\nENDDEF\n";
  }
  return text;
}

void WriteText(const fs::path& path, const std::string& text) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
}

// Microseconds per cursor movement with the placement outline of `part`.
double OutlineMicroseconds(const char* part) {
  const LibraryEntryStruct* entry = FindPart(Editor().libraries, part);
  if (!entry) return -1;
  const int16_t t[2][2] = {{1, 0}, {0, -1}};
  DrawingViewInstall();
  CursorPush();
  const CursorShape shape = PlacementCursor(entry, t);
  CursorSetShape(&shape);
  const WindowRect r = Editor().current_rect;
  const int cx = (r.X1 + r.X2) / 2, cy = (r.Y1 + r.Y2) / 2;
  CursorShow(cx, cy);
  const auto start = Clock::now();
  for (int i = 0; i < kMoves; ++i) CursorMove(cx - 100 + i % 200, cy - 50 + (i / 7) % 100);
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kMoves;
  CursorHide();
  CursorPop();
  return us;
}

}  // namespace

int main(int argc, char** argv) {
  const int parts = argc > 1 ? std::atoi(argv[1]) : 100000;
  const fs::path dir = fs::temp_directory_path() / ("library_commands_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  WriteText("big.lib", LibraryText(parts));
  // The input: the window takes the whole drawing area, then each list is
  // cancelled at once, or scrolled by a click in its bar first.
  std::string script = "key Space\n";
  for (int i = 0; i < kListRuns; ++i) script += "key Space\n";
  for (int i = 0; i < kListRuns; ++i) script += "click 468 300\nkey Space\n";
  WriteText("script.txt", script);
  setenv("KELP_INPUT", "script.txt", 1);
  BenchHeadlessEditor();
  InputSetDevices(InputKeyboard | InputMouse);

  EditorStateStruct& e = Editor();
  e.list_height = ScreenMaxY / 20;
  const auto load_start = Clock::now();
  EditorLoadLibraries("big");
  const double load_ms = std::chrono::duration<double, std::milli>(Clock::now() - load_start).count();
  DrawingWindowActivate(DrawingWindowOpen("", true), false);

  std::printf("Placement outline and part list, %dx%d, headless\n", ScreenMaxX + 1, ScreenMaxY + 1);
  std::printf("  outline per cursor movement, 100-pin part: %8.3f ms (target < 1 ms)\n",
              OutlineMicroseconds("PINS100") / 1000);
  std::printf("  outline per cursor movement, 100-pin box:  %8.3f ms (target < 1 ms)\n",
              OutlineMicroseconds("BOX100") / 1000);

  const LibraryStruct* library = FindLibrary(e.libraries, "big");
  ViewportSet(0, 0, ScreenMaxX, ScreenMaxY);
  auto list_ms = [&]() {
    double best = 1e9;
    for (int run = 0; run < kListRuns; ++run) {
      const auto start = Clock::now();
      EditorChooseFromList(kViewLibTitle, LibraryPartNames(*library));
      best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
  };
  std::printf("  library of %d parts read in %.0f ms\n", library ? library->part_count : 0, load_ms);
  std::printf("  \"ViewLib\" list opened and closed:            %8.2f ms (target < 100 ms)\n", list_ms());
  std::printf("  \"ViewLib\" list opened, scrolled and closed:  %8.2f ms\n", list_ms());
  KelpSuspend();
  fs::current_path("/");
  fs::remove_all(dir);
  return 0;
}
