// SaveNetList in the real editor: its refusal without a drawing, the file
// name question, the progress, a file that cannot be opened or written,
// and the same file as zannet writes for every example drawing.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/common/run_program.h"
#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScriptExhausted = 3;
// SaveNetList on F5; the window is placed at (60, 60) - (590, 300).
const char* const kBindings = "SaveNetList NET 319\n";
const char* const kPlaceWindow = "click 60 60\nclick 590 300\n";
const std::string kPrompt = "File name to save NET LIST:";

ZandelRun RunWithBindings(const std::vector<std::string>& args, const std::string& script) {
  WriteFile("Zandel.BND", kBindings);
  return RunZandel(args, ZandelSetup{script});
}

std::vector<std::string> DirectoryNames() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ZandelNetList, WithoutADrawingThereIsNothingToSave) {
  TempDir dir;
  const ZandelRun run = RunWithBindings({}, "key F5\nkey c\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"), std::vector<std::string>{"query \"No active window to save.\" \"Continue\""});
}

TEST(ZandelNetList, EveryExampleGivesTheFileZannetWrites) {
  for (const char* drawing : {"circuit", "demo", "transforms"}) {
    TempDir dir;
    for (const auto& e : fs::directory_iterator(ExamplesDir()))
      if (e.is_regular_file()) fs::copy_file(e.path(), e.path().filename());
    const ZandelRun run = RunWithBindings({std::string(drawing) + ".ZDL"},
                                          std::string(kPlaceWindow) +
                                              "move 630 470\nsnapshot before.png\nkey F5\nkey Enter\n"
                                              "move 630 470\nsnapshot after.png\n");
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    const std::string net_file = dir.path() + "/" + drawing + ".NET";
    EXPECT_EQ(TraceLines(run, "query"), std::vector<std::string>{"query \"" + kPrompt + "\" \"" + net_file + "\""});
    // The progress starts at 0 and is taken away at the end.
    std::vector<std::string> progress;
    for (const std::string& line : run.trace)
      if (line.find(" \"Net List - ") != std::string::npos) progress.push_back(line);
    ASSERT_FALSE(progress.empty()) << drawing;
    EXPECT_EQ(progress.front(), "message \"Net List - 0% done.\"");
    EXPECT_EQ(progress.back().rfind("erase \"Net List - ", 0), 0u) << progress.back();

    ProgramRunOptions options;
    options.env = std::vector<std::string>{"PATH=/usr/bin:/bin"};
    const ProgramRun zannet = RunProgramIn(fs::current_path(), ZANNET_BIN, {drawing}, options);
    EXPECT_EQ(zannet.status, 0) << zannet.err;
    EXPECT_EQ(ReadFile(net_file), zannet.out) << drawing;
    if (std::string(drawing) != "transforms") {
      EXPECT_NE(zannet.out.find("Connection:"), std::string::npos);
      // The nets stay highlighted until the next redraw: whatever changed on
      // the screen changed to the one highlight colour.
      const RgbImage before = LoadSnapshot("before.png"), after = LoadSnapshot("after.png");
      std::set<unsigned> colours;
      int changed = 0;
      for (int y = 0; y < after.height; ++y) {
        for (int x = 0; x < after.width; ++x) {
          if (PixelAt(before, x, y) == PixelAt(after, x, y)) continue;
          ++changed;
          colours.insert(PixelAt(after, x, y));
        }
      }
      EXPECT_GT(changed, 300) << drawing;
      EXPECT_EQ(colours.size(), 1u) << drawing;
    }
  }
}

TEST(ZandelNetList, AFileThatCannotBeOpened) {
  TempDir dir;
  CopyExamples();
  const ZandelRun run =
      RunWithBindings({"circuit.ZDL"}, std::string(kPlaceWindow) + "key F5\nkey Esc\ntype nosuchdir/x.NET\n"
                                                                   "key Enter\nkey c\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{"query \"" + kPrompt + "\" \"nosuchdir/x.NET\"",
                                      "query \"Failed to open file\" \"Continue\""}));
  EXPECT_TRUE(TraceLines(run, "message \"Net List").empty());
}

