// Parts bound to the library they were placed from: the "B" line of the
// drawing file, the lookup that honours it whatever else is loaded or
// freed, the binding of items read without it and its warning; and the
// warnings about damaged field lines, each one named up to a count.
#include "schematic/part_binding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "schematic/drawing_check.h"
#include "schematic/drawing_file.h"
#include "schematic/netlist_formats.h"
#include "drawing_text.h"
#include "test_library.h"

namespace {

const std::string& kHead = kDrawingHead;
const std::string kItem = "L R          R1         H H 0   0   0   0  \n\t1    400  320  0    0    0    0   \n"
                          "\t1    0    0    -1  \n";

// Two libraries that both have R (with one pin and with two) and GND.
const char* const kOnePin =
    "ZANDEL-LIB\nDEF R R 1 0 1 0\nPINS\nA\nENDPINS\nDRAW\nL 12 0 0 0 -4\nENDDRAW\nENDDEF\n"
    "DEF ONLYA U 1 0 1 0\nPINS\nA\nENDPINS\nDRAW\nL 12 0 0 0 -4\nENDDRAW\nENDDEF\n";
const char* const kTwoPins =
    "ZANDEL-LIB\nDEF R R 2 0 1 0\nPINS\n1\n2\nENDPINS\nDRAW\nL 12 0 0 0 -4\nL 12 0 1 0 4\nENDDRAW\nENDDEF\n";

TEST(PartBinding, TheBindingLineIsReadWrittenBackAndSkippedByOlderReaders) {
  const std::string text = kHead + kItem + "B one\nF 400  320  0 0 Value 1k\n";
  DrawingText read;
  ReadText(text, &read);
  ASSERT_EQ(read.result.status, DrawingReadStatus::kOk);
  EXPECT_EQ(CountStructs(read.head), 1);  // no object of its own
  EXPECT_EQ(read.Item().library, "one");
  ASSERT_EQ(read.Item().fields.size(), 1u);
  // Written right after the item's three lines, before its fields.
  auto records = [](const std::string& file) { return file.substr(file.find("ZANLAYER END\n") + 13); };
  EXPECT_EQ(records(WriteText(read.head)), kItem + "B one\nF 400  320  0 0 Value 1k\n");
  // An unbound item writes no such line: the file is as before.
  read.Item().library.clear();
  EXPECT_EQ(records(WriteText(read.head)), kItem + "F 400  320  0 0 Value 1k\n");
}

TEST(PartBinding, OnlyASoundLineAfterAnUnboundItemBinds) {
  const struct {
    const char* what;
    std::string text;
    const char* library;
  } cases[] = {
      {"blanks around the name", kHead + kItem + "B   my lib \r\n", "my lib"},
      {"after the fields", kHead + kItem + "F 0 0 0 0 Value 1k\nB one\n", "one"},
      {"the first of two", kHead + kItem + "B one\nB two\n", "one"},
      {"no name", kHead + kItem + "B \n", ""},
      {"a control character", kHead + kItem + "B o\x01ne\n", ""},
      {"no item before it", kHead + "B one\n" + kItem, ""},
      {"after another record", kHead + kItem + "C 0 16 16\nB one\n", ""},
  };
  for (const auto& c : cases) {
    DrawingText read;
    ReadText(c.text, &read);
    EXPECT_EQ(read.result.status, DrawingReadStatus::kOk) << c.what;
    EXPECT_EQ(read.Item().library, c.library) << c.what;
  }
}

TEST(PartBinding, ABoundItemFindsItsPartInItsLibraryAlone) {
  LibraryList libraries;
  LinkLibraryText(libraries, kOnePin, "one");
  DrawLibItemStruct bound, unbound;
  bound.chip_name = unbound.chip_name = "R";
  bound.library = "one";
  // A newer library with the same name hides it from the search by name only.
  LinkLibraryText(libraries, kTwoPins, "two");
  ASSERT_NE(FindItemPart(libraries, bound), nullptr);
  EXPECT_EQ(FindItemPart(libraries, bound)->pin_count, 1);
  EXPECT_EQ(FindItemPart(libraries, unbound)->pin_count, 2);
  // A part its library lacks is missing, though another library has it.
  DrawLibItemStruct lacking;
  lacking.chip_name = "R";
  lacking.library = "three";
  EXPECT_EQ(FindItemPart(libraries, lacking), nullptr);
  LinkLibraryText(libraries, "ZANDEL-LIB\nDEF C C 2 0 1 0\nENDDEF\n", "three");
  EXPECT_EQ(FindItemPart(libraries, lacking), nullptr);
  // Its library freed, the part is missing; the other R is not taken.
  FreeLibrary(libraries, FindLibrary(libraries, "one"));
  EXPECT_EQ(FindItemPart(libraries, bound), nullptr);
  EXPECT_EQ(FindPartLibrary(libraries, "R"), FindLibrary(libraries, "two"));
}

TEST(PartBinding, ItemsReadWithoutTheLineAreBoundToWhatIsFoundThen) {
  LibraryList libraries;
  LinkLibraryText(libraries, kOnePin, "one");
  LinkLibraryText(libraries, kTwoPins, "two");
  DrawingText read;
  ReadText(kHead + kItem + "L ONLYA      _NONAME_   H H 0 0 0 0\n\t1 0 0 0 0 0 0\n\t1 0 0 -1\n" +
               "L MISSING    U9         H H 0 0 0 0\n\t1 0 0 0 0 0 0\n\t1 0 0 -1\n" + kItem + "B ONE\n",
           &read);
  BindLibItems(read.head, libraries);
  // R: the newest library with it, the other one named as its rival.
  EXPECT_EQ(read.Item(0).library, "two");
  EXPECT_EQ(read.Item(0).library_rival, "one");
  EXPECT_EQ(PartBindingWarning(read.Item(0)),
            "Part \"R1\" (R) is found in libraries \"two\" and \"one\"; \"two\" is used");
  // ONLYA: one library has it, no warning.
  EXPECT_EQ(read.Item(1).library, "one");
  EXPECT_EQ(PartBindingWarning(read.Item(1)), "");
  // MISSING stays unbound; the bound one takes the loaded name's case.
  EXPECT_EQ(read.Item(2).library, "");
  EXPECT_EQ(read.Item(3).library, "one");
  EXPECT_EQ(read.Item(3).library_rival, "");
  // Loading a third library with R changes nothing for the bound items.
  LinkLibraryText(libraries, kOnePin, "three");
  EXPECT_EQ(FindItemPart(libraries, read.Item(0))->pin_count, 2);
  EXPECT_EQ(FindItemPart(libraries, read.Item(3))->pin_count, 1);
  // The warning once per text, in every net list format and in the check.
  EXPECT_EQ(PartBindingWarnings(read.head), std::vector<std::string>{PartBindingWarning(read.Item(0))});
  for (NetListFormat format : {NetListFormat::kZandel, NetListFormat::kSpice, NetListFormat::kKicad,
                               NetListFormat::kBom}) {
    const NetListProduct product = BuildNetListAs(format, read.head, libraries, 16, "a.ZDL");
    ASSERT_FALSE(product.warnings.empty()) << static_cast<int>(format);
    EXPECT_EQ(product.warnings[0], PartBindingWarning(read.Item(0))) << static_cast<int>(format);
  }
  int twice = 0;
  for (const CheckFindingStruct& f : CheckDrawing(read.head, libraries, 16)) {
    if (f.code != CheckCode::kPartTwice) continue;
    ++twice;
    EXPECT_EQ(FormatFinding("a.ZDL", f),
              "a.ZDL:400:320: warning: TWOLIBS: Part \"R1\" (R) is found in libraries \"two\" and \"one\"; \"two\" is used");
  }
  EXPECT_EQ(twice, 1);
}

TEST(PartBinding, APartWithoutReferenceIsNamedByItsChip) {
  DrawLibItemStruct item;
  item.chip_name = "GND";
  item.library = "sim";
  item.library_rival = "parts";
  EXPECT_EQ(PartBindingWarning(item), "Part (GND) is found in libraries \"sim\" and \"parts\"; \"sim\" is used");
}

// Every damaged field line is reported: the first few by number, the rest
// counted.
TEST(FieldLineWarnings, EachDamagedLineUpToTheListedThenACount) {
  const struct {
    int bad;
    size_t warnings;
    const char* last;
  } cases[] = {
      {0, 0, nullptr},
      {1, 1, "Field line 9 of \"a.zdl\" is damaged or has no part; it was left out"},
      {5, 5, "Field line 17 of \"a.zdl\" is damaged or has no part; it was left out"},
      {6, 6, "1 more damaged field line of \"a.zdl\" left out"},
      {40, 6, "35 more damaged field lines of \"a.zdl\" left out"},
  };
  for (const auto& c : cases) {
    // Good and damaged field lines alternate after one item.
    std::string text = kHead + kItem;
    for (int i = 0; i < c.bad; ++i) text += "F 0 0 0 0 Good" + std::to_string(i) + " x\nF damaged\n";
    DrawingText read;
    ReadText(text, &read);
    EXPECT_EQ(read.Item().fields.size(), static_cast<size_t>(c.bad)) << c.bad;
    EXPECT_EQ(read.result.bad_field_count, c.bad);
    const std::vector<std::string> warnings = FieldLineWarnings(read.result, "a.zdl");
    ASSERT_EQ(warnings.size(), c.warnings) << c.bad;
    if (c.last == nullptr) continue;
    EXPECT_EQ(warnings.back(), c.last) << c.bad;
    EXPECT_EQ(warnings.front(), "Field line 9 of \"a.zdl\" is damaged or has no part; it was left out");
  }
}

// A name given twice is a damaged line however many fields come before it
// (past the first few, the names are kept in a set).
TEST(FieldLineWarnings, ARepeatedNameIsFoundAmongManyFields) {
  std::string text = kHead + kItem;
  for (int i = 0; i < 100; ++i) text += "F 0 0 0 0 N" + std::to_string(i) + " v\n";
  text += "F 0 0 0 0 N3 again\nF 0 0 0 0 N99 again\nF 0 0 0 0 N100 new\n";
  DrawingText read;
  ReadText(text, &read);
  EXPECT_EQ(read.Item().fields.size(), 101u);
  EXPECT_EQ(read.result.bad_field_count, 2);
  EXPECT_EQ(read.result.bad_field_lines, (std::vector<int>{108, 109}));
  EXPECT_EQ(read.Item().fields[3].value, "v");
}

}  // namespace
