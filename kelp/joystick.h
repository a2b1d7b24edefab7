// The joystick: raw readings turned into moves with a dead zone and an
// acceleration that grows while the stick stays off centre.
#pragma once

// Raw distance from the centre within which the stick counts as centred.
constexpr int kJoystickDeadZone = 16;
// The acceleration factor at rest, and what each moving reading adds.
constexpr int kJoystickAccelerationStart = 10;
constexpr int kJoystickAccelerationStep = 4;
// Calibration waits: polls of the buttons, this many milliseconds apart.
constexpr int kJoystickCalibrationPolls = 1000;
constexpr int kJoystickCalibrationPollMs = 10;

constexpr const char* kJoystickTopLeftText = "Move Joystick to top left and press Button 0";
constexpr const char* kJoystickBottomRightText = "Move Joystick to bottom right and press Button 1";
constexpr const char* kJoystickCentreText = "Move Joystick to center and press Button 0";
constexpr const char* kJoystickMissingText = "No joystick detected.";

// Calibration values in raw counts.
struct JoystickCalibration {
  int MinX, MaxX, CentreX;
  int MinY, MaxY, CentreY;
};

// One reading: a button (code 1, 2 or 3) or a move off centre (code 4 with
// dx, dy).  False when the stick rests with no button pressed.
bool JoystickRead(int* dx, int* dy, int* code);
// Asks the user for the three calibration positions.  False when a wait ran
// out: the joystick is then switched off and the user told.
bool JoystickCalibrate();

JoystickCalibration JoystickGetCalibration();
void JoystickSetCalibration(const JoystickCalibration& c);
int JoystickAcceleration();

// How the calibration talks to the user (the queries connect it): a message
// box that runs a routine while it is shown (frame colour 2, back colour 4,
// text colour 5, frame width 8, arrow cursor), and a message to acknowledge
// (colours 2, 4, 5, 7, frame width 8).  Unset, nothing is shown.
struct JoystickCalibrationUi {
  void (*message_box_run)(const char* text, void (*routine)()) = nullptr;
  void (*query_continue)(const char* text) = nullptr;
};
void JoystickSetCalibrationUi(JoystickCalibrationUi ui);

// Back to the start state: the emulated stick's range, acceleration at rest.
void JoystickReset();
