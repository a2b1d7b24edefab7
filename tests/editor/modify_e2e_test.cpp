// The Modify menu in the real editor, on a fixture drawing of known
// coordinates: what each command leaves in the saved file, its prompts and
// messages, and that every saved file reads back in zanpost.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/run_program.h"
#include "fixture_drawing.h"
#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

using namespace fixture;

constexpr int kScriptExhausted = 3;

const char* const kBindings =
    "ModifyMove M 109\nModifyCopy C 99\nEditLibItem E 101\nModifyDelete D 100\nModifyUnDel U 117\n"
    "ModifyCut X 120\nModifyPaste P 112\nModifyDrop R 114\nSaveZDLFile S 115\nSaveAllZDL A 97\n"
    "NameActive K 107\nZoomIn - 45\nCloseZDLFile Q 113\n";

const char* const kSaveYes = "key s\nkey y\n";

// The saved drawing is read by the PostScript converter without a complaint.
void ExpectReadsInZanpost(const std::string& name) {
  const std::string zanpost = (std::filesystem::path(ZANDEL_BIN).parent_path() / "zanpost").string();
  // The shipped configuration loads the example libraries too, and the
  // saved drawing names them: zanpost finds them where they are.
  ProgramRunOptions options;
  options.prepare = [] { setenv("ZDLLIB", ExamplesDir().c_str(), 1); };
  const ProgramRun run = RunProgramIn(std::filesystem::current_path(), zanpost, {name}, options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("ZANDEL"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.rfind("%!PS", 0), 0u);
}

// A rubber box from (1568, 1264) to (2432, 1648) holds the wire and both
// dots; its centre (2000, 1456) lies on the grid.
std::string PickTheBox() { return Click(1568, 1264) + Click(2432, 1648); }

ZandelRun RunOnFixture(const std::string& script) {
  std::filesystem::copy_file(ExamplesDir() + "/parts.lib", "parts.lib");
  WriteFile("Zandel.BND", kBindings);
  WriteFixture();
  return RunZandel({"fix.ZDL"}, ZandelSetup{std::string(kWholeArea) + script});
}

std::string Query(const std::string& text, const std::string& answer) {
  return "query \"" + text + "\" \"" + answer + "\"";
}

// Runs `script` on the fixture, saves, and checks the saved records.
ZandelRun ExpectSaved(const std::string& script, const std::vector<std::string>& records) {
  const ZandelRun run = RunOnFixture(script + kSaveYes);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(Records("fix.ZDL"), records);
  ExpectReadsInZanpost("fix.ZDL");
  return run;
}

// The status messages a run showed, the library's own left out.
std::vector<std::string> Messages(const ZandelRun& run) {
  std::vector<std::string> shown;
  for (const std::string& line : TraceLines(run, "message"))
    if (line != "message \"parts.lib\"" && line != "message \"Select first window corner\"") shown.push_back(line);
  return shown;
}

TEST(ZandelModifyDelete, DeleteThenUndeleteAndTheEmptyStack) {
  TempDir dir;
  const std::string script = "key d\n" + Click(1800, 1280) + kSelect + "key u\nkey u\n" + std::string(kSelect) + "key d\n" +
                             Click(2000, 1600) + kSelect;
  const ZandelRun run = RunOnFixture(script + kSaveYes);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  // The undeleted wire goes to the head of the list.
  EXPECT_EQ(Records("fix.ZDL"), Join({kWire, kEndDot, kText, kPart}));
  EXPECT_EQ(TraceLines(run, "query").front(), Query("No struct to undelete", "Continue"));
  EXPECT_EQ(TraceLines(run, "message \"Pick"),
            (std::vector<std::string>{"message \"Pick struct to delete\"", "message \"Pick struct to delete\""}));
  ExpectReadsInZanpost("fix.ZDL");
}

TEST(ZandelModifyDelete, TenDeletionsThenNineUndeletesNewestFirst) {
  TempDir dir;
  std::filesystem::copy_file(ExamplesDir() + "/parts.lib", "parts.lib");
  WriteFile("Zandel.BND", kBindings);
  std::vector<std::string> dots;
  for (int i = 0; i < 10; ++i) dots.push_back(Dot(1200 + 160 * i, 2000));
  WriteDrawing("fix.ZDL", dots);
  std::string script = kWholeArea;
  for (int i = 0; i < 10; ++i) script += "key d\n" + Click(1200 + 160 * i, 2000) + kSelect;
  for (int i = 0; i < 10; ++i) script += "key u\n";
  script += std::string(kSelect) + kSaveYes;
  const ZandelRun run = RunZandel({"fix.ZDL"}, ZandelSetup{script});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  // The first deleted one fell off the stack; the last undeleted is first.
  EXPECT_EQ(Records("fix.ZDL"), std::vector<std::string>(dots.begin() + 1, dots.end()));
  EXPECT_EQ(TraceLines(run, "query").front(), Query("No struct to undelete", "Continue"));
  ExpectReadsInZanpost("fix.ZDL");
}

TEST(ZandelModifyPick, AbortOffersTheNextNearestAndRejectingAllChangesNothing) {
  TempDir dir;
  // At the wire's end the wire comes first (list order), then the dot.
  ExpectSaved("key d\n" + Click(2400, 1280) + kAbort + kSelect, Join({kWire, kDot, kText, kPart}));
}

TEST(ZandelModifyPick, RejectingEveryCandidateChangesNothing) {
  TempDir dir;
  const ZandelRun run = RunOnFixture("key d\n" + Click(2400, 1280) + kAbort + kAbort + "key s\nkey Enter\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"), (std::vector<std::string>{Query("Active file has not been modified", "Continue")}));
}

