// The Libs menu and part placement in the real editor, driven by input
// scripts: the flows on the trace, the placed items in the drawing that each
// session saves through the File menu at its end, and the screen on
// snapshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "schematic/drawing_file.h"
#include "schematic/library.h"
#include "schematic/part_geometry.h"
#include "tests/common/run_program.h"
#include "tests/common/temp_dir.h"
#include "saved_drawing.h"
#include "zandel_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScriptExhausted = 3;

// The drawing window from (60, 60) to (590, 400) on the 640x480 screen.  A
// pick at screen (x, y) is the drawing point (1900 + 4 (x - 300), 1160 +
// 4 (y - 200)) before snapping to 16: (303, 200) lies at (1912, 1160) and
// snaps up to (1920, 1168); (302, 199) lies at (1908, 1156) and snaps down
// to (1904, 1152).
const char* const kPlaceWindow = "click 60 60\nclick 590 400\n";
const char* const kCursorAway = "move 630 470\n";
const char* const kPickUp = "click 303 200\n";
constexpr int kPickUpX = 1920, kPickUpY = 1168;

// Bound keys win even while a text is typed: the commands go on function keys.
const char* const kBindings =
    "DirLibrary F2 316\nChDirLibrary F3 317\nDrawLibItem F5 319\nViewLibrary F6 320\nLoadLibrary F7 321\n"
    "FreeLibrary F8 322\nLoadLibByName F9 323\nRedrawAll F10 324\nSaveZDLAsNew SV 345\n";
// Each session ends by saving its drawing as "saved.ZDL" (SaveZDLAsNew on
// shift-F6: the name typed before the extension it offers).  Its question
// is taken off the trace, which the tests read as the session's own.
const char* const kSaveAtTheEnd = "key 345\nkey Home\ntype saved\nkey Enter\n";
const char* const kSaveQuestion = "query \"Zandel file to save to:\" \"saved.ZDL\"";

// A click on an entry of the "Transform" menu, which stands on the left half.
std::string Transform(int entry) { return "click 160 " + std::to_string(207 + 12 * entry) + "\n"; }
const int kPlaceIt = 0, kEmptyLine = 1, kRotateR = 2, kRotateL = 3, kMirrorX = 4, kMirrorY = 5;

// A click on row `row` of a list of `count` items centred on the screen
// (at most 24 rows are shown).
std::string ListRow(int row, int count) {
  const int rows = std::min(count, 24);
  const int top = 240 - (rows * 12 + 16) / 2 + 8;
  return "click 320 " + std::to_string(top + 12 * row + 5) + "\n";
}

void CopyExampleLibraries() {
  for (const char* name : {"parts.lib", "logic.lib"})
    fs::copy_file(ExamplesDir() + "/" + name, name, fs::copy_options::overwrite_existing);
}

// The editor on a drawing with no objects whose libraries are `libs`.
// `lone`: a copy of the program away from the build, where the converted
// KiCad libraries beside the build's program do not join Load Lib's list.
ZandelRun RunOnEmptyDrawing(const std::string& script, const std::string& libs = "parts,logic", bool lone = false) {
  WriteFile("empty.ZDL", "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:" + libs + "\n");
  if (!fs::exists("parts.lib")) CopyExampleLibraries();
  WriteFile("Zandel.BND", kBindings);
  const std::string full_script = std::string(kPlaceWindow) + script + kSaveAtTheEnd;
  ZandelRun run = RunZandel({"empty.ZDL"}, lone ? LoneZandel(full_script) : ZandelSetup{full_script});
  const bool saved = !run.trace.empty() && run.trace.back() == kSaveQuestion;
  EXPECT_TRUE(saved && fs::exists("saved.ZDL")) << "the session did not end saving its drawing: " << run.errors;
  if (saved) run.trace.pop_back();
  return run;
}

// The lib items of a saved drawing, in file order.
std::vector<const DrawLibItemStruct*> LibItems(const SavedDrawing& saved) {
  std::vector<const DrawLibItemStruct*> items;
  for (const DrawGenericStruct* o : saved.objects)
    if (o->kind == kKindLibItem) items.push_back(static_cast<const DrawLibItemStruct*>(o));
  return items;
}

// The definition of `part` in the library file `path`.
struct Definition {
  explicit Definition(const std::string& path, const std::string& part) {
    OpenLibrary(libraries, path, "lib", LibraryHooks{});
    entry = FindPart(libraries, part);
  }
  LibraryList libraries;
  const LibraryEntryStruct* entry = nullptr;
};

std::vector<std::string> Transform4(const DrawLibItemStruct& item) {
  return {std::to_string(item.transform[0][0]), std::to_string(item.transform[0][1]),
          std::to_string(item.transform[1][0]), std::to_string(item.transform[1][1])};
}

std::vector<std::string> WithoutWindowPlacing(const std::vector<std::string>& trace) {
  std::vector<std::string> lines;
  for (const std::string& line : trace)
    if (line.find("corner") == std::string::npos && line.find(".lib\"") == std::string::npos) lines.push_back(line);
  return lines;
}

// The bounding box of the pixels that are set in the raw bitmap of zanprint
// (1024 columns of 80 bytes, top row in bit 7), or of those that differ
// between two snapshots (above row `below_y`).
struct Box {
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
  void Add(int x, int y) { x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y); }
};

