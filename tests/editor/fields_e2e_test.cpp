// Part values, fields and named nets in the real editor: a part placed
// with its value, its footprint edited through EditLibItem, a net named by
// a text on the NetNam layer, the drawing saved, reopened and written as a
// SPICE deck by SaveNetListAs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture_drawing.h"
#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

using namespace fixture;
namespace fs = std::filesystem;

constexpr int kScriptExhausted = 3;

// Function keys only: bound keys win even while a text is typed.
const char* const kBindings =
    "DrawLibItem F5 319\nEditLibItem F6 320\nChangeLayer F7 321\nDrawText F8 322\nSaveZDLFile F9 323\n"
    "SaveNetListAs F10 324\n";

// A wire from (2000, 1040) to (2400, 1040) that the resistor's upper pin
// will end on, a ground symbol at (2000, 1424) whose pin reaches up to
// (2000, 1376), and a wire from there to where the lower pin will end.
const std::vector<std::string> kRecords = {
    "P L 0 2", "2000 1040", "2400 1040", "P L 0 2", "2000 1328", "2000 1376",
    "L GND _NONAME_ H H 0 0 0 0", "1 2000 1424 1952 1376 2048 1472", "1 0 0 -1"};

// The "Modify Lib Item" and "Field" menus open on their first entry; each
// "2" moves one entry down.
std::string Entry(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += "key 2\n";
  return keys + kSelect;
}

// A click on row `row` of a list of `count` items centred on the screen.
std::string ListRow(int row, int count) {
  const int top = 240 - (count * 12 + 16) / 2 + 8;
  return "click 320 " + std::to_string(top + 12 * row + 5) + "\n";
}
int LayerRowY(int rows, int r) { return 240 - (rows * 12 + 16) / 2 + 12 + 12 * r; }
int MenuEntryY(int count, int i) { return 240 - (count * 12 + 20) / 2 + 14 + 12 * i; }
std::string ClickAt(int y) { return "click 320 " + std::to_string(y) + "\n"; }

ZandelRun RunOn(const std::string& drawing, const std::string& script) {
  WriteFile("Zandel.BND", kBindings);
  return RunZandel({drawing}, ZandelSetup{std::string(kWholeArea) + script});
}

TEST(ZandelFields, ValueFootprintAndNetNameReachTheSpiceDeck) {
  TempDir dir;
  fs::copy_file(ExamplesDir() + "/sim.lib", "sim.lib");
  std::string header = Header();
  header.replace(header.find("LIBS:parts"), 10, "LIBS:sim");
  std::string text = header;
  for (const std::string& line : kRecords) text += line + "\n";
  WriteFile("nets.ZDL", text);

  // R placed upright at (2000, 1184); no chip name; part name R1 right of
  // it; the value 4k7 in place of the default 1k.
  const std::string place = "key F5\ntype r\nkey Enter\nclick 160 207\n" + Click(2000, 1184) +
                            "key n\nkey y\ntype 1\nkey Enter\nkey y\n" + Click(2064, 1184) +
                            "key Esc\ntype 4k7\nkey Enter\n";
  // EditLibItem on the lower pin's end, EditFields, the Footprint row, ChangeValue, Done, the
  // list left, Done.
  const std::string edit = "key F6\n" + Click(2000, 1328) + kSelect + Entry(7) + ListRow(1, 4) + Entry(2) +
                           "key Esc\ntype R_1206\nkey Enter\n" + Entry(0) + "key Esc\n" + Entry(0);
  // NetNam made the active layer; the text VOUT on the wire.
  const std::string name = "key F7\n" + ClickAt(LayerRowY(16, 13)) + ClickAt(MenuEntryY(4, 3)) +
                           ClickAt(LayerRowY(16, 0)) + "key F8\ntype VOUT\nkey Enter\nkey y\n" + Click(2208, 1040);
  const ZandelRun run = RunOn("nets.ZDL", place + edit + name + "key F9\nkey y\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::vector<std::string> queries = TraceLines(run, "query \"Value:\"");
  EXPECT_EQ(queries, std::vector<std::string>{"query \"Value:\" \"4k7\""});
  EXPECT_EQ(TraceLines(run, "query \"Field value:\""), std::vector<std::string>{"query \"Field value:\" \"R_1206\""});
  EXPECT_EQ(TraceLines(run, "list \"Fields\"").size(), 2u);

  const std::vector<std::string> records = Records("nets.ZDL");
  auto has = [&](const std::string& line) { return std::find(records.begin(), records.end(), line) != records.end(); };
  EXPECT_TRUE(has("F 2064 1232 0 1 Value 4k7")) << ::testing::PrintToString(records);
  EXPECT_TRUE(has("F 2000 1184 0 0 Footprint R_1206")) << ::testing::PrintToString(records);
  EXPECT_TRUE(has("T 11 2208 1040 0")) << ::testing::PrintToString(records);

  // Reopened: SaveNetListAs, spice, the name it offers.
  const ZandelRun again = RunOn("nets.ZDL", "key F10\n" + ListRow(1, 4) + "key Enter\n");
  EXPECT_EQ(again.status, kScriptExhausted) << again.errors;
  EXPECT_EQ(TraceLines(again, "list \"Net list format\""), std::vector<std::string>{"list \"Net list format\" \"spice\""});
  const std::string deck = ReadFile("nets.cir");
  EXPECT_NE(deck.find("\nR1 VOUT 0 4k7\n"), std::string::npos) << deck;
  EXPECT_EQ(deck.substr(deck.size() - 5), ".end\n");
}

