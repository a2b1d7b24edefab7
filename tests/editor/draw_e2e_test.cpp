// The Draw and Status menus in the real editor: texts placed with the box
// cursor, wires, buses, lines and dots entered point by point, the Layers
// dialog, one-colour mode, the settings and the help window, checked on the
// trace and on snapshots of the screen.  A snapshot taken right after an
// entry equals one after RedrawAll: what was drawn during the entry is what
// the drawing now holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "schematic/drawing_file.h"
#include "tests/common/run_program.h"
#include "tests/common/temp_dir.h"
#include "saved_drawing.h"
#include "zandel_run.h"

namespace {

constexpr int kScriptExhausted = 3;

// The drawing window fills the drawing area; the view shows one pixel per
// 4 drawing units, so the snap step of 16 units is 4 pixels.
const char* const kPlaceWindow = "click 20 40\nclick 620 440\n";
const char* const kCursorAway = "move 630 470\n";
// Lower-case keys that no query answers (y, n and c do); typed texts are
// upper case, since bound keys win also while a text is typed.
const char* const kBindings =
    "DrawText T 116\nDrawWire W 119\nDrawConnect D 100\nDrawLine L 108\nDrawBus B 98\nChangeLayer A 97\n"
    "TglOneColor O 111\nSetOneColor K 107\nShowName S 115\nRedrawAll R 114\nHelp F1 315\nGetMemoryFree M 109\n"
    "GetZoomFactor Z 122\nSetDrawText X 120\nSetTextSize E 101\nSetAutoPan P 112\nSetHVLines V 118\n"
    "SetSnapFactor F 102\nSetLineWidth I 105\nZoomIn + 43\nSaveZDLFile S2 342\nDrawNoConnect J 106\n";
// Saves the drawing under its name.
const char* const kSave = "key 342\nkey y\n";

ZandelRun RunOnEmptyDrawing(const std::string& script, bool shipped_files = true) {
  WriteFile("empty.ZDL", "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n");
  WriteFile("Zandel.BND", kBindings);
  const std::string full_script = std::string(kPlaceWindow) + script;
  ZandelSetup setup{full_script};
  if (!shipped_files) {
    // Nothing shipped is found: the mouse is switched on here.
    WriteFile("Zandel.cfg", "Mouse TRUE\n");
    setup = LoneZandel(full_script);
  }
  return RunZandel({"empty.ZDL"}, setup);
}

std::vector<std::string> WithoutWindowPlacing(const std::vector<std::string>& trace) {
  std::vector<std::string> lines;
  for (const std::string& line : trace)
    if (line.find("corner") == std::string::npos) lines.push_back(line);
  return lines;
}

// Snapshots before, right after, and after a RedrawAll.
std::string Snapshots(const std::string& between) {
  return std::string(kCursorAway) + "snapshot before.png\n" + between + kCursorAway + "snapshot after.png\nkey r\n" +
         kCursorAway + "snapshot redrawn.png\n";
}

// The bounding box of the pixels that differ between two snapshots.
struct Changed {
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
  int Width() const { return x2 - x1 + 1; }
  int Height() const { return y2 - y1 + 1; }
};
Changed ChangedArea(const RgbImage& a, const RgbImage& b, int top = 0, int bottom = 1 << 30) {
  Changed c;
  for (int y = top; y < std::min(a.height, bottom); ++y)
    for (int x = 0; x < a.width; ++x)
      if (PixelAt(a, x, y) != PixelAt(b, x, y)) {
        c.x1 = std::min(c.x1, x), c.y1 = std::min(c.y1, y);
        c.x2 = std::max(c.x2, x), c.y2 = std::max(c.y2, y);
      }
  return c;
}

// True when a pixel within `r` of (x, y) differs.
bool ChangedNear(const RgbImage& a, const RgbImage& b, int x, int y, int r = 2) {
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      if (PixelAt(a, x + dx, y + dy) != PixelAt(b, x + dx, y + dy)) return true;
  return false;
}

// Clicks at each point.
std::string Clicks(const std::vector<std::pair<int, int>>& points) {
  std::string s;
  for (const auto& [x, y] : points) s += "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
  return s;
}

TEST(ZandelDrawText, VerticalTextPlacedWhereSelected) {
  TempDir dir;
  const ZandelRun run = RunOnEmptyDrawing(Snapshots("key t\ntype HELLO\nkey Enter\nkey n\nclick 300 200\n"));
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(WithoutWindowPlacing(run.trace),
            (std::vector<std::string>{"query \"Text:\" \"HELLO\"", "query \"Horizonal?\" \"No\"",
                                      "message \"Place \\\"HELLO\\\":\"", "erase \"Place \\\"HELLO\\\":\""}));
  // Five characters of 8 pixels, turned: taller than wide, centred on the pick.
  const RgbImage after = LoadSnapshot("after.png");
  const Changed c = ChangedArea(LoadSnapshot("before.png"), after);
  EXPECT_GT(c.Height(), c.Width());
  EXPECT_NEAR(c.Height(), 40, 2);
  EXPECT_NEAR((c.x1 + c.x2) / 2.0, 300, 4);
  EXPECT_NEAR((c.y1 + c.y2) / 2.0, 200, 4);
  EXPECT_TRUE(SameImage(after, LoadSnapshot("redrawn.png")));
}

TEST(ZandelDrawText, EmptyAnswerOrAbortAddsNothing) {
  const struct {
    const char* script;
    size_t placing_questions;
  } cases[] = {
      {"key t\nkey Enter\n", 0},                       // empty text: nothing more is asked
      {"key t\ntype HI\nkey Enter\nkey y\nkey Space\n", 1},  // placing aborted
  };
  for (const auto& c : cases) {
    TempDir dir;
    const ZandelRun run = RunOnEmptyDrawing(Snapshots(c.script));
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_TRUE(SameImage(LoadSnapshot("before.png"), LoadSnapshot("redrawn.png"))) << c.script;
    EXPECT_EQ(TraceLines(run, "query \"Text:\"").size(), 1u);
    EXPECT_EQ(TraceLines(run, "query \"Horizonal?\"").size(), c.placing_questions) << c.script;
  }
}

TEST(ZandelDrawText, TextScaleTwoMakesBiggerTexts) {
  TempDir dir;
  const ZandelRun run = RunOnEmptyDrawing(Snapshots("key e\nkey Esc\ntype 2\nkey Enter\nkey t\ntype HI\nkey Enter\n"
                                                    "key y\nclick 300 200\n"));
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const Changed c = ChangedArea(LoadSnapshot("before.png"), LoadSnapshot("after.png"));
  // Size 2 at factor 1 is drawn in cells of 16 pixels (size 1: 8): the ink
  // of "HI" no longer fits two cells of 8.
  EXPECT_GT(c.Width(), 16);
  EXPECT_GT(c.Height(), 8);
  EXPECT_LE(c.Width(), 32);
  EXPECT_LE(c.Height(), 16);
  EXPECT_TRUE(SameImage(LoadSnapshot("after.png"), LoadSnapshot("redrawn.png")));
}

TEST(ZandelDrawWire, DiagonalMovesGiveHorizontalAndVerticalSegments) {
  TempDir dir;
  // (200, 150) is nearer the horizontal through (100, 100), (232, 300) the
  // vertical through (200, 100); Tab ends the wire.
  const ZandelRun run = RunOnEmptyDrawing(Snapshots("key w\n" + Clicks({{100, 100}, {200, 150}, {232, 300}}) +
                                                    "key Tab\n"));
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(WithoutWindowPlacing(run.trace),
            (std::vector<std::string>{"message \"Pick Polyline point:\"", "erase \"Pick Polyline point:\""}));
  const RgbImage before = LoadSnapshot("before.png"), after = LoadSnapshot("after.png");
  const Changed c = ChangedArea(before, after, 30);
  EXPECT_NEAR(c.Width(), 101, 4);
  EXPECT_NEAR(c.Height(), 201, 4);
  EXPECT_TRUE(ChangedNear(before, after, 150, 100));
  EXPECT_TRUE(ChangedNear(before, after, 200, 200));
  EXPECT_FALSE(ChangedNear(before, after, 150, 125, 6));
  EXPECT_FALSE(ChangedNear(before, after, 216, 250, 6));
  EXPECT_TRUE(SameImage(after, LoadSnapshot("redrawn.png")));
}

TEST(ZandelDrawWire, EqualDistancesGiveAHorizontalSegment) {
  TempDir dir;
  const ZandelRun run = RunOnEmptyDrawing(Snapshots("key w\n" + Clicks({{100, 100}, {180, 180}}) + "key Tab\n"));
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const Changed c = ChangedArea(LoadSnapshot("before.png"), LoadSnapshot("after.png"), 30);
  EXPECT_NEAR(c.Width(), 81, 2);
  EXPECT_EQ(c.Height(), 1);
}

TEST(ZandelDrawWire, SamePointTwiceEnds_TwoAbortsAddNothing) {
  const struct {
    const char* keys;
    bool adds;
  } cases[] = {
      {"click 100 100\nclick 200 100\nclick 200 100\n", true},
      {"click 100 100\nkey Space\nkey Space\n", false},
      {"click 100 100\nclick 200 100\nkey Space\nkey Space\nkey Space\n", false},
      {"click 100 100\nclick 200 100\nclick 300 100\nkey Space\nkey Tab\n", true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const ZandelRun run = RunOnEmptyDrawing(Snapshots(std::string("key w\n") + c.keys + "move 400 400\n"));
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    // The entry is over: its message is gone.
    EXPECT_EQ(TraceLines(run, "erase \"Pick Polyline point:\"").size(), 1u) << c.keys;
    EXPECT_EQ(SameImage(LoadSnapshot("before.png"), LoadSnapshot("redrawn.png")), !c.adds) << c.keys;
    EXPECT_TRUE(SameImage(LoadSnapshot("after.png"), LoadSnapshot("redrawn.png"))) << c.keys;
  }
}

TEST(ZandelDrawWire, TwentyFivePointsWithoutHVLines) {
  TempDir dir;
  std::vector<std::pair<int, int>> zigzag;
  for (int i = 0; i < 25; ++i) zigzag.emplace_back(60 + 20 * i, i % 2 ? 300 : 100);
  const ZandelRun run =
      RunOnEmptyDrawing(Snapshots("key v\nkey n\nkey w\n" + Clicks(zigzag) + "key Tab\n"));
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query \"Draw only vertical/horizontal lines?\" \"No\"").size(), 1u);
  const RgbImage before = LoadSnapshot("before.png"), after = LoadSnapshot("after.png");
  // Every point survived the growth of the point array: the last stroke too.
  for (int i = 0; i + 1 < 25; ++i) EXPECT_TRUE(ChangedNear(before, after, 70 + 20 * i, 200)) << i;
  EXPECT_TRUE(SameImage(after, LoadSnapshot("redrawn.png")));
}