Box Changed(const RgbImage& a, const RgbImage& b, int below_y = 1 << 30) {
  Box box;
  for (int y = 0; y < std::min(a.height, below_y); ++y)
    for (int x = 0; x < a.width; ++x)
      if (PixelAt(a, x, y) != PixelAt(b, x, y)) box.Add(x, y);
  return box;
}


const std::string kAskGnd = "key F5\ntype gnd\nkey Enter\n";

std::string Repeat(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

TEST(ZandelDrawLibItem, TransformMenuTurnsAndMirrorsThePart) {
  const struct {
    std::string clicks;
    std::vector<std::string> transform;
  } cases[] = {
      {Transform(kRotateR), {"0", "1", "1", "0"}},
      {Transform(kEmptyLine) + Transform(kRotateR) + Transform(kEmptyLine), {"0", "1", "1", "0"}},
      {Transform(kRotateR) + Transform(kRotateR) + Transform(kRotateR) + Transform(kRotateR), {"1", "0", "0", "-1"}},
      {Transform(kRotateL), {"0", "-1", "-1", "0"}},
      {Transform(kMirrorX), {"-1", "0", "0", "-1"}},
      {Transform(kMirrorY), {"1", "0", "0", "1"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const ZandelRun run = RunOnEmptyDrawing(kAskGnd + c.clicks + Transform(kPlaceIt) + kPickUp);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    SavedDrawing saved;
    ASSERT_TRUE(ReadSaved("saved.ZDL", &saved));
    ASSERT_EQ(LibItems(saved).size(), 1u) << c.clicks;
    const DrawLibItemStruct& item = *LibItems(saved)[0];
    EXPECT_EQ(Transform4(item), c.transform) << c.clicks;
    // GND hides its chip name and has no part name prefix: nothing more is asked.
    EXPECT_EQ(item.chip_name, "GND");
    EXPECT_EQ(item.part_name, "");
    EXPECT_EQ(item.unit, 1);
    EXPECT_EQ(TraceLines(run, "query").size(), 1u) << c.clicks;
  }
}

TEST(ZandelDrawLibItem, PickIsSnappedAndTheBoxFollowsTheDefinition) {
  const struct {
    const char* pick;
    int x, y;
  } cases[] = {{kPickUp, kPickUpX, kPickUpY}, {"click 302 199\n", 1904, 1152}};
  for (const auto& c : cases) {
    TempDir dir;
    const ZandelRun run = RunOnEmptyDrawing(kAskGnd + Transform(kPlaceIt) + c.pick);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    SavedDrawing saved;
    ASSERT_TRUE(ReadSaved("saved.ZDL", &saved));
    ASSERT_EQ(LibItems(saved).size(), 1u);
    const DrawLibItemStruct& item = *LibItems(saved)[0];
    EXPECT_EQ(item.x, c.x);
    EXPECT_EQ(item.y, c.y);
    const Definition gnd("parts.lib", "GND");
    ASSERT_NE(gnd.entry, nullptr);
    EXPECT_EQ(item.bbox_x1, c.x + gnd.entry->bbox_x1);
    EXPECT_EQ(item.bbox_x2, c.x + gnd.entry->bbox_x2);
    EXPECT_EQ(item.bbox_y1, c.y + gnd.entry->bbox_y1);
    EXPECT_EQ(item.bbox_y2, c.y + gnd.entry->bbox_y2);
    EXPECT_EQ(WithoutWindowPlacing(run.trace),
              (std::vector<std::string>{"query \"Library part name:\" \"gnd\"", "menu \"Transform\" \"PlaceIt\"",
                                        "message \"Place part \\\"GND\\\"\"", "erase \"Place part \\\"GND\\\"\""}));
  }
}

TEST(ZandelDrawLibItem, UnitAskedUntilInRangeAndPartNameWithUnit) {
  TempDir dir;
  const std::string unit = "key Backspace\ntype 5\nkey Enter\nkey Backspace\ntype x\nkey Enter\n"
                           "key Backspace\ntype 2\nkey Enter\n";
  // No chip name; the part name U7 placed horizontally at (320, 260).
  const std::string names = "key n\nkey y\ntype 7\nkey Enter\nkey y\nclick 320 260\n";
  const ZandelRun run =
      RunOnEmptyDrawing("key F5\ntype 7400\nkey Enter\n" + unit + Transform(kPlaceIt) + kPickUp + names);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::string ask = "query \"This chip has 4 multiple units. Which one (1-4):\" ";
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{"query \"Library part name:\" \"7400\"", ask + "\"5\"", ask + "\"x\"",
                                      ask + "\"2\"", "query \"Display chip name?\" \"No\"",
                                      "query \"Display part name?\" \"Yes\"", "query \"Part name:\" \"U7\"",
                                      "query \"Horizonal?\" \"Yes\""}));
  SavedDrawing saved;
  ASSERT_TRUE(ReadSaved("saved.ZDL", &saved));
  ASSERT_EQ(LibItems(saved).size(), 1u);
  const DrawLibItemStruct& item = *LibItems(saved)[0];
  EXPECT_EQ(item.unit, 2);
  EXPECT_EQ(item.part_name, "U7 (2)");
  EXPECT_EQ(item.part_name_orient, 0);
  // (320, 260) lies at (1980, 1400).
  EXPECT_EQ(item.part_name_x, 1984);
  EXPECT_EQ(item.part_name_y, 1408);
  EXPECT_EQ(item.x, kPickUpX);
  EXPECT_EQ(item.y, kPickUpY);
}

TEST(ZandelDrawLibItem, ChipNamePlacedVertically) {
  TempDir dir;
  const ZandelRun run = RunOnEmptyDrawing("key F5\ntype r\nkey Enter\n" + Transform(kPlaceIt) + kPickUp +
                                          "key y\nkey n\nclick 302 199\nkey n\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  SavedDrawing saved;
  ASSERT_TRUE(ReadSaved("saved.ZDL", &saved));
  ASSERT_EQ(LibItems(saved).size(), 1u);
  const DrawLibItemStruct& item = *LibItems(saved)[0];
  EXPECT_EQ(item.chip_name, "R");
  EXPECT_EQ(item.chip_name_orient, 1);
  EXPECT_EQ(item.chip_name_x, 1904);
  EXPECT_EQ(item.chip_name_y, 1152);
  EXPECT_EQ(TraceLines(run, "query \"Display part name?\""), std::vector<std::string>{"query \"Display part name?\" \"No\""});
}

// "Display chip name?" stands on the half of the screen away from the part.
TEST(ZandelDrawLibItem, NameQuestionsAwayFromThePart) {
  const struct {
    const char* pick;
    bool question_on_right;
  } cases[] = {{"click 303 200\n", true}, {"click 500 200\n", false}};
  for (const auto& c : cases) {
    TempDir dir;
    const ZandelRun run = RunOnEmptyDrawing(std::string(kCursorAway) + "snapshot before.png\nkey F5\ntype r\nkey Enter\n" +
                                            Transform(kPlaceIt) + c.pick + "snapshot asking.png\nkey n\nkey n\n");
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    // Above the cursor parked at the bottom in the first snapshot.
    const Box changed = Changed(LoadSnapshot("before.png"), LoadSnapshot("asking.png"), 440);
    // The part lies within 30 pixels of the pick; the question's box is some 150 wide.
    if (c.question_on_right) {
      EXPECT_GT(changed.x1, 250) << c.pick;
      EXPECT_GT(changed.x2, 520) << c.pick;
    } else {
      EXPECT_LT(changed.x1, 220) << c.pick;
      EXPECT_LT(changed.x2, 560) << c.pick;
    }
  }
}

// Every way out before the end leaves the drawing and the screen as they were.
TEST(ZandelDrawLibItem, CancellingAtAnyStepChangesNothing) {
  const std::string place_r = "key F5\ntype r\nkey Enter\n" + Transform(kPlaceIt) + kPickUp;
  const struct {
    std::string script;
    std::string last_query;  // the last query of the trace
  } cases[] = {
      {"key F5\nkey Enter\n", "query \"Library part name:\" \"\""},
      {"key F5\ntype nope\nkey Enter\nkey Enter\n", "query \"Failed to find part \\\"NOPE\\\" in library\" \"Continue\""},
      {"key F5\ntype 7400\nkey Enter\nkey Backspace\nkey Enter\n",
       "query \"This chip has 4 multiple units. Which one (1-4):\" \"\""},
      {kAskGnd + "key Space\n", "query \"Library part name:\" \"gnd\""},
      {kAskGnd + Transform(kRotateR) + "click 160 207 right\n", "query \"Library part name:\" \"gnd\""},
      {kAskGnd + Transform(kPlaceIt) + "key Space\n", "query \"Library part name:\" \"gnd\""},
      {place_r + "key y\nkey y\nkey Space\n", "query \"Horizonal?\" \"Yes\""},
      {place_r + "key n\nkey y\nkey Enter\nkey y\nclick 300 240 right\n", "query \"Horizonal?\" \"Yes\""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const ZandelRun run = RunOnEmptyDrawing(std::string(kCursorAway) + "snapshot before.png\n" + c.script +
                                            kCursorAway + "snapshot after.png\n");
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    SavedDrawing saved;
    ASSERT_TRUE(ReadSaved("saved.ZDL", &saved));
    EXPECT_EQ(LibItems(saved).size(), 0u) << c.script;
    EXPECT_TRUE(SameImage(LoadSnapshot("before.png"), LoadSnapshot("after.png"))) << c.script;
    const std::vector<std::string> queries = TraceLines(run, "query");
    ASSERT_FALSE(queries.empty());
    EXPECT_EQ(queries.back(), c.last_query) << c.script;
  }
}

// ---- The Libs menu ----

// A library holding a resistor R with longer pins than the example's.
const char* const kLongR =
    "ZANDEL-LIB Version 1\nDEF R R 2 0 0 0\nPINS\n~\n~\nENDPINS\nDRAW\nS 2 -2 -5 2 5\nL 12 0 5 0 12\n"
    "L 12 0 -5 0 -12\nENDDRAW\nENDDEF\n";
const char* const kPlaceR = "key F5\ntype r\nkey Enter\nclick 160 207\nclick 303 200\nkey n\nkey n\n";

TEST(ZandelLoadLibrary, SameNameAsksBeforeReplacing) {
  const struct {
    const char* answer;
    int half_box;  // of the R placed afterwards
  } cases[] = {{"n", 9 * 16}, {"y", 12 * 16}};
  for (const auto& c : cases) {
    TempDir dir;
    fs::create_directory("libdir");
    WriteFile("libdir/parts.lib", kLongR);
    WriteFile("Zandel.cfg", "Mouse TRUE\nLibrariesPath \"libdir\"\n");
    const ZandelRun run =
        RunOnEmptyDrawing("key F7\n" + ListRow(0, 1) + "key " + c.answer + "\n" + kPlaceR, "parts", true);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_EQ(TraceLines(run, "list"), std::vector<std::string>{"list \"Load Lib\" \"parts.lib\""});
    EXPECT_EQ(TraceLines(run, "query \"Library by that name exists, overwrite?\"").size(), 1u);
    SavedDrawing saved;
    ASSERT_TRUE(ReadSaved("saved.ZDL", &saved));
    ASSERT_EQ(LibItems(saved).size(), 1u) << c.answer;
    EXPECT_EQ(LibItems(saved)[0]->bbox_y2 - LibItems(saved)[0]->y, c.half_box) << c.answer;
  }
}

TEST(ZandelLoadLibrary, FaultyReplacementKeepsTheLoadedLibrary) {
  TempDir dir;
  fs::create_directory("libdir");
  WriteFile("libdir/parts.lib", "ZANDEL-LIB Version 1\nDEF R R 2 0 0 0\nPINS\n~\n~\nENDPINS\nDRAW\nENDDRAW\nENDDEF\n");
  WriteFile("Zandel.cfg", "Mouse TRUE\nLibrariesPath \"libdir\"\n");
  const ZandelRun run =
      RunOnEmptyDrawing("key F7\n" + ListRow(0, 1) + "key y\nkey Enter\n" + kPlaceR, "parts", true);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query \"Empty DRAW section in line 8, aborted.\"").size(), 1u);
  SavedDrawing saved;
  ASSERT_TRUE(ReadSaved("saved.ZDL", &saved));
  ASSERT_EQ(LibItems(saved).size(), 1u);
  EXPECT_EQ(LibItems(saved)[0]->bbox_y2 - LibItems(saved)[0]->y, 9 * 16);
}

TEST(ZandelLibs, MessagesWithoutLibraries) {
  TempDir dir;
  fs::create_directory("libdir");
  WriteFile("Zandel.cfg", "Mouse TRUE\nLibrariesPath \"libdir\"\n");
  const ZandelRun run = RunOnEmptyDrawing("key F7\nkey Enter\nkey F8\nkey Enter\nkey F6\nkey Enter\n", "", true);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{"query \"No libraries found\" \"Continue\"",
                                      "query \"No libraries are loaded\" \"Continue\"",
                                      "query \"No libraries are loaded\" \"Continue\""}));
}

