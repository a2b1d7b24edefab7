// A small program for the end-to-end input tests: opens the toolkit, switches
// on the keyboard and the mouse, and writes every event that EventGet returns
// to LOG as "code a b CursorX CursorY" (b is 0 for keys), until the key q.
// The key b beeps (a trace line), the key f ends through the fatal path and
// the key d changes the directory to LOG's, as the editor's commands may.
// Closing the window writes "closed" and ends with status 0.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "kelp/cursor.h"
#include "kelp/events.h"
#include "kelp/graphics.h"
#include "platform/input_source.h"

namespace {
std::FILE* eventLog = nullptr;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: input_probe LOG\n");
    return 2;
  }
  eventLog = std::fopen(argv[1], "w");
  if (!eventLog) {
    std::perror(argv[1]);
    return 2;
  }
  InputSetQuitHandler([] {
    std::fputs("closed\n", eventLog);
    std::fclose(eventLog);
    std::exit(0);
  });
  KelpResume();
  CursorShape arrow;
  arrow.Kind = CursorArrow;
  CursorSetShape(&arrow);
  InputSetDevices(InputKeyboard | InputMouse);
  for (;;) {
    int a = 0, b = 0;
    int code = EventGet(&a, &b);
    std::fprintf(eventLog, "%d %d %d %d %d\n", code, a, code == EventKey ? 0 : b, CursorX, CursorY);
    std::fflush(eventLog);
    if (code != EventKey) continue;
    if (a == 'q') break;
    if (a == 'b') Beep(440, 100);
    if (a == 'f') KelpFatal("probe asked for a fatal end");
    if (a == 'd' && chdir(std::filesystem::path(argv[1]).parent_path().c_str()) != 0) std::perror("chdir");
  }
  std::fclose(eventLog);
  KelpSuspend();
  return 0;
}
