// The grid and the live modified mark in the real editor: the grid's look,
// its Status entry, dots kept under the objects and back after an erase;
// the status text's M and O as each command changes the drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_drawing.h"
#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

using fixture::Click;

constexpr int kScriptExhausted = 3;

const char* const kBindings =
    "TglShowGrid G 103\nRedrawAll A 97\nModifyDelete D 100\nDrawConnect C 99\nSaveZDLFile S 115\n"
    "SetSnapFactor F 102\n";
const char* const kPointerAway = "move 633 470\n";

ZandelRun RunWith(const std::string& config, const std::string& script) {
  WriteFile("Zandel.cfg", "Mouse TRUE\nLibraries \"parts,logic\"\n" + config);
  WriteFile("Zandel.BND", kBindings);
  fixture::WriteFixture("w.ZDL");
  return RunZandel({"w.ZDL"}, ZandelSetup{std::string(fixture::kWholeArea) + script});
}

// True when rows y0..y1 of two snapshots are the same.
bool SameRows(const RgbImage& a, const RgbImage& b, int y0, int y1) {
  if (a.width != b.width || a.height != b.height) return false;
  const size_t row = static_cast<size_t>(a.width) * 3;
  return std::equal(a.rgb.begin() + y0 * row, a.rgb.begin() + (y1 + 1) * row, b.rgb.begin() + y0 * row);
}

TEST(ZandelGrid, ShownAsConfiguredUnderTheObjects) {
  TempDir dir;
  const ZandelRun run = RunWith("ShowGrid TRUE\n", std::string(kPointerAway) + "snapshot grid.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(CompareWithGolden("grid.png", "grid.png"), "");
}

TEST(ZandelGrid, OffWithoutTheOptionAndToggledByItsEntry) {
  TempDir dir;
  const ZandelRun run = RunWith("", std::string(kPointerAway) + "snapshot off.png\nkey g\n" + kPointerAway +
                                        "snapshot on.png\nkey g\n" + kPointerAway + "snapshot off-again.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_FALSE(SameImage(LoadSnapshot("off.png"), LoadSnapshot("on.png")));
  EXPECT_TRUE(SameImage(LoadSnapshot("off.png"), LoadSnapshot("off-again.png")));
  TempDir configured;
  const ZandelRun shown = RunWith("ShowGrid TRUE\n", std::string(kPointerAway) + "snapshot on.png\n");
  EXPECT_EQ(shown.status, kScriptExhausted) << shown.errors;
  EXPECT_TRUE(SameImage(LoadSnapshot("on.png"), LoadSnapshot(dir.path() + "/on.png")));
}

TEST(ZandelGrid, DotsComeBackAfterAnEraseAndFollowTheSnapStep) {
  TempDir dir;
  // The lone dot deleted: what is left is what a full redraw shows.  A new
  // snap step moves the dots at once.
  const ZandelRun run = RunWith("ShowGrid TRUE\n", "key d\n" + Click(2000, 1600) + fixture::kSelect + kPointerAway +
                                                       "snapshot deleted.png\nkey a\n" + kPointerAway +
                                                       "snapshot redrawn.png\nkey f\nkey Esc\ntype 40\nkey Enter\n" +
                                                       kPointerAway + "snapshot step40.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_TRUE(SameImage(LoadSnapshot("deleted.png"), LoadSnapshot("redrawn.png")));
  EXPECT_FALSE(SameImage(LoadSnapshot("redrawn.png"), LoadSnapshot("step40.png")));
}

TEST(ZandelGrid, DotsComeBackUnderANameOnAHiddenLayer) {
  TempDir dir;
  // A wire deleted from under a part's name on a hidden layer, which is
  // drawn in the background colour: the dots come back where the
  // background shows, as a full redraw puts them.
  WriteFile("Zandel.cfg", "Mouse TRUE\nLibraries \"parts,logic\"\nShowGrid TRUE\n");
  WriteFile("Zandel.BND", kBindings);
  std::string text = fixture::Header();
  const size_t refdes = text.find("RefDes   15  1");
  ASSERT_NE(refdes, std::string::npos);
  text.replace(refdes, 14, "RefDes   15  0");
  for (const char* line : {"P L 0 2", "1300 800", "1800 800", "L R MMMMMMMM H H 1290 1000 1500 800",
                           "1 1400 900 1256 756 1544 1044", "1 0 0 -1"})
    text += std::string(line) + "\n";
  WriteFile("w.ZDL", text);
  const ZandelRun run =
      RunZandel({"w.ZDL"}, ZandelSetup{std::string(fixture::kWholeArea) + "key d\n" + Click(1750, 800) +
                                       fixture::kSelect + kPointerAway + "snapshot deleted.png\nkey a\n" +
                                       kPointerAway + "snapshot redrawn.png\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_TRUE(SameImage(LoadSnapshot("deleted.png"), LoadSnapshot("redrawn.png")));
}

TEST(ZandelModifiedMark, FollowsEachChangeAsItHappens) {
  TempDir dir;
  // Names on: the status text shows in the title bar.  After a new dot the
  // title shows what a full redraw shows (M), and after the save again what
  // it showed at first (O).
  const ZandelRun run =
      RunWith("WindowName TRUE\n", std::string(kPointerAway) + "snapshot start.png\nkey c\n" + Click(2400, 1600) +
                                       kPointerAway + "snapshot changed.png\nkey a\n" + kPointerAway +
                                       "snapshot redrawn.png\nkey s\nkey y\n" + kPointerAway + "snapshot saved.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const RgbImage start = LoadSnapshot("start.png"), changed = LoadSnapshot("changed.png");
  // The title bar: below the menu bar, above the drawing.
  constexpr int kTitleTop = 30, kTitleBottom = 50;
  EXPECT_FALSE(SameRows(start, changed, kTitleTop, kTitleBottom));
  EXPECT_TRUE(SameImage(changed, LoadSnapshot("redrawn.png")));
  EXPECT_TRUE(SameRows(start, LoadSnapshot("saved.png"), kTitleTop, kTitleBottom));
}

}  // namespace