TEST(ZandelFreeLibrary, ItemsStayAndShowTheMissingPart) {
  TempDir dir;
  // GND placed, then "parts" (the older of two, second in the list) freed and the window redrawn.
  const ZandelRun run =
      RunOnEmptyDrawing(kAskGnd + "click 160 207\n" + kPickUp + "key F8\n" + ListRow(1, 2) + "key F10\nkey Enter\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "list"), std::vector<std::string>{"list \"Free Lib\" \"parts\""});
  EXPECT_EQ(TraceLines(run, "query \"Failed to find part \\\"GND\\\" in library\" \"Continue\"").size(), 1u);
  SavedDrawing saved;
  ASSERT_TRUE(ReadSaved("saved.ZDL", &saved));
  ASSERT_EQ(LibItems(saved).size(), 1u);
  EXPECT_EQ(LibItems(saved)[0]->chip_name, "GND");
  // The freed library that GND is bound to stays on the library line, so
  // that the output programs still find the part; "logic", loaded but
  // used by no part, is not named.
  const std::string text = ReadProgramOutput("saved.ZDL");
  EXPECT_EQ(text.substr(0, text.find('\n', 34) + 1), "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:parts\n");
  EXPECT_NE(text.find("\nB parts\n"), std::string::npos);
  const fs::path bin = fs::path(ZANDEL_BIN).parent_path();
  ProgramRunOptions off_path;
  off_path.env = std::vector<std::string>{"PATH=/usr/bin:/bin"};
  const ProgramRun page = RunProgramIn(fs::current_path(), (bin / "zanpost").string(), {"saved.ZDL"}, off_path);
  EXPECT_EQ(page.status, 0) << page.err;
}

