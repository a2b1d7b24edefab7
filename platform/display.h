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
};

std::unique_ptr<DisplayBackend> MakeWindowDisplay();
std::unique_ptr<DisplayBackend> MakeHeadlessDisplay();

// The backend of the open graphics device; none while graphics is closed.
DisplayBackend* DisplayCurrent();
// Opens the backend of `kind` for `fb`; false with a message on failure.
bool DisplayStart(DisplayKind kind, const Framebuffer* fb, std::string* error);
void DisplayStop();

// Convenience for the input layer: redraw if needed and take one event.
bool DisplayPollEvent(InputEvent* event);
// Redraws the window if the framebuffer changed; nothing when headless or closed.
void DisplayRefresh();
