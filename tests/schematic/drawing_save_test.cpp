// The editor's side of the drawing file: reading with file selection and
// older versions, and saving in the three modes with the ".bak" backup.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "schematic/drawing_file.h"
#include "schematic/line_reader.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The same four head lines the reader tests use. They run to 55 characters up to the end of the
// ZANLAYER 12  0 line: 34 for the header, 6 for LIBS: and 15 for the layer head.
const std::string kEmptyDrawing =
    "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\nZANLAYER 12  0\nZANLAYER END\n";

// Scripted answers for the queries, and a record of what was asked.
struct FakeUser {
  bool say_yes = true;
  std::string refuse;  // a question answered no whatever say_yes says
  bool cancel = false;
  std::string pick;    // the list entry to choose
  std::string typed;   // the string query's answer
  std::vector<std::string> log;

  // Each callback logs its prompt before answering, so tests compare whole logs to prove which
  // questions came and in what order. The callbacks capture this, so the FakeUser must outlive
  // every call that uses them. cancel makes the list and the string query return false but has no
  // effect on yes/no questions.
  DrawingFileQueries Queries() {
    DrawingFileQueries q;
    q.choose = [this](const std::string& title, const std::vector<std::string>& items, std::string* chosen) {
      std::string line = "choose " + title + ":";
      for (const std::string& i : items) line += " " + i;
      log.push_back(line);
      if (cancel) return false;
      *chosen = pick;
      return true;
    };
    q.yes_no = [this](const std::string& question) {
      log.push_back("ask " + question);
      // refuse holds the bare question, without the "ask " that the log adds.
      return say_yes && question != refuse;
    };
    q.ask_string = [this](const std::string& prompt, const std::string& initial, int max, std::string* answer) {
      log.push_back("query " + prompt + " [" + initial + "] " + std::to_string(max));
      if (cancel) return false;
      *answer = typed;
      return true;
    };
    q.inform = [this](const std::string& message) { log.push_back("inform " + message); };
    q.status_show = [this](const std::string& message) { log.push_back("status " + message); };
    q.status_remove = [this] { log.push_back("status removed"); };
    return q;
  }
};

// Prepends, so the dot added last is first in the list; x is cut to 16 bits.
void AddDot(DrawingWindowStruct& d, int x) {
  auto* dot = new DrawConnectionStruct;
  dot->x = static_cast<int16_t>(x);
  dot->next = d.objects;
  d.objects = dot;
}

TEST(DrawingSave, OwnNameKeepsTheOldFileAsBak) {
  struct Case {
    // For a.zdl and my.drawing.zdl the backup replaces the last extension with .bak; for plain and
    // x.long_ext, .bak is appended.
    std::string name, backup;
  } cases[] = {{"a.zdl", "a.bak"}, {"my.drawing.zdl", "my.drawing.bak"}, {"plain", "plain.bak"},
               {"x.long_ext", "x.long_ext.bak"}};
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(c.name, "old contents\n");
    DrawingWindowStruct d;
    d.file_name = c.name;
    AddDot(d, 5);
    FakeUser user;
    ASSERT_TRUE(SaveDrawingFile(SaveMode::kOwnName, d, user.Queries(), {"ttl"})) << c.name;
    EXPECT_EQ(user.log, std::vector<std::string>{"ask Save as \"" + c.name + "\"?"});
    EXPECT_EQ(ReadFile(c.backup), "old contents\n") << c.name;
    std::string saved = ReadFile(c.name);
    // The 34 header characters, including the line end, plus LIBS:t make 40, which shows the
    // writer used the caller's library list.
    EXPECT_EQ(saved.substr(0, 40), "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:t");
    // This is C %2d %-4d %-4d with layer 0, x 5 and y 0.
    EXPECT_NE(saved.find("\nC  0 5    0   \n"), std::string::npos);
    // Only the drawing and its backup remain, so any temporary used while saving is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2) << "no temporary left";
  }
}

