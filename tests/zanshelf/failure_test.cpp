// Files that cannot be opened or written, and what a failure leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "shelf_harness.h"

namespace {

TEST(ZanshelfFailure, FilesThatCannotBeOpenedEndWithTheirMessage) {
  struct Case {
    std::vector<std::string> args;
    std::function<void(ShelfDir&)> setup;
    std::string err;
    std::string out = "";  // after the banner
  };
  auto with_library = [](ShelfDir& dir) { dir.Write("lib.lib", SampleLibrary()); };
  auto with_library_and = [](std::string dir_name) {
    return [dir_name](ShelfDir& dir) {
      dir.Write("lib.lib", SampleLibrary());
      dir.MakeDir(dir_name);  // a directory where the program wants a file
    };
  };
  auto nothing = [](ShelfDir&) {};
  const std::vector<Case> cases = {
      {{"-a", "lib", "R"}, nothing, "Can't open library file lib.lib\n"},
      {{"-a", "lib", "NEW"}, with_library, "Can't open part file NEW.bit\n"},
      {{"-a", "lib", "NEW"}, with_library_and("NEW.bit"), "Can't open part file NEW.bit\n"},
      {{"-e", "lib", "R"}, nothing, "Can't open lib.lib for reading\n"},
      {{"-l", "lib", "out"}, nothing, "Can't open lib.lib for reading\n"},
      {{"-s", "lib"}, nothing, "Can't open lib.lib for reading\n"},
      {{"-m", "lib", "out"}, nothing, "Can't open lib.lib for reading\n"},
      {{"-s", "lib"}, [](ShelfDir& dir) { dir.MakeDir("lib.lib"); },
       "Can't open lib.lib for reading\n"},
      {{"-e", "lib", "R"}, with_library_and("R.bit"), "Cant open R.bit\n",
       "R found in lib.lib, Unpacking to R.bit\n"},
      {{"-c", "nodir/lib"}, nothing, "Can't write to nodir/lib.lib\n"},
      {{"-d", "lib", "R"}, nothing, "Can't open file lib.lib\n",
       "About to delete R from library lib.lib\n"},
      {{"-d", "lib", "R"}, with_library_and("R.del"), "Can't open delete file R.del\n",
       "About to delete R from library lib.lib\n"},
      {{"-l", "lib", "out"}, with_library_and("out.lst"), "Can't open out.lst for writting\n"},
      {{"-m", "lib", "out"}, with_library_and("out.map"), "Can't open out.map for writting\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.err);
    ShelfDir dir;
    c.setup(dir);
    const bool had_library = dir.Exists("lib.lib");
    const std::vector<std::string> before = dir.Files();
    ShelfRun run = dir.Run(c.args);
    EXPECT_EQ(run.status, kStatusCannotOpen);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, kBannerLine + c.out);
    if (had_library && c.args[0] != "-s") {
      EXPECT_EQ(dir.Read("lib.lib"), SampleLibrary());
    }
    EXPECT_EQ(dir.Files(), before);
  }
}

// Writes beyond a file size limit fail part way through the new library: the
// old library stays whole and no temporary file is left.
TEST(ZanshelfFailure, AddOrDeleteThatFailsPartWayLeavesTheLibraryAsItWas) {
  std::string big_part = "DEF BIG U 1 0 0 0\nPINS\n";
  while (big_part.size() < 20000) big_part += "a pin name that takes some room\n";
  big_part += "ENDPINS\nENDDEF\n";
  std::string big_library = SampleLibrary();
  while (big_library.size() < 20000) big_library += "# a comment that takes some room\n";

  struct Case {
    std::string library;
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {SampleLibrary(), {"-a", "lib", "BIG"}, "Can't open library file lib.lib\n"},
      {big_library, {"-d", "lib", "R"}, "Can't open file lib.lib for writting\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ShelfDir dir;
    dir.Write("lib.lib", c.library);
    dir.Write("BIG.bit", big_part);
    const std::vector<std::string> before = dir.Files();
    ShelfRunOptions options;
    options.file_size_limit = 8192;
    ShelfRun run = dir.Run(c.args, options);
    EXPECT_EQ(run.status, kStatusCannotOpen);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(dir.Read("lib.lib"), c.library);
    // No half-written library beside it, and no R.del for a delete that did not happen.
    EXPECT_EQ(dir.Files(), before);
  }
}

// Permission failures, run as an ordinary user.
TEST(ZanshelfFailure, DeleteWithoutWriteAccessLeavesEverythingAsItWas) {
  struct Case {
    unsigned dir_mode;
    unsigned library_mode;
    std::string err;
  };
  const std::vector<Case> cases = {
      {0555, 0666, "Can't open scratch file\n"},                 // no new file beside it
      {0777, 0444, "Can't open file lib.lib for writting\n"},    // read-only library
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    ShelfDir dir;
    dir.Write("lib.lib", SampleLibrary());
    dir.Chmod("lib.lib", c.library_mode);
    chmod(dir.work().c_str(), c.dir_mode);
    ShelfRunOptions options;
    options.unprivileged = true;
    ShelfRun run = dir.Run({"-d", "lib", "R"}, options);
    EXPECT_EQ(run.status, kStatusCannotOpen);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(dir.Read("lib.lib"), SampleLibrary());
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"lib.lib"});
  }
}

