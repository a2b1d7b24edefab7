// The File menu through the real editor: saving one, all or under another
// name, closing and clearing drawings, the directory commands, the shell
// and the way out, checked on the trace, the files left behind, the exit
// status and snapshots of the screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

// Expected of each run whose script runs out while the editor is still open; the runs that answer
// "Exit ZANDEL" with yes expect status 0 instead.
constexpr int kScriptExhausted = 3;

// Every File entry on a key of its own (Shift-F1 .. Ctrl-F3), so that the
// scripts say which command they run.
constexpr const char* kFileBindings =
    "NewZDLFile    N   340\n"
    "SaveAllZDL    A   341\n"
    "SaveZDLFile   S   342\n"
    "SaveZDLAsOld  O   343\n"
    "SaveZDLAsNew  W   344\n"
    "CloseZDLFile  C   345\n"
    "ClearAll      X   346\n"
    "Directory     D   347\n"
    "ChangeDir     CD  348\n"
    "ShellToDos    SH  349\n"
    "ExitZandel    Q   350\n"
    "LoadZDLFile   L   351\n"
    "RedrawAll     R   352\n";

// Each constant presses the key code that kFileBindings binds to one command, so that, for
// example, "key 342" runs SaveZDLFile; scripts are built by joining these with clicks and answers.
constexpr const char* kNew = "key 340\n";
constexpr const char* kSaveAll = "key 341\n";
constexpr const char* kSave = "key 342\n";
constexpr const char* kSaveAsOld = "key 343\n";
constexpr const char* kSaveAsNew = "key 344\n";
constexpr const char* kClose = "key 345\n";
constexpr const char* kClear = "key 346\n";
constexpr const char* kDirectory = "key 347\n";
constexpr const char* kChangeDir = "key 348\n";
constexpr const char* kShell = "key 349\n";
constexpr const char* kExit = "key 350\n";
// LoadZDLFile's code 351 has no constant; the load tests write "key 351" into their scripts
// directly.
constexpr const char* kRedrawAll = "key 352\n";

// Keeps the whole drawing area for a window being placed.
constexpr const char* kWholeArea = "key Space\n";

// Short wrappers so the expected trace lines read briefly; a query line carries both the
// question's text and the answer it got.
std::string Quoted(const std::string& text) { return TraceQuoted(text); }
std::string Query(const std::string& text, const std::string& answer) { return TraceQuery(text, answer); }

// The tests pass the full path when a drawing is saved under its own name, and the bare typed name
// when SaveAsNew or SaveAsOld names the target, because that is how each appears in the trace.
std::string SaveAsQuestion(const std::string& name) { return "Save as \"" + name + "\"?"; }

// The editor on the drawings named, with the File bindings, in the test's directory.
ZandelRun RunFiles(const std::vector<std::string>& args, const std::string& script,
                   std::vector<std::string> environment = {}) {
  // The bindings file is written into the current directory before every run, so the test's
  // TempDir must already be current when this is called.
  WriteFile("Zandel.BND", kFileBindings);
  // Environment entries are handed over as given; the shell tests use both "NAME=value" and bare
  // "NAME" forms.
  ZandelSetup setup{script};
  setup.environment = std::move(environment);
  return RunZandel(args, setup);
}

// Copies the example drawing under each name given.
void CopyDrawingAs(const std::vector<std::string>& names) {
  // CopyExamples puts circuit.ZDL and the libraries into the current directory; each name then
  // gets an identical copy, replacing a file of that name if there is one.
  CopyExamples();
  for (const std::string& name : names)
    std::filesystem::copy_file("circuit.ZDL", name, std::filesystem::copy_options::overwrite_existing);
}

// True when the drawing file holds no object records.
bool HasNoObjects(const std::string& name) {
  // Works on the text alone: the file holds no objects only when "ZANLAYER END\n" is its last
  // line.
  const std::string text = ReadFile(name);
  const size_t end = text.find("ZANLAYER END\n");
  // The marker is 13 characters, so it must end exactly at the file's end; for a 500-character
  // file ending with it, end is 487 and 487 + 13 = 500. Any record after the marker, or a missing
  // marker, gives false.
  return end != std::string::npos && end + 13 == text.size();
}

