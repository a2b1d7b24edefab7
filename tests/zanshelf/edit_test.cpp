// Adding, extracting and deleting part definitions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shelf_harness.h"

namespace {

TEST(ZanshelfEdit, AddOfAPartAlreadyThereStopsAndLeavesTheLibrary) {
  ShelfDir dir;
  dir.Write("lib.lib", SampleLibrary());
  dir.Write("7400.bit", "DEF 7400 U 14 0 1 0\nENDDEF\n");
  ShelfRun run = dir.Run({"-a", "lib", "7400"});
  EXPECT_EQ(run.status, kStatusPartExists);
  EXPECT_EQ(run.out, kBannerLine);
  EXPECT_EQ(run.err, "7400 exists in the library already\nRemove old part before installing new\n");
  EXPECT_EQ(dir.Read("lib.lib"), SampleLibrary());
}

// Extract, delete, add back: the same lines, the definition now at the end.
TEST(ZanshelfEdit, ExtractDeleteAddRoundTripRestoresTheLines) {
  ShelfDir dir;
  dir.Write("lib.lib", SampleLibrary());

  ShelfRun extract = dir.Run({"-e", "lib", "7400"});
  EXPECT_EQ(extract.status, 0);
  EXPECT_EQ(extract.out, kBannerLine + "7400 found in lib.lib, Unpacking to 7400.bit\n");
  EXPECT_EQ(dir.Read("7400.bit"), Sample7400());
  EXPECT_EQ(dir.Read("lib.lib"), SampleLibrary());

  ShelfRun del = dir.Run({"-d", "lib", "7400"});
  EXPECT_EQ(del.status, 0);
  EXPECT_EQ(del.out, kBannerLine + "About to delete 7400 from library lib.lib\n");
  EXPECT_EQ(del.err, "");
  EXPECT_EQ(dir.Read("lib.lib"), SampleHead() + SampleR() + "#\n" + SampleGnd());
  EXPECT_EQ(dir.Read("7400.del"), Sample7400());

  ShelfRun add = dir.Run({"-a", "lib", "7400"});
  EXPECT_EQ(add.status, 0);
  EXPECT_EQ(add.out, kBannerLine + "About to add 7400.bit to library lib.lib\n");
  EXPECT_EQ(add.err, "");
  EXPECT_EQ(dir.Read("lib.lib"), SampleHead() + SampleR() + "#\n" + SampleGnd() + Sample7400());
  // Nothing but the library and the files the switches name.
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"7400.bit", "7400.del", "lib.lib"}));
}

TEST(ZanshelfEdit, DeleteOfAMissingPartSaysSoAndChangesNothing) {
  ShelfDir dir;
  dir.Write("lib.lib", SampleLibrary());
  ShelfRun run = dir.Run({"-d", "lib", "7402"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kBannerLine + "About to delete 7402 from library lib.lib\n");
  EXPECT_EQ(run.err, "7402 Not found in library lib.lib\n");
  EXPECT_EQ(dir.Read("lib.lib"), SampleLibrary());
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"lib.lib"});
}

// Every definition of the name goes, each to N.del, which keeps growing.
TEST(ZanshelfEdit, DeleteRemovesEveryDefinitionAndAccumulatesThemInTheDelFile) {
  const std::string second_r = "DEF R R 2 0 1 0\nPINS\n1\n2\nENDPINS\nENDDEF\n";
  ShelfDir dir;
  dir.Write("lib.lib", SampleLibrary() + second_r);
  // Extract writes each one in turn; the last one stays in R.bit.
  ShelfRun extract = dir.Run({"-e", "lib", "R"});
  const std::string found = "R found in lib.lib, Unpacking to R.bit\n";
  EXPECT_EQ(extract.out, kBannerLine + found + found);
  EXPECT_EQ(dir.Read("R.bit"), second_r);

  ShelfRun first = dir.Run({"-d", "lib", "R"});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(dir.Read("lib.lib"), SampleHead() + Sample7400() + "#\n" + SampleGnd());
  EXPECT_EQ(dir.Read("R.del"), SampleR() + second_r);

  dir.Write("R.bit", second_r);
  ASSERT_EQ(dir.Run({"-a", "lib", "R"}).status, 0);
  ASSERT_EQ(dir.Run({"-d", "lib", "R"}).status, 0);
  EXPECT_EQ(dir.Read("R.del"), SampleR() + second_r + second_r);
  EXPECT_EQ(dir.Read("lib.lib"), SampleHead() + Sample7400() + "#\n" + SampleGnd());
}

// Only a line whose first word is exactly DEF starts a definition; other
// lines that carry the name as their second word are ordinary lines.
TEST(ZanshelfEdit, LinesNamingThePartWithoutBeingItsDefLineAreKept) {
  const std::string decoys =
      "# 7400 is the quad nand\n"
      "ALIAS 7400 7400N\n"
      "def 7400 U 14 0 1 0\n"
      "DEFINE 7400 U 14 0 1 0\n"
      "ENDDEF 7400\n";
  ShelfDir dir;
  dir.Write("lib.lib", SampleHead() + decoys + Sample7400() + SampleR());
  ShelfRun del = dir.Run({"-d", "lib", "7400"});
  EXPECT_EQ(del.status, 0);
  EXPECT_EQ(del.err, "");
  EXPECT_EQ(dir.Read("lib.lib"), SampleHead() + decoys + SampleR());
  EXPECT_EQ(dir.Read("7400.del"), Sample7400());

  ShelfDir again;
  again.Write("lib.lib", SampleHead() + decoys + SampleR());
  ShelfRun extract = again.Run({"-e", "lib", "7400"});
  EXPECT_EQ(extract.status, 0);
  EXPECT_EQ(extract.out, kBannerLine);
  EXPECT_FALSE(again.Exists("7400.bit"));
  ShelfRun add = again.Run({"-a", "lib", "7400"});
  EXPECT_EQ(add.err, "Can't open part file 7400.bit\n");  // got past the "exists" check
}

