// Files written whole or not at all.
#include "schematic/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tests/common/temp_dir.h"

namespace {

std::vector<std::string> DirectoryNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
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

}  // namespace
