// The lines of a design of many drawings: sheets with their pins and
// references, part identities and net name scopes, read and written back,
// damaged ones left out with their line named, and skipped by a reader that
// knows only the P, C, T and L records, whose net list stays the same.
#include "schematic/sheet_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schematic/drawing_file.h"
#include "schematic/netlist.h"
#include "tests/schematic/drawing_text.h"
#include "tests/schematic/test_library.h"

namespace {

const std::string kItem =
    "L RES        R1         H H 0   0   0   0  \n\t1    0    0    -32  -64  32   64  \n\t1    0    0    -1  \n";

// Every new line, each as the writer writes it.
const std::string kDesignBody =
    "S 100  200  400  500  ch1 chan%20nel.ZDL\n"
    "s IN 100  260 \n"
    "s OUT%25 400  260 \n"
    "r 1 R101\n"
    "r 2 U~1~(2)\n"
    "d amp/out\n"
    "r 1 R201\n"
    "P L  0 2\n\t0    0   \n\t0    96  \n"
    "T 11 0    48   0   \nIN\nM port\n"
    "T 11 0    96   0   \nVCC\nM global\n"
    "T 10 5    5    0   \na note\n" +
    kItem + "B lib\nI 7\nF 0    0    0 0 Value 1k\n";

std::string Body(const std::string& file) {
  const std::string end = "ZANLAYER END\n";
  return file.substr(file.find(end) + end.size());
}

TEST(SheetLines, RoundTripIsByteForByte) {
  DrawingText d;
  ReadText(kDrawingHead + kDesignBody, &d);
  ASSERT_EQ(d.result.status, DrawingReadStatus::kOk);
  EXPECT_EQ(d.result.bad_hierarchy_count, 0);
  EXPECT_EQ(Body(WriteText(d.head)), kDesignBody);
}

TEST(SheetLines, ReadIntoTheModel) {
  DrawingText d;
  ReadText(kDrawingHead + kDesignBody, &d);
  auto objects = d.Objects();
  ASSERT_EQ(objects.size(), 6u);
  ASSERT_EQ(objects[0]->kind, kKindSheet);
  const auto& sheet = static_cast<const DrawSheetStruct&>(*objects[0]);
  EXPECT_EQ(sheet.x1, 100);
  EXPECT_EQ(sheet.y2, 500);
  EXPECT_EQ(sheet.instance, "ch1");
  EXPECT_EQ(sheet.file, "chan nel.ZDL");
  ASSERT_EQ(sheet.pins.size(), 2u);
  EXPECT_EQ(sheet.pins[1], (DrawSheetPinStruct{"OUT%", 400, 260}));
  const std::vector<DrawSheetRefStruct> refs = {{"", 1, "R101"}, {"", 2, "U 1 (2)"}, {"amp/out", 1, "R201"}};
  EXPECT_EQ(sheet.references, refs);
  EXPECT_EQ(static_cast<const DrawTextStruct&>(*objects[2]).name_scope, kNamePort);
  EXPECT_EQ(static_cast<const DrawTextStruct&>(*objects[3]).name_scope, kNameGlobal);
  EXPECT_EQ(static_cast<const DrawTextStruct&>(*objects[4]).name_scope, kNameLocal);
  EXPECT_EQ(d.Item().id, 7u);
  EXPECT_EQ(d.Item().library, "lib");
}

TEST(SheetLines, CopiedAndComparedWhole) {
  DrawingText d;
  ReadText(kDrawingHead + kDesignBody, &d);
  DrawGenericStruct* copy = CopyStruct(*d.head);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(SameStruct(*copy, *d.head));
  static_cast<DrawSheetStruct*>(copy)->references[2].reference = "R202";
  EXPECT_FALSE(SameStruct(*copy, *d.head));
  FreeStruct(copy);
}

// Each damaged or misplaced line is left out and the first one named;
// everything else is read.
TEST(SheetLines, DamagedLinesAreLeftOutAndNamed) {
  struct Case {
    const char* line;
    const char* why;
  } cases[] = {
      {"S 1 2 3 ch1 a.ZDL\n", "a corner missing"},
      {"S 1 2 3 4 ch1\n", "no file"},
      {"S 1 2 3 4 c/h a.ZDL\n", "a slash in the instance"},
      {"S 1 2 3 4 c%41 a.ZDL\n", "a per cent sign in the instance"},
      {"S 1 2 3 4 ch1 a%2.ZDL\n", "a broken escape"},
      {"S 1 2 3 99999 ch1 a.ZDL\n", "beyond 16 bits"},
      {"S 1 2 3 4 ch1 a.ZDL extra\n", "a word too many"},
      {"S 1 2 3 4 abcdefghijabcdefghijabcdefghijabc a.ZDL\n", "an instance name too long"},
      {"s IN 1\n", "a pin without a sheet and a y"},
      {"r 0 R1\n", "identity 0 without a sheet"},
      {"I 3\n", "an identity without a part"},
      {"M port\n", "a scope without a text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    DrawingText d;
    ReadText(kDrawingHead + "C  0 1    2   \n" + c.line + "C  0 3    4   \n", &d);
    EXPECT_EQ(d.result.status, DrawingReadStatus::kOk);
    EXPECT_EQ(d.result.bad_hierarchy_line, 6);
    EXPECT_EQ(d.result.bad_hierarchy_count, 1);
    EXPECT_EQ(d.Objects().size(), 2u);
    EXPECT_EQ(HierarchyLineWarning(d.result, "top.ZDL"),
              "Sheet line 6 of \"top.ZDL\" is damaged or out of place; it was left out");
  }
}

TEST(SheetLines, DamagedLinesAfterASheetLeaveItsOtherLines) {
  const struct {
    const char* line;
    int line_number;
  } cases[] = {
      {"s IN 1 x\n", 6}, {"r 4294967296 R1\n", 6}, {"r 1 _NONAME_\n", 6}, {"d a//b\n", 6}, {"M global\n", 6},
      {"I 1\n", 6},      {"M local\n", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    DrawingText d;
    const std::string text = std::string(c.line);
    // A text record takes two lines, so an M line after it is line 9.
    const std::string body = text[0] == 'M' && text != "M global\n"
                                 ? "S 1 2 3 4 ch1 a.ZDL\nr 1 R1\nT 11 0 0 0\nX\n" + text
                                 : "S 1 2 3 4 ch1 a.ZDL\n" + text + "r 1 R1\n";
    ReadText(kDrawingHead + body, &d);
    EXPECT_EQ(d.result.bad_hierarchy_line, c.line_number);
    ASSERT_EQ(d.head->kind, kKindSheet);
    EXPECT_EQ(static_cast<DrawSheetStruct*>(d.head)->references.size(), 1u);
  }
  // The scope is reset at each sheet; a scope without a path returns to
  // the sheet's own child.
  DrawingText d;
  ReadText(kDrawingHead + "S 1 2 3 4 a x.ZDL\nd p\nr 1 R1\nd\nr 2 R2\nS 1 2 3 4 b x.ZDL\nr 3 R3\n", &d);
  auto objects = d.Objects();
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(static_cast<const DrawSheetStruct*>(objects[0])->references,
            (std::vector<DrawSheetRefStruct>{{"p", 1, "R1"}, {"", 2, "R2"}}));
  EXPECT_EQ(static_cast<const DrawSheetStruct*>(objects[1])->references,
            (std::vector<DrawSheetRefStruct>{{"", 3, "R3"}}));
}

TEST(SheetLines, CountOfDamagedLinesInTheWarning) {
  DrawingText d;
  ReadText(kDrawingHead + "I 1\nM port\ns A 1 2\n", &d);
  EXPECT_EQ(HierarchyLineWarning(d.result, "t.ZDL"),
            "Sheet line 5 of \"t.ZDL\" is damaged or out of place; it was left out (and 2 more)");
}

TEST(SheetLines, NamesASheetMayHave) {
  EXPECT_EQ(SheetNamesProblem("ch1", "chan.ZDL"), "");
  EXPECT_NE(SheetNamesProblem("", "chan.ZDL"), "");
  EXPECT_NE(SheetNamesProblem("a b", "chan.ZDL"), "");
  EXPECT_NE(SheetNamesProblem("a/b", "chan.ZDL"), "");
  EXPECT_NE(SheetNamesProblem("a%b", "chan.ZDL"), "");
  EXPECT_EQ(SheetNamesProblem("ch1", ""), "Sheet file name is empty");
  EXPECT_NE(SheetNamesProblem("ch1", std::string(95, 'a')), "");
  // 94 characters fit, unless their escapes make the line too long.
  EXPECT_EQ(SheetNamesProblem("ch1", std::string(94, 'a')), "");
  EXPECT_NE(SheetNamesProblem("ch1", std::string(61, ' ')), "");
  // Whatever a sheet may have, its S line stays within 252 characters.
  DrawSheetStruct sheet;
  sheet.x1 = sheet.y1 = sheet.x2 = sheet.y2 = -32768;
  sheet.instance = std::string(kSheetInstanceMax, 'i');
  sheet.file = std::string(60, ' ');
  ASSERT_EQ(SheetNamesProblem(sheet.instance, sheet.file), "");
  // A path below a top sheet has at most 7 instances of a design's 8 levels.
  std::string path = sheet.instance;
  for (int level = 2; level <= 7; ++level) path += "/" + sheet.instance;
  sheet.references.push_back(DrawSheetRefStruct{path, 1, "R1"});
  sheet.pins.push_back(DrawSheetPinStruct{std::string(kPortNameMax, ' '), -32768, -32768});
  std::string out;
  AppendSheetLines(out, sheet);
  size_t longest = 0;
  for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    longest = std::max(longest, end - start);
  EXPECT_LE(longest, 252u) << out;
}

// A reader that knows only the records sees the same records, and the net
// list of the drawing is the one of the drawing without the lines.
TEST(SheetLines, OlderReadersSeeTheSameDrawingAndNetList) {
  const char* library =
      "ZANDEL-LIB Version 1\nDEF RES R 2 0 1 0\nPINS\n~\n~\nENDPINS\nDRAW\nL 12 0 5 0 9\nL 12 0 -5 0 -9\n"
      "ENDDRAW\nENDDEF\n";
  LibraryList libraries;
  LinkLibraryText(libraries, library, "lib");
  const std::string plain =
      "L RES        R1         H H 0   0   0   0  \n\t1    0    0    -32  -64  32   64  \n\t1    0    0    -1  \n"
      "P L  0 2\n\t0    144 \n\t0    400 \n"
      "T 11 0    300  0   \nIN\n"
      "L RES        R2         H H 0   0   0   0  \n\t1    0    544  -32  -64  32   64  \n\t1    0    0    -1  \n";
  const std::string with_lines =
      "S 500  0    900  400  ch1 c.ZDL\ns IN 500  100 \nr 1 R9\n"
      "L RES        R1         H H 0   0   0   0  \n\t1    0    0    -32  -64  32   64  \n\t1    0    0    -1  \nI 1\n"
      "P L  0 2\n\t0    144 \n\t0    400 \n"
      "T 11 0    300  0   \nIN\nM port\n"
      "S 500  500  900  900  ch2 c.ZDL\nd x\nr 1 R8\n"
      "L RES        R2         H H 0   0   0   0  \n\t1    0    544  -32  -64  32   64  \n\t1    0    0    -1  \nI 2\n";
  DrawingText a, b;
  ReadText(kDrawingHead + plain, &a);
  ReadText(kDrawingHead + with_lines, &b);
  ASSERT_EQ(b.result.bad_hierarchy_count, 0);
  const std::string net_list = BuildNetList(a.head, libraries, 16);
  EXPECT_NE(net_list.find("R1"), std::string::npos);
  EXPECT_EQ(BuildNetList(b.head, libraries, 16), net_list);
  // A reader that skips every line whose first character is no record
  // letter gets the plain drawing's records.
  std::string skipped;
  size_t start = 0;
  while (start < with_lines.size()) {
    const size_t end = with_lines.find('\n', start);
    const std::string line = with_lines.substr(start, end - start + 1);
    if (std::string("PCTL\t").find(line[0]) != std::string::npos || line == "IN\n") skipped += line;
    start = end + 1;
  }
  EXPECT_EQ(skipped, plain);
}

}  // namespace
