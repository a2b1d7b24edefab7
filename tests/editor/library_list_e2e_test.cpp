// A library of 100,000 parts browsed in the real editor: the "ViewLib" list
// reaches the parts near its end by keys and previews the one chosen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

constexpr int kScriptExhausted = 3;
constexpr int kParts = 100000;

// Parts N000000 onwards, each a square body with two pins.
std::string LongLibrary() {
  std::string text = "ZANDEL-LIB Version 1\n";
  char name[16];
  for (int i = 0; i < kParts; ++i) {
    std::snprintf(name, sizeof name, "N%06d", i);
    text += std::string("DEF ") + name + " U 2 0 1 0\nPINS\nA\nB\nENDPINS\nDRAW\nS 2 -20 -20 20 20\nENDDRAW\nENDDEF\n";
  }
  return text;
}

// Where a line of pixels across (or down) the screen at `at` differs between two snapshots.
std::vector<int> ChangedAlong(const RgbImage& a, const RgbImage& b, bool across, int at) {
  std::vector<int> changed;
  for (int i = 0; i < (across ? a.width : a.height); ++i) {
    const int x = across ? i : at, y = across ? at : i;
    if (PixelAt(a, x, y) != PixelAt(b, x, y)) changed.push_back(i);
  }
  return changed;
}

// On the 640x480 screen the list shows 23 parts, and the cursor opens it on
// row 11.  End shows the last 23: eleven rows down ("2" moves a row) is the
// last part.  Then, in the list opened again, End and PgUp show N099954 first.
TEST(ZandelLongLibrary, ViewLibReachesThePartsAtItsEndByKeys) {
  TempDir dir;
  WriteFile("big.lib", LongLibrary());
  WriteFile("empty.ZDL", "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:big\n");
  WriteFile("Zandel.BND", "ViewLibrary F6 320\n");
  WriteFile("Zandel.cfg", "Mouse TRUE\n");  // no shipped libraries: "big" is the only one
  const std::string away = "move 630 470\n";
  const std::string place_window = "click 60 60\nclick 590 400\n";
  ZandelSetup setup;
  std::string to_last_row;
  for (int i = 0; i < 11; ++i) to_last_row += "key 2\n";
  setup.script = place_window + away + "snapshot before.png\nkey F6\nkey Enter\nkey End\n" + to_last_row +
                 "key Enter\nkey End\nkey PgUp\nkey Enter\nkey Space\nkey Space\n" + away + "snapshot after.png\n";
  const ZandelRun run = RunZandel({"empty.ZDL"}, setup);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "list"),
            (std::vector<std::string>{"list \"View Libs\" \"big\"", "list \"ViewLib\" \"N099999\"",
                                      "list \"ViewLib\" \"N099965\"", "list \"ViewLib\" none",
                                      "list \"View Libs\" none"}));
  // The last part chosen stays on the screen at the preview point (479, 239):
  // its square body, 40 units at 4 pixels each, crosses the lines through it
  // at its four sides and nowhere else.
  const RgbImage before = LoadSnapshot("before.png"), after = LoadSnapshot("after.png");
  EXPECT_EQ(ChangedAlong(before, after, true, 240), (std::vector<int>{399, 559}));
  EXPECT_EQ(ChangedAlong(before, after, false, 480), (std::vector<int>{159, 319}));
}

}  // namespace
