// The display backends that show the framebuffer: an SDL2 window, or a
// headless screen kept in memory.  KELP_DISPLAY chooses ("window" or
// "headless"); unset, the window is used when DISPLAY or WAYLAND_DISPLAY is
// set, else the headless screen when KELP_INPUT is set, else there is none.
//
// This is the one place where the window's events are pumped: the input
// layer takes them with DisplayPollEvent, and the clock (clock.h) keeps the
// window alive while the program waits.
#pragma once

#include <memory>
#include <string>

#include "platform/framebuffer.h"
#include "platform/input_event.h"

// Pixels of the desktop's height left for a window's title bar.
constexpr int kWindowTitleBarAllowance = 40;

enum class DisplayKind { kNone, kWindow, kHeadless };

// The backend the environment asks for.
DisplayKind DisplayKindFromEnvironment();

class DisplayBackend {
 public:
  virtual ~DisplayBackend() = default;
  // Shows `fb` (which outlives the backend); false with a message when it cannot.
  virtual bool Open(const Framebuffer* fb, std::string* error) = 0;
  // Redraws the screen if the framebuffer changed since the last redraw.
  virtual void Refresh() = 0;
  // One pending event, if any; pumps the window's event queue first.
  virtual bool PollEvent(InputEvent* event) = 0;
  virtual JoystickState Joystick() = 0;
  // Starts (frequency > 0) or stops (0) a square-wave tone.
  virtual void Tone(unsigned frequency) = 0;
  // Moves the window system's pointer to framebuffer pixel (x, y) while it
  // is over the window; the movement this causes is not reported as the
  // user's.  Nothing where there is no pointer (headless).
  virtual void WarpPointer(int /*x*/, int /*y*/) {}
  // The window's title; nothing where there is no window.
  virtual void SetTitle(const std::string& /*title*/) {}
  // With `factor` > 0, a change of the window's size asks for a screen of
  // the window's size divided by `factor` (TakeResize gives it); 0: the
  // screen keeps its size and is scaled into the window.
  virtual void FollowWindowSize(int /*factor*/) {}
  // The screen size asked for since the last call, if any.
  virtual bool TakeResize(int* /*width*/, int* /*height*/) { return false; }
  // The framebuffer changed its size (the same object): shown at the new one.
  virtual void ScreenResized() {}
};

std::unique_ptr<DisplayBackend> MakeWindowDisplay();
std::unique_ptr<DisplayBackend> MakeHeadlessDisplay();

// The backend of the open graphics device; none while graphics is closed.
DisplayBackend* DisplayCurrent();
// Opens the backend of `kind` for `fb`; false with a message on failure.
bool DisplayStart(DisplayKind kind, const Framebuffer* fb, std::string* error);
void DisplayStop();

// The screen that fills a usable desktop of usable_w x usable_h pixels (a
// window's title bar left above it) at the largest whole factor at which a
// base_w x base_h screen still fits, so that the screen's font is as large
// as it was at that screen's size: *factor and the screen's size.
struct FillingScreen {
  int width = 0, height = 0, factor = 1;
};
FillingScreen FillingScreenFor(int usable_w, int usable_h, int base_w, int base_h);
// The same for the desktop the window backend would open on; false when
// the environment asks for no window (headless) or the desktop is unknown.
bool DisplayFillingScreen(int base_w, int base_h, FillingScreen* screen);
// Sets the window's title, kept for a window opened later ("Zandel" until
// set); nothing shows it when headless.
void DisplaySetTitle(const std::string& title);
const std::string& DisplayTitle();

// Convenience for the input layer: redraw if needed and take one event.
bool DisplayPollEvent(InputEvent* event);
// Redraws the window if the framebuffer changed; nothing when headless or closed.
void DisplayRefresh();
