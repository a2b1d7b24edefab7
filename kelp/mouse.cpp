// Mouse set-up, the event handler and its queue.
#include "kelp/mouse.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "kelp/events.h"
#include "platform/clock.h"
#include "platform/input_devices.h"

namespace {

// Conditions the handler asks the driver for: movement, the three presses
// and the wheel.
constexpr int kMouseHandlerMask = MouseConditionMoved | MouseConditionLeftPressed | MouseConditionRightPressed |
                                  MouseConditionMiddlePressed | MouseConditionWheel;
// Buttons as the queue keeps them: the middle one (4) counts as both (3).
constexpr int kMouseBothButtons = 3;

// The queue is a ring of kMouseQueueSize entries: the handler writes at writeIndex and MouseRead
// takes from readIndex. Equal indices mean empty unless `full` is set, so all 256 slots can be
// used.
struct MouseState {
  MouseEventEntry queue[kMouseQueueSize];
  int writeIndex = 0;
  int readIndex = 0;
  bool full = false;
  bool overflow = false;
  int rangeX = 0, rangeY = 0;
  int sensitivity = kMouseDefaultSensitivity;
  bool initialized = false;
  // MouseInit sets this to 0, and with 0 no event is skipped.
  int thinThreshold = 0;  // events without buttons are queued only every this many
  int thinCounter = 0;
  // The last press of the left button alone (none while pressAt is -1),
  // and a double click not taken yet.
  int64_t pressAt = -1;
  int pressX = 0, pressY = 0;
  bool doubleClick = false;
  int doubleX = 0, doubleY = 0;
};


MouseState mouse;

// Counts presses of the left button alone (the driver reports presses,
// not releases): the second within the time and place of the first makes
// a double click, and a third starts afresh.
void NotePress(int condition, int buttons, int x, int y) {
  // Any press condition other than the left one, or any button state other than exactly 1, forgets
  // the pending press, so a right click between two left ones breaks the double click.
  constexpr int kPresses = MouseConditionLeftPressed | MouseConditionRightPressed | MouseConditionMiddlePressed;
  if ((condition & kPresses) == 0) return;
  if (condition & kPresses & ~MouseConditionLeftPressed || buttons != 1) {
    mouse.pressAt = -1;
    return;
  }
  const int64_t now = static_cast<int64_t>(ClockMillis());
  // Example: a press at 1000 ms at (50,50), then one at 1350 ms at (51,52), makes a double click.
  // pressAt goes back to -1, so the third press only starts a new pair.
  if (mouse.pressAt >= 0 && now - mouse.pressAt <= kDoubleClickMs && std::abs(x - mouse.pressX) <= kDoubleClickSlack &&
      std::abs(y - mouse.pressY) <= kDoubleClickSlack) {
    mouse.doubleClick = true;
    mouse.doubleX = x, mouse.doubleY = y;
    mouse.pressAt = -1;
    return;
  }
  mouse.pressAt = now, mouse.pressX = x, mouse.pressY = y;
}

}  // namespace

// The +1 keeps the sign meaningful at coordinate 0: x 0 with the left button down is stored as 1,
// and with it up as -1. MouseDecode undoes this with abs and -1.
MouseEventEntry MouseEncode(int x, int y, int buttons) {
  int16_t ex = static_cast<int16_t>(x + 1), ey = static_cast<int16_t>(y + 1);
  return {static_cast<int16_t>((buttons & 1) ? ex : -ex), static_cast<int16_t>((buttons & 2) ? ey : -ey)};
}

void MouseDecode(MouseEventEntry entry, int* x, int* y, int* buttons) {
  *x = std::abs(entry.X) - 1;
  *y = std::abs(entry.Y) - 1;
  *buttons = (entry.X > 0 ? 1 : 0) | (entry.Y > 0 ? 2 : 0);
}