TEST(ZandelModifyPick, RubberBoxOfThreeComesBackInItsOrder) {
  TempDir dir;
  // Around the wire and both dots: deleted as one box, brought back as one,
  // each linked at the head in the box's order (the reverse of the list's).
  ExpectSaved("key d\n" + Click(1568, 1264) + Click(2432, 1648) + "key u\n", Join({kWire, kEndDot, kDot, kText, kPart}));
}

TEST(ZandelModifyPick, RubberBoxAroundOneStructGivesTheStruct) {
  TempDir dir;
  ExpectSaved("key d\n" + Click(1904, 960) + Click(2096, 1040), Join({kWire, kEndDot, kDot, kPart}));
}

TEST(ZandelModifyPick, EmptySpaceThenAbortAtTheSecondCorner) {
  TempDir dir;
  const ZandelRun run = RunOnFixture("key d\n" + Click(1904, 960) + kAbort + "key s\nkey Enter\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"), (std::vector<std::string>{Query("Active file has not been modified", "Continue")}));
}

const char* const kNotModified = "query \"Active file has not been modified\" \"Continue\"";

// Runs `script` on the fixture and checks that the drawing is not modified.
void ExpectUnmodified(const std::string& script) {
  const ZandelRun run = RunOnFixture(script + "key s\n" + kSelect);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query").back(), kNotModified);
  EXPECT_FALSE(std::filesystem::exists("fix.bak"));
}

TEST(ZandelModifyMove, PolylineMovesByWholeSnapSteps) {
  TempDir dir;
  // The cursor rests on the wire at (1800, 1280): the reference point is
  // the wire's point there, snapped to (1808, 1280); the pick at (1900,
  // 1380) snaps to (1904, 1376).
  const ZandelRun run = ExpectSaved(Move(1800, 1280) + "key m\n" + Click(1800, 1280) + kSelect + Click(1900, 1380),
                                    Join({{"P L 0 2", "1696 1376", "2496 1376"}, kEndDot, kDot, kText, kPart}));
  EXPECT_EQ(Messages(run), (std::vector<std::string>{"message \"Pick struct to move:\"", "message \"Place polyline\""}));
}

TEST(ZandelModifyMove, AbortedAtPlacingLeavesTheDrawingUnmodified) {
  TempDir dir;
  ExpectUnmodified("key m\n" + Click(1800, 1280) + kSelect + kAbort);
}

TEST(ZandelModifyMove, BoxMovedThirtyTwoRight) {
  TempDir dir;
  const ZandelRun run =
      ExpectSaved("key m\n" + PickTheBox() + Click(2032, 1456),
                  Join({{"P L 0 2", "1632 1280", "2432 1280"}, {"C 0 2432 1280"}, {"C 0 2032 1600"}, kText, kPart}));
  EXPECT_EQ(Messages(run),
            (std::vector<std::string>{"message \"Pick struct to move:\"", "message \"Place picked box\""}));
}

TEST(ZandelModifyMove, BoxWhosePlacingIsAbortedStaysWhereItWas) {
  TempDir dir;
  ExpectUnmodified("key m\n" + PickTheBox() + kAbort);
}

