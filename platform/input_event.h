// What the display backend hands to the input layer: pointer, button and
// key events in screen pixels and the toolkit's key codes.
#pragma once

struct InputEvent {
  enum class Kind { kPointerMove, kButtonDown, kButtonUp, kKey, kQuit, kWheel };
  Kind kind = Kind::kPointerMove;
  int x = 0, y = 0;  // framebuffer pixels (pointer, button and wheel events); wheel: -1 where unknown
  int button = 0;    // 0 left, 1 right, 2 middle
  int key = 0;       // ASCII 1..255, or 256 plus the PC scan code for extended keys
  int steps = 0;     // wheel: notches turned, positive away from the user
  int shift = 0;     // wheel: the shift keys held (ShiftFlag bits of input_devices.h)
};

// Extended keys: 256 plus the PC scan code.
enum ExtendedKey : int {
  kKeyF1 = 256 + 59,
  kKeyF10 = 256 + 68,
  kKeyHome = 256 + 71,
  kKeyUp = 256 + 72,
  kKeyPgUp = 256 + 73,
  kKeyLeft = 256 + 75,
  kKeyRight = 256 + 77,
  kKeyEnd = 256 + 79,
  kKeyDown = 256 + 80,
  kKeyPgDn = 256 + 81,
  kKeyIns = 256 + 82,
  kKeyDel = 256 + 83,
  kKeyF11 = 256 + 0x85,  // only the extended keyboard service reports F11 and F12
  kKeyF12 = 256 + 0x86,
};

// Joystick state as the window backend last saw it.
struct JoystickState {
  bool present = false;
  int x = 0, y = 0;       // axis positions, -32768..32767
  unsigned buttons = 0;   // bit 0: button 0, bit 1: button 1
};