TEST(ZandelFileSave, UnmodifiedDrawingWritesNothing) {
  TempDir dir;
  CopyExamples();
  const std::string before = ReadFile("circuit.ZDL");
  // "key c" acknowledges the notice that nothing changed; no save question is ever asked.
  const ZandelRun run = RunFiles({"circuit.ZDL"}, std::string(kWholeArea) + kSave + "key c\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"), (std::vector<std::string>{Query("Active file has not been modified", "Continue")}));
  EXPECT_EQ(ReadFile("circuit.ZDL"), before);
  // No backup appears because the file was never rewritten.
  EXPECT_FALSE(std::filesystem::exists("circuit.bak"));
}

TEST(ZandelFileSave, WithoutADrawingThereIsNothingToSave) {
  TempDir dir;
  // With no arguments no window is open, so each of the three save commands is refused with the
  // same notice.
  const ZandelRun run =
      RunFiles({}, std::string(kSave) + "key c\n" + kSaveAsOld + "key c\n" + kSaveAsNew + "key c\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::string refusal = Query("No active window to save.", "Continue");
  EXPECT_EQ(TraceLines(run, "query"), (std::vector<std::string>{refusal, refusal, refusal}));
}

TEST(ZandelFileSave, ModifiedDrawingSavedUnderItsNameWithBackup) {
  TempDir dir;
  CopyExamples();
  const std::string before = ReadFile("circuit.ZDL");
  // Clear needs a click on the window and a yes; the first save then asks with the full path, and
  // the second finds the drawing unmodified, showing that the save reset the flag.
  const ZandelRun run = RunFiles({"circuit.ZDL"}, std::string(kWholeArea) + kClear + "click 320 240\nkey y\n" + kSave +
                                                      "key y\n" + kSave + "key c\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{Query("Clear old data?", "Yes"),
                                      Query(SaveAsQuestion(dir.path() + "/circuit.ZDL"), "Yes"),
                                      Query("Active file has not been modified", "Continue")}));
  EXPECT_TRUE(HasNoObjects("circuit.ZDL")) << ReadFile("circuit.ZDL");
  // The backup keeps the file exactly as it was before the save.
  EXPECT_EQ(ReadFile("circuit.bak"), before);
}

TEST(ZandelFileSave, SaveAllSavesOnlyTheModifiedDrawing) {
  TempDir dir;
  CopyDrawingAs({"a.ZDL", "b.ZDL", "c.ZDL"});
  const std::string before = ReadFile("circuit.ZDL");
  // Three windows side by side; b (the middle one) is cleared.
  const ZandelRun run = RunFiles({"a.ZDL", "b.ZDL", "c.ZDL"},
                                 "click 30 60\nclick 200 200\nclick 220 60\nclick 400 200\nclick 420 60\nclick 620 200\n" +
                                     std::string(kClear) + "click 300 120\nkey y\n" + kSaveAll + "key y\n");
  // Each window is placed by two clicks at opposite corners; the click at 300 120 lies in b's
  // window, so only b is cleared.
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::string b = dir.path() + "/b.ZDL";
  // The last three trace lines show SaveAll announcing b, asking about it and erasing the
  // announcement; a and c never appear because they were not modified.
  const std::vector<std::string> tail(run.trace.end() - 3, run.trace.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"message " + Quoted(b), Query(SaveAsQuestion(b), "Yes"),
                                            "erase " + Quoted(b)}));
  EXPECT_TRUE(HasNoObjects("b.ZDL"));
  EXPECT_EQ(ReadFile("a.ZDL"), before);
  EXPECT_EQ(ReadFile("c.ZDL"), before);
  // Unwritten drawings get no backup either.
  EXPECT_FALSE(std::filesystem::exists("a.bak"));
  EXPECT_FALSE(std::filesystem::exists("c.bak"));
}

