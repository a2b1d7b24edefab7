// Saving in the real editor where other programs and users meet its files:
// permissions as a plain open would see them, symbolic links, the file size
// limit, signals that end the editor in the middle of a save, another
// program's change of the drawing, and the screen images of two editors in
// one directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/temp_dir.h"
#include "tests/common/unprivileged.h"
#include "zandel_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScriptExhausted = 3;

constexpr const char* kBindings =
    "SaveZDLFile   S   342\n"
    "ShellToDos    SH  349\n"
    "SaveNetList   NET 353\n"
    "DrawWire      DW  354\n";
constexpr const char* kSave = "key 342\n";
constexpr const char* kShell = "key 349\n";
constexpr const char* kNetList = "key 353\n";
// The drawing's window over the whole drawing area, then a wire drawn in it.
constexpr const char* kWholeArea = "key Space\n";
constexpr const char* kDrawWire = "key 354\nclick 100 100\nclick 200 100\nclick 200 100\n";

std::string Query(const std::string& text, const std::string& answer) { return TraceQuery(text, answer); }

std::string SaveAs(const std::string& name) { return Query("Save as \"" + name + "\"?", "Yes"); }

ZandelRun RunEditor(const std::vector<std::string>& args, const std::string& script, ZandelSetup setup = {}) {
  WriteFile("Zandel.BND", kBindings);
  setup.script = script;
  return RunZandel(args, setup);
}

// Names in `dir` that a save or a pop-up leaves only while it runs.
std::vector<std::string> LeftOvers(const std::string& dir = ".") {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".zdl-", 0) == 0 || name.rfind("Kelp$Tmp", 0) == 0) found.push_back(name);
  }
  return found;
}

// Read-only files are refused as a plain open refuses them, for the user
// the editor runs as; a drawing the user may write in a directory the user
// may not write is saved in place.
TEST(ZandelSaveSafety, PermissionsDecideAsForAPlainOpen) {
  TempDir dir;
  CopyExamples();
  const std::string before = ReadFile("circuit.ZDL");
  fs::create_directory("locked");
  fs::copy_file("circuit.ZDL", "locked/inside.ZDL");
  WriteFile("circuit.NET", "old net list\n");
  chmod("circuit.ZDL", 0444);
  chmod("circuit.NET", 0444);
  chmod("locked/inside.ZDL", 0666);
  chmod("locked", 0555);
  ZandelSetup as_user;
  as_user.program = ProgramForUnprivileged(ZANDEL_BIN, dir.path());
  as_user.prepare = BecomeUnprivileged;
  ShareWithUnprivileged(dir.path());

  const ZandelRun refused = RunEditor({"circuit.ZDL"},
                                std::string(kWholeArea) + kDrawWire + kSave + "key y\nkey c\n" + kNetList +
                                    "key Enter\nkey c\n",
                                as_user);
  EXPECT_EQ(refused.status, kScriptExhausted) << refused.errors;
  EXPECT_EQ(TraceLines(refused, "query"),
            (std::vector<std::string>{SaveAs(dir.path() + "/circuit.ZDL"), Query("Failed to open file", "Continue"),
                                      Query("File name to save NET LIST:", dir.path() + "/circuit.NET"),
                                      Query("Failed to open file", "Continue")}));
  EXPECT_EQ(ReadFile("circuit.ZDL"), before);
  EXPECT_EQ(ReadFile("circuit.NET"), "old net list\n");
  EXPECT_FALSE(fs::exists("circuit.bak"));
  EXPECT_TRUE(LeftOvers().empty());

  const ZandelRun in_place =
      RunEditor({"locked/inside.ZDL"}, std::string(kWholeArea) + kDrawWire + kSave + "key y\n", as_user);
  EXPECT_EQ(in_place.status, kScriptExhausted) << in_place.errors;
  EXPECT_EQ(TraceLines(in_place, "query"), (std::vector<std::string>{SaveAs(dir.path() + "/locked/inside.ZDL")}));
  const std::string saved = ReadFile("locked/inside.ZDL");
  EXPECT_NE(saved, before);
  EXPECT_EQ(saved.substr(0, 34), "Zandel ZANDEL PROGRAM Version 2.4\n");
  EXPECT_EQ(std::distance(fs::directory_iterator("locked"), fs::directory_iterator()), 1);
  chmod("locked", 0755);
}

