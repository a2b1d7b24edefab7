// Opening and closing the graphics device, the toolkit's start and stop,
// and its fatal exit.
#include "kelp/graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kelp/cursor.h"
#include "kelp/events.h"
#include "kelp/graphics_internal.h"
#include "kelp/memory.h"
#include "kelp/mouse.h"
#include "platform/display.h"
#include "platform/dos_services.h"
#include "platform/input_devices.h"
#include "platform/trace.h"

int16_t ScreenMaxX = 0;
int16_t ScreenMaxY = 0;

namespace {

// Side of the square the arrow cursor is drawn in.
constexpr int kArrowSize = 25;

struct LifecycleState {
  int remembered_devices = 0;            // InputDevices while suspended
  void (*restore_all_images)() = nullptr;  // registered by the image save-back
  bool in_fatal = false;
};

LifecycleState& Lifecycle() {
  static LifecycleState state;
  return state;
}

// The detect routine of the user driver: it always wants the configured mode.
int DetectUserDriver() { return GraphDevice().UserDriverMode; }

// The screen that a screen filling the desktop is scaled as: the VGA screen.
constexpr int kAutoBaseWidth = 640;
constexpr int kAutoBaseHeight = 480;

// The mode handed to initgraph for each supported driver.
struct DriverModeRow {
  int driver, mode;
};
constexpr DriverModeRow kDriverModes[] = {
    {bgi::CGA, bgi::CGAHI},           {bgi::EGA, bgi::EGAHI},     {bgi::EGA64, bgi::EGA64HI},
    {bgi::EGAMONO, bgi::EGAMONOHI},   {bgi::HERCMONO, bgi::HERCMONOHI},
    {bgi::ATT400, bgi::ATT400HI},     {bgi::VGA, bgi::VGAHI},
};

// The arrow cursor: a diagonal with a filled head at the origin.
void CaptureArrow(GraphDeviceStruct& g) {
  bgi::cleardevice();
  bgi::setcolor(g.MaxColor);
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::NORM_WIDTH);
  bgi::line(0, 0, kArrowSize - 1, kArrowSize - 1);
  for (int i = 1; i <= 7; ++i) bgi::line(0, 0, 8, 8 + i);
  for (int i = 1; i <= 7; ++i) bgi::line(0, 0, 8 + i, 8);
  if (g.ArrowImage) KelpFree(g.ArrowImage);
  g.ArrowImage = static_cast<uint8_t*>(KelpMalloc(bgi::imagesize(0, 0, kArrowSize - 1, kArrowSize - 1)));
  bgi::getimage(0, 0, kArrowSize - 1, kArrowSize - 1, g.ArrowImage);
}

}  // namespace

GraphDeviceStruct& GraphDevice() {
  static GraphDeviceStruct device;
  return device;
}

void GraphSetUserDriver(const char* text) {
  GraphDeviceStruct& g = GraphDevice();
  const char* dot = std::strchr(text, '.');
  const size_t name_length = dot ? static_cast<size_t>(dot - text) : std::strlen(text);
  const size_t kept = name_length < sizeof g.UserDriverName ? name_length : sizeof g.UserDriverName - 1;
  std::memcpy(g.UserDriverName, text, kept);
  g.UserDriverName[kept] = '\0';
  if (dot) std::sscanf(dot + 1, "%d", &g.UserDriverMode);
  g.GraphDriverChoice = GraphDriverUser;
}

void GraphSetDriverPath(const char* text) {
  GraphDeviceStruct& g = GraphDevice();
  std::snprintf(g.DriverPath, sizeof g.DriverPath, "%s", text);
}

void GraphSetScreenSize(int width, int height) {
  GraphDeviceStruct& g = GraphDevice();
  g.ScreenWidthChoice = width, g.ScreenHeightChoice = height;
}

void GraphSetDriver(int driver) { GraphDevice().GraphDriverChoice = driver; }

void ColorSetAllow256(bool allow) { GraphDevice().Allow256Colors = allow; }

void KelpSetImageRestoreAll(void (*restore_all)()) { Lifecycle().restore_all_images = restore_all; }

bool GraphApplyResize() {
  DisplayBackend* display = DisplayCurrent();
  int width = 0, height = 0;
  if (!GraphDevice().GraphIsOpen || !display || !display->TakeResize(&width, &height)) return false;
  if (!bgi::resizescreen(width, height)) return false;
  GraphDevice().FollowedWidth = width, GraphDevice().FollowedHeight = height;
  ScreenMaxX = static_cast<int16_t>(bgi::getmaxx());
  ScreenMaxY = static_cast<int16_t>(bgi::getmaxy());
  CursorX = std::min<int>(CursorX, ScreenMaxX);
  CursorY = std::min<int>(CursorY, ScreenMaxY);
  const int range = std::max({kMouseRangeBgi, ScreenMaxX + 1, ScreenMaxY + 1});
  MouseSetRange(range);
  if (MouseIsInitialized()) {
    MouseDriverSetRangeX(0, range);
    MouseDriverSetRangeY(0, range);
  }
  ScreenReset();
  return true;
}