// ---- Libraries on no search path ----

// Drawing, opening and saving on letter keys; "o" opens a drawing from the
// list "ZDL files".
const char* const kOpenBindings = "DrawWire W 119\nLoadZDLFile O 111\nSaveAllZDL A 97\nSaveZDLAsNew N 110\n";
const std::string kLibraryGone = "query \"Library \\\"gone\\\" not found in search path, and ZDLLIB not set\" \"Continue\"";
const std::string kPartGone = "query \"Failed to find part \\\"LOST\\\" in library\" \"Continue\"";

// A drawing whose library line names "gone", which is nowhere, with a
// part LOST of that library.
void WriteDrawingOfAMissingLibrary(const std::string& name) {
  WriteFile(name, "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:gone,parts\nZANLAYER 12 0\n"
                  "    Wire   15  2  0\n     Bus   15  1  1\n    Gate   15  1  2\n    IEEE   15  1  3\n"
                  "  PinFun   15  1  4\n  PinNum   15  1  5\n  PinNam   15  1  6\n  RefDes   15  1  7\n"
                  "    Attr   15  1  8\n  Device   15  1  9\n   Notes   15  1 10\n  NetNam   15  1 11\n"
                  "     Pin   15  1 12\nZANLAYER END\n"
                  "L LOST       U1         H H 2000 1200 2000 1360\n\t1    2000 1280 1904 1184 2096 1376\n"
                  "\t1    0    0    -1  \n");
}

