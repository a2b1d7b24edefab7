// The real zannet binary: its command line and exit statuses, where the
// snap step comes from, and where the net list goes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/ending_signals_default.h"
#include "tests/common/run_program.h"
#include "tests/common/temp_dir.h"
#include "tests/common/unprivileged.h"

namespace {

namespace fs = std::filesystem;

const std::string kUsage =
    "Usage: zannet [-g SnapStep] [-o OutFile] [-f zandel|spice|kicad|bom] [--check [--severity error|warning|all] "
    "[--strict] [--format text|json]] [--annotate|--annotate-all|--identify] [--flat] [-z] [--] ZandelFile.ZDL | "
    "--diff Old.ZDL New.ZDL\n";

const char* const kLibrary =
    "ZANDEL-LIB Version 1\n"
    "DEF RES R 2 0 1 0\nPINS\n~\n~\nENDPINS\nDRAW\nS 2 -2 -5 2 5\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n";

const std::string kHead = "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:test\nZANLAYER 0 0\nZANLAYER END\n";

// Two resistors whose top pins are wired to two wires that cross at
// (200, -300), with a dot 20 units to the right of the crossing: one net
// when the snap step is above 20, two otherwise.
const std::string kCrossing =
    kHead +
    "L RES R1 H H 0 0 0 0\n\t1 0 0 -32 -144 32 144\n\t1 0 0 -1\n"
    "L RES R2 H H 0 0 0 0\n\t1 400 0 368 -144 432 144\n\t1 0 0 -1\n"
    "P L 0 3\n\t0 -144\n\t0 -300\n\t400 -300\n"
    "P L 0 4\n\t200 -400\n\t200 -200\n\t400 -200\n\t400 -144\n"
    "C 0 220 -300\n";
const std::string kApart =
    "\nConnection:\tN000001\n\tRES R1  (Pin 1)\nEnd Connection.\n"
    "\nConnection:\tN000002\n\tRES R2  (Pin 1)\nEnd Connection.\n";
const std::string kJoined = "\nConnection:\tN000001\n\tRES R1  (Pin 1)\n\tRES R2  (Pin 1)\nEnd Connection.\n";

// Runs zannet in the current directory with only /bin and /usr/bin on PATH
// (so that no Zandel.cfg of the build is found) and ZDLLIB unset.
ProgramRun Zannet(const std::vector<std::string>& args, const std::string& stdout_path = "",
                  const std::function<void()>& prepare = {}, const std::string& program = ZANNET_BIN) {
  ProgramRunOptions options;
  options.stdout_path = stdout_path;
  options.env = std::vector<std::string>{"PATH=/usr/bin:/bin"};
  options.prepare = prepare;
  return RunProgramIn(fs::current_path(), program, args, options);
}

void WriteCrossing() {
  WriteFile("test.lib", kLibrary);
  WriteFile("cross.ZDL", kCrossing);
}

TEST(Zannet, ErrorsAndTheirStatuses) {
  const struct {
    std::vector<std::string> args;
    std::string drawing;  // written as d.ZDL when not empty
    std::string err;
    int status;
  } cases[] = {
      {{}, "", kUsage + "ZANDEL: No ZDL file specified.\n", 70},
      {{"-g"}, "", kUsage + "ZANDEL: Option -g needs a value.\n", 70},
      {{"-g", "x16", "d"}, kHead, kUsage + "ZANDEL: Bad snap step \"x16\".\n", 70},
      {{"-g", "-4", "d"}, kHead, kUsage + "ZANDEL: Bad snap step \"-4\".\n", 70},
      {{"-x", "d"}, kHead, kUsage + "ZANDEL: Unknown option \"-x\".\n", 70},
      {{"-f", "d"}, kHead, kUsage + "ZANDEL: Unknown format \"d\".\n", 70},
      {{"-f", "SPICE", "d"}, kHead, kUsage + "ZANDEL: Unknown format \"SPICE\".\n", 70},
      {{"d", "-f"}, kHead, kUsage + "ZANDEL: Option -f needs a value.\n", 70},
      {{"d", "e"}, kHead, kUsage + "ZANDEL: Only one ZDL file at a time.\n", 70},
      {{"missing"}, "", kUsage + "ZANDEL: Failed to open ZDL file\n", 70},
      {{"d"}, "not a drawing\n", "ZANDEL: Given file is NOT Zandel file\n", 70},
      {{"d"}, kHead + "P L 0 2\n\t1 x\n", "ZANDEL: Zandel file polyline struct error at line 6, aborted\n", 70},
      {{"d"}, kHead + "L NOSUCH U1 H H 0 0 0 0\n\t1 0 0 0 0 0 0\n\t1 0 0 -1\n",
       "ZANDEL: Failed to find part \"NOSUCH\" in library\n", 70},
      {{"d"}, "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:nowhere\nZANLAYER 0 0\nZANLAYER END\n",
       "ZANDEL: Libraries not found in search path, and ZDLLIB not set\n", 1},
      {{"-o", "nosuchdir/d.NET", "d"}, kHead, "ZANDEL: Failed to open file nosuchdir/d.NET\n", 70},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteFile("test.lib", kLibrary);
    if (!c.drawing.empty()) WriteFile("d.ZDL", c.drawing);
    const ProgramRun run = Zannet(c.args);
    EXPECT_EQ(run.status, c.status) << c.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "") << c.err;
  }
}

