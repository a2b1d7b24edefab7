// The input source: script lines, or the window's mouse, keys and joystick.
#include "platform/input_source.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/input_devices.h"
#include "platform/input_event.h"
#include "platform/input_script.h"
#include "platform/graph_screen.h"

namespace {

struct InputSourceState {
  DisplayBackend* display = nullptr;  // the display whose pointer was last hidden
  int buttons = 0;  // the window mouse's buttons, as driver button bits
  void (*quit)() = nullptr;  // what closing the window does; null: nothing
};

InputSourceState source;

int ButtonBit(int button) {
  switch (button) {
    case 1: return MouseButtonRight;
    case 2: return MouseButtonMiddle;
    default: return MouseButtonLeft;
  }
}

// Hands one window event to its device; true when it was input.
bool DeliverWindowEvent(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::kPointerMove:
      MouseDriverReport(e.x, e.y, source.buttons);
      return true;
    // A button acts where the cursor is: the window reports the pointer's
    // position with it, which is not the cursor's when the program has moved
    // the cursor since the pointer last moved (a pop-up opened by the press).
    case InputEvent::Kind::kButtonDown:
      source.buttons |= ButtonBit(e.button);
      MouseDriverReportButtons(source.buttons);
      return true;
    case InputEvent::Kind::kButtonUp:
      source.buttons &= ~ButtonBit(e.button);
      MouseDriverReportButtons(source.buttons);
      return true;
    case InputEvent::Kind::kKey:
      if (e.key > 0 && e.key < 512) KeyboardBiosPut(BiosKeyOfCode(e.key));
      return true;
    // The wheel turns where the pointer is; the shift keys held with it
    // are the keyboard's state at that moment.
    case InputEvent::Kind::kWheel:
      if (e.x >= 0 && e.y >= 0) MouseDriverReport(e.x, e.y, source.buttons);
      KeyboardBiosSetShiftFlags(e.shift);
      MouseDriverReportWheel(e.steps);
      return true;
    case InputEvent::Kind::kQuit:
      // Closing the window ends the program only when its owner says how
      // (the editor ends as its exit does); otherwise it is ignored.
      if (source.quit) source.quit();
      return false;
  }
  return false;
}

// The window's stick in the emulated BIOS's raw counts.
void ReadWindowJoystick() {
  DisplayBackend* display = DisplayCurrent();
  if (!display) return;
  JoystickState js = display->Joystick();
  if (!js.present) return;
  auto raw = [](int axis) { return (axis + 32768) * kJoystickRawMax / 65535; };
  JoystickBiosHold(raw(js.x), raw(js.y), (js.buttons & 1) != 0, (js.buttons & 2) != 0);
}

// The toolkit draws the cursor itself: the window system's pointer stays
// hidden over every window the display opens (a new one after a DOS shell).
void HidePointerOfNewWindow() {
  DisplayBackend* display = DisplayCurrent();
  if (display == source.display) return;
  source.display = display;
  if (display && DisplayKindFromEnvironment() == DisplayKind::kWindow) SDL_ShowCursor(SDL_DISABLE);
}

void Pump() {
  HidePointerOfNewWindow();
  bool scripted = InputScriptActive();
  bool any = false;
  InputEvent e;
  // The window's events are always taken, so that it stays alive; while a
  // script plays, the user's own input is left out, but closing the window
  // still does what its owner said, so a demo being watched can be ended.
  while (DisplayPollEvent(&e)) {
    if (!scripted || e.kind == InputEvent::Kind::kQuit) any |= DeliverWindowEvent(e);
  }
  if (scripted) {
    InputScriptFeedOne();
    return;
  }
  ReadWindowJoystick();
  if (!DisplayCurrent() || DisplayKindFromEnvironment() == DisplayKind::kHeadless) {
    // Headless with no script: no input can ever come.
    std::fprintf(stderr, "KELP_INPUT: no input script for the headless screen\n");
    std::exit(kScriptExhaustedStatus);
  }
  if (!any) ClockWait(kInputIdleMs);
}

bool WriteSnapshot(const std::string& file, std::string* error) { return GraphSnapshot(file, error); }

// The program moved the mouse position (its cursor): the user's pointer goes
// there too.  Not while a script plays: its moves are not the user's hand.
void WarpWindowPointer(int x, int y) {
  if (InputScriptActive()) return;
  if (DisplayBackend* display = DisplayCurrent()) display->WarpPointer(x, y);
}

}  // namespace

void InputSetQuitHandler(void (*handler)()) { source.quit = handler; }

bool InputSourceStart(std::string* error) {
  void (*quit)() = source.quit;
  source = InputSourceState{};
  source.quit = quit;
  const char* path = std::getenv(kInputScriptVariable);
  if (path && *path && !InputScriptActive()) {
    if (!InputScriptOpen(path, error)) return false;
  }
  InputScriptHooks hooks = InputScriptGetHooks();
  if (!hooks.snapshot) hooks.snapshot = WriteSnapshot;
  InputScriptSetHooks(hooks);
  InputSetSource(Pump);
  MouseDriverSetWarp(WarpWindowPointer);
  return true;
}

void InputSourceStop() {
  InputSetSource(nullptr);
  MouseDriverSetWarp(nullptr);
}
