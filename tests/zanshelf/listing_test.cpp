// Listing a library's parts: the list file, the map file and the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shelf_harness.h"

namespace {

const std::string kMapHeader = "#\n# Component -> Part Mapping File\n#\n# Units\tComponent\tPart\n#\n\n";

// A library of `count` parts named P1, P2, ...
std::string LibraryOfParts(int count) {
  std::string text = SampleHead();
  for (int i = 1; i <= count; ++i)
    text += "DEF P" + std::to_string(i) + " U 1 0 0 0\nENDDEF\n";
  return text;
}

TEST(ZanshelfListing, MapGuessesUnitsAndPackagesAndAppendsEachRun) {
  ShelfDir dir;
  dir.Write("lib.lib", SampleHead() +
                           "DEF 7404 U 14 0 1 0\nENDDEF\n"       // 0 units: written as 1
                           "DEF 7400 U 14 0 1 4 3\nENDDEF\n"     // 4 units
                           "DEF BIG U 1234 0 1 2 617\nENDDEF\n"  // wider than three digits
                           "DEF ODD U\nENDDEF\n");               // numbers missing
  const std::string lines = "1\t7404\tcomp014\n4\t7400\tcomp014\n2\tBIG\tcomp1234\n1\tODD\tcomp000\n";

  ShelfRun first = dir.Run({"-m", "lib", "parts"});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, kBannerLine + "Forming Best Guess Map List From Library lib.lib\n");
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(dir.Read("parts.map"), kMapHeader + lines);

  ShelfRun second = dir.Run({"-m", "lib", "parts"});
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(dir.Read("parts.map"), kMapHeader + lines + kMapHeader + lines);
}

// With standard output closed, the map file must not take its place: the
// progress line goes nowhere instead of into the map.
TEST(ZanshelfListing, MapWithStandardOutputClosedHoldsOnlyTheMap) {
  ShelfDir dir;
  dir.Write("lib.lib", SampleLibrary());
  ShelfRunOptions options;
  options.output_closed = true;
  ShelfRun run = dir.Run({"-m", "lib", "parts"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::string map = dir.Read("parts.map");
  EXPECT_EQ(map.rfind(kMapHeader, 0), 0u) << map;
  EXPECT_EQ(map.find("Zanshelf"), std::string::npos) << map;
  EXPECT_EQ(map.find("Forming"), std::string::npos) << map;
}

TEST(ZanshelfListing, ListWritesTheNamesInLibraryOrder) {
  ShelfDir dir;
  dir.Write("lib.lib", SampleLibrary());
  dir.Write("parts.lst", "old contents that the list replaces\n");
  ShelfRun run = dir.Run({"-l", "lib", "parts"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kBannerLine);
  EXPECT_EQ(dir.Read("parts.lst"), "Library List From lib.lib\nR\n7400\n~GND\n");
}

// Four names to a line, each line led by the library file name, and one more
// line end at the end.
TEST(ZanshelfListing, ShowPutsFourNamesOnALine) {
  struct Case {
    int parts;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {0, "\n"},
      {1, "lib.lib:\tP1\n"},
      {4, "lib.lib:\tP1\tP2\tP3\tP4\n\n"},
      {5, "lib.lib:\tP1\tP2\tP3\tP4\nlib.lib:\tP5\n"},
      {9, "lib.lib:\tP1\tP2\tP3\tP4\nlib.lib:\tP5\tP6\tP7\tP8\nlib.lib:\tP9\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parts);
    ShelfDir dir;
    dir.Write("lib.lib", LibraryOfParts(c.parts));
    ShelfRun run = dir.Run({"-s", "lib"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kBannerLine + c.shown);
    EXPECT_EQ(run.err, "");
  }
}

// Show's names are its result: when they cannot be written, it fails.
TEST(ZanshelfListing, ShowThatCannotWriteItsNamesFails) {
  for (int parts : {0, 1, 5}) {
    SCOPED_TRACE(parts);
    ShelfDir dir;
    dir.Write("lib.lib", LibraryOfParts(parts));
    ShelfRunOptions options;
    options.output_fails = true;
    ShelfRun run = dir.Run({"-s", "lib"}, options);
    EXPECT_EQ(run.status, kStatusCannotOpen);
    EXPECT_EQ(run.err, "Can't write to standard output\n");
  }
}

// Lines of any length are taken whole: a long name is listed whole, and the
// middle of a long line never counts as the start of a line.
TEST(ZanshelfListing, LongLinesAreReadWhole) {
  const std::string long_name(300, 'N');
  const std::string long_comment = "#" + std::string(254, '-') + "DEF FAKE U 1 0 0 0\n";
  ShelfDir dir;
  dir.Write("lib.lib", SampleHead() + long_comment + "DEF " + long_name + " U 14 0 1 0\nENDDEF\n");
  ShelfRun run = dir.Run({"-l", "lib", "parts"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Read("parts.lst"), "Library List From lib.lib\n" + long_name + "\n");
}

// A library is scanned a line at a time: one of many short lines takes
// little more memory than its text, whichever switch reads it.
TEST(ZanshelfListing, LibraryOfManyLinesIsScannedInLittleMemory) {
  constexpr int kLines = 2000000;
  constexpr long kMostKb = 200 * 1024;  // the text is 2 MB; a record per line would be 100s of MB
  std::string library = SampleHead();
  library.append(kLines, '\n');
  library += SampleR();
  const std::vector<std::vector<std::string>> cases = {
      {"-s", "lib"}, {"-d", "lib", "R"}, {"-a", "lib", "NEW"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0]);
    ShelfDir dir;
    dir.Write("lib.lib", library);
    dir.Write("NEW.bit", "DEF NEW U 1 0 0 0\nENDDEF\n");
    ShelfRun run = dir.Run(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_LT(run.max_rss_kb, kMostKb);
  }
}

TEST(ZanshelfListing, LibraryIsFoundWithoutRegardToCase) {
  ShelfDir dir;
  dir.Write("Parts.LIB", LibraryOfParts(2));
  ShelfRun run = dir.Run({"-s", "parts"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kBannerLine + "parts.lib:\tP1\tP2\n");
}

}  // namespace
