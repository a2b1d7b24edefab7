// Designs of many drawings in the real editor: a sheet placed over a
// child's ports, the pins following the child, entering and leaving the
// sheet, and the saved drawings net-listed as one design.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_drawing.h"
#include "tests/common/run_program.h"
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
      {"child.ZDL", "TWO/WORDS", "Instance name \"TWO/WORDS\" must be 1 to 32 characters without blanks, \"/\" or \"%\""},
      {"child.ZDL", "CH%1", "Instance name \"CH%1\" must be 1 to 32 characters without blanks, \"/\" or \"%\""},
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

namespace design_session {

// A channel of two resistors (R1, R2; identities 1 and 2) with a port IN
// wired to R1's lower pin; the top uses it as ch1 and ch2, both IN pins on
// one wire named SIG.  Shipped keys, unless said.
void WriteDesign() {
  std::filesystem::copy_file(ExamplesDir() + "/parts.lib", "parts.lib");
  fixture::WriteDrawing("chan.ZDL", {"P L 0 2", "1000 944", "1400 944", "T 11 1000 944 0", "IN", "M port",
                                     "L R R1 V V 1290 800 1500 800", "1 1400 800 1256 656 1544 944", "1 0 0 -1",
                                     "B parts", "I 1", "L R R2 V V 2290 800 2500 800", "1 2400 800 2256 656 2544 944",
                                     "1 0 0 -1", "B parts", "I 2"});
  fixture::WriteDrawing("top.ZDL", {"S 1600 1400 2400 1800 ch1 chan.ZDL", "s IN 1600 1600",
                                    "S 1600 2000 2400 2400 ch2 chan.ZDL", "s IN 1600 2200", "P L 0 2", "1200 1600",
                                    "1600 1600", "P L 0 2", "1200 2200", "1600 2200", "P L 0 2", "1200 1600",
                                    "1200 2200", "T 11 1200 1900 0", "SIG"});
}

const char* const kAnnotateNeeded = "key 286\nkey n\n";
const char* const kSaveYes = "key 19\nkey y\n";
const std::string kEnterCh1 = "key 274\n" + fixture::Click(2000, 1600) + "key Space\n";
const std::string kEnterCh2 = "key 274\n" + fixture::Click(2000, 2200) + "key Space\n";
const char* const kLeave = "key 294\n";
const char* const kPointerAway = "move 630 470\n";

// Each component of a KiCad net list with its sheet path: "R101 /ch1/".
std::vector<std::string> KicadSheetPaths(const std::string& netlist) {
  std::vector<std::string> parts;
  std::istringstream in(netlist);
  std::string ref;
  for (std::string line; std::getline(in, line);) {
    if (const size_t at = line.find("(comp (ref \""); at != std::string::npos)
      ref = line.substr(at + 12, line.find('"', at + 12) - at - 12);
    if (const size_t at = line.find("(sheetpath (names \""); at != std::string::npos)
      parts.push_back(ref + " " + line.substr(at + 19, line.find('"', at + 19) - at - 19));
  }
  return parts;
}

}  // namespace design_session

