// Finding a part by typing part of its name, in the real editor: the list
// of matches at "Library part name:" and in View Libs, and a KiCad timer
// found, placed, wired to a KiCad resistor and net-listed by zannet.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "schematic/library.h"
#include "schematic/part_search.h"
#include "tests/common/run_program.h"
#include "tests/common/temp_dir.h"
#include "saved_drawing.h"
#include "zandel_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScriptExhausted = 3;
// Bound keys: DrawLibItem F5, ViewLibrary F6, LoadLibrary F7, LoadLibByName
// F9, DrawWire w, SaveZDLAsNew shift-F6.
const char* const kBindings =
    "DrawLibItem F5 319\nViewLibrary F6 320\nLoadLibrary F7 321\nLoadLibByName F9 323\nDrawWire W 119\n"
    "SaveZDLAsNew SV 345\n";
// The window from (60, 60) to (590, 400): a pick at screen (x, y) is the
// drawing point (1900 + 4 (x - 300), 1160 + 4 (y - 200)), snapped to 16.
const char* const kPlaceWindow = "click 60 60\nclick 590 400\n";
const char* const kPlaceIt = "click 160 207\n";
const char* const kSave = "key 345\nkey Home\ntype saved\nkey Enter\n";
// No chip name, no part name; the converted parts carry a Value, whose
// question ("Value:") keeps the offered one on Enter.
const char* const kNoNames = "key n\nkey n\nkey Enter\n";

// A click on row `row` of a list of `count` items centred on the screen
// (at most 24 rows are shown).
std::string ListRow(size_t row, size_t count) {
  const int rows = static_cast<int>(std::min<size_t>(count, 24));
  const int top = 240 - (rows * 12 + 16) / 2 + 8;
  return "click 320 " + std::to_string(top + 12 * static_cast<int>(row) + 5) + "\n";
}

// Converts `files` with the real zanimport into the current directory.
void Import(const std::vector<std::string>& files) {
  const ProgramRun run = RunProgramIn(fs::current_path(), ZANIMPORT_BIN, files);
  ASSERT_EQ(run.status, 0) << run.err;
}

ZandelRun RunOn(const std::string& libs, const std::string& script) {
  WriteFile("empty.ZDL", "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:" + libs + "\n");
  WriteFile("Zandel.BND", kBindings);
  return RunZandel({"empty.ZDL"}, ZandelSetup{std::string(kPlaceWindow) + script});
}

std::vector<std::string> ChipNames(const std::string& path) {
  SavedDrawing saved;
  EXPECT_TRUE(ReadSaved(path, &saved));
  std::vector<std::string> names;
  for (const DrawGenericStruct* o : saved.objects)
    if (o->kind == kKindLibItem) names.push_back(static_cast<const DrawLibItemStruct*>(o)->chip_name);
  return names;
}

TEST(ZandelPartSearch, APatternOrAnUnknownNameOffersTheMatchesNarrowestFirst) {
  TempDir dir;
  Import({FIXTURES_DIR "/cases.kicad_sym"});
  fs::copy_file(ExamplesDir() + "/parts.lib", "parts.lib");
  // "*op*" matches the op-amps of the converted library, shortest first;
  // the first is chosen with Enter and placed as unit 2.
  ZandelRun run = RunOn("cases,parts", "key F5\ntype *op*\nkey Enter\n" + ListRow(0, 4) + "key End\nkey Backspace\ntype 2\n"
                                       "key Enter\n" + std::string(kPlaceIt) + "click 303 200\n" + kNoNames + kSave);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "list"),
            std::vector<std::string>{"list \"Find Part\" \"OPAMP           cases    Dual op-amp\""});
  EXPECT_EQ(ChipNames("saved.ZDL"), std::vector<std::string>{"OPAMP"});
  // A name that no library has is looked for inside the names ("pins" in
  // PINS4, typed in lower case); a pattern without a match is reported.
  fs::remove("saved.ZDL");
  run = RunOn("cases,parts", std::string("key F5\ntype *zz?\nkey Enter\nkey Enter\nkey F5\nkey End\n") +
                                 "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n" +
                                 "type pins\nkey Enter\n" + ListRow(0, 1) + kPlaceIt + "click 303 200\n" + kNoNames + kSave);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query \"No part"), std::vector<std::string>{"query \"No part matches \\\"*ZZ?\\\"\" \"Continue\""});
  EXPECT_EQ(TraceLines(run, "list"),
            std::vector<std::string>{"list \"Find Part\" \"PINS4           cases    Four pins, one each way\""});
  EXPECT_EQ(ChipNames("saved.ZDL"), std::vector<std::string>{"PINS4"});
}

TEST(ZandelPartSearch, ViewLibsFindsAPartInEveryLibrary) {
  TempDir dir;
  Import({FIXTURES_DIR "/cases.kicad_sym"});
  fs::copy_file(ExamplesDir() + "/parts.lib", "parts.lib");
  // The first entry of View Libs (before cases, and logic and parts of the
  // shipped configuration) asks for a pattern; the chosen part is shown.
  const ZandelRun run = RunOn("cases,parts", "key F6\n" + ListRow(0, 4) + "type gnd\nkey Enter\n" + ListRow(0, 1) +
                                                      "key Space\nkey Space\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "list"),
            (std::vector<std::string>{"list \"View Libs\" \"(find part)\"", "list \"Find Part\" \"GND             parts\"",
                                      "list \"Find Part\" none", "list \"View Libs\" none"}));
}