TEST(Zannet, UsageAndBanner) {
  TempDir dir;
  const ProgramRun run = Zannet({"-z", "d"});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err.substr(0, kUsage.size() + 9), kUsage + "Zannet - ");
}

TEST(Zannet, SnapStepFromTheCommandLineElseZandelCfgElse16) {
  const struct {
    std::vector<std::string> args;
    const char* config;  // Zandel.cfg, or null for none
    std::string expected;
  } cases[] = {
      {{"cross"}, nullptr, kApart},
      {{"-g", "24", "cross"}, nullptr, kJoined},
      {{"cross.ZDL"}, "Mouse TRUE\nSnapDistance 24 ; a coarse grid\nHVLines FALSE\n", kJoined},
      {{"-g", "16", "cross"}, "SnapDistance 24\n", kApart},
      {{"-g", "0", "cross"}, "SnapDistance 24\n", kApart},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteCrossing();
    if (c.config) WriteFile("Zandel.cfg", c.config);
    const ProgramRun run = Zannet(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, c.expected) << (c.config ? c.config : "no Zandel.cfg");
  }
}

// A drawing opened from another directory finds the library kept beside
// it, as the other output programs' drawings do.
TEST(Zannet, LibrariesBesideTheDrawingAreFound) {
  TempDir dir;
  fs::create_directory("sheets");
  WriteFile("sheets/test.lib", kLibrary);
  WriteFile("sheets/cross.ZDL", kCrossing);
  const ProgramRun run = Zannet({"-g", "24", "sheets/cross"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kJoined);
}

TEST(Zannet, ZandelCfgLibrariesAreLoadedAndItsErrorsStopTheRun) {
  TempDir dir;
  WriteCrossing();
  // The drawing names no library: the one of Zandel.cfg defines its parts.
  std::string drawing = kCrossing;
  drawing.replace(drawing.find("LIBS:test"), 9, "LIBS:");
  WriteFile("cross.ZDL", drawing);
  WriteFile("Zandel.cfg", "Libraries \"test\"\n");
  ProgramRun run = Zannet({"-g", "24", "cross"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kJoined);

  WriteFile("Zandel.cfg", "; settings\nSnapDistance many\n");
  run = Zannet({"cross"});
  EXPECT_EQ(run.status, 99);
  EXPECT_EQ(run.err, "Config. file error [" + fs::current_path().string() + "/Zandel.cfg line 2]: Integer type expected.\n");
}

// Zandel.cfg read as the editor reads it: a line over the cap ends the run
// instead of ending the file, and a snap step outside 1..1024 is refused
// instead of wrapping at 16 bits (65552 would be 16).
TEST(Zannet, ZandelCfgErrorsAreTheEditors) {
  const std::string long_line = "Mouse \"" + std::string(1024 * 1024 + 10, 'x') + "\"\n";
  const struct {
    std::string config;
    std::string message;
  } cases[] = {
      {"SnapDistance 24\n" + long_line + "SnapDistance 0\n", "line 2]: Line too long.\n"},
      {"SnapDistance 0\n", "line 1]: Integer from 1 to 1024 expected.\n"},
      {"; coarse\nSnapDistance 1025\n", "line 2]: Integer from 1 to 1024 expected.\n"},
      {"SnapDistance 65552\n", "line 1]: Integer from 1 to 1024 expected.\n"},
      {"SnapDistance -16\n", "line 1]: Integer from 1 to 1024 expected.\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteCrossing();
    WriteFile("Zandel.cfg", c.config);
    const ProgramRun run = Zannet({"cross"});
    EXPECT_EQ(run.status, 99) << c.message;
    EXPECT_EQ(run.err, "Config. file error [" + fs::current_path().string() + "/Zandel.cfg " + c.message);
    EXPECT_EQ(run.out, "");
  }
  // The ends of the range are taken.
  for (const char* config : {"SnapDistance 1\n", "SnapDistance 1024\n"}) {
    TempDir dir;
    WriteCrossing();
    WriteFile("Zandel.cfg", config);
    const ProgramRun run = Zannet({"cross"});
    EXPECT_EQ(run.status, 0) << config << run.err;
    EXPECT_EQ(run.out, std::string(config) == "SnapDistance 1\n" ? kApart : kJoined);
  }
}

// A Zandel.cfg that cannot be read (a FIFO, a device through a link) is
// skipped with the editor's warning, and the defaults stay; it is never
// waited on.
TEST(Zannet, ZandelCfgThatIsNoRegularFileIsSkippedWithAWarning) {
  for (const bool fifo : {true, false}) {
    TempDir dir;
    WriteCrossing();
    if (fifo) ASSERT_EQ(mkfifo("Zandel.cfg", 0600), 0);
    else fs::create_symlink("/dev/zero", "Zandel.cfg");
    const ProgramRun run = Zannet({"cross"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "Warning: Config. file " + fs::current_path().string() +
                           "/Zandel.cfg not read: not a regular file.\n");
    EXPECT_EQ(run.out, kApart);
  }
}

// A drawing that is no regular file is no mistake of the command line:
// the message comes alone, without the usage, as every other message about
// the drawing's contents does.
TEST(Zannet, ADrawingThatIsNoRegularFileGetsItsMessageWithoutTheUsage) {
  TempDir dir;
  WriteCrossing();
  ASSERT_EQ(mkfifo("pipe.ZDL", 0600), 0);
  for (const char* name : {"pipe.ZDL", "pipe"}) {
    const ProgramRun run = Zannet({name});
    EXPECT_EQ(run.status, 70);
    EXPECT_EQ(run.err, "ZANDEL: \"pipe.ZDL\" is not a regular file\n") << name;
  }
  const ProgramRun run = Zannet({"/dev/zero"});
  EXPECT_EQ(run.err, "ZANDEL: \"/dev/zero\" is not a regular file\n");
}

// "--" ends the options: a drawing whose name begins with "-" can be named.
TEST(Zannet, DoubleDashEndsTheOptions) {
  const struct {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{"--", "-cross"}, kApart},
      {{"-g", "24", "--", "-cross.ZDL"}, kJoined},
      {{"--", "-g"}, ""},  // a file named -g, which does not exist
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteCrossing();
    fs::rename("cross.ZDL", "-cross.ZDL");
    const ProgramRun run = Zannet(c.args);
    if (c.expected.empty()) {
      EXPECT_EQ(run.status, 70);
      EXPECT_EQ(run.err, kUsage + "ZANDEL: Failed to open ZDL file\n");
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.expected);
  }
  TempDir dir;
  WriteCrossing();
  const ProgramRun twice = Zannet({"--", "cross", "-x"});
  EXPECT_EQ(twice.status, 70);
  EXPECT_EQ(twice.err, kUsage + "ZANDEL: Only one ZDL file at a time.\n");
}

TEST(Zannet, OutputFileIsWrittenWholeOrNotAtAll) {
  TempDir dir;
  WriteCrossing();
  ProgramRun run = Zannet({"-o", "cross.NET", "cross"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile("cross.NET"), kApart);

  // A file size limit below the net list stands in for a full disk.
  WriteFile("cross.NET", "old\n");
  run = Zannet({"-o", "cross.NET", "cross"}, "", [] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{80, 80};  // more than the message, less than the list
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(run.status, 70);
  EXPECT_EQ(run.err, "ZANDEL: Failed to write cross.NET: File too large\n");
  EXPECT_EQ(ReadFile("cross.NET"), "old\n");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".stderr", ".stdout", "cross.NET", "cross.ZDL", "test.lib"}));

  // A part missing after the output file was opened leaves no file either.
  WriteFile("d.ZDL", kHead + "L NOSUCH U1 H H 0 0 0 0\n\t1 0 0 0 0 0 0\n\t1 0 0 -1\n");
  run = Zannet({"-o", "d.NET", "d"});
  EXPECT_EQ(run.status, 70);
  EXPECT_FALSE(fs::exists("d.NET"));
  names.clear();
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  EXPECT_EQ(names.size(), 6u);
}

// The net list, in any format, never takes the place of the drawing it is
// read from, however the output names it; a name in another case is
// another file on a file system that tells case apart, and is written.
TEST(Zannet, TheDrawingItselfIsNeverTheOutput) {
  TempDir dir;
  WriteCrossing();
  fs::create_directory("sub");
  fs::create_symlink("cross.ZDL", "link.ZDL");
  fs::create_hard_link("cross.ZDL", "hard.ZDL");
  const std::string absolute = fs::current_path().string() + "/cross.ZDL";
  const struct {
    std::string output, drawing;
  } spellings[] = {
      {"cross.ZDL", "cross.ZDL"}, {"./cross.ZDL", "cross"},      {absolute, "cross"},
      {"sub/../cross.ZDL", "cross"}, {"link.ZDL", "cross.ZDL"}, {"hard.ZDL", "./cross"},
      {"cross.ZDL", "link.ZDL"},
  };
  for (const auto& s : spellings) {
    for (const char* format : {"zandel", "spice", "kicad", "bom"}) {
      SCOPED_TRACE(s.output + " " + s.drawing + " -f " + format);
      const ProgramRun run = Zannet({"-f", format, "-o", s.output, s.drawing});
      EXPECT_EQ(run.status, 70);
      EXPECT_EQ(run.err, "ZANDEL: \"" + s.output + "\" is the drawing itself; the net list goes to another file\n");
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(ReadFile("cross.ZDL"), kCrossing);
      EXPECT_TRUE(fs::is_symlink("link.ZDL"));
    }
  }
  // With --check the findings are not printed either: nothing ran.
  ProgramRun run = Zannet({"--check", "-o", "cross.ZDL", "cross"});
  EXPECT_EQ(run.status, 70);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile("cross.ZDL"), kCrossing);

  run = Zannet({"-o", "CROSS.ZDL", "cross.ZDL"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile("CROSS.ZDL"), kApart);
  EXPECT_EQ(ReadFile("cross.ZDL"), kCrossing);
}

TEST(Zannet, FullStandardOutputIsAnError) {
  TempDir dir;
  WriteCrossing();
  const ProgramRun run = Zannet({"cross"}, "/dev/full");
  EXPECT_EQ(run.status, 70);
  EXPECT_EQ(run.err, "ZANDEL: Failed to write the net list: No space left on device\n");
}

// Runs zannet with its standard output a pipe; what came through it.
ProgramRun ZannetIntoPipe(const std::vector<std::string>& args) {
  int through[2];
  if (pipe(through) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(30);  // never left hanging
    dup2(through[1], STDOUT_FILENO);
    close(through[0]);
    close(through[1]);
    const int err = open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(ZANNET_BIN)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    char path[] = "PATH=/usr/bin:/bin";
    char* env[] = {path, nullptr};
    execve(ZANNET_BIN, argv.data(), env);
    _exit(122);
  }
  close(through[1]);
  ProgramRun run;
  char buffer[4096];
  for (ssize_t n; (n = read(through[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, static_cast<size_t>(n));
  close(through[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadFile(".stderr");
  return run;
}

// An output that is not a regular file is written as it is: standard
// output named by its link, a FIFO that a reader waits on.  Neither is
// replaced by a file.
TEST(Zannet, OutputThatIsNotARegularFileIsWrittenDirectly) {
  TempDir dir;
  WriteCrossing();
  ProgramRun run;
  for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/thread-self/fd/1"}) {
    SCOPED_TRACE(name);
    run = ZannetIntoPipe({"-o", name, "cross"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kApart);
  }
  EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
  // Closed, it takes nothing, by whichever name of the kernel's it is reached.
  ProgramRunOptions closed;
  closed.env = std::vector<std::string>{"PATH=/usr/bin:/bin"};
  closed.close_stdout = true;
  fs::create_symlink("../../dev/fd/1", "relative-out");
  fs::create_symlink("/proc/thread-self/fd/1", "thread-out");
  for (const char* name :
       {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", "/proc/thread-self/fd/1", "relative-out", "thread-out"}) {
    SCOPED_TRACE(name);
    run = RunProgramIn(fs::current_path(), ZANNET_BIN, {"-o", name, "cross"}, closed);
    EXPECT_EQ(run.status, 70);
    EXPECT_EQ(run.err, std::string("ZANDEL: Failed to open file ") + name + "\n");
  }

  ASSERT_EQ(mkfifo("cross.NET", 0600), 0);
  std::string read_back;
  std::thread reader([&read_back] { read_back = ReadFile("cross.NET"); });
  run = Zannet({"-o", "cross.NET", "cross"}, "", [] { alarm(30); });
  // A reader still waiting (the run never opened the FIFO) is let go.
  const int writer = open("cross.NET", O_WRONLY | O_NONBLOCK);
  if (writer >= 0) close(writer);
  reader.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_back, kApart);
  struct stat st;
  ASSERT_EQ(lstat("cross.NET", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The output file as a plain open for writing would have it, for the user
// zannet runs as: a read-only file is refused, a file in a directory the
// user may not write, or another user's in a sticky directory, is written
// in place, a link is followed and kept.
TEST(Zannet, OutputFilesAsAPlainOpenSeesThem) {
  TempDir dir;
  WriteCrossing();
  WriteFile("read-only.NET", "old\n");
  chmod("read-only.NET", 0444);
  fs::create_directory("locked");
  WriteFile("locked/in.NET", "old\n");
  chmod("locked/in.NET", 0666);
  chmod("locked", 0555);
  fs::create_directory("real");
  WriteFile("real/target.NET", "old\n");
  fs::create_symlink("real/target.NET", "link.NET");
  const std::string zannet = ProgramForUnprivileged(ZANNET_BIN, dir.path());
  ShareWithUnprivileged(dir.path());
  ProgramRun run = Zannet({"-o", "read-only.NET", "cross"}, "", BecomeUnprivileged, zannet);
  EXPECT_EQ(run.status, 70);
  EXPECT_EQ(run.err, "ZANDEL: Failed to open file read-only.NET\n");
  EXPECT_EQ(ReadFile("read-only.NET"), "old\n");

  run = Zannet({"-o", "locked/in.NET", "cross"}, "", BecomeUnprivileged, zannet);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile("locked/in.NET"), kApart);

  run = Zannet({"-o", "link.NET", "cross"}, "", BecomeUnprivileged, zannet);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink("link.NET"));
  EXPECT_EQ(ReadFile("real/target.NET"), kApart);

  // Another user's file that anyone may write, in a sticky directory (as
  // /tmp) that is not the user's either (made after the hand-over, the
  // tests' own): written over in place.
  fs::create_directory("sticky");
  WriteFile("sticky/theirs.NET", "old\n");
  chmod("sticky", 01777);
  chmod("sticky/theirs.NET", 0666);
  run = Zannet({"-o", "sticky/theirs.NET", "cross"}, "", BecomeUnprivileged, zannet);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile("sticky/theirs.NET"), kApart);
  chmod("locked", 0755);
  for (const char* where : {".", "locked", "real", "sticky"})
    for (const auto& e : fs::directory_iterator(where))
      EXPECT_NE(e.path().filename().string().rfind(".zdl-", 0), 0u) << e.path();
}

// A drawing of 100,000 wires, each pair joined: zannet takes a while.
void WriteManyWires() {
  std::string text = kHead;
  for (int i = 0; i < 100000; ++i) {
    const std::string x = std::to_string(i % 4000), y = std::to_string(i / 4000 * 16);
    text += "P L 0 2\n\t" + x + " " + y + "\n\t" + x + " " + y + "\n";
  }
  WriteFile("many.ZDL", text);
}

std::vector<std::string> TemporaryFiles() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().filename().string().rfind(".zdl-", 0) == 0) names.push_back(e.path().filename().string());
  return names;
}

// Starts zannet writing many.NET and sends `signal` once its temporary
// file is there; the end as the shell sees it.
int InterruptZannet(int signal) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    DefaultEndingSignals();
    alarm(60);
    char path[] = "PATH=/usr/bin:/bin";
    char* env[] = {path, nullptr};
    char* argv[] = {const_cast<char*>(ZANNET_BIN), const_cast<char*>("-o"), const_cast<char*>("many.NET"),
                    const_cast<char*>("many"), nullptr};
    execve(ZANNET_BIN, argv, env);
    _exit(122);
  }
  bool sent = false;
  for (int i = 0; i < 30000 && !sent; ++i) {
    if (!TemporaryFiles().empty()) {
      kill(pid, signal);
      sent = true;
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(sent) << "the run was over before it could be interrupted";
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ended by SIGTERM, SIGINT or SIGHUP while it writes its output file,
// zannet removes its temporary file and ends by that signal; one that a
// run killed outright left is removed by the next run that writes there.
TEST(Zannet, AnInterruptedRunLeavesNoTemporaryFile) {
  TempDir dir;
  WriteCrossing();
  WriteManyWires();
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    EXPECT_EQ(InterruptZannet(signal), 128 + signal);
    EXPECT_TRUE(TemporaryFiles().empty());
    EXPECT_FALSE(fs::exists("many.NET"));
  }
  EXPECT_EQ(InterruptZannet(SIGKILL), 128 + SIGKILL);
  EXPECT_EQ(TemporaryFiles().size(), 1u);
  const ProgramRun run = Zannet({"-o", "many.NET", "cross"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile("many.NET"), kApart);
  EXPECT_TRUE(TemporaryFiles().empty());
}

}  // namespace