// AnnotateParts on a top of two instances of one child numbers both
// without duplicates, keeps the references in the top's sheets and leaves
// the child alone; reopened, the same references are shown and kept, and
// zannet gives each part its sheet path and joins the pins through SIG.
TEST(ZandelSheetDesign, AnnotatedSavedReopenedAndNetListed) {
  using namespace design_session;
  TempDir dir;
  WriteDesign();
  const std::string child = ReadAll("chan.ZDL");
  const ZandelRun run = RunZandel({"top.ZDL"}, ZandelSetup{std::string("key Space\n") + kAnnotateNeeded + kSaveYes});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(instance_view::SheetReferences("top.ZDL"),
            (std::vector<std::string>{"ch1 r 1 R101", "ch1 r 2 R102", "ch2 r 1 R201", "ch2 r 2 R202"}));
  EXPECT_EQ(ReadAll("chan.ZDL"), child);
  const std::string annotated = ReadAll("top.ZDL");

  // Reopened: the instance shows its reference, and numbering again
  // changes nothing.  (EditLibItem has no shipped key.)
  WriteFile("Zandel.BND", std::string(instance_view::kBindings) + "AnnotateParts AA 286\n");
  const ZandelRun again =
      RunZandel({"top.ZDL"}, ZandelSetup{std::string("key Space\n") + instance_view::kEnterCh2 + instance_view::EditName() +
                                         instance_view::kLeave + kAnnotateNeeded + "key s\nkey y\n"});
  EXPECT_EQ(again.status, kScriptExhausted) << again.errors;
  EXPECT_EQ(instance_view::NameAnswers(again), (std::vector<std::string>{"\"R201\""}));
  EXPECT_EQ(ReadAll("top.ZDL"), annotated);

  ProgramRunOptions options;
  options.env = std::vector<std::string>{"PATH=/usr/bin:/bin"};
  const ProgramRun zannet = RunProgramIn(std::filesystem::current_path(), ZANNET_BIN, {"-f", "kicad", "top.ZDL"}, options);
  EXPECT_EQ(zannet.status, 0) << zannet.err;
  EXPECT_EQ(KicadSheetPaths(zannet.out),
            (std::vector<std::string>{"R101 /ch1/", "R102 /ch1/", "R201 /ch2/", "R202 /ch2/"}));
  EXPECT_NE(zannet.out.find("(net (code \"1\") (name \"/SIG\")\n      (node (ref \"R101\") (pin \"2\"))\n"
                            "      (node (ref \"R201\") (pin \"2\")))"),
            std::string::npos)
      << zannet.out;
}

