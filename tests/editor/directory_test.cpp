// Directory listings and changes of directory.
#include "editor/directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "editor/editor_ui.h"
#include "tests/common/temp_dir.h"

namespace {

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(DirectoryListTest, OrdinaryFilesMatchingWithoutRegardToCase) {
  TempDir dir;
  for (const char* name : {"a.ZDL", "b.zdl", "long drawing name.Zdl", "c.lib", ".hidden.zdl"}) WriteFile(name, "x");
  std::filesystem::create_directory("sub.zdl");
  ::mkfifo("pipe.zdl", 0600);
  std::filesystem::create_symlink("a.ZDL", "link.zdl");  // a link to a file is a file
  EXPECT_EQ(Sorted(DirectoryList("*.ZDL", ".")),
            (std::vector<std::string>{"a.ZDL", "b.zdl", "link.zdl", "long drawing name.Zdl"}));
  EXPECT_EQ(Sorted(DirectoryList()), (std::vector<std::string>{"a.ZDL", "b.zdl", "c.lib", "link.zdl",
                                                               "long drawing name.Zdl"}));
  EXPECT_TRUE(DirectoryList("*.net", ".").empty());
  EXPECT_TRUE(DirectoryList("*.*", "no such directory").empty());
  std::filesystem::create_directory("libs");
  WriteFile("libs/ttl.LIB", "x");
  EXPECT_EQ(DirectoryList("*.lib", "libs"), (std::vector<std::string>{"ttl.LIB"}));
}

TEST(ChangeDirectoryTest, ResultsAndTheFullNewDirectory) {
  TempDir dir;
  std::filesystem::create_directory("sub");
  const std::string start = CurrentDirectory();

  std::string path = "sub";
  ASSERT_EQ(ChangeDirectory(&path), kChangeDirectoryDone);
  EXPECT_EQ(path, start + "/sub");
  EXPECT_EQ(CurrentDirectory(), start + "/sub");

  path = "..";
  ASSERT_EQ(ChangeDirectory(&path), kChangeDirectoryDone);
  EXPECT_EQ(path, start);

  struct Case {
    const char* path;
    int result;
  };
  for (const Case& c : {Case{"missing", kChangeDirectoryFailed}, Case{"Q:", kChangeDirectoryNoDrive},
                        Case{"q:sub", kChangeDirectoryNoDrive}, Case{"c:/", kChangeDirectoryNoDrive}}) {
    path = c.path;
    EXPECT_EQ(ChangeDirectory(&path), c.result) << c.path;
    EXPECT_EQ(path, c.path) << "the path is kept on failure";
    EXPECT_EQ(CurrentDirectory(), start) << c.path;
  }
}

TEST(ChangeDirectoryTest, ACurrentDirectoryThatCannotBeReadIsReported) {
  TempDir dir;
  const std::string start = CurrentDirectory();
  std::filesystem::create_directory("gone");
  // In a directory removed under us, getcwd fails.
  std::string path = start + "/gone";
  ASSERT_EQ(::chdir(path.c_str()), 0);
  ASSERT_EQ(::rmdir(path.c_str()), 0);
  std::string here = ".";
  EXPECT_EQ(ChangeDirectory(&here), kChangeDirectoryUnreadable);
  EXPECT_EQ(here, ".");
  ASSERT_EQ(::chdir(start.c_str()), 0);
}

// A path offered as a query's answer is never cut short: whole, relative to
// the current directory when it lies inside it, or nothing.
TEST(OfferedPathTest, WholeRelativeOrNothing) {
  const std::string dir = "/" + std::string(20, 'd');
  const struct {
    std::string path, cwd;
    int room;
    std::string offered;
    bool noted;
  } cases[] = {
      {dir + "/a.NET", dir, 27, dir + "/a.NET", false},  // fits exactly
      {dir + "/a.NET", dir, 26, "a.NET", true},
      {dir + "/a.NET", dir + "/", 26, "a.NET", true},
      {dir + "/sub/a.NET", dir, 9, "sub/a.NET", true},
      {dir + "/sub/a.NET", dir, 8, "", true},      // the relative name does not fit either
      {dir + "/a.NET", "/", 25, "", true},         // from the root it is one character shorter
      {dir + "/a.NET", dir + "x", 26, "", true},   // a directory of a longer name is not its parent
      {dir + "/a.NET", "/elsewhere", 26, "", true},
      {dir, dir, 20, "", true},                    // a directory is not inside itself
      {"../" + dir + "/a.NET", "/", 10, "", true}, // a relative path cannot be shortened
  };
  for (const auto& c : cases) {
    std::string note;
    EXPECT_EQ(OfferedPath(c.path, c.cwd, c.room, &note), c.offered) << c.path << " in " << c.cwd;
    EXPECT_EQ(!note.empty(), c.noted) << c.path << " in " << c.cwd;
  }
}

TEST(OfferedPathTest, PromptsShowTheEndOfALongPath) {
  EXPECT_EQ(PathForPrompt("/short", 10), "/short");
  EXPECT_EQ(PathForPrompt("/a/longer/path", 10), "...er/path");
  EXPECT_EQ(PathForPrompt("/a/longer/path", 10).size(), 10u);
}

}  // namespace
