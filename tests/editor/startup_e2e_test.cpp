// The real editor from start-up: arguments, configuration and bindings
// files, windows for the drawings named, the menu preconditions and the
// repeat of bound commands, checked on the trace, the exit status and
// snapshots of the screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <string>
#include <vector>

#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

// Status of a script that ran out: the program was still waiting for input.
constexpr int kScriptExhausted = 3;
constexpr int kUsageStatus = 255;  // -1
constexpr int kConfigErrorStatus = 99;

const char* const kUsage = "Usage: Zandel [-z] *[ZandelFile.ZDL]\n";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

TEST(ZandelStart, UsageFirstEndsBeforeGraphics) {
  TempDir dir;
  CopyExamples();
  // No input script: had the screen been opened, the run would end otherwise.
  const ZandelRun run = RunZandel({"-z", "circuit.ZDL"}, ZandelSetup{""});
  EXPECT_EQ(run.status, kUsageStatus);
  const std::vector<std::string> lines = Lines(run.errors);
  ASSERT_EQ(lines.size(), 3u) << run.errors;
  EXPECT_EQ(lines[0] + "\n", kUsage);
  EXPECT_NE(lines[1].find("Zandel"), std::string::npos);
  EXPECT_NE(lines[1].find("2.4"), std::string::npos);
  EXPECT_TRUE(run.trace.empty());
}

TEST(ZandelStart, UsageLaterIsAFileName) {
  TempDir dir;
  CopyExamples();
  const ZandelRun run = RunZandel({"circuit.ZDL", "-z"}, ZandelSetup{"key Space\nkey c\n"});
  EXPECT_EQ(run.status, kScriptExhausted);
  std::vector<std::string> expected = ExampleLibraryMessages();
  for (const char* line : {"message \"Select first window corner\"", "erase \"Select first window corner\"",
                           "query \"Failed to open \\\"-z\\\"\" \"Continue\""})
    expected.emplace_back(line);
  EXPECT_EQ(run.trace, expected);
}

TEST(ZandelStart, NoFilesShowsTheRootWindowOnce) {
  TempDir dir;
  const ZandelRun run = RunZandel({}, ZandelSetup{"move 630 470\nsnapshot start.png\nclick 230 15\nkey c\nmove 630 470\nsnapshot after.png\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(CompareWithGolden("start.png", "start_no_files.png"), "");
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{"query \"No active window to work on.\" \"Continue\""}));
  // The message box puts back what it covered: the name is still there.
  EXPECT_TRUE(SameImage(LoadSnapshot("start.png"), LoadSnapshot("after.png")));
}

