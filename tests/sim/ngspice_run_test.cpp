// The ngspice runner with the real ngspice: a deck that works, decks that
// ngspice refuses, a run that never ends stopped with nothing left behind,
// a missing ngspice, and a stand-in that ignores SIGTERM and leaves a
// child of its own.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/ngspice_run.h"
#include "sim/raw_file.h"
#include "tests/common/temp_dir.h"

namespace {

using sim::SimulationRun;
using State = SimulationRun::State;
namespace fs = std::filesystem;

const std::string kLowPass =
    "RC low-pass\nV1 in 0 DC 1 AC 1\nR1 in out 1k\nC1 out 0 159.155n\n.op\n.ac dec 10 10 100k\n.end\n";
// About ten seconds of work on a fast machine, hours on the test machine
// with a sanitised test around it: stopped long before it ends.
const std::string kForever =
    "never ends\nV1 in 0 SIN(0 1 1k)\nR1 in out 1k\nC1 out 0 1u\n.tran 1n 100\n.end\n";

State WaitForEnd(SimulationRun& run, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  State state = run.Poll();
  while (state == State::Running && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    state = run.Poll();
  }
  return state;
}

// Gone, or a zombie waiting for a parent that is not us.
bool ProcessGone(pid_t pid) {
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

bool EventuallyGone(pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    if (ProcessGone(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(NgspiceRun, RunsADeckInAPrivateDirectoryAndCleansUp) {
  std::string dir;
  {
    SimulationRun run;
    EXPECT_EQ(run.Poll(), State::NotStarted);
    EXPECT_EQ(run.Seconds(), 0.0);
    std::string error;
    ASSERT_TRUE(run.Start(kLowPass, &error)) << error;
    dir = run.Directory();
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(fs::path(run.RawPath()).parent_path(), fs::path(dir));
    ASSERT_EQ(WaitForEnd(run, 60), State::Finished) << run.Log();
    EXPECT_EQ(run.ExitStatus(), 0);
    EXPECT_EQ(run.ChildPid(), -1);
    EXPECT_EQ(run.FirstErrorLine(), "");
    EXPECT_NE(run.Log().find("Circuit: rc low-pass"), std::string::npos) << run.Log();
    const double seconds = run.Seconds();
    EXPECT_GT(seconds, 0.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(run.Seconds(), seconds);  // the run's length, not the time since
    sim::RawFile raw;
    ASSERT_TRUE(sim::ReadRawFile(run.RawPath(), &raw, &error)) << error;
    ASSERT_NE(sim::FindRawPlot(raw, "AC Analysis"), nullptr);
    ASSERT_NE(sim::FindRawPlot(raw, "Operating Point"), nullptr);
    EXPECT_TRUE(fs::exists(dir + "/deck.cir"));
    EXPECT_TRUE(fs::exists(dir + "/ngspice.log"));
  }
  EXPECT_FALSE(fs::exists(dir));
}

TEST(NgspiceRun, AsciiRawFileOnRequest) {
  SimulationRun run;
  run.SetAsciiRaw(true);
  std::string error;
  ASSERT_TRUE(run.Start(kLowPass, &error)) << error;
  ASSERT_EQ(WaitForEnd(run, 60), State::Finished) << run.Log();
  std::ifstream in(run.RawPath());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\nValues:\n"), std::string::npos);
  EXPECT_EQ(text.find("\nBinary:\n"), std::string::npos);
}

TEST(NgspiceRun, ErrorsOfNgspiceReachTheCaller) {
  const struct {
    const char* deck;
    const char* first_error;
  } cases[] = {
      {"bad\nV1 in 0 DC 1\nR1 in out 1k\nX1 a b nosuch\n.tran 1u 1m\n.end\n", "Error: unknown subckt: x1 a b nosuch"},
      {"bad model\nV1 in 0 DC 1\nD1 in 0 nomodel\n.op\n.end\n",
       "Error on line 3 or its substitute: d1 in 0 nomodel"},
      // With a control block the status alone does not decide.
      {"bad\nV1 in 0 DC 1\nR1 in out 1k\nX1 a b nosuch\n.control\ntran 1u 1m\nquit\n.endc\n.end\n",
       "Error: unknown subckt: x1 a b nosuch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deck);
    SimulationRun run;
    std::string error;
    ASSERT_TRUE(run.Start(c.deck, &error)) << error;
    EXPECT_EQ(WaitForEnd(run, 60), State::Failed);
    EXPECT_NE(run.ExitStatus(), 0);
    EXPECT_EQ(run.FirstErrorLine(), c.first_error) << run.Log();
  }
}

TEST(NgspiceRun, StopEndsARunThatNeverEndsWithNoChildLeft) {
  std::string dir;
  pid_t pid = -1;
  {
    SimulationRun run;
    std::string error;
    ASSERT_TRUE(run.Start(kForever, &error)) << error;
    pid = run.ChildPid();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::getpgid(pid), pid);  // a group of its own
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(run.Poll(), State::Running);
    run.Stop();
    EXPECT_EQ(run.Poll(), State::Stopped);
    EXPECT_EQ(run.ChildPid(), -1);
    // Reaped by us: no such process, no such group, nothing to wait for.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(::kill(-pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    run.Stop();  // twice is harmless
    EXPECT_EQ(run.Poll(), State::Stopped);
    dir = run.Directory();
  }
  EXPECT_FALSE(fs::exists(dir));
}

TEST(NgspiceRun, DestructorStopsARunningChild) {
  pid_t pid = -1;
  std::string dir;
  {
    SimulationRun run;
    std::string error;
    ASSERT_TRUE(run.Start(kForever, &error)) << error;
    pid = run.ChildPid();
    dir = run.Directory();
  }
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_FALSE(fs::exists(dir));
}

// A stand-in for ngspice that ignores SIGTERM and starts a child of its
// own: both go, the stand-in after the grace period, by SIGKILL.
TEST(NgspiceRun, StopReachesTheWholeGroup) {
  TempDir bin;
  const std::string script = bin.path() + "/stubborn-spice";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\ntrap '' TERM\nsleep 1000 &\necho $! > " << bin.path() << "/grandchild\nwait\n";
  }
  fs::permissions(script, fs::perms::owner_all);
  const std::string old_path = std::getenv("PATH");
  ::setenv("PATH", (bin.path() + ":" + old_path).c_str(), 1);
  SimulationRun run;
  run.SetProgram("stubborn-spice");
  std::string error;
  const bool started = run.Start("deck\n.end\n", &error);
  ::setenv("PATH", old_path.c_str(), 1);
  ASSERT_TRUE(started) << error;
  pid_t grandchild = -1;
  for (int i = 0; i < 500 && grandchild <= 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(bin.path() + "/grandchild");
    in >> grandchild;
  }
  ASSERT_GT(grandchild, 0);
  const auto before = std::chrono::steady_clock::now();
  run.Stop();
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  EXPECT_EQ(run.Poll(), State::Stopped);
  EXPECT_GE(took, 0.45);  // SIGTERM was ignored: the grace period passed
  EXPECT_LT(took, 5.0);
  EXPECT_TRUE(EventuallyGone(grandchild));
}

TEST(NgspiceRun, MissingNgspiceSaysHowToInstallIt) {
  TempDir empty;
  const std::string old_path = std::getenv("PATH");
  ::setenv("PATH", empty.path().c_str(), 1);
  SimulationRun run;
  std::string error;
  const bool started = run.Start(kLowPass, &error);
  ::setenv("PATH", "", 1);
  std::string error_empty;
  SimulationRun run_empty;
  const bool started_empty = run_empty.Start(kLowPass, &error_empty);
  ::setenv("PATH", old_path.c_str(), 1);
  EXPECT_FALSE(started);
  EXPECT_FALSE(started_empty);
  EXPECT_EQ(error, "ngspice is not installed; install it with: sudo apt-get install ngspice");
  EXPECT_EQ(error_empty, error);
  EXPECT_EQ(run.Poll(), State::NotStarted);
  EXPECT_EQ(run.Directory(), "");
}

TEST(NgspiceRun, TemporaryDirectoryFollowsTmpdir) {
  TempDir tmp;
  const char* old = std::getenv("TMPDIR");
  const std::string old_tmpdir = old ? old : "";
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  SimulationRun run;
  std::string error;
  const bool started = run.Start(kLowPass, &error);
  if (old) {
    ::setenv("TMPDIR", old_tmpdir.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  ASSERT_TRUE(started) << error;
  EXPECT_EQ(fs::path(run.Directory()).parent_path(), fs::path(tmp.path()));
  EXPECT_EQ(WaitForEnd(run, 60), State::Finished);
  // A second run in the same object is refused while the first runs, and
  // starts afresh after it.
  ASSERT_TRUE(run.Start(kForever, &error));
  EXPECT_FALSE(run.Start(kLowPass, &error));
  EXPECT_EQ(error, "a simulation is running already");
  run.Stop();
  EXPECT_EQ(run.Poll(), State::Stopped);
}

// Where the lines that write the raw file go: "W" marks them in the
// expected deck.
TEST(NgspiceRun, ControlBlockGetsRawWritesBeforeEachWayOut) {
  const std::string w = sim::DeckWritingRaw("t\n.control\n.endc\n", "/d/r.raw");
  const std::string writes = w.substr(std::string("t\n.control\n").size(),
                                      w.size() - std::string("t\n.control\n.endc\n").size());
  ASSERT_NE(writes.find("write '/d/r.raw' all\n"), std::string::npos) << w;
  ASSERT_EQ(writes.rfind("set appendwrite\n", 0), 0u) << w;
  const struct {
    const char* deck;
    const char* expected;  // W stands for the added lines
  } cases[] = {
      // No control block: the deck as it is (a title that looks like one
      // is still the title; lines after .end are not read by ngspice).
      {"t\nR1 a 0 1k\n.op\n.end\n", "t\nR1 a 0 1k\n.op\n.end\n"},
      {".control\nR1 a 0 1k\n.end\n", ".control\nR1 a 0 1k\n.end\n"},
      {"t\n.end\n.control\nquit\n.endc\n", "t\n.end\n.control\nquit\n.endc\n"},
      // Before the block's end, or before quit and exit wherever they are.
      {"t\n.control\nop\n.endc\n.end\n", "t\n.control\nop\nW.endc\n.end\n"},
      {"t\n.CONTROL\nop\n  QUIT\n.ENDC\n", "t\n.CONTROL\nop\nW  QUIT\nW.ENDC\n"},
      {"t\n.control\nif 1\nexit 3\nend\nquit\n.endc\n", "t\n.control\nif 1\nWexit 3\nend\nWquit\nW.endc\n"},
      // "quit" outside a block is not a command; a second block ends last.
      {"t\n.control\nop\n.endc\nquit\n.control\nac lin 2 1 2\n.endc\n",
       "t\n.control\nop\n.endc\nquit\n.control\nac lin 2 1 2\nW.endc\n"},
      // A block left open ends at .end or at the end of the deck; a last
      // line without a newline is ended first.
      {"t\r\n.control\r\nop\r\n.end\r\n", "t\r\n.control\r\nop\r\n.end\r\nW"},
      {"t\n.control\nop", "t\n.control\nop\nW"},
      // Words that only start like the commands are not them.
      {"t\n.control\nquitting\n.endcx\n.endc\n", "t\n.control\nquitting\n.endcx\nW.endc\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deck);
    std::string expected;
    for (const char* p = c.expected; *p; ++p) {
      if (*p == 'W')
        expected += writes;
      else
        expected += *p;
    }
    EXPECT_EQ(sim::DeckWritingRaw(c.deck, "/d/r.raw"), expected);
    EXPECT_EQ(sim::DeckHasControlBlock(c.deck), expected != c.deck);
  }
}

// The corner of the low-pass is 1/(2 pi 1k 159.155n) = 1000.0 Hz.
const std::string kControlLowPass =
    "RC low-pass\nV1 in 0 DC 1 AC 1\nR1 in out 1k\nC1 out 0 159.155n\n"
    ".control\nop\nprint v(out)\nac dec 10 10 100k\nmeas ac f3db when vm(out)=0.70710678\ntran 10u 1m\nquit\n.endc\n.end\n";

// ngspice writes no raw file by itself for a deck with a control block;
// the runner still gives every plot the block made, in the order of the
// analyses, once each, in both formats, while the block's own commands run.
TEST(NgspiceRun, DeckWithAControlBlockGivesEveryPlot) {
  const struct {
    const char* what;
    std::string deck;
    std::vector<std::string> plots;
  } cases[] = {
      {"analyses in the block, quit", kControlLowPass, {"Operating Point", "AC Analysis", "Transient Analysis"}},
      {"dot analyses run by the block, no quit",
       "RC\nV1 in 0 DC 1 AC 1\nR1 in out 1k\nC1 out 0 1u\n.ac dec 5 10 1k\n.control\nrun\n.endc\n.end\n",
       {"AC Analysis"}},
  };
  for (bool ascii : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (ascii ? ", ASCII" : ", binary"));
      SimulationRun run;
      run.SetAsciiRaw(ascii);
      std::string error;
      ASSERT_TRUE(run.Start(c.deck, &error)) << error;
      ASSERT_EQ(WaitForEnd(run, 120), State::Finished) << run.Log();
      std::ifstream in(run.RawPath(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(bytes.find("\nBinary:\n") == std::string::npos, ascii);
      sim::RawFile raw;
      ASSERT_TRUE(sim::ReadRawBytes(bytes, "result.raw", &raw, &error)) << error;
      std::vector<std::string> names;
      for (const sim::RawPlot& plot : raw.plots) names.push_back(plot.plotname);
      EXPECT_EQ(names, c.plots);
      const sim::RawPlot* ac = sim::FindRawPlot(raw, "AC Analysis");
      ASSERT_NE(ac, nullptr);
      EXPECT_TRUE(ac->complex);
      EXPECT_NE(sim::FindRawVector(*ac, "v(out)"), nullptr);
      EXPECT_EQ(ac->points, ac->declared_points);
    }
  }
  // The block's own output is still made.
  SimulationRun run;
  std::string error;
  ASSERT_TRUE(run.Start(kControlLowPass, &error)) << error;
  ASSERT_EQ(WaitForEnd(run, 120), State::Finished) << run.Log();
  EXPECT_NE(run.Log().find("v(out) = 1.000000e+00"), std::string::npos) << run.Log();
  EXPECT_NE(run.Log().find("f3db                =  9.99"), std::string::npos) << run.Log();
}

// A block that makes no plot leaves no raw file: a failure, not a success.
TEST(NgspiceRun, ControlBlockWithoutAnalysisFails) {
  SimulationRun run;
  std::string error;
  ASSERT_TRUE(run.Start("nothing\nR1 a 0 1k\n.control\necho hello\n.endc\n.end\n", &error)) << error;
  EXPECT_EQ(WaitForEnd(run, 60), State::Failed) << run.Log();
  EXPECT_NE(run.Log().find("hello"), std::string::npos) << run.Log();
}

TEST(NgspiceRun, TmpdirWithAQuoteFallsBackToTmp) {
  TempDir tmp;
  const std::string quoted = tmp.path() + "/it's";
  fs::create_directory(quoted);
  const char* old = std::getenv("TMPDIR");
  const std::string old_tmpdir = old ? old : "";
  ::setenv("TMPDIR", quoted.c_str(), 1);
  SimulationRun run;
  std::string error;
  const bool started = run.Start(kControlLowPass, &error);
  if (old) {
    ::setenv("TMPDIR", old_tmpdir.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  ASSERT_TRUE(started) << error;
  EXPECT_EQ(fs::path(run.Directory()).parent_path(), fs::path("/tmp"));
  EXPECT_EQ(WaitForEnd(run, 120), State::Finished) << run.Log();
}

}  // namespace
