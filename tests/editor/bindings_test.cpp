// The key bindings file: what each line binds, the labels written into the
// menu entries, and the two error messages with their line numbers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "editor/bindings.h"
#include "editor/menus.h"
#include "kelp/hotkeys.h"
#include "tests/common/temp_dir.h"

namespace {

// Reads `text` as Zandel.BND in a scratch directory; standard error is
// captured in `*errors`.
bool ReadBindings(const std::string& text, std::string* errors) {
  BindingsReset();
  MenuEntriesReset();
  TempDir dir;
  WriteFile("Zandel.BND", text);
  const char* path = std::getenv("PATH");
  const std::string saved_path = path ? path : "";
  setenv("PATH", "/nonexistent", 1);
  std::fflush(stderr);
  const int saved = dup(2);
  std::FILE* capture = std::freopen("errors.txt", "w", stderr);
  const bool ok = BindingsRead("Zandel");
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  // Reopened on a file, stderr was given a buffer: later tests (death
  // tests above all) need it unbuffered again, and their programs found
  // by PATH.
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  if (path)
    setenv("PATH", saved_path.c_str(), 1);
  else
    unsetenv("PATH");
  if (capture) *errors = ReadFile("errors.txt");
  return ok;
}

struct Bound {
  int key, menu, entry;
};

struct BindingCase {
  const char* name;
  std::string file;
  bool ok;
  std::string error;          // the whole of standard error
  std::vector<Bound> table;   // the binding table afterwards
};

void PrintTo(const BindingCase& c, std::ostream* os) { *os << c.name; }

class BindingsFile : public ::testing::TestWithParam<BindingCase> {};

TEST_P(BindingsFile, ReadsAsExpected) {
  const BindingCase& c = GetParam();
  std::string errors;
  EXPECT_EQ(ReadBindings(c.file, &errors), c.ok);
  EXPECT_EQ(errors, c.error);
  const std::vector<KeyBinding>& table = Bindings().entries;
  ASSERT_EQ(table.size(), c.table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].key, c.table[i].key) << i;
    EXPECT_EQ(table[i].menu, c.table[i].menu) << i;
    EXPECT_EQ(table[i].entry, c.table[i].entry) << i;
  }
}

std::string HundredAndOne() {
  std::string text;
  for (int i = 0; i < 101; ++i) text += "RedrawAll R " + std::to_string(1000 + i) + "\n";
  return text;
}

const std::string kWrongLine(int line) {
  return "Wrong format, binding file \"Zandel.BND\", line " + std::to_string(line) + ".\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BindingsFile,
    ::testing::Values(
        BindingCase{"ZoomInOnZ", "ZoomIn Z+ 90\n", true, "", {{90, kMenuDisplay, 1}}},
        BindingCase{"PrefixTakesFirstEntry", "Zoom z 122\nDraw d 100\n", true, "",
                    {{122, kMenuDisplay, 0}, {100, kMenuDraw, 0}}},
        BindingCase{"CommentsAndEmptyLinesSkipped", "; a comment\n\n\r\nRedrawAll R 114\n", true, "",
                    {{114, kMenuDisplay, 3}}},
        BindingCase{"DigitsThenLettersAccepted", "Help F1 315abc\n", true, "", {{315, kMenuStatus, 0}}},
        BindingCase{"WindowsLineEnds", "PanWindowUp Up 328\r\n", true, "", {{328, kMenuWindow, 10}}},
        BindingCase{"FurtherWordsIgnored", "FullSize F 70 and more words\n", true, "", {{70, kMenuWindow, 4}}},
        BindingCase{"SameAgainMakesNoEntry", "Same T 9\nSameAgain X 120\n", true, "", {}},
        BindingCase{"BlankOnlyLineFails", "ZoomIn Z+ 90\n   \n", false, kWrongLine(2), {{90, kMenuDisplay, 1}}},
        BindingCase{"KeyCodeNotANumber", "Help F1 F1\n", false, kWrongLine(1), {}},
        BindingCase{"LabelMissing", ";\nHelp\n", false, kWrongLine(2), {}},
        BindingCase{"KeyCodeMissing", "Help F1\n", false, kWrongLine(1), {}},
        BindingCase{"UnknownFunction", "\nZoomy Z 90\n", false,
                    "No such function as \"Zoomy\", binding file \"Zandel.BND\", line 2.\n", {}},
        BindingCase{"NameLongerThanEntry", "ZoomInside Z 90\n", false,
                    "No such function as \"ZoomInside\", binding file \"Zandel.BND\", line 1.\n", {}},
        // A line longer than one read is still one line: its tail is neither
        // a binding of its own nor counted again.
        BindingCase{"LongCommentSkippedWhole", "; " + std::string(100, 'x') + "\nZoomIn Z+ 90\n", true, "",
                    {{90, kMenuDisplay, 1}}},
        BindingCase{"LongLineCountsOnce",
                    "FullSize F 70 " + std::string(90, 'w') + " more\nRedrawAll R 114\nZoomy Z 1\n", false,
                    "No such function as \"Zoomy\", binding file \"Zandel.BND\", line 3.\n",
                    {{70, kMenuWindow, 4}, {114, kMenuDisplay, 3}}}),
    [](const ::testing::TestParamInfo<BindingCase>& info) { return std::string(info.param.name); });

TEST(BindingsFile, HundredAndFirstBindingFails) {
  std::string errors;
  EXPECT_FALSE(ReadBindings(HundredAndOne(), &errors));
  EXPECT_EQ(errors, "No such function as \"RedrawAll\", binding file \"Zandel.BND\", line 101.\n");
  EXPECT_EQ(Bindings().entries.size(), 100u);
}

