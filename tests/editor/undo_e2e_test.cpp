// Undo, redo and drag in the real editor, headless, on the fixture drawing:
// each kind of command undone gives back the saved file byte for byte and
// redone gives its own result again; the modified flag follows; a dragged
// resistor keeps its wires; an erased struct leaves no hole behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fixture_drawing.h"
#include "tests/common/run_program.h"
#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

using namespace fixture;

constexpr int kScriptExhausted = 3;

// Lower-case keys that no query answers; typed texts are upper case.
const char* const kBindings =
    "ModifyMove M 109\nModifyCopy J 106\nEditLibItem E 101\nModifyDelete D 100\nModifyUnDel U 117\n"
    "ModifyCut X 120\nModifyPaste P 112\nUndo Z 122\nRedo R 114\nModifyDrag G 103\nSaveZDLFile S 115\n"
    "SaveZDLAsOld O 111\nDrawWire W 119\nDrawConnect K 107\nDrawText T 116\nDrawLibItem F 102\n"
    "ChangeLayer A 97\nClearAll Q 113\nRedrawAll V 118\nFreeLibrary L 108\nCloseZDLFile H 104\nLoadZDLFile I 105\n"
    "DrawNoConnect B 98\n";

// Saves over fix.ZDL, the only drawing file: the one before goes to fix.bak.
const char* const kSaveOver = "key o\nkey Enter\nkey y\n";
const char* const kUndo = "key z\n";
const char* const kRedo = "key r\n";
const char* const kNotModified = "query \"Active file has not been modified\" \"Continue\"";

ZandelRun RunOnFixture(const std::string& script, const std::vector<std::vector<std::string>>& records = {}) {
  std::filesystem::copy_file(ExamplesDir() + "/parts.lib", "parts.lib");
  WriteFile("Zandel.BND", kBindings);
  if (records.empty())
    WriteFixture();
  else
    WriteDrawing("fix.ZDL", Join(records));
  return RunZandel({"fix.ZDL"}, ZandelSetup{std::string(kWholeArea) + script});
}

// Rows of the Layers list (Quit, New Layer and the fixture's 15 layers)
// and of the centred pop-up menus.
int LayerRowY(int r) { return 240 - (17 * 12 + 16) / 2 + 12 + 12 * r; }
int MenuEntryY(int count, int i) { return 240 - (count * 12 + 20) / 2 + 14 + 12 * i; }
std::string ClickAt(int y) { return "click 320 " + std::to_string(y) + "\n"; }
std::string Entry(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += "key 2\n";
  return keys + kSelect;
}

struct CommandCase {
  const char* name;
  std::string before;   // run before the first save
  std::string command;  // the command undone and redone
  std::string options = "";  // configuration lines the command needs
};

std::vector<CommandCase> CommandCases() {
  return {
      {"draw wire", "", "key w\n" + Click(1200, 2000) + Click(1600, 2000) + Click(1600, 2000)},
      {"draw dot", "", "key k\n" + Click(1200, 2000)},
      {"draw text", "", "key t\ntype ABC\nkey Enter\nkey y\n" + Click(1200, 2000)},
      {"place part", "", "key f\ntype R\nkey Enter\nclick 160 207\n" + Click(2800, 2000) + "key n\nkey n\n"},
      {"move", "", "key m\n" + Click(1800, 1280) + kSelect + Click(1900, 1380)},
      {"move a box", "", "key m\n" + Click(1568, 1264) + Click(2432, 1648) + Click(2032, 1456)},
      {"copy", "", "key j\n" + Click(2000, 1600) + kSelect + Click(2100, 1700)},
      {"delete", "", "key d\n" + Click(1800, 1280) + kSelect},
      {"undelete", "key d\n" + Click(1800, 1280) + kSelect, "key u\n"},
      {"paste", "key x\n" + Click(2000, 1600) + kSelect, "key p\n" + std::string(kThird)},
      {"edit part name", "", "key e\n" + Click(1400, 656) + kSelect + Entry(2) + "key Backspace\nkey Backspace\ntype U7\n" +
                                 kSelect + Entry(0)},
      {"layer colour", "", "key a\n" + ClickAt(LayerRowY(3)) + ClickAt(MenuEntryY(4, 2)) + ClickAt(MenuEntryY(8, 1)) +
                               ClickAt(LayerRowY(0))},
      {"clear all", "", "key q\nclick 327 246\nkey y\n"},
      {"drag", "", "key g\n" + Click(1400, 656) + kSelect + Click(1400, 752)},
      {"draw no-connect mark", "", "key b\n" + Click(1200, 2000)},
      {"move a no-connect mark", "key b\n" + Click(1200, 2000), "key m\n" + Click(1200, 2000) + kSelect + Click(1264, 1936)},
      {"delete a no-connect mark", "key b\n" + Click(1200, 2000), "key d\n" + Click(1200, 2000) + kSelect},
      {"copy a no-connect mark", "key b\n" + Click(1200, 2000), "key j\n" + Click(1200, 2000) + kSelect + Click(1264, 2000)},
  };
}

