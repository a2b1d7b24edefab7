// The screen as large as asked for, and a save under the drawing's own name
// without the question, in the real editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture_drawing.h"
#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

constexpr int kScriptExhausted = 3;
const char* const kBindings = "SaveZDLFile S 115\nDrawConnect C 99\nModifyDelete D 100\nUndo U 117\n";

ZandelRun RunWith(const std::string& config, const std::string& script) {
  WriteFile("Zandel.cfg", "Mouse TRUE\nLibraries \"parts,logic\"\n" + config);
  WriteFile("Zandel.BND", kBindings);
  fixture::WriteFixture("w.ZDL");
  return RunZandel({"w.ZDL"}, ZandelSetup{script});
}

const char* const kScreenSizeWarning =
    "Warning: ScreenSize \"%s\" not understood (WIDTHxHEIGHT from 640x480 to 4096x4096, or auto): the graphics "
    "mode's screen is kept.\n";

std::string Warning(const std::string& value) {
  std::string text = kScreenSizeWarning;
  text.replace(text.find("%s"), 2, value);
  return text;
}

TEST(ZandelScreenSize, TheScreenIsAsLargeAsAskedAndABadSizeIsSaid) {
  struct Case {
    const char* config;
    int width, height;
    bool warned;
  };
  const Case cases[] = {
      {"", 640, 480, false},
      {"ScreenSize \"1280x1024\"\n", 1280, 1024, false},
      {"ScreenSize \"800x600\"\n", 800, 600, false},
      {"ScreenSize \"auto\"\n", 640, 480, false},  // headless: no desktop to fill
      {"ScreenSize \"\"\n", 640, 480, false},
      {"ScreenSize \"100x100\"\n", 640, 480, true},
      {"ScreenSize \"1280 x 1024\"\n", 640, 480, true},
      {"ScreenSize \"99999x1024\"\n", 640, 480, true},
      {"ScreenSize \"big\"\n", 640, 480, true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const ZandelRun run = RunWith(c.config, "snapshot s.png\n");
    EXPECT_EQ(run.status, kScriptExhausted) << c.config << run.errors;
    const RgbImage image = LoadSnapshot("s.png");
    EXPECT_EQ(image.width, c.width) << c.config;
    EXPECT_EQ(image.height, c.height) << c.config;
    const size_t quote = std::string(c.config).find('"');
    const std::string value =
        quote == std::string::npos ? "" : std::string(c.config).substr(quote + 1, std::string(c.config).rfind('"') - quote - 1);
    EXPECT_EQ(run.errors.find(Warning(value)) != std::string::npos, c.warned) << c.config << run.errors;
  }
}

// The menu bar, the pop-ups and the drawing window laid out for a larger
// screen: the menu bar spans it, a menu opens under its title.
TEST(ZandelScreenSize, MenusAndWindowsLaidOutForTheScreen) {
  TempDir dir;
  const ZandelRun run = RunWith("ScreenSize \"1280x1024\"\n",
                                "key Space\nmove 1270 1010\nsnapshot big.png\nclick 1200 15\nsnapshot menu.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(CompareWithGolden("big.png", "screen_1280x1024.png"), "");
  EXPECT_EQ(CompareWithGolden("menu.png", "screen_1280x1024_menu.png"), "");
}

TEST(ZandelSaveWithoutAsking, OwnNameSavedAtOnceOnlyWithTheOption) {
  struct Case {
    const char* config;
    bool asked;
  };
  const Case cases[] = {{"", true}, {"SaveWithoutAsking TRUE\n", false}, {"SaveWithoutAsking FALSE\n", true}};
  for (const Case& c : cases) {
    TempDir dir;
    // A dot deleted, then a save: with the question, "y" answers it.
    const std::string script = std::string(fixture::kWholeArea) + "key d\n" + fixture::Click(2000, 1600) +
                               fixture::kSelect + "key s\n" + (c.asked ? "key y\n" : "");
    const ZandelRun run = RunWith(c.config, script);
    EXPECT_EQ(run.status, kScriptExhausted) << c.config << run.errors;
    const std::vector<std::string> queries = TraceLines(run, "query \"Save as");
    EXPECT_EQ(queries.size(), c.asked ? 1u : 0u) << c.config;
    const std::vector<std::string> records = fixture::Records("w.ZDL");
    EXPECT_EQ(std::find(records.begin(), records.end(), fixture::Dot(2000, 1600)), records.end()) << c.config;
    EXPECT_EQ(records.size(), fixture::Join({fixture::kWire, fixture::kEndDot, fixture::kText, fixture::kPart}).size())
        << c.config;
  }
}

}  // namespace
