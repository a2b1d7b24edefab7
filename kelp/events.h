// The toolkit's event stream: the keyboard, the mouse and the joystick turned
// into one pointing position (the cursor) and five kinds of event.
// `EventGet` is the single wait point of every command loop and pop-up.
#pragma once

// What `EventGet` and the polling operations return.
enum EventCode : int {
  EventNone = 0,    // nothing (polling only)
  EventSelect = 1,  // Enter or line feed, left button, joystick button 0
  EventAbort = 2,   // Space, right button, joystick button 1
  EventThird = 3,   // Tab, both buttons or the middle one, both joystick buttons
  EventMoved = 4,   // arrows, Home, End, PgUp, PgDn, digits 1-4 and 6-9, movement
  EventKey = 5,     // any other key; its code comes back in place of x
};

// Key codes: an ordinary key is its character code 1..255; an extended key
// (the keyboard service gives 0 first) is 256 + its scan code.
enum KeyCode : int {
  KeyBackspace = 8,
  KeyTab = 9,
  KeyLineFeed = 10,
  KeyEnter = 13,
  KeyEsc = 27,
  KeySpace = 32,
  KeyExtended = 256,
  KeyF1 = 256 + 59,  // F1..F10 are 315..324
  KeyF10 = 256 + 68,
  KeyHome = 256 + 71,
  KeyUp = 256 + 72,
  KeyPgUp = 256 + 73,
  KeyLeft = 256 + 75,
  KeyRight = 256 + 77,
  KeyEnd = 256 + 79,
  KeyDown = 256 + 80,
  KeyPgDn = 256 + 81,
  KeyIns = 256 + 82,
  KeyDel = 256 + 83,
};

// Bits of `InputDevices`.
enum InputDeviceFlag : int {
  InputMouse = 1,     // the mouse
  InputJoystick = 2,  // the joystick
  InputKeyboard = 4,  // the keyboard moves the cursor and produces events
};

// Milliseconds `EventGet` waits after a button before flushing (debounce).
constexpr int kEventDebounceMs = 250;

// Sets `InputDevices`: the mouse is initialised or closed when bit 0 changes,
// the joystick calibrated when bit 1 turns on.  Returns `MouseInit`'s message
// when it gave one, else null.
const char* InputSetDevices(int flags);
// The current `InputDevices`.
int InputGetDevices();

// Waits for the next event: (x or key, y) in a and b.
int EventGet(int* a, int* b);
// Calls `EventGet` until it gives select, abort or the third button.
int EventWaitButton(int* x, int* y);
// One poll without the cursor: the buttons of the oldest mouse event, a
// waiting key (Enter or line feed 1, Space 2, any other key consumed: 0), or
// a joystick reading.  0..4; the position is discarded.
int EventPollButton();
// One pass over the devices; 0 when nothing happened.  Does not wait.
int EventPoll(int* a, int* b);
// Drops queued mouse events (mouse on) and typed keys (keyboard on).
void InputFlush();
// The next event is key `code` (event 5), before any device is polled.
void EventPushKey(int code);
// A routine `EventGet` calls before it waits (null: none).
void EventSetIdleHandler(void (*handler)());
// The routine set, or null.
using EventIdleHandler = void (*)();
EventIdleHandler EventGetIdleHandler();

// The window manager's filter, handed (event, CursorX, CursorY) after every
// event; its answer (handled or not) does not stop the event from being returned.
using EventFilter = bool (*)(int event, int x, int y);
void EventSetWindowFilter(EventFilter filter);

// A turn of the mouse wheel.  It comes back from EventGet as a movement of
// the cursor to where the pointer is (event 4, also when the cursor is
// there already); a list shown asks for the turn to scroll itself.
struct WheelTurnStruct {
  int Steps = 0;     // notches, positive away from the user; 0: no turn
  int X = 0, Y = 0;  // the pointer, screen pixels
  int Shift = 0;     // shift keys held (ShiftFlag bits of platform/input_devices.h)
};
// The turn that came with the event EventGet (or EventPoll) last returned.
const WheelTurnStruct& EventWheelTurn();
// What EventGet does with a turn, with the cursor put away, before it
// returns it (kelp/wheel.h serves it); null: nothing.
using WheelServeProc = void (*)(const WheelTurnStruct& turn);
void EventSetWheelServe(WheelServeProc serve);

// What EventGet calls after a button's event when the mouse made a double
// click with it (or in the debounce after it), with the place of the
// second press; null: double clicks are plain clicks.
using DoubleClickProc = void (*)(int x, int y);
void EventSetDoubleClick(DoubleClickProc handler);

// Where the last movement or button that EventGet returned happened
// (a key leaves it), screen pixels.
void EventLastPoint(int* x, int* y);

// Every input module back to its start state: devices off and forgotten,
// queues empty, no hot keys, handlers or filter, the cursor stack at entry 0.
void InputReset();

// Asks the input source for more (the first call starts it: the script that
// KELP_INPUT names, or the window's events).
void InputFeed();
// Asks the input source for more when every device that is on is empty, so
// that a script is fed one event at a time.
void InputPumpWhenIdle();
