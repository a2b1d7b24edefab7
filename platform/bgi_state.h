// The graphics device's state, shared by the files that implement bgi.h.
#pragma once

#include <string>
#include <vector>

#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "platform/raster.h"

namespace bgi {

struct UserDriverSlot {
  std::string name;     // upper case
  int (*detect)();      // the mode to use, or negative to decline
};

struct DeviceState {
  bool open = false;
  Framebuffer fb;
  int driver = 0, mode = 0, colours = 0;
  int xasp = 10000, yasp = 10000;
  viewporttype viewport{};
  int cp_x = 0, cp_y = 0;  // current point, viewport-relative
  int colour = 0, bkcolour = 0;
  linesettingstype line{SOLID_LINE, 0xFFFF, NORM_WIDTH};
  int write_mode = COPY_PUT;
  fillsettingstype fill{SOLID_FILL, 0};
  FillPattern user_fill;
  textsettingstype text{DEFAULT_FONT, HORIZ_DIR, 1, LEFT_TEXT, TOP_TEXT};
  int result = grOk;
  bool limited = false;  // drawing also kept within `limit` (absolute pixels)
  ClipRect limit;
  int screen_width = 0, screen_height = 0;  // setscreensize: the next screen; 0: the mode's
  std::vector<UserDriverSlot> user_drivers;  // driver number = kFirstUserDriver + index
};

constexpr int kFirstUserDriver = 11;

// The one device, constant-initialised so that it exists before any other
// static object and its accessor costs nothing on the drawing paths.
extern DeviceState g_device_state;
inline DeviceState& Device() { return g_device_state; }

// The clip rectangle drawing honours: the viewport when clipping is on, else the screen.
ClipRect DrawClip();
// The pen of line drawing: colour, line style and write mode.
LinePen CurrentLinePen();
FillPen CurrentFillPen();

}  // namespace bgi
