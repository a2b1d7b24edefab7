// Out of memory in zanpost: when every allocation fails once the page is
// open, `new` still ends the program through the fatal path: the page is
// closed with its trailer, then the message, status 70.  The binary links
// the failing allocation of tests/common.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "schematic/output_program.h"
#include "zanpost/page.h"
#include "tests/common/failing_new.h"

namespace {

TEST(ZanpostOutOfMemory, NewClosesThePageAndEndsThroughTheFatalPath) {
  char pattern[] = "/tmp/zanpost_oom_XXXXXX";
  int fd = ::mkstemp(pattern);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const std::string page_file = pattern;
  EXPECT_EXIT(
      {
        if (std::freopen(page_file.c_str(), "w", stdout) == nullptr) std::abort();
        OutputInstallMemoryHandler();
        ZanpostOpenPage("d.ZDL");
        FailAllAllocations();
        delete new int(1);
      },
      ::testing::ExitedWithCode(70), "^ZANDEL: Not enough memory, exit\n\n$");
  std::ifstream in(page_file, std::ios::binary);
  std::stringstream page;
  page << in.rdbuf();
  std::remove(page_file.c_str());
  const std::string text = page.str();
  EXPECT_EQ(text.rfind("%!PS-Adobe-2.0 EPSF-1.2\n", 0), 0u) << text;
  const std::string trailer = "/stringheight 7 def\nshowpage\ngrestore\n";
  ASSERT_GE(text.size(), trailer.size());
  EXPECT_EQ(text.substr(text.size() - trailer.size()), trailer);
}

}  // namespace
