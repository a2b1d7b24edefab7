// A bound key held down in the real editor, in each state it can wait in:
// every press runs its command inside whatever is open, and a command that
// shows a message box opens one more box each time.  The nesting stops where
// the toolkit's stacks would run out: further presses are refused with the
// beep, the program goes on, and acknowledging the boxes gives back the
// screen as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

constexpr int kScriptExhausted = 3;
// A minute of a key held down at the usual repeat rate of 30 a second.
constexpr int kHeldPresses = 60 * 30;
// More than the boxes that can nest.
constexpr int kAcknowledgements = 20;

std::string Repeat(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

// The shipped bindings: F8 zooms out, F9 zooms in.
const std::string kZoomToLimit = Repeat("key F8\n", 4);
const std::string kZoomedDrawing = "key Space\n" + kZoomToLimit;

struct HeldKeyCase {
  const char* state;
  bool drawing;        // the example drawing is named on the command line
  std::string reach;   // the script that brings the editor into the state
  std::string leave;   // and the lines that end it afterwards
};

// Menu-bar cells and the rows of their menus (first row at y = 50).
std::string MenuEntry(int cell_x, int row) {
  return "click " + std::to_string(cell_x) + " 15\nclick " + std::to_string(cell_x) + " " +
         std::to_string(50 + 12 * row) + "\n";
}

std::vector<HeldKeyCase> Cases() {
  std::vector<HeldKeyCase> cases = {
      {"main loop without a drawing", false, "", ""},
      {"main loop, drawing at the largest zoom", true, kZoomedDrawing, ""},
      {"picking the first window corner", true, "", "key Space\n"},
      {"picking the second window corner", true, "click 60 60\n", "key Space\n"},
      {"a yes-or-no question (ShowName)", true, kZoomedDrawing + MenuEntry(140, 5), "key n\n"},
      {"a list (NameActive)", true, kZoomedDrawing + MenuEntry(140, 7), "key Space\n"},
      {"selecting a window (PopWindow)", true, kZoomedDrawing + MenuEntry(140, 0), "key Space\n"},
  };
  const int cells[] = {47, 140, 230, 320, 410, 500, 590};
  const char* names[] = {"File", "Window", "Display", "Libs", "Draw", "Modify", "Status"};
  for (int i = 0; i < 7; ++i) {
    cases.push_back({names[i], true, kZoomedDrawing + "click " + std::to_string(cells[i]) + " 15\n", "key Space\n"});
  }
  return cases;
}

TEST(ZandelHeldKey, EveryStateSurvivesAMinuteOfABoundKey) {
  for (const HeldKeyCase& c : Cases()) {
    SCOPED_TRACE(c.state);
    TempDir dir;
    CopyExamples();
    const std::string script = c.reach + "snapshot before.png\n" + Repeat("key F8\n", kHeldPresses) +
                               Repeat("key c\n", kAcknowledgements) + "snapshot after.png\n" + c.leave +
                               "snapshot left.png\n";
    const ZandelRun run = RunZandel(c.drawing ? std::vector<std::string>{"circuit.ZDL"} : std::vector<std::string>{},
                                    ZandelSetup{script});
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_EQ(run.errors.find("KELP_LIB"), std::string::npos) << run.errors;
    EXPECT_TRUE(TraceLines(run, "fatal").empty());
    // The boxes nested as deep as they may, then the key was refused.
    const std::vector<std::string> refusals = TraceLines(run, "beep 1400 100");
    EXPECT_GT(refusals.size(), kHeldPresses / 2u);
    EXPECT_EQ(TraceLines(run, "beep 400 100").size(), refusals.size());
    // Every box was closed again and put back what it covered.
    EXPECT_TRUE(SameImage(LoadSnapshot("before.png"), LoadSnapshot("after.png")));
  }
}

// A bound key runs its command inside the wait it interrupted, which shows
// the cursor; the line editor of a text question shows it for every key, so
// every menu that asks for text must have put it away first.  Each command
// is started from the main loop and, nested, from the pick of a wire, where
// only a setting of the next pick may run; the others are refused there.
struct TextQueryCase {
  const char* command;
  std::string keys;    // after the command's key: what answers it
  std::string prompt;  // the start of its question
  bool may_nest;       // it may start inside another command (it changes no drawing)
};

TEST(ZandelHeldKey, ATextQuestionOfABoundKeyInEveryMenu) {
  const char* const bindings =
      "ChangeDir F2 316\nSaveZDLAsNew F3 317\nSaveNetList F4 318\nLoadLibByName F5 319\nChDirLibrary F6 320\n"
      "DrawText F7 321\nSetSnapFactor F8 322\nDrawWire F9 323\n";
  const std::vector<TextQueryCase> cases = {
      {"F2", "key Enter\n", "query \"New dir (", false},
      {"F3", "key x\nkey Enter\n", "query \"Zandel file to save to:\"", false},
      {"F4", "key Enter\n", "query \"File name to save NET LIST:\"", false},
      {"F5", "key Enter\n", "query \"New library(ies) to load:\" \"\"", false},
      {"F6", "key Enter\n", "query \"New lib dir (.):\" \".\"", false},
      {"F7", "click 300 200\nkey h\nkey Enter\n", "query \"Text:\" \"h\"", false},
      {"F8", "key Enter\n", "query \"New snap factor [0..1024]:\" \"16\"", true},
  };
  for (const bool nested : {false, true}) {
    for (const TextQueryCase& c : cases) {
      SCOPED_TRACE(std::string(c.command) + (nested ? " in the pick of a wire" : " in the main loop"));
      TempDir dir;
      CopyExamples();
      WriteFile("Zandel.BND", bindings);
      const std::string command = "key " + std::string(c.command) + "\n" + c.keys;
      const std::string script =
          "click 60 60\nclick 590 300\n" + (nested ? "key F9\n" + command + "key Esc\n" : command);
      const ZandelRun run = RunZandel({"circuit.ZDL"}, ZandelSetup{script});
      EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
      EXPECT_EQ(run.errors.find("KELP_LIB"), std::string::npos) << run.errors;
      const std::vector<std::string> queries = TraceLines(run, "query");
      const bool refused = nested && !c.may_nest;
      EXPECT_EQ(TraceLines(run, "message \"Finish or abort the running command first.\"").size(), refused ? 1u : 0u);
      if (refused) continue;
      EXPECT_TRUE(!queries.empty() && queries.front().rfind(c.prompt, 0) == 0)
          << (queries.empty() ? "no question" : queries.front());
    }
  }
}

}  // namespace
