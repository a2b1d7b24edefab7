// kelpdemo driven by input scripts on the headless screen: every query kind
// by mouse and by keys, menus from the bar and from a key, list scrolling,
// window move, resize and abort, traces, golden snapshots and the screen
// put back after pop-ups; and one click on a menu-bar cell in a real window.
//
// The demonstration's layout on the 640x480 screen:
//   menu bar y 26..45, cells of 159 pixels: File, Queries, Windows, Text
//   Queries menu below its cell: items at y 86, 98, 110, 122, 134 (x 200)
//   the same menu from the key m at the centre: items at y 213 + 12 i (x 319)
//   Windows menu: items at y 64, 76, 88, 100, 112 (x 380)
//   Text menu: items at y 64, 76, 88 (x 530)
//   the list of 30 items, 10 rows: box (263, 171)-(375, 307), scroll strip x 248..262
//   the log (40, 90)-(380, 330) with its bar at x 25..39; the canvas (420, 90)-(600, 250)
//
// Set KELP_UPDATE_GOLDEN=1 to write the golden snapshots anew.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/png_image.h"
#include "tests/kelp/child_process.h"

namespace {

namespace fs = std::filesystem;

const std::string kQuit = "key Esc\nkey y\n";  // the demonstration's own way out: status 0

// The trace lines that do not record beeps.
std::vector<std::string> WithoutBeeps(const std::vector<std::string>& trace) {
  std::vector<std::string> out;
  for (const std::string& line : trace)
    if (line.rfind("beep ", 0) != 0) out.push_back(line);
  return out;
}

const std::string kQuitTrace = "query \"Quit the demonstration?\" \"Yes\"";

struct DemoRun {
  int status = -1;
  std::vector<std::string> trace;
  std::string error;  // standard error
};

class KelpDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kelpdemo_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // Runs the demonstration with `script`, in which "@/" names this test's directory.
  DemoRun Run(std::string script, const std::vector<std::string>& args = {}) {
    for (size_t at; (at = script.find("@/")) != std::string::npos;) script.replace(at, 2, dir_.string() + "/");
    std::ofstream(dir_ / "script") << script;
    fs::remove(dir_ / "trace");
    std::vector<std::string> argv{KELPDEMO};
    argv.insert(argv.end(), args.begin(), args.end());
    DemoRun run;
    run.status = child_process::Run(argv,
                                    {"KELP_DISPLAY=headless", "KELP_INPUT=" + (dir_ / "script").string(),
                                     "KELP_TRACE=" + (dir_ / "trace").string()},
                                    (dir_ / "stderr").string());
    std::ifstream trace(dir_ / "trace");
    for (std::string line; std::getline(trace, line);) run.trace.push_back(line);
    std::stringstream err;
    err << std::ifstream(dir_ / "stderr").rdbuf();
    run.error = err.str();
    return run;
  }

  RgbImage Snapshot(const std::string& name) {
    RgbImage image;
    std::string error;
    EXPECT_TRUE(PngRead((dir_ / name).string(), &image, &error)) << error;
    return image;
  }

  // Compares a snapshot with its golden file (or writes the golden file anew).
  void ExpectGolden(const std::string& name) {
    const fs::path golden = fs::path(KELPDEMO_GOLDEN) / name;
    if (std::getenv("KELP_UPDATE_GOLDEN")) fs::copy_file(dir_ / name, golden, fs::copy_options::overwrite_existing);
    RgbImage expected;
    std::string error;
    ASSERT_TRUE(PngRead(golden.string(), &expected, &error)) << error;
    const RgbImage got = Snapshot(name);
    EXPECT_TRUE(got.width == expected.width && got.height == expected.height && got.rgb == expected.rgb)
        << "the snapshot " << (dir_ / name) << " differs from " << golden;
  }

  // Runs `script`, then quits; the trace (beeps left out) must be `trace`
  // followed by the quit query.
  void ExpectFlow(const std::string& script, std::vector<std::string> trace) {
    const DemoRun run = Run(script + kQuit);
    EXPECT_EQ(run.status, 0) << run.error;
    trace.push_back(kQuitTrace);
    EXPECT_EQ(WithoutBeeps(run.trace), trace);
  }

  fs::path dir_;
};

