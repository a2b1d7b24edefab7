// Finding files by the names the programs build: case-insensitive lookup,
// the current directory before PATH, wildcard listings and extension cutting.
#include "schematic/file_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(FileSearch, CutExtension) {
  struct Case {
    const char* name;
    const char* cut;
  } cases[] = {
      {"a.zdl", "a"},
      {"my.drawing.zdl", "my.drawing"},
      {"a.abc", "a"},            // the text from the dot on is 4 characters
      {"a.abcd", "a.abcd"},      // 5: not an extension
      {"x.long_ext", "x.long_ext"},
      {"plain", "plain"},
      {"a.", "a"},
      {".ZDL", ""},
      {"dir.v/x.ZDL", "dir.v/x"},
      {"a.b/c", "a.b/c"},        // a dot in a directory name is not an extension
      {"../c", "../c"},
  };
  for (const Case& c : cases) EXPECT_EQ(CutExtension(c.name), c.cut) << c.name;
}

TEST(FileSearch, WildcardsMatchWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.ZDL", "a.zdl", true},      {"*.ZDL", "B.ZdL", true},         {"*.ZDL", ".zdl", true},
      {"*.ZDL", "a.zdl.bak", false}, {"*.ZDL", "azdl", false},         {"*.lib", "TTL.LIB", true},
      {"a?c", "abc", true},          {"a?c", "ac", false},             {"*a*b", "xxaxxb", true},
      {"*a*b", "xxaxxbc", false},    {"*", "", true},                  {"", "", true},
      {"", "a", false},              {"**.zdl", "x.zdl", true},
  };
  for (const Case& c : cases) EXPECT_EQ(WildcardMatchCaseless(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(FileSearch, ResolveTakesTheExactNameElseOneDifferingInCase) {
  TempDir dir;
  fs::create_directory("sub");
  WriteFile("Parts.LIB", "x");
  WriteFile("sub/DEMO.ZDL", "x");
  WriteFile("exact.zdl", "x");
  WriteFile("EXACT.ZDL", "x");
  fs::create_directory("folder.lib");
  struct Case {
    const char* path;
    const char* found;  // nullptr for nothing
  } cases[] = {
      {"parts.lib", "Parts.LIB"},
      {"sub/demo.zdl", "sub/DEMO.ZDL"},
      {"exact.zdl", "exact.zdl"},
      {"EXACT.ZDL", "EXACT.ZDL"},
      {"FOLDER.LIB", nullptr},  // a directory is not a file
      {"missing.lib", nullptr},
      {"nodir/parts.lib", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string> got = ResolveFileCaseless(c.path);
    if (c.found == nullptr) {
      EXPECT_FALSE(got) << c.path;
    } else {
      ASSERT_TRUE(got) << c.path;
      EXPECT_EQ(*got, c.found) << c.path;
    }
  }
  // An absolute name keeps the case of its directories.
  EXPECT_EQ(ResolveFileCaseless(dir.path() + "/PARTS.lib"), dir.path() + "/Parts.LIB");
}

TEST(FileSearch, CurrentDirectoryThenPathInOrder) {
  TempDir dir;
  fs::create_directories("one");
  fs::create_directories("two");
  WriteFile("two/tool.cfg", "2");
  std::string path = dir.path() + "/one:" + dir.path() + "/two";
  PathOverride env(path.c_str());
  EXPECT_EQ(SearchCurrentDirAndPath("tool.cfg"), dir.path() + "/two/tool.cfg");
  WriteFile("one/TOOL.CFG", "1");
  EXPECT_EQ(SearchCurrentDirAndPath("tool.cfg"), dir.path() + "/one/TOOL.CFG");
  WriteFile("tool.cfg", "0");
  EXPECT_EQ(SearchCurrentDirAndPath("tool.cfg"), "tool.cfg");
  // A name with a directory in it is not looked for along PATH.
  EXPECT_FALSE(SearchCurrentDirAndPath("x/tool.cfg"));
  EXPECT_FALSE(SearchCurrentDirAndPath("other.cfg"));
}

// A program's own files are found after the current directory and PATH in
// the directory that holds the running program.
TEST(FileSearch, ProgramFilesAreFoundBesideTheProgram) {
  TempDir dir;
  PathOverride env((dir.path() + "/nowhere").c_str());
  const std::string beside = ProgramDirectory();
  ASSERT_FALSE(beside.empty());
  EXPECT_TRUE(fs::exists(beside + "/file_search_test"));
  const std::string name = "file_search_test_" + std::to_string(::getpid()) + ".cfg";
  EXPECT_FALSE(SearchProgramFile(name));
  WriteFile(beside + "/" + name, "beside");
  EXPECT_EQ(SearchProgramFile(name), beside + "/" + name);
  WriteFile(name, "here");
  EXPECT_EQ(SearchProgramFile(name), name);
  fs::remove(beside + "/" + name);
  EXPECT_EQ(DirectoryOf("/a/b.ZDL"), "/a");
  EXPECT_EQ(DirectoryOf("/b.ZDL"), "/");
  EXPECT_EQ(DirectoryOf("b.ZDL"), "");
}

// A file made after its directory was indexed for a caseless search is
// found at once, in the same tick of the clock.
TEST(FileSearch, CaselessSearchSeesNewFiles) {
  TempDir dir;
  EXPECT_FALSE(ResolveFileCaseless("NEW.LIB"));
  WriteFile("new.lib", "x");
  EXPECT_EQ(ResolveFileCaseless("NEW.LIB"), "new.lib");
  fs::remove("new.lib");
  EXPECT_FALSE(ResolveFileCaseless("NEW.LIB"));
}

// Only regular files are opened: a FIFO is refused without waiting for a
// writer, a device or a directory likewise.
TEST(FileSearch, OnlyRegularFilesOpen) {
  TempDir dir;
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  WriteFile("plain", "text");
  std::string why;
  for (const char* path : {"pipe", "/dev/zero", "."}) {
    EXPECT_EQ(OpenRegularFile(path, &why), nullptr) << path;
    EXPECT_EQ(why, kNotRegularFile) << path;
  }
  EXPECT_EQ(OpenRegularFile("missing", &why), nullptr);
  EXPECT_EQ(why, "No such file or directory");
  std::FILE* file = OpenRegularFile("plain", &why);
  ASSERT_NE(file, nullptr);
  char text[8] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text, file), 4u);  // reads block again after the check
  std::fclose(file);
}

TEST(FileSearch, PathDirectories) {
  {
    PathOverride env("/a::/b:");
    EXPECT_EQ(PathDirectories(), (std::vector<std::string>{"/a", ".", "/b", "."}));
  }
  {
    PathOverride env(nullptr);
    EXPECT_TRUE(PathDirectories().empty());
  }
}

}  // namespace
