// Libraries that zanshelf writes are read by the drawing programs' loader
// with the same parts.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "schematic/library.h"
#include "shelf_harness.h"

namespace {

// What the loader makes of one part: enough to tell two versions apart.
struct LoadedPart {
  // Only the part's name, which becomes the map key in Load, is left out of these fields; the rest
  // are copied from the loader's entry.
  std::string prefix;
  int pin_count = 0;
  int unit_count = 0;
  std::string pins_text;
  // Only the count of drawing primitives is kept, not their content, so two versions that differ
  // only inside their DRAW lines compare equal.
  size_t primitives = 0;
  std::vector<int16_t> multi_table;
  // What the lines after DEF give: pads, pin types, the SPICE line
  // ("-", or the element and its nodes), UNITOF, the default fields.
  std::vector<std::string> pads;
  std::vector<PinType> pin_types;
  std::string spice;
  std::string unit_of;
  std::vector<std::string> fields;
  // The defaulted comparison checks every field member by member, so comparing two maps of these
  // compares names and every field of every part.
  bool operator==(const LoadedPart&) const = default;
};

// An empty reports vector is how these tests tell a clean load; it gathers every message the
// loader sends to its callback.
struct LoadedLibrary {
  std::map<std::string, LoadedPart> parts;  // by name
  std::vector<std::string> reports;
};

// A file that cannot be opened yields no parts and one report, so the tests' reports checks fail
// instead of the test crashing.
LoadedLibrary Load(const std::string& path) {
  LoadedLibrary loaded;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    loaded.reports.push_back("cannot open " + path);
    return loaded;
  }
  LibraryReadResult result =
      ReadLibraryFile(in, [&](const std::string& message) { loaded.reports.push_back(message); });
  std::fclose(in);
  // Parts are keyed by name, so a later definition of a name already seen replaces the earlier one
  // in the map.
  PartTreeWalk(result.tree, [&](LibraryEntryStruct* entry) {
    LoadedPart part;
    part.prefix = entry->prefix;
    part.pin_count = entry->pin_count;
    part.unit_count = entry->unit_count;
    part.pins_text = entry->pins_text;
    part.primitives = entry->draw_list.size();
    part.multi_table = entry->multi_table;
    part.pads = entry->pads;
    part.pin_types = entry->pin_types;
    // The SPICE text is "-" when excluded, or the element letter, then each node with a space
    // before it; "#SPICE Q 2 1 3" gives "Q 2 1 3".
    if (entry->spice.given) part.spice = entry->spice.excluded ? "-" : std::string(1, entry->spice.element);
    for (int node : entry->spice.nodes) part.spice += " " + std::to_string(node);
    part.unit_of = entry->unit_of;
    for (const LibraryFieldStruct& field : entry->default_fields) part.fields.push_back(field.name + "=" + field.value);
    loaded.parts[entry->name] = part;
  });
  return loaded;
}