// Opening a drawing whose library is on no search path says which one is
// missing and opens it: the editor goes on with every drawing it has,
// whether the drawing was named at start-up or opened from the File menu.
TEST(ZandelMissingLibrary, DrawingOpensAndNothingIsLost) {
  const std::string wire = "key w\nclick 200 100\nclick 300 100\nkey Tab\n";
  // Both windows fill the drawing area (Space at their corners); "lost" is
  // the second of the two drawings of the list.
  const struct {
    std::vector<std::string> args;
    std::string script;
  } cases[] = {
      {{"a.ZDL"}, "key Space\n" + wire + "key o\n" + ListRow(1, 2) + "key Enter\nkey Space\nkey Enter\n"},
      // The windows named at start-up are drawn again once both are placed.
      {{"lost.ZDL", "a.ZDL"}, "key Enter\nkey Space\nkey Enter\nkey Space\nkey Enter\n" + wire},
  };
  for (const auto& c : cases) {
    TempDir dir;
    CopyExampleLibraries();
    WriteFile("Zandel.BND", kOpenBindings);
    WriteFile("a.ZDL", "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:parts\n");
    WriteDrawingOfAMissingLibrary("lost.ZDL");
    const ZandelRun run = RunZandel(c.args, ZandelSetup{c.script + "key a\nkey y\n"});
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_EQ(run.errors.find("ZANDEL:"), std::string::npos) << run.errors;
    // The missing library is named, then the part of it is missing when
    // the drawing's window is drawn.
    const std::vector<std::string> queries = TraceLines(run, "query");
    ASSERT_GE(queries.size(), 2u);
    EXPECT_EQ(queries[0], kLibraryGone);
    EXPECT_EQ(queries[1], kPartGone);
    // The wire drawn in the other drawing was saved.
    SavedDrawing saved;
    ASSERT_TRUE(ReadSaved("a.ZDL", &saved));
    ASSERT_EQ(saved.objects.size(), 1u);
    EXPECT_EQ(saved.objects[0]->kind, kKindPolyline);
  }
}

// A drawing read without one of its libraries keeps naming it when saved
// while a part of it is missing, and drops it once no part needs it.
TEST(ZandelMissingLibrary, SavedLibraryLineKeepsTheLibraryItsPartsNeed) {
  TempDir dir;
  CopyExampleLibraries();
  WriteFile("Zandel.BND", kOpenBindings);
  WriteDrawingOfAMissingLibrary("lost.ZDL");
  const ZandelRun run = RunZandel({"lost.ZDL"}, ZandelSetup{"key Enter\nkey Space\nkey Enter\nkey Enter\n"
                                                            "key n\nkey Home\ntype kept\nkey Enter\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::string kept = ReadProgramOutput("kept.ZDL");
  // "gone" alone: the loaded libraries (the shipped configuration's and
  // the drawing's) have none of its parts.
  EXPECT_EQ(kept.substr(0, kept.find('\n', 34) + 1), "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:gone\n");
  EXPECT_NE(kept.find("L LOST "), std::string::npos);
}

TEST(ZandelLoadLibByName, LoadsLikeALibraryLineAndReportsAMissingOne) {
  TempDir dir;
  CopyExampleLibraries();
  WriteFile("Zandel.cfg", "Mouse TRUE\n");  // no libraries at start-up
  const ZandelRun run = RunOnEmptyDrawing("key F9\ntype parts,nosuch\nkey Enter\nkey Enter\n" + std::string(kPlaceR), "");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{"query \"New library(ies) to load:\" \"parts,nosuch\"",
                                      "query \"Library \\\"nosuch\\\" not found in search path, and ZDLLIB not set\" "
                                      "\"Continue\"",
                                      "query \"Library part name:\" \"r\"", "query \"Display chip name?\" \"No\"",
                                      "query \"Display part name?\" \"No\""}));
  EXPECT_EQ(TraceLines(run, "message \"parts.lib\"").size(), 1u);
  SavedDrawing saved;
  ASSERT_TRUE(ReadSaved("saved.ZDL", &saved));
  EXPECT_EQ(LibItems(saved).size(), 1u);
}

TEST(ZandelLibraryDirectory, ChangedRelativeListedAndKept) {
  TempDir dir;
  fs::create_directory("libdir");
  WriteFile("libdir/b.lib", "");
  WriteFile("libdir/A.LIB", "");
  WriteFile("libdir/notes.txt", "");
  // Into libdir (relative), its list, then a directory that does not exist.
  const ZandelRun run = RunOnEmptyDrawing(
      "key F3\nkey Backspace\ntype libdir\nkey Enter\nkey F2\n" + ListRow(1, 2) +
      "key F3\ntype /nosuch\nkey Enter\nkey F2\n" + ListRow(0, 2));
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::string full = fs::current_path().string() + "/libdir";
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{"query \"New lib dir (.):\" \"libdir\"",
                                      "query \"New lib dir (" + full + "):\" \"" + full + "/nosuch\""}));
  EXPECT_EQ(TraceLines(run, "beep"), (std::vector<std::string>{"beep 1400 100", "beep 400 100"}));
  EXPECT_EQ(TraceLines(run, "list"),
            (std::vector<std::string>{"list \"Directory\" \"b.lib\"", "list \"Directory\" \"A.LIB\""}));
  // The editor's own directory stayed: the drawing was written there.
  EXPECT_TRUE(fs::exists("saved.ZDL"));
}