// Save, command, undo, save: the two saves are the same file; and the
// command saved, undone and redone saves the same file as the command.
TEST(ZandelUndo, EveryKindOfCommandUndoneGivesTheSavedFileBack) {
  for (const CommandCase& c : CommandCases()) {
    SCOPED_TRACE(c.name);
    std::string before_command, after_command;
    {
      TempDir dir;
      const ZandelRun run = RunOnFixture(c.before + kSaveOver + c.command + kUndo + kSaveOver);
      ASSERT_EQ(run.status, kScriptExhausted) << run.errors;
      before_command = ReadFile("fix.bak");
      EXPECT_EQ(ReadFile("fix.ZDL"), before_command);
    }
    {
      TempDir dir;
      const ZandelRun run = RunOnFixture(c.before + c.command + kSaveOver + kUndo + kRedo + kSaveOver);
      ASSERT_EQ(run.status, kScriptExhausted) << run.errors;
      after_command = ReadFile("fix.bak");
      EXPECT_EQ(ReadFile("fix.ZDL"), after_command);
    }
    EXPECT_NE(before_command, after_command) << "the command changed nothing";
  }
}

// After each kind of command, its undo and its redo, the screen is what a
// full redraw of the same drawing shows: no fragment stays behind.
TEST(ZandelRepaint, EveryKindOfCommandUndoneAndRedoneLeavesWhatARedrawShows) {
  const char* const kCompare = "move 630 470\nsnapshot after.png\nkey v\nmove 630 470\nsnapshot redrawn.png\n";
  std::vector<CommandCase> cases = CommandCases();
  // Parts placed over what is drawn already: on the wire, across the text.
  cases.push_back({"place part on the wire", "", "key f\ntype R\nkey Enter\nclick 160 207\n" + Click(2000, 1280) +
                                                     "key n\nkey n\n"});
  cases.push_back({"place part on the text", "", "key f\ntype R\nkey Enter\nclick 160 207\n" + Click(2000, 1000) +
                                                     "key n\nkey n\n"});
  // A part turned while it hangs on the pointer, moved between the turns:
  // the outline leaves nothing behind ('r' is bound to Redo here, and the
  // wait serves it first).
  cases.push_back({"place part turned on the pointer", "",
                   "key f\ntype R\nkey Enter\nkey r\n" + Move(2400, 1800) + "key r\nkey x\n" + Move(2600, 2100) +
                       "key R\n" + Click(2800, 2000) + "key n\nkey n\n",
                   "PlaceAtPointer TRUE\n"});
  // With the grid's dots too, which a repair must put back as well.
  for (const char* config : {"", "Mouse TRUE\nLibraries \"parts,logic\"\nShowGrid TRUE\n"}) {
    for (const CommandCase& c : cases) {
      const std::pair<const char*, std::string> steps[] = {
          {"done", c.before + c.command}, {"undone", c.before + c.command + kUndo},
          {"redone", c.before + c.command + kUndo + kRedo}};
      for (const auto& [step, script] : steps) {
        TempDir dir;
        if (*config || !c.options.empty())
          WriteFile("Zandel.cfg", (*config ? config : "Mouse TRUE\nLibraries \"parts,logic\"\n") + c.options);
        const ZandelRun run = RunOnFixture(script + kCompare);
        ASSERT_EQ(run.status, kScriptExhausted) << c.name << " " << step << run.errors;
        EXPECT_TRUE(SameImage(LoadSnapshot("after.png"), LoadSnapshot("redrawn.png")))
            << c.name << " " << step << " " << config;
      }
    }
  }
}

