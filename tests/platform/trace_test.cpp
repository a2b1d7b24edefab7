// The trace: one line per noticed thing, texts quoted, appended.
#include "platform/trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// TraceQuote wraps the text in double quotes and puts a backslash before each quote and each
// backslash. It writes a newline as \n and a tab as \t, and a control byte as \x with two hex
// digits, so byte 1 becomes \x01.
TEST(Trace, QuotesTexts) {
  EXPECT_EQ(TraceQuote("plain"), "\"plain\"");
  EXPECT_EQ(TraceQuote("say \"hi\"\\"), "\"say \\\"hi\\\"\\\\\"");
  EXPECT_EQ(TraceQuote("a\nb\tc\x01"), "\"a\\nb\\tc\\x01\"");
}

// Each event adds one line: a keyword, then its numbers or quoted texts. A null choice is written
// as the bare word none. The line written before tracing starts must survive, which shows the
// trace file is appended to and never truncated.
TEST(Trace, AppendsOneLinePerEvent) {
  std::filesystem::path path = std::filesystem::temp_directory_path() / "kelp_trace_test.txt";
  // Removing any leftover file first means the expected text holds only this run's lines.
  std::filesystem::remove(path);
  {
    std::ofstream earlier(path);
    earlier << "from before\n";
  }
  TraceSetFile(path.string());
  std::string exitChoice = "Exit";
  TraceBeep(440, 100);
  TraceFatal("Cursor stack overflow");
  TraceMessageShown("Select window");
  TraceMessageErased("Select window");
  TraceQuery("Exit ZANDEL", "yes");
  TraceMenu("File", &exitChoice);
  TraceMenu("Draw", nullptr);
  TraceList("Libraries", nullptr);
  // Setting an empty name stops tracing, so the beep after it must not add a line.
  TraceSetFile("");
  TraceBeep(1, 1);  // no trace file: nothing written

  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_EQ(all.str(),
            "from before\n"
            "beep 440 100\n"
            "fatal \"Cursor stack overflow\"\n"
            "message \"Select window\"\n"
            "erase \"Select window\"\n"
            "query \"Exit ZANDEL\" \"yes\"\n"
            "menu \"File\" \"Exit\"\n"
            "menu \"Draw\" none\n"
            "list \"Libraries\" none\n");
  std::filesystem::remove(path);
}

// The trace file is named while the working directory is dir. Later events still go to
// dir/trace.txt after the directory changes, and no second file appears in elsewhere.
TEST(Trace, ARelativeFileStaysWhereItWasNamed) {
  const std::filesystem::path start = std::filesystem::current_path();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kelp_trace_dirs";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "elsewhere");
  std::filesystem::current_path(dir);
  TraceSetFile("trace.txt");
  TraceBeep(440, 100);
  std::filesystem::current_path(dir / "elsewhere");  // as the editor's directory commands do
  TraceBeep(880, 50);
  TraceSetFile("");
  // The start directory is put back before the checks, so a failed check cannot leave later tests
  // running inside dir.
  std::filesystem::current_path(start);

  std::ifstream in(dir / "trace.txt");
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_EQ(all.str(), "beep 440 100\nbeep 880 50\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere" / "trace.txt"));
  std::filesystem::remove_all(dir);
}

// A file that cannot be opened gives one line on standard error with its path and the system's
// error text. The second event adds nothing more.
TEST(Trace, AnUnwritableFileIsReportedOnce) {
  TraceSetFile("/nonexistent/dir/trace.txt");
  ::testing::internal::CaptureStderr();
  TraceBeep(440, 100);
  TraceFatal("twice");
  std::string said = ::testing::internal::GetCapturedStderr();
  // Tracing stops before the check, so later tests do not inherit the unwritable path.
  TraceSetFile("");
  EXPECT_EQ(said, "KELP_TRACE: cannot write /nonexistent/dir/trace.txt: No such file or directory\n");
}

}  // namespace
