// Runs that change one library at the same time, and what a run killed in
// the middle of a rewrite leaves for the next one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "shelf_harness.h"
#include "tests/common/run_program.h"

namespace {

std::string Part(const std::string& name) { return "DEF " + name + " U 1 0 0 0\nPINS\nA\nENDPINS\nENDDEF\n"; }

// Definitions of `name` in `library` (DEF lines naming it).
int CountDefinitions(const std::string& library, const std::string& name) {
  const std::string def = "DEF " + name + " ";
  int n = 0;
  for (std::size_t at = library.find(def); at != std::string::npos; at = library.find(def, at + 1))
    if (at == 0 || library[at - 1] == '\n') ++n;
  return n;
}

// A library large enough that its rewrite takes a while.
std::string LargeLibrary(std::size_t bytes) {
  std::string library = SampleLibrary();
  const std::string filler = "# a comment line that makes the library large enough to take time\n";
  library.reserve(bytes + filler.size());
  while (library.size() < bytes) library += filler;
  return library;
}

TEST(ZanshelfLock, ParallelAddsAndDeletesAllKeepTheirChanges) {
  ShelfDir dir;
  std::string library = LargeLibrary(1 << 20);
  for (int i = 0; i < 10; ++i) library += Part("OLD" + std::to_string(i));
  dir.Write("lib.lib", library);
  std::vector<std::string> expected_files = {"lib.lib"};
  for (int i = 0; i < 20; ++i) {
    dir.Write("NEW" + std::to_string(i) + ".bit", Part("NEW" + std::to_string(i)));
    expected_files.push_back("NEW" + std::to_string(i) + ".bit");
  }
  for (int i = 0; i < 10; ++i) expected_files.push_back("OLD" + std::to_string(i) + ".del");
  std::sort(expected_files.begin(), expected_files.end());

  std::vector<ShelfProcess> runs;
  for (int i = 0; i < 20; ++i) runs.push_back(dir.Start({"-a", "lib", "NEW" + std::to_string(i)}));
  for (int i = 0; i < 10; ++i) runs.push_back(dir.Start({"-d", "lib", "OLD" + std::to_string(i)}));
  for (const ShelfProcess& process : runs) {
    ShelfRun run = dir.Finish(process);
    EXPECT_EQ(run.status, 0) << run.err;
  }

  const std::string result = dir.Read("lib.lib");
  for (int i = 0; i < 20; ++i) EXPECT_EQ(CountDefinitions(result, "NEW" + std::to_string(i)), 1) << i;
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(CountDefinitions(result, "OLD" + std::to_string(i)), 0) << i;
    EXPECT_EQ(dir.Read("OLD" + std::to_string(i) + ".del"), Part("OLD" + std::to_string(i)));
  }
  EXPECT_EQ(CountDefinitions(result, "7400"), 1);
  // Neither the lock file nor a temporary file stays behind.
  EXPECT_EQ(dir.Files(), expected_files);
}

TEST(ZanshelfLock, RunWaitsWhileAnotherHoldsTheLibrary) {
  ShelfDir dir;
  dir.Write("lib.lib", SampleLibrary());
  dir.Write("NEW.bit", Part("NEW"));
  // This test holds the lock the way a run of the program does.
  const std::string lock_path = dir.work() + "/lib.lib.lock";
  const int lock = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);

  ShelfProcess process = dir.Start({"-a", "lib", "NEW"});
  const std::string waiting = "Waiting for lib.lib: another zanshelf is changing it\n";
  std::string err;
  for (int i = 0; i < 1000 && err != waiting; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    err = ReadProgramOutput(process.err_path);
  }
  EXPECT_EQ(err, waiting);
  EXPECT_EQ(dir.Read("lib.lib"), SampleLibrary());

  unlink(lock_path.c_str());
  close(lock);
  ShelfRun run = dir.Finish(process);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, waiting);
  EXPECT_EQ(dir.Read("lib.lib"), SampleLibrary() + Part("NEW"));
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"NEW.bit", "lib.lib"}));
}

// The temporary files of lib.lib in the directory, by name.
std::vector<std::string> TemporaryFiles(const ShelfDir& dir) {
  std::vector<std::string> names;
  for (const std::string& name : dir.Files())
    if (name.rfind("lib.lib.zanshelf-", 0) == 0) names.push_back(name);
  return names;
}

// Kills an add of a large library as soon as its temporary file appears.
// False when the run was over before it could be killed.
bool KillAddInTheMiddle(ShelfDir& dir) {
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, dir.work().c_str(), IN_CREATE) < 0) return false;
  ShelfProcess process = dir.Start({"-a", "lib", "NEW"});
  bool seen = false;
  alignas(inotify_event) char buffer[4096];
  while (!seen) {
    pollfd ready{watch, POLLIN, 0};
    if (poll(&ready, 1, 10000) <= 0) break;
    const ssize_t n = read(watch, buffer, sizeof buffer);
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0 && std::string(event->name).rfind("lib.lib.zanshelf-", 0) == 0) seen = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  if (seen) kill(process.pid, SIGKILL);
  close(watch);
  const ShelfRun run = dir.Finish(process);
  return seen && run.status == 128 + SIGKILL && !TemporaryFiles(dir).empty();
}

TEST(ZanshelfLock, NextRunRemovesTheTemporaryFileOfAKilledRun) {
  ShelfDir dir;
  const std::string library = LargeLibrary(32 << 20);
  dir.Write("lib.lib", library);
  dir.Write("NEW.bit", Part("NEW"));
  bool killed = false;
  for (int attempt = 0; attempt < 5 && !killed; ++attempt) {
    dir.Write("lib.lib", library);
    killed = KillAddInTheMiddle(dir);
  }
  ASSERT_TRUE(killed) << "no run could be killed while it wrote its temporary file";
  EXPECT_EQ(dir.Read("lib.lib"), library);

  // Leftovers of other libraries and names that only look alike stay.
  dir.Write("other.lib.zanshelf-AbC123", "another library's\n");
  dir.Write("lib.lib.zanshelf-toolong1", "not a temporary file's name\n");
  dir.Write("lib.lib.zanshelf-XyZ789", "stale\n");
  ShelfRun run = dir.Run({"-d", "lib", "R"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(TemporaryFiles(dir), std::vector<std::string>{"lib.lib.zanshelf-toolong1"});
  EXPECT_TRUE(dir.Exists("other.lib.zanshelf-AbC123"));
  EXPECT_EQ(CountDefinitions(dir.Read("lib.lib"), "R"), 0);
}

}  // namespace