// 150 commands drawn at random (dots, wires, texts added; dots moved and
// deleted), each of which changes the drawing, then 150 undos: the saved
// file is the one saved before them, and every undo had a step to take.
TEST(ZandelUndo, HundredFiftyRandomCommandsThenAsManyUndos) {
  TempDir dir;
  std::mt19937 rng(22);
  auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  // Dots stand on points of their own, 32 apart, away from everything
  // else; everything stays within the window's view.
  std::vector<std::pair<int, int>> free_points, dots;
  for (int x = 960; x <= 3040; x += 32)
    for (int y = 1760; y <= 2080; y += 32) free_points.emplace_back(x, y);
  std::shuffle(free_points.begin(), free_points.end(), rng);
  auto take_point = [&] {
    const auto p = free_points.back();
    free_points.pop_back();
    return p;
  };
  std::string script = kSaveOver;
  for (int i = 0; i < 150; ++i) {
    const int kind = dots.empty() ? 0 : below(5);
    if (kind == 0) {
      const auto p = take_point();
      script += "key k\n" + Click(p.first, p.second);
      dots.push_back(p);
    } else if (kind == 1) {
      const int y = 464 + 16 * below(9), x1 = 1600 + 32 * below(20), x2 = x1 + 32 * (1 + below(20));
      script += "key w\n" + Click(x1, y) + Click(x2, y) + Click(x2, y);
    } else if (kind == 2) {
      script += "key t\ntype T" + std::to_string(i) + "\nkey Enter\nkey y\n" + Click(2624 + 32 * below(12), 1104 + 32 * below(3));
    } else {
      const size_t k = static_cast<size_t>(below(static_cast<int>(dots.size())));
      const auto p = dots[k];
      dots.erase(dots.begin() + static_cast<long>(k));
      if (kind == 3) {
        script += "key d\n" + Click(p.first, p.second) + kSelect;
      } else {
        const auto q = take_point();
        script += "key m\n" + Click(p.first, p.second) + kSelect + Click(q.first, q.second);
        dots.push_back(q);
      }
    }
  }
  for (int i = 0; i < 150; ++i) script += kUndo;
  const ZandelRun run = RunOnFixture(script + kSaveOver);
  ASSERT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_TRUE(TraceLines(run, "query \"Nothing").empty());
  EXPECT_EQ(ReadFile("fix.ZDL"), ReadFile("fix.bak"));
  EXPECT_EQ(Records("fix.ZDL"), Join({kWire, kEndDot, kDot, kText, kPart}));
}

TEST(ZandelUndo, TheModifiedFlagFollowsTheSavedState) {
  TempDir dir;
  // Drawn, undone: back at the file, not modified.  Redone, saved, undone
  // again: the file now holds the dot, so the drawing is modified.
  const std::string dot = "key k\n" + Click(1200, 2000);
  const ZandelRun run = RunOnFixture(dot + kUndo + "key s\n" + kSelect + kRedo + "key s\nkey y\n" + kUndo + "key s\nkey y\n");
  ASSERT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::vector<std::string> queries = TraceLines(run, "query");
  ASSERT_EQ(queries.size(), 3u);
  EXPECT_EQ(queries[0], kNotModified);
  EXPECT_EQ(Records("fix.ZDL"), Join({kWire, kEndDot, kDot, kText, kPart}));
  EXPECT_EQ(Records("fix.bak"), Join({{"C 0 1200 2000"}, kWire, kEndDot, kDot, kText, kPart}));
}

TEST(ZandelUndo, EmptyHistoryMessagesAndAnAbortedMoveGoesWithTheStepBefore) {
  TempDir dir;
  // Nothing done yet; a dot drawn; a move given up (the wire comes to the
  // head of the list); one undo takes both back; nothing more to redo
  // after redoing it.
  const ZandelRun run = RunOnFixture(kUndo + std::string(kSelect) + "key k\n" + Click(1200, 2000) + "key m\n" +
                                     Click(1800, 1280) + kSelect + kAbort + kUndo + kSaveOver + kRedo + kRedo + kSelect);
  ASSERT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query \"Nothing"),
            (std::vector<std::string>{"query \"Nothing to undo\" \"Continue\"", "query \"Nothing to redo\" \"Continue\""}));
  EXPECT_EQ(Records("fix.ZDL"), Join({kWire, kEndDot, kDot, kText, kPart}));
}

