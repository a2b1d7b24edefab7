// Keyboard buffer, mouse driver and joystick BIOS of our platform layer.
#include "platform/input_devices.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace {

// The key buffer is a queue, oldest first, that KeyboardBiosPut caps at kKeyboardBufferSize; the
// shift flags are stored apart and only change through KeyboardBiosSetShiftFlags.
struct KeyboardBiosState {
  std::deque<BiosKey> buffer;
  int shift = 0;  // ShiftFlag bits
};

// The position stays inside minX..maxX and minY..maxY, because every setter and report clamps it;
// the default range is 640 x 200 pixels, and mask is 0 whenever there is no handler.
struct MouseDriverState {
  int x = 0, y = 0;
  int buttons = 0;
  int minX = 0, maxX = 639;
  int minY = 0, maxY = 199;
  int sensitivityX = 16, sensitivityY = 16;
  int mask = 0;
  MouseDriverHandler handler = nullptr;
};

// A held reading lasts until it is replaced; a momentary one is set back to the centred, released
// default by the first InputPump after it has been read.
struct JoystickBiosState {
  int x = kJoystickRawCentre, y = kJoystickRawCentre;
  bool button0 = false, button1 = false;
  bool momentary = false;  // the reading came from a script line
  bool read = false;       // a momentary reading has been read once
};

KeyboardBiosState keyboard;
MouseDriverState mouse;
// Kept apart from the driver's state, which a reset renews.
void (*mouse_warp)(int x, int y) = nullptr;
JoystickBiosState joystick;
std::function<void()> inputSource;

// The condition bits that go with a change of buttons from `before` to `after`.
int ButtonConditions(int before, int after) {
  // Example: before holds Left and after holds Right, so the result is MouseConditionLeftReleased
  // | MouseConditionRightPressed.
  struct Edge {
    int bit, pressed, released;
  };
  static const Edge kEdges[] = {
      {MouseButtonLeft, MouseConditionLeftPressed, MouseConditionLeftReleased},
      {MouseButtonRight, MouseConditionRightPressed, MouseConditionRightReleased},
      {MouseButtonMiddle, MouseConditionMiddlePressed, MouseConditionMiddleReleased},
  };
  int condition = 0;
  for (const Edge& e : kEdges) {
    bool was = (before & e.bit) != 0, is = (after & e.bit) != 0;
    if (!was && is) condition |= e.pressed;
    if (was && !is) condition |= e.released;
  }
  return condition;
}

}  // namespace

// ---- Keyboard BIOS ----

BiosKey BiosKeyOfCode(int code) {
  constexpr int kExtended = 256;
  // Codes from 256 up are extended keys: 256 + n gives character 0 with scan code n, so 315 gives
  // {0, 59}.
  if (code >= kExtended) return {0, static_cast<uint8_t>(code - kExtended)};
  struct Scan {
    int code;
    uint8_t scan;
  };
  // Only these control codes get a scan code; every other code below 256 gets scan code 0.
  static const Scan kScans[] = {{13, ScanEnter}, {9, ScanTab}, {27, ScanEsc}, {8, ScanBackspace}, {32, ScanSpace}};
  for (const Scan& s : kScans) {
    if (s.code == code) return {static_cast<uint8_t>(code), s.scan};
  }
  return {static_cast<uint8_t>(code), 0};
}

void KeyboardBiosPut(BiosKey key) {
  // When the buffer is full, the key is dropped without any sign.
  if (static_cast<int>(keyboard.buffer.size()) < kKeyboardBufferSize) keyboard.buffer.push_back(key);
}

bool KeyboardBiosWaiting() { return !keyboard.buffer.empty(); }

bool KeyboardBiosPeek(BiosKey* key) {
  if (keyboard.buffer.empty()) return false;
  *key = keyboard.buffer.front();
  return true;
}

BiosKey KeyboardBiosRead() {
  // Reading an empty buffer gives {0, 0} and does not wait.
  if (keyboard.buffer.empty()) return {0, 0};
  BiosKey key = keyboard.buffer.front();
  keyboard.buffer.pop_front();
  return key;
}

void KeyboardBiosClear() { keyboard.buffer.clear(); }

int KeyboardBiosShiftFlags() { return keyboard.shift; }
void KeyboardBiosSetShiftFlags(int flags) { keyboard.shift = flags; }

// ---- Mouse driver ----

void MouseDriverReset() {
  // A reset keeps the ranges and centres the pointer in them, so 0..639 x 0..199 gives (319, 99);
  // buttons, sensitivity, mask and handler go back to their defaults.
  MouseDriverState fresh;
  fresh.minX = mouse.minX;
  fresh.maxX = mouse.maxX;
  fresh.minY = mouse.minY;
  fresh.maxY = mouse.maxY;
  fresh.x = (mouse.minX + mouse.maxX) / 2;
  fresh.y = (mouse.minY + mouse.maxY) / 2;
  mouse = fresh;
}

