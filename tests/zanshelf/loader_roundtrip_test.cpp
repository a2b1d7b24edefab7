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
  std::string prefix;
  int pin_count = 0;
  int unit_count = 0;
  std::string pins_text;
  size_t primitives = 0;
  std::vector<int16_t> multi_table;
  bool operator==(const LoadedPart&) const = default;
};

struct LoadedLibrary {
  std::map<std::string, LoadedPart> parts;  // by name
  std::vector<std::string> reports;
};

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
  PartTreeWalk(result.tree, [&](LibraryEntryStruct* entry) {
    loaded.parts[entry->name] = {entry->prefix,     entry->pin_count,        entry->unit_count,
                                 entry->pins_text,  entry->draw_list.size(), entry->multi_table};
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
  EXPECT_TRUE(empty.reports.empty()) << empty.reports.front();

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
    ASSERT_EQ(dir.Run({"-e", "ref", part}).status, 0);
    ASSERT_EQ(dir.Run({"-d", "ref", part}).status, 0);
    LoadedLibrary without = Load(dir.work() + "/ref.lib");
    EXPECT_TRUE(without.reports.empty()) << without.reports.front();
    EXPECT_EQ(without.parts.size(), 2u);
    EXPECT_EQ(without.parts.count(part), 0u);
    ASSERT_EQ(dir.Run({"-a", "ref", part}).status, 0);
    LoadedLibrary again = Load(dir.work() + "/ref.lib");
    EXPECT_TRUE(again.reports.empty()) << again.reports.front();
    EXPECT_EQ(again.parts, reference.parts);
  }
}

}  // namespace
