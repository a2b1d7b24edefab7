// The mouse wheel in the real editor: a zoom step about the pointer that
// keeps the drawing point under it, pans with Shift and Ctrl, the help
// window and lists scrolled, and turns while pop-ups and rubber bands are
// up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture_drawing.h"
#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

using fixture::Records;

constexpr int kScriptExhausted = 3;

const char* const kBindings =
    "DrawConnect C 99\nSaveZDLFile S 115\nGetZoomFactor Z 122\nZoomOut + 43\nDrawWire W 119\n"
    "RedrawAll A 97\nDirectory D 100\nHelp H 104\n";
// Snapped to every drawing unit, so that a pick tells the very point under
// the pointer.
const char* const kFineSnap = "Mouse TRUE\nSnapDistance 1\nLibraries \"parts,logic\"\n";

ZandelRun RunOnDrawing(const std::string& script) {
  WriteFile("Zandel.cfg", kFineSnap);
  WriteFile("Zandel.BND", kBindings);
  fixture::WriteFixture("w.ZDL");
  return RunZandel({"w.ZDL"}, ZandelSetup{std::string(fixture::kWholeArea) + script});
}

// A connection dropped at the pointer (a click where the mouse is).
std::string DotAt(int x, int y) { return "key c\nclick " + std::to_string(x) + " " + std::to_string(y) + "\n"; }

std::vector<std::string> Dots(const std::string& file) {
  std::vector<std::string> dots;
  for (const std::string& r : Records(file))
    if (r.rfind("C ", 0) == 0) dots.push_back(r);
  return dots;
}

TEST(ZandelWheel, ZoomKeepsTheDrawingPointUnderThePointer) {
  // Away from the centre, odd pixels: every step, in and out, the pick
  // at the unmoved pointer lands on the same drawing point as the first.
  const struct {
    int x, y;
  } points[] = {{201, 151}, {550, 400}, {40, 390}};
  for (const auto& p : points) {
    TempDir dir;
    const std::string here = std::to_string(p.x) + " " + std::to_string(p.y);
    std::string script = DotAt(p.x, p.y);
    for (int notch : {1, 1, 1, 1, -1, -1, -1, -1, -1, -1})
      script += "wheel " + here + " " + std::to_string(notch) + "\n" + DotAt(p.x, p.y);
    const ZandelRun run = RunOnDrawing(script + "key s\nkey y\n");
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    std::vector<std::string> dots = Dots("w.ZDL");
    // The fixture's own two dots, then eleven picks.
    ASSERT_EQ(dots.size(), 13u) << here;
    dots.erase(std::remove_if(dots.begin(), dots.end(),
                              [](const std::string& d) { return d == "C 0 2400 1280" || d == "C 0 2000 1600"; }),
               dots.end());
    ASSERT_EQ(dots.size(), 11u) << here;
    for (const std::string& d : dots) EXPECT_EQ(d, dots.front()) << here;
    EXPECT_TRUE(TraceLines(run, "query \"Zoom").empty()) << here;
  }
}

TEST(ZandelWheel, StopsQuietlyAtTheZoomLimits) {
  TempDir dir;
  const ZandelRun run = RunOnDrawing("wheel 300 200 1\nwheel 300 200 3\nwheel 300 200 1\nkey z\nkey Enter\n"
                                     "wheel 300 200 -9\nwheel 300 200 -1\nkey z\nkey Enter\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{"query \"Current Zoom factor is 16.00000\" \"Continue\"",
                                      "query \"Current Zoom factor is 0.06250\" \"Continue\""}));
}

