// The editor's screen for the benchmarks that time its commands in-process:
// the graphics opened on the headless display (an input script, if any, is
// named by KELP_INPUT beforehand), standard output kept for the figures,
// and the drawing area a session at this screen size has.
#pragma once

#include <cstdlib>

#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "kelp/graphics.h"
#include "kelp/windows.h"
#include "platform/dos_services.h"

// `width` x `height`: a screen of that size instead of the driver's 1024x768.
inline void BenchHeadlessEditor(int width = 0, int height = 0) {
  setenv("KELP_DISPLAY", "headless", 1);
  GraphSetUserDriver("ZANVGA16.2");
  GraphSetDriver(GraphDriverUser);
  GraphSetScreenSize(width, height);
  KelpResume();
  const int saved_stdout = GraphDevice().SavedStdout;
  GraphDevice().SavedStdout = -1;
  StdoutRestore(saved_stdout);
  EditorStateStruct& e = Editor();
  e.drawing_area = MakeWindowRect(24, 40, ScreenMaxX - 8, ScreenMaxY - 24);
  WindowSetRootArea(e.drawing_area);
}

// Opens the drawing `d` (its objects and layers set) in a window that fills
// the drawing area, at zoom factor 1 on the sheet's centre, first among
// the drawings and current; `draw`: drawn at once, its view installed.
inline void BenchOpenDrawing(DrawingWindowStruct* d, bool draw = true) {
  EditorStateStruct& e = Editor();
  d->window = static_cast<int16_t>(WindowCreate(nullptr, 8, e.drawing_area, 2, 4, nullptr, nullptr, DrawingRedraw));
  WindowSetScrollBar(d->window, true, ScrollBarLeft, 5);
  WindowSetScrollBar(d->window, false, ScrollBarBottom, 5);
  WindowSetZoom(d->window, kZoomNew);
  WindowSetPan(d->window, 2000, 1280);
  d->next = e.drawings;
  e.drawings = e.current = d;
  e.current_window = d->window;
  WindowOpen(d->window, draw, false);
  if (draw) DrawingViewInstall();
}
