// Which display the environment chooses.
#include "platform/display.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/clock.h"

namespace {

// A null value unsets the variable, so a case can tell an absent variable from an empty one.
void SetOrUnset(const char* name, const char* value) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

// The factor is the largest whole number that fits 640x480 into the usable area less the title
// bar, and the screen is that area divided by it: 3840x2160 fits 6 across but only 4 down, giving
// 960 wide. The factor never drops below 1, and the height never below 480.
TEST(FillingScreen, TheFactorOfTheVgaScreenAndTheDesktopFilled) {
  struct Case {
    int usable_w, usable_h, width, height, factor;
  };
  // A title bar's kWindowTitleBarAllowance pixels are left above the screen.
  const Case cases[] = {
      {1920, 1080, 960, 520, 2},
      {1280, 1024, 640, 492, 2},
      {1920, 1040, 960, 500, 2},   // a panel took 40 rows
      {2560, 1440, 1280, 700, 2},
      {3840, 2160, 960, 530, 4},
      {1024, 768, 1024, 728, 1},
      {800, 600, 800, 560, 1},
      {640, 400, 640, 480, 1},     // smaller than the VGA screen: never below it
  };
  for (const Case& c : cases) {
    const FillingScreen s = FillingScreenFor(c.usable_w, c.usable_h, 640, 480);
    EXPECT_EQ(s.factor, c.factor) << c.usable_w << "x" << c.usable_h;
    EXPECT_EQ(s.width, c.width) << c.usable_w << "x" << c.usable_h;
    EXPECT_EQ(s.height, c.height) << c.usable_w << "x" << c.usable_h;
  }
}

TEST(FillingScreen, NoneWithoutAWindow) {
  setenv("KELP_DISPLAY", "headless", 1);
  FillingScreen s;
  // The headless display has no desktop, so there is no screen to fill.
  EXPECT_FALSE(DisplayFillingScreen(640, 480, &s));
  unsetenv("KELP_DISPLAY");
}

TEST(DisplayKind, ChosenByTheEnvironment) {
  struct Case {
    const char *kelp_display, *display, *wayland, *input;
    DisplayKind expected;
  };
  // A non-empty KELP_DISPLAY decides alone; otherwise DISPLAY or WAYLAND_DISPLAY gives a window;
  // otherwise an input script gives the headless screen; with nothing set there is no display.
  const Case cases[] = {
      {"window", nullptr, nullptr, nullptr, DisplayKind::kWindow},
      {"headless", ":0", nullptr, nullptr, DisplayKind::kHeadless},
      {nullptr, ":0", nullptr, "script", DisplayKind::kWindow},
      {nullptr, nullptr, "wayland-0", nullptr, DisplayKind::kWindow},
      {nullptr, nullptr, nullptr, "script", DisplayKind::kHeadless},
      {"", "", "", "script", DisplayKind::kHeadless},  // empty counts as unset
      {nullptr, nullptr, nullptr, nullptr, DisplayKind::kNone},
      {"vga", ":0", nullptr, "script", DisplayKind::kNone},  // an unknown request finds nothing
  };
  for (const Case& c : cases) {
    SetOrUnset("KELP_DISPLAY", c.kelp_display);
    SetOrUnset("DISPLAY", c.display);
    SetOrUnset("WAYLAND_DISPLAY", c.wayland);
    SetOrUnset("KELP_INPUT", c.input);
    EXPECT_EQ(DisplayKindFromEnvironment(), c.expected)
        << (c.kelp_display ? c.kelp_display : "-") << " " << (c.display ? c.display : "-") << " "
        << (c.wayland ? c.wayland : "-") << " " << (c.input ? c.input : "-");
    // The clock is virtual exactly when the display is headless.
    EXPECT_EQ(ClockIsVirtual(), c.expected == DisplayKind::kHeadless);
  }
}

TEST(DisplayKind, StartingNoDisplayFailsWithAReason) {
  Framebuffer fb(4, 4);
  std::string error;
  // Starting no display fails with a reason naming DISPLAY and leaves no current display; the
  // headless one stays current until DisplayStop.
  EXPECT_FALSE(DisplayStart(DisplayKind::kNone, &fb, &error));
  EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
  EXPECT_EQ(DisplayCurrent(), nullptr);
  EXPECT_TRUE(DisplayStart(DisplayKind::kHeadless, &fb, &error));
  EXPECT_NE(DisplayCurrent(), nullptr);
  InputEvent event;
  EXPECT_FALSE(DisplayPollEvent(&event));  // the headless screen has no events of its own
  DisplayStop();
  EXPECT_EQ(DisplayCurrent(), nullptr);
}

}  // namespace
