// Device detection and set-up, the device table, palette and aspect ratio.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/bgi_state.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/ega_palette.h"
#include "platform/graph_screen.h"
#include "platform/png_image.h"

namespace bgi {
namespace {

// One screen mode of an emulated device.
struct DeviceMode {
  int driver;
  int mode;
  int width, height, colours;
  bool square_pixels;  // false: the mode was shown stretched to a 4:3 monitor
};

constexpr DeviceMode kDeviceModes[] = {
    {CGA, 0, 320, 200, 4, false},      {CGA, 1, 320, 200, 4, false},      {CGA, 2, 320, 200, 4, false},
    {CGA, 3, 320, 200, 4, false},      {CGA, 4, 640, 200, 2, false},      {EGA, 0, 640, 200, 16, false},
    {EGA, 1, 640, 350, 16, false},     {EGA64, 0, 640, 200, 16, false},   {EGA64, 1, 640, 350, 4, false},
    {EGAMONO, 0, 640, 350, 2, false},  {EGAMONO, 3, 640, 350, 2, false},  {HERCMONO, 0, 720, 348, 2, false},
    {ATT400, 0, 320, 200, 4, false},   {ATT400, 1, 320, 200, 4, false},   {ATT400, 2, 320, 200, 4, false},
    {ATT400, 3, 320, 200, 4, false},   {ATT400, 4, 640, 200, 2, false},   {ATT400, 5, 640, 400, 2, false},
    {VGA, 0, 640, 200, 16, false},     {VGA, 1, 640, 350, 16, false},     {VGA, 2, 640, 480, 16, true},
};

// The user drivers: modern screen sizes in 256 or 16 colours.  The mode
// number indexes kUserDriverSizes.
struct UserDriverKind {
  const char* name;
  int colours;
};
constexpr UserDriverKind kUserDriverKinds[] = {{"ZANVGA256", 256}, {"ZANVGA16", 16}};
constexpr struct {
  int width, height;
} kUserDriverSizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};

// Four-colour devices: black, light cyan, light magenta, white.
constexpr int kFourColourEga[4] = {0, 11, 13, 15};

std::string Upper(const char* s) {
  std::string out;
  for (; s && *s; ++s) out += static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
  return out;
}

void SetDefaultPalette(DeviceState& d) {
  Framebuffer& fb = d.fb;
  fb.palette.fill(PaletteEntry{});
  if (d.colours == 2) {
    fb.palette[1] = kEgaColours[15];
  } else if (d.colours == 4) {
    for (int i = 0; i < 4; ++i) fb.palette[i] = kEgaColours[kFourColourEga[i]];
  } else {
    std::copy(std::begin(kEgaColours), std::end(kEgaColours), fb.palette.begin());
  }
  if (d.colours == 256) {
    // A grey ramp, then a 6x6x6 colour cube.
    for (int i = 0; i < 16; ++i) {
      uint8_t v = static_cast<uint8_t>(i * 63 / 15);
      fb.palette[16 + i] = {v, v, v};
    }
    for (int i = 0; i < 216; ++i)
      fb.palette[32 + i] = {static_cast<uint8_t>(i / 36 * 63 / 5), static_cast<uint8_t>(i / 6 % 6 * 63 / 5),
                            static_cast<uint8_t>(i % 6 * 63 / 5)};
  }
}

// Finds the screen of driver/mode; false when the driver or mode is unknown.
bool LookUpMode(const DeviceState& d, int driver, int mode, int* width, int* height, int* colours, bool* square,
                int* error) {
  if (driver >= kFirstUserDriver) {
    const size_t slot = static_cast<size_t>(driver - kFirstUserDriver);
    if (slot >= d.user_drivers.size()) return *error = grInvalidDriver, false;
    const UserDriverKind* kind = nullptr;
    for (const UserDriverKind& k : kUserDriverKinds)
      if (d.user_drivers[slot].name == k.name) kind = &k;
    if (!kind) return *error = grFileNotFound, false;  // no such driver exists here
    if (mode < 0 || mode >= static_cast<int>(std::size(kUserDriverSizes))) return *error = grInvalidMode, false;
    *width = kUserDriverSizes[mode].width;
    *height = kUserDriverSizes[mode].height;
    *colours = kind->colours;
    *square = true;
    return true;
  }
  bool known_driver = false;
  for (const DeviceMode& m : kDeviceModes) {
    if (m.driver != driver) continue;
    known_driver = true;
    if (m.mode != mode) continue;
    *width = m.width;
    *height = m.height;
    *colours = m.colours;
    *square = m.square_pixels;
    return true;
  }
  *error = known_driver ? grInvalidMode : grInvalidDriver;
  return false;
}

void ResetDrawingState(DeviceState& d) {
  d.viewport = {0, 0, d.fb.width - 1, d.fb.height - 1, 1};
  d.cp_x = d.cp_y = 0;
  d.colour = d.colours - 1;
  d.bkcolour = 0;
  d.line = {SOLID_LINE, 0xFFFF, NORM_WIDTH};
  d.write_mode = COPY_PUT;
  d.fill = {SOLID_FILL, d.colours - 1};
  d.text = {DEFAULT_FONT, HORIZ_DIR, 1, LEFT_TEXT, TOP_TEXT};
}

}  // namespace