TEST(ZandelFileSave, SaveAsNewRetitlesTheWindow) {
  TempDir dir;
  CopyExamples();
  // The configuration turns on the mouse and the window names, so the title bar carries the file
  // name and takes part in the snapshot comparison.
  WriteFile("Zandel.cfg", "Mouse TRUE\nWindowName TRUE\n");
  // The caret starts after ".ZDL": the name goes in front of it.
  const ZandelRun renamed = RunFiles({"circuit.ZDL"}, std::string(kWholeArea) + kSaveAsNew +
                                                          "key Home\ntype copy\nkey Enter\nmove 630 470\nsnapshot renamed.png\n");
  EXPECT_EQ(renamed.status, kScriptExhausted) << renamed.errors;
  // Home moves the caret before the offered ".ZDL", so typing "copy" yields "copy.ZDL".
  EXPECT_EQ(TraceLines(renamed, "query"), (std::vector<std::string>{Query("Zandel file to save to:", "copy.ZDL")}));
  ASSERT_TRUE(std::filesystem::exists("copy.ZDL"));
  // The same drawing opened under the new name looks the same, title included.
  const ZandelRun opened = RunFiles({"copy.ZDL"}, std::string(kWholeArea) + "move 630 470\nsnapshot opened.png\n");
  EXPECT_EQ(opened.status, kScriptExhausted) << opened.errors;
  // Equal images mean the save under the new name also changed the window's title to that name.
  EXPECT_TRUE(SameImage(LoadSnapshot("renamed.png"), LoadSnapshot("opened.png")));
}

// With names on, the title shows the drawing as saved ("O", not "M"): the
// screen after the save is that of the saved file opened afresh.
TEST(ZandelFileSave, TitleShowsTheDrawingSaved) {
  // The same check for SaveZDLFile and SaveAllZDL, each in a fresh directory.
  for (const char* save : {kSave, kSaveAll}) {
    TempDir dir;
    CopyExamples();
    WriteFile("Zandel.cfg", "Mouse TRUE\nWindowName TRUE\n");
    // Both snapshots are taken with the pointer at the same spot, so the images can differ only in
    // what the editor drew.
    const std::string look = "move 630 470\nsnapshot ";
    const ZandelRun saved = RunFiles({"circuit.ZDL"}, std::string(kWholeArea) + kClear + "click 320 240\nkey y\n" +
                                                          save + "key y\n" + look + "saved.png\n");
    EXPECT_EQ(saved.status, kScriptExhausted) << saved.errors;
    const ZandelRun opened = RunFiles({"circuit.ZDL"}, std::string(kWholeArea) + look + "opened.png\n");
    // The key string of the failing command labels the failure.
    EXPECT_TRUE(SameImage(LoadSnapshot("saved.png"), LoadSnapshot("opened.png"))) << save;
  }
}

// The offered ".ZDL" taken as it stands, or an emptied line, names no
// file: nothing is written and the drawing stays as it was.
TEST(ZandelFileSave, SaveAsNewWithoutANameSavesNothing) {
  TempDir dir;
  CopyExamples();
  // The first SaveAsNew accepts the offered ".ZDL" unchanged; the second empties the line with Esc
  // and then enters it; the closing save reports the drawing unmodified.
  const ZandelRun run = RunFiles({"circuit.ZDL"}, std::string(kWholeArea) + kSaveAsNew + "key Enter\n" +
                                                      kSaveAsNew + "key Esc\nkey Enter\n" + kSave + "key c\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{Query("Zandel file to save to:", ".ZDL"), Query("Zandel file to save to:", ""),
                                      Query("Active file has not been modified", "Continue")}));
  // The directory is listed and sorted so that any new drawing or backup file would show up; the
  // expected list holds only the copied examples, the bindings and the files a run writes.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(".")) files.push_back(entry.path().filename());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"Zandel.BND", "circuit.ZDL", "errors.txt", "logic.lib", "parts.lib",
                                             "script.txt", "trace.txt"}));
}

