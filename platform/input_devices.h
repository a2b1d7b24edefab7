// Our stand-ins for the keyboard BIOS, the mouse driver and the joystick BIOS.
//
// The toolkit reads its devices through these, as it would through the PC's
// services.  They are fed by an input source: the SDL2 window's events or the
// lines of an input script.  A source is asked for more input only when the
// toolkit polls and finds every device empty (`InputPump`), so input that was
// not yet fed can never be flushed away.
#pragma once

#include <cstdint>
#include <functional>

// ---- Keyboard BIOS ----

// One keystroke as the BIOS buffer keeps it.
struct BiosKey {
  uint8_t Ascii;  // the character; 0 for an extended key, 0xE0 for a key of the grey cursor block
  uint8_t Scan;   // the PC scan code
};

// PC scan codes of the keys the toolkit and the input sources name.
enum ScanCode : uint8_t {
  ScanEsc = 1,
  ScanBackspace = 14,
  ScanTab = 15,
  ScanEnter = 28,
  ScanSpace = 57,
  ScanF1 = 59,  // F1..F10 are 59..68
  ScanF10 = 68,
  ScanHome = 71,
  ScanUp = 72,
  ScanPgUp = 73,
  ScanLeft = 75,
  ScanRight = 77,
  ScanEnd = 79,
  ScanDown = 80,
  ScanPgDn = 81,
  ScanIns = 82,
  ScanDel = 83,
  ScanF11 = 0x85,  // only the extended keyboard service reports these two
  ScanF12 = 0x86,
};

// Keystrokes the buffer holds before it drops further ones.
constexpr int kKeyboardBufferSize = 64;

// The keystroke of a toolkit key code (1..255 a character, with the scan code
// of the keys that have one of their own; 256 + scan code an extended key).
BiosKey BiosKeyOfCode(int code);
// Appends a keystroke (the keyboard interrupt); dropped when the buffer is full.
void KeyboardBiosPut(BiosKey key);
// True when a keystroke waits in the buffer.
bool KeyboardBiosWaiting();
// The oldest keystroke without taking it; false when none waits.
bool KeyboardBiosPeek(BiosKey* key);
// Takes the oldest keystroke; {0, 0} when none waits.
BiosKey KeyboardBiosRead();
// Drops every waiting keystroke.
void KeyboardBiosClear();

// The shift state the BIOS keeps beside the buffer (its data area's shift
// flags): which of Shift, Ctrl and Alt are held now.
enum ShiftFlag : int {
  ShiftFlagRightShift = 0x01,
  ShiftFlagLeftShift = 0x02,
  ShiftFlagCtrl = 0x04,
  ShiftFlagAlt = 0x08,
};
int KeyboardBiosShiftFlags();
// The hardware side: the keys held now.
void KeyboardBiosSetShiftFlags(int flags);

// ---- Mouse driver ----

// Condition bits the driver hands to the event handler (and its call mask).
enum MouseCondition : int {
  MouseConditionMoved = 0x01,
  MouseConditionLeftPressed = 0x02,
  MouseConditionLeftReleased = 0x04,
  MouseConditionRightPressed = 0x08,
  MouseConditionRightReleased = 0x10,
  MouseConditionMiddlePressed = 0x20,
  MouseConditionMiddleReleased = 0x40,
  // The wheel turned: a mouse the PC's driver never knew, reported the way
  // the wheel extensions of later drivers did, its notches in the high byte
  // of the button word (see MouseWheelOfButtons).
  MouseConditionWheel = 0x80,
};

// The notches of a wheel event in the button word the handler gets: a
// signed byte in bits 8..15, positive away from the user.
constexpr int MouseWheelOfButtons(int buttons) { return static_cast<signed char>((buttons >> 8) & 0xFF); }

// Button bits of the driver's button state.
enum MouseButtonBit : int {
  MouseButtonLeft = 1,
  MouseButtonRight = 2,
  MouseButtonMiddle = 4,
};

// The event handler the driver calls (condition, buttons, x, y).
using MouseDriverHandler = void (*)(int condition, int buttons, int x, int y);

// Service 0: position to the centre of the range, buttons up, no handler.
void MouseDriverReset();
// Services 7 and 8: the range of x and of y positions.
void MouseDriverSetRangeX(int min, int max);
void MouseDriverSetRangeY(int min, int max);
// Service 0x0F: mickeys per 8 pixels.  Kept for the record: our sources report
// absolute positions, so there are no mickeys to scale.
void MouseDriverSetSensitivity(int x, int y);
int MouseDriverSensitivityX();
// Service 0x0C: the handler and the conditions it is called for (mask 0: none).
void MouseDriverSetHandler(int mask, MouseDriverHandler handler);
// Service 4: moves the driver's position (clamped to the range); no event.
// The pointer the user moves is moved there too (see MouseDriverSetWarp).
void MouseDriverSetPosition(int x, int y);
// The hardware side of service 4: `warp` moves the window system's pointer
// to the position the program set, so that the user's next movement starts
// from the cursor the user sees, not from where the pointer was left.
// Null (the default, and headless): nothing moves.
void MouseDriverSetWarp(void (*warp)(int x, int y));
// Service 3: the position and the button bits.
void MouseDriverGetState(int* x, int* y, int* buttons);
// The hardware side: the mouse is now at (x, y) (clamped to the range) with
// these buttons.  Works out the condition and calls the handler when its mask
// asks for it.  Returns false when nothing changed.
bool MouseDriverReport(int x, int y, int buttons);
// The hardware side of a button pressed or released without moving the mouse:
// it happens where the driver's position is, also when the program has put
// the position elsewhere since the last movement (service 4), as the user
// sees the cursor there.  Returns false when no button changed.
bool MouseDriverReportButtons(int buttons);
// The hardware side of the wheel: `steps` notches (positive away from the
// user, at most 127 either way) where the driver's position is.  Calls the
// handler when its mask asks for wheel events; false when nothing turned.
bool MouseDriverReportWheel(int steps);

// ---- Joystick BIOS ----

// Raw counts of the emulated stick: 0 .. kJoystickRawMax, centre kJoystickRawCentre.
constexpr int kJoystickRawMax = 255;
constexpr int kJoystickRawCentre = 128;

// Button byte of the BIOS read (AL): bit 4 button 0, bit 5 button 1, active low.
constexpr int kJoystickButton0Bit = 0x10;
constexpr int kJoystickButton1Bit = 0x20;

// Service 0x84 with DX = 0: the button byte.
int JoystickBiosButtons();
// Service 0x84 with DX = 1: the raw position.
void JoystickBiosPosition(int* x, int* y);
// A stick that stays where it is put (the window's joystick).
void JoystickBiosHold(int x, int y, bool button0, bool button1);
// A momentary reading (a script line): holds until the next `InputPump` after it was read.
void JoystickBiosMomentary(int x, int y, bool button0, bool button1);
// True while a momentary reading waits to be read.
bool JoystickBiosPending();

// ---- Input source ----

// Asks the source for more input; called when the toolkit polls and every
// device is empty.  Without a source nothing ever arrives.
void InputPump();
// Installs the source (an empty function removes it).
void InputSetSource(std::function<void()> source);
// Puts every device back to its start state (buffer empty, driver reset, stick centred).
void InputDevicesReset();