TEST(DrawingSave, AnsweringNoWritesNothing) {
  TempDir dir;
  WriteFile("a.zdl", "old\n");
  DrawingWindowStruct d;
  d.file_name = "a.zdl";
  FakeUser user;
  user.say_yes = false;
  // A no to Save as returns false before anything on disk changes.
  EXPECT_FALSE(SaveDrawingFile(SaveMode::kOwnName, d, user.Queries(), {}));
  EXPECT_EQ(ReadFile("a.zdl"), "old\n");
  EXPECT_FALSE(fs::exists("a.bak"));
}

TEST(DrawingSave, NewFileGetsNoBackupAndUsualPermissions) {
  TempDir dir;
  DrawingWindowStruct d;
  d.file_name = "fresh.ZDL";
  FakeUser user;
  // 0644 is what is left of 0666 after the 022 mask, the mode an ordinary newly created file gets.
  // The old mask is restored for later tests.
  mode_t old_mask = ::umask(022);
  EXPECT_TRUE(SaveDrawingFile(SaveMode::kOwnName, d, user.Queries(), {}));
  ::umask(old_mask);
  EXPECT_FALSE(fs::exists("fresh.bak"));
  struct stat st;
  ASSERT_EQ(::stat("fresh.ZDL", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // The 55 characters cover the head up to the layer section's first line. The layer lines the
  // writer adds differ from kEmptyDrawing's bare end line.
  EXPECT_EQ(ReadFile("fresh.ZDL").substr(0, 55), kEmptyDrawing.substr(0, 55));
}

TEST(DrawingSave, ChooseFileOffersSortedDrawingsAndKeepsTheName) {
  TempDir dir;
  WriteFile("b.ZDL", "old b\n");
  WriteFile("a.zdl", "old a\n");
  WriteFile("notes.txt", "x\n");
  DrawingWindowStruct d;
  d.file_name = "mine.zdl";
  FakeUser user;
  user.pick = "b.ZDL";
  // The list holds only .zdl and .ZDL files, sorted. The chosen file is saved with a backup, but
  // the window keeps its own name, so mine.zdl is never created.
  EXPECT_TRUE(SaveDrawingFile(SaveMode::kChooseFile, d, user.Queries(), {}));
  EXPECT_EQ(user.log, (std::vector<std::string>{"choose ZDL files: a.zdl b.ZDL", "ask Save as \"b.ZDL\"?"}));
  EXPECT_EQ(ReadFile("b.bak"), "old b\n");
  EXPECT_EQ(d.file_name, "mine.zdl");
  EXPECT_FALSE(fs::exists("mine.zdl"));
}

TEST(DrawingSave, ChooseFileWithoutDrawingsOrCancelled) {
  TempDir dir;
  DrawingWindowStruct d;
  d.file_name = "mine.zdl";
  FakeUser user;
  // With no drawing file present the user is only informed; no list is offered and no question
  // asked.
  EXPECT_FALSE(SaveDrawingFile(SaveMode::kChooseFile, d, user.Queries(), {}));
  EXPECT_EQ(user.log, std::vector<std::string>{"inform No Zandel files found."});
  WriteFile("a.zdl", "old\n");
  FakeUser cancelling;
  cancelling.cancel = true;
  // Cancelling the list returns false and leaves a.zdl as it was.
  EXPECT_FALSE(SaveDrawingFile(SaveMode::kChooseFile, d, cancelling.Queries(), {}));
  EXPECT_EQ(ReadFile("a.zdl"), "old\n");
}

TEST(DrawingSave, NewNameCutsTheExtensionAndBecomesTheFileName) {
  struct Case {
    std::string typed, target;
  } cases[] = {{"circuit.txt", "circuit.ZDL"}, {"circuit", "circuit.ZDL"}, {"v1.2.sch", "v1.2.ZDL"}};
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(c.target, "overwritten\n");
    DrawingWindowStruct d;  // no name: mode 2 whatever is asked
    FakeUser user;
    user.typed = c.typed;
    // The string query offers .ZDL with a limit of 254. An existing file under the typed name is
    // overwritten without a Save as question and without a backup, and the name becomes the
    // window's.
    EXPECT_TRUE(SaveDrawingFile(SaveMode::kOwnName, d, user.Queries(), {}));
    EXPECT_EQ(user.log, std::vector<std::string>{"query Zandel file to save to: [.ZDL] 254"});
    EXPECT_EQ(d.file_name, c.target);
    EXPECT_EQ(ReadFile(c.target).substr(0, 6), "Zandel");
    EXPECT_FALSE(fs::exists(BackupFileName(c.target)));
  }
}

TEST(DrawingSave, NameOfTheLongestLengthSaves) {
  // The temporary file beside the target must not need a longer name than
  // the target itself.
  TempDir dir;
  // 251 characters plus .ZDL make 255, the usual limit for one file name.
  std::string name = std::string(251, 'n') + ".ZDL";
  WriteFile(name, "old\n");
  DrawingWindowStruct d;
  d.file_name = name;
  FakeUser user;
  EXPECT_TRUE(SaveDrawingFile(SaveMode::kOwnName, d, user.Queries(), {}));
  EXPECT_EQ(ReadFile(name).substr(0, 6), "Zandel");
  EXPECT_EQ(ReadFile(BackupFileName(name)), "old\n");
}

TEST(DrawingSave, FailedOpenIsReported) {
  TempDir dir;
  DrawingWindowStruct d;
  d.file_name = "missing_dir/a.zdl";
  FakeUser user;
  EXPECT_FALSE(SaveDrawingFile(SaveMode::kOwnName, d, user.Queries(), {}));
  // Opening fails because the directory does not exist, and the last thing shown is the failure
  // message.
  EXPECT_EQ(user.log.back(), "inform Failed to open file");
}

TEST(DrawingSave, FailedWriteLeavesTheGoodFileInPlace) {
  TempDir dir;
  WriteFile("a.zdl", "good old drawing\n");
  DrawingWindowStruct d;
  d.file_name = "a.zdl";
  // 20000 dots make far more than 4096 bytes of records.
  for (int i = 0; i < 20000; ++i) AddDot(d, i);
  FakeUser user;
  // A file size limit makes the writes fail part way, as a full disk does.
  struct rlimit old_limit;
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  struct rlimit small = old_limit;
  small.rlim_cur = 4096;
  // With SIGXFSZ ignored, writes past the limit fail with an error instead of ending the process.
  // The limit and the handler are restored before any check.
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &small);
  bool saved = SaveDrawingFile(SaveMode::kOwnName, d, user.Queries(), {});
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(saved);
  EXPECT_EQ(user.log.back(), "inform File write operation failed.");
  EXPECT_EQ(ReadFile("a.zdl"), "good old drawing\n");
  // Only a.zdl remains, with its old contents: no temporary and no backup is left.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1) << "no temporary left";
}

