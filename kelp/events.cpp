// EventGet and the polling operations over keyboard, mouse and joystick.
#include "kelp/events.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kelp/cursor.h"
#include "kelp/graphics.h"
#include "kelp/hotkeys.h"
#include "kelp/joystick.h"
#include "kelp/keyboard.h"
#include "kelp/mouse.h"
#include "platform/bgi.h"
#include "platform/input_devices.h"
#include "platform/input_script.h"
#include "platform/input_source.h"

namespace {

struct EventState {
  int devices = 0;  // `InputDevices`
  bool sourceStarted = false;  // the input source is started at the first poll, when the screen is open
  void (*idleHandler)() = nullptr;
  EventFilter windowFilter = nullptr;
  WheelTurnStruct turn;           // of the event returned last
  WheelServeProc wheelServe = nullptr;
  DoubleClickProc doubleClick = nullptr;
  int lastX = 0, lastY = 0;  // where the last movement or button happened
};

EventState events;

bool DeviceOn(int flag) { return (events.devices & flag) != 0; }

// The code of the queue's buttons: left and right (or middle) 3, left 1, right 2.
int ButtonCode(int buttons) {
  switch (buttons & 3) {
    case 3: return EventThird;
    case 1: return EventSelect;
    case 2: return EventAbort;
    default: return EventNone;
  }
}

}  // namespace

const char* InputSetDevices(int flags) {
  int before = events.devices;
  events.devices = flags;
  const char* message = nullptr;
  if ((before ^ flags) & InputMouse) {
    if (flags & InputMouse) {
      message = MouseInit(MouseGetSensitivity());
    } else {
      MouseClose();
    }
  }
  if ((flags & InputJoystick) && !(before & InputJoystick)) JoystickCalibrate();
  return message;
}

int InputGetDevices() { return events.devices; }

void InputFeed() {
  if (!events.sourceStarted) {
    events.sourceStarted = true;
    std::string error;
    if (!InputSourceStart(&error)) {
      std::fprintf(stderr, "KELP_INPUT: %s\n", error.c_str());
      std::exit(kScriptBadLineStatus);
    }
  }
  InputPump();
}

void InputPumpWhenIdle() {
  if (KeyPushedBack() >= 0) return;
  if (DeviceOn(InputKeyboard) && KeyWaiting()) return;
  if (DeviceOn(InputMouse) && !MouseQueueEmpty()) return;
  // A stick reading waits to be read only while the joystick is on; with it
  // off nobody reads it, and waiting for that would stop the script for ever.
  if (DeviceOn(InputJoystick) && JoystickBiosPending()) return;
  InputFeed();
}

int EventPoll(int* a, int* b) {
  InputPumpWhenIdle();
  events.turn = WheelTurnStruct{};
  int code = EventNone;
  int x = CursorX, y = CursorY;
  if (KeyPushedBack() >= 0) {
    *a = KeyPushedBack();
    KeySetPushedBack(-1);
    return EventKey;
  }
  if (DeviceOn(InputKeyboard) && KeyWaiting()) {
    KeyTranslation t = KeyTranslate();
    code = t.Code;
    x += t.Dx;
    y += t.Dy;
  } else if (DeviceOn(InputMouse) && !MouseQueueEmpty()) {
    int buttons = 0, wheel = 0, shift = 0;
    MouseRead(&x, &y, &buttons, &wheel, &shift);
    code = ButtonCode(buttons);
    if (wheel != 0) {
      events.turn = WheelTurnStruct{wheel, x, y, shift};
      code = EventMoved;
    }
  } else if (DeviceOn(InputJoystick)) {
    int dx = 0, dy = 0, joyCode = EventNone;
    if (JoystickRead(&dx, &dy, &joyCode)) {
      code = joyCode;
      if (code == EventMoved) {
        x += dx;
        y += dy;
      }
    }
  }
  x = std::clamp(x, 0, static_cast<int>(ScreenMaxX));
  y = std::clamp(y, 0, static_cast<int>(ScreenMaxY));
  events.turn.X = x, events.turn.Y = y;
  if (code == EventNone && (x != CursorX || y != CursorY)) code = EventMoved;
  if (code == EventKey) {
    *a = KeyLast();
  } else {
    *a = x;
    *b = y;
  }
  return code;
}

