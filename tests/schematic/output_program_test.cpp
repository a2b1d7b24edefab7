// The exit and fatal paths that the two output programs share: the program's
// close routine runs once on every way out, and each way out ends with its
// message and status.
#include "schematic/output_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <string>

namespace {

// A close routine that says on standard error that it ran, and reports
// whether the program's output reached its destination.
void SetClose(bool output_ok) {
  OutputSetExitHook(
      [output_ok] {
        std::fputs("closed\n", stderr);
        return output_ok;
      },
      "Output not written");
}

TEST(OutputProgramDeathTest, EveryWayOutClosesFirst) {
  struct Case {
    const char* name;
    void (*run)();
    int status;
    const char* err;  // the whole of standard error, as a regular expression
  } cases[] = {
      {"fatal message", [] { SetClose(true); OutputFatal("Given file is NOT Zandel file"); }, 70,
       "^closed\nZANDEL: Given file is NOT Zandel file\n$"},
      {"ordinary exit", [] { SetClose(true); OutputExit(0); }, 0, "^closed\n$"},
      {"exit with output lost", [] { SetClose(false); OutputExit(0); }, 70, "^closed\nZANDEL: Output not written\n$"},
      {"fatal from inside the close routine",
       [] {
         OutputSetExitHook([] { OutputFatal("inner"); return true; }, "unused");
         OutputExit(0);
       },
       70, "^ZANDEL: inner\n$"},
      // The allocation wrapper's failure: what the program's new handler does.
      {"allocation failure",
       [] {
         SetClose(true);
         OutputInstallMemoryHandler();
         std::get_new_handler()();
       },
       70, "^closed\nZANDEL: Not enough memory, exit\n\n$"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(c.run(), testing::ExitedWithCode(c.status), c.err) << c.name;
  }
}

TEST(OutputProgramDeathTest, UsageAndBannerInOneWrite) {
  EXPECT_EXIT(OutputUsageAndBanner("Usage: x\n", "Banner\n"), testing::ExitedWithCode(255), "^Usage: x\nBanner\n$");
}

}  // namespace