// A file another program changed since the drawing was read or saved is
// asked about before it is overwritten; no writes nothing.  A file chosen
// from the list, or the drawing's own save before, is no such change.
TEST(DrawingSave, AFileChangedOnDiskIsAskedAboutFirst) {
  TempDir dir;
  WriteFile("a.zdl", kEmptyDrawing);
  DrawingWindowStruct d;
  d.file_name = "a.zdl";
  FakeUser reader;
  // Reading records the file's state; the write below changes the file, as another program would.
  ASSERT_TRUE(ReadDrawingFile(d, reader.Queries(), {}));
  AddDot(d, 7);
  const std::string theirs = kEmptyDrawing + "C 0 1 1\n";
  WriteFile("a.zdl", theirs);
  const std::string changed = "ask File changed on disk since it was read, overwrite?";
  const std::string save_as = "ask Save as \"a.zdl\"?";

  FakeUser no;
  // Refusing the change question, which comes after Save as, stops the save with their file intact
  // and no backup made.
  no.refuse = changed.substr(4);
  EXPECT_FALSE(SaveDrawingFile(SaveMode::kOwnName, d, no.Queries(), {}));
  EXPECT_EQ(no.log, (std::vector<std::string>{save_as, changed}));
  EXPECT_EQ(ReadFile("a.zdl"), theirs);
  EXPECT_FALSE(fs::exists("a.bak"));

  FakeUser yes;
  EXPECT_TRUE(SaveDrawingFile(SaveMode::kOwnName, d, yes.Queries(), {}));
  EXPECT_EQ(yes.log, (std::vector<std::string>{save_as, changed}));
  // Accepting makes their version the backup. The next save asks only Save as, since the file on
  // disk is now the drawing's own.
  EXPECT_EQ(ReadFile("a.bak"), theirs);
  FakeUser again;
  EXPECT_TRUE(SaveDrawingFile(SaveMode::kOwnName, d, again.Queries(), {}));
  EXPECT_EQ(again.log, (std::vector<std::string>{save_as}));

  WriteFile("a.zdl", theirs);
  FakeUser chooser;
  chooser.pick = "a.zdl";
  // The file is changed again, but choosing it from the list skips the change question.
  EXPECT_TRUE(SaveDrawingFile(SaveMode::kChooseFile, d, chooser.Queries(), {}));
  EXPECT_EQ(chooser.log, (std::vector<std::string>{"choose ZDL files: a.zdl", save_as}));
  // That save was of the drawing's own file: the next asks nothing more.
  FakeUser last;
  EXPECT_TRUE(SaveDrawingFile(SaveMode::kOwnName, d, last.Queries(), {}));
  EXPECT_EQ(last.log, (std::vector<std::string>{save_as}));
}