int EventGet(int* a, int* b) {
  if (events.idleHandler) events.idleHandler();
  CursorShow(CursorX, CursorY);
  int code = EventNone;
  while ((code = EventPoll(a, b)) == EventNone) {
  }
  if (code == EventMoved) {
    CursorX = *a;
    CursorY = *b;
  }
  if (code != EventKey) events.lastX = *a, events.lastY = *b;
  CursorHide();
  if (events.turn.Steps != 0 && events.wheelServe) {
    // The serving may wait for input itself (a message in a redraw): the
    // turn is kept for the caller over it.
    const WheelTurnStruct turn = events.turn;
    events.wheelServe(turn);
    events.turn = turn;
  }
  if (events.windowFilter) events.windowFilter(code, CursorX, CursorY);
  if (DeviceOn(InputMouse) && code >= EventSelect && code <= EventThird) {
    bgi::delay(kEventDebounceMs);
    InputFlush();
    int x = 0, y = 0;
    if (MouseTakeDoubleClick(&x, &y) && events.doubleClick) events.doubleClick(x, y);
  }
  return code;
}

int EventWaitButton(int* x, int* y) {
  for (;;) {
    int code = EventGet(x, y);
    if (code >= EventSelect && code <= EventThird) return code;
  }
}

int EventPollButton() {
  InputPumpWhenIdle();
  // A key handed back for the next read counts as that read: left waiting,
  // it would keep every device from being read again, and a poll loop such
  // as a blinking pick would never end.
  if (const int pushed = KeyPushedBack(); pushed >= 0) {
    KeySetPushedBack(-1);
    if (pushed == KeyEnter || pushed == KeyLineFeed) return EventSelect;
    if (pushed == KeySpace) return EventAbort;
    return EventNone;
  }
  if (DeviceOn(InputMouse) && !MouseQueueEmpty()) {
    int x = 0, y = 0, buttons = 0;
    MouseRead(&x, &y, &buttons);
    // A press taken by a poll (the answer to a blinking pick) makes no
    // double click later.
    MouseTakeDoubleClick(&x, &y);
    return ButtonCode(buttons);
  }
  if (KeyWaiting()) {
    int key = KeyRead();
    if (key == 0) {
      KeyRead();
      return EventNone;
    }
    if (key == KeyEnter || key == KeyLineFeed) return EventSelect;
    if (key == KeySpace) return EventAbort;
    return EventNone;
  }
  if (DeviceOn(InputJoystick)) {
    int dx = 0, dy = 0, code = EventNone;
    if (JoystickRead(&dx, &dy, &code)) return code;
  }
  return EventNone;
}

void InputFlush() {
  if (DeviceOn(InputMouse)) MouseFlush();
  if (DeviceOn(InputKeyboard)) KeyFlush();
}

void EventPushKey(int code) { KeySetPushedBack(code); }

void EventSetIdleHandler(void (*handler)()) { events.idleHandler = handler; }

EventIdleHandler EventGetIdleHandler() { return events.idleHandler; }

void EventSetWindowFilter(EventFilter filter) { events.windowFilter = filter; }

const WheelTurnStruct& EventWheelTurn() { return events.turn; }

void EventSetWheelServe(WheelServeProc serve) { events.wheelServe = serve; }

void EventSetDoubleClick(DoubleClickProc handler) { events.doubleClick = handler; }

void EventLastPoint(int* x, int* y) {
  *x = events.lastX;
  *y = events.lastY;
}

void InputReset() {
  KeyboardReset();
  MouseReset();
  JoystickReset();
  HotKeyClearAll();
  CursorReset();
  InputDevicesReset();
  events.devices = 0;
  events.idleHandler = nullptr;
  events.windowFilter = nullptr;
  events.turn = WheelTurnStruct{};
  events.wheelServe = nullptr;
  events.doubleClick = nullptr;
}