TEST_F(KelpDemo, EveryQueryAnsweredByMouseAndByKeys) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> trace;
  };
  const Case cases[] = {
      {"continue by mouse", "click 240 36\nclick 200 86\nclick 319 254\n",
       {"menu \"Queries\" \"Continue\"", "query \"The toolkit says hello.\" \"Continue\""}},
      {"continue by keys", "key m\nkey Enter\nkey c\n",
       {"menu \"Queries\" \"Continue\"", "query \"The toolkit says hello.\" \"Continue\""}},
      {"yes or no by mouse", "click 240 36\nclick 200 98\nclick 364 254\n",
       {"menu \"Queries\" \"Yes or no\"", "query \"Do you like it?\" \"No\""}},
      {"yes or no by keys", "key m\nkey 2\nkey Enter\nkey y\n",
       {"menu \"Queries\" \"Yes or no\"", "query \"Do you like it?\" \"Yes\""}},
      {"name by keys", "click 240 36\nclick 200 110\ntype Adx\nkey Backspace\ntype a\nkey Enter\n",
       {"menu \"Queries\" \"Name\"", "query \"Your name:\" \"Ada\""}},
      // The middle of the list's scroll strip shows items 16 to 25; the first row is chosen.
      {"list by mouse", "click 240 36\nclick 200 122\nclick 255 239\nclick 300 183\n",
       {"menu \"Queries\" \"List\"", "list \"Pick one\" \"Item 16\""}},
      {"list by keys", "key m\nkey 2\nkey 2\nkey 2\nkey Enter\nkey 2\nkey Enter\n",
       {"menu \"Queries\" \"List\"", "list \"Pick one\" \"Item 07\""}},
      {"list aborted", "key m\nkey 2\nkey 2\nkey 2\nkey Enter\nkey Space\n",
       {"menu \"Queries\" \"List\"", "list \"Pick one\" none"}},
      {"message box", "click 240 36\nclick 200 134\n",
       {"menu \"Queries\" \"Message box\"", "message \"Working...\"", "erase \"Working...\""}},
      {"menu aborted", "key m\nclick 10 300 right\n", {"menu \"Queries\" none"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectFlow(c.script, c.trace);
  }
}

TEST_F(KelpDemo, AClickBesideTheContinueButtonBeeps) {
  const DemoRun run = Run("key m\nkey Enter\nclick 250 200\nclick 250 200 right\nkey C\n" + kQuit);
  EXPECT_EQ(run.trace, (std::vector<std::string>{"menu \"Queries\" \"Continue\"", "beep 1000 100", "beep 300 200",
                                                 "beep 1000 100", "beep 300 200",
                                                 "query \"The toolkit says hello.\" \"Continue\"", kQuitTrace}));
}

TEST_F(KelpDemo, GoldenSnapshotsOfTheBarMenuTheScrolledListAndTheScrolledLog) {
  const DemoRun run = Run(
      "snapshot @/start.png\n"
      "click 240 36\nsnapshot @/bar_menu.png\n"
      "click 200 122\nclick 255 239\nsnapshot @/list_scrolled.png\nkey Space\n"
      "click 530 36\nclick 530 76\n"  // Text: 30 lines more in the log
      "click 32 92\nsnapshot @/log_oldest.png\n" +
      kQuit);
  EXPECT_EQ(run.status, 0) << run.error;
  for (const char* name : {"start.png", "bar_menu.png", "list_scrolled.png", "log_oldest.png"}) {
    SCOPED_TRACE(name);
    ExpectGolden(name);
  }
}

// The boxes with their buttons "Continue", "Yes" and "No", and the line
// entry with its text, caret and underline.
TEST_F(KelpDemo, GoldenSnapshotsOfTheQueryBoxes) {
  const DemoRun run = Run(
      "key m\nkey Enter\nsnapshot @/continue.png\nkey c\n"
      "key m\nkey 2\nkey Enter\nsnapshot @/yes_no.png\nkey n\n"
      "key m\nkey 2\nkey 2\nkey Enter\ntype Ada\nkey Left\nsnapshot @/entry.png\nkey Enter\n" +
      kQuit);
  EXPECT_EQ(run.status, 0) << run.error;
  for (const char* name : {"continue.png", "yes_no.png", "entry.png"}) {
    SCOPED_TRACE(name);
    ExpectGolden(name);
  }
}

TEST_F(KelpDemo, WindowsMoveResizeAndAbort) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> trace;
    const char* golden;  // null: none
  };
  const Case cases[] = {
      {"move", "click 400 36\nclick 380 76\nclick 300 300\nsnapshot @/moved.png\n",
       {"menu \"Select\" \"Move canvas\"", "message \"Select new window position\"",
        "erase \"Select new window position\""},
       "moved.png"},
      {"move aborted", "click 400 36\nclick 380 76\nclick 300 300 right\n",
       {"menu \"Select\" \"Move canvas\"", "message \"Select new window position\"",
        "erase \"Select new window position\""},
       nullptr},
      {"resize to the smallest", "click 400 36\nclick 380 88\nclick 200 300\nclick 210 305\nsnapshot @/resized.png\n",
       {"menu \"Select\" \"Resize canvas\"", "message \"Select first \\\"Canvas\\\" corner\"",
        "erase \"Select first \\\"Canvas\\\" corner\"", "message \"Select second corner position\"",
        "erase \"Select second corner position\""},
       "resized.png"},
      {"select", "click 400 36\nclick 380 64\nclick 500 150\n",
       {"menu \"Select\" \"Select\"", "message \"Select window\"", "erase \"Select window\""},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectFlow(c.script, c.trace);
    if (c.golden) ExpectGolden(c.golden);
  }
}

