// Files written whole or not at all.
#include "schematic/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/common/ending_signals_default.h"
#include "tests/common/temp_dir.h"
#include "tests/common/unprivileged.h"

namespace {

// The children that ending signals are sent to are forked from this test
// program and keep the handlers it installed with its first file: so the
// signals are at their defaults here from the start.
[[maybe_unused]] const bool kEndingSignalsAtDefault = (DefaultEndingSignals(), true);

std::vector<std::string> DirectoryNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Mode bits as they are written ("0644").
std::string Octal(mode_t mode) {
  char text[16];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
  return text;
}

// The permission bits of `path`; "" when it is missing.
std::string ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? Octal(st.st_mode & 07777) : "";
}

TEST(AtomicFile, ReplacesTheTargetWholeAndLeavesNothingElse) {
  TempDir dir;
  WriteFile("out.NET", "old contents\n");
  AtomicFile file;
  ASSERT_TRUE(file.Open("out.NET"));
  EXPECT_EQ(ReadFile("out.NET"), "old contents\n");  // untouched until the commit
  std::string error;
  ASSERT_TRUE(file.Commit("new\ncontents\n", &error)) << error;
  EXPECT_EQ(ReadFile("out.NET"), "new\ncontents\n");
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"out.NET"});
}

TEST(AtomicFile, OpenFailsForAMissingDirectoryOrADirectory) {
  TempDir dir;
  std::filesystem::create_directory("sub");
  AtomicFile file;
  EXPECT_FALSE(file.Open("nosuchdir/out.NET"));
  EXPECT_FALSE(file.Open("sub"));
  EXPECT_FALSE(file.Open(""));
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"sub"});
}

TEST(AtomicFile, AnUncommittedFileLeavesNoTrace) {
  TempDir dir;
  {
    AtomicFile file;
    ASSERT_TRUE(file.Open("out.NET"));
  }
  EXPECT_TRUE(DirectoryNames().empty());
}

// A file size limit stands in for a full disk: writes past it fail.
TEST(AtomicFile, AFullDiskSaysSoAndKeepsTheOldFile) {
  TempDir dir;
  WriteFile("out.NET", "old\n");
  pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    AtomicFile file;
    if (!file.Open("out.NET")) _exit(2);
    std::string error;
    bool ok = file.Commit(std::string(1000, 'x'), &error);
    _exit(ok ? 3 : error == "File too large" ? 0 : 4);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile("out.NET"), "old\n");
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"out.NET"});
}

namespace fs = std::filesystem;

