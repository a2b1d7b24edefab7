// A headless VGA screen with the input devices reset, driven by a script held
// in memory.  The end of the script throws ScriptEnded, so that a test can
// see that the program would have waited for more.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "kelp/cursor.h"
#include "kelp/events.h"
#include "kelp/graphics.h"
#include "kelp/mouse.h"
#include "platform/input_script.h"

struct ScriptEnded {};

class InputTest : public ::testing::Test {
 protected:
  static constexpr int kCentreX = 320, kCentreY = 240;

  void SetUp() override {
    setenv("KELP_DISPLAY", "headless", 1);
    KelpResume();
    // Graphics sends standard output to /dev/null; the test reports go there.
    if (GraphDevice().SavedStdout >= 0) dup2(GraphDevice().SavedStdout, 1);
    InputReset();
    MouseSetRange(kMouseRangeBgi);
    CursorX = kCentreX;
    CursorY = kCentreY;
    InputScriptHooks hooks;
    hooks.exhausted = [] { throw ScriptEnded{}; };
    hooks.bad_line = [](const std::string& message) { ADD_FAILURE() << message; };
    InputScriptSetHooks(hooks);
  }

  void TearDown() override {
    InputScriptClose();
    InputSetDevices(0);  // so that the next KelpResume brings no device back
    InputReset();
    KelpSuspend();
  }

  // Plays `script` with the devices `flags` switched on.
  static void Play(const std::string& script, int flags = InputKeyboard | InputMouse) {
    InputScriptOpenText(script, "test script");
    InputSetDevices(flags);
  }
};