// The drawing of these tests with R1 placed as above, answering "Value:"
// with `value_keys`; then `more`; then saved.
ZandelRun PlaceR1(const std::string& value_keys, const std::string& more = "") {
  fs::copy_file(ExamplesDir() + "/sim.lib", "sim.lib");
  std::string header = Header();
  header.replace(header.find("LIBS:parts"), 10, "LIBS:sim");
  WriteFile("nets.ZDL", header);
  return RunOn("nets.ZDL", "key F5\ntype r\nkey Enter\nclick 160 207\n" + Click(2000, 1184) +
                               "key n\nkey y\ntype 1\nkey Enter\nkey y\n" + Click(2064, 1184) + value_keys + more +
                               "key F9\nkey y\n");
}

TEST(ZandelFields, ValueKeptChangedOrPlacementCancelled) {
  const struct {
    const char* what;
    std::string keys;
    std::vector<std::string> fields;  // the saved F lines; none: no part
  } cases[] = {
      {"Enter keeps the default", "key Enter\n", {"F 2064 1232 0 1 Value 1k"}},
      {"an emptied line keeps it", "key Esc\nkey Enter\n", {"F 2064 1232 0 1 Value 1k"}},
      {"a new value", "key Esc\ntype 2k2\nkey Enter\n", {"F 2064 1232 0 1 Value 2k2"}},
      {"a blank cancels", "key Esc\nkey Space\nkey Enter\n", {}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const ZandelRun run = PlaceR1(c.keys);
    EXPECT_EQ(run.status, kScriptExhausted) << c.what << run.errors;
    std::vector<std::string> fields;
    bool part = false;
    for (const std::string& line : Records("nets.ZDL")) {
      if (line.rfind("F ", 0) == 0 && line.find("Value") != std::string::npos) fields.push_back(line);
      part = part || line.rfind("L R ", 0) == 0;
    }
    EXPECT_EQ(fields, c.fields) << c.what;
    EXPECT_EQ(part, !c.fields.empty()) << c.what;
  }
}

// EditFields: a field added and shown, another removed, a third hidden.
TEST(ZandelFields, FieldsAddedShownHiddenAndRemoved) {
  TempDir dir;
  // The list: Value, Footprint, Description, <add a field>.  Add
  // Tolerance = 5% (then 5 rows), show it upright at (2128, 1184); remove
  // Footprint; hide Value; the list left; Done.
  const std::string edit = "key F6\n" + Click(2000, 1328) + kSelect + Entry(7) + ListRow(3, 4) +
                           "type Tolerance\nkey Enter\ntype 5%\nkey Enter\n" + ListRow(3, 5) + Entry(3) +
                           "key n\n" + Click(2128, 1184) + Entry(0) + ListRow(1, 5) + Entry(5) + ListRow(0, 4) +
                           Entry(3) + Entry(0) + "key Esc\n" + Entry(0);
  const ZandelRun run = PlaceR1("key Enter\n", edit);
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "menu \"Field\""),
            (std::vector<std::string>{"menu \"Field\" \"ShowHide\"", "menu \"Field\" \"Done\"",
                                      "menu \"Field\" \"RemoveField\"", "menu \"Field\" \"ShowHide\"",
                                      "menu \"Field\" \"Done\""}));
  std::vector<std::string> fields;
  for (const std::string& line : Records("nets.ZDL"))
    if (line.rfind("F ", 0) == 0) fields.push_back(line);
  EXPECT_EQ(fields, (std::vector<std::string>{"F 2064 1232 0 0 Value 1k", "F 2000 1184 0 0 Description Resistor",
                                              "F 2128 1184 1 1 Tolerance 5%25"}));  // "%" written as %25
}

// The simulated example of `make demo`: examples/simulation.script draws
// it from scratch with the shipped keys and writes its deck.
TEST(ZandelFields, SimulationScriptWritesItsDeck) {
  TempDir dir;
  fs::copy_file(ExamplesDir() + "/sim.lib", "sim.lib");
  const ZandelRun run = RunZandel({}, ZandelSetup{ReadFile(ExamplesDir() + "/simulation.script")});
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string deck = ReadFile("sim.cir");
  EXPECT_EQ(deck.substr(deck.find('\n') + 1),
            "C1 OUT 0 159.155n\nR1 IN MID 1k\nR2 MID 0 3k\nR3 IN OUT 1k\nV1 IN 0 DC 10 AC 1\n.control\nop\n"
            "print v(mid)\nac dec 100 10 100k\nmeas ac f3db when vm(out)=0.70710678\nwrdata ac.dat vdb(out)\n"
            "quit\n.endc\n.end\n");
  EXPECT_TRUE(fs::exists("sim.ZDL"));
}

}  // namespace