// Runs `body` in a child process as an ordinary user; its result becomes
// the child's exit status, which is returned (-1 when it did not exit).
int RunAsUser(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    BecomeUnprivileged();
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes `text` to `target` with one open and commit; 0 when both
// succeeded, 1 when the open failed, 2 when the commit failed.
int Save(const std::string& target, const std::string& text) {
  AtomicFile file;
  if (!file.Open(target)) return 1;
  std::string error;
  return file.Commit(text, &error) ? 0 : 2;
}

// A plain open for writing decides: a file the user may not write is
// refused, even when its directory would take the rename; a file the user
// may write in a directory the user may not write is written in place.
TEST(AtomicFile, PermissionsDecideAsForAPlainOpen) {
  TempDir dir;
  fs::create_directory("locked");
  WriteFile("read-only.NET", "old\n");
  WriteFile("locked/drawing.ZDL", "old\n");
  chmod("read-only.NET", 0444);
  chmod("locked/drawing.ZDL", 0666);
  chmod("locked", 0555);
  ShareWithUnprivileged(dir.path());
  EXPECT_EQ(RunAsUser([] { return Save("read-only.NET", "new\n"); }), 1);
  EXPECT_EQ(ReadFile("read-only.NET"), "old\n");
  EXPECT_EQ(RunAsUser([] { return Save("locked/drawing.ZDL", "new, and longer\n"); }), 0);
  EXPECT_EQ(ReadFile("locked/drawing.ZDL"), "new, and longer\n");
  EXPECT_EQ(RunAsUser([] {
              AtomicFile file;
              return file.Open("locked/drawing.ZDL") && file.way() == AtomicWriteWay::kInPlace ? 0 : 1;
            }),
            0);
  // A file that cannot be made is refused there.
  EXPECT_EQ(RunAsUser([] { return Save("locked/new.NET", "new\n"); }), 1);
  // Written over in place, a failed write puts the old contents back.
  WriteFile("locked/drawing.ZDL", "good old contents\n");
  EXPECT_EQ(RunAsUser([] {
              rlimit limit{10, 10};
              setrlimit(RLIMIT_FSIZE, &limit);
              std::signal(SIGXFSZ, SIG_IGN);
              return Save("locked/drawing.ZDL", std::string(100, 'x'));
            }),
            2);
  EXPECT_EQ(ReadFile("locked/drawing.ZDL"), "good old contents\n");
  chmod("locked", 0755);
  EXPECT_EQ(std::distance(fs::directory_iterator("locked"), fs::directory_iterator()), 1);
}

// The mode bits of a file replaced stay as they were, the set-user-ID and
// set-group-ID bits among them.
TEST(AtomicFile, TheModeOfTheFileReplacedStays) {
  for (mode_t mode : {0600, 0644, 0664, 04755, 02775, 06750}) {
    SCOPED_TRACE(Octal(mode));
    TempDir dir;
    WriteFile("out.NET", "old\n");
    ASSERT_EQ(chmod("out.NET", mode), 0);
    EXPECT_EQ(Save("out.NET", "new\n"), 0);
    EXPECT_EQ(ModeOf("out.NET"), Octal(mode));
    EXPECT_EQ(ReadFile("out.NET"), "new\n");
  }
}

// The backup of a drawing holds its contents, and so is no easier to read:
// it gets the drawing's mode, whatever the umask or an earlier backup has.
TEST(AtomicFile, TheBackupHasTheModeOfTheFileItKeeps) {
  const mode_t before = umask(022);
  for (mode_t old_backup : {mode_t{0}, mode_t{0644}, mode_t{0666}}) {
    for (mode_t mode : {0600, 0640}) {
      SCOPED_TRACE(Octal(mode) + " with old backup " + Octal(old_backup));
      TempDir dir;
      WriteFile("drawing.ZDL", "private\n");
      ASSERT_EQ(chmod("drawing.ZDL", mode), 0);
      if (old_backup != 0) {
        WriteFile("drawing.bak", "older\n");
        ASSERT_EQ(chmod("drawing.bak", old_backup), 0);
      }
      AtomicFile file;
      ASSERT_TRUE(file.Open("drawing.ZDL"));
      file.KeepBackup("drawing.bak");
      std::string error;
      ASSERT_TRUE(file.Commit("new\n", &error)) << error;
      EXPECT_EQ(ReadFile("drawing.bak"), "private\n");
      EXPECT_EQ(ModeOf("drawing.bak"), Octal(mode));
    }
  }
  umask(before);
}

// Written over in place (its directory takes no new file), the backup too
// is made no easier to read than the drawing; one that cannot be narrowed
// is left as it was.
TEST(AtomicFile, ABackupWrittenInPlaceHasTheModeOfTheFileItKeeps) {
  TempDir dir;
  fs::create_directory("locked");
  WriteFile("locked/drawing.ZDL", "private\n");
  WriteFile("locked/drawing.bak", "older\n");
  chmod("locked/drawing.ZDL", 0600);
  chmod("locked/drawing.bak", 0644);
  chmod("locked", 0555);
  ShareWithUnprivileged(dir.path());
  auto save_with_backup = [](const std::string& text) {
    return RunAsUser([&text] {
      AtomicFile file;
      if (!file.Open("locked/drawing.ZDL") || file.way() != AtomicWriteWay::kInPlace) return 1;
      file.KeepBackup("locked/drawing.bak");
      std::string error;
      return file.Commit(text, &error) ? 0 : 2;
    });
  };
  EXPECT_EQ(save_with_backup("new\n"), 0);
  EXPECT_EQ(ReadFile("locked/drawing.bak"), "private\n");
  EXPECT_EQ(ModeOf("locked/drawing.bak"), "0600");
  if (geteuid() == 0) {
    // Another user's backup that anyone may write: its mode cannot be
    // changed, and the drawing's contents do not go there.
    ASSERT_EQ(chown("locked/drawing.bak", 0, 0), 0);
    ASSERT_EQ(chmod("locked/drawing.bak", 0666), 0);
    EXPECT_EQ(save_with_backup("newer\n"), 0);
    EXPECT_EQ(ReadFile("locked/drawing.ZDL"), "newer\n");
    EXPECT_EQ(ReadFile("locked/drawing.bak"), "private\n");
  }
  chmod("locked", 0755);
}

// In a sticky directory (as /tmp) only the owner of a file or of the
// directory may rename over it: another user's file that the user may
// write is written over in place, as a plain open would write it.
TEST(AtomicFile, AnotherUsersFileInAStickyDirectoryIsWrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs files of two users";
  const struct {
    uid_t dir_owner, file_owner;
    AtomicWriteWay way;
  } cases[] = {
      {0, 0, AtomicWriteWay::kInPlace},
      {0, kNobodyId, AtomicWriteWay::kReplace},
      {kNobodyId, 0, AtomicWriteWay::kReplace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dir_owner) + " " + std::to_string(c.file_owner));
    TempDir dir;
    ShareWithUnprivileged(dir.path());
    fs::create_directory("shared");
    WriteFile("shared/drawing.ZDL", "old contents\n");
    ASSERT_EQ(chown("shared", c.dir_owner, c.dir_owner), 0);
    ASSERT_EQ(chown("shared/drawing.ZDL", c.file_owner, c.file_owner), 0);
    ASSERT_EQ(chmod("shared", 01777), 0);
    ASSERT_EQ(chmod("shared/drawing.ZDL", 0666), 0);
    EXPECT_EQ(RunAsUser([&c] {
                AtomicFile file;
                if (!file.Open("shared/drawing.ZDL")) return 1;
                if (file.way() != c.way) return 3;
                std::string error;
                return file.Commit("new\n", &error) ? 0 : 2;
              }),
              0);
    EXPECT_EQ(ReadFile("shared/drawing.ZDL"), "new\n");
    EXPECT_EQ(ModeOf("shared/drawing.ZDL"), "0666");
    EXPECT_EQ(std::distance(fs::directory_iterator("shared"), fs::directory_iterator()), 1);
  }
}