// Two programs saving one drawing over and over: at no moment is the
// drawing or (once made) its backup missing.
TEST(DrawingSave, TwoSavesAtOnceNeverLeaveTheDrawingOrItsBackupMissing) {
  TempDir dir;
  WriteFile("a.zdl", kEmptyDrawing);
  WriteFile("a.bak", kEmptyDrawing);
  std::vector<pid_t> savers;
  for (int i = 0; i < 2; ++i) {
    const pid_t pid = fork();
    // Each child saves 400 times and leaves with _exit, which runs none of the test framework's
    // exit handlers. alarm(60) ends a stuck child, which then fails the exit check.
    if (pid == 0) {
      alarm(60);
      DrawingWindowStruct d;
      d.file_name = "a.zdl";
      AddDot(d, i);
      for (int n = 0; n < 400; ++n) {
        FakeUser user;
        if (!SaveDrawingFile(SaveMode::kOwnName, d, user.Queries(), {})) _exit(1);
      }
      _exit(0);
    }
    savers.push_back(pid);
  }
  // The parent polls both names until both children have ended. A save that removed either file
  // before its replacement was in place would show up here as a failed stat.
  int missing = 0, running = 2;
  while (running > 0) {
    struct stat st;
    missing += ::stat("a.zdl", &st) != 0;
    missing += ::stat("a.bak", &st) != 0;
    for (pid_t& pid : savers) {
      int status = 0;
      if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        pid = 0;
        --running;
      }
    }
  }
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(ReadFile("a.zdl").substr(0, 6), "Zandel");
  EXPECT_EQ(ReadFile("a.bak").substr(0, 6), "Zandel");
}