// A new name that is taken already is asked about before the file is replaced.
TEST(ZandelFileSave, SaveAsNewOverAnExistingFileAsksFirst) {
  TempDir dir;
  CopyDrawingAs({"other.ZDL"});
  const std::string before = ReadFile("other.ZDL");
  // Home then "other" turns the offered ".ZDL" into "other.ZDL".
  const std::string as_other = std::string(kSaveAsNew) + "key Home\ntype other\nkey Enter\n";
  // The first overwrite is refused, a save under the drawing's own name is refused too, and only
  // the second attempt at other.ZDL is answered yes.
  const ZandelRun run = RunFiles({"circuit.ZDL"}, std::string(kWholeArea) + kClear + "click 320 240\nkey y\n" +
                                                      as_other + "key n\n" + kSave + "key n\n" + as_other + "key y\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::string typed = Query("Zandel file to save to:", "other.ZDL");
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{Query("Clear old data?", "Yes"), typed, Query(SaveAsQuestion("other.ZDL"), "No"),
                                      Query(SaveAsQuestion(dir.path() + "/circuit.ZDL"), "No"), typed,
                                      Query(SaveAsQuestion("other.ZDL"), "Yes")}));
  EXPECT_TRUE(HasNoObjects("other.ZDL"));
  // Neither refusal wrote anything, so circuit.ZDL is still the copied example.
  EXPECT_EQ(ReadFile("circuit.ZDL"), before);
}

TEST(ZandelFileSave, SaveAsOldWritesTheChosenFileAndKeepsTheName) {
  TempDir dir;
  CopyDrawingAs({"other.ZDL"});
  const std::string before = ReadFile("circuit.ZDL");
  // The list of two names: "other.ZDL" is the second row, at the box's centre.
  const ZandelRun run = RunFiles({"circuit.ZDL"}, std::string(kWholeArea) + kClear + "click 320 240\nkey y\n" +
                                                      kSaveAsOld + "click 300 244\nkey y\n" + kSave + "key c\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  // The list holds circuit.ZDL and other.ZDL; the trace records its title and the item picked.
  EXPECT_EQ(TraceLines(run, "list"), (std::vector<std::string>{"list \"ZDL files\" \"other.ZDL\""}));
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{Query("Clear old data?", "Yes"), Query(SaveAsQuestion("other.ZDL"), "Yes"),
                                      Query("Active file has not been modified", "Continue")}));
  // other.ZDL is rewritten with a backup of its old content, while the closing save reports
  // nothing modified and circuit.ZDL stays untouched, so the window keeps its own name.
  EXPECT_TRUE(HasNoObjects("other.ZDL"));
  EXPECT_EQ(ReadFile("other.bak"), before);
  EXPECT_EQ(ReadFile("circuit.ZDL"), before);
}

// A save that cannot be completed says so, keeps the drawing modified and
// leaves no temporary file behind.  A directory is refused as a plain open
// for writing refuses it.
TEST(ZandelFileSave, FailedSaveKeepsModified) {
  TempDir dir;
  CopyExamples();
  // A directory named sub.ZDL, with a file inside, occupies the name typed; its content must come
  // through unchanged.
  std::filesystem::create_directory("sub.ZDL");
  WriteFile("sub.ZDL/keep", "x");
  // After the failure "key c" acknowledges it; the later save still asks, with circuit's own path,
  // so the drawing stayed modified and kept its name.
  const ZandelRun run = RunFiles({"circuit.ZDL"}, std::string(kWholeArea) + kClear + "click 320 240\nkey y\n" +
                                                      kSaveAsNew + "key Home\ntype sub\nkey Enter\nkey y\nkey c\n" + kSave +
                                                      "key n\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{Query("Clear old data?", "Yes"), Query("Zandel file to save to:", "sub.ZDL"),
                                      Query(SaveAsQuestion("sub.ZDL"), "Yes"),
                                      Query("Failed to open file", "Continue"),
                                      Query(SaveAsQuestion(dir.path() + "/circuit.ZDL"), "No")}));
  // Any entry whose name contains ".zdl-" is taken as a leftover temporary file of the failed
  // save.
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_EQ(entry.path().filename().string().find(".zdl-"), std::string::npos) << entry.path();
  EXPECT_EQ(ReadFile("sub.ZDL/keep"), "x");
}

