// The toolkit's graphics device and drawing state: opening and closing the
// screen, the palette of eight logical colours in four shades, the text
// settings and viewport stacks, a few composite drawing operations, and
// drawing in view units (a power-of-two zoom around a pan point).  Plain
// drawing in viewport pixels uses the BGI operations of platform/bgi.h.
#pragma once

#include <cstdint>

#include "platform/bgi.h"

// ---- Device set-up ----

// Values of `GraphDriverChoice`: the BGI driver numbers, and the user driver.
enum GraphDriverNumber : int {
  GraphDriverDetect = 0,
  GraphDriverUser = 999,
};

// Longest user driver name kept from "SVGANameMode".
constexpr int kUserDriverNameMax = 9;

struct GraphDeviceStruct {
  int GraphDriverChoice = GraphDriverDetect;  // 0 detect, a BGI driver number, or 999 the user driver
  int GraphMode = 0;
  char UserDriverName[kUserDriverNameMax + 1] = "";
  int UserDriverMode = 1;
  char DriverPath[256] = "";  // handed to initgraph; our drivers are built in, so only kept
  bool GraphIsOpen = false;
  int SavedTextMode = 0;
  int SavedStdout = -1;       // duplicate of descriptor 1 while it points at /dev/null
  int ColorCount = 0;         // getmaxcolor() + 1
  int MaxColor = 0;           // ColorCount - 1 when ColorCount > 1, else ColorCount
  uint8_t* ArrowImage = nullptr;  // the arrow cursor, captured by GraphInit (getimage layout)
  bool Allow256Colors = false;
  int TextFont = 0;           // font the editor passes to ViewSetTextStyle
  int TextSizeBase = 1;       // added by the editor to its text sizes
  bool TextAlwaysShown = false;  // draw view-unit text even when too small
  // The screen asked for by GraphSetScreenSize: 0 the mode's, kScreenSizeAuto
  // one that fills the desktop, else its width and height.
  int ScreenWidthChoice = 0, ScreenHeightChoice = 0;
  int ScreenFactor = 1;  // the window's whole scale factor of a screen that fills the desktop
  // The size a screen that fills the desktop was last given by the window
  // (0: none yet): graphics opened again (after a DOS shell) keeps it.
  int FollowedWidth = 0, FollowedHeight = 0;
};

// GraphSetScreenSize's width for a screen that fills the desktop.
constexpr int kScreenSizeAuto = -1;

// The device state; the editor reads it and sets TextAlwaysShown.
GraphDeviceStruct& GraphDevice();

// getmaxx() and getmaxy() of the open screen, shared with the whole program.
extern int16_t ScreenMaxX;
extern int16_t ScreenMaxY;

// "SVGANameMode": "NAME.MODE" selects user driver NAME in mode MODE, and
// makes the user driver the choice.
void GraphSetUserDriver(const char* text);
// "BGIDriverPath".
void GraphSetDriverPath(const char* text);
// "GraphDriver": 0 detect, a BGI driver number, 999 the user driver.
void GraphSetDriver(int driver);
// The screen of the next GraphInit: width x height pixels in the driver's
// colours; 0, 0 the mode's own size; kScreenSizeAuto the largest that fills
// the usable desktop in a window at the whole factor that a 640x480 screen
// would be shown at (the mode's own size when headless).
void GraphSetScreenSize(int width, int height);
// "Allow256Colors".
void ColorSetAllow256(bool allow);

// Takes a change of the screen's size that the window asked for (a screen
// that fills the desktop follows the window's size): the screen is resized
// and cleared, ScreenMaxX and ScreenMaxY, the cursor and the mouse's range
// follow.  False when none was asked for.  The caller lays its windows out
// again and redraws them.
bool GraphApplyResize();

void GraphInit();
void GraphClose();
// Start-up and return from a DOS shell: graphics, colours, input devices.
void KelpResume();
// Before a DOS shell and on a fatal error: saved images restored, graphics
// closed, input devices off (remembered for KelpResume).
void KelpSuspend();
// Ends the program: KelpSuspend, then "KELP_LIB: <message>" on standard
// error and exit status 5.
[[noreturn]] void KelpFatal(const char* message);

// The image save-back registers how to restore every saved image, which
// KelpSuspend does before it closes the screen.
void KelpSetImageRestoreAll(void (*restore_all)());

// ---- Colours ----

enum LogicalColor : int {
  ColorWhite = 0,
  ColorBlack = 1,
  ColorRed = 2,
  ColorGreen = 3,
  ColorBlue = 4,
  ColorYellow = 5,
  ColorCyan = 6,
  ColorMagenta = 7,
};
constexpr int kLogicalColors = 8;
constexpr int kShades = 4;  // 0 bright .. 3 darkest

// Builds the colour table (and palette) for the open device.
void ColorSetup();
// Device colour of logical colour k in a shade (a shade other than 1..3
// counts as 0); it becomes the drawing colour and the solid fill colour.
int ColorSet(int k, int shade);
// Device colour of logical colour k in a shade, without setting anything.
int ColorLookup(int k, int shade);
// Sets device colour k; beyond the device's colours, (k mod (ColorCount - 1)) + 1.
void SetColor(int k);
int GetColor();

// ---- State stacks and viewports ----

constexpr int kTextSettingsStackSize = 10;
constexpr int kViewportStackSize = 20;

void TextSettingsPush();
void TextSettingsPop();
void ViewportPush();
void ViewportPop();
// Viewport with clipping, and the view mapping's centre and corner.
void ViewportSet(int x1, int y1, int x2, int y2);
// Whole-screen viewport without clipping, then a cleared screen.
void ScreenReset();
int TextSettingsDepth();
int ViewportDepth();

// ---- Composite drawing ----

// Text with a black shadow two pixels down and right.
void TextShadowed(int x, int y, int colour, const char* s);
// Inverts the rectangle (XOR of the current colour); twice restores it.
void XorBar(int x1, int y1, int x2, int y2);
// Puts the arrow cursor with its point at (x, y) in XOR.
void ArrowPut(int x, int y);
// A tone of `frequency` hertz for `ms` milliseconds.
void Beep(int frequency, int ms);

// ---- View units ----

struct ViewMappingStruct {
  int ViewZoom = 0;  // > 0 enlarges by 2^zoom, <= 0 shrinks by 2^-zoom
  int ViewPanX = 0, ViewPanY = 0;        // view point at the viewport's centre
  int ViewCentreX = 0, ViewCentreY = 0;  // half width and height of the viewport
  int ViewLeft = 0, ViewTop = 0;         // the viewport's top-left corner on the screen
  int ViewTextSize = 0;                  // effective size of the last ViewSetTextStyle
};

const ViewMappingStruct& ViewMapping();

void ViewSetZoom(int zoom);
void ViewSetPan(int x, int y);
// View units to absolute screen pixels, and back.
int ViewToScreenX(int v);
int ViewToScreenY(int v);
int ScreenToViewX(int s);
int ScreenToViewY(int s);
void ViewMoveTo(int x, int y);
void ViewLineTo(int x, int y);
void ViewBar(int x1, int y1, int x2, int y2);
void ViewCircle(int x, int y, int r);
// Arc from `start` to `end` degrees measured towards larger view y.
void ViewArc(int x, int y, int start, int end, int r);
// Maps `count` (x, y) pairs in place to viewport pixels, fills them when
// `fill`, and outlines them.
void ViewPolygon(int count, int* points, bool fill);
void ViewSetTextStyle(int font, int direction, int size);
// True when view-unit text is big enough to draw, or TextAlwaysShown.
bool ViewTextVisible();
void ViewText(int x, int y, const char* s);
