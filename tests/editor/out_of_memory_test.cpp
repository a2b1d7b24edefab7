// Out of memory in the editor: when every allocation fails, `new` still
// ends the program through the fatal path, with its message and status 70.
// The binary links the failing allocation of tests/common.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "editor/editor_alloc.h"
#include "kelp/graphics.h"
#include "tests/common/failing_new.h"

namespace {

// The fatal path must not need memory itself: had it allocated, each
// failure would have called the handler again, without end.
TEST(EditorOutOfMemory, NewEndsThroughTheFatalPath) {
  EXPECT_EXIT(
      {
        EditorInstallNewHandler();
        FailAllAllocations();
        delete new int(1);
      },
      ::testing::ExitedWithCode(70), "^ZANDEL: Not enough memory, exit\n\n$");
}

// The same with the screen open: it is closed on the way out.
TEST(EditorOutOfMemory, NewWithTheScreenOpen) {
  EXPECT_EXIT(
      {
        setenv("KELP_DISPLAY", "headless", 1);
        unsetenv("KELP_INPUT");
        GraphSetDriver(bgi::VGA);
        KelpResume();
        EditorInstallNewHandler();
        FailAllAllocations();
        delete new int(1);
      },
      ::testing::ExitedWithCode(70), "^ZANDEL: Not enough memory, exit\n\n$");
}

}  // namespace
