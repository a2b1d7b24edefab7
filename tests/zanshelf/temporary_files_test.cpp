// Zanshelf and the drawing programs each write a library through temporary
// files of their own kind; a program that links both keeps them apart, and
// each one's cleaner takes only its own leftovers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "schematic/atomic_file.h"
#include "tests/common/temp_dir.h"
#include "zanshelf/library_lock.h"

namespace {

namespace fs = std::filesystem;

TEST(TemporaryFiles, EachCleanerTakesOnlyItsOwnLeftovers) {
  TempDir dir;
  WriteFile("L.lib", "EESchema-LIBRARY Version 2.3\n#End Library\n");
  const std::string shelf_leftover = "L.lib.zanshelf-abcdef";
  const std::string drawing_leftover = TemporaryFilePrefix("L.lib") + "ghijkl";
  WriteFile(shelf_leftover, "half a library\n");
  WriteFile(drawing_leftover, "half a file\n");
  ASSERT_EQ(fs::path(drawing_leftover).filename().string().rfind(".zdl-save-", 0), 0u);

  RemoveStaleTemporaryFiles("L.lib");
  EXPECT_FALSE(fs::exists(shelf_leftover));
  EXPECT_TRUE(fs::exists(drawing_leftover));

  WriteFile(shelf_leftover, "half a library\n");
  AtomicFile file;
  ASSERT_TRUE(file.Open("L.lib"));
  std::string error;
  ASSERT_TRUE(file.Commit("EESchema-LIBRARY Version 2.3\n#End Library\n", &error)) << error;
  EXPECT_FALSE(fs::exists(drawing_leftover));
  EXPECT_TRUE(fs::exists(shelf_leftover));
}

}  // namespace
