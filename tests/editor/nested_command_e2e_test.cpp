// Commands started inside a running command, in the real editor: a bound
// key or a menu-bar click served in one of the waits of a placement, a
// move, a wire entry, a name being placed, a menu or a list.  Only commands
// that leave drawings, libraries and files alone may run there; the others
// are refused with the beep and a message, and the running command goes on
// with everything it holds intact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_drawing.h"
#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

using namespace fixture;

constexpr int kScriptExhausted = 3;
const char* const kRefusal = "message \"Finish or abort the running command first.\"";

// Menu-bar cells, in menu order, at y = 15; the rows of a dropped menu
// start at y = 50, 12 pixels apart.
const int kCell[] = {47, 140, 230, 320, 410, 500, 590};
enum { kFile, kWindow, kDisplay, kLibs, kDraw, kModify, kStatus };
std::string Bar(int menu) { return "click " + std::to_string(kCell[menu]) + " 15\n"; }
std::string BarEntry(int menu, int row) {
  return Bar(menu) + "click " + std::to_string(kCell[menu]) + " " + std::to_string(50 + 12 * row) + "\n";
}

// The shipped keys: F2 saves, F3 lists the drawings, F4 draws a wire, F5
// places a part, F6 moves, F7 deletes, F10 redraws.
const std::string kPlaceR = "key F5\ntype r\nkey Enter\n";  // up to the Transform menu
const std::string kPlaceIt = "click 160 207\n";              // its first entry
const std::string kNoNames = "key n\nkey n\n";
const std::string kSave = "key F2\nkey y\n";
// "Display chip name?" yes, "Horizonal?" no: the name is then being placed.
const std::string kChipNameShown = "key y\nkey n\n";
// ModifyMove on the fixture's wire: picked, and being carried.
const std::string kMoveWire = "key F6\n" + Click(1800, 1280) + "key Enter\n";

ZandelRun RunOnFixture(const std::string& script) {
  CopyExamples();
  WriteFixture();
  return RunZandel({"fix.ZDL"}, ZandelSetup{std::string(kWholeArea) + script});
}