TEST(ZandelModifyMove, TextAndPartArePlacedAgain) {
  TempDir dir;
  // The text is asked "Horizonal?" again (no: upright); the part takes its
  // names and box along.
  const ZandelRun run = RunOnFixture("key m\n" + Click(2000, 1000) + kSelect + "key n\n" + Click(2400, 600) +
                                     "key m\n" + Click(1400, 656) + kSelect + Click(1600, 720) + kSaveYes);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(Records("fix.ZDL"), Join({{"L R R1 V V 1490 720 1700 720", "1 1600 720 1456 576 1744 864", "1 0 0 -1", "B parts"},
                                      {"T 10 2400 608 1", "HELLO"}, kWire, kEndDot, kDot}));
  EXPECT_EQ(TraceLines(run, "query").front(), Query("Horizonal?", "No"));
  ExpectReadsInZanpost("fix.ZDL");
}

// A part whose library is not loaded draws nothing, but the box stored
// with it still finds it: a pick inside the box, or a rubber box over a
// corner of it, picks it to be deleted or moved.
const std::vector<std::string> kLost = {"L LOST U9 H H 1400 700 1400 900", "1 1400 800 1256 656 1544 944", "1 0 0 -1"};
const std::string kLostMessage = "query \"Failed to find part \\\"LOST\\\" in library\" \"Continue\"";
// Acknowledges the message that each drawing of the part shows.
const char* const kAcknowledge = "key Enter\n";

ZandelRun RunOnLostPart(const std::string& script) {
  std::filesystem::copy_file(ExamplesDir() + "/parts.lib", "parts.lib");
  WriteFile("Zandel.BND", kBindings);
  WriteDrawing("fix.ZDL", Join({kWire, kEndDot, kDot, kText, kLost}));
  // Drawn when its window is placed, and again once the windows named at
  // start-up are all placed.
  return RunZandel({"fix.ZDL"}, ZandelSetup{std::string(kWholeArea) + kAcknowledge + kAcknowledge + script + kSaveYes});
}

TEST(ZandelModifyLostPart, PickedByItsStoredBoxAndDeleted) {
  const std::string picks[] = {
      Click(1450, 850) + kSelect,                 // inside the box, away from its centre
      Click(1200, 600) + Click(1300, 700),        // a rubber box over its top left corner
  };
  for (const std::string& pick : picks) {
    TempDir dir;
    const ZandelRun run = RunOnLostPart("key d\n" + pick + kAcknowledge);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_EQ(Records("fix.ZDL"), Join({kWire, kEndDot, kDot, kText})) << pick;
    // Drawn twice as the window opened, and erased when deleted; its
    // blinking showed its box instead of the message.
    EXPECT_EQ(TraceLines(run, "query \"Failed"), std::vector<std::string>(3, kLostMessage)) << pick;
    ExpectReadsInZanpost("fix.ZDL");
  }
}

TEST(ZandelModifyLostPart, MovedWithItsNamesAndBox) {
  TempDir dir;
  const ZandelRun run =
      RunOnLostPart("key m\n" + Click(1450, 850) + kSelect + kAcknowledge + Click(1600, 1008) + kAcknowledge);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(Records("fix.ZDL"), Join({{"L LOST U9 H H 1600 908 1600 1108", "1 1600 1008 1456 864 1744 1152", "1 0 0 -1"},
                                      kWire, kEndDot, kDot, kText}));
}

TEST(ZandelModifyCopy, PlacedCopyIsAddedAndAbortedOneIsNot) {
  TempDir dir;
  const ZandelRun run = ExpectSaved("key c\n" + Click(2000, 1600) + kSelect + Click(2100, 1700),
                                    Join({{"C 0 2096 1696"}, kWire, kEndDot, kDot, kText, kPart}));
  EXPECT_EQ(Messages(run),
            (std::vector<std::string>{"message \"Pick struct to copy\"", "message \"Place connection\""}));
}

TEST(ZandelModifyCopy, AbortedAtPlacingAddsNothing) {
  TempDir dir;
  ExpectUnmodified("key c\n" + Click(2000, 1600) + kSelect + kAbort);
}

TEST(ZandelModifyCutPaste, CutThenPasteTwiceAndTheStackKeepsTheCut) {
  TempDir dir;
  // The third button places a pasted copy where it stands, one snap step
  // right and down; an aborted paste still adds it.  The undelete after
  // them brings back the copy the cut made.
  const ZandelRun run = RunOnFixture("key x\n" + Click(2000, 1600) + kSelect + "key p\n" + kThird + "key p\n" + kAbort +
                                     "key u\n" + kSaveYes);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(Records("fix.ZDL"),
            Join({kDot, {"C 0 2016 1616"}, {"C 0 2016 1616"}, kWire, kEndDot, kDot, kText, kPart}));
  EXPECT_EQ(Messages(run), (std::vector<std::string>{"message \"Pick struct to cut\"", "message \"Place connection\"",
                                                     "message \"Place connection\""}));
  ExpectReadsInZanpost("fix.ZDL");
}