TEST(ZandelFileNew, NewDrawingIsNonameInTheCurrentDirectory) {
  TempDir dir;
  // New opens a window on an empty drawing; its first save finds nothing modified, and after a
  // clear the save asks for noname.zdl in the current directory.
  const ZandelRun run = RunFiles({}, std::string(kNew) + kWholeArea + kSave + "key c\n" + kClear +
                                         "click 320 240\nkey y\n" + kSave + "key y\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{Query("Active file has not been modified", "Continue"),
                                      Query("Clear old data?", "Yes"),
                                      Query(SaveAsQuestion(dir.path() + "/noname.zdl"), "Yes")}));
  EXPECT_TRUE(HasNoObjects("noname.zdl"));
}

TEST(ZandelFileLoad, LoadOffersTheDrawingFiles) {
  TempDir dir;
  CopyDrawingAs({"other.ZDL"});
  // Both files are listed; the click at 300 244 picks the second row, and the loaded drawing is
  // unmodified.
  const ZandelRun run = RunFiles({}, "key 351\nclick 300 244\n" + std::string(kWholeArea) + kSave + "key c\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "list"), (std::vector<std::string>{"list \"ZDL files\" \"other.ZDL\""}));
  EXPECT_EQ(TraceLines(run, "query"), (std::vector<std::string>{Query("Active file has not been modified", "Continue")}));
}

TEST(ZandelFileLoad, NoDrawingFilesNoWindow) {
  TempDir dir;
  // With no drawing files the load only shows a notice, acknowledged by "key c", and opens no
  // window, so the save that follows has nothing to save.
  const ZandelRun run = RunFiles({}, "key 351\nkey c\n" + std::string(kSave) + "key c\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"), (std::vector<std::string>{Query("No Zandel files found.", "Continue"),
                                                                Query("No active window to save.", "Continue")}));
}

TEST(ZandelFileClose, ClosingTheCurrentMakesTheOtherCurrentThenNone) {
  TempDir dir;
  CopyDrawingAs({"a.ZDL", "b.ZDL"});
  // b on the right is current; close it, save (a is current), close a, save.
  const ZandelRun run =
      RunFiles({"a.ZDL", "b.ZDL"}, "click 30 60\nclick 300 400\nclick 320 60\nclick 620 400\n" + std::string(kClose) +
                                       "click 450 200\n" + kSave + "key c\n" + kClose + "click 150 200\n" + kSave +
                                       "key c\nmove 630 470\nsnapshot none.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"), (std::vector<std::string>{Query("Active file has not been modified", "Continue"),
                                                                Query("No active window to save.", "Continue")}));
  // Nothing of either window is left on the screen.
  EXPECT_EQ(CompareWithGolden("none.png", "file_closed_all.png"), "");
}

TEST(ZandelFileClose, ModifiedDrawingAnsweredNoIsKept) {
  TempDir dir;
  CopyExamples();
  const std::string select = "click 320 240\n";
  // A modified window asks before it is closed; no keeps it still modified, as the next save
  // question shows, and yes closes it, after which there is nothing to save.
  const ZandelRun run = RunFiles({"circuit.ZDL"}, std::string(kWholeArea) + kClear + select + "key y\n" + kClose +
                                                      select + "key n\n" + kSave + "key n\n" + kClose + select +
                                                      "key y\n" + kSave + "key c\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::string save_as = SaveAsQuestion(dir.path() + "/circuit.ZDL");
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{Query("Clear old data?", "Yes"), Query("Window modified - delete?", "No"),
                                      Query(save_as, "No"), Query("Window modified - delete?", "Yes"),
                                      Query("No active window to save.", "Continue")}));
}