TEST(ZandelDrawConnect, DotWhereSelectedAndAbortAddsNothing) {
  TempDir dir;
  const ZandelRun run = RunOnEmptyDrawing(Snapshots("key d\nclick 300 200\nkey d\nkey Space\n"));
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "message \"Pick Connection point:\"").size(), 2u);
  const Changed c = ChangedArea(LoadSnapshot("before.png"), LoadSnapshot("after.png"), 30);
  EXPECT_NEAR((c.x1 + c.x2) / 2.0, 300, 2);
  EXPECT_NEAR((c.y1 + c.y2) / 2.0, 200, 2);
  EXPECT_LE(c.Width(), 12);
  EXPECT_TRUE(SameImage(LoadSnapshot("after.png"), LoadSnapshot("redrawn.png")));
}

// A mark where selected (a cross as wide as it is high, centred on the
// snapped point), drawn during the pick as a redraw draws it; an abort adds
// nothing; the saved file holds the one mark.
TEST(ZandelDrawNoConnect, MarkWhereSelectedAndAbortAddsNothing) {
  TempDir dir;
  const ZandelRun run = RunOnEmptyDrawing(Snapshots("key j\nclick 300 200\nkey j\nkey Space\n") + kSave);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "message \"Pick No-Connect point:\"").size(), 2u);
  const Changed c = ChangedArea(LoadSnapshot("before.png"), LoadSnapshot("after.png"), 30);
  EXPECT_NEAR((c.x1 + c.x2) / 2.0, 300, 2);
  EXPECT_NEAR((c.y1 + c.y2) / 2.0, 200, 2);
  // 24 drawing units at 4 a pixel: 7 pixels across, corner to corner.
  EXPECT_EQ(c.Width(), 7);
  EXPECT_EQ(c.Height(), 7);
  // A cross, not a square: the middle of each side is left alone.
  const RgbImage before = LoadSnapshot("before.png"), after = LoadSnapshot("after.png");
  EXPECT_NE(PixelAt(after, c.x1, c.y1), PixelAt(before, c.x1, c.y1));
  EXPECT_NE(PixelAt(after, (c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2), PixelAt(before, (c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2));
  EXPECT_EQ(PixelAt(after, (c.x1 + c.x2) / 2, c.y1), PixelAt(before, (c.x1 + c.x2) / 2, c.y1));
  EXPECT_TRUE(SameImage(after, LoadSnapshot("redrawn.png")));
  SavedDrawing saved;
  ASSERT_TRUE(ReadSaved("empty.ZDL", &saved));
  ASSERT_EQ(saved.objects.size(), 1u);
  ASSERT_EQ(saved.objects[0]->kind, kKindNoConnect);
  const auto& mark = *static_cast<const DrawNoConnectStruct*>(saved.objects[0]);
  EXPECT_EQ(mark.x % 16, 0);
  EXPECT_EQ(mark.y % 16, 0);
}

// Rows of the Layers list: the list is centred on the screen, 12 pixels a
// row; with 15 lines (Quit, New Layer, 13 layers) row r is at y 154 + 12 r.
int LayerRowY(int rows, int r) { return 240 - (rows * 12 + 16) / 2 + 12 + 12 * r; }
// Entries of the centred pop-up menus: `count` entries, entry i.
int MenuEntryY(int count, int i) { return 240 - (count * 12 + 20) / 2 + 14 + 12 * i; }
std::string ClickAt(int y) { return "click 320 " + std::to_string(y) + "\n"; }

TEST(ZandelChangeLayer, BusAndLineGoOnTheActiveLayerTheWireStaysOnWire) {
  TempDir dir;
  // Bus: colour Red, then Set Active Layer; Quit.  Then a bus, a line and a wire.
  const std::string dialog = "key a\n" + ClickAt(LayerRowY(15, 3)) + ClickAt(MenuEntryY(4, 2)) +
                             ClickAt(MenuEntryY(8, 1)) + ClickAt(LayerRowY(15, 3)) + ClickAt(MenuEntryY(4, 3)) +
                             ClickAt(LayerRowY(15, 0));
  const ZandelRun run = RunOnEmptyDrawing(
      Snapshots(dialog + "key b\n" + Clicks({{100, 100}, {200, 100}, {200, 100}}) + "key l\n" +
                Clicks({{100, 200}, {200, 200}, {200, 200}}) + "key w\n" +
                Clicks({{100, 300}, {200, 300}, {200, 300}})));
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "list"), (std::vector<std::string>{"list \"Layers\" \"     Bus   On  \"",
                                                               "list \"Layers\" \"     Bus   On  \"",
                                                               "list \"Layers\" \"       Quit\""}));
  EXPECT_EQ(TraceLines(run, "menu"), (std::vector<std::string>{"menu \"Change Layer Data\" \"Change Colour    \"",
                                                               "menu \"Change Color Data\" \"Red\"",
                                                               "menu \"Change Layer Data\" \"Set Active Layer \""}));
  const RgbImage after = LoadSnapshot("after.png");
  const unsigned red = PixelAt(after, 150, 100);
  EXPECT_EQ(PixelAt(after, 150, 200), red);  // the line: on Bus too
  EXPECT_NE(PixelAt(after, 150, 300), red);  // the wire: on Wire, white
  EXPECT_NE(PixelAt(after, 150, 300), PixelAt(LoadSnapshot("before.png"), 150, 300));
  // The bus is 3 pixels thick, the line one.
  EXPECT_EQ(PixelAt(after, 150, 101), red);
  EXPECT_NE(PixelAt(after, 150, 201), red);
  EXPECT_TRUE(SameImage(after, LoadSnapshot("redrawn.png")));
}