TEST_F(KelpDemo, TheScreenAfterAPopUpClosesIsTheScreenBeforeInMemoryAndOnDisk) {
  const std::string script =
      "move 500 400\nsnapshot @/before.png\n"
      "key m\nsnapshot @/menu.png\nkey Space\nsnapshot @/after_menu.png\n"
      "key Esc\nkey n\nsnapshot @/after_query.png\n"
      "click 240 36\nclick 10 470 right\nmove 500 400\nsnapshot @/after_bar_menu.png\n" +
      kQuit;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"-s", "3", "-p", dir_.string() + "/"}}) {
    SCOPED_TRACE(args.empty() ? "memory" : "disk");
    const DemoRun run = Run(script, args);
    EXPECT_EQ(run.status, 0) << run.error;
    const RgbImage before = Snapshot("before.png");
    EXPECT_NE(Snapshot("menu.png").rgb, before.rgb);
    for (const char* after : {"after_menu.png", "after_query.png", "after_bar_menu.png"})
      EXPECT_EQ(Snapshot(after).rgb, before.rgb) << after;
    for (const auto& entry : fs::directory_iterator(dir_))
      EXPECT_EQ(entry.path().filename().string().find("Kelp$Tmp"), std::string::npos) << entry.path();
  }
}

TEST_F(KelpDemo, HotKeysInsideAPopUpFollowAllowAsyncEvents) {
  const std::string script = "key m\nkey F1\nkey c\nkey Space\n" + kQuit;
  const DemoRun async = Run(script);
  EXPECT_EQ(WithoutBeeps(async.trace),
            (std::vector<std::string>{"query \"F1: help. m: queries menu. Esc: quit.\" \"Continue\"",
                                      "menu \"Queries\" none", kQuitTrace}));
  const DemoRun waiting = Run(script, {"-a"});
  EXPECT_EQ(WithoutBeeps(waiting.trace), (std::vector<std::string>{"menu \"Queries\" none", kQuitTrace}));
}

TEST_F(KelpDemo, MenuBarClicksInsideAPopUpFollowAllowAsyncEvents) {
  // The Queries menu from the key, then a click on the File cell.
  const std::string script = "key m\nclick 80 36\nkey Space\nkey Space\n" + kQuit;
  const DemoRun async = Run(script);
  EXPECT_EQ(WithoutBeeps(async.trace),
            (std::vector<std::string>{"menu \"About\" none", "menu \"Queries\" none", kQuitTrace}));
  const DemoRun waiting = Run(script, {"-a"});
  EXPECT_EQ(WithoutBeeps(waiting.trace), (std::vector<std::string>{"menu \"Queries\" none", kQuitTrace}));
}