void ExpectNormalEnd(const ZandelRun& run) {
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(run.errors.find("KELP_LIB"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << run.errors;
  EXPECT_TRUE(TraceLines(run, "fatal").empty());
}

// The lib item records of a saved drawing: their first lines.
std::vector<std::string> PartLines(const std::string& name) {
  std::vector<std::string> parts;
  for (const std::string& line : Records(name))
    if (line.rfind("L ", 0) == 0) parts.push_back(line);
  return parts;
}

// The faults these rules end: each a session that a nested command used to
// crash, corrupt or empty.
TEST(ZandelNestedCommands, FreeingTheLibraryOfThePartBeingPlacedIsRefused) {
  TempDir dir;
  // A click on Libs (for FreeLibrary) at the Transform menu and at the
  // placing wait: the menu does not even open, and the part is placed from
  // its library.  The click itself still reaches the waiting command, as
  // every menu-bar click does: the second one puts the part down there.
  const ZandelRun run = RunOnFixture(kPlaceR + Bar(kLibs) + kPlaceIt + Bar(kLibs) + kNoNames + kSave);
  ExpectNormalEnd(run);
  EXPECT_EQ(TraceLines(run, kRefusal).size(), 2u);
  EXPECT_EQ(PartLines("fix.ZDL").size(), 2u);
}

TEST(ZandelNestedCommands, DeletingThePartWhoseNamesArePlacedIsRefused) {
  TempDir dir;
  // F7 while the chip name of the new part is placed; afterwards the undo
  // stack is empty and the part is in the drawing once.
  const ZandelRun run = RunOnFixture(kPlaceR + kPlaceIt + "click 400 300\n" + kChipNameShown + "key F7\nclick 400 330\nkey n\n" +
                                     BarEntry(kModify, 4) + "key c\n" + kSave);
  ExpectNormalEnd(run);
  EXPECT_EQ(TraceLines(run, kRefusal).size(), 1u);
  EXPECT_EQ(TraceLines(run, "query \"No struct to undelete\"").size(), 1u);
  EXPECT_EQ(PartLines("fix.ZDL").size(), 2u);
}

TEST(ZandelNestedCommands, ClosingOrClearingTheDrawingOfARunningCommandIsRefused) {
  // A click on File (for CloseZDLFile or ClearAll) while the part or its
  // chip name is being placed; the click puts it down where it was made.
  const struct {
    const char* wait;
    std::string before, after;  // the command up to its wait, and its end
  } cases[] = {
      {"placing", kPlaceR + kPlaceIt, kNoNames},
      {"placing a name", kPlaceR + kPlaceIt + "click 400 300\n" + kChipNameShown, "key n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wait);
    TempDir dir;
    const ZandelRun run = RunOnFixture(c.before + Bar(kFile) + c.after + kSave);
    ExpectNormalEnd(run);
    EXPECT_EQ(TraceLines(run, kRefusal).size(), 1u);
    EXPECT_EQ(PartLines("fix.ZDL").size(), 2u);
  }
}

TEST(ZandelNestedCommands, SavingInTheMiddleOfAMoveOrAWireIsRefused) {
  TempDir dir;
  // F6 on the wire, F2 while it is carried, the move aborted: nothing was
  // written, and the drawing is as it was.
  const std::string original = (CopyExamples(), WriteFixture(), ReadFile("fix.ZDL"));
  ZandelRun run = RunZandel({"fix.ZDL"}, ZandelSetup{std::string(kWholeArea) + kMoveWire + kSave + "key Space\nkey F10\n"});
  ExpectNormalEnd(run);
  EXPECT_EQ(TraceLines(run, kRefusal).size(), 1u);
  EXPECT_TRUE(TraceLines(run, "query \"Save as").empty());
  EXPECT_EQ(ReadFile("fix.ZDL"), original);

  // F4, one point, F2: refused; the wire goes on and is saved whole.
  run = RunOnFixture("key F4\n" + Click(1600, 1600) + kSave + Click(1600, 1760) + Click(1600, 1760) + kSave);
  ExpectNormalEnd(run);
  EXPECT_EQ(TraceLines(run, kRefusal).size(), 1u);
  EXPECT_EQ(TraceLines(run, "query \"Save as").size(), 1u);
  const std::vector<std::string> records = Records("fix.ZDL");
  EXPECT_EQ(std::vector<std::string>(records.begin(), records.begin() + 3),
            (std::vector<std::string>{"P L 0 2", "1600 1600", "1600 1760"}));
}

TEST(ZandelNestedCommands, LibrariesAndDrawingsStayWhileAListOrTheEditMenuIsOpen) {
  TempDir dir;
  WriteFile("Zandel.BND",
            "ViewLibrary VL 350\nFreeLibrary FL 351\nEditLibItem EL 352\nCloseZDLFile CL 353\nClearAll CA 354\n"
            "SaveZDLFile F2 316\n");
  // FreeLibrary while ViewLibrary's list of parts is open; Close and
  // ClearAll at EditLibItem's menu.
  const ZandelRun run = RunOnFixture("key 350\nkey 351\nkey Space\nkey Space\nkey 352\n" + Click(1400, 656) +
                                     "key Enter\nkey 353\nkey 354\nkey Enter\n" + kSave);
  ExpectNormalEnd(run);
  EXPECT_EQ(TraceLines(run, kRefusal).size(), 3u);
  EXPECT_EQ(PartLines("fix.ZDL").size(), 1u);
}

TEST(ZandelNestedCommands, TheShellFromTheMenuBarWaitsForAQueryOrAList) {
  TempDir dir;
  // File > ShellToDos while F5's question and F3's list wait: refused, and
  // the keys that follow work (no view port left unbalanced).
  const ZandelRun run =
      RunOnFixture("key F5\n" + Bar(kFile) + "key Esc\nkey Enter\nkey F3\n" + Bar(kFile) + "key Space\n" +
                   "key F10\nkey F9\nkey F8\n");
  ExpectNormalEnd(run);
  EXPECT_EQ(TraceLines(run, kRefusal).size(), 2u);

  // The message of a command that found no drawing ("No active window to
  // work on.") is part of that command: File > ShellToDos clicked there
  // waits too, and the message closes as it opened.
  ZandelSetup shell{"key F5\n" + BarEntry(kFile, 11) + "key c\nkey F10\nkey c\n"};
  shell.environment = {"COMSPEC=/bin/true"};
  const ZandelRun no_drawing = RunZandel({}, shell);
  ExpectNormalEnd(no_drawing);
  EXPECT_EQ(TraceLines(no_drawing, kRefusal).size(), 1u);
  EXPECT_EQ(TraceLines(no_drawing, "query \"No active window to work on.\"").size(), 2u);
}

TEST(ZandelNestedCommands, ARefusedKeyIsNotTheOneSameAgainRepeats) {
  TempDir dir;
  // F2 refused in a wire: Tab in the main loop afterwards (SameAgain)
  // starts another wire, not a save.
  const ZandelRun run = RunOnFixture("key F4\nclick 300 300\nkey F2\nclick 300 350\nclick 300 350\nkey Tab\nkey Space\n");
  ExpectNormalEnd(run);
  EXPECT_EQ(TraceLines(run, kRefusal).size(), 1u);
  EXPECT_EQ(TraceLines(run, "message \"Pick Polyline point:\"").size(), 2u);
  EXPECT_TRUE(TraceLines(run, "query \"Save as").empty());
}

TEST(ZandelNestedCommands, AnotherDrawingMadeCurrentWhileAnItemIsCarriedGivesThePlacingUp) {
  // Two drawings over the whole area, b on top and current.  A wire of b is
  // carried, or a new part placed in it, when a is made current from the
  // list: the point picked next was seen through a's window, so the move or
  // the placing is given up and b is left as it was (nothing to save).
  const std::string make_a_current = "key 350\nkey Enter\n";
  for (const std::string& carry : {kMoveWire, kPlaceR + kPlaceIt}) {
    SCOPED_TRACE(carry);
    TempDir dir;
    CopyExamples();
    WriteFixture("a.ZDL");
    WriteFixture("b.ZDL");
    const std::string before = ReadFile("b.ZDL");
    WriteFile("Zandel.BND", "NameActive NA 350\nModifyMove F6 320\nSaveAllZDL SA 351\nDrawLibItem F5 319\n");
    const ZandelRun run = RunZandel({"a.ZDL", "b.ZDL"}, ZandelSetup{std::string(kWholeArea) + kWholeArea + carry +
                                                                    make_a_current + "click 300 400\nkey 351\nkey y\n"});
    ExpectNormalEnd(run);
    EXPECT_EQ(TraceLines(run, "list \"File Names\" \"a.ZDL\"").size(), 1u);
    EXPECT_TRUE(TraceLines(run, "query").size() <= 1u) << "only the part's name may be asked";
    EXPECT_TRUE(TraceLines(run, "query \"Save as").empty());
    EXPECT_EQ(ReadFile("b.ZDL"), before);
  }
}

TEST(ZandelNestedCommands, TheHelpWindowClosedWhileItIsMovedOrSizedEndsTheMoveOrSize) {
  TempDir dir;
  // Help may run inside any command, also inside a move or a resize of its
  // own window: the move or resize then ends, and the editor goes on.
  WriteFile("Zandel.BND", "MoveWindow MW 350\nResizeWindow RW 351\nHelp F1 315\n");
  const ZandelRun run = RunOnFixture("key F1\nkey Space\nkey 350\nclick 300 200\nkey F1\nclick 350 250\n"
                                     "key F1\nkey Space\nkey 351\nclick 300 200\nclick 200 100\nkey F1\n"
                                     "click 100 100\nkey 350\nclick 300 200\nclick 320 220\n");
  ExpectNormalEnd(run);
  EXPECT_EQ(TraceLines(run, "message \"Loading Help...\"").size(), 2u);
  EXPECT_TRUE(TraceLines(run, kRefusal).empty());
}

// The rule as a table: every command of the seven menus started from a key
// inside four kinds of wait.  Each command that runs gets the keys that end
// it; one that is refused gets none.  GetZoomFactor marks the end of every
// row in the trace, and is a row of its own.
struct NestRow {
  const char* name;
  bool may_nest;
  const char* answer;  // the keys that end it when it runs
};

const NestRow kRows[] = {
    {"LoadZDLFile", false, ""}, {"NewZDLFile", false, ""}, {"SaveAllZDL", false, ""}, {"SaveZDLFile", false, ""},
    {"SaveZDLAsOld", false, ""}, {"SaveZDLAsNew", false, ""}, {"SaveNetList", false, ""},
    {"CloseZDLFile", false, ""}, {"ClearAll", false, ""}, {"Directory", false, ""}, {"ChangeDir", false, ""},
    {"ShellToDos", false, ""}, {"ExitZandel", false, ""},
    {"PopWindow", true, "key Space\n"}, {"PushWindow", true, "key Space\n"}, {"MoveWindow", true, "key Space\n"},
    {"ResizeWindow", true, "key Space\n"}, {"FullSize", true, ""}, {"ShowName", true, "key n\n"},
    {"MakeActive", true, "key Space\n"}, {"NameActive", true, "key Space\n"}, {"PanWindowLeft", true, ""},
    {"PanWindowRight", true, ""}, {"PanWindowUp", true, ""}, {"PanWindowDown", true, ""},
    {"ZoomOut", true, ""}, {"ZoomIn", true, ""}, {"ZoomReset", true, ""}, {"RedrawAll", true, ""},
    {"LoadLibrary", false, ""}, {"LoadLibByName", false, ""}, {"FreeLibrary", false, ""}, {"ViewLibrary", false, ""},
    {"DirLibrary", false, ""}, {"ChDirLibrary", false, ""},
    {"DrawLine", false, ""}, {"DrawWire", false, ""}, {"DrawBus", false, ""}, {"DrawConnect", false, ""},
    {"DrawText", false, ""}, {"DrawLibItem", false, ""}, {"ChangeLayer", false, ""}, {"TglOneColor", false, ""},
    {"SetOneColor", false, ""},
    {"ModifyMove", false, ""}, {"ModifyCopy", false, ""}, {"EditLibItem", false, ""}, {"ModifyDelete", false, ""},
    {"ModifyUnDel", false, ""}, {"ModifyCut", false, ""}, {"ModifyPaste", false, ""}, {"ModifyDrop", false, ""},
    // Help opens its window and lets it be sized (aborted: it keeps its
    // size); the help key again closes it.
    {"Help", true, "key Space\nkey 371\n"}, {"GetMemoryFree", true, "key c\n"}, {"GetZoomFactor", true, "key c\n"},
    {"SetDrawText", true, "key y\n"}, {"SetTextSize", true, "key Enter\n"}, {"SetAutoPan", true, "key n\n"},
    {"SetHVLines", true, "key n\n"}, {"SetSnapFactor", true, "key Enter\n"}, {"SetLineWidth", false, ""},
};
constexpr int kRowCount = static_cast<int>(sizeof kRows / sizeof kRows[0]);
// Row keys: 256 plus scan codes that no key of the toolkit's own uses.
constexpr int kFirstRowKey = 256 + 16;
constexpr int kHelpKey = 371;    // a second key of Help's, used by its row to close it again
constexpr int kMarkerKey = 372;  // GetZoomFactor
const char* const kMarker = "query \"Current Zoom factor is";

int RowKey(int row) { return row < 35 ? kFirstRowKey + row : 256 + 84 + (row - 35); }

struct NestContext {
  const char* wait;
  std::string reach, leave;
};

TEST(ZandelNestedCommands, EveryCommandInsideEveryKindOfWaitRunsOrIsRefusedAsTheRuleSays) {
  ASSERT_EQ(kRowCount, 61);
  const NestContext contexts[] = {
      {"placing a part", kPlaceR + kPlaceIt, "click 400 300\n" + kNoNames},
      {"moving the wire", kMoveWire, "key Space\n"},
      {"entering a wire", "key F4\nclick 300 300\n", "click 300 350\nclick 300 350\n"},
      {"the list of drawings", "key F3\n", "key Space\n"},
  };
  // Two sessions per wait, half the rows each: the toolkit serves 50 keys.
  for (const NestContext& context : contexts) {
    for (const int half : {0, 1}) {
      SCOPED_TRACE(std::string(context.wait) + (half ? ", second half" : ", first half"));
      const int first = half ? kRowCount / 2 : 0, last = half ? kRowCount : kRowCount / 2;
      TempDir dir;
      std::string bindings = "LoadZDLFile F3 317\nDrawWire F4 318\nDrawLibItem F5 319\nModifyMove F6 320\n"
                             "Help HE " + std::to_string(kHelpKey) + "\nGetZoomFactor GZ " +
                             std::to_string(kMarkerKey) + "\n";
      std::string script = context.reach;
      for (int r = first; r < last; ++r) {
        const NestRow& row = kRows[r];
        const bool marker_row = std::string(row.name) == "GetZoomFactor";
        bindings += std::string(row.name) + " R " + std::to_string(marker_row ? kMarkerKey : RowKey(r)) + "\n";
        script += "key " + std::to_string(marker_row ? kMarkerKey : RowKey(r)) + "\n";
        if (row.may_nest) script += row.answer;
        // The marker row's own question ends its row.
        if (!marker_row) script += "key " + std::to_string(kMarkerKey) + "\nkey c\n";
      }
      WriteFile("Zandel.BND", bindings);
      const ZandelRun run = RunOnFixture(script + context.leave);
      ExpectNormalEnd(run);
      // The trace cut at the markers: one piece a row.
      std::vector<int> refusals(1, 0);
      for (const std::string& line : run.trace) {
        if (line.rfind(kMarker, 0) == 0) refusals.push_back(0);
        if (line == kRefusal) ++refusals.back();
      }
      ASSERT_EQ(static_cast<int>(refusals.size()), last - first + 1) << "rows and markers differ";
      for (int r = first; r < last; ++r)
        EXPECT_EQ(refusals[static_cast<size_t>(r - first)], kRows[r].may_nest ? 0 : 1) << kRows[r].name;
    }
  }
}

}  // namespace