TEST(ZandelModifyCutPaste, PastedBoxStartsOneStepRightAndDown) {
  TempDir dir;
  ExpectSaved("key x\n" + PickTheBox() + "key p\n" + kThird,
              Join({{"P L 0 2", "1616 1296", "2416 1296"}, {"C 0 2416 1296"}, {"C 0 2016 1616"}, kWire, kEndDot, kDot,
                    kText, kPart}));
}

TEST(ZandelModifyCutPaste, EmptyStackMessages) {
  TempDir dir;
  const ZandelRun run = RunOnFixture(std::string("key p\n") + kSelect + "key r\n" + kSelect + "key u\n" + kSelect);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{Query("No struct to paste", "Continue"), Query("No struct to drop", "Continue"),
                                      Query("No struct to undelete", "Continue")}));
}

TEST(ZandelModifyDrop, DropOnAStackOfThreeThenUndeleteTheSecondNewest) {
  TempDir dir;
  const ZandelRun run = RunOnFixture("key d\n" + Click(1800, 1280) + kSelect + "key d\n" + Click(2000, 1600) + kSelect +
                                     "key d\n" + Click(2000, 1000) + kSelect + "key r\nkey u\n" + kSaveYes);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(Records("fix.ZDL"), Join({kDot, kEndDot, kPart}));
  EXPECT_EQ(TraceLines(run, "message \"Dropping"), (std::vector<std::string>{"message \"Dropping top of stack\""}));
  ExpectReadsInZanpost("fix.ZDL");
}