TEST(ZandelStart, RedrawAllForgetsTheName) {
  TempDir dir;
  CopyExamples();
  // The window covers the name; after RedrawAll and closing nothing, the
  // root window is drawn plain where the drawing window is not.
  const ZandelRun run = RunZandel(
      {"circuit.ZDL"},
      ZandelSetup{"click 200 150\nclick 400 300\nclick 230 15\nclick 230 86\nmove 600 400\nsnapshot redrawn.png\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(CompareWithGolden("redrawn.png", "redraw_all_plain_root.png"), "");
}

// True when the rectangle (inclusive) is the same in both pictures.
bool SameRegion(const RgbImage& a, const RgbImage& b, int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (PixelAt(a, x, y) != PixelAt(b, x, y)) return false;
  return a.width > 0 && b.width > 0;
}

TEST(ZandelStart, PictureSaysWhatTheEditorWaitsFor) {
  // The picture's last line, left of where the window below is placed.
  constexpr int kLineX1 = 30, kLineY1 = 410, kLineX2 = 610, kLineY2 = 445;
  TempDir dir;
  CopyExamples();
  const ZandelRun plain = RunZandel({}, ZandelSetup{"move 630 470\nsnapshot menu.png\n"});
  EXPECT_EQ(plain.status, kScriptExhausted) << plain.errors;
  // While the window's corners are asked for, the picture asks for them
  // too; once the window is placed, it asks for a menu as it does without
  // drawings.
  const ZandelRun run = RunZandel({"circuit.ZDL"}, ZandelSetup{"move 630 470\nsnapshot corners.png\nclick 60 60\n"
                                                               "click 400 250\nmove 630 470\nsnapshot placed.png\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const RgbImage menu = LoadSnapshot("menu.png"), corners = LoadSnapshot("corners.png");
  EXPECT_FALSE(SameRegion(menu, corners, kLineX1, kLineY1, kLineX2, kLineY2));
  EXPECT_TRUE(SameRegion(menu, LoadSnapshot("placed.png"), kLineX1, kLineY1, kLineX2, kLineY2));
  EXPECT_EQ(CompareWithGolden("corners.png", "start_asks_for_corners.png"), "");
}

TEST(ZandelStart, OneFileFillsTheDrawingArea) {
  TempDir dir;
  CopyExamples();
  const ZandelRun run = RunZandel({"circuit.ZDL"}, ZandelSetup{"key Space\nmove 600 400\nsnapshot one.png\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(CompareWithGolden("one.png", "start_one_file.png"), "");
}

// A drawing opened from another directory finds the libraries kept beside
// it (after the current directory, before PATH and ZDLLIB): its parts are
// drawn as when it is opened where it lies.
TEST(ZandelStart, LibrariesBesideADrawingOpenedFromElsewhere) {
  TempDir dir;
  WriteFile("Zandel.cfg", "Mouse TRUE\n");  // the shipped one would load the libraries first
  const ZandelRun run = RunZandel({ExamplesDir() + "/circuit.ZDL"},
                                  ZandelSetup{"key Space\nmove 600 400\nsnapshot elsewhere.png\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(run.errors.find("Libraries not found"), std::string::npos) << run.errors;
  std::vector<std::string> read;
  for (const std::string& line : TraceLines(run, "message ")) {
    if (line.find(".lib") != std::string::npos) read.push_back(line);
  }
  EXPECT_EQ(read, (std::vector<std::string>{"message \"" + ExamplesDir() + "/parts.lib\"",
                                            "message \"" + ExamplesDir() + "/logic.lib\""}));
  EXPECT_EQ(CompareWithGolden("elsewhere.png", "start_one_file.png"), "");
}

TEST(ZandelStart, SecondFileOnTopAndActive) {
  TempDir dir;
  CopyExamples();
  WriteFile("Zandel.cfg", "Mouse TRUE\nPsvFrameColor 3\nPsvBackColor 1\n");
  WriteFile("Zandel.BND", "ZoomOut + 43\n");
  // Two overlapping windows; the zoom key acts on the second one.
  const ZandelRun run = RunZandel({"circuit.ZDL", "circuit.ZDL"},
                                  ZandelSetup{"click 40 60\nclick 400 330\nclick 250 200\nclick 620 440\n"
                                              "move 10 470\nsnapshot two.png\nkey +\nsnapshot zoomed.png\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(CompareWithGolden("two.png", "start_two_files.png"), "");
  EXPECT_EQ(CompareWithGolden("zoomed.png", "two_files_second_zoomed.png"), "");
}

TEST(ZandelStart, MissingConfigurationRunsWithDefaults) {
  TempDir dir;
  const ZandelRun run = RunZandel({}, LoneZandel("move 10 10\n"));
  EXPECT_EQ(run.status, kScriptExhausted);
  EXPECT_EQ(run.errors.rfind("Warning: No config. file (Zandel.cfg) found.\n", 0), 0u) << run.errors;
}

// Started from anywhere with the build's directory off PATH, as the tour
// runs it, the editor finds the shipped configuration and bindings beside
// itself: no warning, and the shipped F4 (DrawWire) is bound, so that it
// asks for a drawing.
TEST(ZandelStart, ShippedFilesAreFoundBesideTheProgram) {
  TempDir dir;
  ZandelSetup setup{"key F4\nkey Enter\nmove 10 10\n"};
  setup.shipped_files = false;
  const ZandelRun run = RunZandel({}, setup);
  EXPECT_EQ(run.status, kScriptExhausted);
  EXPECT_EQ(run.errors.find("No config. file"), std::string::npos) << run.errors;
  EXPECT_EQ(run.trace, std::vector<std::string>{"query \"No active window to work on.\" \"Continue\""});
}

TEST(ZandelStart, ConfigurationErrorEndsWith99) {
  TempDir dir;
  WriteFile("Zandel.cfg", "Mouse TRUE\nSnapDistance many\n");
  const ZandelRun run = RunZandel({}, ZandelSetup{""});
  EXPECT_EQ(run.status, kConfigErrorStatus);
  EXPECT_NE(run.errors.find("Config. file error"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("line 2"), std::string::npos) << run.errors;
  EXPECT_TRUE(run.trace.empty());
}

// A snap step outside 1..1024 is refused, not wrapped at 16 bits (65552
// would be a step of 16).
TEST(ZandelStart, SnapDistanceOutsideItsRangeEndsWith99) {
  for (const char* value : {"0", "1025", "65552"}) {
    TempDir dir;
    WriteFile("Zandel.cfg", std::string("Mouse TRUE\nSnapDistance ") + value + "\n");
    const ZandelRun run = RunZandel({}, ZandelSetup{""});
    EXPECT_EQ(run.status, kConfigErrorStatus) << value;
    EXPECT_EQ(run.errors, "Config. file error [" + dir.path() + "/Zandel.cfg line 2]: Integer from 1 to 1024 expected.\n")
        << value;
    EXPECT_TRUE(run.trace.empty());
  }
}

TEST(ZandelStart, BindingsErrorsEndWithMinusOne) {
  const struct {
    const char* file;
    std::string message;
  } cases[] = {
      {"ZoomIn Z+ 90\nZoomy Z 91\n", "No such function as \"Zoomy\", binding file \"Zandel.BND\", line 2.\n"},
      {"; keys\nZoomIn Z+ F1\n", "Wrong format, binding file \"Zandel.BND\", line 2.\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteFile("Zandel.BND", c.file);
    const ZandelRun run = RunZandel({}, ZandelSetup{""});
    EXPECT_EQ(run.status, kUsageStatus) << c.file;
    EXPECT_EQ(run.errors, c.message);
    EXPECT_TRUE(run.trace.empty());
  }
}

TEST(ZandelStart, NoBindingsFileMeansNoBoundKeys) {
  TempDir dir;
  const ZandelRun run = RunZandel({}, LoneZandel("key 9\nkey +\nkey 315\nmove 10 10\n"));
  EXPECT_EQ(run.status, kScriptExhausted);
  EXPECT_TRUE(run.trace.empty());
}

TEST(ZandelDispatch, BoundDrawKeyWithoutDrawingThenSameAgain) {
  TempDir dir;
  WriteFile("Zandel.BND", "DrawLine W 119\n");
  const ZandelRun run = RunZandel({}, ZandelSetup{"key w\nkey c\nkey Tab\nkey c\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::string refusal = "query \"No active window to work on.\" \"Continue\"";
  EXPECT_EQ(run.trace, (std::vector<std::string>{refusal, refusal}));
}

TEST(ZandelDispatch, SameAgainBeforeAnyBoundKeyDoesNothing) {
  TempDir dir;
  WriteFile("Zandel.BND", "DrawLine W 119\n");
  const ZandelRun run = RunZandel({}, ZandelSetup{"key Tab\nclick 320 240 both\nmove 20 20\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_TRUE(run.trace.empty());
}

// Bound keys are looked up before their usual meaning: Tab no longer
// repeats, Enter no longer selects.
TEST(ZandelDispatch, BoundTabAndEnterRunTheirCommands) {
  TempDir dir;
  WriteFile("Zandel.BND", "DrawLine T 9\nDrawWire E 13\n");
  const ZandelRun run = RunZandel({}, ZandelSetup{"key Tab\nkey c\nkey Enter\nkey c\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::string refusal = "query \"No active window to work on.\" \"Continue\"";
  EXPECT_EQ(run.trace, (std::vector<std::string>{refusal, refusal}));
}

TEST(ZandelDispatch, MenuPreconditions) {
  TempDir dir;
  const ZandelRun run = RunZandel(
      {}, ZandelSetup{"click 140 15\nkey c\nclick 230 15\nkey c\nclick 410 15\nkey c\nclick 500 15\nkey c\n"
                      "click 320 15\nkey Space\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(run.trace, (std::vector<std::string>{
                           "query \"No windows to work on.\" \"Continue\"",
                           "query \"No active window to work on.\" \"Continue\"",
                           "query \"No active window to work on.\" \"Continue\"",
                           "query \"No active window to work on.\" \"Continue\"",
                           "menu \"LoadLibrary         \" none",
                       }));
}

}  // namespace

namespace {

// The copied example's first 31 lines: header, libraries, layers.
std::string ExampleHeader() {
  const std::string example = ReadFile("circuit.ZDL");
  size_t end = 0;
  for (int line = 0; line < 31; ++line) end = example.find('\n', end) + 1;
  return example.substr(0, end);
}

// A part that no library defines.
const char* const kMissingPart =
    "L NOSUCH     U9         H H 160 284 160 140\n"
    "\t1    160  212  112  164  208  260 \n"
    "\t1    0    0    -1  \n";

TEST(ZandelDrawing, MissingPartIsReportedAndSkipped) {
  TempDir dir;
  CopyExamples();
  WriteFile("missing.ZDL", ExampleHeader() + kMissingPart);
  const ZandelRun run = RunZandel({"missing.ZDL"}, ZandelSetup{"key Space\nkey c\nmove 630 470\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{"query \"Failed to find part \\\"NOSUCH\\\" in library\" \"Continue\""}));
}

// A bound key at the missing part's message, in the middle of a redraw,
// keeps its plain meaning: a command run there could close the drawing
// being drawn (the toolkit stopped with "Window to delete not found.").
// Once the redraws are done the same key runs its command.
TEST(ZandelDrawing, BoundKeysWaitWhileAWindowDrawsItself) {
  TempDir dir;
  CopyExamples();
  const std::string wire = "P L  0 2\n\t1800 1200\n\t2200 1200\n";
  WriteFile("missing.ZDL", ExampleHeader() + wire + wire + kMissingPart + wire + wire + wire);
  WriteFile("Zandel.BND", "CloseZDLFile  k  107\n");
  // k at the message, c for every message and once more, then k and Enter
  // to close the drawing.
  const ZandelRun run =
      RunZandel({"missing.ZDL"}, ZandelSetup{"key Space\nkey k\nkey c\nkey c\nkey c\nkey c\nkey k\nkey Enter\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::string missing = "query \"Failed to find part \\\"NOSUCH\\\" in library\" \"Continue\"";
  size_t last_query = 0;
  std::vector<size_t> selects;
  for (size_t i = 0; i < run.trace.size(); ++i) {
    if (run.trace[i].rfind("query", 0) == 0) {
      EXPECT_EQ(run.trace[i], missing);
      last_query = i;
    }
    if (run.trace[i] == "message \"Select window\"") selects.push_back(i);
  }
  EXPECT_GT(last_query, 0u);
  // The command ran once, after the messages of the redraws.
  ASSERT_EQ(selects.size(), 1u);
  EXPECT_GT(selects[0], last_query);
}

}  // namespace

namespace {

// Ctrl-C while the editor waits for input changes nothing: the script goes
// on afterwards and the run ends as scripts do.
TEST(ZandelSignals, InterruptIsIgnored) {
  TempDir dir;
  ASSERT_EQ(mkfifo("input.fifo", 0600), 0);
  const pid_t pid = StartZandel({}, ZandelSetup{}, "input.fifo");
  std::FILE* input = std::fopen("input.fifo", "w");
  ASSERT_NE(input, nullptr);
  std::fputs("move 10 10\n", input);
  std::fflush(input);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill(pid, SIGINT);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::fputs("move 20 20\nsnapshot alive.png\n", input);
  std::fclose(input);
  const ZandelRun run = FinishZandel(pid);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_TRUE(std::filesystem::exists("alive.png"));
}

// Ended from outside while pop-ups keep the screen under them in files,
// the editor removes the files and ends by the same signal.
TEST(ZandelSignals, TerminationRemovesTheImageFiles) {
  // The files of the first and the second pop-up.
  auto image_file = [](const std::string& start) {
    for (const auto& entry : std::filesystem::directory_iterator("."))
      if (entry.path().filename().string().rfind(start, 0) == 0) return true;
    return false;
  };
  const std::string first = "Kelp$Tmp.SMA-", second = "Kelp$Tmp.SMB-";
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    WriteFile("Zandel.cfg", "Mouse TRUE\nSaveBackMethod 3\n");
    ASSERT_EQ(mkfifo("input.fifo", 0600), 0);
    const pid_t pid = StartZandel({}, ZandelSetup{}, "input.fifo");
    std::FILE* input = std::fopen("input.fifo", "w");
    ASSERT_NE(input, nullptr);
    // The Display menu's box without a drawing, and the one of the bound
    // ZoomOut over it.
    std::fputs("click 230 15\nkey F8\n", input);
    std::fflush(input);
    for (int i = 0; i < 200 && !image_file(second); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_TRUE(image_file(first));
    EXPECT_TRUE(image_file(second));
    kill(pid, signal);
    const ZandelRun run = FinishZandel(pid);
    std::fclose(input);
    EXPECT_EQ(run.status, 128 + signal) << run.errors;
    EXPECT_FALSE(image_file(first));
    EXPECT_FALSE(image_file(second));
  }
}

}  // namespace

namespace {

TEST(ZandelConfiguration, DeviceSettingsReachTheToolkit) {
  TempDir dir;
  // GraphDriver comes after SVGANameMode: the user driver only with 999.
  const struct {
    const char* config;
    int width, height;
  } cases[] = {
      {"GraphDriver 999\nSVGANameMode \"ZANVGA16.2\"\n", 1024, 768},
      {"SVGANameMode \"ZANVGA16.2\"\nGraphDriver 9\n", 640, 480},
      {"GraphDriver 3\n", 640, 350},
  };
  for (const auto& c : cases) {
    WriteFile("Zandel.cfg", c.config);
    const ZandelRun run = RunZandel({}, ZandelSetup{"snapshot screen.png\n"});
    EXPECT_EQ(run.status, kScriptExhausted) << c.config << run.errors;
    const RgbImage screen = LoadSnapshot("screen.png");
    EXPECT_EQ(screen.width, c.width) << c.config;
    EXPECT_EQ(screen.height, c.height) << c.config;
  }
}

TEST(ZandelConfiguration, LibraryOnNoSearchPathEndsWithOne) {
  TempDir dir;
  WriteFile("Zandel.cfg", "Libraries \"nosuchlib\"\n");
  const ZandelRun run = RunZandel({}, ZandelSetup{"move 10 10\n"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("ZANDEL: Libraries not found in search path, and ZDLLIB not set\n"), std::string::npos)
      << run.errors;
}

TEST(ZandelConfiguration, LibrariesLoadedAtStart) {
  TempDir dir;
  CopyExamples();
  // Without the configuration's libraries the drawing's parts are missing
  // (its own library line is emptied); with them it draws as usual.
  std::string drawing = ReadFile("circuit.ZDL");
  drawing.replace(drawing.find("LIBS:parts,logic"), 16, "LIBS:");
  WriteFile("nolibs.ZDL", drawing);
  WriteFile("Zandel.cfg", "Mouse TRUE\nLibraries \"parts,logic\"\n");
  const ZandelRun run = RunZandel({"nolibs.ZDL"}, ZandelSetup{"key Space\nmove 600 400\nsnapshot s.png\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_TRUE(TraceLines(run, "query").empty());
  // Each library's path is the status message while it is read.
  ASSERT_GE(run.trace.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(run.trace.begin(), run.trace.begin() + 4), ExampleLibraryMessages());
  EXPECT_EQ(CompareWithGolden("s.png", "start_one_file.png"), "");
}

}  // namespace

namespace {

TEST(ZandelStart, WindowNamesAskForTheNamedCorner) {
  TempDir dir;
  CopyExamples();
  WriteFile("Zandel.cfg", "Mouse TRUE\nWindowName TRUE\n");
  const ZandelRun run = RunZandel({"circuit.ZDL"}, ZandelSetup{"key Space\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  // The title is the whole path, with the case the file has.
  const std::string expected = "message \"Select first \\\"" + dir.path() + "/circuit.ZDL\\\" corner\"";
  EXPECT_EQ(TraceLines(run, "message"),
            (std::vector<std::string>{ExampleLibraryMessages()[0], ExampleLibraryMessages()[2], expected}));
}

}  // namespace