// A new user's directory holds no library: the shipped Zandel.cfg loads the
// example libraries from beside the program, and the shipped F5 places R.
TEST(ZandelShippedFiles, FirstF5FindsTheExampleParts) {
  TempDir dir;
  WriteFile("new.ZDL", "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n");
  // The shipped F2 saves it (SaveZDLFile, "Save as ...?").
  const ZandelRun run = RunZandel({"new.ZDL"}, ZandelSetup{std::string(kPlaceWindow) + kPlaceR + "key F2\nkey y\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::string bin = fs::path(ZANDEL_BIN).parent_path().string();
  EXPECT_EQ(run.shipped_libraries,
            (std::vector<std::string>{"message \"" + bin + "/parts.lib\"", "erase \"" + bin + "/parts.lib\"",
                                      "message \"" + bin + "/logic.lib\"", "erase \"" + bin + "/logic.lib\""}));
  SavedDrawing saved;
  ASSERT_TRUE(ReadSaved("new.ZDL", &saved));
  ASSERT_EQ(LibItems(saved).size(), 1u);
  EXPECT_EQ(LibItems(saved)[0]->chip_name, "R");
}

// The shipped keys end to end: F5 places GND turned right, F2 saves it;
// the record in the file holds the snapped position, the box and the turn.
TEST(ZandelShippedFiles, PlacedPartSavedWithTheShippedKeys) {
  TempDir dir;
  WriteFile("new.ZDL", "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n");
  const ZandelRun run = RunZandel(
      {"new.ZDL"}, ZandelSetup{std::string(kPlaceWindow) + kAskGnd + Transform(kRotateR) + Transform(kPlaceIt) +
                               kPickUp + "key F2\nkey y\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::string saved = ReadProgramOutput("new.ZDL");
  EXPECT_NE(saved.find("L GND        _NONAME_   Hidden H 1920 1168 1920 1168\n"
                       "\t1    1920 1168 1872 1120 1968 1216\n"
                       "\t0    1    1    0   \n"),
            std::string::npos)
      << saved;
}

TEST(ZandelViewLibrary, ChosenPartAtThePreviewPointThePreviousErased) {
  TempDir dir;
  // "parts" (second of two libraries, after the finding entry), then R,
  // then NPN (rows 16 and 12 of 24), then both lists cancelled: NPN stays
  // at three quarters across, half down.
  const ZandelRun run = RunOnEmptyDrawing(std::string(kCursorAway) + "key F6\n" + ListRow(2, 3) + ListRow(16, 24) +
                                          ListRow(12, 24) + "key Space\nkey Space\n" + kCursorAway +
                                          "snapshot after.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "list"),
            (std::vector<std::string>{"list \"View Libs\" \"parts\"", "list \"ViewLib\" \"R\"",
                                      "list \"ViewLib\" \"NPN\"", "list \"ViewLib\" none",
                                      "list \"View Libs\" none"}));
  EXPECT_EQ(CompareWithGolden("after.png", "view_library_npn.png"), "");
}

// ---- Placed parts in the output programs ----

Box InkOfRawBitmap(const std::string& raw) {
  Box box;
  for (int x = 0; x < 1024 && static_cast<size_t>(x + 1) * 80 <= raw.size(); ++x)
    for (int y = 0; y < 640; ++y)
      if (static_cast<unsigned char>(raw[x * 80 + y / 8]) & (0x80 >> (y % 8))) box.Add(x, y);
  return box;
}

// Parts turned, mirrored and named as a script placed them, printed by
// zanpost (against a golden page) and zanprint (where the editor showed them).
TEST(ZandelPlacedParts, OutputProgramsPrintThemWhereTheEditorShowedThem) {
  TempDir dir;
  // GND first (its chip name is never shown), then R turned right with its
  // name R1 at (320, 260), then unit 3 of a 7400 mirrored with its chip name
  // and U2 (3).
  const std::string script =
      std::string(kCursorAway) + "snapshot before.png\n" + kAskGnd + Transform(kPlaceIt) + kPickUp + kCursorAway +
      "snapshot gnd.png\n" + "key F5\n" + Repeat("key Backspace\n", 3) + "type r\nkey Enter\n" +
      Transform(kRotateR) + Transform(kPlaceIt) + "click 200 320\nkey n\nkey y\ntype 1\nkey Enter\nkey y\n" +
      "click 230 360\nkey F5\nkey Backspace\ntype 7400\nkey Enter\nkey Backspace\ntype 3\nkey Enter\n" +
      Transform(kMirrorX) + Transform(kPlaceIt) + "click 420 150\nkey y\nkey y\nclick 420 110\nkey y\n" +
      "type 2\nkey Enter\nkey n\nclick 460 150\n";
  const ZandelRun run = RunOnEmptyDrawing(script);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  {
    SavedDrawing saved;
    ASSERT_TRUE(ReadSaved("saved.ZDL", &saved));
    ASSERT_EQ(LibItems(saved).size(), 3u);
    EXPECT_EQ(LibItems(saved)[0]->part_name, "U2 (3)");
    EXPECT_EQ(LibItems(saved)[1]->part_name, "R1");
  }
  const fs::path here = fs::current_path();
  const fs::path bin = fs::path(ZANDEL_BIN).parent_path();
  const ProgramRun page = RunProgramIn(here, (bin / "zanpost").string(), {"saved.ZDL"});
  ASSERT_EQ(page.status, 0) << page.err;
  std::istringstream lines(page.out);
  std::string without_date;
  for (std::string line; std::getline(lines, line);)
    without_date += (line.rfind("%%CreationDate:", 0) == 0 ? "%%CreationDate: (normalised)" : line) + "\n";
  const std::string golden = std::string(GOLDEN_DIR) + "/placed_parts.eps";
  if (const char* update = std::getenv("ZANDEL_UPDATE_GOLDEN"); update && std::string(update) == "1")
    WriteFile(golden, without_date);
  EXPECT_EQ(without_date, ReadProgramOutput(golden));

  // GND alone: a drawing of the session's first item.  At zoom 1 one pixel is
  // four drawing units, as in zanprint's bitmap; the window's centre pixel
  // (300, 200) shows the drawing point (1900, 1160), bitmap pixel (475, 290).
  SavedDrawing all;
  ASSERT_TRUE(ReadSaved("saved.ZDL", &all));
  ASSERT_FALSE(all.objects.empty());
  // The file lists the newest first: GND is the last.
  std::FILE* alone = std::fopen("alone.ZDL", "w");
  WriteDrawing(alone, all.objects.back(), all.layers, {"parts", "logic"});
  std::fclose(alone);
  const ProgramRun raw = RunProgramIn(here, (bin / "zanprint").string(), {"-r", "alone.ZDL"});
  ASSERT_EQ(raw.status, 0) << raw.err;
  const Box printed = InkOfRawBitmap(raw.out);
  const Box shown = Changed(LoadSnapshot("before.png"), LoadSnapshot("gnd.png"));
  ASSERT_GE(printed.x2, 0);
  ASSERT_GE(shown.x2, 0);
  // The screen marks pin ends with small circles: the boxes agree within those.
  EXPECT_NEAR(printed.x1, shown.x1 + 175, 4);
  EXPECT_NEAR(printed.x2, shown.x2 + 175, 4);
  EXPECT_NEAR(printed.y1, shown.y1 + 90, 4);
  EXPECT_NEAR(printed.y2, shown.y2 + 90, 4);
}

}  // namespace

// ---- Parts bound to their library ----

namespace bound {

// Three libraries with a part DUP of one, two and three pins (its name
// hidden, no prefix: placing it asks nothing).
std::string DupLibrary(int pins) {
  std::string text = "ZANDEL-LIB\nDEF ~DUP ~ " + std::to_string(pins) + " 0 1 0\nPINS\n";
  for (int i = 0; i < pins; ++i) text += "P" + std::to_string(i + 1) + "\n";
  text += "ENDPINS\nDRAW\n";
  for (int i = 0; i < pins; ++i) text += "L 12 " + std::to_string(2 * i) + " 0 " + std::to_string(2 * i) + " -4\n";
  return text + "ENDDRAW\nENDDEF\n";
}

void WriteDupLibraries() {
  WriteFile("one.lib", DupLibrary(1));
  WriteFile("two.lib", DupLibrary(2));
  WriteFile("three.lib", DupLibrary(3));
}

// The pins of the saved drawing's one item as this reader finds its part
// with every library loaded, the others newer than its own.
int SavedPins(const std::string& library) {
  SavedDrawing saved;
  EXPECT_TRUE(ReadSaved("saved.ZDL", &saved));
  const std::vector<const DrawLibItemStruct*> items = LibItems(saved);
  EXPECT_EQ(items.size(), 1u);
  if (items.size() != 1) return -1;
  EXPECT_EQ(items[0]->library, library);
  LibraryList libraries;
  OpenLibrary(libraries, library + ".lib", library, LibraryHooks{});
  for (const char* other : {"one", "two", "three"}) OpenLibrary(libraries, std::string(other) + ".lib", other, LibraryHooks{});
  const LibraryEntryStruct* entry = FindItemPart(libraries, *items[0]);
  return entry ? entry->pin_count : 0;
}

// The saved drawing with a short wire from each pin end of its one item
// (found in `library` alone), as "wired.ZDL": the classic net list then
// lists every pin the part has.
void WireEveryPin(const std::string& library) {
  SavedDrawing saved;
  ASSERT_TRUE(ReadSaved("saved.ZDL", &saved));
  const std::vector<const DrawLibItemStruct*> items = LibItems(saved);
  ASSERT_EQ(items.size(), 1u);
  LibraryList libraries;
  OpenLibrary(libraries, library + ".lib", library, LibraryHooks{});
  const LibraryEntryStruct* entry = FindItemPart(libraries, *items[0]);
  ASSERT_NE(entry, nullptr);
  std::string text = ReadProgramOutput("saved.ZDL");
  for (const PlacedPinStruct& pin : PlacedPins(*entry, *items[0]))
    text += "P L 0 2\n\t" + std::to_string(pin.outer.x) + " " + std::to_string(pin.outer.y) + "\n\t" +
            std::to_string(pin.outer.x) + " " + std::to_string(pin.outer.y + 2 * (pin.outer.y - pin.body.y)) + "\n";
  WriteFile("wired.ZDL", text);
}

}  // namespace bound

// The part placed is the one of the row chosen, or of the newest library
// for a typed name; it stays bound to that library when another library
// with the same part is loaded, and the saved drawing names that library
// alone, with a binding line that zannet reads.
TEST(ZandelBinding, ThePartOfTheChosenRowStaysBoundToItsLibrary) {
  const struct {
    const char* answer;  // at "Library part name:"
    std::string choice;  // the row of the "Find Part" list, or nothing
    const char* library;
    int pins;
  } cases[] = {
      {"*dup*", ListRow(0, 2), "two", 2},
      {"*dup*", ListRow(1, 2), "one", 1},
      {"dup", "", "two", 2},
  };
  for (const auto& c : cases) {
    TempDir dir;
    bound::WriteDupLibraries();
    const ZandelRun run = RunOnEmptyDrawing(std::string("key F5\ntype ") + c.answer + "\nkey Enter\n" + c.choice +
                                                Transform(kPlaceIt) + kPickUp + "key F9\ntype three\nkey Enter\n",
                                            "one,two");
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_EQ(bound::SavedPins(c.library), c.pins) << c.answer << " " << c.library;
    const std::string text = ReadProgramOutput("saved.ZDL");
    EXPECT_EQ(text.substr(0, text.find('\n', 34) + 1),
              std::string("Zandel ZANDEL PROGRAM Version 2.4\nLIBS:") + c.library + "\n");
    // zannet finds the part with every pin: nothing is missing, nothing warned.
    const fs::path bin = fs::path(ZANDEL_BIN).parent_path();
    const ProgramRun zannet = RunProgramIn(fs::current_path(), (bin / "zannet").string(), {"--check", "saved.ZDL"});
    EXPECT_EQ(zannet.err, "") << c.library;
    EXPECT_EQ(zannet.out.find("NOPART"), std::string::npos) << zannet.out;
    EXPECT_EQ(zannet.out.find("TWOLIBS"), std::string::npos) << zannet.out;
    // The net list of the drawing with every pin wired, every library
    // beside it: the pins of the row's part, no other.
    bound::WireEveryPin(c.library);
    const ProgramRun nets = RunProgramIn(fs::current_path(), (bin / "zannet").string(), {"wired.ZDL"});
    EXPECT_EQ(nets.status, 0) << nets.err;
    std::vector<std::string> pins;
    for (size_t at = nets.out.find("(Pin "); at != std::string::npos; at = nets.out.find("(Pin ", at + 1))
      pins.push_back(nets.out.substr(at, nets.out.find(')', at) + 1 - at));
    std::vector<std::string> expected;
    for (int pin = 1; pin <= c.pins; ++pin) expected.push_back("(Pin " + std::to_string(pin) + ")");
    EXPECT_EQ(pins, expected) << nets.out;
  }
}

// A part placed from a library loaded for it and taken back with Undo
// leaves that library off the saved library line.
TEST(ZandelBinding, UndoneLibraryIsNotSaved) {
  TempDir dir;
  bound::WriteDupLibraries();
  WriteFile("empty.ZDL", "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:one\n");
  WriteFile("Zandel.BND", std::string(kBindings) + "Undo ^Z 26\n");
  CopyExampleLibraries();
  const ZandelRun run =
      RunZandel({"empty.ZDL"}, ZandelSetup{std::string(kPlaceWindow) + "key F9\ntype three\nkey Enter\n" +
                                           "key F5\ntype *dup*\nkey Enter\n" + ListRow(0, 2) + Transform(kPlaceIt) +
                                           kPickUp + "key 26\n" + kSaveAtTheEnd});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  // three's DUP, the newest, was chosen and placed before the undo.
  const std::vector<std::string> lists = TraceLines(run, "list");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].substr(0, 39), "list \"Find Part\" \"DUP             three");
  EXPECT_EQ(TraceLines(run, "query \"Nothing to undo"), std::vector<std::string>{});
  SavedDrawing saved;
  ASSERT_TRUE(ReadSaved("saved.ZDL", &saved));
  EXPECT_TRUE(LibItems(saved).empty());
  EXPECT_EQ(ReadProgramOutput("saved.ZDL").find("three"), std::string::npos);
}

// A drawing of an older version (no binding lines) whose part two loaded
// libraries offer: bound to the newest at reading, kept there however the
// libraries change, and saved with its binding.
TEST(ZandelBinding, AnOldDrawingIsBoundWhenRead) {
  TempDir dir;
  bound::WriteDupLibraries();
  CopyExampleLibraries();
  WriteFile("old.ZDL", "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:one,two\n"
                       "L DUP        _NONAME_   H H 0 0 0 0\n\t1    2000 1280 1904 1184 2096 1376\n\t1 0 0 -1\n");
  WriteFile("Zandel.BND", kBindings);
  // "three" loaded and "two" freed: DUP is missing then, not three's.
  const ZandelRun run = RunZandel(
      {"old.ZDL"}, ZandelSetup{std::string(kPlaceWindow) + "key F9\ntype three\nkey Enter\nkey F8\n" + ListRow(1, 5) +
                               kSaveAtTheEnd});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "list"), std::vector<std::string>{"list \"Free Lib\" \"two\""});
  EXPECT_EQ(bound::SavedPins("two"), 2);
  const std::string text = ReadProgramOutput("saved.ZDL");
  EXPECT_EQ(text.substr(0, text.find('\n', 34) + 1), "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:two\n");
}