// A drawing opened through a symbolic link is saved into the file the link
// names, the link kept, the backup beside that file.
TEST(ZandelSaveSafety, ALinkedDrawingIsSavedThroughTheLink) {
  TempDir dir;
  CopyExamples();
  const std::string before = ReadFile("circuit.ZDL");
  fs::create_directory("real");
  fs::rename("circuit.ZDL", "real/circuit.ZDL");
  fs::create_symlink("real/circuit.ZDL", "link.ZDL");
  const ZandelRun run = RunEditor({"link.ZDL"}, std::string(kWholeArea) + kDrawWire + kSave + "key y\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"), (std::vector<std::string>{SaveAs(dir.path() + "/link.ZDL")}));
  EXPECT_TRUE(fs::is_symlink("link.ZDL"));
  EXPECT_NE(ReadFile("real/circuit.ZDL"), before);
  EXPECT_EQ(ReadFile("real/circuit.bak"), before);
  EXPECT_TRUE(LeftOvers().empty());
  EXPECT_TRUE(LeftOvers("real").empty());
}

// A save beyond the file size limit fails as a write does: reported, the
// drawing still changed and the editor running.  The signal the limit
// raises has its default action in the editor's parent here, as in a shell.
TEST(ZandelSaveSafety, AFileSizeLimitFailsTheSaveAndKeepsTheDrawing) {
  TempDir dir;
  CopyExamples();
  const std::string before = ReadFile("circuit.ZDL");
  ASSERT_GT(before.size(), 6000u);
  ZandelSetup limited;
  limited.prepare = [] {
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  const ZandelRun run =
      RunEditor({"circuit.ZDL"}, std::string(kWholeArea) + kDrawWire + kSave + "key y\nkey c\n" + kSave + "key n\n", limited);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::string name = dir.path() + "/circuit.ZDL";
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{SaveAs(name), Query("File write operation failed.", "Continue"),
                                      Query("Save as \"" + name + "\"?", "No")}));
  EXPECT_EQ(ReadFile("circuit.ZDL"), before);
  EXPECT_FALSE(fs::exists("circuit.bak"));
  EXPECT_TRUE(LeftOvers().empty());
}

// Another program changes the drawing's file while it is open (here the
// command processor run from the File menu): the save asks first; no
// writes nothing, yes keeps the other program's version as the backup.
// The editor's own saves are no change to ask about.
TEST(ZandelSaveSafety, AChangeByAnotherProgramIsAskedAbout) {
  TempDir dir;
  CopyExamples();
  WriteFile("change.sh", "#!/bin/sh\necho '# changed by another program' >> circuit.ZDL\n");
  fs::permissions("change.sh", fs::perms::owner_all);
  ZandelSetup setup;
  setup.environment = {"COMSPEC=" + dir.path() + "/change.sh"};
  const ZandelRun run = RunEditor({"circuit.ZDL"},
                                  std::string(kWholeArea) + kDrawWire + kShell + "key n\n" + kSave +
                                      "key y\nkey n\n" + kSave + "key y\nkey y\n",
                                  setup);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::string name = dir.path() + "/circuit.ZDL";
  const std::string changed = "File changed on disk since it was read, overwrite?";
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{Query("Not all files are saved, save first?", "No"), SaveAs(name),
                                      Query(changed, "No"), SaveAs(name), Query(changed, "Yes")}));
  EXPECT_NE(ReadFile("circuit.bak").find("# changed by another program"), std::string::npos);
  const std::string ours = ReadFile("circuit.ZDL");
  EXPECT_EQ(ours.find("# changed"), std::string::npos);

  // The editor's own save is no change to ask about at the next.
  const ZandelRun again = RunEditor({"circuit.ZDL"}, std::string(kWholeArea) + kDrawWire + kSave + "key y\n" +
                                                         kDrawWire + kSave + "key y\n");
  EXPECT_EQ(again.status, kScriptExhausted) << again.errors;
  EXPECT_EQ(TraceLines(again, "query"), (std::vector<std::string>{SaveAs(name), SaveAs(name)}));
  EXPECT_NE(ReadFile("circuit.ZDL"), ours);
}

// A drawing of 3000 resistors, each with a wire on its top pin: its net
// list takes the editor a while.
std::string ManyResistors() {
  std::string text = "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:parts\nZANLAYER 0 0\nZANLAYER END\n";
  for (int i = 0; i < 3000; ++i) {
    const int x = 100 + (i % 50) * 80, y = 300 + (i / 50) * 36;
    text += "L R R" + std::to_string(i) + " H H 0 0 0 0\n\t1 " + std::to_string(x) + " " + std::to_string(y) +
            " 0 0 0 0\n\t1 0 0 -1\n";
    text += "P L 0 2\n\t" + std::to_string(x) + " " + std::to_string(y - 144) + "\n\t" + std::to_string(x + 40) +
            " " + std::to_string(y - 144) + "\n";
  }
  return text;
}

