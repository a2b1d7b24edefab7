// The editor's ends: the fatal path closes the screen and returns to the
// start directory before the process ends with 70; the orderly end does the
// same with its own status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/editor_alloc.h"
#include "kelp/graphics.h"
#include "tests/common/temp_dir.h"

namespace {

// Where the exiting child writes what it saw at the very end.
std::string& ReportPath() {
  static std::string path;
  return path;
}

void ReportAtExit() {
  char* cwd = getcwd(nullptr, 0);
  if (std::FILE* f = std::fopen(ReportPath().c_str(), "w")) {
    std::fprintf(f, "%s %d %d", cwd ? cwd : "?", GraphDevice().GraphIsOpen ? 1 : 0, EditorBreakInstalled() ? 1 : 0);
    std::fclose(f);
  }
  std::free(cwd);
}

// Starts like the editor: start directory saved, Ctrl-C ignored, the
// screen open; then wanders off to another directory.
void StartAndWander(const std::string& elsewhere) {
  EditorSaveStartDirectory();
  EditorBreakInstall();
  setenv("KELP_DISPLAY", "headless", 1);
  GraphSetDriver(bgi::VGA);
  KelpResume();
  std::atexit(ReportAtExit);
  if (chdir(elsewhere.c_str()) != 0) std::abort();
}

TEST(EditorEnds, FatalClosesTheScreenAndReturnsHome) {
  TempDir dir;
  ReportPath() = dir.path() + "/report.txt";
  EXPECT_EXIT(
      {
        StartAndWander("/");
        EditorFatal(kNotEnoughMemory);
      },
      ::testing::ExitedWithCode(70), "^ZANDEL: Not enough memory, exit\n\n$");
  EXPECT_EQ(ReadFile(ReportPath()), dir.path() + " 0 0");
}

TEST(EditorEnds, ExitClosesTheScreenAndReturnsHome) {
  TempDir dir;
  ReportPath() = dir.path() + "/report.txt";
  EXPECT_EXIT(
      {
        StartAndWander("/tmp");
        EditorExit(4);
      },
      ::testing::ExitedWithCode(4), "^$");
  EXPECT_EQ(ReadFile(ReportPath()), dir.path() + " 0 0");
}

}  // namespace
