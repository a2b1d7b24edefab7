// The library manager's own routines: giving up on a lock held too long,
// and running out of memory.  Linked with the failing allocation.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "tests/common/failing_new.h"
#include "tests/common/temp_dir.h"
#include "zanshelf/commands.h"
#include "zanshelf/library_lock.h"

namespace {

using std::chrono::milliseconds;

TEST(ZanshelfLibraryLock, WaitIsBoundedAndTheLockFileLastsOnlyWhileHeld) {
  TempDir dir;
  WriteFile("lib.lib", "ZANDEL-LIB Version 1\n");
  LibraryLock holder;
  // With a zero wait, the first Acquire takes the lock at once; the lock is an empty file named
  // after the library with ".lock" appended.
  ASSERT_EQ(holder.Acquire("lib.lib", milliseconds(0), nullptr), LibraryLock::Result::kLocked);
  EXPECT_EQ(ReadFile("lib.lib.lock"), "");

  int told = 0;
  LibraryLock other;
  const auto start = std::chrono::steady_clock::now();
  // While the holder keeps the lock, a 200 ms wait ends with kTimedOut no sooner than 200 ms, and
  // the callback runs exactly once during that wait.
  EXPECT_EQ(other.Acquire("lib.lib", milliseconds(200), [&] { ++told; }), LibraryLock::Result::kTimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(200));
  EXPECT_EQ(told, 1);

  // Release removes the lock file, after which the other lock can be taken at once and released
  // the same way.
  holder.Release();
  EXPECT_FALSE(std::filesystem::exists("lib.lib.lock"));
  EXPECT_EQ(other.Acquire("lib.lib", milliseconds(0), nullptr), LibraryLock::Result::kLocked);
  other.Release();
  EXPECT_FALSE(std::filesystem::exists("lib.lib.lock"));
}

// Under failing allocation, each of the seven actions exits with status 254 and the single memory
// message, leaving the library unchanged and no lock file behind.
TEST(ZanshelfOutOfMemory, EveryActionEndsWithItsMessageAndStatus) {
  using Action = ShelfStatus (*)(const ShelfRequest&);
  const Action actions[] = {AddPart, CreateLibrary, DeletePart, ExtractPart, ListParts, MapParts, ShowParts};
  for (Action action : actions) {
    TempDir dir;
    // A name too long for a string's own buffer: the first step needs memory.
    const std::string name = "a_library_of_parts";
    const std::string library = "ZANDEL-LIB Version 1\nDEF R R 2 0 0 0\nENDDEF\n";
    WriteFile(name + ".lib", library);
    WriteFile("NEW.bit", "DEF NEW U 1 0 0 0\nENDDEF\n");
    ShelfRequest request;
    request.library = name;
    request.name = "NEW";
    // EXPECT_EXIT runs the block in a child process, so FailAllAllocations affects only the child,
    // and the file checks after it run normally.
    EXPECT_EXIT(
        {
          FailAllAllocations();
          std::exit(RunShelfAction(action, request));
        },
        ::testing::ExitedWithCode(254), "^Not enough memory to work on a_library_of_parts.lib\n$");
    EXPECT_EQ(ReadFile(name + ".lib"), library);
    EXPECT_FALSE(std::filesystem::exists(name + ".lib.lock"));
  }
}

}  // namespace