TEST(ZandelUndo, UndeleteStackKeepsWorkingBesideUndo) {
  TempDir dir;
  // Deleted, then the delete undone: the wire is back and the stack still
  // holds it, so an undelete adds a second one.
  const ZandelRun run = RunOnFixture("key d\n" + Click(1800, 1280) + kSelect + kUndo + "key u\n" + "key s\nkey y\n");
  ASSERT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(Records("fix.ZDL"), Join({kWire, kWire, kEndDot, kDot, kText, kPart}));
}

TEST(ZandelUndo, AfterTheLibraryWasFreedAndAfterTheDrawingWasReopened) {
  TempDir dir;
  // The part deleted, its library freed, the delete undone: the part comes
  // back and says why it is not drawn; the drawing is its file again.
  // Closed and opened again, the drawing starts a history of its own.
  const ZandelRun run = RunOnFixture("key d\n" + Click(1400, 656) + kSelect + "key l\nkey Enter\n" + kUndo + kSelect +
                                     "key s\n" + kSelect + "key h\nclick 327 246\nkey i\nkey Enter\nkey Space\n" + kUndo +
                                     kSelect);
  ASSERT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{"query \"Failed to find part \\\"R\\\" in library\" \"Continue\"", kNotModified,
                                      "query \"Nothing to undo\" \"Continue\""}));
  EXPECT_EQ(Records("fix.ZDL"), Join({kWire, kEndDot, kDot, kText, kPart}));
}

// A resistor standing upright at (1400, 800): pin ends at (1400, 656) and
// (1400, 944).  One wire runs right from the top pin, one down-left from
// the bottom pin with a corner.
const std::vector<std::string> kTopWire = {"P L 0 2", "1400 656", "1800 656"};
const std::vector<std::string> kBottomWire = {"P L 0 3", "1400 944", "1400 1104", "1000 1104"};

TEST(ZandelDrag, ResistorKeepsItsWiresAndTheNetListStaysTheSame) {
  TempDir dir;
  // Dragged 96 right and 48 down (from the part's origin snapped to
  // (1408, 800)), then undone.
  const ZandelRun run =
      RunOnFixture("key g\n" + Click(1400, 656) + kAbort + kSelect + Click(1504, 848) + "key s\nkey y\n" + kUndo + kSaveOver,
                   {kTopWire, kBottomWire, kPart});
  ASSERT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(Records("fix.bak"),
            Join({{"P L 0 3", "1496 704", "1496 656", "1800 656"},
                  {"P L 0 3", "1496 992", "1496 1104", "1000 1104"},
                  {"L R R1 V V 1386 848 1596 848", "1 1496 848 1352 704 1640 992", "1 0 0 -1", "B parts"}}));
  EXPECT_EQ(Records("fix.ZDL"), Join({kTopWire, kBottomWire, kPart}));
  const std::string zannet = (std::filesystem::path(ZANDEL_BIN).parent_path() / "zannet").string();
  ProgramRunOptions options;
  options.prepare = [] { setenv("ZDLLIB", ".", 1); };
  const ProgramRun before = RunProgramIn(std::filesystem::current_path(), zannet, {"fix.ZDL"}, options);
  const ProgramRun after = RunProgramIn(std::filesystem::current_path(), zannet, {"fix.bak"}, options);
  EXPECT_EQ(before.status, 0) << before.err;
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(before.out, after.out);
  EXPECT_NE(before.out.find("R R1"), std::string::npos) << before.out;
}

// A no-connect mark on a pin end goes with the dragged part; one beside
// the part, on no pin end, stays; undo puts the mark back.
TEST(ZandelDrag, MarksOnThePinEndsGoWithThePart) {
  TempDir dir;
  const ZandelRun run = RunOnFixture(
      "key g\n" + Click(1400, 656) + kAbort + kSelect + Click(1504, 848) + "key s\nkey y\n" + kUndo + kSaveOver,
      {kTopWire, {"N 1400 944"}, kPart, {"N 1600 944"}});
  ASSERT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(Records("fix.bak"),
            Join({{"P L 0 3", "1496 704", "1496 656", "1800 656"},
                  {"N 1496 992"},
                  {"L R R1 V V 1386 848 1596 848", "1 1496 848 1352 704 1640 992", "1 0 0 -1", "B parts"},
                  {"N 1600 944"}}));
  EXPECT_EQ(Records("fix.ZDL"), Join({kTopWire, {"N 1400 944"}, kPart, {"N 1600 944"}}));
}

