// Save-back: the stack, the memory method's strips, the disk method's files,
// clipping, and the hot-key condition and suspend it is connected to.
#include "kelp/image_save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kelp/hotkeys.h"
#include "kelp/message.h"
#include "toolkit_fixture.h"

namespace {

namespace fs = std::filesystem;

using ImageSaveTest = ToolkitTest;

// A pattern that differs from pixel to pixel, so that a misplaced row shows.
void DrawPattern() {
  for (int y = 0; y <= ScreenMaxY; y += 3) {
    SetColor(1 + y % 15);
    bgi::line(0, y, ScreenMaxX, (y * 7) % (ScreenMaxY + 1));
  }
  for (int x = 0; x <= ScreenMaxX; x += 5) {
    SetColor(1 + x % 13);
    bgi::line(x, 0, (x * 3) % (ScreenMaxX + 1), ScreenMaxY);
  }
}

void Scribble(int x1, int y1, int x2, int y2) {
  SetColor(15);
  bgi::bar(x1, y1, x2, y2);
}

TEST_F(ImageSaveTest, EveryMethodPutsBackWhatWasThereNewestFirst) {
  for (int method : {SaveBackMemory, SaveBackDisk}) {
    SCOPED_TRACE(method);
    SaveBackSetPath(method == SaveBackDisk ? (dir_.string() + "/").c_str() : "");
    SaveBackSetMethod(method);
    DrawPattern();
    const std::vector<uint8_t> original = Screen();
    ImageSave(100, 100, 300, 250);
    Scribble(90, 90, 310, 260);
    const std::vector<uint8_t> scribbled = Screen();
    ImageSave(-50, -40, 700, 520);  // partly off the screen: clipped to it
    Scribble(0, 0, ScreenMaxX, ScreenMaxY);
    EXPECT_EQ(ImageDepth(), 2);
    ImageRestore();
    EXPECT_EQ(Screen(), scribbled);
    ImageRestore();
    // Only the first rectangle comes back: the scribble's margin stays.
    std::vector<uint8_t> expected = scribbled;
    for (int y = 100; y <= 250; ++y)
      for (int x = 100; x <= 300; ++x) expected[y * 640 + x] = original[y * 640 + x];
    EXPECT_EQ(Screen(), expected);
    EXPECT_EQ(ImageDepth(), 0);
  }
}

TEST_F(ImageSaveTest, AWholeScreenInMemoryIsKeptInStripsSharingARow) {
  DrawPattern();
  const std::vector<uint8_t> original = Screen();
  ImageSave(0, 0, ScreenMaxX, ScreenMaxY);
  const SavedImageStruct* node = ImageNewest();
  ASSERT_NE(node, nullptr);
  // One row of 640 pixels at 16 colours: 4 planes of 80 bytes, plus the header.
  const int row = static_cast<int>(bgi::imagesize(0, 0, 639, 0));
  const int strip = 32767 / row;
  std::vector<int> tops;
  for (const SavedImageStruct* n = node; n; n = n->NextPart) {
    tops.push_back(n->Y1);
    EXPECT_EQ(n->Y2, std::min(n->Y1 + strip, 479));
  }
  ASSERT_GT(tops.size(), 1u);
  for (size_t i = 0; i < tops.size(); ++i) EXPECT_EQ(tops[i], static_cast<int>(i) * strip);
  Scribble(0, 0, ScreenMaxX, ScreenMaxY);
  ImageRestore();
  EXPECT_EQ(Screen(), original);
}

// The disk method's files in `dir` whose names begin with `start`.
std::vector<fs::path> ImageFiles(const fs::path& dir, const std::string& start) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind(start, 0) == 0) found.push_back(entry.path());
  return found;
}

TEST_F(ImageSaveTest, DiskFilesAreNamedAfterTheDepthAndDeletedOnRestore) {
  // Without a path the files go to the current directory.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_);
  SaveBackSetMethod(SaveBackDisk);
  EXPECT_EQ(ImageFileName(0), "Kelp$Tmp.SMA");
  EXPECT_EQ(ImageFileName(1), "Kelp$Tmp.SMB");
  ImageSave(10, 10, 60, 60);
  // Each name is the depth's and six characters of its own.
  const std::vector<fs::path> first = ImageFiles(dir_, "Kelp$Tmp.SMA-");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].filename().string().size(), std::string("Kelp$Tmp.SMA-").size() + 6);
  EXPECT_EQ(fs::status(first[0]).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  ImageSave(20, 20, 80, 80);
  const std::vector<fs::path> second = ImageFiles(dir_, "Kelp$Tmp.SMB-");
  ASSERT_EQ(second.size(), 1u);
  const size_t rowBytes = bgi::imagesize(20, 0, 80, 0);
  EXPECT_EQ(fs::file_size(second[0]), rowBytes * 61);
  ImageRestore();
  EXPECT_FALSE(fs::exists(second[0]));
  EXPECT_TRUE(fs::exists(first[0]));
  ImageRestore();
  EXPECT_FALSE(fs::exists(first[0]));
  fs::current_path(cwd);

  // The path is put in front without a separator of its own.
  SaveBackSetPath((dir_.string() + "/sub-").c_str());
  EXPECT_EQ(ImageFileName(2), dir_.string() + "/sub-Kelp$Tmp.SMC");
}