void MouseEventHandler(int condition, int buttons, int x, int y) {
  // The wheel's notches are taken from the full button word before its low byte is kept. Wheel
  // events skip the press counting.
  const int wheel = (condition & MouseConditionWheel) ? MouseWheelOfButtons(buttons) : 0;
  buttons &= 0xFF;
  if (wheel == 0) NotePress(condition, buttons, x, y);
  ++mouse.thinCounter;
  // Events with no buttons and no wheel are dropped until the counter reaches thinThreshold.
  // Events with buttons or a wheel turn always pass and restart the count.
  if (buttons == 0 && wheel == 0 && mouse.thinCounter < mouse.thinThreshold) return;
  mouse.thinCounter = 0;
  // A full queue drops the new event and only records the overflow.
  if (mouse.full) {
    mouse.overflow = true;
    return;
  }
  // Any button value above 3, such as the middle button's 4, is stored as both buttons.
  if (buttons > kMouseBothButtons) buttons = kMouseBothButtons;
  MouseEventEntry entry = MouseEncode(x, y, buttons);
  entry.Wheel = static_cast<int8_t>(wheel);
  if (wheel != 0) entry.Shift = static_cast<uint8_t>(KeyboardBiosShiftFlags());
  mouse.queue[mouse.writeIndex] = entry;
  mouse.writeIndex = (mouse.writeIndex + 1) % kMouseQueueSize;
  if (mouse.writeIndex == mouse.readIndex) mouse.full = true;
}

// MouseSetRange must have been called first. The queue and its flags are emptied before the driver
// is reset and given its range, sensitivity and handler.
const char* MouseInit(int sensitivity) {
  if (mouse.initialized) return kMouseAlreadyInitialized;
  if (mouse.rangeX == 0 || mouse.rangeY == 0) return kMouseRangeMissing;
  mouse.thinThreshold = 0;
  mouse.thinCounter = 0;
  mouse.writeIndex = mouse.readIndex = 0;
  mouse.full = mouse.overflow = false;
  MouseDriverReset();
  MouseDriverSetRangeX(0, mouse.rangeX);
  MouseDriverSetRangeY(0, mouse.rangeY);
  MouseDriverSetSensitivity(sensitivity, sensitivity);
  MouseDriverSetHandler(kMouseHandlerMask, MouseEventHandler);
  mouse.initialized = true;
  return nullptr;
}

void MouseClose() {
  if (!mouse.initialized) return;
  MouseDriverSetHandler(0, nullptr);
  mouse.initialized = false;
}

// Blocks, feeding input until the handler has queued an event.
bool MouseRead(int* x, int* y, int* buttons, int* wheel, int* shift) {
  while (MouseQueueEmpty()) InputFeed();
  const MouseEventEntry& entry = mouse.queue[mouse.readIndex];
  MouseDecode(entry, x, y, buttons);
  if (wheel) *wheel = entry.Wheel;
  if (shift) *shift = entry.Shift;
  // Equal indices on a non-empty queue mean it was full. Taking one entry frees a slot. The
  // overflow flag stays set until MouseFlush.
  if (mouse.readIndex == mouse.writeIndex) mouse.full = false;
  mouse.readIndex = (mouse.readIndex + 1) % kMouseQueueSize;
  return mouse.overflow;
}

// The pending double click survives this.
void MouseFlush() {
  mouse.writeIndex = mouse.readIndex;
  mouse.overflow = false;
  mouse.full = false;
}

void MouseSetPosition(int x, int y) { MouseDriverSetPosition(x, y); }

void MouseSetRange(int n) { mouse.rangeX = mouse.rangeY = n; }
void MouseSetSensitivity(int n) { mouse.sensitivity = n; }
int MouseGetSensitivity() { return mouse.sensitivity; }
bool MouseIsInitialized() { return mouse.initialized; }
bool MouseQueueEmpty() { return mouse.readIndex == mouse.writeIndex && !mouse.full; }
bool MouseQueueFull() { return mouse.full; }
bool MouseQueueOverflow() { return mouse.overflow; }

// Each double click is reported once, since taking it clears the flag.
bool MouseTakeDoubleClick(int* x, int* y) {
  if (!mouse.doubleClick) return false;
  mouse.doubleClick = false;
  *x = mouse.doubleX, *y = mouse.doubleY;
  return true;
}

// The handler is removed before the state is wiped, so the driver never writes into the state
// while it is being reset.
void MouseReset() {
  MouseClose();
  mouse = MouseState{};
}
