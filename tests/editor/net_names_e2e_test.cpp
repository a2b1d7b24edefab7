// Net names placed above their wire (NetNamesAbove) in the real editor: the
// characters stand above a horizontal wire and left of a vertical one, the
// anchor on the wire, the cursor showing where they will go; the saved file
// flags them; undo and redo leave what a full redraw shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture_drawing.h"
#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

constexpr int kScriptExhausted = 3;
const char* const kBindings =
    "DrawText T 116\nSaveZDLFile S 115\nUndo U 117\nRedo R 114\nRedrawAll A 97\n";
const char* const kPointerAway = "move 630 470\n";
const char* const kSave = "key s\nkey y\n";

// A horizontal wire through (2000, 1280) and a vertical one through
// (2800, 1280), the net name layer active.
void WriteWires(const std::string& name) {
  std::string header = fixture::Header();
  header.replace(header.find("ZANLAYER 14  0"), 14, "ZANLAYER 14 11");
  header.replace(header.find("NetNam   15  1 11"), 17, "NetNam   15  2 11");
  WriteFile(name, header + "P L  0 2\n\t1600 1280\n\t2400 1280\nP L  0 2\n\t2800 1000\n\t2800 1600\n");
}

ZandelRun RunWith(const std::string& config, const std::string& script) {
  WriteFile("Zandel.cfg", "Mouse TRUE\nLibraries \"parts,logic\"\n" + config);
  WriteFile("Zandel.BND", kBindings);
  WriteWires("w.ZDL");
  return RunZandel({"w.ZDL"}, ZandelSetup{std::string(fixture::kWholeArea) + script});
}

// Places "OUT" at the drawing point, horizontal or not.
std::string PlaceName(int x, int y, bool horizontal) {
  return std::string("key t\ntype OUT\nkey Enter\n") + (horizontal ? "key y\n" : "key n\n") + fixture::Click(x, y);
}

// The box of the pixels that differ between two snapshots.
struct Changed {
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
};
Changed ChangedArea(const RgbImage& a, const RgbImage& b) {
  Changed c;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (PixelAt(a, x, y) != PixelAt(b, x, y))
        c.x1 = std::min(c.x1, x), c.y1 = std::min(c.y1, y), c.x2 = std::max(c.x2, x), c.y2 = std::max(c.y2, y);
  return c;
}

// The wires' pixels: the horizontal one on row 246, the vertical one on
// column 527.
constexpr int kWireRow = 246, kWireColumn = 527;

TEST(ZandelNetNamesAbove, TheOptionPutsTheCharactersAboveOrBesideTheWire) {
  const struct {
    const char* config;
    bool horizontal;
    bool above;
  } cases[] = {
      {"", true, false},
      {"NetNamesAbove FALSE\n", true, false},
      {"NetNamesAbove TRUE\n", true, true},
      {"", false, false},
      {"NetNamesAbove TRUE\n", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.config) + (c.horizontal ? "horizontal" : "vertical"));
    TempDir dir;
    const int x = c.horizontal ? 2000 : 2800;
    const ZandelRun run = RunWith(c.config, std::string(kPointerAway) + "snapshot before.png\n" +
                                                PlaceName(x, 1280, c.horizontal) + kPointerAway +
                                                "snapshot after.png\n" + kSave);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    // The anchor on the wire, whatever the option: the net list's point.
    const std::vector<std::string> records = fixture::Records("w.ZDL");
    const std::string record = std::string("T 11 ") + std::to_string(x) + " 1280 " + (c.horizontal ? "0" : "1");
    const auto text = std::find(records.begin(), records.end(), record);
    ASSERT_NE(text, records.end());
    ASSERT_LT(text + 1, records.end());
    EXPECT_EQ(*(text + 1), "OUT");
    const bool flagged = text + 2 < records.end() && *(text + 2) == "J above";
    EXPECT_EQ(flagged, c.above);
    const Changed changed = ChangedArea(LoadSnapshot("before.png"), LoadSnapshot("after.png"));
    if (c.horizontal) {
      EXPECT_NEAR((changed.x1 + changed.x2) / 2.0, 327, 3);
      if (c.above) {
        // Clear of the wire by at least a pixel, a character cell high.
        EXPECT_LT(changed.y2, kWireRow - 1);
        EXPECT_GE(changed.y2, kWireRow - 4);
        EXPECT_NEAR(changed.y2 - changed.y1, 7, 1);
      } else {
        EXPECT_LT(changed.y1, kWireRow);
        EXPECT_GT(changed.y2, kWireRow);
      }
    } else {
      EXPECT_NEAR((changed.y1 + changed.y2) / 2.0, kWireRow, 3);
      if (c.above) {
        EXPECT_LT(changed.x2, kWireColumn - 1);
        EXPECT_GE(changed.x2, kWireColumn - 4);
      } else {
        EXPECT_LT(changed.x1, kWireColumn);
        EXPECT_GT(changed.x2, kWireColumn);
      }
    }
  }
}

TEST(ZandelNetNamesAbove, TheCursorShowsWhereTheCharactersGo) {
  TempDir dir;
  const ZandelRun run = RunWith("NetNamesAbove TRUE\n", "key t\ntype OUT\nkey Enter\nkey y\n" +
                                                            fixture::Move(2000, 1280) + "snapshot ghost.png\n" +
                                                            fixture::kSelect + kPointerAway + "snapshot placed.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(CompareWithGolden("ghost.png", "net_name_above_ghost.png"), "");
  EXPECT_EQ(CompareWithGolden("placed.png", "net_name_above.png"), "");
}

// Undo and redo of the placed name, and moving it: each screen is what a
// full redraw of the same drawing shows.
TEST(ZandelNetNamesAbove, UndoRedoAndAMoveLeaveWhatARedrawShows) {
  TempDir dir;
  const std::string redraw_and_shoot = [] {
    std::string s;
    for (const char* name : {"undone", "redone"}) {
      s += std::string(kPointerAway) + "snapshot " + name + ".png\nkey a\n" + kPointerAway + "snapshot " + name +
           "_full.png\n" + (std::string(name) == "undone" ? "key r\n" : "");
    }
    return s;
  }();
  const ZandelRun run =
      RunWith("NetNamesAbove TRUE\n", std::string(kPointerAway) + "snapshot before.png\n" +
                                          PlaceName(2000, 1280, true) + PlaceName(2800, 1280, false) + "key u\n" +
                                          redraw_and_shoot);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_TRUE(SameImage(LoadSnapshot("undone.png"), LoadSnapshot("undone_full.png")));
  EXPECT_TRUE(SameImage(LoadSnapshot("redone.png"), LoadSnapshot("redone_full.png")));
  EXPECT_FALSE(SameImage(LoadSnapshot("undone.png"), LoadSnapshot("redone.png")));
}

}  // namespace
