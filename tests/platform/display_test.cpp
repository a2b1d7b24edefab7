// Which display the environment chooses.
#include "platform/display.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/clock.h"

namespace {

void SetOrUnset(const char* name, const char* value) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

TEST(DisplayKind, ChosenByTheEnvironment) {
  struct Case {
    const char *kelp_display, *display, *wayland, *input;
    DisplayKind expected;
  };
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
    EXPECT_EQ(ClockIsVirtual(), c.expected == DisplayKind::kHeadless);
  }
}

TEST(DisplayKind, StartingNoDisplayFailsWithAReason) {
  Framebuffer fb(4, 4);
  std::string error;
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