// A symbolic link is followed: the file it names is replaced, or made,
// and the link stays.
TEST(AtomicFile, ALinkIsFollowedAndKept) {
  TempDir dir;
  fs::create_directory("real");
  WriteFile("real/target.NET", "old\n");
  fs::create_symlink("real/target.NET", "link.NET");
  fs::create_symlink("link.NET", "link-to-link.NET");
  fs::create_symlink("real/missing.NET", "dangling.NET");
  EXPECT_EQ(Save("link-to-link.NET", "new\n"), 0);
  EXPECT_EQ(Save("dangling.NET", "made\n"), 0);
  EXPECT_TRUE(fs::is_symlink("link.NET"));
  EXPECT_TRUE(fs::is_symlink("link-to-link.NET"));
  EXPECT_TRUE(fs::is_symlink("dangling.NET"));
  EXPECT_EQ(ReadFile("real/target.NET"), "new\n");
  EXPECT_EQ(ReadFile("real/missing.NET"), "made\n");
  EXPECT_EQ(std::distance(fs::directory_iterator("real"), fs::directory_iterator()), 2);
}

// What is not a regular file is written as it is: a FIFO stays a FIFO and
// its reader gets the text; standard output, named by the kernel's own
// link, is written and never replaced.
TEST(AtomicFile, WhatIsNotARegularFileIsWrittenDirectly) {
  TempDir dir;
  ASSERT_EQ(mkfifo("pipe.NET", 0600), 0);
  int through[2];
  ASSERT_EQ(pipe(through), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(20);  // never left hanging
    dup2(through[1], STDOUT_FILENO);
    close(through[0]);
    AtomicFile file;
    AtomicFileOptions wait;
    wait.wait_for_reader = true;
    std::string error;
    const bool fifo = file.Open("pipe.NET", wait) && file.way() == AtomicWriteWay::kDirect &&
                      file.Commit("through the FIFO\n", &error);
    const bool out = file.Open("/dev/stdout") && file.way() == AtomicWriteWay::kDirect &&
                     file.Commit("on standard output\n", &error);
    _exit(fifo && out ? 0 : 1);
  }
  close(through[1]);
  EXPECT_EQ(ReadFile("pipe.NET"), "through the FIFO\n");
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = read(through[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  close(through[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(out, "on standard output\n");
  struct stat st;
  ASSERT_EQ(lstat("pipe.NET", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(lstat("/dev/stdout", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // Without a reader the FIFO is refused at once, unless waited on.
  EXPECT_EQ(Save("pipe.NET", "nobody reads\n"), 1);
}

std::vector<std::string> TemporaryNames() {
  std::vector<std::string> names;
  for (const std::string& name : DirectoryNames())
    if (name.rfind(".zdl-save-", 0) == 0) names.push_back(name);
  return names;
}

// A run ended by SIGTERM, SIGHUP or SIGINT while its temporary file exists
// removes it, and ends by that signal.
TEST(AtomicFile, AnEndingSignalRemovesTheTemporaryFile) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    WriteFile("out.NET", "old\n");
    const pid_t pid = fork();
    if (pid == 0) {
      AtomicFile file;
      if (!file.Open("out.NET") || TemporaryNames().size() != 1) _exit(1);
      raise(signal);
      _exit(2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"out.NET"});
    EXPECT_EQ(ReadFile("out.NET"), "old\n");
  }
}

// What SignalAtFirstWrite gives where no process may be traced.
constexpr int kUntraceable = -2;

// Runs `save` in a child traced from here, and sends `signal` the moment it
// enters its first pwrite; the child's wait status, kUntraceable, or -1
// when the child never wrote.
int SignalAtFirstWrite(const std::function<int()>& save, int signal) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(20);  // never left hanging
    BecomeUnprivileged();
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(125);  // reported as kUntraceable
    raise(SIGSTOP);
    _exit(save());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 125) return kUntraceable;
  if (!WIFSTOPPED(status)) return -1;
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  bool sent = false;
  long pass_on = 0;  // a signal of the child's own, handed on
  while (!sent && ptrace(PTRACE_SYSCALL, pid, nullptr, pass_on) == 0) {
    pass_on = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) break;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      pass_on = WSTOPSIG(status);
      continue;
    }
    __ptrace_syscall_info info{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) > 0 && info.op == PTRACE_SYSCALL_INFO_ENTRY &&
        info.entry.nr == SYS_pwrite64) {
      // Pending while the pwrite runs; it is acted on when the call returns.
      kill(pid, signal);
      ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
      sent = true;
    }
  }
  if (!sent) {
    if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    return -1;
  }
  waitpid(pid, &status, 0);
  return status;
}

// Written over in place, a file is never left half old, half new by an
// ending signal: the signal waits until the new contents are whole.
TEST(AtomicFile, AnEndingSignalInTheMiddleOfAnInPlaceWriteWaitsForIt) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    fs::create_directory("locked");
    WriteFile("locked/drawing.ZDL", "old contents, longer than the new ones\n");
    chmod("locked/drawing.ZDL", 0666);
    chmod("locked", 0555);
    ShareWithUnprivileged(dir.path());
    const int status = SignalAtFirstWrite(
        [] {
          AtomicFile file;
          if (!file.Open("locked/drawing.ZDL") || file.way() != AtomicWriteWay::kInPlace) return 1;
          std::string error;
          return file.Commit("new\n", &error) ? 0 : 2;
        },
        signal);
    if (status == kUntraceable) GTEST_SKIP() << "no process may be traced here";
    ASSERT_NE(status, -1) << "the write could not be caught";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(ReadFile("locked/drawing.ZDL"), "new\n");
    chmod("locked", 0755);
  }
}