// A library that cannot be opened for appending stops an add before it says
// anything, and before the part file is looked at; one that cannot be
// replaced in its directory stops it after.
TEST(ZanshelfFailure, AddWithoutWriteAccessLeavesEverythingAsItWas) {
  struct Case {
    unsigned dir_mode;
    unsigned library_mode;
    bool with_part;
    std::string out;  // after the banner
  };
  const std::string about = "About to add NEW.bit to library lib.lib\n";
  const std::vector<Case> cases = {
      {0777, 0444, true, ""},      // read-only library
      {0777, 0444, false, ""},     // read-only library, and no part file either
      {0555, 0666, true, about},   // no new file beside it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dir_mode) + " " + std::to_string(c.library_mode));
    ShelfDir dir;
    dir.Write("lib.lib", SampleLibrary());
    dir.Chmod("lib.lib", c.library_mode);
    if (c.with_part) dir.Write("NEW.bit", "DEF NEW U 1 0 0 0\nENDDEF\n");
    const std::vector<std::string> before = dir.Files();
    chmod(dir.work().c_str(), c.dir_mode);
    ShelfRunOptions options;
    options.unprivileged = true;
    ShelfRun run = dir.Run({"-a", "lib", "NEW"}, options);
    EXPECT_EQ(run.status, kStatusCannotOpen);
    EXPECT_EQ(run.out, kBannerLine + c.out);
    EXPECT_EQ(run.err, "Can't open library file lib.lib\n");
    EXPECT_EQ(dir.Read("lib.lib"), SampleLibrary());
    EXPECT_EQ(dir.Files(), before);
  }
}

TEST(ZanshelfFailure, CreateOverAReadOnlyLibraryIsRefused) {
  ShelfDir dir;
  dir.Write("lib.lib", SampleLibrary());
  dir.Chmod("lib.lib", 0444);
  ShelfRunOptions options;
  options.unprivileged = true;
  options.input = "y";
  ShelfRun run = dir.Run({"-c", "lib"}, options);
  EXPECT_EQ(run.status, kStatusCannotOpen);
  EXPECT_EQ(run.err, "Can't write to lib.lib\n");
  EXPECT_EQ(dir.Read("lib.lib"), SampleLibrary());
}

