// Creating a library: the header, and the overwrite question.
#include <gtest/gtest.h>
#include <pty.h>
#include <poll.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "shelf_harness.h"

namespace {

// The header of a new library, byte for byte.
const std::string kHeader =
    "ZANDEL-LIB Version 1\n"
    "#\n"
    "#\n"
    "# Created by Zanshelf\n"
    "#\n"
    "#\n"
    "#\n"
    "\n"
    "# Standard Layer Descriptions Follow\n"
    "#\n"
    "#\n"
    "#\t0) Wire\t\tWire Layer\n"
    "#\t1) Bus\t\tBus Layer\n"
    "#\t2) Gate\t\tGate Outline Layer\n"
    "#\t3) IEEE\t\tIEEE Outline Layer\n"
    "#\t4) PinFun\tin function Layer\n"
    "#\t5) PinNum\tPin Number Layer\n"
    "#\t6) PinNam\tPin Name Layer\n"
    "#\t7) RefDes\tReference Designator Layer\n"
    "#\t8) Attr\t\tAttribute Layer\n"
    "#\t9) Device\tDevice Name Layer\n"
    "#\t10) Notes\tUser Notes Layer\n"
    "#\t11) NetNam\tNetwork Name Layer\n"
    "#\t12) Pin\t\tDevice Pin Layer\n"
    "#\n"
    "#\n"
    "#\n";

const std::string kQuestion = "File Exist's, Overwrite (Y/N)? ";

TEST(ZanshelfCreate, NewLibraryHoldsExactlyTheHeader) {
  ShelfDir dir;
  ShelfRun run = dir.Run({"-c", "parts"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kBannerLine);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.Read("parts.lib"), kHeader);
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"parts.lib"});
}

// One byte of standard input answers; only y or Y replaces the library.
TEST(ZanshelfCreate, OverwriteQuestionTakesOneKey) {
  struct Case {
    std::string input;
    bool replaced;
  };
  const std::vector<Case> cases = {
      {"y", true}, {"Y", true}, {"yes\n", true}, {"n", false},
      {"N", false}, {"\n", false}, {"", false}, {" y", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("input '" + c.input + "'");
    ShelfDir dir;
    dir.Write("parts.lib", SampleLibrary());
    ShelfRunOptions options;
    options.input = c.input;
    ShelfRun run = dir.Run({"-c", "parts"}, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kBannerLine + kQuestion);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.Read("parts.lib"), c.replaced ? kHeader : SampleLibrary());
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"parts.lib"});
  }
}

// A library that exists is never replaced unasked, even one that cannot be read.
TEST(ZanshelfCreate, OverwriteQuestionIsAskedForAnUnreadableLibrary) {
  ShelfDir dir;
  dir.Write("parts.lib", SampleLibrary());
  dir.Chmod("parts.lib", 0);
  ShelfRunOptions options;
  options.unprivileged = true;
  options.input = "n";
  ShelfRun run = dir.Run({"-c", "parts"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kBannerLine + kQuestion);
  dir.Chmod("parts.lib", 0644);
  EXPECT_EQ(dir.Read("parts.lib"), SampleLibrary());
}

// A library that differs only in case is the same library; it is asked about
// and replaced, not joined by a second file.
TEST(ZanshelfCreate, ExistingLibraryIsFoundWithoutRegardToCase) {
  ShelfDir dir;
  dir.Write("PARTS.LIB", SampleLibrary());
  ShelfRunOptions options;
  options.input = "y";
  ShelfRun run = dir.Run({"-c", "parts"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kBannerLine + kQuestion);
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"PARTS.LIB"});
  EXPECT_EQ(dir.Read("PARTS.LIB"), kHeader);
}

// Reads what the program writes to the terminal until `expected` has come or
// the program has closed it.
std::string ReadTerminal(int master, const std::string& expected) {
  std::string seen;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (seen.find(expected) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char buffer[256];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
  }
  return seen;
}

// On a terminal the answer is one keystroke: no Enter is needed, and the key
// does not appear on the screen.
TEST(ZanshelfCreate, OverwriteQuestionOnTerminalReadsOneKeyWithoutEcho) {
  ShelfDir dir;
  dir.Write("parts.lib", SampleLibrary());
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir.work().c_str()) != 0) _exit(121);
    execl(ZANSHELF_BIN, ZANSHELF_BIN, "-c", "parts", static_cast<char*>(nullptr));
    _exit(124);
  }
  std::string before = ReadTerminal(master, kQuestion);
  ASSERT_NE(before.find(kQuestion), std::string::npos) << before;
  ASSERT_EQ(write(master, "Y", 1), 1);
  // The program ends without an Enter; the terminal then shows only the
  // line end that follows the question.
  std::string after = ReadTerminal(master, "\n");
  int status = 0;
  pid_t ended = 0;
  for (int tries = 0; tries < 100 && ended == 0; ++tries) {
    ended = waitpid(pid, &status, WNOHANG);
    if (ended == 0) usleep(100000);
  }
  if (ended == 0) {
    // Still waiting for a line: the key was not read on its own.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(master);
  ASSERT_EQ(ended, pid) << "zanshelf did not end after one key";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(after, "\r\n");
  EXPECT_EQ(dir.Read("parts.lib"), kHeader);
}

}  // namespace