// The temporary file of a run killed outright goes with the next write of
// the same target; one that a live run holds, or that belongs to another
// target, stays.
TEST(AtomicFile, LeftoversOfAKilledRunGoWithTheNextWrite) {
  TempDir dir;
  for (const char* target : {"out.NET", "other.NET"}) {
    const pid_t pid = fork();
    if (pid == 0) {
      AtomicFile file;
      if (!file.Open(target)) _exit(1);
      raise(SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  auto count = [](const std::string& target) {
    int n = 0;
    for (const std::string& name : TemporaryNames()) n += name.rfind(TemporaryFilePrefix(target), 0) == 0;
    return n;
  };
  ASSERT_EQ(count("out.NET"), 1);
  ASSERT_EQ(count("other.NET"), 1);
  std::string killed;
  for (const std::string& name : TemporaryNames())
    if (name.rfind(TemporaryFilePrefix("out.NET"), 0) == 0) killed = name;
  AtomicFile live;
  ASSERT_TRUE(live.Open("out.NET"));
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_EQ(count("out.NET"), 1);  // the live one
  EXPECT_EQ(Save("out.NET", "new\n"), 0);
  EXPECT_EQ(count("out.NET"), 1);
  EXPECT_EQ(count("other.NET"), 1);
  std::string error;
  EXPECT_TRUE(live.Commit("live\n", &error)) << error;
  EXPECT_EQ(ReadFile("out.NET"), "live\n");
  EXPECT_EQ(Save("other.NET", "other\n"), 0);
  EXPECT_TRUE(TemporaryNames().empty());
}

}  // namespace
