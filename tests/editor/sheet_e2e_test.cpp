// Designs of many drawings in the real editor: a sheet placed over a
// child's ports, the pins following the child, entering and leaving the
// sheet, and the saved drawings net-listed as one design.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_drawing.h"
#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

constexpr int kScriptExhausted = 3;
// Each new window fills the drawing area.
const char* const kPlaceWindow = "click 20 40\nclick 620 440\n";
const char* const kEmpty = "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
  return lines;
}

// Alt-H: a box from two corners, the child's file and the instance name;
// then ^S and yes.
std::string PlaceSheet(const std::string& file, const std::string& instance) {
  return "key 291\nclick 200 150\nclick 400 300\ntype " + file + "\nkey Enter\ntype " + instance +
         "\nkey Enter\n";
}
const char* const kSave = "key 19\nkey y\n";

TEST(ZandelSheet, PlacedWithOnePinPerPortOfTheChild) {
  TempDir dir;
  WriteFile("top.ZDL", kEmpty);
  WriteFile("child.ZDL", std::string(kEmpty) + "T 11 100 100 0\nA\nM port\nT 11 100 200 0\nB\nM port\nT 11 100 300 0\nG\nM global\n");
  const ZandelRun run = RunZandel({"top.ZDL"}, ZandelSetup{std::string(kPlaceWindow) + PlaceSheet("child.ZDL", "CH1") + kSave});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  const std::string saved = ReadAll("top.ZDL");
  const std::vector<std::string> sheets = LinesStarting(saved, "S ");
  ASSERT_EQ(sheets.size(), 1u) << saved;
  std::istringstream words(sheets[0]);
  std::string letter, instance, file;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  words >> letter >> x1 >> y1 >> x2 >> y2 >> instance >> file;
  EXPECT_EQ(instance, "CH1");
  EXPECT_EQ(file, "child.ZDL");
  EXPECT_LT(x1, x2);
  EXPECT_LT(y1, y2);
  // The two ports, not the global name, each a pin on the left edge.
  const std::vector<std::string> pins = LinesStarting(saved, "s ");
  ASSERT_EQ(pins.size(), 2u) << saved;
  for (size_t i = 0; i < pins.size(); ++i) {
    std::istringstream pin(pins[i]);
    std::string s, name;
    int x = 0, y = 0;
    pin >> s >> name >> x >> y;
    EXPECT_EQ(name, i == 0 ? "A" : "B");
    EXPECT_EQ(x, x1);
    EXPECT_GT(y, y1);
    EXPECT_LT(y, y2);
  }
}

// Bad answers are refused with their reasons, and nothing is placed; an
// existing file is never written over, a missing one made empty.
TEST(ZandelSheet, RefusalsAndNewChild) {
  struct Case {
    std::string file, instance, message;
  };
  const Case cases[] = {
      {"../up.ZDL", "X1", "Sheet file name \"../up.ZDL\" must stay in the drawing's folder"},
      {"/etc/passwd", "X1", "Sheet file name \"/etc/passwd\" must stay in the drawing's folder"},
      {"top.ZDL", "X1", "A sheet cannot hold its own drawing"},
      {"notes.txt", "X1", "\"notes.txt\" is not a drawing file"},
      {"child.ZDL", "TWO/WORDS", "Instance name \"TWO/WORDS\" must be 1 to 32 characters without blanks or \"/\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + c.instance);
    TempDir dir;
    WriteFile("top.ZDL", kEmpty);
    WriteFile("child.ZDL", kEmpty);
    WriteFile("notes.txt", "not a drawing\n");
    const ZandelRun run =
        RunZandel({"top.ZDL"}, ZandelSetup{std::string(kPlaceWindow) + PlaceSheet(c.file, c.instance) + "key c\n"});
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_EQ(TraceLines(run, TraceQuery(c.message, "Continue")).size(), 1u);
    EXPECT_EQ(ReadAll("top.ZDL"), kEmpty);
    EXPECT_EQ(ReadAll("notes.txt"), "not a drawing\n");
  }
  TempDir dir;
  WriteFile("top.ZDL", kEmpty);
  const ZandelRun run = RunZandel({"top.ZDL"}, ZandelSetup{std::string(kPlaceWindow) + PlaceSheet("new.ZDL", "N1") + kSave});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(ReadAll("new.ZDL"), kEmpty);
  EXPECT_EQ(LinesStarting(ReadAll("top.ZDL"), "S ").size(), 1u);
}

// The pins follow the child's ports the next time the sheet is drawn: a
// new port gets a pin, a pin whose port left is kept, flagged, with a
// message naming both; the saved drawing keeps every pin.
TEST(ZandelSheet, PinsFollowTheChildsPorts) {
  TempDir dir;
  // A record first: a line after "LIBS:" that is none would begin a layer section.
  WriteFile("top.ZDL", std::string(kEmpty) + "T 10 0 0 0\nx\nS 400 400 800 800 CH1 child.ZDL\ns A 400 464\ns B 400 528\n");
  WriteFile("child.ZDL", std::string(kEmpty) + "T 11 100 100 0\nA\nM port\nT 11 100 300 0\nC\nM port\n");
  const ZandelRun run = RunZandel({"top.ZDL"}, ZandelSetup{std::string(kPlaceWindow) + "key c\n" + kSave});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, TraceQuery("Sheet CH1: pin C added; port B gone, its pin flagged", "Continue")).size(), 1u);
  EXPECT_EQ(LinesStarting(ReadAll("top.ZDL"), "s "),
            (std::vector<std::string>{"s A 400  464 ", "s B 400  528 ", "s C 400  592 "}));
}

}  // namespace