TEST(DrawingSave, SavedDrawingReadsBack) {
  TempDir dir;
  DrawingWindowStruct d;
  d.file_name = "r.zdl";
  AddDot(d, 2);
  // AddDot prepends, so dot 1 heads the list; finding it first after reading back shows that file
  // order follows list order.
  AddDot(d, 1);
  LayerSetName(d.layers, 3, "Logic");
  FakeUser user;
  ASSERT_TRUE(SaveDrawingFile(SaveMode::kOwnName, d, user.Queries(), {"a", "b"}));
  DrawingWindowStruct back;
  back.file_name = "r.zdl";
  std::string libs;
  DrawingReadHooks hooks;
  hooks.load_libraries = [&](std::string_view l) { libs = std::string(l); };
  ASSERT_TRUE(ReadDrawingFile(back, user.Queries(), hooks));
  // The library list, written as a,b, comes back to the hook as one string.
  EXPECT_EQ(libs, "a,b");
  EXPECT_STREQ(LayerGetName(back.layers, 3), "Logic");
  ASSERT_EQ(CountStructs(back.objects), 2);
  EXPECT_EQ(static_cast<DrawConnectionStruct*>(back.objects)->x, 1);
}

TEST(DrawingRead, EmptyNameOffersTheDrawingFiles) {
  TempDir dir;
  FakeUser user;
  DrawingWindowStruct d;
  // With no name and no drawing files, the read fails after informing the user.
  EXPECT_FALSE(ReadDrawingFile(d, user.Queries(), {}));
  EXPECT_EQ(user.log, std::vector<std::string>{"inform No Zandel files found."});

  WriteFile("z.ZDL", kEmptyDrawing + "C 0 9 9\n");
  WriteFile("B.zdl", kEmptyDrawing);
  FakeUser chooser;
  chooser.pick = "z.ZDL";
  // Here the pick becomes the window's file name and its one record is read, unlike a save in
  // choose mode.
  EXPECT_TRUE(ReadDrawingFile(d, chooser.Queries(), {}));
  EXPECT_EQ(chooser.log, std::vector<std::string>{"choose ZDL files: B.zdl z.ZDL"});
  EXPECT_EQ(d.file_name, "z.ZDL");
  EXPECT_EQ(CountStructs(d.objects), 1);
}