constinit DeviceState g_device_state;

// Detection needs only a usable display: with none the driver becomes grNotDetected and *mode is
// left as it was, otherwise the answer is always VGA in VGAHI.
void detectgraph(int* driver, int* mode) {
  if (DisplayKindFromEnvironment() == DisplayKind::kNone) {
    *driver = grNotDetected;
    Device().result = grNotDetected;
    return;
  }
  *driver = VGA;
  *mode = VGAHI;
}

// A second call closes the open device first, so initgraph also restarts graphics; on any failure
// d.open stays false and the reason is left in d.result for graphresult.
void initgraph(int* driver, int* mode, const char* /*path: our drivers are built in*/) {
  DeviceState& d = Device();
  if (d.open) closegraph();
  if (*driver == DETECT) {
    bool claimed = false;
    // User drivers are asked in installation order and the first whose detect returns a mode of
    // zero or more is chosen; a slot without a detect function declines.
    for (size_t i = 0; i < d.user_drivers.size() && !claimed; ++i) {
      const int m = d.user_drivers[i].detect ? d.user_drivers[i].detect() : -1;
      if (m >= 0) {
        *driver = kFirstUserDriver + static_cast<int>(i);
        *mode = m;
        claimed = true;
      }
    }
    if (!claimed) detectgraph(driver, mode);
    // A negative driver here means detection failed.
    if (*driver < 0) {
      d.result = grNotDetected;
      return;
    }
  }
  // The display is checked again for an explicit driver too, since asking for a driver does not
  // make a screen available.
  const DisplayKind kind = DisplayKindFromEnvironment();
  if (kind == DisplayKind::kNone) {
    d.result = grNotDetected;
    return;
  }
  int width = 0, height = 0, colours = 0, error = grOk;
  bool square = true;
  if (!LookUpMode(d, *driver, *mode, &width, &height, &colours, &square, &error)) {
    d.result = error;
    return;
  }
  // A size set by setscreensize replaces the mode's size, while the mode still decides the number
  // of colours.
  if (d.screen_width > 0 && d.screen_height > 0) {
    // A screen of the size asked for has square pixels, as a modern monitor does.
    width = d.screen_width, height = d.screen_height;
    square = true;
  }
  d.fb = Framebuffer(width, height);
  d.driver = *driver;
  d.mode = *mode;
  d.colours = colours;
  // The aspect ratio makes a pixel xasp/yasp as wide as it is tall; a stretched mode scales 4/3 by
  // height/width with rounding to nearest, e.g. 640x200 gives (8000000 + 960) / 1920 = 4167, and
  // 640x350 gives 7292.
  d.xasp = square ? 10000 : static_cast<int>((40000LL * height + 3 * width / 2) / (3LL * width));
  d.yasp = 10000;
  // The display backend receives the address of d.fb, so the framebuffer, its palette and the
  // drawing state are all set before DisplayStart.
  SetDefaultPalette(d);
  ResetDrawingState(d);
  std::string why;
  if (!DisplayStart(kind, &d.fb, &why)) {
    std::fprintf(stderr, "graphics: %s\n", why.c_str());
    // A failed start drops the framebuffer, so the device is left closed.
    d.fb = Framebuffer();
    d.result = grNotDetected;
    return;
  }
  d.open = true;
  d.result = grOk;
}

void closegraph() {
  DeviceState& d = Device();
  if (!d.open) return;
  // The tone is stopped while the backend still exists; once DisplayStop runs, nosound finds no
  // backend and would do nothing.
  nosound();
  DisplayStop();
  // Only the screen and the open flag are dropped; user drivers, the requested screen size and the
  // aspect ratio stay for the next initgraph.
  d.fb = Framebuffer();
  d.open = false;
}

// The result is read and cleared, so a second call in a row returns grOk.
int graphresult() {
  DeviceState& d = Device();
  const int r = d.result;
  d.result = grOk;
  return r;
}

const char* grapherrormsg(int code) {
  switch (code) {
    case grOk: return "No error";
    case grNoInitGraph: return "Graphics not initialized";
    case grNotDetected: return "Graphics hardware not detected";
    case grFileNotFound: return "Device driver not found";
    case grInvalidDriver: return "Invalid device driver";
    case grNoLoadMem: return "Not enough memory to load driver";
    case grInvalidMode: return "Invalid graphics mode for selected driver";
    case grIOerror: return "Graphics I/O error";
    default: return "Graphics error";
  }
}

