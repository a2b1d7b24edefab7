// Out of memory in the editor: when every allocation fails, `new` still
// ends the program through the fatal path, with its message and status 70.
// This binary replaces the global allocation so that it can fail on demand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "editor/editor_alloc.h"
#include "kelp/graphics.h"

namespace {

bool fail_allocations = false;

}  // namespace

void* operator new(std::size_t size) {
  for (;;) {
    if (!fail_allocations)
      if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

// The fatal path must not need memory itself: had it allocated, each
// failure would have called the handler again, without end.
TEST(EditorOutOfMemory, NewEndsThroughTheFatalPath) {
  EXPECT_EXIT(
      {
        EditorInstallNewHandler();
        fail_allocations = true;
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
        fail_allocations = true;
        delete new int(1);
      },
      ::testing::ExitedWithCode(70), "^ZANDEL: Not enough memory, exit\n\n$");
}

}  // namespace