TEST(ZandelModifyDelete, DeletedInOneDrawingUndeletedInAnother) {
  TempDir dir;
  std::filesystem::copy_file(ExamplesDir() + "/parts.lib", "parts.lib");
  WriteFile("Zandel.BND", kBindings);
  WriteFixture("a.ZDL");
  WriteFixture("b.ZDL");
  // b.ZDL is current; the list of names shows it first, the cursor starts
  // on a.ZDL.
  const ZandelRun run = RunZandel({"a.ZDL", "b.ZDL"}, ZandelSetup{std::string(kWholeArea) + kWholeArea + "key d\n" +
                                                                  Click(2000, 1600) + kSelect + "key k\n" + kSelect +
                                                                  "key u\nkey a\nkey y\nkey y\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(Records("a.ZDL"), Join({kDot, kWire, kEndDot, kDot, kText, kPart}));
  EXPECT_EQ(Records("b.ZDL"), Join({kWire, kEndDot, kText, kPart}));
  ExpectReadsInZanpost("a.ZDL");
  ExpectReadsInZanpost("b.ZDL");
}

TEST(ZandelModifyDelete, StackOutlivesTheDrawingItCameFrom) {
  TempDir dir;
  std::filesystem::copy_file(ExamplesDir() + "/parts.lib", "parts.lib");
  WriteFile("Zandel.BND", kBindings);
  WriteFixture("a.ZDL");
  WriteFixture("b.ZDL");
  // A box of three and the text cut from b.ZDL, which is then closed
  // without saving; both come back into a.ZDL, the text first.
  const ZandelRun run = RunZandel(
      {"a.ZDL", "b.ZDL"}, ZandelSetup{std::string(kWholeArea) + kWholeArea + "key d\n" + PickTheBox() + "key x\n" +
                                      Click(2000, 1000) + kSelect + "key q\nclick 327 246\nkey y\nkey u\nkey u\n" +
                                      kSaveYes});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(Records("a.ZDL"), Join({kWire, kEndDot, kDot, kText, kWire, kEndDot, kDot, kText, kPart}));
  EXPECT_EQ(Records("b.ZDL"), Join({kWire, kEndDot, kDot, kText, kPart}));
  ExpectReadsInZanpost("a.ZDL");
}

TEST(ZandelModifyPick, DisplayCommandInTheMiddleOfAPickLeavesTheWindowsView) {
  TempDir dir;
  // At zoom 1/16 (64 units a pixel) the dot at (2000, 1600) is at pixel
  // (327, 251).  A ZoomIn refused in the middle of the pick leaves the
  // Display menu's whole-screen viewport behind; the pick is converted in
  // the window's view all the same.
  ExpectSaved("key -\nkey -\nkey -\nkey -\nkey d\nkey -\n" + std::string(kSelect) + "click 327 251\n" + kSelect,
              Join({kWire, kEndDot, kText, kPart}));
}

// The "Modify Lib Item" menu opens with the cursor on "Done"; each "2"
// moves it one entry down.
std::string Entry(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += "key 2\n";
  return keys + kSelect;
}

TEST(ZandelEditLibItem, NamesHiddenShownPlacedAndThePartTurned) {
  TempDir dir;
  // The part name emptied (hidden), then typed anew and placed two steps
  // left of the part; the chip name hidden, then shown upright two steps
  // right; the part turned right; Done.
  const std::string script = "key e\n" + Click(1400, 656) + kSelect + Entry(2) + "key Backspace\nkey Backspace\n" +
                             kSelect + Entry(2) + "type U5\n" + kSelect + "key y\nkey 4\nkey 4\n" + kSelect +
                             Entry(3) + Entry(3) + "key n\nkey 6\nkey 6\n" + kSelect + Entry(6) + Entry(2) +
                             Entry(0) + Entry(0);
  const ZandelRun run = RunOnFixture(script + kSaveYes);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(Records("fix.ZDL"), Join({kWire, kEndDot, kDot, kText,
                                      {"L R U5 V H 1504 800 1312 800", "1 1400 800 1256 656 1544 944", "0 1 1 0", "B parts"}}));
  EXPECT_EQ(TraceLines(run, "menu"),
            (std::vector<std::string>{"menu \"Modify Lib Item\" \"EditPartName\"",
                                      "menu \"Modify Lib Item\" \"EditPartName\"",
                                      "menu \"Modify Lib Item\" \"Un/DrawChipName\"",
                                      "menu \"Modify Lib Item\" \"Un/DrawChipName\"",
                                      "menu \"Modify Lib Item\" \"RePosLibItem\"", "menu \"Transform\" \"RotateR\"",
                                      "menu \"Transform\" \"PlaceIt\"", "menu \"Modify Lib Item\" \"Done\""}));
  EXPECT_EQ(TraceLines(run, "message \"Pick"), (std::vector<std::string>{"message \"Pick Library Item to Edit:\""}));
  ExpectReadsInZanpost("fix.ZDL");
}

TEST(ZandelEditLibItem, PartNameHiddenThenRepositionedRefusesAndTheChangeStillCounts) {
  TempDir dir;
  // The part name emptied, then "ReposPartName": nothing to place.  The
  // rename counts although the last step chosen changed nothing.
  const ZandelRun run = RunOnFixture("key e\n" + Click(1400, 656) + kSelect + Entry(2) + "key Backspace\nkey Backspace\n" +
                                     kSelect + Entry(4) + kSelect + Entry(0) + kSaveYes);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query \"Picked"), (std::vector<std::string>{Query("Picked item has no part name", "Continue")}));
  const std::vector<std::string> records = Records("fix.ZDL");
  ASSERT_EQ(records.size(), 11u);
  EXPECT_EQ(records[7].substr(0, 13), "L R _NONAME_ ");
  EXPECT_EQ(records[10], "B parts");
  ExpectReadsInZanpost("fix.ZDL");
}

TEST(ZandelEditLibItem, OnlyPartsAreOffered) {
  TempDir dir;
  std::filesystem::copy_file(ExamplesDir() + "/parts.lib", "parts.lib");
  WriteFile("Zandel.BND", kBindings);
  // A dot right on the resistor's upper pin end: the part is offered all
  // the same, and its name hidden; a delete there takes the dot.
  WriteDrawing("fix.ZDL", Join({{"C 0 1400 656"}, kPart}));
  const ZandelRun run = RunZandel({"fix.ZDL"}, ZandelSetup{std::string(kWholeArea) + "key e\n" + Click(1400, 656) +
                                                           kSelect + Entry(2) + "key Backspace\nkey Backspace\n" +
                                                           kSelect + Entry(0) + "key d\n" + Click(1400, 656) +
                                                           kSelect + kSaveYes});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::vector<std::string> records = Records("fix.ZDL");
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].substr(0, 13), "L R _NONAME_ ");
  EXPECT_EQ(records[3], "B parts");
}

