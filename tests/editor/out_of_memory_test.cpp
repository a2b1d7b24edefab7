// Out of memory in the editor: when every allocation fails, `new` still
// ends the program through the fatal path, with its message and status 70.
// The binary links the failing allocation of tests/common.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "editor/draw_pick.h"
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

// A polyline whose point room is full grows it; without memory that ends
// the program, before the point is half added.
TEST(EditorOutOfMemory, PolylineGrowingPastItsRoom) {
  EXPECT_EXIT(
      {
        EditorInstallNewHandler();
        DrawPolylineStruct polyline;
        for (int i = 0; i < kPolylineFirstRoom; ++i) PolylineAppend(polyline, i, i);
        FailAllAllocations();
        PolylineAppend(polyline, 99, 99);
      },
      ::testing::ExitedWithCode(70), "^ZANDEL: Not enough memory, exit\n\n$");
}

}  // namespace