void GraphInit() {
  GraphDeviceStruct& g = GraphDevice();
  if (g.GraphIsOpen) return;
  text_info info;
  gettextinfo(&info);
  g.SavedTextMode = info.currmode;
  ViewportStackClear();
  bgi::delay(1);

  int driver = g.GraphDriverChoice, mode = 0;
  if (driver == GraphDriverDetect) {
    bgi::detectgraph(&driver, &mode);
    if (driver < 0) KelpFatal("Auto detect: No graphics device detected.");
  }
  const bool user_driver = driver == GraphDriverUser;
  if (user_driver) {
    bgi::installuserdriver(g.UserDriverName, DetectUserDriver);
    driver = bgi::DETECT;
    mode = g.UserDriverMode;
  } else {
    bool supported = false;
    for (const DriverModeRow& row : kDriverModes)
      if (row.driver == driver) mode = row.mode, supported = true;
    if (!supported) KelpFatal("Requested graphic device is not supported");
  }
  int screen_w = g.ScreenWidthChoice, screen_h = g.ScreenHeightChoice;
  g.ScreenFactor = 1;
  if (screen_w == kScreenSizeAuto) {
    FillingScreen filling;
    screen_w = screen_h = 0;
    if (DisplayFillingScreen(kAutoBaseWidth, kAutoBaseHeight, &filling)) {
      screen_w = filling.width, screen_h = filling.height;
      g.ScreenFactor = filling.factor;
      if (g.FollowedWidth > 0) screen_w = g.FollowedWidth, screen_h = g.FollowedHeight;
    }
  }
  bgi::setscreensize(screen_w, screen_h);
  bgi::initgraph(&driver, &mode, g.DriverPath);
  if (bgi::graphresult() != bgi::grOk) KelpFatal("Graphics System Error: can not intialize.");
  // A screen that fills the desktop follows the window's size.
  if (DisplayBackend* display = DisplayCurrent()) display->FollowWindowSize(g.ScreenWidthChoice == kScreenSizeAuto && screen_w > 0 ? g.ScreenFactor : 0);
  g.GraphMode = mode;

  g.ColorCount = bgi::getmaxcolor() + 1;
  g.MaxColor = g.ColorCount > 1 ? g.ColorCount - 1 : g.ColorCount;
  ScreenMaxX = static_cast<int16_t>(bgi::getmaxx());
  ScreenMaxY = static_cast<int16_t>(bgi::getmaxy());
  CursorX = ScreenMaxX / 2;
  CursorY = ScreenMaxY / 2;

  // Equal radii in pixels for circles and arcs.
  int xasp = 0, yasp = 0;
  bgi::getaspectratio(&xasp, &yasp);
  bgi::setaspectratio(xasp, xasp);

  g.TextFont = 0;
  g.TextSizeBase = 1;
  CaptureArrow(g);
  ScreenReset();
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  // Our mouse reports screen pixels, so the Hercules screen needs no video-mode trick.
  // A screen larger than the range keeps its far pixels within reach.
  MouseSetRange(std::max({user_driver ? kMouseRangeUserDriver : kMouseRangeBgi, ScreenMaxX + 1, ScreenMaxY + 1}));
  g.GraphIsOpen = true;
  g.SavedStdout = StdoutRedirectToNull();
}

void GraphClose() {
  GraphDeviceStruct& g = GraphDevice();
  if (!g.GraphIsOpen) return;
  bgi::closegraph();
  g.GraphIsOpen = false;
  StdoutRestore(g.SavedStdout);
  g.SavedStdout = -1;
  textmode(g.SavedTextMode);
}

void KelpSuspend() {
  LifecycleState& s = Lifecycle();
  if (s.restore_all_images) s.restore_all_images();
  GraphClose();
  s.remembered_devices = InputGetDevices();
  InputSetDevices(0);
}

void KelpResume() {
  GraphInit();
  ColorSetup();
  // The screen is open before the devices come back: the joystick's
  // calibration shows boxes on it.
  if (Lifecycle().remembered_devices) InputSetDevices(Lifecycle().remembered_devices);
}

void KelpFatal(const char* message) {
  LifecycleState& s = Lifecycle();
  // A failure while suspending for a failure must not loop: the screen is
  // closed as far as it goes and this later message is the one reported.
  if (!s.in_fatal) {
    s.in_fatal = true;
    KelpSuspend();
  } else {
    GraphClose();
  }
  TraceFatal(message);
  std::fprintf(stderr, "KELP_LIB: %s\n", message);
  std::exit(5);
}