int installuserdriver(const char* name, int (*detect)()) {
  DeviceState& d = Device();
  // Names are kept in upper case, so matching is case-blind; a null name becomes the empty name.
  const std::string key = Upper(name);
  for (size_t i = 0; i < d.user_drivers.size(); ++i) {
    // Installing a name again replaces its detect function and keeps its driver number.
    if (d.user_drivers[i].name == key) {
      d.user_drivers[i].detect = detect;
      return kFirstUserDriver + static_cast<int>(i);
    }
  }
  constexpr size_t kMaxUserDrivers = 10;
  // With ten slots taken the error is both returned and left for graphresult; the first driver
  // gets number 11, the second 12.
  if (d.user_drivers.size() >= kMaxUserDrivers) return d.result = grError;
  d.user_drivers.push_back({key, detect});
  return kFirstUserDriver + static_cast<int>(d.user_drivers.size() - 1);
}

void setscreensize(int width, int height) {
  DeviceState& d = Device();
  const bool valid = width >= kScreenSizeMin && height >= kScreenSizeMin && width <= kScreenSizeMax &&
                     height <= kScreenSizeMax;
  // One dimension outside the limits clears both, which means the next initgraph uses the mode's
  // own size.
  d.screen_width = valid ? width : 0;
  d.screen_height = valid ? height : 0;
}

bool resizescreen(int width, int height) {
  DeviceState& d = Device();
  if (!d.open || width < kScreenSizeMin || height < kScreenSizeMin || width > kScreenSizeMax ||
      height > kScreenSizeMax)
    return false;
  // The palette is carried over and the generation continues one past the old framebuffer's, so a
  // comparison of generations sees the new screen as changed.
  const auto palette = d.fb.palette;
  const uint64_t generation = d.fb.generation;
  d.fb = Framebuffer(width, height);
  d.fb.palette = palette;
  d.fb.generation = generation + 1;
  // The viewport and current point would point outside a smaller screen, so all drawing state
  // returns to its defaults.
  ResetDrawingState(d);
  if (DisplayBackend* display = DisplayCurrent()) display->ScreenResized();
  return true;
}

// While closed these report 0.
int getmaxx() { return Device().open ? Device().fb.width - 1 : 0; }
int getmaxy() { return Device().open ? Device().fb.height - 1 : 0; }
int getmaxcolor() { return Device().open ? Device().colours - 1 : 0; }

// This works while closed, returning the last ratio set or 10000:10000.
void getaspectratio(int* xasp, int* yasp) {
  *xasp = Device().xasp;
  *yasp = Device().yasp;
}

void setaspectratio(int xasp, int yasp) {
  // A zero or negative ratio is refused and the old ratio kept.
  if (xasp <= 0 || yasp <= 0) {
    Device().result = grError;
    return;
  }
  Device().xasp = xasp;
  Device().yasp = yasp;
}

void setrgbpalette(int colour, int red, int green, int blue) {
  DeviceState& d = Device();
  if (!d.open || colour < 0 || colour >= d.colours) {
    d.result = grError;
    return;
  }
  // Components keep only their low six bits, the 0..63 range of the palette, e.g. 70 becomes 6 and
  // 64 becomes 0.
  d.fb.palette[colour] = {static_cast<uint8_t>(red & 63), static_cast<uint8_t>(green & 63),
                          static_cast<uint8_t>(blue & 63)};
  d.fb.Touch();
}

void setbkcolor(int colour) {
  DeviceState& d = Device();
  if (!d.open || colour < 0 || colour >= 16) {
    d.result = grError;
    return;
  }
  // As on the EGA and VGA, the background is whatever colour 0 shows.
  d.bkcolour = colour;
  // The range is 0..15 whatever the device; on a two-colour device any non-zero colour shows as
  // white, and on others e.g. setbkcolor(1) puts EGA colour 1 in palette entry 0.
  d.fb.palette[0] = d.colours == 2 ? (colour ? kEgaColours[15] : kEgaColours[0]) : kEgaColours[colour];
  d.fb.Touch();
}

int getbkcolor() { return Device().bkcolour; }

void delay(unsigned ms) { ClockWait(ms); }

void sound(unsigned frequency) {
  // Without an open backend sound and nosound do nothing.
  if (DisplayBackend* b = DisplayCurrent()) b->Tone(frequency);
}

void nosound() {
  if (DisplayBackend* b = DisplayCurrent()) b->Tone(0);
}

}  // namespace bgi

// Null while graphics is closed.
const Framebuffer* GraphScreen() { return bgi::Device().open ? &bgi::Device().fb : nullptr; }

// Writes the current screen as a PNG; with graphics closed it fails with a message and writes
// nothing.
bool GraphSnapshot(const std::string& path, std::string* error) {
  const Framebuffer* fb = GraphScreen();
  if (!fb) {
    *error = "graphics is not open";
    return false;
  }
  return PngWrite(*fb, path, error);
}
