// Every fatal text of the windows, save-back, message and text windows:
// "KELP_LIB: " and the text on standard error, exit status 5.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "kelp/image_save.h"
#include "kelp/message.h"
#include "kelp/text_window.h"
#include "toolkit_fixture.h"

namespace {

using ToolkitFatalTest = ToolkitTest;

// True when a file of the disk save-back is in `dir`.
bool ImageFilesIn(const std::filesystem::path& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().string().rfind("Kelp$Tmp", 0) == 0) return true;
  return false;
}

int PlainWindow() {
  return WindowCreate("Plain", 4, MakeWindowRect(100, 100, 200, 200), ColorBlue, ColorWhite, nullptr, nullptr,
                      nullptr);
}

TEST_F(ToolkitFatalTest, MisuseEndsTheProgramWithItsText) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* text;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"Window ID was not found.", [] { WindowFind(42); }},
      {"Window does not have a scroll bar.", [] { WindowSetScrollThumb(PlainWindow(), true, 0, 1); }},
      {"Window does not have a scroll bar.",
       [] {
         const int id = PlainWindow();
         WindowSetScrollBar(id, true, ScrollBarLeft, ColorRed);
         WindowSetScrollThumb(id, false, 0, 1);
       }},
      {"Window is not initialized to support text.", [] { WindowPrintf(PlainWindow(), true, "x"); }},
      {"Two draw messages with no erase in between.",
       [] {
         MessageDraw("one", ColorYellow, ColorYellow);
         MessageDraw("two", ColorYellow, ColorYellow);
       }},
      {"No message to erase.", [] { MessageErase(); }},
      {"Save image stack overflow.",
       [] {
         for (int i = 0; i <= kImageStackSize; ++i) ImageSave(0, 0, 10, 10);
       }},
      {"Save image stack underflow.", [] { ImageRestore(); }},
      {"Can not change image save method while image saved.",
       [] {
         ImageSave(0, 0, 10, 10);
         SaveBackSetMethod(SaveBackDisk);
       }},
      {"Can not change image save method while image saved.",
       [] {
         ImageSave(0, 0, 10, 10);
         SaveBackSetPath("/tmp/");
       }},
      {"XMS not implemented.", [] { SaveBackSetMethod(SaveBackXms); }},
      {"EMS driver not detected.", [] { SaveBackSetMethod(SaveBackEms); }},
      {"Fail to open image disk file.",
       [] {
         SaveBackSetPath("/nonexistent-directory-of-kelp/");
         SaveBackSetMethod(SaveBackDisk);
         ImageSave(0, 0, 10, 10);
       }},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(5), "^KELP_LIB: " + Literal(c.text) + "\n$") << c.text;
  }
}

// The disk method's file going wrong between the save and the restore, or
// the disk refusing the rows: an end with a text, never a screen restored
// from rows that were not there.
TEST_F(ToolkitFatalTest, ADiskImageThatCannotBeWrittenOrReadBackEndsTheProgram) {
  // Forked without a new start, the child works in this test's directory.
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string path = dir_.string() + "/";
  struct Case {
    const char* text;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"Fail to read image disk file.",
       [&] {
         ImageSave(0, 0, 50, 50);
         std::filesystem::resize_file(ImageNewest()->FileName, 100);
         ImageRestore();
       }},
      {"Fail to write image disk file.",
       [&] {
         // A file size limit stands in for a full disk.
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit limit{100, 100};
         setrlimit(RLIMIT_FSIZE, &limit);
         ImageSave(0, 0, 50, 50);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EXIT(
        {
          SaveBackSetPath(path.c_str());
          SaveBackSetMethod(SaveBackDisk);
          c.run();
        },
        ::testing::ExitedWithCode(5), "^KELP_LIB: " + Literal(c.text) + "\n$");
  }
  EXPECT_FALSE(ImageFilesIn(dir_));
}

TEST_F(ToolkitFatalTest, AFatalEndRestoresSavedImagesAndDeletesTheirFiles) {
  // Forked without a new start, the child writes into this test's directory.
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string path = dir_.string() + "/";
  EXPECT_EXIT(
      {
        SaveBackSetPath(path.c_str());
        SaveBackSetMethod(SaveBackDisk);
        ImageSave(0, 0, 50, 50);
        ImageSave(0, 0, 60, 60);
        MessageErase();
      },
      ::testing::ExitedWithCode(5), "No message to erase");
  EXPECT_FALSE(ImageFilesIn(dir_));
  EXPECT_EQ(Trace(), (std::vector<std::string>{"fatal \"No message to erase.\""}));
}

}  // namespace
