// Random sessions of the real editor: scripts of every key bound in the
// shipped Zandel.BND and of Undo, Redo and ModifyDrag (single presses and
// keys held down), the keys that
// answer boxes and move the cursor, clicks on the menu bar, on menu entries
// and anywhere, turns of the wheel anywhere, and menu commands started inside every kind of wait of a
// running command, under several configurations.  Each session must end
// normally: at the end of its script (or through the editor's own exit),
// without a toolkit error, without a sanitizer report and without leaving
// image files behind.
//
// The seeds are fixed, so a failure is repeated by its seed.  More sessions:
// ZANDEL_RANDOM_SESSIONS=N (and ZANDEL_RANDOM_FIRST_SEED=S) on the command
// line of this test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

constexpr int kScriptExhausted = 3;
constexpr int kEditorExit = 0;
constexpr int kDefaultSessions = 40;

// Commands the sessions press besides the shipped keys: each is bound in
// the session's own bindings file unless the shipped file binds it.
struct ExtraBinding {
  const char* name;
  const char* label;
  int key;
};
const ExtraBinding kExtraBindings[] = {{"Undo", "^Z", 26}, {"Redo", "^Y", 25}, {"ModifyDrag", "SF6", 345}};

// The shipped bindings file with the extra commands it lacks, and the key
// codes it binds.
struct SessionBindings {
  std::string text;
  std::vector<int> keys;
};

SessionBindings SessionBoundKeys() {
  std::ifstream in(SHIPPED_BINDINGS);
  SessionBindings b;
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    b.text += line + "\n";
    if (line.empty() || line[0] == ';' || line[0] == '\r') continue;
    std::istringstream words(line);
    std::string name, label;
    int key = 0;
    if (!(words >> name >> label >> key)) continue;
    names.push_back(name);
    // The key that leaves the editor would end most sessions early; the
    // File menu's exit, reached by the clicks, stays.
    if (name != "ExitZandel") b.keys.push_back(key);
  }
  for (const ExtraBinding& extra : kExtraBindings) {
    if (std::find(names.begin(), names.end(), extra.name) != names.end()) continue;
    b.text += std::string(extra.name) + " " + extra.label + " " + std::to_string(extra.key) + "\n";
    b.keys.push_back(extra.key);
  }
  return b;
}

int EnvNumber(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : fallback;
}

class SessionWriter {
 public:
  SessionWriter(unsigned seed, const std::vector<int>& bound) : rng_(seed), bound_(bound) {}

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  std::string Script(int lines) {
    std::string s;
    for (int i = 0; i < lines; ++i) s += Line();
    return s;
  }

  // The configuration: the mouse always, the rest drawn at random.
  std::string Configuration() {
    std::string cfg = "Mouse TRUE\n";
    if (Below(4) == 0) cfg += "AllowAsyncEvents FALSE\n";
    if (Below(3) == 0) cfg += "SaveBackMethod 3\n";
    if (Below(3) == 0) cfg += "WindowName TRUE\n";
    if (Below(4) == 0) cfg += "AutoPan TRUE\n";
    if (Below(2) == 0) cfg += "ShowGrid TRUE\n";
    const int drivers[] = {0, 0, 0, 1, 3, 7};
    cfg += "GraphDriver " + std::to_string(drivers[Below(6)]) + "\n";
    return cfg;
  }

 private:
  std::string Key(int code) { return "key " + std::to_string(code) + "\n"; }
  std::string At(const char* what, int x, int y) {
    return std::string(what) + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
  }

