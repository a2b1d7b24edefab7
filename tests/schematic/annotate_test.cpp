// Annotation: a table of drawings with the part names they must end with,
// the refusal of a name too long for its field, and random drawings that
// must never end with two parts of one name and unit.
#include "schematic/annotate.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "schematic/library.h"
#include "tests/schematic/temp_dir.h"
#include "tests/schematic/test_library.h"

namespace {

// RES: prefix R.  GATE: prefix U, two units.
const char* const kLibrary =
    "ZANDEL-LIB Version 1\n"
    "DEF RES R 2 0 1 0\nPINS\n~\n~\nENDPINS\nDRAW\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n"
    "DEF GATE U 4 0 1 2 2\nPINS\nA\nY\nB\nZ\nENDPINS\nMULTI\n1 2\n3 4\nENDMULTI\nDRAW\n"
    "L 12 -2 0 -6 0\nL 12 2 0 6 0\nENDDRAW\nENDDEF\n";

// One part to place: chip selects the library definition, name is its starting part name, unit is
// the unit within a multi-unit chip, and x, y give the position that sets the numbering order.
struct Placed {
  const char* chip;
  std::string name;
  int unit, x, y;
};

// Owns a drawing built from kLibrary and a list of parts, and frees the object list when it goes
// out of scope.
struct Drawing {
  explicit Drawing(const std::vector<Placed>& parts) {
    LinkLibraryText(libraries, kLibrary);
    // tail always points at the link still to be filled, so each item goes on the end of the list.
    // List order then matches the vector order that Names and the expected lists rely on.
    DrawGenericStruct** tail = &objects;
    for (const Placed& p : parts) {
      auto* item = new DrawLibItemStruct;
      item->chip_name = p.chip;
      item->part_name = p.name;
      item->unit = static_cast<int16_t>(p.unit);
      item->x = static_cast<int16_t>(p.x);
      item->y = static_cast<int16_t>(p.y);
      *tail = item;
      tail = &item->next;
    }
  }
  ~Drawing() { FreeStructList(objects); }
  // Returns the part names in list order. The cast holds because the constructor links only
  // DrawLibItemStruct objects.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const DrawGenericStruct* o = objects; o; o = o->next)
      names.push_back(static_cast<const DrawLibItemStruct*>(o)->part_name);
    return names;
  }
  LibraryList libraries;
  DrawGenericStruct* objects = nullptr;
};

// renamed is the count that AnnotateParts reports in its result.
struct Case {
  const char* what;
  AnnotateScope scope;
  std::vector<Placed> parts;
  std::vector<std::string> expected;  // in list order
  int renamed;
};

// In the first case the positions sort by row, then by x: (0,0) becomes R1, (100,0) becomes R2 and
// (0,100) becomes R3. In list order that reads R3, R1, R2. In the duplicate case the "first" is
// first by position: (0,0) keeps R1, while (100,0) and (0,100) take the free numbers 3 and 4.
TEST(Annotate, TableOfCases) {
  const AnnotateScope needed = AnnotateScope::kNeeded, all = AnnotateScope::kAll;
  const Case cases[] = {
      {"fresh parts by rows, top to bottom, then left to right", needed,
       {{"RES", "R?", 1, 0, 100}, {"RES", "R?", 1, 0, 0}, {"RES", "R", 1, 100, 0}},
       {"R3", "R1", "R2"}, 3},
      {"numbers in use are kept and skipped, R10 beside R2", needed,
       {{"RES", "R10", 1, 0, 0}, {"RES", "R2", 1, 0, 0}, {"RES", "R?", 1, 0, 50}, {"RES", "R?", 1, 50, 50},
        {"RES", "R?", 1, 0, 60}},
       {"R10", "R2", "R1", "R3", "R4"}, 3},
      {"the first of a duplicate name keeps it", needed,
       {{"RES", "R1", 1, 100, 0}, {"RES", "R1", 1, 0, 0}, {"RES", "R1", 1, 0, 100}, {"RES", "R2", 1, 0, 200}},
       {"R3", "R1", "R4", "R2"}, 2},
      {"renumbering all; a name of another shape stays", all,
       {{"RES", "R5", 1, 100, 0}, {"RES", "R9", 1, 0, 0}, {"RES", "RLOAD", 1, 0, 50}, {"RES", "R?", 1, 0, 100}},
       {"R2", "R1", "RLOAD", "R3"}, 3},
      {"units of one chip share a number; fresh units fill one chip", all,
       {{"GATE", "U3 (1)", 1, 200, 0}, {"GATE", "U3 (2)", 2, 0, 0}, {"GATE", "U? (1)", 1, 100, 0},
        {"GATE", "U? (2)", 2, 300, 0}},
       {"U1 (1)", "U1 (2)", "U2 (1)", "U2 (2)"}, 4},
      {"only the fresh chip is numbered, around the kept one", needed,
       {{"GATE", "U1 (1)", 1, 200, 0}, {"GATE", "U1 (2)", 2, 0, 0}, {"GATE", "U? (1)", 1, 100, 0},
        {"GATE", "U? (2)", 2, 300, 0}},
       {"U1 (1)", "U1 (2)", "U2 (1)", "U2 (2)"}, 2},
      {"a unit met twice starts the next chip; names without a suffix keep none", needed,
       {{"GATE", "U?", 1, 0, 0}, {"GATE", "U?", 1, 100, 0}, {"GATE", "U?", 2, 200, 0}},
       {"U1", "U2", "U1"}, 3},
      {"each prefix counts on its own, also of a chip in no library", needed,
       {{"RES", "R?", 1, 0, 0}, {"GATE", "U?", 1, 10, 0}, {"NOPE", "C?", 1, 20, 0}, {"RES", "R", 1, 30, 0}},
       {"R1", "U1", "C1", "R2"}, 4},
      {"parts without a name, and names without a stem, stay", all,
       {{"RES", "", 1, 0, 0}, {"NOPE", "12", 1, 0, 0}, {"RES", "R7", 1, 0, 0}},
       {"", "12", "R1"}, 1},
      {"a name that is only a number stays, also on a part whose prefix is known", all,
       {{"RES", "12", 1, 0, 0}, {"RES", "R3", 1, 0, 50}},
       {"12", "R1"}, 1},
      {"a name that is only a number and repeats another takes the prefix", all,
       {{"RES", "12", 1, 100, 0}, {"RES", "12", 1, 0, 0}, {"RES", "R1", 1, 0, 50}},
       {"R1", "12", "R2"}, 2},
      {"nothing to do", needed, {{"RES", "R1", 1, 0, 0}, {"RES", "R2", 1, 0, 0}}, {"R1", "R2"}, 0},
  };
  // Each case builds its own Drawing, so no names or numbers carry over from one case to the next.
  for (const Case& c : cases) {
    Drawing drawing(c.parts);
    const AnnotateResult result = AnnotateParts(drawing.objects, drawing.libraries, c.scope);
    EXPECT_TRUE(result.done) << c.what;
    EXPECT_EQ(drawing.Names(), c.expected) << c.what;
    EXPECT_EQ(result.renamed, c.renamed) << c.what;
  }
}