TEST(ZandelFileClose, RootWindowAndAbortDoNothing) {
  TempDir dir;
  CopyExamples();
  // A small window; clicks on the root window, then an abort.
  const ZandelRun run = RunFiles({"circuit.ZDL"}, "click 100 100\nclick 300 300\n" + std::string(kClose) +
                                                      "click 500 400\n" + kClear + "click 500 400\n" + kClose +
                                                      "key Space\n" + kSave + "key c\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  // The only question left is the closing save's notice, so nothing was cleared or closed.
  EXPECT_EQ(TraceLines(run, "query"), (std::vector<std::string>{Query("Active file has not been modified", "Continue")}));
}

TEST(ZandelFileExit, AnsweredNoKeepsEditingThenYesEndsWithZero) {
  TempDir dir;
  CopyExamples();
  const ZandelRun run =
      RunFiles({"circuit.ZDL"}, std::string(kWholeArea) + kExit + "key n\n" + kSave + "key c\n" + kExit + "key y\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{Query("Exit ZANDEL", "No"), Query("Active file has not been modified", "Continue"),
                                      Query("Exit ZANDEL", "Yes")}));
}

TEST(ZandelFileExit, UnsavedDrawingIsOfferedForSaving) {
  TempDir dir;
  CopyExamples();
  // The three yeses answer, in order, the offer to save first, the save question and the exit
  // question.
  const ZandelRun run = RunFiles({"circuit.ZDL"}, std::string(kWholeArea) + kClear + "click 320 240\nkey y\n" +
                                                      kExit + "key y\nkey y\nkey y\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{Query("Clear old data?", "Yes"),
                                      Query("Not all files are saved, save first?", "Yes"),
                                      Query(SaveAsQuestion(dir.path() + "/circuit.ZDL"), "Yes"),
                                      Query("Exit ZANDEL", "Yes")}));
  // The save offered at exit really wrote the cleared drawing.
  EXPECT_TRUE(HasNoObjects("circuit.ZDL"));
}

TEST(ZandelFileExit, FromTheFileMenu) {
  TempDir dir;
  // A click on the File menu's title and one on its ExitZandel entry; the whole trace is that menu
  // pick and the exit question.
  const ZandelRun run = RunFiles({}, "click 47 15\nclick 60 195\nkey y\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  // Menu entries show their bound key in brackets, taken from the bindings file.
  EXPECT_EQ(run.trace, (std::vector<std::string>{"menu \"LoadZDLFile     [L]\" \"ExitZandel      [Q]\"",
                                                 Query("Exit ZANDEL", "Yes")}));
}

}  // namespace

namespace {

// Files whose ascending character order differs from any creation order:
// capitals before small letters, "x10" before "x9", names without a dot.
const std::vector<std::string>& TwentyFiveNames() {
  // std::sort orders by character code, so capitals come before small letters and "x10" before
  // "x9", which no creation order here follows.
  static const std::vector<std::string> names = {
      "x9",      "x10",     "b.txt",   "B.txt",   "a.ZDL",   "Makefile", "zz.last", "m.lib",  "c.c",
      "C.cpp",   "d1",      "D2.doc",  "e.bak",   "f.net",   "g.h",      "H.hpp",   "i.ini",  "j.json",
      "K",       "l.log",   "n.md",    "o.out",   "p.py",    "q.q",      "r.rs"};
  return names;
}

TEST(ZandelFileDirectory, ListsTwentyFiveFilesSorted) {
  TempDir dir;
  // The subdirectory and the hidden file are created so that the list can be shown to leave them
  // out.
  std::filesystem::create_directory("work");
  for (const std::string& name : TwentyFiveNames()) WriteFile("work/" + name, "x");
  std::filesystem::create_directory("work/subdir");
  std::vector<std::string> sorted = TwentyFiveNames();
  std::sort(sorted.begin(), sorted.end());
  // Into "work" (its directory and hidden files are not listed), then the
  // list: the first row, and after a click on the scroll strip that shows
  // items from the third on, the last row.
  WriteFile("work/.hidden", "x");
  // ChangeDir is answered by emptying the offered directory and typing "work"; the second
  // Directory run clicks the scroll strip before picking the last row.
  const ZandelRun run = RunFiles({}, std::string(kChangeDir) + "key Esc\ntype work\nkey Enter\n" + kDirectory +
                                         "move 320 106\nsnapshot list.png\nclick 320 106\n" + kDirectory +
                                         "click 272 117\nclick 320 370\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "list"), (std::vector<std::string>{"list \"Directory\" " + Quoted(sorted.front()),
                                                               "list \"Directory\" " + Quoted(sorted.back())}));
  // The snapshot taken before the first pick is compared with the stored image of the full list.
  EXPECT_EQ(CompareWithGolden("list.png", "file_directory_25.png"), "");
}

