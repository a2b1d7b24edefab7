// A test suite that draws on the headless 640x480 screen: opened before the
// suite's first test, closed after its last.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "kelp/graphics.h"
#include "platform/dos_services.h"

class HeadlessScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("KELP_DISPLAY", "headless", 1);
    unsetenv("KELP_INPUT");
    GraphSetDriver(bgi::VGA);
    KelpResume();
    // Graphics hides standard output; the test's report needs it.
    StdoutRestore(GraphDevice().SavedStdout);
    GraphDevice().SavedStdout = -1;
  }
  static void TearDownTestSuite() { KelpSuspend(); }
};
