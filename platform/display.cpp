// Choosing the display backend, and the headless screen.
#include "platform/display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The headless screen: the framebuffer itself is all there is to show.
class HeadlessDisplay : public DisplayBackend {
 public:
  // The headless screen opens without looking at the framebuffer and reports no input and no
  // joystick.
  bool Open(const Framebuffer*, std::string*) override { return true; }
  void Refresh() override {}
  bool PollEvent(InputEvent*) override { return false; }
  JoystickState Joystick() override { return {}; }
  void Tone(unsigned) override {}
};

// The one backend in use, owned here; empty when no display is started.
std::unique_ptr<DisplayBackend>& Current() {
  static std::unique_ptr<DisplayBackend> current;
  return current;
}

// A variable set to the empty string counts as unset.
bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

}  // namespace

// KELP_DISPLAY decides alone when set; otherwise a window system wins over KELP_INPUT, which
// selects headless.
DisplayKind DisplayKindFromEnvironment() {
  if (const char* v = std::getenv("KELP_DISPLAY"); v && *v) {
    if (std::strcmp(v, "window") == 0) return DisplayKind::kWindow;
    if (std::strcmp(v, "headless") == 0) return DisplayKind::kHeadless;
    return DisplayKind::kNone;  // an unknown request finds no device rather than guessing
  }
  if (EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY")) return DisplayKind::kWindow;
  if (EnvSet("KELP_INPUT")) return DisplayKind::kHeadless;
  return DisplayKind::kNone;
}

std::unique_ptr<DisplayBackend> MakeHeadlessDisplay() { return std::make_unique<HeadlessDisplay>(); }

DisplayBackend* DisplayCurrent() { return Current().get(); }

bool DisplayStart(DisplayKind kind, const Framebuffer* fb, std::string* error) {
  // The old backend is closed before the new one opens, so two never run at once.
  DisplayStop();
  std::unique_ptr<DisplayBackend> backend;
  switch (kind) {
    case DisplayKind::kWindow: backend = MakeWindowDisplay(); break;
    case DisplayKind::kHeadless: backend = MakeHeadlessDisplay(); break;
    case DisplayKind::kNone:
      *error = "no display: set DISPLAY for a window, or KELP_DISPLAY=headless";
      return false;
  }
  // When Open fails the new backend is destroyed, and with the old one already stopped no display
  // remains.
  if (!backend->Open(fb, error)) return false;
  Current() = std::move(backend);
  return true;
}

void DisplayStop() { Current().reset(); }

bool DisplayPollEvent(InputEvent* event) {
  DisplayBackend* d = DisplayCurrent();
  return d && d->PollEvent(event);
}

std::string& TitleKept() {
  static std::string title = "Zandel";
  return title;
}

const std::string& DisplayTitle() { return TitleKept(); }

// The title is kept even with no backend, so a backend can read it later through DisplayTitle.
void DisplaySetTitle(const std::string& title) {
  TitleKept() = title;
  if (DisplayBackend* d = DisplayCurrent()) d->SetTitle(title);
}

FillingScreen FillingScreenFor(int usable_w, int usable_h, int base_w, int base_h) {
  FillingScreen s;
  usable_h -= kWindowTitleBarAllowance;
  base_w = std::max(base_w, 1), base_h = std::max(base_h, 1);
  // The factor is the largest whole scale fitting both dimensions, at least 1; e.g. 1920 by 1040
  // left after the allowance with a 640x480 base gives factor 2 and a 960x520 screen, never
  // smaller than the base.
  s.factor = std::max(1, std::min(usable_w / base_w, usable_h / base_h));
  s.width = std::max(base_w, usable_w / s.factor);
  s.height = std::max(base_h, usable_h / s.factor);
  return s;
}

void DisplayRefresh() {
  if (DisplayBackend* d = DisplayCurrent()) d->Refresh();
}
