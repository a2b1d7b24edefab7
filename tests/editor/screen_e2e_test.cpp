// The screen as large as asked for, and a save under the drawing's own name
// without the question, in the real editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture_drawing.h"
#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

constexpr int kScriptExhausted = 3;
const char* const kBindings =
    "SaveZDLFile S 115\nDrawConnect C 99\nModifyDelete D 100\nUndo U 117\nDrawWire W 119\nRedo R 114\nRedrawAll A 97\n";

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

// "zandel NAME" on a drawing that does not exist: with NewFileByName an
// empty drawing under that name (a bare name gets ".ZDL"), saved there by
// the first save without a question; without it, no window and nothing
// written.  A name that exists is read as always.
TEST(ZandelNewFileByName, ANameThatDoesNotExistOpensEmptyAndIsSavedThere) {
  struct Case {
    const char* config;
    const char* argument;
    const char* saved;  // the file written by the save, or "" for none
  };
  const Case cases[] = {
      {"NewFileByName TRUE\nSaveWithoutAsking TRUE\n", "fresh.ZDL", "fresh.ZDL"},
      {"NewFileByName TRUE\nSaveWithoutAsking TRUE\n", "fresh", "fresh.ZDL"},
      {"NewFileByName TRUE\nSaveWithoutAsking TRUE\n", "sub/fresh.ZDL", "sub/fresh.ZDL"},
      {"NewFileByName TRUE\nSaveWithoutAsking TRUE\n", "nowhere/fresh.ZDL", ""},
      {"SaveWithoutAsking TRUE\n", "fresh.ZDL", ""},
      {"NewFileByName FALSE\nSaveWithoutAsking TRUE\n", "fresh.ZDL", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::create_directory("sub");
    WriteFile("Zandel.cfg", std::string("Mouse TRUE\nLibraries \"parts,logic\"\n") + c.config);
    WriteFile("Zandel.BND", kBindings);
    // A wire across the middle of the window, then the save.
    const ZandelRun run = RunZandel({c.argument}, ZandelSetup{"key Space\nkey w\nclick 200 240\nclick 400 240\nclick 400 240\nkey s\n"});
    EXPECT_EQ(run.status, kScriptExhausted) << c.argument << run.errors;
    const bool opened = *c.saved != '\0';
    EXPECT_EQ(TraceLines(run, "query \"Save as").size(), 0u) << c.argument;
    if (opened) {
      const std::vector<std::string> records = fixture::Records(c.saved);
      ASSERT_EQ(records.size(), 3u) << c.argument;
      EXPECT_EQ(records[0].rfind("P L 0 2", 0), 0u) << c.argument;
    }
    EXPECT_EQ(std::filesystem::exists("fresh.ZDL"), std::string(c.saved) == "fresh.ZDL") << c.argument;
  }
  // An existing drawing is read, whatever the option says.
  TempDir dir;
  const ZandelRun run = RunWith("NewFileByName TRUE\n", "snapshot s.png\n");
  EXPECT_EQ(TraceLines(run, "query \"Failed").size(), 0u) << run.errors;
  EXPECT_EQ(fixture::Records("w.ZDL").size(), fixture::Join({fixture::kWire, fixture::kEndDot, fixture::kDot, fixture::kText, fixture::kPart}).size());
}

// A vertical wire from below ending on the middle of the fixture's wire.
std::string WireOntoTheMiddle() {
  return std::string("key w\n") + fixture::Click(2000, 1760) + fixture::Click(2000, 1280) + fixture::Click(2000, 1280);
}
const std::vector<std::string> kNewWire = {"P L 0 2", "2000 1760", "2000 1280"};
const char* const kSaveAsked = "key s\nkey y\n";

bool Has(const std::vector<std::string>& records, const std::vector<std::string>& lines) {
  return std::search(records.begin(), records.end(), lines.begin(), lines.end()) != records.end();
}

TEST(ZandelAutoJunctions, AWireEndedOnAnothersMiddleGetsItsDotOnlyWithTheOption) {
  struct Case {
    const char* config;
    bool dot;
  };
  const Case cases[] = {{"", false}, {"AutoJunctions TRUE\n", true}, {"AutoJunctions FALSE\n", false}};
  for (const Case& c : cases) {
    TempDir dir;
    const ZandelRun run = RunWith(c.config, std::string(fixture::kWholeArea) + WireOntoTheMiddle() + kSaveAsked);
    EXPECT_EQ(run.status, kScriptExhausted) << c.config << run.errors;
    const std::vector<std::string> records = fixture::Records("w.ZDL");
    EXPECT_TRUE(Has(records, kNewWire)) << c.config;
    EXPECT_EQ(Has(records, {fixture::Dot(2000, 1280)}), c.dot) << c.config;
    EXPECT_TRUE(Has(records, fixture::kEndDot)) << c.config;
  }
}

const char* const kPointerAway = "move 633 470\n";

TEST(ZandelAutoJunctions, OneUndoStepTakesTheWireAndItsDotAndRedoBringsBoth) {
  TempDir dir;
  const ZandelRun run =
      RunWith("AutoJunctions TRUE\n", std::string(fixture::kWholeArea) + kPointerAway + "snapshot before.png\n" +
                                           WireOntoTheMiddle() + "key u\n" + kPointerAway + "snapshot undone.png\n" +
                                           "key a\n" + kPointerAway + "snapshot redrawn.png\nkey r\n" + kSaveAsked);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  // Undone, the screen is the loaded drawing's, with no fragment left.
  EXPECT_TRUE(SameImage(LoadSnapshot("undone.png"), LoadSnapshot("redrawn.png")));
  EXPECT_TRUE(SameImage(LoadSnapshot("before.png"), LoadSnapshot("undone.png")));
  const std::vector<std::string> records = fixture::Records("w.ZDL");
  EXPECT_TRUE(Has(records, kNewWire));
  EXPECT_TRUE(Has(records, {fixture::Dot(2000, 1280)}));
}

TEST(ZandelAutoJunctions, DeletingTheWireTakesTheDotItLeavesAlone) {
  TempDir dir;
  const ZandelRun run =
      RunWith("AutoJunctions TRUE\n", std::string(fixture::kWholeArea) + WireOntoTheMiddle() + "key d\n" +
                                           fixture::Click(2000, 1520) + fixture::kSelect + kPointerAway +
                                           "snapshot deleted.png\nkey a\n" + kPointerAway + "snapshot redrawn.png\n" +
                                           kSaveAsked);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::vector<std::string> records = fixture::Records("w.ZDL");
  EXPECT_FALSE(Has(records, kNewWire));
  EXPECT_FALSE(Has(records, {fixture::Dot(2000, 1280)}));
  EXPECT_TRUE(Has(records, fixture::kEndDot));  // the fixture's own dot at the wire's end stays
  EXPECT_TRUE(Has(records, fixture::kDot));
  EXPECT_TRUE(SameImage(LoadSnapshot("deleted.png"), LoadSnapshot("redrawn.png")));
}

}  // namespace