TEST(ZandelChangeLayer, NewLayerNamedAndMadeActive) {
  TempDir dir;
  const std::string script = "key a\n" + ClickAt(LayerRowY(15, 1)) + "key Esc\ntype SIG\nkey Enter\n" +
                             ClickAt(MenuEntryY(8, 1)) + ClickAt(LayerRowY(16, 15)) + ClickAt(MenuEntryY(4, 1)) +
                             ClickAt(MenuEntryY(4, 3)) + ClickAt(LayerRowY(16, 15)) + "key Space\n" +
                             ClickAt(LayerRowY(16, 0));
  const ZandelRun run = RunOnEmptyDrawing(script);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(WithoutWindowPlacing(run.trace),
            (std::vector<std::string>{
                "list \"Layers\" \"  New Layer\"", "query \"Enter New Layer Name:\" \"SIG\"",
                "menu \"Change Color Data\" \"Red\"", "list \"Layers\" \"     SIG  Use  \"",
                "menu \"Change Layer Data\" \"Change Mode      \"",
                "menu \"Change Layer Mode\" \"Use and Active       \"", "list \"Layers\" \"     SIG  Use A\"",
                "menu \"Change Layer Data\" none", "list \"Layers\" \"       Quit\""}));
}

TEST(ZandelChangeLayer, BadNamesAreRefusedAndTheOldNameKept) {
  for (const char* name : {"TOOLONGNAME", "TWO WORDS", ""}) {
    TempDir dir;
    const std::string script = "key a\n" + ClickAt(LayerRowY(15, 2)) + ClickAt(MenuEntryY(4, 0)) +
                               "key Esc\ntype " + name + "\nkey Enter\nkey c\n" + ClickAt(LayerRowY(15, 2)) +
                               "key Space\nkey Space\n";
    const ZandelRun run = RunOnEmptyDrawing(script);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    const std::vector<std::string> lists = TraceLines(run, "list");
    ASSERT_EQ(lists.size(), 3u) << name;
    EXPECT_EQ(lists[1], "list \"Layers\" \"    Wire  Use A\"") << name;
    EXPECT_EQ(TraceLines(run, "query \"Layer name must be 1 to 7 characters without blanks, ignored\"").size(), 1u)
        << name;
  }
}