TEST(ZandelFileDirectory, ChangeDirRefusalsBeepAndChangeNothing) {
  TempDir dir;
  std::filesystem::create_directory("empty");
  const std::string answer_with = "key Esc\ntype ";
  // "missing" does not exist, "Q:" is refused, and "empty" is accepted; Directory there records no
  // list, and the last ChangeDir is entered as offered.
  const ZandelRun run = RunFiles({}, std::string(kChangeDir) + answer_with + "missing\nkey Enter\n" + kChangeDir +
                                         answer_with + "Q:\nkey Enter\n" + kChangeDir + answer_with +
                                         "empty\nkey Enter\n" + kDirectory + kChangeDir + "key Enter\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::string home = dir.path(), empty = dir.path() + "/empty";
  std::vector<std::string> questions_and_beeps;
  for (const std::string& line : run.trace)
    if (line.rfind("query", 0) == 0 || line.rfind("beep", 0) == 0 || line.rfind("list", 0) == 0)
      questions_and_beeps.push_back(line);
  // Each refusal gives a high beep and then a low one and leaves the directory unchanged, as the
  // next question's unchanged prompt shows.
  EXPECT_EQ(questions_and_beeps,
            (std::vector<std::string>{Query("New dir (" + home + "):", "missing"), "beep 1400 100", "beep 400 100",
                                      Query("New dir (" + home + "):", "Q:"), "beep 1400 100", "beep 400 100",
                                      Query("New dir (" + home + "):", "empty"),
                                      Query("New dir (" + empty + "):", empty)}));
}

// A drawing opened before a change of directory is still saved where it came from.
TEST(ZandelFileDirectory, SaveAfterChangeDirKeepsTheDrawingsPlace) {
  TempDir dir;
  CopyExamples();
  std::filesystem::create_directory("elsewhere");
  // The current directory moves to "elsewhere" before the clear and the save.
  const ZandelRun run =
      RunFiles({"circuit.ZDL"}, std::string(kWholeArea) + kChangeDir + "key Esc\ntype elsewhere\nkey Enter\n" +
                                    kClear + "click 320 240\nkey y\n" + kSave + "key y\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  // The save question still names the drawing's original path, and nothing is written into the new
  // current directory.
  EXPECT_EQ(TraceLines(run, "query").back(), Query(SaveAsQuestion(dir.path() + "/circuit.ZDL"), "Yes"));
  EXPECT_TRUE(HasNoObjects("circuit.ZDL"));
  EXPECT_TRUE(std::filesystem::is_empty("elsewhere"));
}

// A command processor that says how many arguments it was given.
void WriteCommandProcessor(const std::string& name, const std::string& output) {
  // The script writes its argument count, $#, into the output file, so a run with no arguments
  // leaves "0\n".
  WriteFile(name, "#!/bin/sh\necho \"$#\" > " + output + "\n");
  // owner_all replaces the file's permissions with read, write and execute for the owner, making
  // the script runnable.
  std::filesystem::permissions(name, std::filesystem::perms::owner_all);
}

TEST(ZandelFileShell, RunsTheCommandProcessorAndRestoresTheScreen) {
  TempDir dir;
  CopyExamples();
  WriteCommandProcessor("comspec.sh", "comspec.txt");
  WriteCommandProcessor("shell.sh", "shell.txt");
  // The drawing is changed first: the shell offers to save it.
  const std::string look = "move 630 470\nsnapshot ";
  // COMSPEC and SHELL both name runnable scripts; the cleared drawing makes the shell offer a save
  // first, answered no.
  const ZandelRun run = RunFiles(
      {"circuit.ZDL"},
      std::string(kWholeArea) + kClear + "click 320 240\nkey y\n" + kRedrawAll + look + "before.png\n" + kShell +
          "key n\n" + look + "after.png\n",
      {"COMSPEC=" + dir.path() + "/comspec.sh", "SHELL=" + dir.path() + "/shell.sh"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"), (std::vector<std::string>{Query("Clear old data?", "Yes"),
                                                                Query("Not all files are saved, save first?", "No")}));
  // Only the COMSPEC script ran, with no arguments; the SHELL script was never started.
  EXPECT_EQ(ReadFile("comspec.txt"), "0\n");
  EXPECT_FALSE(std::filesystem::exists("shell.txt"));
  // The screen after the shell returns matches the one drawn just before it.
  EXPECT_TRUE(SameImage(LoadSnapshot("before.png"), LoadSnapshot("after.png")));
}

TEST(ZandelFileShell, FailuresAreReportedOnTheRestoredScreen) {
  TempDir dir;
  CopyExamples();
  WriteCommandProcessor("shell.sh", "shell.txt");
  WriteFile("plain.txt", "not a program");
  const struct {
    std::vector<std::string> environment;
    // In the last case only SHELL names a runnable script, and the run uses it: shell.txt appears
    // and no message is shown.
    std::string message;  // empty: SHELL ran
  } cases[] = {
      {{"COMSPEC", "SHELL"}, "No COMSPEC environment variable, cannt escape to system"},
      {{"COMSPEC=", "SHELL"}, "No COMSPEC environment variable, cannt escape to system"},
      {{"COMSPEC=" + dir.path() + "/no/such/command"}, "No command processor found in COMSPEC path specified."},
      {{"COMSPEC=" + dir.path() + "/plain.txt"}, "No command processor found in COMSPEC path specified."},
      {{"COMSPEC", "SHELL=" + dir.path() + "/shell.sh"}, ""},
  };
  for (const auto& c : cases) {
    // The previous case's output is removed so that its presence reflects this run alone.
    std::filesystem::remove("shell.txt");
    const std::string look = "move 630 470\nsnapshot ";
    const ZandelRun run = RunFiles({"circuit.ZDL"},
                                   std::string(kWholeArea) + kRedrawAll + look + "before.png\n" + kShell +
                                       (c.message.empty() ? "" : "key c\n") + look + "after.png\n",
                                   c.environment);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    const std::vector<std::string> expected =
        c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{Query(c.message, "Continue")};
    // Each failure is labelled with the case's first environment entry.
    EXPECT_EQ(TraceLines(run, "query"), expected) << c.environment.front();
    EXPECT_EQ(std::filesystem::exists("shell.txt"), c.message.empty()) << c.environment.front();
    EXPECT_TRUE(SameImage(LoadSnapshot("before.png"), LoadSnapshot("after.png"))) << c.environment.front();
  }
}

// A current directory longer than the answer may be: its first 254
// characters name its parent.  Nothing is offered, and Enter stays.
TEST(ZandelFileDirectory, ChangeDirOffersNoDirectoryCutShort) {
  TempDir dir;
  // The parent's path is exactly 254 characters: for a 20-character directory path, 20 + 1 + 233 =
  // 254, so "/inner" brings the current directory to 260.
  const std::string parent = dir.path() + "/" + std::string(254 - dir.path().size() - 1, 'p');
  const std::string inner = parent + "/inner";
  std::filesystem::create_directories(inner);
  WriteFile(parent + "/in_parent", "x");
  WriteFile(inner + "/in_inner", "x");
  std::filesystem::current_path(inner);
  const ZandelRun run = RunFiles({}, std::string(kChangeDir) + "key Enter\n" + kDirectory + "click 320 238\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{Query("New dir (..." + inner.substr(inner.size() - 251) + "):", "")}));
  const std::string note = "\"Nothing offered: 260 characters, more than 254\"";
  // The run announces why nothing was offered and erases that announcement afterwards.
  EXPECT_EQ(TraceLines(run, "message"), std::vector<std::string>{"message " + note});
  EXPECT_EQ(TraceLines(run, "erase"), std::vector<std::string>{"erase " + note});
  // Entering the empty answer leaves the directory at inner, whose only file is listed.
  EXPECT_EQ(TraceLines(run, "list"), (std::vector<std::string>{"list \"Directory\" \"in_inner\""}));
}

}  // namespace