namespace instance_view {

using fixture::Click;
using fixture::kSelect;

// Keys of these sessions; each drawing's window keeps the whole drawing
// area (Space at its placing), four units a pixel.
const char* const kBindings =
    "EditLibItem E 101\nSaveZDLFile S 115\nEnterSheet N 110\nLeaveSheet L 108\nUndo ^Z 26\nRedo ^Y 25\n";

// A child of one resistor, identity 1, its own name R1; the top uses it
// twice, as ch1 (R101) and ch2 (R201).
void WriteDesign() {
  std::filesystem::copy_file(ExamplesDir() + "/parts.lib", "parts.lib");
  WriteFile("Zandel.BND", kBindings);
  fixture::WriteDrawing("child.ZDL", fixture::Join({fixture::kPart, {"I 1"}}));
  fixture::WriteDrawing("top.ZDL", {"S 1600 1400 2400 1800 ch1 child.ZDL", "r 1 R101",
                                    "S 1600 2000 2400 2400 ch2 child.ZDL", "r 1 R201"});
}

const std::string kEnterCh1 = "key n\n" + Click(2000, 1600) + "key Space\n";
const std::string kEnterCh2 = "key n\n" + Click(2000, 2200) + "key Space\n";
const char* const kLeave = "key l\n";

// EditLibItem on the resistor and EditPartName with the name offered
// taken as it is (the query's answer shows it); with `rename`, the name
// then replaced by it; Done.
std::string EditName(const std::string& rename = "") {
  auto entry = [](int n) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += "key 2\n";
    return keys + kSelect;
  };
  std::string script = "key e\n" + Click(1400, 656) + kSelect + entry(2) + kSelect;
  if (!rename.empty()) script += entry(2) + "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\ntype " + rename + "\n" + kSelect;
  return script + entry(0);
}

// The names EditPartName offered or was given, in order.
std::vector<std::string> NameAnswers(const ZandelRun& run) {
  std::vector<std::string> answers;
  const std::string prefix = "query " + TraceQuoted("Enter new part name:") + " ";
  for (const std::string& line : TraceLines(run, prefix)) answers.push_back(line.substr(prefix.size()));
  return answers;
}

// The r lines of each sheet of a saved drawing: "ch1 r 1 R101".
std::vector<std::string> SheetReferences(const std::string& path) {
  std::vector<std::string> refs;
  std::istringstream in(ReadAll(path));
  std::string sheet;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string letter;
    words >> letter;
    if (letter == "S") {
      int corner = 0;
      words >> corner >> corner >> corner >> corner >> sheet;
    } else if (letter == "r") {
      std::string rest;
      std::getline(words, rest);
      refs.push_back(sheet + " r" + rest);
    }
  }
  return refs;
}

}  // namespace instance_view