// A library replaced by a new version keeps its permissions, and a library
// reached through a symbolic link is replaced where the link points.
TEST(ZanshelfFailure, ReplacedLibraryKeepsItsModeAndLink) {
  ShelfDir dir;
  dir.MakeDir("store");
  dir.Write("store/real.lib", SampleLibrary());
  dir.Chmod("store/real.lib", 0640);
  ASSERT_EQ(symlink("store/real.lib", (dir.work() + "/lib.lib").c_str()), 0);
  ShelfRun run = dir.Run({"-d", "lib", "R"});
  EXPECT_EQ(run.status, 0);
  struct stat st;
  ASSERT_EQ(lstat((dir.work() + "/lib.lib").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat((dir.work() + "/store/real.lib").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.Read("store/real.lib"), SampleHead() + Sample7400() + "#\n" + SampleGnd());
}

// A FIFO or a device is no library, part file or output: each is refused
// at once as a file that cannot be opened, never waited on or read without
// end, and left as it was.
TEST(ZanshelfFailure, FifosAndDevicesAreRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string special;  // the name made a FIFO, or a link to a device
    const char* device;   // null: a FIFO
    std::string err;
    std::string out = "";  // after the banner
  };
  const std::string about_to_delete = "About to delete R from library lib.lib\n";
  const std::vector<Case> cases = {
      {{"-a", "lib", "NEW"}, "lib.lib", nullptr, "Can't open library file lib.lib\n"},
      {{"-c", "lib"}, "lib.lib", nullptr, "Can't write to lib.lib\n"},
      {{"-d", "lib", "R"}, "lib.lib", nullptr, "Can't open file lib.lib\n", about_to_delete},
      {{"-e", "lib", "R"}, "lib.lib", nullptr, "Can't open lib.lib for reading\n"},
      {{"-l", "lib", "out"}, "lib.lib", nullptr, "Can't open lib.lib for reading\n"},
      {{"-m", "lib", "out"}, "lib.lib", nullptr, "Can't open lib.lib for reading\n"},
      {{"-s", "lib"}, "lib.lib", nullptr, "Can't open lib.lib for reading\n"},
      {{"-s", "lib"}, "lib.lib", "/dev/zero", "Can't open lib.lib for reading\n"},
      {{"-a", "lib", "NEW"}, "lib.lib", "/dev/zero", "Can't open library file lib.lib\n"},
      {{"-c", "lib"}, "lib.lib", "/dev/null", "Can't write to lib.lib\n"},
      {{"-a", "lib", "NEW"}, "NEW.bit", nullptr, "Can't open part file NEW.bit\n"},
      {{"-a", "lib", "NEW"}, "NEW.bit", "/dev/zero", "Can't open part file NEW.bit\n"},
      {{"-e", "lib", "R"}, "R.bit", nullptr, "Cant open R.bit\n", "R found in lib.lib, Unpacking to R.bit\n"},
      {{"-e", "lib", "R"}, "R.bit", "/dev/null", "Cant open R.bit\n", "R found in lib.lib, Unpacking to R.bit\n"},
      {{"-l", "lib", "out"}, "out.lst", nullptr, "Can't open out.lst for writting\n"},
      {{"-l", "lib", "out"}, "out.lst", "/dev/null", "Can't open out.lst for writting\n"},
      {{"-m", "lib", "out"}, "out.map", nullptr, "Can't open out.map for writting\n"},
      {{"-d", "lib", "R"}, "R.del", nullptr, "Can't open delete file R.del\n", about_to_delete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.special + " " + (c.device ? c.device : "FIFO"));
    ShelfDir dir;
    if (c.special != "lib.lib") dir.Write("lib.lib", SampleLibrary());
    if (c.special != "NEW.bit") dir.Write("NEW.bit", "DEF NEW U 1 0 0 0\nENDDEF\n");
    const std::string special = dir.work() + "/" + c.special;
    if (c.device) {
      ASSERT_EQ(symlink(c.device, special.c_str()), 0);
    } else {
      ASSERT_EQ(mkfifo(special.c_str(), 0666), 0);
    }
    const std::vector<std::string> before = dir.Files();
    ShelfRunOptions options;
    options.timeout_seconds = 20;
    ShelfRun run = dir.Run(c.args, options);
    EXPECT_EQ(run.status, kStatusCannotOpen);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, kBannerLine + c.out);
    EXPECT_EQ(dir.Files(), before);
    if (c.special != "lib.lib") {
      EXPECT_EQ(dir.Read("lib.lib"), SampleLibrary());
    }
    struct stat st;
    ASSERT_EQ(lstat(special.c_str(), &st), 0);
    EXPECT_TRUE(c.device ? S_ISLNK(st.st_mode) : S_ISFIFO(st.st_mode));
  }
}

}  // namespace

// A library shared through its group stays in that group when a member of
// the group (not its owner) adds or deletes a part, so that the others can
// still write to it.
TEST(ZanshelfFailure, ReplacedLibraryKeepsTheGroupItIsSharedThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand the library to another owner";
  constexpr gid_t kShared = 4242;  // a group of nobody's, not its own
  struct Case {
    std::vector<std::string> args;
    std::string library;  // afterwards
  };
  const std::vector<Case> cases = {
      {{"-a", "lib", "NEW"}, SampleLibrary() + "DEF NEW U 1 0 0 0\nENDDEF\n"},
      {{"-d", "lib", "R"}, SampleHead() + Sample7400() + "#\n" + SampleGnd()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ShelfDir dir;
    dir.Write("lib.lib", SampleLibrary());
    dir.Write("NEW.bit", "DEF NEW U 1 0 0 0\nENDDEF\n");
    const std::string library = dir.work() + "/lib.lib";
    ASSERT_EQ(chown(library.c_str(), 0, kShared), 0);
    dir.Chmod("lib.lib", 0664);
    ShelfRunOptions options;
    options.unprivileged = true;
    options.groups = {kShared};
    ShelfRun run = dir.Run(c.args, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.Read("lib.lib"), c.library);
    struct stat st;
    ASSERT_EQ(stat(library.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kShared);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
  }
}