TEST(BindingsFile, MissingFileIsNoError) {
  BindingsReset();
  TempDir dir;
  setenv("PATH", "/nonexistent", 1);
  // A name with no file here, along PATH or beside the test program.
  EXPECT_TRUE(BindingsRead("NoSuchProgram"));
  EXPECT_TRUE(Bindings().entries.empty());
}

// A FIFO in the bindings file's place is not waited on: a warning, and the
// editor goes on without bindings.
TEST(BindingsFile, FifoIsRefusedWithAWarning) {
  BindingsReset();
  TempDir dir;
  ASSERT_EQ(mkfifo("Zandel.BND", 0600), 0);
  std::fflush(stderr);
  const int saved = dup(2);
  std::freopen("errors.txt", "w", stderr);
  EXPECT_TRUE(BindingsRead("Zandel"));
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  EXPECT_TRUE(Bindings().entries.empty());
  EXPECT_EQ(ReadFile("errors.txt"), "Warning: Binding file \"Zandel.BND\" not read: not a regular file.\n");
}

TEST(BindingsFile, FoundAlongPathAndNamedByItsPath) {
  BindingsReset();
  TempDir dir;
  std::filesystem::create_directory("bin");
  WriteFile("bin/Zandel.BND", "Nothing N 1\n");
  const char* path = std::getenv("PATH");
  const std::string saved_path = path ? path : "";
  setenv("PATH", (dir.path() + "/bin").c_str(), 1);
  std::fflush(stderr);
  const int saved = dup(2);
  std::freopen("errors.txt", "w", stderr);
  EXPECT_FALSE(BindingsRead("zandel.exe/Zandel.EXE"));
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  if (path)
    setenv("PATH", saved_path.c_str(), 1);
  else
    unsetenv("PATH");
  EXPECT_EQ(ReadFile("errors.txt"),
            "No such function as \"Nothing\", binding file \"" + dir.path() + "/bin/Zandel.BND\", line 1.\n");
}

TEST(BindingLabels, WrittenAtTheEntryEnd) {
  std::string errors;
  ASSERT_TRUE(ReadBindings("ZoomIn Z+ 90\nHelp Shift-F1 340\nFullSize F 70\nFullSize G 71\n", &errors));
  EXPECT_EQ(MenuEntryText(kMenuDisplay, 1), "ZoomIn      [Z+]");
  EXPECT_EQ(MenuEntryText(kMenuDisplay, 1).size(), 16u);
  EXPECT_EQ(MenuEntryText(kMenuStatus, 0), "Help          [Shif]");
  // A second binding of the same entry overwrites the first label.
  EXPECT_EQ(MenuEntryText(kMenuWindow, 4), "FullSize          [G]");
  EXPECT_EQ(MenuEntryText(kMenuDisplay, 0), "ZoomOut         ");
}

TEST(BindingLabels, EveryEntryPaddedToItsMenuWidth) {
  MenuEntriesReset();
  const char* const titles[kMenuCount] = {"File", "Window", "Display", "Libs", "Draw", "Modify", "Status"};
  const int widths[kMenuCount] = {19, 21, 16, 20, 18, 19, 20};
  const int counts[kMenuCount] = {18, 12, 5, 6, 16, 13, 10};
  for (int m = 0; m < kMenuCount; ++m) {
    EXPECT_STREQ(MenuTitles()[m], titles[m]);
    EXPECT_EQ(MenuEntryWidth(m), widths[m]);
    ASSERT_EQ(MenuEntryCount(m), counts[m]);
    for (int e = 0; e < counts[m]; ++e) {
      const std::string_view text = MenuEntryText(m, e);
      EXPECT_EQ(text.size(), static_cast<size_t>(widths[m])) << text;
      EXPECT_EQ(text.substr(0, std::string_view(MenuEntryName(m, e)).size()), MenuEntryName(m, e));
    }
  }
  // The entries added after the specified ones of the Modify menu.
  EXPECT_STREQ(MenuEntryName(kMenuModify, 7), "ModifyDrop");
  EXPECT_STREQ(MenuEntryName(kMenuModify, 8), "Undo");
  EXPECT_STREQ(MenuEntryName(kMenuModify, 9), "Redo");
  EXPECT_STREQ(MenuEntryName(kMenuModify, 10), "ModifyDrag");
  // The Draw menu's entries of probes and designs follow the specified ones.
  const char* const added[] = {"ProbeNet", "DrawSheet", "DrawPort", "DrawGlobal", "EnterSheet", "LeaveSheet"};
  for (int e = 0; e < 6; ++e) EXPECT_STREQ(MenuEntryName(kMenuDraw, 10 + e), added[e]);
}

// A key beyond the toolkit's 50 stays in the table but is never delivered.
TEST(BindingsFile, FiftyHotKeysAtMost) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "GetMem M " + std::to_string(2000 + i) + "\n";
  std::string errors;
  ASSERT_TRUE(ReadBindings(text, &errors));
  EXPECT_EQ(Bindings().entries.size(), 60u);
  // The command counts its runs instead of asking the user.
  static int runs = 0;
  int menu = 0, entry = 0;
  ASSERT_TRUE(MenuFindEntry("GetMem", &menu, &entry));
  MenuSetCommand(menu, entry, [] {
    ++runs;
    return CommandResult{};
  });
  EXPECT_TRUE(HotKeyDispatch(2049));
  EXPECT_FALSE(HotKeyDispatch(2050));
  EXPECT_EQ(runs, 1);
}

}  // namespace