TEST(ZanshelfLoaderRoundTrip, LibraryBuiltAndEditedByZanshelfLoadsWithTheSameParts) {
  ShelfDir dir;
  dir.Write("R.bit", SampleR());
  dir.Write("7400.bit", Sample7400());
  dir.Write("GND.bit", SampleGnd());
  dir.Write("ref.lib", SampleLibrary());

  ASSERT_EQ(dir.Run({"-c", "lib"}).status, 0);
  LoadedLibrary empty = Load(dir.work() + "/lib.lib");
  EXPECT_TRUE(empty.parts.empty());
  // The streamed message calls front() only when the check fails, that is, when reports holds at
  // least one entry.
  EXPECT_TRUE(empty.reports.empty()) << empty.reports.front();

  // The parts are added in an order of their own, and map comparison ignores file order, so only
  // content is compared with the hand-written library.
  for (const char* part : {"R", "7400", "GND"}) ASSERT_EQ(dir.Run({"-a", "lib", part}).status, 0);
  LoadedLibrary reference = Load(dir.work() + "/ref.lib");
  ASSERT_TRUE(reference.reports.empty()) << reference.reports.front();
  ASSERT_EQ(reference.parts.size(), 3u);
  LoadedLibrary built = Load(dir.work() + "/lib.lib");
  EXPECT_TRUE(built.reports.empty()) << built.reports.front();
  EXPECT_EQ(built.parts, reference.parts);

  // Extract, delete and add back each part of the hand-written library.
  for (const char* part : {"7400", "R"}) {
    SCOPED_TRACE(part);
    // Extracting first writes the part's .bit file, which the add after the delete reads back.
    ASSERT_EQ(dir.Run({"-e", "ref", part}).status, 0);
    ASSERT_EQ(dir.Run({"-d", "ref", part}).status, 0);
    LoadedLibrary without = Load(dir.work() + "/ref.lib");
    EXPECT_TRUE(without.reports.empty()) << without.reports.front();
    // Three parts less the deleted one.
    EXPECT_EQ(without.parts.size(), 2u);
    EXPECT_EQ(without.parts.count(part), 0u);
    ASSERT_EQ(dir.Run({"-a", "ref", part}).status, 0);
    LoadedLibrary again = Load(dir.work() + "/ref.lib");
    EXPECT_TRUE(again.reports.empty()) << again.reports.front();
    EXPECT_EQ(again.parts, reference.parts);
  }
}

// The lines after DEF (pads, pin types, SPICE node order, UNITOF, default
// fields) go with the part when it is added, extracted, deleted and added back.
TEST(ZanshelfLoaderRoundTrip, ExtensionLinesTravelWithThePart) {
  // One definition carrying every kind of line after DEF that LoadedPart records, plus drawing
  // lines.
  const std::string npn =
      "DEF NPN Q 3 0 0 0\n#FIELD Value BC547\n#PIN 1 B input\n#PIN 2 C passive\n#PIN 3 E passive\n"
      "#SPICE Q 2 1 3\n#UNITOF PAIR\nPINS\nB\nC\nE\nENDPINS\nDRAW\nL 12 -1 0 -6 0\nL 12 2 3 2 7\n"
      "L 12 2 -3 2 -7\nENDDRAW\nENDDEF\n";
  ShelfDir dir;
  dir.Write("NPN.bit", npn);
  ASSERT_EQ(dir.Run({"-c", "lib"}).status, 0);
  ASSERT_EQ(dir.Run({"-a", "lib", "NPN"}).status, 0);
  LoadedLibrary added = Load(dir.work() + "/lib.lib");
  ASSERT_TRUE(added.reports.empty()) << added.reports.front();
  ASSERT_EQ(added.parts.count("NPN"), 1u);
  const LoadedPart& part = added.parts["NPN"];
  EXPECT_EQ(part.pads, (std::vector<std::string>{"B", "C", "E"}));
  EXPECT_EQ(part.pin_types, (std::vector<PinType>{PinType::kInput, PinType::kPassive, PinType::kPassive}));
  EXPECT_EQ(part.spice, "Q 2 1 3");
  EXPECT_EQ(part.unit_of, "PAIR");
  EXPECT_EQ(part.fields, (std::vector<std::string>{"Value=BC547"}));

  // Extracting must give back the definition byte for byte, so the next add restores exactly what
  // was deleted.
  ASSERT_EQ(dir.Run({"-e", "lib", "NPN"}).status, 0);
  EXPECT_EQ(dir.Read("NPN.bit"), npn);
  ASSERT_EQ(dir.Run({"-d", "lib", "NPN"}).status, 0);
  EXPECT_EQ(dir.Read("NPN.del"), npn);
  EXPECT_EQ(Load(dir.work() + "/lib.lib").parts.count("NPN"), 0u);
  ASSERT_EQ(dir.Run({"-a", "lib", "NPN"}).status, 0);
  LoadedLibrary again = Load(dir.work() + "/lib.lib");
  EXPECT_EQ(again.parts, added.parts);
}

}  // namespace
