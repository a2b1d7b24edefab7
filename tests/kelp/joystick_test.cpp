// The joystick driven by script readings: calibration, dead zone,
// acceleration, buttons, and the ten-second wait for a missing stick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_fixture.h"
#include "kelp/joystick.h"
#include "platform/clock.h"
#include "platform/input_devices.h"

namespace {

// Texts the calibration UI was asked to show, in order, each prefixed "box " or "continue ". The
// fixture clears it before every test, and the hooks append to it without capturing anything.
std::vector<std::string> shown;

class JoystickTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    shown.clear();
    JoystickCalibrationUi ui;
    // Records the text, then runs the routine at once, so the calibration step behind each box
    // goes on inside this call with no real box.
    ui.message_box_run = [](const char* text, void (*routine)()) {
      shown.push_back(std::string("box ") + text);
      routine();
    };
    ui.query_continue = [](const char* text) { shown.push_back(std::string("continue ") + text); };
    JoystickSetCalibrationUi(ui);
  }
  void TearDown() override {
    // Empty hooks, so later tests no longer append to shown.
    JoystickSetCalibrationUi({});
    InputTest::TearDown();
  }
};

// Three readings at top left, bottom right and centre, with buttons 0, 1 and 0 as the three boxes
// ask.
constexpr const char* kCalibration = "joy -100 -100 0\njoy 100 100 1\njoy 0 0 0\n";

TEST_F(JoystickTest, CalibrationTakesThePositionsAtTheThreeButtonPresses) {
  Play(kCalibration, InputKeyboard | InputJoystick);
  EXPECT_EQ(shown, (std::vector<std::string>{"box Move Joystick to top left and press Button 0",
                                             "box Move Joystick to bottom right and press Button 1",
                                             "box Move Joystick to center and press Button 0"}));
  JoystickCalibration c = JoystickGetCalibration();
  // Each reading comes back shifted by 128: -100 becomes 28, 100 becomes 228 and 0 becomes 128, on
  // both axes.
  const int expected[] = {28, 228, 128, 28, 228, 128};
  const int got[] = {c.MinX, c.MaxX, c.CentreX, c.MinY, c.MaxY, c.CentreY};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], expected[i]) << i;
  EXPECT_EQ(InputGetDevices(), InputKeyboard | InputJoystick);
}

// All three readings are at 0, so minimum and maximum would match. The span is the divisor of each
// move (200 in the next test), so it must not be zero.
TEST_F(JoystickTest, EqualMinimumAndMaximumAreMadeOneApart) {
  Play("joy 0 0 0\njoy 0 0 1\njoy 0 0 0\n", InputJoystick);
  JoystickCalibration c = JoystickGetCalibration();
  EXPECT_EQ(c.MaxX, c.MinX + 1);
  EXPECT_EQ(c.MaxY, c.MinY + 1);
}

// The factor starts at 10 and grows by 4 with each off-centre reading. Results are cut toward
// zero. Readings of 16 or less from centre are in the dead zone.
TEST_F(JoystickTest, MovesGrowWhileTheStickStaysOffCentre) {
  Play(std::string(kCalibration) +
           "joy 50 0\n"      // 50 * 10 / 200 = 2.5: 2
           "joy 50 0\n"      // 50 * 14 / 200 = 3.5: 3
           "joy 0 -60\n"     // -60 * 18 / 200 = -5.4: -5
           "joy 16 16\n"     // inside the dead zone: nothing, and the acceleration drops back
           "joy 0 0 both\n"  // both buttons: the third event
           "joy 50 0\n"      // 2 again
           "joy -17 0\n"     // just outside the dead zone: -17 * 14 / 200 = -1.19: -1
           "joy 0 0 1\n",
       InputKeyboard | InputJoystick);
  struct Step {
    int code, x, y;
  };
  // Traced from (320, 240): +2 gives 322, +3 gives 325, -5 gives y 235, then +2 gives 327 and -1
  // gives 326. Button 1 ends with an abort.
  const Step steps[] = {{EventMoved, 322, 240}, {EventMoved, 325, 240}, {EventMoved, 325, 235},
                        {EventThird, 325, 235}, {EventMoved, 327, 235}, {EventMoved, 326, 235},
                        {EventAbort, 326, 235}};
  for (const Step& s : steps) {
    int a = 0, b = 0;
    EXPECT_EQ(EventGet(&a, &b), s.code);
    EXPECT_EQ(CursorX, s.x);
    EXPECT_EQ(CursorY, s.y);
  }
  // The last reading is centred, so the acceleration is back at its start.
  EXPECT_EQ(JoystickAcceleration(), kJoystickAccelerationStart);
}

TEST_F(JoystickTest, PollButtonReadsTheJoystick) {
  Play(std::string(kCalibration) + "joy 0 0 0\njoy 90 0\n", InputKeyboard | InputJoystick);
  // "joy 0 0 0" presses button 0. The next reading, 90 off centre with no button, is a move.
  EXPECT_EQ(EventPollButton(), EventSelect);
  EXPECT_EQ(EventPollButton(), EventMoved);
}

TEST_F(JoystickTest, AStickThatNeverPressesIsSwitchedOffAfterTenSeconds) {
  // A key waits unread, so the script is not asked for more: no button ever comes.
  Play("key x\n", InputKeyboard);
  // Reads the key line, which leaves one key waiting, so calibration finds no reading.
  InputFeed();
  uint64_t before = ClockMillis();
  InputSetDevices(InputKeyboard | InputJoystick);
  // Exactly ten seconds pass. Then the joystick is dropped and only the first box and the notice
  // were shown.
  EXPECT_EQ(ClockMillis() - before, 10000u);
  EXPECT_EQ(InputGetDevices(), InputKeyboard);
  EXPECT_EQ(shown, (std::vector<std::string>{"box Move Joystick to top left and press Button 0",
                                             "continue No joystick detected."}));
}

}  // namespace