  std::string Line() {
    static const char* const kAnswers[] = {"c", "y", "n", "Enter", "Space", "Tab", "Esc", "Backspace"};
    static const char* const kMoves[] = {"Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "4", "6", "8", "2"};
    static const char* const kButtons[] = {"", " right", " both", " middle"};
    const int cells[] = {47, 140, 230, 320, 410, 500, 590};
    const int pick = Below(100);
    if (pick < 24) return Key(bound_[Below(static_cast<int>(bound_.size()))]);
    if (pick < 27) {
      // A key held down.
      const std::string key = Key(bound_[Below(static_cast<int>(bound_.size()))]);
      std::string held;
      for (int n = 10 + Below(60); n > 0; --n) held += key;
      return held;
    }
    if (pick < 45) return std::string("key ") + kAnswers[Below(8)] + "\n";
    if (pick < 50) return std::string("key ") + kMoves[Below(12)] + "\n";
    if (pick < 53) return "type " + std::string(1, static_cast<char>('a' + Below(26))) + std::to_string(Below(100)) + "\n";
    if (pick < 63) return At("click", cells[Below(7)], 15);
    if (pick < 72) return At("click", cells[Below(7)] + Below(40) - 20, 50 + 12 * Below(13));
    if (pick < 85) {
      std::string click = At("click", Below(640), Below(480));
      return click.insert(click.size() - 1, kButtons[Below(4)]);
    }
    if (pick < 92) return At("move", Below(640), Below(480));
    if (pick < 95) {
      // The wheel anywhere, over pop-ups, lists and rubber bands too.
      static const char* const kHeld[] = {"", " ctrl", " shift"};
      std::string turn = At("wheel", Below(640), Below(480));
      const int notches = 1 + Below(3);
      return turn.insert(turn.size() - 1, " " + std::to_string(Below(2) ? notches : -notches) + kHeld[Below(3)]);
    }
    if (pick < 97) return At(Below(2) ? "press" : "release", Below(640), Below(480));
    return Nested();
  }

  // A command started by its shipped key and brought to one of its waits,
  // then a click on a menu-bar cell and one on a row of its menu: the menu
  // command starts inside the wait (or is refused there).
  std::string Nested() {
    static const char* const kWaits[] = {
        "key F5\n",                                                   // the part name's question
        "key F5\ntype r\nkey Enter\n",                               // the Transform menu
        "key F5\ntype 7400\nkey Enter\ntype 2\nkey Enter\nclick 160 207\n",  // placing a unit
        "key F5\ntype r\nkey Enter\nclick 160 207\nclick 330 250\nkey y\nkey n\n",  // placing its name
        "key F5\ntype gnd\nkey Enter\nclick 160 207\nclick 330 250\n",  // a yes-or-no question
        "key F6\n",                                                   // picking
        "key F6\nclick 250 250\nkey Enter\n",                        // moving what was picked
        "key F7\nclick 200 150\n",                                   // a rubber box
        "key F4\nclick 300 300\n",                                   // a wire entry
        "key F3\n",                                                   // a list
        "key F1\n",                                                   // the help window being sized
    };
    const int cells[] = {47, 140, 230, 320, 410, 500, 590};
    const int cell = cells[Below(7)];
    return std::string(kWaits[Below(static_cast<int>(std::size(kWaits)))]) + At("click", cell, 15) +
           At("click", cell, 50 + 12 * Below(13));
  }

  std::mt19937 rng_;
  const std::vector<int>& bound_;
};

bool LeftImageFiles() {
  for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
    if (entry.path().filename().string().rfind("Kelp$Tmp", 0) == 0) return true;
  return false;
}

TEST(ZandelRandomSessions, EveryBoundKeyInAnyOrderEndsNormally) {
  const SessionBindings bindings = SessionBoundKeys();
  const std::vector<int>& bound = bindings.keys;
  ASSERT_FALSE(bound.empty()) << "no bindings in " << SHIPPED_BINDINGS;
  const int sessions = EnvNumber("ZANDEL_RANDOM_SESSIONS", kDefaultSessions);
  const int first = EnvNumber("ZANDEL_RANDOM_FIRST_SEED", 1);
  int failures = 0;
  for (int seed = first; seed < first + sessions && failures < 5; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TempDir dir;
    // Commands that change directory stay inside the test's directory.
    std::filesystem::create_directories("a/b");
    std::filesystem::current_path("a/b");
    CopyExamples();
    SessionWriter writer(static_cast<unsigned>(seed), bound);
    WriteFile("Zandel.cfg", writer.Configuration());
    WriteFile("Zandel.BND", bindings.text);
    std::vector<std::string> args;
    for (int n = writer.Below(3); n > 0; --n) args.push_back("circuit.ZDL");
    const ZandelRun run = RunZandel(args, ZandelSetup{writer.Script(150 + writer.Below(250))});
    const bool normal = run.status == kScriptExhausted || run.status == kEditorExit;
    const bool quiet = run.errors.find("KELP_LIB") == std::string::npos &&
                       run.errors.find("Sanitizer") == std::string::npos &&
                       run.errors.find("runtime error") == std::string::npos;
    std::filesystem::current_path(dir.path());
    const bool clean = !LeftImageFiles();
    EXPECT_TRUE(normal && quiet && clean) << "status " << run.status << (clean ? "" : ", image files left") << "\n"
                                          << run.errors;
    EXPECT_TRUE(TraceLines(run, "fatal").empty());
    if (!(normal && quiet && clean)) ++failures;
  }
}

}  // namespace
