// The mouse queue: its encoding, the full and overflow flags, and the set-up
// handed to the driver.
#include "kelp/mouse.h"

#include <gtest/gtest.h>

#include "input_fixture.h"
#include "platform/input_devices.h"

namespace {

TEST(MouseQueue, EachWordHoldsACoordinateAndOneButton) {
  struct Case {
    int x, y, buttons;
    int16_t wordX, wordY;
  };
  // Each word is its coordinate plus one, negative while its button is up, so a zero coordinate
  // still carries the button's state: 5, 7 with buttons 1 gives X = 6 and Y = -8, the left button
  // on bit 0 and the right on bit 1.
  const Case cases[] = {
      {5, 7, 0, -6, -8}, {5, 7, 1, 6, -8}, {5, 7, 2, -6, 8}, {5, 7, 3, 6, 8}, {0, 0, 0, -1, -1}, {999, 0, 3, 1000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " buttons " + std::to_string(c.buttons));
    MouseEventEntry e = MouseEncode(c.x, c.y, c.buttons);
    EXPECT_EQ(e.X, c.wordX);
    EXPECT_EQ(e.Y, c.wordY);
    int x = -1, y = -1, buttons = -1;
    MouseDecode(e, &x, &y, &buttons);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(buttons, c.buttons);
  }
}

TEST(MouseQueue, MiddleButtonCountsAsBoth) {
  MouseReset();
  // The middle button alone and middle with left both read back as buttons 3, so the middle button
  // sets both bits.
  MouseEventHandler(MouseConditionMiddlePressed, MouseButtonMiddle, 1, 2);
  MouseEventHandler(MouseConditionMiddlePressed, MouseButtonLeft | MouseButtonMiddle, 1, 2);
  for (int i = 0; i < 2; ++i) {
    int x = 0, y = 0, buttons = 0;
    MouseRead(&x, &y, &buttons);
    EXPECT_EQ(buttons, 3);
  }
}

TEST(MouseQueue, AFullQueueDropsEventsAndSaysSoUntilFlushed) {
  MouseReset();
  // Each event's x is its index, so the reads below show that the oldest event comes out first.
  for (int i = 0; i < kMouseQueueSize; ++i) MouseEventHandler(MouseConditionMoved, 0, i, 0);
  EXPECT_TRUE(MouseQueueFull());
  EXPECT_FALSE(MouseQueueOverflow());
  MouseEventHandler(MouseConditionMoved, 0, 999, 0);  // dropped
  EXPECT_TRUE(MouseQueueOverflow());

  int x = 0, y = 0, buttons = 0;
  EXPECT_TRUE(MouseRead(&x, &y, &buttons));  // the overflow flag comes back with every read
  EXPECT_EQ(x, 0);                           // the oldest first
  EXPECT_FALSE(MouseQueueFull());
  for (int i = 1; i < kMouseQueueSize; ++i) {
    MouseRead(&x, &y, &buttons);
    EXPECT_EQ(x, i);
  }
  EXPECT_TRUE(MouseQueueEmpty());
  MouseEventHandler(MouseConditionMoved, 0, 1, 1);
  // The event queued just above is discarded, and the overflow flag, which reads did not clear, is
  // reset too.
  MouseFlush();
  EXPECT_TRUE(MouseQueueEmpty());
  EXPECT_FALSE(MouseQueueOverflow());
}

TEST_F(InputTest, MouseInitHandsRangeAndSensitivityToTheDriver) {
  MouseSetSensitivity(32);
  MouseSetRange(kMouseRangeUserDriver);
  ASSERT_EQ(InputSetDevices(InputMouse), nullptr);
  EXPECT_EQ(MouseDriverSensitivityX(), 32);
  // Reporting 5000 on both axes reads back as kMouseRangeUserDriver, so the range set before
  // InputSetDevices reaches the driver and bounds the pointer.
  MouseDriverReport(5000, 5000, 0);  // the driver holds the pointer in its range
  int x = 0, y = 0, buttons = 0;
  MouseRead(&x, &y, &buttons);
  EXPECT_EQ(x, kMouseRangeUserDriver);
  EXPECT_EQ(y, kMouseRangeUserDriver);
}

TEST_F(InputTest, SuspendSwitchesTheDevicesOffAndResumeBringsThemBack) {
  InputSetDevices(InputKeyboard | InputMouse);
  // Suspending clears the device set and the mouse; resuming brings back the same set, so the set
  // is kept across the pair.
  KelpSuspend();
  EXPECT_EQ(InputGetDevices(), 0);
  EXPECT_FALSE(MouseIsInitialized());
  KelpResume();
  EXPECT_EQ(InputGetDevices(), InputKeyboard | InputMouse);
  EXPECT_TRUE(MouseIsInitialized());
}

}  // namespace