TEST(ZandelEditLibItem, PartWithoutAChipNameToShow) {
  TempDir dir;
  std::filesystem::copy_file(ExamplesDir() + "/parts.lib", "parts.lib");
  WriteFile("Zandel.BND", kBindings);
  // The ground symbol hides its chip name; its pin ends at (2800, 800).
  WriteDrawing("fix.ZDL", {"L GND _NONAME_ H H 2800 844 2800 700", "1 2800 800 2752 752 2848 848", "1 0 0 -1"});
  const ZandelRun run = RunZandel(
      {"fix.ZDL"}, ZandelSetup{std::string(kWholeArea) + "key e\n" + Click(2800, 800) + kSelect + Entry(3) + kSelect +
                               Entry(5) + kSelect + Entry(4) + kSelect + Entry(0) + "key s\n" + kSelect});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{Query("Chip name is NOT drawable for this item", "Continue"),
                                      Query("Picked item has no chip name", "Continue"),
                                      Query("Picked item has no part name", "Continue"), kNotModified}));
}

TEST(ZandelEditLibItem, KeysThatWouldCloseTheDrawingOrDeleteThePartWaitUntilTheEditIsDone) {
  TempDir dir;
  // The part name's question is open when a bound key would close the
  // drawing, and the edit menu when one would delete the part: both are
  // refused, the edit goes on, and the renamed part is saved.  (A bound
  // key still reaches the line being typed, as it does when it runs.)
  const ZandelRun run = RunOnFixture("key e\n" + Click(1400, 656) + kSelect + Entry(2) + "key q\nkey X\n" + kSelect +
                                     "key d\n" + Entry(0) + kSaveYes);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query \"Enter"), (std::vector<std::string>{Query("Enter new part name:", "R1qX")}));
  EXPECT_EQ(TraceLines(run, "message \"Finish or abort the running command first.\"").size(), 2u);
  EXPECT_EQ(Records("fix.ZDL"), Join({kWire, kEndDot, kDot, kText,
                                      {"L R R1qX V V 1290 800 1500 800", "1 1400 800 1256 656 1544 944", "1 0 0 -1", "B parts"}}));
}

// A part name may be as long as placement makes it (254 characters); a
// unit of a multi-unit part keeps its " (n)" when renamed, the name being
// edited without it.
TEST(ZandelEditLibItem, RenamedPartsKeepLongNamesAndTheirUnit) {
  const std::string long_name(254, 'N');
  // Unit 2 of a 7400, picked at the end of its output pin.
  const std::vector<std::string> gate = {"L 7400 U4~(2) H H 1400 800 1400 760", "2 1400 800 1272 672 1528 928",
                                         "1 0 0 -1"};
  const struct {
    std::vector<std::string> part;   // the part's records
    std::string pick;                // a click that picks it
    std::string keys;                // typed into "Enter new part name:"
    std::string answer;              // as traced
    std::string saved;               // the part's first record, saved
  } cases[] = {
      {kPart, Click(1400, 656), "key Esc\ntype " + long_name + "\n", long_name,
       "L R " + long_name + " V V 1290 800 1500 800"},
      {gate, Click(1528, 800), "key Backspace\ntype 7\n", "U7", "L 7400 U7~(2) H H 1400 800 1400 760"},
      {gate, Click(1528, 800), "key Esc\ntype U8 (2)\n", "U8 (2)", "L 7400 U8~(2) H H 1400 800 1400 760"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::filesystem::copy_file(ExamplesDir() + "/parts.lib", "parts.lib");
    WriteFile("Zandel.BND", kBindings);
    WriteDrawing("fix.ZDL", c.part);
    const ZandelRun run = RunZandel({"fix.ZDL"}, ZandelSetup{std::string(kWholeArea) + "key e\n" + c.pick + kSelect +
                                                             Entry(2) + c.keys + kSelect + Entry(0) + kSaveYes});
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_EQ(TraceLines(run, "query \"Enter"), std::vector<std::string>{Query("Enter new part name:", c.answer)});
    const std::vector<std::string> records = Records("fix.ZDL");
    ASSERT_EQ(records.size(), 4u) << c.saved;
    EXPECT_EQ(records[0], c.saved);
    EXPECT_EQ(records[3].substr(0, 2), "B ");  // bound to the library it was read with
  }
}

TEST(ZandelModifyMenu, WithoutADrawingTheMenuRefuses) {
  TempDir dir;
  WriteFile("Zandel.BND", kBindings);
  const ZandelRun run = RunZandel({}, ZandelSetup{std::string("key d\n") + kSelect + "key u\n" + kSelect});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"), (std::vector<std::string>{Query("No active window to work on.", "Continue"),
                                                                 Query("No active window to work on.", "Continue")}));
}

}  // namespace