// A library name holding "*" loads every library it matches.
TEST(ZandelPartSearch, LoadLibByNameTakesAPattern) {
  TempDir dir;
  Import({FIXTURES_DIR "/cases.kicad_sym"});
  fs::copy_file(ExamplesDir() + "/parts.lib", "parts.lib");
  const ZandelRun run = RunOn("parts", "key F9\ntype ca*\nkey Enter\nkey F5\ntype filled\nkey Enter\n" +
                                           std::string(kPlaceIt) + "click 303 200\n" + kNoNames + kSave);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "list"), std::vector<std::string>{});
  EXPECT_EQ(ChipNames("saved.ZDL"), std::vector<std::string>{"FILLED"});
}

// Load Lib lists the converted KiCad set (beside the build's program, when
// the build converted it) after the libraries of the library directory.
TEST(ZandelPartSearch, LoadLibOffersTheConvertedSet) {
  const fs::path converted = fs::path(ZANDEL_BIN).parent_path() / "../share/zandel/kicad";
  std::vector<std::string> files;
  if (fs::is_directory(converted))
    for (const auto& e : fs::directory_iterator(converted))
      if (e.path().extension() == ".lib") files.push_back(e.path().filename().string());
  if (files.empty()) GTEST_SKIP() << "the build converted no KiCad libraries";
  std::sort(files.begin(), files.end());
  TempDir dir;
  fs::copy_file(ExamplesDir() + "/parts.lib", "parts.lib");
  // The first of the converted libraries is the second row, after parts.lib;
  // loaded, it is the newest, first among the libraries View Libs lists
  // after its "(find part)" (then parts and logic).
  const ZandelRun run = RunOn("parts", "key F7\n" + ListRow(1, files.size() + 1) + "key F6\n" + ListRow(1, 4) +
                                           "key Space\nkey Space\n" + kSave);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::string name = files[0].substr(0, files[0].find('.'));
  const std::vector<std::string> lists = TraceLines(run, "list");
  ASSERT_GE(lists.size(), 2u);
  EXPECT_EQ(lists[0], "list \"Load Lib\" \"kicad/" + files[0] + "\"");
  EXPECT_EQ(lists[1], "list \"View Libs\" \"" + name + "\"");
}

// The KiCad NE555P, found by "*555*" among Debian's timers and the
// resistor of Debian's devices, wired from its pin 3 (output Q) to the
// resistor's pin 1: zannet puts both pins in one net.
TEST(ZandelPartSearch, KicadTimerWiredToAKicadResistor) {
  const std::string symbols = "/usr/share/kicad/symbols";
  if (!fs::exists(symbols + "/Timer.kicad_sym")) GTEST_SKIP() << "kicad-symbols is not installed";
  TempDir dir;
  Import({symbols + "/Timer.kicad_sym", symbols + "/Device.kicad_sym"});
  // The row of NE555P in the list, as the editor will order it.
  LibraryList libraries;
  OpenLibrary(libraries, "device.lib", "device", LibraryHooks{});
  OpenLibrary(libraries, "timer.lib", "timer", LibraryHooks{});
  const std::vector<PartMatchStruct> matches = FindMatchingParts(libraries, "*555*");
  size_t row = 0;
  while (row < matches.size() && matches[row].entry->name != "NE555P") ++row;
  ASSERT_LT(row, 24u) << "NE555P is not on the first page of the list";
  // R at (2592, 1120): its pin 1 ends at (2592, 976).  NE555P at (1920,
  // 1168): its pin 3 ends 30 units right and 12 up, at (2400, 976).
  const std::string script = "key F5\ntype R\nkey Enter\n" + std::string(kPlaceIt) + "click 473 190\n" + kNoNames +
                             "key F5\nkey End\nkey Backspace\ntype *555*\nkey Enter\n" + ListRow(row, matches.size()) +
                             kPlaceIt + "click 303 200\n" + kNoNames + "key w\nclick 425 154\nclick 473 154\nkey Tab\n" +
                             kSave;
  const ZandelRun run = RunOn("timer,device", script);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  ASSERT_EQ(ChipNames("saved.ZDL"), (std::vector<std::string>{"NE555P", "R"}));
  const ProgramRun zannet = RunProgramIn(fs::current_path(), ZANNET_BIN, {"saved.ZDL"});
  EXPECT_EQ(zannet.status, 0) << zannet.err;
  // The net that holds the timer's pin 3 holds the resistor's pin 1.
  const std::string& nets = zannet.out;
  const size_t timer = nets.find("NE555P  Q (Pin 3)");
  ASSERT_NE(timer, std::string::npos) << nets;
  const size_t start = nets.rfind("Connection", timer);
  const size_t end = nets.find("Connection", timer);
  const std::string net = nets.substr(start, end == std::string::npos ? std::string::npos : end - start);
  EXPECT_NE(net.find("R   (Pin 1)"), std::string::npos) << nets;
}

}  // namespace
