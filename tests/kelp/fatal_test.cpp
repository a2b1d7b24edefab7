// Every fatal path of the graphics device and the guarded allocation: the
// text on standard error, exit status 5, and the screen closed first.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "kelp/graphics.h"
#include "kelp/memory.h"
#include "platform/graph_screen.h"

namespace {

// Reports at exit whether the screen was still open, after the message.
void ReportScreenAtExit() {
  // Runs from the atexit handler registered in the child, so it prints after the fatal message;
  // "no" shows the fatal path closed the screen before exiting with status 5.
  std::fprintf(stderr, "screen open at exit: %s\n", GraphScreen() ? "yes" : "no");
}

// Picks the driver and opens graphics through KelpResume; in the driver and display cases this
// open is the step expected to end the process.
void Resume(int driver) {
  GraphSetDriver(driver);
  KelpResume();
}

// One fatal path: name becomes the instance's suffix, run executes in the child, and message is
// the text expected after the "KELP_LIB: " prefix.
struct FatalCase {
  const char* name;
  std::function<void()> run;
  const char* message;
};

class KelpFatalPaths : public ::testing::TestWithParam<FatalCase> {};

TEST_P(KelpFatalPaths, EndWithTheMessageAndStatusFive) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const FatalCase& c = GetParam();
  // For TextStackUnderflow this is "KELP_LIB: Text setting stack underflow.\n".
  const std::string expected = "KELP_LIB: " + std::string(c.message) + "\n";
  // If run returns, the child prints "returned" and exits 0, failing both the status and the
  // anchored pattern, which demands exactly the fatal line followed by the screen report.
  EXPECT_EXIT(
      {
        setenv("KELP_DISPLAY", "headless", 1);
        std::atexit(ReportScreenAtExit);
        c.run();
        std::fprintf(stderr, "returned\n");
        std::exit(0);
      },
      ::testing::ExitedWithCode(5), "^" + expected + "screen open at exit: no\n$");
}

void PushText(int n) {
  for (int i = 0; i < n; ++i) TextSettingsPush();
}
void PushViewports(int n) {
  for (int i = 0; i < n; ++i) ViewportPush();
}

// Each underflow case pops once right after opening, so a fresh resume must leave both stacks
// empty.
const FatalCase kFatalCases[] = {
    {"TextStackOverflow", [] { Resume(bgi::VGA); PushText(11); }, "Text setting stack overflow."},
    {"TextStackUnderflow", [] { Resume(bgi::VGA); TextSettingsPop(); }, "Text setting stack underflow."},
    {"ViewportStackOverflow", [] { Resume(bgi::VGA); PushViewports(21); }, "View port stack overflow."},
    {"ViewportStackUnderflow", [] { Resume(bgi::VGA); ViewportPop(); }, "View port stack underflow."},
    {"DriverMcga", [] { Resume(bgi::MCGA); }, "Requested graphic device is not supported"},
    {"DriverPc3270", [] { Resume(bgi::PC3270); }, "Requested graphic device is not supported"},
    {"UnknownUserDriver",
     [] {
       // The text before the dot names the user driver and the number after it the mode; an
       // unknown name and a known name with mode 5 both end with the same initialization message.
       GraphSetUserDriver("NOSUCH.1");
       Resume(GraphDriverUser);
     },
     "Graphics System Error: can not intialize."},
    {"UserDriverModeOutOfRange",
     [] {
       GraphSetUserDriver("ZANVGA16.5");
       Resume(GraphDriverUser);
     },
     "Graphics System Error: can not intialize."},
    {"NoDisplay",
     [] {
       // An empty value replaces the headless choice made in the test body, and with the other
       // display and input variables gone, detection has no device to find.
       setenv("KELP_DISPLAY", "", 1);
       unsetenv("DISPLAY");
       unsetenv("WAYLAND_DISPLAY");
       unsetenv("KELP_INPUT");
       Resume(GraphDriverDetect);
     },
     "Auto detect: No graphics device detected."},
    {"OutOfMemory", [] { Resume(bgi::VGA); KelpMalloc(SIZE_MAX - 2); }, "Not enough memory, exit."},
    // Every device here has 2, 4, 16 or 256 colours; pretend one had 8.
    {"UndefinedColourCount",
     [] {
       Resume(bgi::VGA);
       // Forced after the open, so ColorSetup meets a count it has no table for.
       GraphDevice().ColorCount = 8;
       ColorSetup();
     },
     "Undefined number of colors in device."},
};

// Each instance is named after its FatalCase::name, so a failure reports which fatal path broke.
INSTANTIATE_TEST_SUITE_P(All, KelpFatalPaths, ::testing::ValuesIn(kFatalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The release check formats "%s, Ptr = %p\n" before the fatal line adds its own end.
TEST(KelpFree, DoubleFreeForeignPointerAndOverrunAreFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        void* block = KelpMalloc(16);
        KelpFree(block);
        KelpFree(block);
      },
      ::testing::ExitedWithCode(5), "^KELP_LIB: Attempt to free an already freed pointer, Ptr = 0x[0-9a-f]+\n\n$");
  // A static array never came from KelpMalloc, so KelpFree rejects it as bogus.
  EXPECT_EXIT(
      {
        static char not_from_the_heap[8];
        KelpFree(not_from_the_heap);
      },
      ::testing::ExitedWithCode(5), "^KELP_LIB: Attempt to free a bogus pointer, Ptr = 0x[0-9a-f]+\n\n$");
  // Eleven bytes written into a ten-byte block overrun it by one, which KelpFree detects and
  // reports as corruption.
  EXPECT_EXIT(
      {
        char* block = static_cast<char*>(KelpMalloc(10));
        std::memset(block, 'x', 11);  // one byte too many
        KelpFree(block);
      },
      ::testing::ExitedWithCode(5), "^KELP_LIB: Heap is corrupted, Ptr = 0x[0-9a-f]+\n\n$");
}

}  // namespace