// A child entered through a sheet shows that instance's references, and
// a name edited there is the instance's: the parent's r line changes and
// the parent is modified, the child's file and state are not.  Another
// instance, and the child opened alone, show their own.
TEST(ZandelSheetInstance, ReferencesShownAndEditedInTheParent) {
  using namespace instance_view;
  TempDir dir;
  WriteDesign();
  const std::string child_before = ReadAll("child.ZDL");
  const ZandelRun run = RunZandel(
      {"top.ZDL"}, ZandelSetup{"key Space\n" + kEnterCh2 + EditName("R250") + "key s\nkey Enter\n" + kLeave + kEnterCh1 +
                               EditName() + kLeave + kEnterCh2 + EditName() + kLeave + "key s\nkey y\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(NameAnswers(run), (std::vector<std::string>{"\"R201\"", "\"R250\"", "\"R101\"", "\"R250\""}));
  // The child was not changed: its save has nothing to do.
  EXPECT_EQ(TraceLines(run, TraceQuery("Active file has not been modified", "Continue")).size(), 1u);
  EXPECT_EQ(ReadAll("child.ZDL"), child_before);
  EXPECT_EQ(SheetReferences("top.ZDL"), (std::vector<std::string>{"ch1 r 1 R101", "ch2 r 1 R250"}));

  const ZandelRun alone = RunZandel({"child.ZDL"}, ZandelSetup{"key Space\n" + EditName()});
  EXPECT_EQ(alone.status, kScriptExhausted) << alone.errors;
  EXPECT_EQ(NameAnswers(alone), (std::vector<std::string>{"\"R1\""}));
}

// Undo in the child takes the instance's reference back in the parent;
// redo gives it again.
TEST(ZandelSheetInstance, AReferenceEditUndoneAndRedone) {
  using namespace instance_view;
  struct Case {
    std::string keys;
    std::string reference;
  };
  const Case cases[] = {{"", "ch2 r 1 R250"}, {"key 26\n", "ch2 r 1 R201"}, {"key 26\nkey 25\n", "ch2 r 1 R250"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TempDir dir;
    WriteDesign();
    const std::string child_before = ReadAll("child.ZDL");
    const ZandelRun run = RunZandel({"top.ZDL"}, ZandelSetup{"key Space\n" + kEnterCh2 + EditName("R250") + c.keys +
                                                              EditName() + kLeave + "key s\nkey y\n"});
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    const std::vector<std::string> answers = NameAnswers(run);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2], "\"" + c.reference.substr(c.reference.size() - 4) + "\"");
    EXPECT_EQ(SheetReferences("top.ZDL"), (std::vector<std::string>{"ch1 r 1 R101", c.reference}));
    EXPECT_EQ(ReadAll("child.ZDL"), child_before);
  }
}

// A child whose part has no identity gets one on being entered (the child
// is then modified: its file keeps identities); saved while viewed as an
// instance, it keeps its own name, the instance's going to the parent.
TEST(ZandelSheetInstance, AChildSavedWhileViewedKeepsItsOwnNames) {
  using namespace instance_view;
  TempDir dir;
  WriteDesign();
  fixture::WriteDrawing("child.ZDL", fixture::kPart);
  fixture::WriteDrawing("top.ZDL", {"S 1600 1400 2400 1800 ch1 child.ZDL"});
  const ZandelRun run = RunZandel({"top.ZDL"}, ZandelSetup{"key Space\n" + kEnterCh1 + EditName("R150") +
                                                           "key s\nkey y\n" + kLeave + "key s\nkey y\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(NameAnswers(run), (std::vector<std::string>{"\"R1\"", "\"R150\""}));
  EXPECT_EQ(fixture::Records("child.ZDL"), fixture::Join({fixture::kPart, {"I 1"}}));
  EXPECT_EQ(SheetReferences("top.ZDL"), (std::vector<std::string>{"ch1 r 1 R150"}));
}