// An image file is the save's own: a link planted under the depth's name is
// neither followed nor removed, and a file taken away from under a pop-up
// (another program cleaning the directory) still gives its rows back.
TEST_F(ImageSaveTest, AnImageFileIsTheSavesOwn) {
  SaveBackSetPath((dir_.string() + "/").c_str());
  SaveBackSetMethod(SaveBackDisk);
  { std::ofstream(dir_ / "victim") << "precious\n"; }
  fs::create_symlink(dir_ / "victim", dir_ / "Kelp$Tmp.SMA");
  DrawPattern();
  const std::vector<uint8_t> original = Screen();
  ImageSave(30, 30, 230, 130);
  Scribble(30, 30, 230, 130);
  for (const fs::path& file : ImageFiles(dir_, "Kelp$Tmp.SMA-")) fs::remove(file);
  ImageRestore();
  EXPECT_EQ(Screen(), original);
  std::ifstream in(dir_ / "victim");
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "precious");
  EXPECT_TRUE(fs::is_symlink(dir_ / "Kelp$Tmp.SMA"));
  EXPECT_TRUE(ImageFiles(dir_, "Kelp$Tmp.SMA-").empty());
}

TEST_F(ImageSaveTest, AChangeOfDirectoryWhileAnImageIsSavedStillFindsItsFile) {
  const fs::path cwd = fs::current_path();
  fs::create_directories(dir_ / "saved-here");
  fs::create_directories(dir_ / "elsewhere");
  fs::current_path(dir_ / "saved-here");
  SaveBackSetMethod(SaveBackDisk);
  DrawPattern();
  const std::vector<uint8_t> original = Screen();
  ImageSave(40, 40, 200, 120);
  Scribble(40, 40, 200, 120);
  fs::current_path(dir_ / "elsewhere");
  ImageRestore();
  fs::current_path(cwd);
  EXPECT_EQ(Screen(), original);
  EXPECT_TRUE(ImageFiles(dir_ / "saved-here", "Kelp$Tmp").empty());
}

TEST_F(ImageSaveTest, SuspendRestoresTheScreenAndDeletesTheFiles) {
  SaveBackSetPath((dir_.string() + "/").c_str());
  SaveBackSetMethod(SaveBackDisk);
  DrawPattern();
  const std::vector<uint8_t> original = Screen();
  ImageSave(0, 0, 200, 200);
  Scribble(0, 0, 200, 200);
  ImageSave(100, 100, 300, 300);
  Scribble(100, 100, 300, 300);
  // KelpSuspend closes the screen; look at it through the restore it runs.
  ImageRestoreAll();
  EXPECT_EQ(Screen(), original);
  EXPECT_EQ(ImageDepth(), 0);
  ImageSave(0, 0, 10, 10);
  KelpSuspend();
  EXPECT_EQ(ImageDepth(), 0);
  EXPECT_TRUE(ImageFiles(dir_, "Kelp$Tmp").empty());
  KelpResume();
  if (GraphDevice().SavedStdout >= 0) dup2(GraphDevice().SavedStdout, 1);
}

// A bound key can shell out while a status message is shown: the suspend
// puts the screen back and empties the stack, and the message, still open,
// is erased after the resume.  Its restore has nothing left to put back; a
// restore beyond it is still an underflow.
TEST_F(ImageSaveTest, APopUpOpenAcrossASuspendClosesAfterTheResume) {
  for (int method : {SaveBackMemory, SaveBackDisk}) {
    SCOPED_TRACE(method);
    SaveBackSetPath((dir_.string() + "/").c_str());
    SaveBackSetMethod(method);
    SaveBackSetAsync(false);
    MessageDraw("Pick Polyline point:", ColorYellow, ColorBlue);
    KelpSuspend();
    KelpResume();
    if (GraphDevice().SavedStdout >= 0) dup2(GraphDevice().SavedStdout, 1);
    EXPECT_TRUE(HotKeysSuspended());  // the message is still open
    const std::vector<uint8_t> redrawn = Screen();
    MessageErase();
    EXPECT_FALSE(HotKeysSuspended());
    EXPECT_FALSE(MessageShown());
    EXPECT_EQ(Screen(), redrawn);
    EXPECT_EQ(ImageDepth(), 0);
    EXPECT_TRUE(ImageFiles(dir_, "Kelp$Tmp").empty());
  }
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(ImageRestore(), ::testing::ExitedWithCode(5), "Save image stack underflow");
}

TEST_F(ImageSaveTest, HotKeysWaitWhileImagesAreSavedUnlessAsyncEventsAreAllowed) {
  struct Case {
    bool async;
    int saved;
    bool suspended;
  };
  const Case cases[] = {{false, 0, false}, {false, 1, true}, {true, 1, false}, {true, 14, false}, {true, 15, true}};
  for (const Case& c : cases) {
    SaveBackSetAsync(c.async);
    for (int i = 0; i < c.saved; ++i) ImageSave(0, 0, 10, 10);
    EXPECT_EQ(HotKeysSuspended(), c.suspended) << c.async << " " << c.saved;
    ImageRestoreAll();
  }
}

}  // namespace