// A DEF without an ENDDEF ends before the next DEF line, or at the end of the
// library: the parts after it stay where they are.
TEST(ZanshelfEdit, DefinitionWithoutEnddefStopsAtTheNextDefOrTheEnd) {
  const std::string broken = "DEF BROKEN U 1 0 0 0\nPINS\nA\nENDPINS\n";
  struct Case {
    std::string library;
    std::string kept;
  };
  const std::vector<Case> cases = {
      {SampleHead() + broken + SampleR(), SampleHead() + SampleR()},
      {SampleHead() + SampleR() + broken, SampleHead() + SampleR()},
  };
  for (const Case& c : cases) {
    ShelfDir dir;
    dir.Write("lib.lib", c.library);
    ShelfRun extract = dir.Run({"-e", "lib", "BROKEN"});
    EXPECT_EQ(extract.status, 0);
    EXPECT_EQ(dir.Read("BROKEN.bit"), broken);
    ShelfRun del = dir.Run({"-d", "lib", "BROKEN"});
    EXPECT_EQ(del.status, 0);
    EXPECT_EQ(dir.Read("lib.lib"), c.kept);
    EXPECT_EQ(dir.Read("BROKEN.del"), broken);
  }
}

// Line ends written on DOS, a byte 255 and a NUL are ordinary data: every byte
// survives extract, delete and add.
TEST(ZanshelfEdit, BytesOfTheLinesSurviveUnchanged) {
  const std::string head = "ZANDEL-LIB Version 1\r\n#\r\n";
  const std::string odd = std::string("DEF ODD U 1 0 0 0\r\nPINS\r\nA\xff") + '\0' + "B\r\nENDPINS\r\nENDDEF\r\n";
  const std::string tail = "DEF R R 2 0 0 0\r\nENDDEF\r\n";
  ShelfDir dir;
  dir.Write("lib.lib", head + odd + tail);
  EXPECT_EQ(dir.Run({"-e", "lib", "ODD"}).status, 0);
  EXPECT_EQ(dir.Read("ODD.bit"), odd);
  EXPECT_EQ(dir.Run({"-d", "lib", "ODD"}).status, 0);
  EXPECT_EQ(dir.Read("lib.lib"), head + tail);
  EXPECT_EQ(dir.Read("ODD.del"), odd);
  EXPECT_EQ(dir.Run({"-a", "lib", "ODD"}).status, 0);
  EXPECT_EQ(dir.Read("lib.lib"), head + tail + odd);
}

// A library whose last line has no line end gets one before the added part,
// so the part's DEF line stays a line of its own.
TEST(ZanshelfEdit, AddAfterALastLineWithoutLineEndKeepsTheLinesApart) {
  ShelfDir dir;
  std::string r = SampleR();
  r.pop_back();  // "ENDDEF" without its line end
  dir.Write("lib.lib", SampleHead() + r);
  dir.Write("GND.bit", SampleGnd());
  ShelfRun run = dir.Run({"-a", "lib", "GND"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Read("lib.lib"), SampleHead() + SampleR() + SampleGnd());
}

// Names far beyond 256 characters: a library deep in directories and a part
// name of 200 characters work through every switch.
TEST(ZanshelfEdit, LongNamesWorkWhole) {
  ShelfDir dir;
  std::string path;
  for (int i = 0; i < 6; ++i) path += std::string(60, static_cast<char>('a' + i)) + "/";
  dir.MakeDir(path);
  const std::string library = path + "lib";
  const std::string part(200, 'P');
  const std::string def = "DEF " + part + " U 14 0 1 0\nENDDEF\n";
  dir.Write(part + ".bit", def);

  EXPECT_EQ(dir.Run({"-c", library}).status, 0);
  ShelfRun add = dir.Run({"-a", library, part});
  EXPECT_EQ(add.status, 0);
  EXPECT_EQ(add.out, kBannerLine + "About to add " + part + ".bit to library " + library + ".lib\n");
  ShelfRun show = dir.Run({"-s", library});
  EXPECT_EQ(show.out, kBannerLine + library + ".lib:\t" + part + "\n");
  ShelfRun extract = dir.Run({"-e", library, part});
  EXPECT_EQ(extract.out, kBannerLine + part + " found in " + library + ".lib, Unpacking to " +
                             part + ".bit\n");
  ShelfRun del = dir.Run({"-d", library, part});
  EXPECT_EQ(del.status, 0);
  EXPECT_EQ(dir.Read(part + ".del"), def);
  ShelfRun missing = dir.Run({"-d", library, part});
  EXPECT_EQ(missing.err, part + " Not found in library " + library + ".lib\n");
}

}  // namespace
