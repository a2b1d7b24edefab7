// The command line: switch spellings, argument counts, banner and usage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shelf_harness.h"

namespace {

// With no arguments at all the program prints a note and the usage line, without the banner that
// the refused runs below begin with, and exits with kStatusUsage.
TEST(ZanshelfCommandLine, NoArgumentsPrintsTheNoScreenNoteAndUsageWithoutBanner) {
  ShelfDir dir;
  ShelfRun run = dir.Run({});
  EXPECT_EQ(run.status, kStatusUsage);
  EXPECT_EQ(run.out, "No Command Screen Code Yet\n" + kUsageLine);
  EXPECT_EQ(run.err, "");
}

// Each case has a switch or an argument count the program refuses: -c and -s take one name, the
// other switches take two, and a switch needs "-" or "/" and a known letter.
TEST(ZanshelfCommandLine, BadSwitchOrCountPrintsBannerAndUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {"a", "lib", "R"},            // no "-" or "/"
      {"+a", "lib", "R"},
      {"-x", "lib", "R"},           // no such letter
      {"-", "lib"},                 // no letter at all
      {""},
      {"-c"},                       // create takes exactly one name
      {"-c", "lib", "extra"},
      {"-s", "lib", "extra"},       // so does show
      {"-a", "lib"},                // the others take exactly two
      {"-d", "lib"},
      {"-e", "lib", "R", "extra"},
      {"-l"},
      {"/m", "lib", "a", "b"},
  };
  // A fresh directory for each case, so a file wrongly written by one case cannot affect the next.
  for (const auto& args : cases) {
    ShelfDir dir;
    dir.Write("lib.lib", SampleLibrary());
    dir.Write("R.bit", SampleR());
    ShelfRun run = dir.Run(args);
    std::string shown;
    for (const auto& arg : args) shown += "'" + arg + "' ";
    SCOPED_TRACE(shown);
    EXPECT_EQ(run.status, kStatusUsage);
    EXPECT_EQ(run.out, kBannerLine + kUsageLine);
    EXPECT_EQ(run.err, "");
    // The library's bytes must be unchanged, so no action ran on it.
    EXPECT_EQ(dir.Read("lib.lib"), SampleLibrary());
    // The listing must hold only the two files written, so no lock or output file was left behind;
    // R.bit sorts before lib.lib because capitals come first in byte order.
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"R.bit", "lib.lib"}));
  }
}

// Every switch in several spellings: only the second character counts, in
// either case, after "-" or "/".
TEST(ZanshelfCommandLine, SwitchSpellingsAllReachTheirAction) {
  // One spelling of a switch, the output expected after the banner, and a file whose existence
  // proves the action ran.
  struct Case {
    std::vector<std::string> args;
    std::string out;   // after the banner
    std::string made;  // a file the action writes, or empty
  };
  const std::vector<Case> cases = {
      {{"-A", "lib", "NEW"}, "About to add NEW.bit to library lib.lib\n", ""},
      {{"-a", "lib", "NEW"}, "About to add NEW.bit to library lib.lib\n", ""},
      {{"/a", "lib", "NEW"}, "About to add NEW.bit to library lib.lib\n", ""},
      {{"-add", "lib", "NEW"}, "About to add NEW.bit to library lib.lib\n", ""},
      {{"/ADD", "lib", "NEW"}, "About to add NEW.bit to library lib.lib\n", ""},
      {{"-C", "fresh"}, "", "fresh.lib"},
      {{"/create", "fresh"}, "", "fresh.lib"},
      {{"-D", "lib", "R"}, "About to delete R from library lib.lib\n", "R.del"},
      {{"/delete", "lib", "R"}, "About to delete R from library lib.lib\n", "R.del"},
      {{"-E", "lib", "R"}, "R found in lib.lib, Unpacking to R.bit\n", "R.bit"},
      {{"/extract", "lib", "R"}, "R found in lib.lib, Unpacking to R.bit\n", "R.bit"},
      {{"-L", "lib", "out"}, "", "out.lst"},
      {{"/list", "lib", "out"}, "", "out.lst"},
      {{"-M", "lib", "out"}, "Forming Best Guess Map List From Library lib.lib\n", "out.map"},
      {{"/map", "lib", "out"}, "Forming Best Guess Map List From Library lib.lib\n", "out.map"},
      {{"-S", "lib"}, "lib.lib:\tR\t7400\t~GND\n", ""},
      {{"/show", "lib"}, "lib.lib:\tR\t7400\t~GND\n", ""},
  };
  // NEW.bit is written in every case, so that the add spellings have a part file to find.
  for (const Case& c : cases) {
    ShelfDir dir;
    dir.Write("lib.lib", SampleLibrary());
    dir.Write("NEW.bit", "DEF NEW U 1 0 0 0\nENDDEF\n");
    ShelfRun run = dir.Run(c.args);
    SCOPED_TRACE(c.args[0]);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kBannerLine + c.out);
    EXPECT_EQ(run.err, "");
    // Add and show make no file, so for them the output line is the only evidence that the action
    // was reached.
    if (!c.made.empty()) {
      EXPECT_TRUE(dir.Exists(c.made)) << c.made;
    }
  }
}

}  // namespace