TEST(ZandelWheel, ZoomInAndOutAtOnePointGivesTheSameView) {
  TempDir dir;
  const ZandelRun run = RunOnDrawing("move 633 470\nsnapshot a.png\nwheel 123 321 1\nmove 633 470\nsnapshot big.png\n"
                                     "wheel 123 321 -1\nmove 633 470\nsnapshot b.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_FALSE(SameImage(LoadSnapshot("a.png"), LoadSnapshot("big.png")));
  EXPECT_TRUE(SameImage(LoadSnapshot("a.png"), LoadSnapshot("b.png")));
}

TEST(ZandelWheel, ShiftPansAcrossAndCtrlUpAndDown) {
  const struct {
    const char* held;
    bool dx;  // pans across, else up and down
  } cases[] = {{"shift", true}, {"ctrl", false}};
  for (const auto& c : cases) {
    TempDir dir;
    // A dot at the pointer before and after one notch of panning: the
    // second one is an eighth of the window off the first, the pan's way.
    const std::string held = c.held;
    const ZandelRun run = RunOnDrawing("move 633 470\nsnapshot a.png\nwheel 300 200 1 " + held + "\nmove 633 470\n" +
                                       "snapshot panned.png\nwheel 300 200 -1 " + held +
                                       "\nmove 633 470\nsnapshot b.png\n" + DotAt(300, 200) + "wheel 300 200 1 " +
                                       held + "\n" + DotAt(300, 200) + "key s\nkey y\n");
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_FALSE(SameImage(LoadSnapshot("a.png"), LoadSnapshot("panned.png"))) << held;
    EXPECT_TRUE(SameImage(LoadSnapshot("a.png"), LoadSnapshot("b.png"))) << held;
    const std::vector<std::string> dots = Dots("w.ZDL");
    ASSERT_EQ(dots.size(), 4u) << held;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Newest first: the dot after the pan, then the one before it.
    ASSERT_EQ(std::sscanf(dots[0].c_str(), "C 0 %d %d", &x2, &y2), 2);
    ASSERT_EQ(std::sscanf(dots[1].c_str(), "C 0 %d %d", &x1, &y1), 2);
    // The view went left (up): the pointer is over points further left (up).
    const int along = c.dx ? x2 - x1 : y2 - y1, across = c.dx ? y2 - y1 : x2 - x1;
    EXPECT_LT(along, 0) << held;
    EXPECT_EQ(across, 0) << held;
  }
}

TEST(ZandelWheel, ScrollsTheHelpWindow) {
  TempDir dir;
  // The help opens at its first line: a turn towards its start changes
  // nothing, one away from it shows later lines, one back the first again.
  const ZandelRun run = RunOnDrawing("key h\nkey Space\nmove 633 470\nsnapshot top.png\nwheel 300 200 1\n"
                                     "move 633 470\nsnapshot still.png\nwheel 300 200 -2\nmove 633 470\n"
                                     "snapshot down.png\nwheel 300 200 2\nmove 633 470\nsnapshot back.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_TRUE(SameImage(LoadSnapshot("top.png"), LoadSnapshot("still.png")));
  EXPECT_FALSE(SameImage(LoadSnapshot("top.png"), LoadSnapshot("down.png")));
  EXPECT_TRUE(SameImage(LoadSnapshot("top.png"), LoadSnapshot("back.png")));
}

TEST(ZandelWheel, ScrollsAListByThreeRowsANotch) {
  TempDir dir;
  std::vector<std::string> names;
  for (char c = 'a'; c <= 'y'; ++c) names.push_back(std::string(1, c) + ".txt");
  for (const std::string& n : names) WriteFile(n, "x");
  // The Directory list: its first row at (320, 106).
  const ZandelRun run = RunOnDrawing("key d\nwheel 320 106 -1\nclick 320 106\nkey d\nwheel 320 106 -2\n"
                                     "wheel 320 106 1\nclick 320 106\nkey d\nwheel 320 106 1\nclick 320 106\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  std::vector<std::string> all = names;
  for (const char* more : {"Zandel.BND", "Zandel.cfg", "w.ZDL"}) all.push_back(more);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(TraceLines(run, "list"),
            (std::vector<std::string>{"list \"Directory\" \"" + all[3] + "\"", "list \"Directory\" \"" + all[3] + "\"",
                                      "list \"Directory\" \"" + all[0] + "\""}));
}

TEST(ZandelWheel, TurnsUnderPopUpsAndRubberBandsLeaveNoTrace) {
  TempDir dir;
  // A menu and a message: the turn changes nothing under them.  A wire
  // being entered zooms and pans under its rubber band: what is left on the
  // screen is what a full redraw shows, and the wire has the points picked.
  const ZandelRun run = RunOnDrawing(
      "move 633 470\nsnapshot a.png\nclick 60 20\nwheel 300 200 1\nkey Space\nmove 633 470\nsnapshot menu.png\n"
      "key z\nwheel 300 200 1\nkey Esc\nmove 633 470\nsnapshot message.png\n"
      "key w\nclick 200 200\nwheel 250 230 1\nclick 250 260\nwheel 250 260 1 shift\nwheel 260 260 -1\n"
      "click 300 260\nkey Tab\nmove 633 470\nsnapshot drawn.png\nkey a\nmove 633 470\nsnapshot redrawn.png\n"
      "key s\nkey y\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_TRUE(SameImage(LoadSnapshot("a.png"), LoadSnapshot("menu.png")));
  EXPECT_TRUE(SameImage(LoadSnapshot("a.png"), LoadSnapshot("message.png")));
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{"query \"Current Zoom factor is 1.00000\" \"Continue\"",
                                      "query \"Save as \\\"" + std::filesystem::current_path().string() +
                                          "/w.ZDL\\\"?\" \"Yes\""}));
  EXPECT_TRUE(SameImage(LoadSnapshot("drawn.png"), LoadSnapshot("redrawn.png")));
  const std::vector<std::string> records = Records("w.ZDL");
  ASSERT_GE(records.size(), 4u);
  // The new wire, saved first: its points were picked through every view.
  EXPECT_EQ(records[0].rfind("P ", 0), 0u) << records[0];
  EXPECT_NE(records, fixture::Join({fixture::kWire, fixture::kEndDot, fixture::kDot, fixture::kText, fixture::kPart}));
}

}  // namespace
