// Esc in the real editor: it leaves every kind of pick, menu and list as
// the abort button does, acknowledges a message as `c` does, and in a line
// being typed empties the line, a second Esc on the empty line ending the
// question with the empty answer (which cancels the command).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_drawing.h"
#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

using namespace fixture;

constexpr int kScriptExhausted = 3;

TEST(ZandelEsc, LeavesPicksMenusListsAndQuestionsAndAcknowledgesMessages) {
  TempDir dir;
  CopyExamples();
  WriteFixture();
  const std::string original = ReadFile("fix.ZDL");
  const std::string script = std::string(kWholeArea) +
                             "key F4\nclick 300 300\nclick 350 300\nkey Esc\nkey Esc\nkey Esc\n"  // a wire, point by point
                             "key F5\ntype r\nkey Esc\nkey Esc\n"                                // the part name, emptied, cancelled
                             "key F5\ntype r\nkey Enter\nkey Esc\n"                              // the Transform menu
                             "key F5\nkey Enter\nclick 160 207\nkey Esc\n"                       // placing the part
                             "key F3\nkey Esc\n"                                                 // a list
                             "key F6\nkey Esc\n"                                                 // a pick
                             "key F2\nkey Esc\n";                                                // a message
  const ZandelRun run = RunZandel({"fix.ZDL"}, ZandelSetup{script});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  std::vector<std::string> seen;
  for (const std::string& line : run.trace)
    if (line.rfind("query", 0) == 0 || line.rfind("menu", 0) == 0 || line.rfind("list", 0) == 0) seen.push_back(line);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      TraceQuery("Library part name:", ""), TraceQuery("Library part name:", "r"),
                      "menu \"Transform\" none", TraceQuery("Library part name:", "r"),
                      "menu \"Transform\" \"PlaceIt\"", "list \"ZDL files\" none",
                      TraceQuery("Active file has not been modified", "Continue")}));
  // Nothing was drawn, placed or moved: the drawing was never changed.
  EXPECT_EQ(ReadFile("fix.ZDL"), original);
  EXPECT_EQ(TraceLines(run, "beep").size(), 0u) << "Esc was refused somewhere";
}

}  // namespace