void MouseDriverSetRangeX(int min, int max) {
  // Bounds given in reverse order are swapped, and the current position is pulled into the new
  // range.
  mouse.minX = std::min(min, max);
  mouse.maxX = std::max(min, max);
  mouse.x = std::clamp(mouse.x, mouse.minX, mouse.maxX);
}

void MouseDriverSetRangeY(int min, int max) {
  mouse.minY = std::min(min, max);
  mouse.maxY = std::max(min, max);
  mouse.y = std::clamp(mouse.y, mouse.minY, mouse.maxY);
}

void MouseDriverSetSensitivity(int x, int y) {
  mouse.sensitivityX = x;
  mouse.sensitivityY = y;
}

int MouseDriverSensitivityX() { return mouse.sensitivityX; }

void MouseDriverSetHandler(int mask, MouseDriverHandler handler) {
  mouse.mask = handler ? mask : 0;
  mouse.handler = handler;
}

void MouseDriverSetPosition(int x, int y) {
  mouse.x = std::clamp(x, mouse.minX, mouse.maxX);
  mouse.y = std::clamp(y, mouse.minY, mouse.maxY);
  // The warp receives the clamped position, so the window pointer never leaves the driver's range.
  if (mouse_warp) mouse_warp(mouse.x, mouse.y);
}

void MouseDriverSetWarp(void (*warp)(int x, int y)) { mouse_warp = warp; }

void MouseDriverGetState(int* x, int* y, int* buttons) {
  *x = mouse.x;
  *y = mouse.y;
  *buttons = mouse.buttons;
}

// Nothing changes and false is returned when neither the buttons nor the clamped position moved;
// otherwise the state is updated first, and the handler then sees the condition bits its mask
// selects.
bool MouseDriverReport(int x, int y, int buttons) {
  x = std::clamp(x, mouse.minX, mouse.maxX);
  y = std::clamp(y, mouse.minY, mouse.maxY);
  buttons &= MouseButtonLeft | MouseButtonRight | MouseButtonMiddle;
  int condition = ButtonConditions(mouse.buttons, buttons);
  if (x != mouse.x || y != mouse.y) condition |= MouseConditionMoved;
  if (condition == 0) return false;
  mouse.x = x;
  mouse.y = y;
  mouse.buttons = buttons;
  if (mouse.handler && (condition & mouse.mask)) mouse.handler(condition & mouse.mask, buttons, x, y);
  return true;
}

bool MouseDriverReportButtons(int buttons) { return MouseDriverReport(mouse.x, mouse.y, buttons); }

bool MouseDriverReportWheel(int steps) {
  // Steps are clamped to a signed byte and stored two's complement in the high byte next to the
  // buttons: -1 with Left held gives 0xFF00 | Left; the position stays where it is.
  steps = std::clamp(steps, -127, 127);
  if (steps == 0) return false;
  const int word = mouse.buttons | ((steps & 0xFF) << 8);
  if (mouse.handler && (mouse.mask & MouseConditionWheel)) mouse.handler(MouseConditionWheel, word, mouse.x, mouse.y);
  return true;
}

// ---- Joystick BIOS ----

int JoystickBiosButtons() {
  if (joystick.momentary) joystick.read = true;
  // Bits are active low: a set bit means the button is up, and a pressed button clears its bit.
  int al = kJoystickButton0Bit | kJoystickButton1Bit;  // active low: both up
  if (joystick.button0) al &= ~kJoystickButton0Bit;
  if (joystick.button1) al &= ~kJoystickButton1Bit;
  return al;
}

void JoystickBiosPosition(int* x, int* y) {
  if (joystick.momentary) joystick.read = true;
  *x = joystick.x;
  *y = joystick.y;
}

void JoystickBiosHold(int x, int y, bool button0, bool button1) {
  joystick = JoystickBiosState{std::clamp(x, 0, kJoystickRawMax), std::clamp(y, 0, kJoystickRawMax),
                               button0, button1, false, false};
}

void JoystickBiosMomentary(int x, int y, bool button0, bool button1) {
  joystick = JoystickBiosState{std::clamp(x, 0, kJoystickRawMax), std::clamp(y, 0, kJoystickRawMax),
                               button0, button1, true, false};
}

// This stays true until a momentary reading has been taken by JoystickBiosButtons or
// JoystickBiosPosition.
bool JoystickBiosPending() { return joystick.momentary && !joystick.read; }

// ---- Input source ----

void InputPump() {
  // A momentary stick reading springs back once it has been read.
  if (joystick.momentary && joystick.read) joystick = JoystickBiosState{};
  // The source runs after the spring-back, so a momentary reading it sets lasts until it is read.
  if (inputSource) inputSource();
}

void InputSetSource(std::function<void()> source) { inputSource = std::move(source); }

// The warp callback and the input source are left in place; the mouse range goes back to its
// default as well.
void InputDevicesReset() {
  keyboard = KeyboardBiosState{};
  mouse = MouseDriverState{};
  joystick = JoystickBiosState{};
}
