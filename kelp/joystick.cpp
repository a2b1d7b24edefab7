// Joystick reading and calibration.
#include "kelp/joystick.h"

#include <cstdlib>

#include "kelp/events.h"
#include "platform/bgi.h"
#include "platform/input_devices.h"

namespace {

// The acceleration stops growing here, so that a stick held off centre for a
// long time cannot overflow the factor and turn the movement round.
constexpr int kJoystickAccelerationMax = 32767;

// All joystick state lives in this one record. waitSucceeded carries a wait's outcome from
// WaitForButton to CalibrationStep, because the wait routine is passed as a plain void function
// pointer and cannot return it.
struct JoystickState {
  JoystickCalibration calibration{0, kJoystickRawMax, kJoystickRawCentre, 0, kJoystickRawMax, kJoystickRawCentre};
  int acceleration = kJoystickAccelerationStart;
  JoystickCalibrationUi ui;
  bool waitSucceeded = false;  // result of the last calibration wait
};

JoystickState joystick;

// Zero inside the dead zone; otherwise the offset from the centre, scaled by the current
// acceleration and divided by the calibrated span, truncated toward zero. Example: raw 150, centre
// 100, span 200, acceleration 10 gives 50 * 10 / 200 = 2.5, so 2. A zero span is taken as 1.
int AxisDelta(int raw, int centre, int min, int max) {
  if (std::abs(raw - centre) <= kJoystickDeadZone) return 0;
  int span = max - min;
  if (span == 0) span = 1;
  return static_cast<int>(static_cast<double>(raw - centre) * joystick.acceleration / span);
}

// Polls the buttons until `bit` reads low (pressed) or the wait runs out.
void WaitForButton(int bit) {
  // Cleared first so that a wait that runs out reports failure.
  joystick.waitSucceeded = false;
  for (int i = 0; i < kJoystickCalibrationPolls; ++i) {
    InputPumpWhenIdle();
    if ((JoystickBiosButtons() & bit) == 0) {
      joystick.waitSucceeded = true;
      return;
    }
    // 1000 polls 10 ms apart: about ten seconds of waiting before giving up, plus the time each
    // poll takes.
    bgi::delay(kJoystickCalibrationPollMs);
  }
}

// Argument-free wrappers, because message_box_run only accepts a void(*)() routine.
void WaitForButton0() { WaitForButton(kJoystickButton0Bit); }
void WaitForButton1() { WaitForButton(kJoystickButton1Bit); }

// Shows `text` while waiting for the button; the stick's position afterwards.
bool CalibrationStep(const char* text, void (*wait)(), int* x, int* y) {
  // Without a message box the wait still runs, just with no text shown.
  if (joystick.ui.message_box_run) {
    joystick.ui.message_box_run(text, wait);
  } else {
    wait();
  }
  // The position is read only after a press; a timeout leaves *x and *y untouched.
  if (!joystick.waitSucceeded) return false;
  JoystickBiosPosition(x, y);
  return true;
}

}  // namespace

// Buttons win over movement. Both pressed gives EventThird, button 0 alone EventSelect, button 1
// alone EventAbort; any press resets the acceleration.
bool JoystickRead(int* dx, int* dy, int* code) {
  int al = JoystickBiosButtons();
  bool b0 = (al & kJoystickButton0Bit) == 0, b1 = (al & kJoystickButton1Bit) == 0;
  if (b0 || b1) {
    *code = (b0 && b1) ? EventThird : b0 ? EventSelect : EventAbort;
    joystick.acceleration = kJoystickAccelerationStart;
    return true;
  }
  int x = 0, y = 0;
  JoystickBiosPosition(&x, &y);
  const JoystickCalibration& c = joystick.calibration;
  int mx = AxisDelta(x, c.CentreX, c.MinX, c.MaxX);
  int my = AxisDelta(y, c.CentreY, c.MinY, c.MaxY);
  if (mx != 0 || my != 0) {
    *dx = mx;
    *dy = my;
    *code = EventMoved;
    // Growth stops before passing kJoystickAccelerationMax, so the factor can never overflow.
    if (joystick.acceleration <= kJoystickAccelerationMax - kJoystickAccelerationStep) {
      joystick.acceleration += kJoystickAccelerationStep;
    }
    return true;
  }
  // A centred stick resets the acceleration, so the next move starts slow again.
  joystick.acceleration = kJoystickAccelerationStart;
  return false;
}

bool JoystickCalibrate() {
  // Works on a copy: a calibration that fails keeps the old values.
  JoystickCalibration c = joystick.calibration;
  // The && chain stops at the first step whose wait runs out.
  bool ok = CalibrationStep(kJoystickTopLeftText, WaitForButton0, &c.MinX, &c.MinY) &&
            CalibrationStep(kJoystickBottomRightText, WaitForButton1, &c.MaxX, &c.MaxY) &&
            CalibrationStep(kJoystickCentreText, WaitForButton0, &c.CentreX, &c.CentreY);
  if (!ok) {
    // On failure the joystick is removed from the active input devices.
    InputSetDevices(InputGetDevices() & ~InputJoystick);
    if (joystick.ui.query_continue) joystick.ui.query_continue(kJoystickMissingText);
    return false;
  }
  // Equal ends would give a zero span, so max is pushed up by one.
  if (c.MinX == c.MaxX) ++c.MaxX;
  if (c.MinY == c.MaxY) ++c.MaxY;
  joystick.calibration = c;
  return true;
}

JoystickCalibration JoystickGetCalibration() { return joystick.calibration; }
void JoystickSetCalibration(const JoystickCalibration& c) { joystick.calibration = c; }
int JoystickAcceleration() { return joystick.acceleration; }
void JoystickSetCalibrationUi(JoystickCalibrationUi ui) { joystick.ui = ui; }

// The UI hooks are kept across the reset; everything else returns to its defaults.
void JoystickReset() {
  JoystickCalibrationUi ui = joystick.ui;
  joystick = JoystickState{};
  joystick.ui = ui;
}