// With "1" in place of "?", longest just fits the field. The second drawing's stem has one more X,
// so any number makes it too long. The whole run is then refused, and even the R? before it keeps
// its name.
TEST(Annotate, NameTooLongForItsFieldRefusesEverything) {
  const std::string longest(kPartNameFieldMax - 1, 'X');  // with "1" it just fits
  {
    Drawing drawing({{"RES", longest + "?", 1, 0, 0}, {"RES", "R?", 1, 0, 0}});
    const AnnotateResult result = AnnotateParts(drawing.objects, drawing.libraries, AnnotateScope::kNeeded);
    EXPECT_TRUE(result.done);
    EXPECT_EQ(drawing.Names(), (std::vector<std::string>{longest + "1", "R1"}));
  }
  Drawing drawing({{"RES", "R?", 1, 0, 0}, {"RES", longest + "X?", 1, 0, 0}});
  const AnnotateResult result = AnnotateParts(drawing.objects, drawing.libraries, AnnotateScope::kNeeded);
  EXPECT_FALSE(result.done);
  EXPECT_EQ(result.error, "Part name \"XXXXXXXXXXXXXXXXXXXXXXXX...\" would be longer than 254 characters; nothing renumbered");
  EXPECT_EQ(drawing.Names(), (std::vector<std::string>{"R?", longest + "X?"}));
}

// Runs 2000 random drawings of 1 to 12 parts in either scope. The fixed seed repeats the same
// drawings on every run, so a reported round can be reproduced.
TEST(Annotate, NeverTwoPartsOfOneNameAndUnit) {
  std::mt19937 random(20261213);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  // The names mix fresh, kept, duplicate, zero-padded, other-shaped and unit-suffixed forms.
  const char* const names[] = {"R?", "R", "R1", "R2", "R10", "R02", "RLOAD", "U?", "U1", "U1 (2)", "U? (1)", "U"};
  for (int round = 0; round < 2000; ++round) {
    std::vector<Placed> parts;
    for (int n = pick(1, 12); n > 0; --n) {
      std::string name = names[pick(0, 11)];
      const bool gate = name[0] == 'U';
      // A name starting with U makes a two-unit GATE part; any other name makes a RES. Positions
      // fall on a 4 by 4 grid, so many parts share a row or a spot.
      parts.push_back({gate ? "GATE" : "RES", name, gate ? pick(1, 2) : 1, pick(0, 3) * 100, pick(0, 3) * 100});
    }
    Drawing drawing(parts);
    const AnnotateScope scope = pick(0, 1) ? AnnotateScope::kAll : AnnotateScope::kNeeded;
    ASSERT_TRUE(AnnotateParts(drawing.objects, drawing.libraries, scope).done);
    std::set<std::pair<std::string, int>> seen;
    for (const DrawGenericStruct* o = drawing.objects; o; o = o->next) {
      const auto& item = static_cast<const DrawLibItemStruct&>(*o);
      // emplace returns false as its second value when this name and unit were already seen.
      ASSERT_TRUE(seen.emplace(item.part_name, item.unit).second) << "round " << round << ": " << item.part_name;
      ASSERT_NE(item.part_name.back(), '?') << "round " << round;
    }
  }
}

}  // namespace
