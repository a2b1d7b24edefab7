// Finding files by the names the programs build: case-insensitive lookup,
// the current directory before PATH, wildcard listings and extension cutting.
#include "schematic/file_search.h"

#include <gtest/gtest.h>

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
