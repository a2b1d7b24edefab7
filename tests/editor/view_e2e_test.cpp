// The Window and Display commands in the real editor: zoom limits, pans and
// their inverses, the scroll-bar click, FullSize, ShowName, the menus.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

constexpr int kScriptExhausted = 3;

// Keys for the commands under test; the window is placed at (60, 60) -
// (590, 300), 530 pixels wide.
const char* const kBindings =
    "ZoomOut + 43\nZoomIn - 45\nZoomReset 0 48\nPanWindowUp U 117\nPanWindowDown D 100\n"
    "PanWindowLeft L 108\nPanWindowRight R 114\nFullSize F 102\nShowName S 115\nRedrawAll A 97\n";
const char* const kPlaceWindow = "click 60 60\nclick 590 300\n";
const char* const kCursorAway = "move 630 470\n";

ZandelRun RunOnExample(const std::string& script) {
  CopyExamples();
  WriteFile("Zandel.BND", kBindings);
  return RunZandel({"circuit.ZDL"}, ZandelSetup{std::string(kPlaceWindow) + script});
}

std::string Repeat(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

TEST(ZandelZoom, FourStepsEachWayThenOutOfRange) {
  TempDir dir;
  const ZandelRun run = RunOnExample(Repeat("key +\n", 5) + "key c\nkey 0\n" + Repeat("key -\n", 5) + "key c\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::string refusal = "query \"Zoom value is out of range\" \"Continue\"";
  EXPECT_EQ(TraceLines(run, "query"), (std::vector<std::string>{refusal, refusal}));
}

TEST(ZandelZoom, ZoomKeepsThePanPoint) {
  TempDir dir;
  const ZandelRun run = RunOnExample(std::string(kCursorAway) + "snapshot a.png\nkey +\nkey +\nsnapshot big.png\n" +
                                     "key -\nkey -\nsnapshot b.png\nkey +\nkey 0\nsnapshot c.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_TRUE(SameImage(LoadSnapshot("a.png"), LoadSnapshot("b.png")));
  EXPECT_TRUE(SameImage(LoadSnapshot("a.png"), LoadSnapshot("c.png")));
  EXPECT_FALSE(SameImage(LoadSnapshot("a.png"), LoadSnapshot("big.png")));
  EXPECT_EQ(CompareWithGolden("big.png", "zoom_factor_4.png"), "");
}

TEST(ZandelPan, EachPanUndoneByItsInverse) {
  const struct {
    const char* there;
    const char* back;
  } pairs[] = {{"u", "d"}, {"d", "u"}, {"l", "r"}, {"r", "l"}};
  for (const auto& p : pairs) {
    TempDir dir;
    const ZandelRun run = RunOnExample(std::string(kCursorAway) + "snapshot a.png\nkey " + p.there +
                                       "\nsnapshot moved.png\nkey " + p.back + "\nsnapshot b.png\n");
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_FALSE(SameImage(LoadSnapshot("a.png"), LoadSnapshot("moved.png"))) << p.there;
    EXPECT_TRUE(SameImage(LoadSnapshot("a.png"), LoadSnapshot("b.png"))) << p.there;
  }
}

TEST(ZandelPan, HalfAWindowUpShowsTheSheetTop) {
  TempDir dir;
  const ZandelRun run = RunOnExample(std::string(kCursorAway) + "key u\nsnapshot up.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(CompareWithGolden("up.png", "pan_up.png"), "");
}

// The first column of the horizontal bar's thumb: the trough's colour
// starts the bar, the thumb is the first other colour after it.
int ThumbStartColumn(const RgbImage& image) {
  const int y = 300 + 8, first = 61, last = 589;
  const unsigned trough = PixelAt(image, first, y);
  for (int x = first; x <= last; ++x)
    if (PixelAt(image, x, y) != trough) return x;
  return -1;
}

TEST(ZandelScrollBar, ThumbAndClickOnAHalfSheetWindow) {
  TempDir dir;
  // A click at the bar's right end asks for pan x 3000: the thumb then
  // starts at half the bar instead of a quarter.  A click at its left end
  // asks for 1000, where the thumb starts at the bar's start.
  const ZandelRun run = RunOnExample(std::string(kCursorAway) + "snapshot before.png\nclick 590 308\n" + kCursorAway +
                                     "snapshot right.png\nclick 60 308\n" + kCursorAway + "snapshot left.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  // 530 pixels show half the sheet: the thumb starts at 0.25 of the bar.
  EXPECT_EQ(ThumbStartColumn(LoadSnapshot("before.png")), 61 + 132);
  EXPECT_EQ(ThumbStartColumn(LoadSnapshot("right.png")), 61 + 265);
  const RgbImage left = LoadSnapshot("left.png");
  EXPECT_NE(PixelAt(left, 61, 308), PixelAt(LoadSnapshot("before.png"), 61, 308));
  EXPECT_EQ(CompareWithGolden("right.png", "scroll_right_end.png"), "");
}

TEST(ZandelWindow, FullSizeTwiceRestoresTheWindow) {
  TempDir dir;
  // RedrawAll first: the root window's name is gone, as after the second FullSize.
  const ZandelRun run = RunOnExample("key a\n" + std::string(kCursorAway) + "snapshot a.png\nkey f\nclick 300 200\n" +
                                     kCursorAway + "snapshot full.png\nkey f\nclick 300 200\n" + kCursorAway +
                                     "snapshot b.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_TRUE(SameImage(LoadSnapshot("a.png"), LoadSnapshot("b.png")));
  EXPECT_EQ(CompareWithGolden("full.png", "full_size.png"), "");
  EXPECT_EQ(TraceLines(run, "message"), (std::vector<std::string>{ExampleLibraryMessages()[0],
                                                                   ExampleLibraryMessages()[2],
                                                                   "message \"Select first window corner\"",
                                                                   "message \"Select second corner position\"",
                                                                   "message \"Select window\"",
                                                                   "message \"Select window\""}));
}

TEST(ZandelWindow, FullSizeOfTheRootWindowDoesNothing) {
  TempDir dir;
  const ZandelRun run = RunOnExample(std::string(kCursorAway) + "snapshot a.png\nkey f\nclick 620 460\n" +
                                     kCursorAway + "snapshot b.png\nkey f\nkey Space\nsnapshot c.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_TRUE(SameImage(LoadSnapshot("a.png"), LoadSnapshot("b.png")));
  EXPECT_TRUE(SameImage(LoadSnapshot("a.png"), LoadSnapshot("c.png")));
}

TEST(ZandelWindow, ShowNameOnAndOff) {
  // The title shows the whole path: a directory of a known name.
  TempDir dir("/tmp/zandel_show_name_test");
  const ZandelRun run = RunOnExample(std::string(kCursorAway) + "snapshot a.png\nkey s\nkey n\n" + kCursorAway +
                                     "snapshot same.png\nkey s\nkey y\n" + kCursorAway + "snapshot named.png\n" +
                                     "key s\nkey n\n" + kCursorAway + "snapshot unnamed.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"), (std::vector<std::string>{"query \"Show Window Names\" \"No\"",
                                                                 "query \"Show Window Names\" \"Yes\"",
                                                                 "query \"Show Window Names\" \"No\""}));
  // The same answer as the setting changes and redraws nothing.
  EXPECT_TRUE(SameImage(LoadSnapshot("a.png"), LoadSnapshot("same.png")));
  EXPECT_EQ(CompareWithGolden("named.png", "show_name_on.png"), "");
  EXPECT_FALSE(SameImage(LoadSnapshot("named.png"), LoadSnapshot("unnamed.png")));
}

// In a window too narrow for its whole path, the title bar shows the end of
// the path between the layer label and the status text, which stay as they
// are drawn beside a short path that fits.
TEST(ZandelWindow, NarrowWindowCutsItsNameFromTheLeft) {
  const std::string pid = std::to_string(getpid());
  const std::string script = "click 60 100\nclick 460 300\n" + std::string(kCursorAway) + "snapshot title.png\n";
  RgbImage titles[2];
  const std::string dirs[2] = {"/tmp/zt" + pid, "/tmp/zandel_title_" + pid + "_in_a_directory_of_a_longer_name"};
  for (int i = 0; i < 2; ++i) {
    TempDir dir(dirs[i]);
    CopyExamples();
    WriteFile("Zandel.cfg", "Mouse TRUE\nWindowName TRUE\n");
    const ZandelRun run = RunZandel({"circuit.ZDL"}, ZandelSetup{script});
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    titles[i] = LoadSnapshot("title.png");
  }
  // The title row; the layer label at its left end, the status at its right.
  constexpr int kTop = 62, kBottom = 90;
  const struct {
    int x1, x2;
  } ends[] = {{30, 86}, {374, 470}};
  for (const auto& end : ends) {
    for (int y = kTop; y <= kBottom; ++y)
      for (int x = end.x1; x <= end.x2; ++x)
        ASSERT_EQ(PixelAt(titles[0], x, y), PixelAt(titles[1], x, y)) << "at " << x << ", " << y;
  }
  // The middle shows the two paths' ends.
  bool differ = false;
  for (int x = 100; x < 360 && !differ; ++x)
    for (int y = kTop; y <= kBottom && !differ; ++y) differ = PixelAt(titles[0], x, y) != PixelAt(titles[1], x, y);
  EXPECT_TRUE(differ);
}

TEST(ZandelMenus, DisplayZoomOutFromTheMenuBar) {
  TempDir dir;
  const ZandelRun run = RunOnExample("click 230 15\nclick 230 50\n" + std::string(kCursorAway) + "snapshot z.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  ASSERT_EQ(TraceLines(run, "menu").size(), 1u);
  EXPECT_EQ(TraceLines(run, "menu")[0], "menu \"ZoomOut      [+]\" \"ZoomOut      [+]\"" );
  EXPECT_EQ(CompareWithGolden("z.png", "menu_zoom_out.png"), "");
}

}  // namespace

namespace {

// Two overlapping windows: a.ZDL below, b.ZDL on top and active.
ZandelRun RunOnTwo(const std::string& script) {
  CopyExamples();
  std::filesystem::copy_file("circuit.ZDL", "a.ZDL");
  std::filesystem::copy_file("circuit.ZDL", "b.ZDL");
  WriteFile("Zandel.BND", std::string(kBindings) + "NameActive K 107\nPushWindow P 112\nPopWindow O 111\n");
  return RunZandel({"a.ZDL", "b.ZDL"},
                   ZandelSetup{"click 40 60\nclick 400 330\nclick 250 200\nclick 620 440\n" + script});
}

TEST(ZandelWindow, NameActiveChoosesFromTheFileNames) {
  TempDir dir;
  // The list shows the newest first; the cursor starts on its second row.
  const ZandelRun run = RunOnTwo("key k\nkey Enter\nkey +\n" + std::string(kCursorAway) + "snapshot s.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "list"), (std::vector<std::string>{"list \"File Names\" \"a.ZDL\""}));
  EXPECT_EQ(CompareWithGolden("s.png", "name_active_first_zoomed.png"), "");
}

TEST(ZandelWindow, PushThenPopRestoresTheStack) {
  TempDir dir;
  const ZandelRun run = RunOnTwo(std::string(kCursorAway) + "key a\nsnapshot before.png\nkey p\nclick 500 400\n" +
                                 kCursorAway + "snapshot pushed.png\nkey o\nclick 500 400\n" + kCursorAway +
                                 "snapshot popped.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(CompareWithGolden("pushed.png", "push_window.png"), "");
  EXPECT_TRUE(SameImage(LoadSnapshot("before.png"), LoadSnapshot("popped.png")));
}

}  // namespace

namespace {

TEST(ZandelWindow, ResizeThenMove) {
  TempDir dir;
  CopyExamples();
  WriteFile("Zandel.BND", std::string(kBindings) + "MoveWindow M 109\nResizeWindow Z 122\n");
  // New corners (100, 120) and (400, 300); then the window's centre goes to
  // (420, 330); the root window cannot be moved.
  const ZandelRun run = RunZandel(
      {"circuit.ZDL"}, ZandelSetup{"key Space\nkey z\nclick 300 200\nclick 100 120\nclick 400 300\n"
                                   "key m\nclick 250 210\nclick 420 330\nkey m\nclick 620 40\n" +
                                   std::string(kCursorAway) + "snapshot s.png\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "message"),
            (std::vector<std::string>{ExampleLibraryMessages()[0], ExampleLibraryMessages()[2],
                                      "message \"Select first window corner\"", "message \"Select window\"",
                                      "message \"Select first window corner\"",
                                      "message \"Select second corner position\"", "message \"Select window\"",
                                      "message \"Select new window position\"", "message \"Select window\""}));
  EXPECT_EQ(CompareWithGolden("s.png", "resized_and_moved.png"), "");
}

}  // namespace
