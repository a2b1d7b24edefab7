// The real program driven from outside: an input script in headless mode
// (events, snapshot, trace, exit statuses), and xdotool in the real window
// under a virtual X display giving the same events as the script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "platform/png_image.h"

namespace {

namespace fs = std::filesystem;

fs::path TempDir(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("kelp_input_" + name + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// What the probe logs for the flow below, however it is fed: the mouse at
// the screen's centre (where a new window finds the pointer of a fresh
// virtual display), a move, a click where the mouse already is, two letters,
// Enter, Up and q.  The cursor starts at (319, 239), the centre of 639 x 479.
constexpr const char* kFlowScript = "move 320 240\nmove 100 50\nclick 100 50\ntype ax\nkey Enter\nkey Up\nkey q\n";
constexpr const char* kFlowLog =
    "4 320 240 320 240\n"
    "4 100 50 100 50\n"
    "1 100 50 100 50\n"
    "5 97 0 100 50\n"
    "5 120 0 100 50\n"
    "1 100 50 100 50\n"
    "4 100 49 100 49\n"
    "5 113 0 100 49\n";

TEST(InputScriptProgram, ScriptFlowEndsAtQWithStatusZero) {
  fs::path dir = TempDir("flow");
  Write(dir / "flow.txt", kFlowScript);
  EXPECT_EQ(child_process::Run({INPUT_PROBE, (dir / "log").string()},
                {"KELP_DISPLAY=headless", "KELP_INPUT=" + (dir / "flow.txt").string(), "KELP_TRACE="},
                (dir / "err").string()),
            0);
  EXPECT_EQ(Slurp(dir / "log"), kFlowLog);
  fs::remove_all(dir);
}

TEST(InputScriptProgram, ExhaustedScriptEndsWithStatusThreeAfterSnapshotAndBeep) {
  fs::path dir = TempDir("exhausted");
  fs::path script = dir / "demo.txt", snap = dir / "shot.png", trace = dir / "trace.txt";
  Write(script,
        "# a short demo\r\n"
        "click 200 100\r\n"
        "key 8\r\n"
        "snapshot " + snap.string() + "\r\n"
        "key b\r\n");
  EXPECT_EQ(child_process::Run({INPUT_PROBE, (dir / "log").string()},
                {"KELP_DISPLAY=headless", "KELP_INPUT=" + script.string(), "KELP_TRACE=" + trace.string()},
                (dir / "err").string()),
            3);
  EXPECT_EQ(Slurp(dir / "err"), "KELP_INPUT: input script " + script.string() + " exhausted\n");
  EXPECT_EQ(Slurp(dir / "log"),
            "4 200 100 200 100\n"
            "1 200 100 200 100\n"
            "4 200 88 200 88\n"
            "5 98 0 200 88\n");
  EXPECT_EQ(Slurp(trace), "beep 440 100\n");

  // The snapshot shows the screen as the user saw it: the arrow cursor at (200, 88).
  RgbImage image;
  std::string error;
  ASSERT_TRUE(PngRead(snap.string(), &image, &error)) << error;
  ASSERT_EQ(image.width, 640);
  auto white = [&](int x, int y) {
    const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
  };
  EXPECT_TRUE(white(200, 88));
  EXPECT_TRUE(white(224, 112));
  EXPECT_FALSE(white(224, 88));
  EXPECT_FALSE(white(100, 300));
  fs::remove_all(dir);
}

TEST(InputScriptProgram, FailuresSayWhatAndEndWithTheirStatus) {
  fs::path dir = TempDir("failures");
  struct Case {
    const char* script;  // null: the script file does not exist
    int status;
    std::string stderrText;
    std::string traceText;
  };
  fs::path script = dir / "s.txt";
  const Case cases[] = {
      {"key x\nwiggle 1 2\n", 2, "KELP_INPUT: " + script.string() + ":2: unknown command \"wiggle\"\n", ""},
      {nullptr, 2, "KELP_INPUT: cannot open input script " + script.string() + "\n", ""},
      {"key f\n", 5, "KELP_LIB: probe asked for a fatal end\n", "fatal \"probe asked for a fatal end\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stderrText);
    fs::remove(script);
    fs::remove(dir / "trace");
    if (c.script) Write(script, c.script);
    EXPECT_EQ(child_process::Run({INPUT_PROBE, (dir / "log").string()},
                  {"KELP_DISPLAY=headless", "KELP_INPUT=" + script.string(), "KELP_TRACE=" + (dir / "trace").string()},
                  (dir / "err").string()),
              c.status);
    EXPECT_EQ(Slurp(dir / "err"), c.stderrText);
    EXPECT_EQ(Slurp(dir / "trace"), c.traceText);
  }
  // Headless with no script at all: no input can ever come.
  EXPECT_EQ(child_process::Run({INPUT_PROBE, (dir / "log").string()},
                               {"KELP_DISPLAY=headless", "KELP_INPUT=", "KELP_TRACE="}, (dir / "err").string()),
            3);
  EXPECT_EQ(Slurp(dir / "err"), "KELP_INPUT: no input script for the headless screen\n");
  fs::remove_all(dir);
}

TEST(InputScriptProgram, RelativeTraceAndSnapshotStayWhereTheProgramStarted) {
  fs::path dir = TempDir("relative");
  const std::string tag = std::to_string(getpid());
  const fs::path here = fs::current_path();
  const std::string trace = "kelp_input_trace_" + tag + ".txt", shot = "kelp_input_shot_" + tag + ".png";
  // The probe goes to LOG's directory first, as the editor's directory commands do.
  Write(dir / "s.txt", "key d\nsnapshot " + shot + "\nkey b\nkey q\n");
  EXPECT_EQ(child_process::Run({INPUT_PROBE, (dir / "log").string()},
                               {"KELP_DISPLAY=headless", "KELP_INPUT=" + (dir / "s.txt").string(), "KELP_TRACE=" + trace},
                               (dir / "err").string()),
            0)
      << Slurp(dir / "err");
  EXPECT_EQ(Slurp(here / trace), "beep 440 100\n");
  EXPECT_TRUE(fs::exists(here / shot));
  EXPECT_FALSE(fs::exists(dir / trace));
  EXPECT_FALSE(fs::exists(dir / shot));
  fs::remove(here / trace);
  fs::remove(here / shot);
  fs::remove_all(dir);
}

// Starts the probe in the real window on `display`, logging to DIR/log, with
// the input script `script` (empty: the user's own input).
pid_t StartProbeInWindow(const child_process::VirtualDisplay& display, const fs::path& dir, const std::string& script) {
  return child_process::Start({INPUT_PROBE, (dir / "log").string()},
                              {"KELP_DISPLAY=window", "DISPLAY=" + display.Name(), "WAYLAND_DISPLAY=",
                               "KELP_INPUT=" + script, "KELP_TRACE=",
                               // The desktop libraries SDL loads keep blocks until exit that are
                               // not ours; leaks of our own code are caught by the headless runs.
                               "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"},
                              (dir / "err").string());
}

TEST(InputWindow, AScriptPlaysInTheWindowAsItDoesHeadless) {
  child_process::VirtualDisplay display;
  std::string why;
  if (!display.Start("1024x768x24", &why)) GTEST_SKIP() << "no virtual X display: " << why;

  fs::path dir = TempDir("window_script");
  struct Case {
    std::string script;
    int status;
    std::string log;
  };
  const Case cases[] = {
      {kFlowScript, 0, kFlowLog},
      // Run out in the window: the same end as headless.
      {"move 100 50\n", 3, "4 100 50 100 50\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Write(dir / "script.txt", c.script);
    const pid_t probe = StartProbeInWindow(display, dir, (dir / "script.txt").string());
    ASSERT_GT(probe, 0);
    EXPECT_EQ(child_process::WaitAtMost(probe, 60), c.status) << Slurp(dir / "err");
    EXPECT_EQ(Slurp(dir / "log"), c.log);
  }
  fs::remove_all(dir);
}

TEST(InputWindow, ClosingTheWindowEndsAScriptedRun) {
#ifndef X_CLOSE_WINDOW
  GTEST_SKIP() << "no helper to close a window (the X11 development files are missing)";
#else
  if (!child_process::OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh installs it)";
  child_process::VirtualDisplay display;
  std::string why;
  if (!display.Start("1024x768x24", &why)) GTEST_SKIP() << "no virtual X display: " << why;

  fs::path dir = TempDir("window_close");
  // Each click waits out the quarter-second debounce in real time: minutes of script.
  std::string script;
  for (int i = 0; i < 600; ++i) script += "click 100 50\n";
  Write(dir / "script.txt", script);
  const pid_t probe = StartProbeInWindow(display, dir, (dir / "script.txt").string());
  ASSERT_GT(probe, 0);
  // The window's id goes to the helper as its argument; the command text is fixed.
  const pid_t closer = child_process::Start(
      {"sh", "-c", "exec \"$0\" \"$(xdotool search --sync --onlyvisible --name '^Zandel$' | head -n 1)\"",
       X_CLOSE_WINDOW},
      {"DISPLAY=" + display.Name()});
  ASSERT_GT(closer, 0);
  EXPECT_EQ(child_process::WaitAtMost(closer, 60), 0);
  EXPECT_EQ(child_process::WaitAtMost(probe, 20), 0) << Slurp(dir / "err");
  const std::string log = Slurp(dir / "log");
  ASSERT_GE(log.size(), 7u);
  EXPECT_EQ(log.substr(log.size() - 7), "closed\n");
  fs::remove_all(dir);
#endif
}

TEST(InputWindow, XdotoolInTheWindowGivesTheSameEventsAsTheScript) {
  if (!child_process::OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh installs it)";
  child_process::VirtualDisplay display;
  std::string why;
  // 1600x1200: the window shows the 640x480 screen at twice its size, so the
  // pointer's window pixels must be mapped back through the scale.
  if (!display.Start("1600x1200x24", &why)) GTEST_SKIP() << "no virtual X display: " << why;

  fs::path dir = TempDir("window");
  const std::vector<std::string> onDisplay = {"DISPLAY=" + display.Name()};
  const pid_t probe = StartProbeInWindow(display, dir, "");
  ASSERT_GT(probe, 0);
  // One xdotool run per step ("type" takes every word after it as text).  The
  // pauses outlast the quarter-second debounce after each button, which
  // flushes whatever arrived meanwhile, as it would for a user.
  const std::vector<std::vector<std::string>> steps = {
      {"xdotool", "search", "--sync", "--onlyvisible", "--name", "Zandel", "windowfocus", "--sync", "%1", "sleep",
       "0.5", "mousemove", "--window", "%1", "200", "100", "sleep", "0.5", "click", "1", "sleep", "0.8"},
      {"xdotool", "type", "ax"},
      {"xdotool", "sleep", "0.3", "key", "Return", "sleep", "0.8", "key", "Up", "sleep", "0.3", "key", "q"},
  };
  for (const auto& step : steps) {
    const pid_t xdotool = child_process::Start(step, onDisplay);
    ASSERT_GT(xdotool, 0);
    ASSERT_EQ(child_process::WaitAtMost(xdotool, 60), 0) << "xdotool did not finish: " << step[1];
  }
  EXPECT_EQ(child_process::WaitAtMost(probe, 30), 0) << Slurp(dir / "err");
  EXPECT_EQ(Slurp(dir / "log"), kFlowLog);
  fs::remove_all(dir);
}

}  // namespace