TEST(ZandelDrag, AbortLeavesEverythingAsItWas) {
  TempDir dir;
  const ZandelRun run = RunOnFixture("key g\n" + Click(1400, 656) + kAbort + kSelect + kAbort + "key s\n" + kSelect,
                                     {kTopWire, kBottomWire, kPart});
  ASSERT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"), (std::vector<std::string>{kNotModified}));
  EXPECT_EQ(TraceLines(run, "message \"Drag"), (std::vector<std::string>{"message \"Drag to new position\""}));
}

// The dot at the wire's end sits on the wire: deleting the dot, moving it
// away or dragging it leaves the wire whole on the screen, as a redraw
// shows it.
TEST(ZandelRepaint, ErasingLeavesNoHoleInWhatItCovered) {
  const std::string commands[] = {
      "key d\n" + Click(2400, 1280) + kAbort + kSelect,
      "key m\n" + Click(2400, 1280) + kAbort + kSelect + Click(2400, 1600),
      "key g\n" + Click(2400, 1280) + kAbort + kSelect + Click(2400, 1600),
      "key d\n" + Click(1800, 1280) + kSelect + kUndo,
  };
  for (const std::string& command : commands) {
    TempDir dir;
    const ZandelRun run = RunOnFixture(command + "move 630 470\nsnapshot after.png\nkey v\nsnapshot redrawn.png\n");
    ASSERT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_TRUE(SameImage(LoadSnapshot("after.png"), LoadSnapshot("redrawn.png"))) << command;
  }
  // The resistor's pins, their marks and texts where a wire on them, or
  // the part under the wires, is deleted or dragged away.
  const std::string part_commands[] = {
      "key d\n" + Click(1600, 656) + kSelect,
      "key d\n" + Click(1400, 800) + kSelect,
      "key g\n" + Click(1400, 656) + kAbort + kSelect + Click(1504, 848),
  };
  for (const std::string& command : part_commands) {
    TempDir dir;
    const ZandelRun run = RunOnFixture(command + "move 630 470\nsnapshot after.png\nkey v\nsnapshot redrawn.png\n",
                                       {kTopWire, kBottomWire, kPart});
    ASSERT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_TRUE(SameImage(LoadSnapshot("after.png"), LoadSnapshot("redrawn.png"))) << command;
  }
}

// A fan of wires through one spot, in two colours and on a hidden layer
// (never drawn, but erased in the background colour over what lies under
// them), with a dot, a text and a resistor there in the middle of the
// list: what shows in each erased pixel depends on the order of dozens of
// objects.
std::vector<std::vector<std::string>> CrowdedSpot() {
  std::vector<std::vector<std::string>> records;
  const int layers[] = {0, 13, 14};  // white, cyan, hidden
  for (int k = 0; k <= 20; ++k) {
    const int y = 1120 + 48 * k;
    records.push_back({"P L " + std::to_string(layers[k % 3]) + " 2", "1920 " + std::to_string(y),
                       "2880 " + std::to_string(3200 - y)});
    if (k == 7) records.push_back({"T 10 2400 1600 0", "CROWDED SPOT"});
    if (k == 10) records.push_back({Dot(2400, 1600)});
    if (k == 13) records.push_back({"L R R2 V V 2290 1600 2500 1600", "1 2400 1600 2256 1456 2544 1744", "1 0 0 -1"});
  }
  return records;
}

TEST(ZandelRepaint, ACrowdedSpotShowsWhatAFullRedrawShows) {
  const std::string commands[] = {
      "key d\n" + Click(1920, 1264) + kSelect,  // a white wire
      "key d\n" + Click(1920, 1840) + kSelect,  // a hidden one
      "key d\n" + Click(2400, 1600) + kSelect,  // what the spot offers first
      "key d\n" + Click(2400, 1480) + kSelect,  // the resistor
  };
  for (const std::string& command : commands) {
    TempDir dir;
    const ZandelRun run =
        RunOnFixture(command + "move 630 470\nsnapshot after.png\nkey v\nsnapshot redrawn.png\n", CrowdedSpot());
    ASSERT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_TRUE(SameImage(LoadSnapshot("after.png"), LoadSnapshot("redrawn.png"))) << command;
  }
}

}  // namespace