// Starts the editor writing the net list of big.ZDL and sends `signal` as
// soon as the temporary file of the save is there; its end as the shell
// sees it.
int InterruptNetList(int signal) {
  WriteFile("Zandel.BND", kBindings);
  WriteFile("script.txt", "click 60 60\nclick 590 300\n" + std::string(kNetList) + "key Enter\n");
  const pid_t pid = StartZandel({"big.ZDL"}, ZandelSetup{}, "script.txt");
  bool sent = false;
  for (int i = 0; i < 20000 && !sent; ++i) {
    for (const std::string& name : LeftOvers()) {
      if (name.rfind(".zdl-", 0) != 0 || sent) continue;
      kill(pid, signal);
      sent = true;
    }
    if (!sent) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const ZandelRun run = FinishZandel(pid);
  EXPECT_TRUE(sent) << "the save was over before it could be interrupted";
  return run.status;
}

// Ended by SIGTERM or SIGHUP in the middle of a save, the editor removes
// the temporary file and ends by that signal; a temporary file that a run
// killed outright left is removed by the next save of the same file.
TEST(ZandelSaveSafety, ASaveEndedFromOutsideLeavesNoTemporaryFile) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    CopyExamples();
    WriteFile("big.ZDL", ManyResistors());
    EXPECT_EQ(InterruptNetList(signal), 128 + signal);
    EXPECT_TRUE(LeftOvers().empty());
    EXPECT_FALSE(fs::exists("big.NET"));
  }
  TempDir dir;
  CopyExamples();
  WriteFile("big.ZDL", ManyResistors());
  EXPECT_EQ(InterruptNetList(SIGKILL), 128 + SIGKILL);
  EXPECT_EQ(LeftOvers().size(), 1u);
  const ZandelRun run = RunEditor({"big.ZDL"}, "click 60 60\nclick 590 300\n" + std::string(kNetList) + "key Enter\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_TRUE(LeftOvers().empty());
  EXPECT_NE(ReadFile("big.NET").find("Connection:"), std::string::npos);
}

// True when a pop-up's image file is there (not the link of a test).
bool ImageFileThere() {
  for (const std::string& name : LeftOvers()) {
    struct stat st;
    if (name.rfind("Kelp$Tmp.SMA", 0) == 0 && lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
  }
  return false;
}

// Two editors with the disk save-back in one directory each keep their own
// screen images, readable by their user only.
TEST(ZandelSaveSafety, ImageFilesOfTwoEditorsAreTheirOwn) {
  TempDir dir;
  WriteFile("Zandel.cfg", "Mouse TRUE\nSaveBackMethod 3\n");
  // The second one runs in a directory of its own (its trace and errors
  // apart) and keeps its images in the first one's.
  fs::create_directory("second");
  WriteFile("second/Zandel.cfg", "Mouse TRUE\nSaveBackMethod 3\nSaveBackPath \"../\"\n");
  ASSERT_EQ(mkfifo("input.fifo", 0600), 0);
  // The first editor opens the Display menu and waits with it open.
  const pid_t first = StartZandel({}, ZandelSetup{}, "input.fifo");
  std::FILE* input = std::fopen("input.fifo", "w");
  ASSERT_NE(input, nullptr);
  std::fputs("click 230 15\n", input);
  std::fflush(input);
  for (int i = 0; i < 400 && !ImageFileThere(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_TRUE(ImageFileThere());
  for (const std::string& name : LeftOvers()) {
    struct stat st;
    ASSERT_EQ(lstat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
  // The second opens the same menu and closes it again, and ends.
  fs::current_path("second");
  const ZandelRun second = RunZandel({}, ZandelSetup{"click 230 15\nkey Space\n"});
  fs::current_path(dir.path());
  EXPECT_EQ(second.status, kScriptExhausted) << second.errors;
  EXPECT_TRUE(ImageFileThere());
  // The first one's menu closes with its screen put back.
  std::fputs("key Space\n", input);
  std::fclose(input);
  const ZandelRun run = FinishZandel(first);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_FALSE(ImageFileThere());
}

// A link planted under the image files' name leads nowhere: the editor
// makes files of its own and leaves the link and what it names alone.
TEST(ZandelSaveSafety, APlantedLinkIsNotFollowedByTheImageFiles) {
  TempDir dir;
  WriteFile("Zandel.cfg", "Mouse TRUE\nSaveBackMethod 3\n");
  WriteFile("victim.txt", "precious\n");
  fs::create_symlink("victim.txt", "Kelp$Tmp.SMA");
  const ZandelRun run = RunZandel({}, ZandelSetup{"click 230 15\nkey Space\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(ReadFile("victim.txt"), "precious\n");
  EXPECT_TRUE(fs::is_symlink("Kelp$Tmp.SMA"));
  EXPECT_FALSE(ImageFileThere());
}

}  // namespace