// A sheet deleted, undone and redone: the saved top has it (with its pins
// and references) exactly when it should.
TEST(ZandelSheetDesign, DeletedUndoneRedone) {
  using namespace design_session;
  struct Case {
    std::string keys;
    size_t sheets;
  };
  const Case cases[] = {{"", 1}, {"key 26\n", 2}, {"key 26\nkey 25\n", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TempDir dir;
    WriteDesign();
    const ZandelRun run = RunZandel({"top.ZDL"}, ZandelSetup{std::string("key Space\n") + kAnnotateNeeded + kSaveYes +
                                                             "key 04\n" + fixture::Click(2400, 1400) + fixture::kSelect + c.keys + kSaveYes});
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    const std::string saved = ReadAll("top.ZDL");
    EXPECT_EQ(LinesStarting(saved, "S ").size(), c.sheets) << saved;
    EXPECT_EQ(LinesStarting(saved, "s ").size(), c.sheets);
    EXPECT_EQ(LinesStarting(saved, "r ").size(), 2 * c.sheets);
    EXPECT_EQ(LinesStarting(saved, "S 1600 2000 2400 2400 ch2").size(), 1u);
  }
}

// Entering a sheet titles the child's window with the instance path;
// leaving gives the parent's window back as it was.  Entering where no
// sheet is, or leaving a drawing not entered, says so.
TEST(ZandelSheetDesign, EnterAndLeaveShowTheInstancePath) {
  using namespace design_session;
  TempDir dir;
  WriteDesign();
  WriteFile("Zandel.cfg", "Mouse TRUE\nWindowName TRUE\n");
  const ZandelRun run = RunZandel(
      {"top.ZDL"},
      ZandelSetup{std::string("key Space\n") + kPointerAway + "snapshot top.png\n" + kEnterCh1 + kPointerAway +
                  "snapshot ch1.png\n" + kLeave + kPointerAway + "snapshot left.png\n" + kEnterCh2 + kPointerAway +
                  "snapshot ch2.png\n" + kLeave + kLeave + "key c\nkey 274\n" + fixture::Click(3000, 3000) + "key c\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, "query"),
            (std::vector<std::string>{TraceQuery("This drawing was not entered from a sheet", "Continue"),
                                      TraceQuery("No sheet there", "Continue")}));
  EXPECT_TRUE(SameImage(LoadSnapshot("top.png"), LoadSnapshot("left.png")));
  const RgbImage ch1 = LoadSnapshot("ch1.png"), ch2 = LoadSnapshot("ch2.png");
  EXPECT_FALSE(SameImage(ch1, ch2));
  // The two instances differ in their titles only, the window's top row
  // (the child has no references of theirs to show).
  for (int y = 56; y < ch1.height; ++y)
    for (int x = 0; x < ch1.width; ++x) ASSERT_EQ(PixelAt(ch1, x, y), PixelAt(ch2, x, y)) << x << " " << y;
}

// DrawPort (Alt-T) and DrawGlobal (Alt-G) with the shipped keys: a net
// name of the NetNam layer marked port or global where it is placed; a
// name with a blank is refused and nothing is placed.
TEST(ZandelSheetNames, PortAndGlobalPlacedWithTheShippedKeys) {
  struct Case {
    std::string key, question, name, horizontal;
    std::vector<std::string> records;
  };
  const Case cases[] = {
      {"276", "Port name:", "IN", "y", {"T 11 1600 1280 0", "IN", "M port"}},
      {"290", "Global name:", "VCC", "n", {"T 11 1600 1280 1", "VCC", "M global"}},
      {"276", "Port name:", "A B", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile("p.ZDL", kEmpty);
    std::string script = "key Space\nkey " + c.key + "\ntype " + c.name + "\nkey Enter\n";
    script += c.horizontal.empty() ? "key c\n" : "key " + c.horizontal + "\n" + fixture::Click(1600, 1280);
    const ZandelRun run = RunZandel({"p.ZDL"}, ZandelSetup{script + kSave});
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_EQ(TraceLines(run, TraceQuery(c.question, c.name)).size(), 1u);
    EXPECT_EQ(TraceLines(run, TraceQuery("A net name has no blanks", "Continue")).size(), c.records.empty() ? 1u : 0u);
    if (c.records.empty()) {
      EXPECT_EQ(ReadAll("p.ZDL"), kEmpty);
    } else {
      EXPECT_EQ(fixture::Records("p.ZDL"), c.records);
    }
  }
}

// The pins a redraw adds belong to the command during which the drawing
// was drawn: here LeaveSheet, after a port was added in the child.
// Undoing that command takes the pin away; the next redraw brings it back,
// with its message again, so the saved sheet has every port's pin.
TEST(ZandelSheetNames, APinAddedByARedrawUndoneComesBackAtTheNextRedraw) {
  struct Case {
    std::string keys;
    size_t messages;
    std::vector<std::string> pins;
  };
  const Case cases[] = {
      {"", 1, {"s A 1600 1464", "s B 1600 1528"}},
      {"key 26\n", 1, {"s A 1600 1464"}},
      {"key 26\nkey 324\nkey c\n", 2, {"s A 1600 1464", "s B 1600 1528"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TempDir dir;
    WriteFile("c.ZDL", std::string(kEmpty) + "T 11 1600 1000 0\nA\nM port\n");
    WriteFile("t.ZDL", std::string(kEmpty) + "T 10 0 0 0\nx\nS 1600 1400 2400 1800 CH1 c.ZDL\ns A 1600 1464\n");
    const std::string script = "key Space\nkey 274\n" + fixture::Click(2000, 1600) + "key Space\nkey 276\ntype B\nkey Enter\nkey y\n" +
                               fixture::Click(1600, 1280) + "key 294\nkey c\n" + c.keys + "key 18\nkey 19\nkey y\n";
    // Ctrl-R (18) is bound to nothing: it only separates the keys above
    // from the save.
    const ZandelRun run = RunZandel({"t.ZDL"}, ZandelSetup{script});
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_EQ(TraceLines(run, TraceQuery("Sheet CH1: pin B added", "Continue")).size(), c.messages);
    EXPECT_EQ(LinesStarting(ReadAll("t.ZDL"), "s "), c.pins);
  }
}

namespace drawn_example {

// A KiCad net list as what it says of the circuit: each component's
// reference, value and sheet path, each net's name and its nodes, sorted.
// Library texts (descriptions, footprints, fields) and the order of
// components, nets and nodes are left out.
std::vector<std::string> KicadCircuit(const std::string& netlist) {
  std::vector<std::string> circuit;
  std::istringstream in(netlist);
  std::string comp, net;
  std::vector<std::string> nodes;
  auto quoted = [](const std::string& line, const std::string& key) {
    const size_t at = line.find(key + " \"");
    if (at == std::string::npos) return std::string();
    const size_t start = at + key.size() + 2;
    return line.substr(start, line.find('"', start) - start);
  };
  auto end_net = [&] {
    if (net.empty()) return;
    std::sort(nodes.begin(), nodes.end());
    std::string line = "net " + net;
    for (const std::string& node : nodes) line += " " + node;
    circuit.push_back(line);
    net.clear();
    nodes.clear();
  };
  for (std::string line; std::getline(in, line);) {
    if (const std::string ref = quoted(line, "(comp (ref"); !ref.empty()) comp = "comp " + ref;
    if (const std::string value = quoted(line, "(value"); !value.empty() || line.find("(value \"\")") != std::string::npos)
      comp += " value=" + value;
    if (const std::string path = quoted(line, "(sheetpath (names"); !path.empty()) circuit.push_back(comp + " " + path);
    if (const std::string name = quoted(line, "(name"); !name.empty() && line.find("(net (code") != std::string::npos) {
      end_net();
      net = name;
    }
    if (const std::string ref = quoted(line, "(node (ref"); !ref.empty()) nodes.push_back(ref + "/" + quoted(line, "(pin"));
  }
  end_net();
  std::sort(circuit.begin(), circuit.end());
  return circuit;
}

// A SPICE deck's element and command lines, comments left out.
std::vector<std::string> SpiceLines(const std::string& deck) {
  std::vector<std::string> lines;
  std::istringstream in(deck);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '*') lines.push_back(line);
  return lines;
}

}  // namespace drawn_example

// examples/amplifier.script, which `make demo` plays, draws the example
// design from scratch with the editor: its KiCad net list is the shipped
// example's (references, values, sheet paths, nets) and so is its deck.
TEST(ZandelSheetDesign, TheScriptedExampleIsTheShippedOne) {
  using namespace drawn_example;
  TempDir dir;
  std::filesystem::copy_file(ExamplesDir() + "/amplifier/amplifier.lib", "amplifier.lib");
  const ZandelRun run = RunZandel({}, ZandelSetup{ReadAll(ExamplesDir() + "/amplifier.script")});
  EXPECT_EQ(run.status, 0) << run.errors;
  ProgramRunOptions options;
  options.env = std::vector<std::string>{"PATH=/usr/bin:/bin"};
  const std::string shipped = ExamplesDir() + "/amplifier/amplifier.ZDL";
  for (const char* format : {"kicad", "spice"}) {
    SCOPED_TRACE(format);
    const ProgramRun drawn = RunProgramIn(std::filesystem::current_path(), ZANNET_BIN, {"-f", format, "amplifier.ZDL"}, options);
    const ProgramRun example = RunProgramIn(std::filesystem::current_path(), ZANNET_BIN, {"-f", format, shipped}, options);
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    ASSERT_EQ(example.status, 0) << example.err;
    if (std::string(format) == "kicad") {
      const std::vector<std::string> circuit = KicadCircuit(drawn.out);
      EXPECT_EQ(circuit.size(), 13u + 8u) << drawn.out;
      EXPECT_EQ(circuit, KicadCircuit(example.out));
    } else {
      EXPECT_EQ(SpiceLines(drawn.out), SpiceLines(example.out));
    }
  }
  const ProgramRun check = RunProgramIn(std::filesystem::current_path(), ZANNET_BIN, {"--check", "amplifier.ZDL"}, options);
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

// Renumbering the whole design while a child is open as an instance takes
// the child's own names (R1, R2), not the instance's shown in its window.
TEST(ZandelSheetDesign, RenumberedWhileAChildIsViewed) {
  using namespace design_session;
  TempDir dir;
  WriteDesign();
  const ZandelRun run = RunZandel({"top.ZDL"}, ZandelSetup{std::string("key Space\n") + kAnnotateNeeded + kEnterCh2 +
                                                           kLeave + "key 286\nkey y\n" + kSaveYes});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(TraceLines(run, TraceQuery("Renumber all parts?", "Yes")).size(), 1u);
  EXPECT_EQ(instance_view::SheetReferences("top.ZDL"),
            (std::vector<std::string>{"ch1 r 1 R101", "ch1 r 2 R102", "ch2 r 1 R201", "ch2 r 2 R202"}));
}

// A part copied or pasted is a new part: it does not share the identity by
// which the sheets keep the original's references (a cut and an undelete
// keep the original's).
TEST(ZandelSheetInstance, ACopiedPartHasNoIdentityOfItsOwnYet) {
  struct Case {
    std::string keys;
    std::vector<std::string> identities;
  };
  const Case cases[] = {
      {"key c\n" + fixture::Click(1400, 656) + fixture::kSelect + fixture::Click(1800, 656), {"I 1"}},
      {"key x\n" + fixture::Click(1400, 656) + fixture::kSelect + "key p\n" + fixture::kThird, {"I 1"}},
      {"key d\n" + fixture::Click(1400, 656) + fixture::kSelect + "key u\n", {"I 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TempDir dir;
    std::filesystem::copy_file(ExamplesDir() + "/parts.lib", "parts.lib");
    WriteFile("Zandel.BND", "ModifyCopy C 99\nModifyCut X 120\nModifyPaste P 112\nModifyDelete D 100\nModifyUnDel U 117\n"
                            "SaveZDLFile S 115\n");
    fixture::WriteDrawing("child.ZDL", fixture::Join({fixture::kPart, {"I 1"}}));
    const ZandelRun run = RunZandel({"child.ZDL"}, ZandelSetup{"key Space\n" + c.keys + "key s\nkey y\n"});
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    const std::string saved = ReadAll("child.ZDL");
    EXPECT_EQ(LinesStarting(saved, "I "), c.identities) << saved;
    EXPECT_EQ(LinesStarting(saved, "L R ").size(), c.keys[4] == 'd' ? 1u : 2u) << saved;
  }
}

// Closing the parent ends the view: the child, still open, shows its own
// names again, and a name edited then is the child's.
TEST(ZandelSheetInstance, ClosingTheParentShowsTheChildsOwnNames) {
  using namespace instance_view;
  TempDir dir;
  WriteDesign();
  WriteFile("Zandel.BND", std::string(kBindings) + "CloseZDLFile Q 113\n");
  const ZandelRun run = RunZandel({"top.ZDL"}, ZandelSetup{"key Space\n" + kEnterCh2 + kLeave + "key q\nclick 320 240\n" +
                                                           EditName("R7") + "key s\nkey y\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(NameAnswers(run), (std::vector<std::string>{"\"R1\"", "\"R7\""}));
  const std::vector<std::string> child = fixture::Records("child.ZDL");
  ASSERT_FALSE(child.empty());
  EXPECT_EQ(child[0].substr(0, 7), "L R R7 ");
  EXPECT_EQ(SheetReferences("top.ZDL"), (std::vector<std::string>{"ch1 r 1 R101", "ch2 r 1 R201"}));
}

// Two instances kept with one reference: numbering only what needs it is
// refused with the editor's way out; renumbering all mends it.
TEST(ZandelSheetDesign, RepeatedReferencesRefusedThenRenumbered) {
  using namespace design_session;
  struct Case {
    std::string answer;
    std::vector<std::string> refusals;
    std::vector<std::string> references;
  };
  const std::string refusal = TraceQuery(
      "Part name R5 would be on two parts of the design (/ch2); number it afresh by answering yes to "
      "\"Renumber all parts?\"",
      "Continue");
  const Case cases[] = {
      {"n", {refusal}, {"ch1 r 1 R5", "ch2 r 1 R5"}},
      {"y", {}, {"ch1 r 1 R101", "ch1 r 2 R102", "ch2 r 1 R201", "ch2 r 2 R202"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    TempDir dir;
    WriteDesign();
    std::string top = ReadAll("top.ZDL");
    top.replace(top.find("s IN 1600 1600\n"), 15, "s IN 1600 1600\nr 1 R5\n");
    top.replace(top.find("s IN 1600 2200\n"), 15, "s IN 1600 2200\nr 1 R5\n");
    WriteFile("top.ZDL", top);
    const ZandelRun run = RunZandel({"top.ZDL"}, ZandelSetup{"key Space\nkey 286\nkey " + c.answer + "\nkey c\n" + kSaveYes});
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_EQ(TraceLines(run, "query \"Part name"), c.refusals);
    EXPECT_EQ(instance_view::SheetReferences("top.ZDL"), c.references);
  }
}