TEST(DrawingRead, ProblemsAreReportedWithTheirMessages) {
  struct Case {
    const char* name;
    std::string contents;  // empty: no such file
    bool ok;
    std::string message;
  } cases[] = {
      {"none.zdl", "", false, "inform Failed to open \"none.zdl\""},
      {"bad.zdl", "Zandal\nLIBS:\n", false, "inform \"bad.zdl\" is NOT Zandel file"},
      {"nolibs.zdl", "Zandel ZANDEL PROGRAM Version 2.4\nZANLAYER 12 0\n", false,
       "inform \"nolibs.zdl\" is NOT Zandel file"},
      {"rec.zdl", kEmptyDrawing + "C 0 1 1\nT 0 1\nx\n", true,
       "inform Zandel file text struct error at line 6, aborted"},
      {"long.zdl", kEmptyDrawing + "C 0 1 1\nT 0 1 1 0\n" + std::string(kLineLengthMax + 1, 'x') + "\n", true,
       "inform Zandel file line 7 is too long, aborted"},
      {"longhead.zdl", std::string(kLineLengthMax + 1, 'Z') + "\n", false,
       "inform Zandel file line 1 is too long, aborted"},
      {"/dev/null", "", false, "inform \"/dev/null\" is not a regular file"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Empty contents means the file is not created.
    if (!c.contents.empty()) WriteFile(c.name, c.contents);
    DrawingWindowStruct d;
    d.file_name = c.name;
    FakeUser user;
    EXPECT_EQ(ReadDrawingFile(d, user.Queries(), {}), c.ok) << c.name;
    EXPECT_EQ(user.log, std::vector<std::string>{c.message}) << c.name;
  }
}

// A layer section without its end line is reported with its line, and the
// record after it is read as a record; a FIFO is refused, not waited on.
TEST(DrawingRead, UnendedLayerSectionIsReportedAndItsRecordsKept) {
  TempDir dir;
  WriteFile("d.zdl", "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\nZANLAYER 0 0\n    Wire   15  2  0\nC 0 1 1\n");
  DrawingWindowStruct d;
  d.file_name = "d.zdl";
  FakeUser user;
  ASSERT_TRUE(ReadDrawingFile(d, user.Queries(), {}));
  EXPECT_EQ(user.log, std::vector<std::string>{"inform Layer section at line 3 of \"d.zdl\" has no end line; the "
                                               "records after it are kept"});
  ASSERT_NE(d.objects, nullptr);
  EXPECT_EQ(d.objects->kind, kKindConnection);

  // Opening a FIFO for reading blocks until a writer appears, so the read must refuse it by its
  // type.
  ASSERT_EQ(::mkfifo("pipe.zdl", 0600), 0);
  DrawingWindowStruct p;
  p.file_name = "pipe.zdl";
  FakeUser refused;
  EXPECT_FALSE(ReadDrawingFile(p, refused.Queries(), {}));
  EXPECT_EQ(refused.log, std::vector<std::string>{"inform \"pipe.zdl\" is not a regular file"});
}

TEST(DrawingRead, OlderVersionIsConvertedFirst) {
  TempDir dir;
  WriteFile("old.zdl", "Zandel ZANDEL PROGRAM Version 2.3\nold format\n");
  DrawingWindowStruct d;
  d.file_name = "old.zdl";
  FakeUser user;
  DrawingReadHooks hooks;
  std::vector<std::string> converted;
  // The hook rewrites the file in the current format. The read then goes on with the rewritten
  // file, and the status is shown and removed around the conversion.
  hooks.convert = [&](const std::string& name) {
    converted.push_back(name);
    WriteFile(name, kEmptyDrawing + "C 0 3 3\n");
    return true;
  };
  ASSERT_TRUE(ReadDrawingFile(d, user.Queries(), hooks));
  EXPECT_EQ(converted, std::vector<std::string>{"old.zdl"});
  EXPECT_EQ(user.log, (std::vector<std::string>{"status Old version database, 2.3 Converting........  ",
                                                "status removed"}));
  EXPECT_EQ(CountStructs(d.objects), 1);

  // A converter that leaves the file unreadable.
  WriteFile("old.zdl", "Zandel ZANDEL PROGRAM Version 1.0\n");
  DrawingWindowStruct d2;
  d2.file_name = "old.zdl";
  FakeUser user2;
  // This conversion leaves no valid header: the NOT Zandel message comes before the status is
  // removed, and the read fails.
  hooks.convert = [](const std::string& name) {
    WriteFile(name, "garbage\n");
    return true;
  };
  EXPECT_FALSE(ReadDrawingFile(d2, user2.Queries(), hooks));
  EXPECT_EQ(user2.log, (std::vector<std::string>{"status Old version database, 1.0 Converting........  ",
                                                 "inform \"old.zdl\" is NOT Zandel file", "status removed"}));
}

TEST(DrawingRead, CurrentFileWrittenOnDosIsNotConverted) {
  TempDir dir;
  // With the \r kept, the 33-character header would grow to 34, which the version table treats as
  // older, so the converter must not run.
  WriteFile("dos.zdl", "Zandel ZANDEL PROGRAM Version 2.4\r\nLIBS:ttl\r\nZANLAYER 12  0\r\nZANLAYER END\r\n"
                           "T 10 1 2 0\r\nhello\r\n");
  DrawingWindowStruct d;
  d.file_name = "dos.zdl";
  FakeUser user;
  DrawingReadHooks hooks;
  int conversions = 0;
  // Returns true whenever it is called, so a call would show only in the count.
  hooks.convert = [&](const std::string&) { return ++conversions > 0; };
  std::string libs;
  hooks.load_libraries = [&](std::string_view l) { libs = std::string(l); };
  ASSERT_TRUE(ReadDrawingFile(d, user.Queries(), hooks));
  EXPECT_EQ(conversions, 0);
  EXPECT_TRUE(user.log.empty());
  EXPECT_EQ(libs, "ttl");
  ASSERT_EQ(CountStructs(d.objects), 1);
  EXPECT_EQ(static_cast<DrawTextStruct*>(d.objects)->text, "hello");
}

TEST(DrawingRead, WithoutTheConverterAnOlderFileIsReadAsItStands) {
  TempDir dir;
  // PATH holds no converter. The 2.3 file, already in the current format, is read as it stands;
  // the 1.0 file lacks its LIBS: line and fails.
  PathOverride path(dir.path() + "/nothing");
  struct Case {
    std::string contents;
    bool ok;
    int objects;
    std::string last_log;
  } cases[] = {
      {"Zandel ZANDEL PROGRAM Version 2.3\nLIBS:\nZANLAYER 12 0\nZANLAYER END\nC 0 1 1\n", true, 1,
       "status removed"},
      {"Zandel ZANDEL PROGRAM Version 1.0\nC 0 1 1\n", false, 0, "inform \"old.zdl\" is NOT Zandel file"},
  };
  for (const Case& c : cases) {
    WriteFile("old.zdl", c.contents);
    DrawingWindowStruct d;
    d.file_name = "old.zdl";
    FakeUser user;
    EXPECT_EQ(ReadDrawingFile(d, user.Queries(), {}), c.ok) << c.contents;
    EXPECT_EQ(CountStructs(d.objects), c.objects) << c.contents;
    EXPECT_EQ(user.log.back(), c.last_log) << c.contents;
  }
}

TEST(DrawingRead, ConverterGetsTheFileNameAsOneArgument) {
  TempDir dir;
  fs::create_directory("bin");
  // A stand-in converter that records its arguments, one per line.
  WriteFile("bin/conv", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> \"${0%/*}/args\"; done\n");
  fs::permissions("bin/conv", fs::perms::owner_all);
  // The name holds blanks, a semicolon and a command substitution. It must reach the script as a
  // single argument, and no shell may act on it, so neither pwned file appears.
  std::string hostile = "a b;touch pwned $(touch pwned2).zdl";
  {
    PathOverride path(dir.path() + "/bin");
    EXPECT_TRUE(RunDrawingConverter(hostile));
  }
  EXPECT_EQ(ReadFile("bin/args"), hostile + "\n");
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists("pwned2"));

  PathOverride path(dir.path() + "/nothing");
  // With no converter on PATH the call returns false.
  EXPECT_FALSE(RunDrawingConverter("x.zdl"));  // no converter: nothing runs
}

TEST(DrawingModel, ClearDrawingAsksFirst) {
  DrawingWindowStruct d;
  AddDot(d, 1);
  std::string asked;
  // The question must be asked first, and a no leaves the objects in place.
  EXPECT_FALSE(ClearDrawing(d, [&](const std::string& q) {
    asked = q;
    return false;
  }));
  EXPECT_EQ(asked, "Clear old data?");
  EXPECT_EQ(CountStructs(d.objects), 1);
  EXPECT_TRUE(ClearDrawing(d, [](const std::string&) { return true; }));
  EXPECT_EQ(d.objects, nullptr);
}

TEST(DrawingModel, NewRecordDefaults) {
  DrawingWindowStruct d;
  // A new window record has no window, a 1000 by 640 sheet, no modification and layers up to 12. A
  // new text has size 1, which matches the four-field text record.
  EXPECT_EQ(d.window, -1);
  EXPECT_EQ(d.sheet_width, 1000);
  EXPECT_EQ(d.sheet_height, 640);
  EXPECT_EQ(d.modified, 0);
  EXPECT_EQ(d.layers.last_layer, 12);
  DrawTextStruct t;
  EXPECT_EQ(t.size, 1);
}

}  // namespace