TEST_F(KelpDemo, RefusedSaveMethodsAndBadArgumentsEndWithTheirStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string error;
  };
  const Case cases[] = {
      {{"-s", "1"}, 5, "KELP_LIB: EMS driver not detected.\n"},
      {{"-s", "2"}, 5, "KELP_LIB: XMS not implemented.\n"},
      {{"-x"}, 2, "usage: kelpdemo [-s METHOD] [-p PATH] [-a]\n"},
  };
  for (const Case& c : cases) {
    const DemoRun run = Run(kQuit, c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.error, c.error);
  }
  const DemoRun exhausted = Run("key m\n");
  EXPECT_EQ(exhausted.status, 3);
}

TEST_F(KelpDemo, TheTourOfMakeDemoRunsToItsEnd) {
  std::stringstream tour;
  tour << std::ifstream(KELPDEMO_TOUR).rdbuf();
  std::string script = tour.str();
  for (size_t at; (at = script.find("snapshot out/")) != std::string::npos;) script.replace(at, 13, "snapshot @/");
  const DemoRun run = Run(script);
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.trace.back(), kQuitTrace);
  int snapshots = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) snapshots += entry.path().extension() == ".png";
  EXPECT_EQ(snapshots, 8);
}

TEST_F(KelpDemo, AClickOnAMenuBarCellInTheRealWindowDropsItsMenu) {
  for (const char* tool : {"xdotool", "import"})
    if (!child_process::OnPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh installs it)";
  child_process::VirtualDisplay display;
  std::string why;
  // 1024x768: the window shows the screen at its own size.
  if (!display.Start("1024x768x24", &why)) GTEST_SKIP() << "no virtual X display: " << why;

  // The same click in a script gives the reference picture of the menu.
  // The pointer then leaves the menu, so that no item is highlighted in either.
  const DemoRun reference = Run("click 240 36\nmove 400 300\nsnapshot @/reference.png\nkey Space\n" + kQuit);
  ASSERT_EQ(reference.status, 0) << reference.error;
  const RgbImage expected = Snapshot("reference.png");

  const pid_t demo = child_process::Start(
      {KELPDEMO}, {"KELP_DISPLAY=window", "DISPLAY=" + display.Name(), "WAYLAND_DISPLAY=", "KELP_INPUT=",
                   "KELP_TRACE=" + (dir_ / "window_trace").string(), "SDL_AUDIODRIVER=dummy",
                   // the X client libraries keep memory until exit; not ours to report
                   "ASAN_OPTIONS=detect_leaks=0"},
      (dir_ / "window_stderr").string());
  ASSERT_GT(demo, 0);
  const pid_t xdotool = child_process::Start(
      {"xdotool", "search", "--sync", "--onlyvisible", "--name", "Zandel", "windowfocus", "--sync", "%1", "sleep",
       "0.5", "mousemove", "--window", "%1", "240", "36", "sleep", "0.5", "click", "1", "sleep", "1", "mousemove",
       "--window", "%1", "400", "300", "sleep", "1"},
      {"DISPLAY=" + display.Name()});
  ASSERT_GT(xdotool, 0);
  EXPECT_EQ(child_process::WaitAtMost(xdotool, 60), 0) << "xdotool did not finish";
  const fs::path screen = dir_ / "screen.png";
  const int shot = child_process::Run({"import", "-display", display.Name(), "-window", "root", screen.string()}, {});
  kill(demo, SIGTERM);
  child_process::Wait(demo);
  ASSERT_EQ(shot, 0) << "import could not take a screenshot";

  // The menu below the Queries cell, with its title box: find it on the desktop.
  const RgbImage root = Snapshot("screen.png");
  const int left = 155, top = 46, right = 280, bottom = 158;
  auto matches_at = [&](int ox, int oy, int step) {
    for (int y = top; y <= bottom; y += step)
      for (int x = left; x <= right; x += step) {
        const uint8_t* a = &root.rgb[(static_cast<size_t>(oy + y) * root.width + ox + x) * 3];
        const uint8_t* b = &expected.rgb[(static_cast<size_t>(y) * expected.width + x) * 3];
        if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) return false;
      }
    return true;
  };
  bool found = false;
  for (int oy = 0; oy + 480 <= root.height && !found; ++oy)
    for (int ox = 0; ox + 640 <= root.width && !found; ++ox) found = matches_at(ox, oy, 7) && matches_at(ox, oy, 1);
  EXPECT_TRUE(found) << "the screenshot " << screen << " does not show the menu";
}

}  // namespace