TEST(ZandelOneColor, ToggleChangesTheStatusTextAndTheColours) {
  TempDir dir;
  // Window names on, a wire, then one colour (Red) and the toggle.
  const ZandelRun run = RunOnEmptyDrawing(
      "key s\nkey y\nkey w\n" + Clicks({{100, 100}, {200, 100}, {200, 100}}) + kCursorAway +
      "snapshot n.png\nkey k\n" + ClickAt(MenuEntryY(8, 1)) + kCursorAway + "snapshot red.png\nkey o\n" + kCursorAway +
      "snapshot s.png\nkey o\n" + kCursorAway + "snapshot n2.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  // The status text is refreshed by SetOneColor ("M O 16 1 N"), then the
  // toggle turns N into S at the title bar's right end and the wire red;
  // toggling back restores both.
  const RgbImage red = LoadSnapshot("red.png"), s = LoadSnapshot("s.png");
  const Changed title = ChangedArea(red, s, 0, 60);
  EXPECT_GT(title.x1, 560);
  const Changed body = ChangedArea(red, s, 60);
  EXPECT_NEAR(body.Width(), 101, 2);
  EXPECT_LE(body.Height(), 3);
  EXPECT_TRUE(SameImage(red, LoadSnapshot("n2.png")));
}

TEST(ZandelStatus, PromptsWithGoodAndBadAnswers) {
  const struct {
    const char* keys;
    std::vector<std::string> trace;
  } cases[] = {
      {"key f\nkey Enter\n", {"query \"New snap factor [0..1024]:\" \"16\""}},
      {"key f\nkey Esc\ntype 1025\nkey Enter\nkey c\n",
       {"query \"New snap factor [0..1024]:\" \"1025\"", "query \"Wrong format/range, ignored\" \"Continue\""}},
      {"key f\nkey Esc\ntype 0\nkey Enter\nkey c\nkey f\nkey Enter\n",
       {"query \"New snap factor [0..1024]:\" \"0\"", "query \"Wrong format/range, ignored\" \"Continue\"",
        "query \"New snap factor [0..1024]:\" \"16\""}},
      {"key f\nkey Esc\ntype 8X\nkey Enter\nkey f\nkey Enter\n",
       {"query \"New snap factor [0..1024]:\" \"8X\"", "query \"New snap factor [0..1024]:\" \"8\""}},
      {"key e\nkey Esc\ntype ABC\nkey Enter\nkey c\nkey e\nkey Enter\n",
       {"query \"Text Scale size [1..7]:\" \"ABC\"", "query \"Wrong format/range, ignored\" \"Continue\"",
        "query \"Text Scale size [1..7]:\" \"1\""}},
      {"key e\nkey Esc\ntype 7\nkey Enter\nkey e\nkey Enter\n",
       {"query \"Text Scale size [1..7]:\" \"7\"", "query \"Text Scale size [1..7]:\" \"7\""}},
      {"key i\nkey Esc\ntype 51\nkey Enter\nkey c\nkey i\nkey Esc\ntype 1\nkey Enter\n",
       {"query \"Set New Line Width [0..50]:\" \"51\"", "query \"Wrong range, ignored\" \"Continue\"",
        "query \"Set New Line Width [0..50]:\" \"1\""}},
      {"key i\nkey Esc\ntype 2\nkey Enter\nkey c\nkey i\nkey Enter\n",
       {"query \"Set New Line Width [0..50]:\" \"2\"",
        "query \"Lines wider than 1 are saved as buses (width 3)\" \"Continue\"",
        "query \"Set New Line Width [0..50]:\" \"2\""}},
      {"key z\nkey c\nkey +\nkey z\nkey c\n",
       {"query \"Current Zoom factor is 1.00000\" \"Continue\"", "query \"Current Zoom factor is 0.50000\" \"Continue\""}},
      {"key p\nkey y\nkey v\nkey n\nkey x\nkey y\n",
       {"query \"Enable automatic panning?\" \"Yes\"", "query \"Draw only vertical/horizontal lines?\" \"No\"",
        "query \"Draw text?\" \"Yes\""}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const ZandelRun run = RunOnEmptyDrawing(c.keys);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_EQ(WithoutWindowPlacing(run.trace), c.trace) << c.keys;
  }
}

TEST(ZandelStatus, MemoryFreeInBytes) {
  TempDir dir;
  const ZandelRun run = RunOnEmptyDrawing("key m\nkey c\n");
  const std::vector<std::string> lines = TraceLines(run, "query \"Core left = ");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_GT(std::stol(lines[0].substr(std::string("query \"Core left = ").size())), 30000);
}

TEST(ZandelHelp, TwiceOpensAndClosesTheShippedHelp) {
  TempDir dir;
  const ZandelRun run = RunOnEmptyDrawing(std::string(kCursorAway) + "snapshot before.png\nkey F1\nkey Space\n" +
                                          kCursorAway + "snapshot help.png\nkey F1\n" + kCursorAway +
                                          "snapshot after.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "message \"Loading Help...\"").size(), 1u);
  EXPECT_FALSE(SameImage(LoadSnapshot("before.png"), LoadSnapshot("help.png")));
  EXPECT_TRUE(SameImage(LoadSnapshot("before.png"), LoadSnapshot("after.png")));
}

TEST(ZandelHelp, ShowsExactlyTheAnnouncedLines) {
  const struct {
    const char* name;
    const char* text;
  } files[] = {
      {"three.png", "3\nalpha\nbeta\ngamma\n"},
      {"extra.png", "3\r\nalpha\r\nbeta\r\ngamma\r\ndelta\r\n"},
      {"two.png", "2\nalpha\nbeta\ngamma\n"},
  };
  for (const auto& f : files) {
    TempDir dir("/tmp/zs_help_test");  // the same path in every run
    WriteFile("Zandel.hlp", f.text);
    const ZandelRun run = RunOnEmptyDrawing(std::string("key F1\nkey Space\n") + kCursorAway + "snapshot help.png\n");
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    std::filesystem::copy_file("help.png", std::string("/tmp/zs_help_") + f.name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  EXPECT_TRUE(SameImage(LoadSnapshot("/tmp/zs_help_three.png"), LoadSnapshot("/tmp/zs_help_extra.png")));
  EXPECT_FALSE(SameImage(LoadSnapshot("/tmp/zs_help_three.png"), LoadSnapshot("/tmp/zs_help_two.png")));
}

TEST(ZandelHelp, MissingOrBadHelpFileCannotBeOpened) {
  for (const char* text : std::initializer_list<const char*>{"", "none\nalpha\n", "-2\nalpha\n", nullptr}) {
    TempDir dir;
    if (text) WriteFile("Zandel.hlp", text);
    const ZandelRun run = RunOnEmptyDrawing("key F1\nkey c\n", false);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_EQ(WithoutWindowPlacing(run.trace),
              (std::vector<std::string>{"query \"Can not open help file\" \"Continue\""}))
        << (text ? text : "(none)");
  }
}

const DrawPolylineStruct& Polyline(const DrawGenericStruct* o) { return *static_cast<const DrawPolylineStruct*>(o); }

size_t Count(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(ZandelDrawSaved, EverythingDrawnReachesTheFileAndZanpost) {
  TempDir dir;
  // A new layer SIG in red, made active; Bus turned off.
  const std::string dialog =
      "key a\n" + ClickAt(LayerRowY(15, 1)) + "key Esc\ntype SIG\nkey Enter\n" + ClickAt(MenuEntryY(8, 1)) +
      ClickAt(LayerRowY(16, 15)) + ClickAt(MenuEntryY(4, 1)) + ClickAt(MenuEntryY(4, 3)) + ClickAt(LayerRowY(16, 3)) +
      ClickAt(MenuEntryY(4, 1)) + ClickAt(MenuEntryY(4, 0)) + ClickAt(LayerRowY(16, 0));
  std::vector<std::pair<int, int>> zigzag;
  for (int i = 0; i < 25; ++i) zigzag.emplace_back(60 + 20 * i, i % 2 ? 420 : 360);
  const ZandelRun run = RunOnEmptyDrawing(
      dialog + "key w\n" + Clicks({{100, 100}, {200, 150}, {232, 300}}) + "key Tab\n" +  // the wire
      "key d\nclick 300 200\n" +                                                      // the dot
      "key t\ntype HELLO\nkey Enter\nkey n\nclick 400 200\n" +                         // a vertical text
      "key b\n" + Clicks({{100, 60}, {300, 60}}) + "key Tab\n" +                       // a bus
      "key l\n" + Clicks({{100, 80}, {300, 80}}) + "key Tab\n" +                       // a line
      "key w\nclick 500 100\nkey Space\nkey Space\n" +                                 // abandoned
      "key v\nkey n\nkey l\n" + Clicks(zigzag) + "key Tab\n" + kSave);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;

  SavedDrawing saved;
  ASSERT_TRUE(ReadSaved("empty.ZDL", &saved));
  EXPECT_EQ(saved.layers.last_layer, 13);
  EXPECT_EQ(saved.layers.active_layer, 13);
  EXPECT_STREQ(saved.layers.names[13], "SIG");
  EXPECT_EQ(saved.layers.modes[13], kLayerModeUse);
  EXPECT_EQ(saved.layers.colours[13], kColourRed);
  EXPECT_EQ(saved.layers.modes[kLayerBus], kLayerModeOff);

  // Newest first: the 25-point line, the line, the bus, the text, the dot, the wire.
  ASSERT_EQ(saved.objects.size(), 6u);
  for (const DrawGenericStruct* o : saved.objects) {
    if (o->kind != kKindPolyline) continue;
    for (const DrawPoint& p : Polyline(o).points) {
      EXPECT_EQ(p.x % 16, 0);
      EXPECT_EQ(p.y % 16, 0);
    }
  }
  // The wire: on Wire whatever the active layer, horizontal then vertical.
  ASSERT_EQ(saved.objects[5]->kind, kKindPolyline);
  const DrawPolylineStruct& wire = Polyline(saved.objects[5]);
  EXPECT_EQ(wire.layer, kLayerWire);
  EXPECT_EQ(wire.width, 1);
  ASSERT_EQ(wire.Count(), 3);
  const DrawPoint o = wire.points[0];  // screen (100, 100); 4 units a pixel
  EXPECT_EQ(wire.points[1], (DrawPoint{int16_t(o.x + 400), o.y}));
  EXPECT_EQ(wire.points[2], (DrawPoint{int16_t(o.x + 400), int16_t(o.y + 800)}));
  // The dot at screen (300, 200), on Wire.
  ASSERT_EQ(saved.objects[4]->kind, kKindConnection);
  const auto& dot = *static_cast<const DrawConnectionStruct*>(saved.objects[4]);
  EXPECT_EQ(dot.layer, kLayerWire);
  EXPECT_EQ(dot.x, o.x + 800);
  EXPECT_EQ(dot.y, o.y + 400);
  // The vertical text on the active layer.
  ASSERT_EQ(saved.objects[3]->kind, kKindText);
  const auto& text = *static_cast<const DrawTextStruct*>(saved.objects[3]);
  EXPECT_EQ(text.text, "HELLO");
  EXPECT_EQ(text.orientation, 1);
  EXPECT_EQ(text.layer, 13);
  EXPECT_EQ(text.size, 1);
  EXPECT_EQ(text.x, o.x + 1200);
  EXPECT_EQ(text.y, o.y + 400);
  // The bus and the line on the active layer.
  const DrawPolylineStruct& bus = Polyline(saved.objects[2]);
  EXPECT_EQ(bus.layer, 13);
  EXPECT_EQ(bus.width, 3);
  EXPECT_EQ(bus.points, (std::vector<DrawPoint>{{o.x, int16_t(o.y - 160)}, {int16_t(o.x + 800), int16_t(o.y - 160)}}));
  const DrawPolylineStruct& line = Polyline(saved.objects[1]);
  EXPECT_EQ(line.layer, 13);
  EXPECT_EQ(line.width, 1);
  EXPECT_EQ(line.Count(), 2);
  // 25 points, the diagonals kept once HVLines is off.
  const DrawPolylineStruct& zig = Polyline(saved.objects[0]);
  ASSERT_EQ(zig.Count(), 25);
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(zig.points[static_cast<size_t>(i)].x, o.x - 160 + 80 * i) << i;
    EXPECT_EQ(zig.points[static_cast<size_t>(i)].y, o.y + (i % 2 ? 1280 : 1040)) << i;
  }

  // Zanpost draws the same objects: every segment (a bus as three lines),
  // the text turned, the dot, at the device points of the file's points.
  // The shipped configuration loads the example libraries, which the saved
  // drawing names: zanpost finds them where they are.
  ProgramRunOptions with_libraries;
  with_libraries.prepare = [] { setenv("ZDLLIB", EXAMPLES_DIR, 1); };
  const ProgramRun post = RunProgramIn(".", ZANPOST_BIN, {"empty.ZDL"}, with_libraries);
  EXPECT_EQ(post.status, 0) << post.err;
  EXPECT_EQ(Count(post.out, " line\n"), 2u + 3u + 1u + 24u);
  EXPECT_EQ(Count(post.out, "(HELLO)"), 1u);
  EXPECT_EQ(Count(post.out, "-90 rotate show"), 1u);
  EXPECT_EQ(Count(post.out, "closepath fill"), 1u);
  char first[64];
  std::snprintf(first, sizeof first, "%d %d %d %d line\n", o.x / 4, o.y / 4, (o.x + 400) / 4, o.y / 4);
  EXPECT_EQ(Count(post.out, first), 1u) << first;
}

TEST(ZandelDrawSaved, WideWireIsSavedAsABusRecord) {
  TempDir dir;
  const ZandelRun run = RunOnEmptyDrawing("key i\nkey Esc\ntype 2\nkey Enter\nkey c\nkey w\n" +
                                          Clicks({{100, 100}, {200, 100}}) + "key Tab\n" + kSave);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query \"Lines wider than 1 are saved as buses (width 3)\" \"Continue\"").size(), 1u);
  SavedDrawing saved;
  ASSERT_TRUE(ReadSaved("empty.ZDL", &saved));
  ASSERT_EQ(saved.objects.size(), 1u);
  EXPECT_EQ(Polyline(saved.objects[0]).layer, kLayerWire);
  EXPECT_EQ(Polyline(saved.objects[0]).width, 3);
}

TEST(ZandelDrawSaved, AutoPanDuringAWireKeepsItsPoints) {
  TempDir dir;
  // The first corner near the right edge; leaving the window pans it by half
  // its width (about 300 pixels, 1200 units) and puts the cursor back in the
  // middle, where the second corner is picked.
  const ZandelRun run = RunOnEmptyDrawing(Snapshots("key p\nkey y\nkey w\nclick 550 200\nmove 630 200\n"
                                                    "click 320 200\nkey Tab\n") + kSave);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_TRUE(SameImage(LoadSnapshot("after.png"), LoadSnapshot("redrawn.png")));
  SavedDrawing saved;
  ASSERT_TRUE(ReadSaved("empty.ZDL", &saved));
  ASSERT_EQ(saved.objects.size(), 1u);
  const DrawPolylineStruct& wire = Polyline(saved.objects[0]);
  ASSERT_EQ(wire.Count(), 2);
  EXPECT_EQ(wire.points[1].y, wire.points[0].y);
  const int pan = wire.points[1].x - wire.points[0].x + (550 - 320) * 4;
  EXPECT_GT(pan, 1100);
  EXPECT_LT(pan, 1300);
}

// The shipped bindings and help file, as installed beside the binary.
TEST(ZandelHelp, ShippedF1OpensTheShippedHelp) {
  TempDir dir;
  WriteFile("empty.ZDL", "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n");
  const ZandelRun run = RunZandel({"empty.ZDL"}, ZandelSetup{std::string(kPlaceWindow) + kCursorAway +
                                                             "snapshot before.png\nkey F1\nkey Space\n" + kCursorAway +
                                                             "snapshot help.png\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(WithoutWindowPlacing(run.trace),
            (std::vector<std::string>{"message \"Loading Help...\"", "erase \"Loading Help...\""}));
  const RgbImage help = LoadSnapshot("help.png");
  EXPECT_FALSE(SameImage(LoadSnapshot("before.png"), help));
  // It opens at its first line, the quick start: the thumb of its scroll
  // bar (at the left, the window filling the drawing area; light yellow on
  // a brown trough) is at the top.
  constexpr unsigned kThumb = 0xFFFF55, kTrough = 0xAA5500;
  EXPECT_EQ(PixelAt(help, 15, 45), kThumb);
  EXPECT_EQ(PixelAt(help, 15, 440), kTrough);
}

// The shipped Alt-J puts a junction dot where the user clicks, and the
// shipped Ctrl-S saves it.
TEST(ZandelShippedKeys, AltJPutsAJunctionDot) {
  TempDir dir;
  WriteFile("empty.ZDL", "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n");
  const ZandelRun run =
      RunZandel({"empty.ZDL"}, ZandelSetup{std::string(kPlaceWindow) + "key 292\nclick 300 200\nkey 19\nkey y\n"});
  ASSERT_EQ(run.status, kScriptExhausted) << run.errors;
  SavedDrawing saved;
  ASSERT_TRUE(ReadSaved("empty.ZDL", &saved));
  ASSERT_EQ(saved.objects.size(), 1u);
  EXPECT_EQ(saved.objects[0]->kind, kKindConnection);
}

// The shipped Alt-Q puts a no-connect mark where the user clicks; the Draw
// menu shows the binding after the entry's name.
TEST(ZandelShippedKeys, AltQPutsANoConnectMark) {
  TempDir dir;
  WriteFile("empty.ZDL", "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n");
  const ZandelRun run =
      RunZandel({"empty.ZDL"}, ZandelSetup{std::string(kPlaceWindow) + "key 272\nclick 300 200\nkey 19\nkey y\n"});
  ASSERT_EQ(run.status, kScriptExhausted) << run.errors;
  SavedDrawing saved;
  ASSERT_TRUE(ReadSaved("empty.ZDL", &saved));
  ASSERT_EQ(saved.objects.size(), 1u);
  EXPECT_EQ(saved.objects[0]->kind, kKindNoConnect);
}

TEST(ZandelChangeLayer, NewLayerStopsAtLayer43) {
  TempDir dir;
  // 31 new layers under their offered names, in black; the 32nd is refused.
  // The list shows at most 23 rows (the largest screen row, 479, / 20).
  std::string script = "key a\n";
  for (int count = 15; count < 15 + 32; ++count) {
    script += ClickAt(LayerRowY(std::min(count, 23), 1)) + "key Enter\n";
    if (count < 15 + 31) script += ClickAt(MenuEntryY(8, 0));
  }
  script += "key c\n" + ClickAt(LayerRowY(23, 0)) + "key d\nclick 300 200\n" + kSave;
  const ZandelRun run = RunOnEmptyDrawing(script);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::vector<std::string> names = TraceLines(run, "query \"Enter New Layer Name:\"");
  ASSERT_EQ(names.size(), 31u);
  EXPECT_EQ(names.front(), "query \"Enter New Layer Name:\" \"User13\"");
  EXPECT_EQ(names.back(), "query \"Enter New Layer Name:\" \"User43\"");
  EXPECT_EQ(TraceLines(run, "query \"No room for another layer (43 is the last), ignored\" \"Continue\"").size(), 1u);
  SavedDrawing saved;
  ASSERT_TRUE(ReadSaved("empty.ZDL", &saved));
  EXPECT_EQ(saved.layers.last_layer, 43);
  EXPECT_EQ(saved.layers.modes[43], kLayerModeUse);
  EXPECT_EQ(saved.layers.colours[43], kColourBlack);
  EXPECT_EQ(saved.objects.size(), 1u);
}

// Bound keys run inside the entry: a zoom in the middle of a wire, another
// drawing made active.
TEST(ZandelDrawSaved, ZoomInTheMiddleOfAWire) {
  TempDir dir;
  const ZandelRun run = RunOnEmptyDrawing("key w\nclick 100 100\nkey +\nclick 200 100\nkey Tab\n" + std::string(kSave));
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  SavedDrawing saved;
  ASSERT_TRUE(ReadSaved("empty.ZDL", &saved));
  ASSERT_EQ(saved.objects.size(), 1u);
  const DrawPolylineStruct& wire = Polyline(saved.objects[0]);
  ASSERT_EQ(wire.Count(), 2);
  // The view keeps its centre, the sheet's (2000, 1280); the first point
  // was picked at 4 units a pixel, the second, on the same screen row, at 8:
  // twice as far above the centre, so the wire goes up.
  EXPECT_EQ(wire.points[1].x, wire.points[0].x);
  EXPECT_NEAR(wire.points[1].y, 1280 - 2 * (1280 - wire.points[0].y), 16);
}

TEST(ZandelDrawSaved, AnotherDrawingMadeActiveGivesTheWireUp) {
  TempDir dir;
  WriteFile("Zandel.BND", std::string(kBindings) + "NameActive NA 343\nSaveAllZDL SA 344\n");
  WriteFile("a.ZDL", "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n");
  WriteFile("b.ZDL", "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n");
  // Both windows on the whole area, b on top and active.  A wire begun in b
  // is given up when a is made active from the list in its middle; the
  // next wire goes into a alone.
  const ZandelRun run = RunZandel(
      {"a.ZDL", "b.ZDL"},
      ZandelSetup{"key Space\nkey Space\n" + std::string(kCursorAway) + "snapshot before.png\nkey w\n" +
                  Clicks({{100, 100}, {200, 100}}) + "key 343\nclick 320 242\nclick 300 100\n" + kCursorAway +
                  "snapshot given_up.png\nkey w\n" + Clicks({{100, 300}, {200, 300}}) + "key Tab\nkey 344\nkey y\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "list"), (std::vector<std::string>{"list \"File Names\" \"a.ZDL\""}));
  EXPECT_TRUE(SameImage(LoadSnapshot("before.png"), LoadSnapshot("given_up.png")));
  SavedDrawing a, b;
  ASSERT_TRUE(ReadSaved("a.ZDL", &a));
  ASSERT_TRUE(ReadSaved("b.ZDL", &b));
  ASSERT_EQ(a.objects.size(), 1u);
  EXPECT_EQ(Polyline(a.objects[0]).Count(), 2);
  EXPECT_TRUE(b.objects.empty());
}

TEST(ZandelChangeLayer, ARenamedLayerAloneMakesTheDrawingModified) {
  TempDir dir;
  const ZandelRun run = RunOnEmptyDrawing("key a\n" + ClickAt(LayerRowY(15, 3)) + ClickAt(MenuEntryY(4, 0)) +
                                          "key Esc\ntype BUS2\nkey Enter\n" + ClickAt(LayerRowY(15, 0)) + kSave +
                                          "key a\n" + ClickAt(LayerRowY(15, 0)) + kSave + "key c\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  SavedDrawing saved;
  ASSERT_TRUE(ReadSaved("empty.ZDL", &saved));
  EXPECT_STREQ(saved.layers.names[kLayerBus], "BUS2");
  // Quitting at once changes nothing: the second save has nothing to do.
  EXPECT_EQ(TraceLines(run, "query \"Active file has not been modified\" \"Continue\"").size(), 1u);
}

TEST(ZandelDrawSaved, SnapFactorEightSnapsTheNextPicks) {
  TempDir dir;
  // Two pixels apart is 8 units: with a step of 8 one of the dots lies off
  // the grid of 16.
  const ZandelRun run = RunOnEmptyDrawing("key f\nkey Esc\ntype 8\nkey Enter\nkey d\nclick 301 201\nkey d\n"
                                          "click 303 203\n" + std::string(kSave));
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  SavedDrawing saved;
  ASSERT_TRUE(ReadSaved("empty.ZDL", &saved));
  ASSERT_EQ(saved.objects.size(), 2u);
  const auto& a = *static_cast<const DrawConnectionStruct*>(saved.objects[0]);
  const auto& b = *static_cast<const DrawConnectionStruct*>(saved.objects[1]);
  for (const auto* dot : {&a, &b}) {
    EXPECT_EQ(dot->x % 8, 0);
    EXPECT_EQ(dot->y % 8, 0);
  }
  EXPECT_EQ(a.x - b.x, 8);
  EXPECT_EQ(a.y - b.y, 8);
}

// The window fills the drawing area: its centre, pixel (322, 240), shows
// the sheet's centre (2000, 1280).  Corners picked 80 pixels either side
// of it and 40 above are the grid points (1680, 1120) and (2320, 1120);
// shown half as large they lie 40 pixels either side and 20 above.
TEST(ZandelDrawWire, AfterAZoomTheRubberBandStartsAtTheLastPointAtOnce) {
  TempDir dir;
  // The corners picked, then a zoom with the cursor where the second was.
  RunOnEmptyDrawing("key w\nclick 242 200\nclick 402 200\nkey +\nsnapshot zoomed.png\n");
  // The same corners picked in the zoomed view, the cursor then moved there.
  RunOnEmptyDrawing("key +\nkey w\nclick 282 220\nclick 362 220\nmove 402 200\nsnapshot drawn.png\n");
  EXPECT_TRUE(SameImage(LoadSnapshot("zoomed.png"), LoadSnapshot("drawn.png")));
}

TEST(ZandelDrawWire, AfterARedrawThePromptIsShownAgain) {
  TempDir dir;
  const ZandelRun run = RunOnEmptyDrawing("key w\nclick 100 100\n" + std::string(kCursorAway) +
                                          "snapshot before.png\nkey r\n" + kCursorAway + "snapshot redrawn.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_TRUE(SameImage(LoadSnapshot("before.png"), LoadSnapshot("redrawn.png")));
}

// SetHVLines answered in the middle of a wire rules the next corner.
TEST(ZandelDrawWire, HVLinesIsReadAtEveryPick) {
  const struct {
    const char* before;  // keys before the wire
    const char* answer;  // the answer in its middle
    bool diagonal;       // the second segment
  } cases[] = {{"", "n", true}, {"key v\nkey n\n", "y", false}};
  for (const auto& c : cases) {
    TempDir dir;
    const ZandelRun run = RunOnEmptyDrawing(std::string(c.before) + "key w\nclick 100 100\nkey v\nkey " + c.answer +
                                            "\nclick 200 180\nkey Tab\n" + kSave);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    SavedDrawing saved;
    ASSERT_TRUE(ReadSaved("empty.ZDL", &saved));
    ASSERT_EQ(saved.objects.size(), 1u);
    const DrawPolylineStruct& wire = Polyline(saved.objects[0]);
    ASSERT_EQ(wire.Count(), 2);
    const bool diagonal = wire.points[0].x != wire.points[1].x && wire.points[0].y != wire.points[1].y;
    EXPECT_EQ(diagonal, c.diagonal) << c.answer;
  }
}

// A part no library defines is reported at every redraw.  An automatic pan
// in the middle of a wire redraws: the message waits with its own cursor,
// which must not pan again, and the wire goes on from the window's middle.
TEST(ZandelDrawSaved, AutoPanOverAMissingPartPansOnce) {
  TempDir dir;
  CopyExamples();
  std::string drawing = ReadFile("circuit.ZDL");
  drawing = drawing.substr(0, drawing.find("ZANLAYER END\n") + 13) +
            "L NOSUCH     U9         H H 160 284 160 140\n"
            "\t1    160  212  112  164  208  260 \n\t1    0    0    -1  \n";
  WriteFile("missing.ZDL", drawing);
  WriteFile("Zandel.cfg", "Mouse TRUE\nAutoPan TRUE\n");
  WriteFile("Zandel.BND", kBindings);
  // A window of the drawing area's top left, clear of the screen's centre
  // where the message's button is: the message comes at placing and at the
  // first redraw.  Past its right edge the wire pans; the message of that
  // redraw is acknowledged, and the second corner picked in the middle.
  const std::string missing = "query \"Failed to find part \\\"NOSUCH\\\" in library\" \"Continue\"";
  const ZandelRun run = RunZandel({"missing.ZDL"}, ZandelSetup{"click 20 40\nclick 300 240\nkey c\nkey c\nkey w\n"
                                                               "click 100 140\nmove 310 140\nkey c\nkey Enter\n"
                                                               "key Tab\n" + std::string(kSave)});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_TRUE(TraceLines(run, "fatal").empty());
  EXPECT_EQ(TraceLines(run, "query \"Failed").size(), 3u);
  SavedDrawing saved;
  ASSERT_TRUE(ReadSaved("missing.ZDL", &saved));
  ASSERT_EQ(saved.objects.size(), 2u);
  const DrawPolylineStruct& wire = Polyline(saved.objects[0]);
  ASSERT_EQ(wire.Count(), 2);
  EXPECT_EQ(wire.points[1].y, wire.points[0].y);
  EXPECT_GT(wire.points[1].x, wire.points[0].x);
}

// A one-colour change that changes the colours saved marks the drawing
// modified; a colour chosen while the layers keep their own does not.
TEST(ZandelOneColor, ChangesOfTheSavedColoursMarkTheDrawingModified) {
  TempDir dir;
  // Red chosen (nothing to save), one colour on (red saved), green chosen
  // (green saved), one colour off (the layers' own colours saved).
  const ZandelRun run = RunOnEmptyDrawing("key k\n" + ClickAt(MenuEntryY(8, 1)) + "key 342\nkey c\nkey o\n" + kSave +
                                          "key k\n" + ClickAt(MenuEntryY(8, 2)) + kSave + "key o\n" + kSave);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query \"Active file has not been modified\"").size(), 1u);
  SavedDrawing saved, backup;
  ASSERT_TRUE(ReadSaved("empty.ZDL", &saved));
  ASSERT_TRUE(ReadSaved("empty.bak", &backup));
  EXPECT_EQ(saved.layers.colours[kLayerWire], kColourWhite);
  EXPECT_EQ(backup.layers.colours[kLayerWire], kColourGreen);
  EXPECT_EQ(backup.layers.colours[kLayerPin], kColourGreen);
}

TEST(ZandelChangeLayer, NewLayerCancelledAtItsColourChangesNothing) {
  TempDir dir;
  const ZandelRun run = RunOnEmptyDrawing("key a\n" + ClickAt(LayerRowY(15, 1)) + "key Enter\nkey Space\n" +
                                          ClickAt(LayerRowY(15, 0)) + "key 342\nkey c\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(WithoutWindowPlacing(run.trace),
            (std::vector<std::string>{"list \"Layers\" \"  New Layer\"", "query \"Enter New Layer Name:\" \"User13\"",
                                      "menu \"Change Color Data\" none", "list \"Layers\" \"       Quit\"",
                                      "query \"Active file has not been modified\" \"Continue\""}));
}

// The help window has no horizontal bar: it reaches the 16 pixels below
// the drawing area that a drawing window's bar takes, both when it is
// opened and when it is resized.
TEST(ZandelHelp, OpenedAndResizedOnTheSameArea) {
  TempDir dir;
  WriteFile("empty.ZDL", "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n");
  WriteFile("Zandel.BND", "Help F1 315\nResizeWindow Z 122\n");
  // Opened with its placing aborted, then resized to the farthest corners.
  const ZandelRun run = RunZandel(
      {"empty.ZDL"}, ZandelSetup{std::string(kPlaceWindow) + kCursorAway + "snapshot before.png\nkey F1\nkey Space\n" +
                                 kCursorAway + "snapshot opened.png\nkey z\nclick 320 240\nclick 0 0\nclick 639 479\n" +
                                 kCursorAway + "snapshot resized.png\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const RgbImage before = LoadSnapshot("before.png"), opened = LoadSnapshot("opened.png");
  EXPECT_TRUE(SameImage(opened, LoadSnapshot("resized.png")));
  // The drawing window's horizontal bar is covered.
  EXPECT_NE(PixelAt(before, 320, 448), PixelAt(opened, 320, 448));
}

}  // namespace
