// The editor's screen for the benchmarks that time its commands in-process:
// the graphics opened on the headless display (an input script, if any, is
// named by KELP_INPUT beforehand), standard output kept for the figures,
// and the drawing area a session at this screen size has.
#pragma once

#include <cstdlib>

#include "editor/editor_state.h"
#include "kelp/graphics.h"
#include "kelp/windows.h"
#include "platform/dos_services.h"

inline void BenchHeadlessEditor() {
  setenv("KELP_DISPLAY", "headless", 1);
  GraphSetUserDriver("ZANVGA16.2");
  GraphSetDriver(GraphDriverUser);
  KelpResume();
  const int saved_stdout = GraphDevice().SavedStdout;
  GraphDevice().SavedStdout = -1;
  StdoutRestore(saved_stdout);
  EditorStateStruct& e = Editor();
  e.drawing_area = MakeWindowRect(24, 40, ScreenMaxX - 8, ScreenMaxY - 24);
  WindowSetRootArea(e.drawing_area);
}
