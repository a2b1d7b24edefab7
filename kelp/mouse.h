// The mouse: the driver's event handler fills a queue of 256 events, which
// `EventPoll` empties.
#pragma once

#include <cstdint>

constexpr int kMouseQueueSize = 256;
// The toolkit's own sensitivity (mickeys per 8 pixels) until one is set.
constexpr int kMouseDefaultSensitivity = 16;
// Ranges `GraphInit` sets: the BGI drivers, and a user-installed driver.
constexpr int kMouseRangeBgi = 1000;
constexpr int kMouseRangeUserDriver = 4000;

// One queued event.  Each word holds a coordinate and one button: x is
// stored as x + 1 when the left button is down and -(x + 1) when it is up; y
// likewise with the right button.
// A wheel event keeps its notches and the shift keys held with it beside
// the two words (both 0 for every other event).
struct MouseEventEntry {
  int16_t X;
  int16_t Y;
  int8_t Wheel = 0;   // notches, positive away from the user
  uint8_t Shift = 0;  // the keyboard's shift flags when the wheel turned
};

constexpr const char* kMouseAlreadyInitialized = "MouseInit: Mouse already initialized, ignored.";
constexpr const char* kMouseRangeMissing = "MouseInit: Mouse range was not initialized by graphic driver.";

// Installs the event handler; null, or one of the two messages above.
const char* MouseInit(int sensitivity);
// Removes the event handler (when initialised).
void MouseClose();
// Waits for an event and takes the oldest: position and buttons (1 left, 2
// right, 3 both), and its wheel notches and shift flags when asked for.
// Returns the overflow flag.
bool MouseRead(int* x, int* y, int* buttons, int* wheel = nullptr, int* shift = nullptr);
// Empties the queue and clears the full and overflow flags.
void MouseFlush();
// Moves the driver's position, so that it follows the cursor when the
// keyboard or joystick moved it.
void MouseSetPosition(int x, int y);
// The driver's range of positions, both axes (set by `GraphInit`).
void MouseSetRange(int n);
// "MouseSensitivity": handed to the driver by `MouseInit`.
void MouseSetSensitivity(int n);
int MouseGetSensitivity();
bool MouseIsInitialized();
// True when no event is queued.
bool MouseQueueEmpty();
bool MouseQueueFull();
bool MouseQueueOverflow();

// The queue entry for a position and buttons (1 left, 2 right, 3 both), and back.
MouseEventEntry MouseEncode(int x, int y, int buttons);
void MouseDecode(MouseEventEntry entry, int* x, int* y, int* buttons);

// The driver's event handler (condition, buttons, x, y).
void MouseEventHandler(int condition, int buttons, int x, int y);

// A double click: two presses of the left button alone within this many
// milliseconds, the second at most this many pixels from the first.
constexpr int kDoubleClickMs = 400;
constexpr int kDoubleClickSlack = 2;
// True once after the handler saw a double click, with the second press's
// place; emptying the queue does not forget it.
bool MouseTakeDoubleClick(int* x, int* y);

// Back to the start state: not initialised, no range, queue empty.
void MouseReset();