// The net list never takes the place of a drawing: the one it comes from,
// however the answer spells it, or another one open in the editor.  The
// refusal is said and nothing is written; a name in another case is
// another file here, and takes the net list.
TEST(ZandelNetList, NeverWrittenOverADrawing) {
  TempDir dir;
  CopyExamples();
  fs::copy_file(ExamplesDir() + "/demo.ZDL", "demo.ZDL");
  fs::create_directory("sub");
  fs::create_symlink("circuit.ZDL", "link.ZDL");
  const std::string circuit = ReadFile("circuit.ZDL"), demo = ReadFile("demo.ZDL");
  const std::string itself = "\" is the drawing itself; the net list goes to another file";
  const struct {
    std::vector<std::string> drawings;  // the last one is current
    std::string answer, refusal;        // refusal empty: written
  } cases[] = {
      {{"circuit.ZDL"}, "circuit.ZDL", itself},
      {{"circuit.ZDL"}, "./circuit.ZDL", itself},
      {{"circuit.ZDL"}, "sub/../circuit.ZDL", itself},
      {{"circuit.ZDL"}, dir.path() + "/circuit.ZDL", itself},
      {{"circuit.ZDL"}, "link.ZDL", itself},
      {{"./link.ZDL"}, "circuit.ZDL", itself},
      {{"circuit.ZDL", "demo.ZDL"}, "circuit.ZDL", "\" is an open drawing; the net list goes to another file"},
      {{"circuit.ZDL"}, "CIRCUIT.ZDL", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    std::string script;
    for (size_t i = 0; i < c.drawings.size(); ++i) script += kPlaceWindow;
    script += "key F5\nkey Esc\ntype " + c.answer + "\nkey Enter\nkey c\n";
    const ZandelRun run = RunWithBindings(c.drawings, script);
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    std::vector<std::string> expected{TraceQuery(kPrompt, c.answer)};
    if (!c.refusal.empty()) expected.push_back(TraceQuery("\"" + c.answer + c.refusal, "Continue"));
    EXPECT_EQ(TraceLines(run, "query"), expected);
    EXPECT_EQ(TraceLines(run, "message \"Net List").empty(), !c.refusal.empty());
    EXPECT_EQ(ReadFile("circuit.ZDL"), circuit);
    EXPECT_EQ(ReadFile("demo.ZDL"), demo);
    EXPECT_TRUE(fs::is_symlink("link.ZDL"));
  }
  EXPECT_EQ(ReadFile("CIRCUIT.ZDL").substr(0, 13), "\nConnection:\t");
}

// A drawing of 500 resistors, each with a wire on its top pin: a net list
// of some 23,000 characters.
std::string ManyResistors() {
  std::string text = "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:parts\nZANLAYER 0 0\nZANLAYER END\n";
  for (int i = 0; i < 500; ++i) {
    const int x = 100 + (i % 50) * 80, y = 300 + (i / 50) * 400;
    text += "L R R" + std::to_string(i) + " H H 0 0 0 0\n\t1 " + std::to_string(x) + " " + std::to_string(y) +
            " 0 0 0 0\n\t1 0 0 -1\n";
    text += "P L 0 2\n\t" + std::to_string(x) + " " + std::to_string(y - 144) + "\n\t" + std::to_string(x + 40) +
            " " + std::to_string(y - 144) + "\n";
  }
  return text;
}

// A file size limit below the net list stands in for a full disk; the
// editor's trace stays below it.  The signal the limit raises has its
// default action, as it has when the editor is started from a shell.
TEST(ZandelNetList, AFullDiskSaysSoAndLeavesNoFile) {
  TempDir dir;
  CopyExamples();
  WriteFile("big.ZDL", ManyResistors());
  WriteFile("big.NET", "old\n");
  WriteFile("Zandel.BND", kBindings);
  ZandelSetup setup{std::string(kPlaceWindow) + "key F5\nkey Enter\nkey c\n"};
  setup.prepare = [] {
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{12000, 12000};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  const ZandelRun run = RunZandel({"big.ZDL"}, setup);

  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::string net_file = dir.path() + "/big.NET";
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{"query \"" + kPrompt + "\" \"" + net_file + "\"",
                                      "query \"Failed to write " + net_file + ": File too large\" \"Continue\""}));
  EXPECT_EQ(ReadFile("big.NET"), "old\n");
  for (const std::string& name : DirectoryNames()) EXPECT_NE(name.rfind(".zdl-", 0), 0u) << name;
}

// A net list name longer than the answer may be: its first 254 characters
// name another file, which is never written.  Inside the current directory
// the name is offered relative to it; elsewhere nothing is offered.
TEST(ZandelNetList, ALongNameIsNotOfferedCutShort) {
  const struct {
    bool inside;         // the drawing lies in the current directory
    std::string answer;  // the name offered and taken with Enter
    std::string note;    // the status message while it is asked
  } cases[] = {
      {true, "drawing_with_a_long_name.NET", "Full name has 269 characters: offered relative to the current directory"},
      {false, "", "Nothing offered: 299 characters, more than 254"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // 240 characters of directory; outside, 30 more below it.
    const std::string near = dir.path() + "/" + std::string(240 - dir.path().size() - 1, 'd');
    const std::string far = near + "/" + std::string(29, 'e');
    const std::string home = c.inside ? near : far;
    fs::create_directories(home);
    const std::string drawing = home + "/drawing_with_a_long_name.ZDL";
    WriteFile(drawing, "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n");
    const std::string cut = (home + "/drawing_with_a_long_name.NET").substr(0, 254);
    fs::create_directories(fs::path(cut).parent_path());
    WriteFile(cut, "keep\n");
    fs::current_path(c.inside ? near : dir.path());
    const ZandelRun run =
        RunWithBindings({fs::relative(drawing).string()}, std::string(kPlaceWindow) + "key F5\nkey Enter\n");
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_EQ(TraceLines(run, "query"), std::vector<std::string>{"query \"" + kPrompt + "\" \"" + c.answer + "\""});
    EXPECT_EQ(TraceLines(run, "message \"" + c.note).size(), 1u) << c.note;
    EXPECT_EQ(ReadFile(cut), "keep\n");
    EXPECT_EQ(fs::exists(home + "/drawing_with_a_long_name.NET"), c.inside);
  }
}

}  // namespace
