// The real zanpost binary: command line, exit statuses, configuration file,
// the ".ZDL" retry, the page prolog and trailer on every exit once the
// prolog is out, and a failed write to standard output.
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../common/run_program.h"

namespace {

namespace fs = std::filesystem;

// Printed alone before a message, or behind the "ZANDEL: " prefix, depending on the error, as the
// CommandLineErrors cases show.
const std::string kUsage = "Usage: Zanpost [-f FontName] [-z] ZandelFile.ZDL\n";
// Comes first on standard error whenever neither the working directory nor a PATH directory holds
// zanpost.cfg.
const std::string kNoConfig = "Warning: No config. file (zanpost.cfg) found.\n";
const std::string kEmptyDrawing = "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\nZANLAYER 12  0\nZANLAYER END\n";

// The prolog as the page starts, with the date line as DATE.
std::string Prolog(const std::string& title, const std::string& font) {
  // Title and font are pasted in unchanged, so callers pass what the program should print after
  // its own cleaning; the date line is DATE because NormaliseDate puts that word in its place.
  return "%!PS-Adobe-2.0 EPSF-1.2\n"
         "%%BoundingBox: 36 36 540 756\n"
         "%%Title: " + title + "\n"
         "%%Creator: Zanpost\n"
         "DATE\n"
         "%%EndComments\n"
         "%%\n"
         "\n"
         "/line {\n"
         "    newpath\n"
         "    moveto\n"
         "    lineto\n"
         "    stroke\n"
         "} def\n"
         "\n"
         "gsave\n"
         "1 setlinewidth\n"
         "1 setlinecap\n"
         "1 setlinejoin\n"
         "72 72 scale\t\t\t\t%% Talk inches\n"
         "7.0 10.5 translate -90 rotate\t\t%% 0.5 inch border from all sides\n"
         "0.009766 -0.009766 scale\t\t% Move to ZDL coordinates\n"
         "/" + font + " findfont [12 0 0 -12 0 0] makefont setfont\n"
         "/stringheight 7 def\n";
}

// Expected at the end of the page both on success and after fatal errors that follow the prolog.
const std::string kTrailer = "showpage\ngrestore\n";

using RunResult = ProgramRun;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ZanpostCli : public testing::Test {
 protected:
  // mkdtemp fills in the XXXXXX of pattern in place, and dir_ copies the result before pattern
  // goes out of scope.
  void SetUp() override {
    char pattern[] = "/tmp/zanpost_cli_XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }
  // Removes everything a test wrote, configuration files included, so one test's zanpost.cfg never
  // reaches another.
  void TearDown() override { fs::remove_all(dir_); }

  // The stream is a temporary, so it is flushed and closed before Write returns and the program
  // reads the full text.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

  // Runs zanpost in the test directory with PATH set to `path` (nowhere by
  // default, so no configuration file along the real PATH takes part).
  // Standard output goes to `stdout_path` when given.
  RunResult Zanpost(const std::vector<std::string>& args, const std::string& path = "",
              const std::string& stdout_path = "") {
    ProgramRunOptions options;
    options.stdout_path = stdout_path;
    // The nowhere directory is never created, so a search along PATH finds no configuration file.
    options.env = {{"PATH=" + (path.empty() ? (dir_ / "nowhere").string() : path)}};
    return RunProgramIn(dir_, ZANPOST_BIN, args, options);
  }

  fs::path dir_;
};

// The page with its creation date line replaced by DATE, after checking
// the date's form: "Thu Dec 03 19:49:25 1992".
std::string NormaliseDate(const std::string& page) {
  // Requires a two digit day and a four digit year; a date line in any other form is left
  // unreplaced and the comparison with Prolog fails.
  static const std::regex date(
      "%%CreationDate: (Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
      "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\n");
  return std::regex_replace(page, date, "DATE\n");
}

TEST_F(ZanpostCli, EmptyDrawingIsPrologThenTrailer) {
  Write("empty.ZDL", kEmptyDrawing);
  RunResult run = Zanpost({"empty.ZDL"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, kNoConfig);
  EXPECT_EQ(NormaliseDate(run.out), Prolog("empty.ZDL", "Times-Roman") + kTrailer);
}

TEST_F(ZanpostCli, TitleStaysOneCommentLine) {
  // A newline in the name would end the %%Title comment and let the rest run as PostScript; the
  // expected title has it replaced by a space, so even showpage stays inside the comment.
  Write("two\nlines showpage.ZDL", kEmptyDrawing);
  RunResult run = Zanpost({"two\nlines showpage.ZDL"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(NormaliseDate(run.out), Prolog("two lines showpage.ZDL", "Times-Roman") + kTrailer);
}

// A missing file name gives the usage then "No ZDL file specified", a wrong or extra argument
// gives the usage behind the prefix, and an unopenable name gives the usage then the open failure.
// -f takes the next argument whatever it is, so "-f Helvetica" leaves no file name at all.
TEST_F(ZanpostCli, CommandLineErrors) {
  Write("a.ZDL", kEmptyDrawing);
  Write("b.ZDL", kEmptyDrawing);
  struct Case {
    std::vector<std::string> args;
    std::string err;  // after the configuration warning
  } cases[] = {
      {{}, kUsage + "ZANDEL: No ZDL file specified.\n\n"},
      {{"-f"}, kUsage + "ZANDEL: No ZDL file specified.\n\n"},
      {{"-f", "-z"}, kUsage + "ZANDEL: No ZDL file specified.\n\n"},  // -z is the font name here
      {{"-x"}, "ZANDEL: " + kUsage + "\n"},
      {{"-x", "a.ZDL"}, "ZANDEL: " + kUsage + "\n"},
      {{"a.ZDL", "b.ZDL"}, "ZANDEL: " + kUsage + "\n"},
      {{"a.ZDL", "-f"}, "ZANDEL: " + kUsage + "\n"},
      {{"-F", "x", "a.ZDL"}, "ZANDEL: " + kUsage + "\n"},  // options are compared exactly
      {{"-f", "Helvetica"}, kUsage + "ZANDEL: Failed to open ZDL file\n"},
      {{"missing"}, kUsage + "ZANDEL: Failed to open ZDL file\n"},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Joins the arguments so a failing case can be told apart in the report.
    for (const std::string& a : c.args) shown += a + " ";
    RunResult run = Zanpost(c.args);
    EXPECT_EQ(run.status, 70) << shown;
    EXPECT_EQ(run.err, kNoConfig + c.err) << shown;
    EXPECT_EQ(run.out, "") << shown;
  }
}

TEST_F(ZanpostCli, DashZPrintsUsageAndBanner) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-z"}, {"-z", "missing.ZDL"}, {"-f", "x", "-z", "a", "b"}}) {
    RunResult run = Zanpost(args);
    // -z ends with 255 whatever follows it, without opening any file named.
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(run.err.rfind(kNoConfig + kUsage, 0), 0u) << run.err;
    // Everything after the warning and usage is the banner: a name line ending in a dotted
    // version, then a build line with a month abbreviation, a day padded to two characters with a
    // space, and a year.
    std::string banner = run.err.substr(kNoConfig.size() + kUsage.size());
    EXPECT_TRUE(std::regex_match(banner, std::regex("Zanpost[^\n]*version [0-9.]+\nBuilt [A-Z][a-z]{2} [ 0-9]{2} [0-9]{4}\n")))
        << banner;
  }
}

TEST_F(ZanpostCli, RetriesWithTheExtension) {
  Write("demo.ZDL", kEmptyDrawing);
  RunResult run = Zanpost({"demo"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The title keeps the name as typed, without the added extension.
  EXPECT_NE(run.out.find("%%Title: demo\n"), std::string::npos);

  // The name as typed comes first.
  Write("demo", "not a drawing\n");
  // With both demo and demo.ZDL present, the typed name is opened and rejected as no drawing, and
  // no retry with the extension follows.
  run = Zanpost({"demo"});
  EXPECT_EQ(run.status, 70);
  EXPECT_EQ(run.err, kNoConfig + "ZANDEL: Given file is NOT Zandel file\n");

  // The built name is found without regard to case.
  Write("lower.zdl", kEmptyDrawing);
  EXPECT_EQ(Zanpost({"lower"}).status, 0);

  // Names of more than 77 characters are not retried.
  std::string name77(77, 'n'), name78(78, 'm');
  Write(name77 + ".ZDL", kEmptyDrawing);
  Write(name78 + ".ZDL", kEmptyDrawing);
  EXPECT_EQ(Zanpost({name77}).status, 0);
  EXPECT_EQ(Zanpost({name78}).status, 70);
}

TEST_F(ZanpostCli, FontFromConfigurationAndCommandLine) {
  Write("d.ZDL", kEmptyDrawing);
  // Semicolons start comments, on their own line or after a value, and the value sits in double
  // quotes.
  Write("zanpost.cfg", "; fonts\nFontName \"Helvetica\"  ; sans\n");
  RunResult run = Zanpost({"d.ZDL"});
  EXPECT_EQ(run.status, 0);
  // A found configuration file removes the warning from standard error.
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(NormaliseDate(run.out), Prolog("d.ZDL", "Helvetica") + kTrailer);

  // -f takes precedence over the configured font.
  run = Zanpost({"-f", "Courier", "d.ZDL"});
  EXPECT_EQ(NormaliseDate(run.out), Prolog("d.ZDL", "Courier") + kTrailer);

  // Along PATH when the current directory has none.
  fs::create_directory(dir_ / "etc");
  fs::rename(dir_ / "zanpost.cfg", dir_ / "etc" / "zanpost.cfg");
  // With no zanpost.cfg in the working directory, the directory given on PATH is searched and its
  // file used.
  run = Zanpost({"d.ZDL"}, (dir_ / "etc").string());
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("/Helvetica findfont"), std::string::npos);
}

// A font name goes into the page as PostScript code: anything but one
// PostScript name is refused before the page begins, from the
// configuration file as from -f.
TEST_F(ZanpostCli, FontNameThatIsNoPostScriptNameIsRefused) {
  Write("d.ZDL", kEmptyDrawing);
  struct Case {
    std::string font, shown;
  } cases[] = {
      {"Times-Roman findfont pop (x) print %", "Times-Roman findfont pop (x) print %"},
      {"a)b", "a)b"},
      {"x/y", "x/y"},
      {"a%b", "a%b"},
      {"a{b}", "a{b}"},
      {"<x>", "<x>"},
      {"[x]", "[x]"},
      {"tab\there", "tab\\x09here"},
      {"caf\xC3\xA9", "caf\\xC3\\xA9"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    // Tab and non-ASCII bytes are shown as \xNN escapes, so the message stays one printable line.
    const std::string message = "ZANDEL: Font name \"" + c.shown + "\" is not a valid PostScript name\n";
    RunResult run = Zanpost({"-f", c.font, "d.ZDL"});
    EXPECT_EQ(run.status, 70);
    EXPECT_EQ(run.err, kNoConfig + message);
    EXPECT_EQ(run.out, "");
    // The configuration's values are ASCII: the others only come from -f.
    bool ascii = std::all_of(c.font.begin(), c.font.end(), [](char ch) { return ch > 0; });
    if (ascii && !c.font.empty()) {
      Write("zanpost.cfg", "FontName \"" + c.font + "\"\n");
      run = Zanpost({"d.ZDL"});
      EXPECT_EQ(run.status, 70);
      // No warning precedes the message here, since the configuration file was found.
      EXPECT_EQ(run.err, message);
      EXPECT_EQ(run.out, "");
      fs::remove(dir_ / "zanpost.cfg");
    }
  }
  // A sound -f mends a bad configured name.
  Write("zanpost.cfg", "FontName \"bad name\"\n");
  // The check applies to the font finally chosen, so a valid -f replaces the bad configured name
  // and the run succeeds.
  RunResult run = Zanpost({"-f", "Courier-Bold", "d.ZDL"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(NormaliseDate(run.out), Prolog("d.ZDL", "Courier-Bold") + kTrailer);
}

// Past the file size limit a write fails like any other: the failure is
// reported with status 70 instead of the program dying with half a page.
TEST_F(ZanpostCli, FileSizeLimitIsAFailedWrite) {
  std::string drawing = kEmptyDrawing;
  // Each of the 500 polylines adds PostScript to the page, taking it well past the 4096 byte limit
  // set below.
  for (int i = 0; i < 500; ++i) drawing += "P L 0 2\n" + std::to_string(i) + " 0\n" + std::to_string(i) + " 100\n";
  Write("d.ZDL", drawing);
  ProgramRunOptions options;
  options.stdout_path = (dir_ / "page.eps").string();
  options.env = {{"PATH=" + (dir_ / "nowhere").string()}};
  // prepare applies RLIMIT_FSIZE to the run; writes beyond 4096 bytes then fail, and by default
  // the kernel also raises SIGXFSZ, which would end the program.
  options.prepare = [] {
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  ProgramRun run = RunProgramIn(dir_, ZANPOST_BIN, {"d.ZDL"}, options);
  EXPECT_EQ(run.status, 70);
  EXPECT_EQ(run.err, kNoConfig + "ZANDEL: Failed to write the page to standard output\n");
}

TEST_F(ZanpostCli, ConfigurationErrorEndsWithStatus99BeforeThePage) {
  Write("d.ZDL", kEmptyDrawing);
  struct Case {
    std::string cfg, message;
  } cases[] = {
      {"FontName Helvetica\n", "line 1]: String (within \") type expected.\n"},
      {"\n; x\n\nfontname \"a\"\n", "line 4]: No such set up option.\n"},
      {"Libraries\n", "line 1]: Only Name found.\n"},
  };
  for (const Case& c : cases) {
    Write("zanpost.cfg", c.cfg);
    RunResult run = Zanpost({"d.ZDL"});
    EXPECT_EQ(run.status, 99) << c.cfg;
    EXPECT_EQ(run.out, "") << c.cfg;
    EXPECT_EQ(run.err, "Config. file error [" + (dir_ / "zanpost.cfg").string() + " " + c.message) << c.cfg;
  }
}

TEST_F(ZanpostCli, FatalErrorsAfterThePrologStillCloseThePage) {
  struct Case {
    std::string drawing, message;
    int status;
  } cases[] = {
      {"Zandel\nnot libs\n", "ZANDEL: Given file is NOT Zandel file\n", 70},
      {kEmptyDrawing + "C 0 1 1\nP L 0 3\n1 2\n3 4\n", "ZANDEL: Zandel file polyline struct error at line 9, aborted\n",
       70},
      {kEmptyDrawing + "T 0 1 2\nx\n", "ZANDEL: Zandel file text struct error at line 5, aborted\n", 70},
      {kEmptyDrawing + "C 0 1\n", "ZANDEL: Zandel file connection struct error at line 5, aborted\n", 70},
      {kEmptyDrawing + "L a b Q H 1 2 3 4\n", "ZANDEL: Zandel file lib item struct error at line 5, aborted\n", 70},
      {"Zandel ZANDEL PROGRAM Version 2.4\nLIBS:nosuchlib\n",
       "ZANDEL: Libraries not found in search path, and ZDLLIB not set\n", 1},
  };
  for (const Case& c : cases) {
    Write("bad.ZDL", c.drawing);
    RunResult run = Zanpost({"bad.ZDL"});
    EXPECT_EQ(run.status, c.status) << c.message;
    EXPECT_EQ(run.err, kNoConfig + c.message);
    // The output must start with the whole prolog, showing the error came after the page began.
    EXPECT_EQ(NormaliseDate(run.out).rfind(Prolog("bad.ZDL", "Times-Roman"), 0), 0u) << c.message;
    // The size check comes first so compare never starts before the beginning of a short output.
    EXPECT_TRUE(run.out.size() > kTrailer.size() &&
                run.out.compare(run.out.size() - kTrailer.size(), kTrailer.size(), kTrailer) == 0)
        << c.message;
  }
}

TEST_F(ZanpostCli, LibrariesOptionReachesTheLoader) {
  Write("d.ZDL", kEmptyDrawing);
  Write("zanpost.cfg", "Libraries \"NoSuchLib\"\n");
  RunResult run = Zanpost({"d.ZDL"});
  // The configured library name is used in the search; one that does not exist ends with status 1,
  // and standard error holds only the message because the configuration was found.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ZANDEL: Libraries not found in search path, and ZDLLIB not set\n");
  EXPECT_TRUE(run.out.size() > kTrailer.size() &&
              run.out.compare(run.out.size() - kTrailer.size(), kTrailer.size(), kTrailer) == 0);
}

TEST_F(ZanpostCli, FailedWriteToStandardOutputIsAFailure) {
  Write("d.ZDL", kEmptyDrawing);
  // /dev/full opens normally but every write to it fails with ENOSPC, so only the final write of
  // the page goes wrong.
  RunResult run = Zanpost({"d.ZDL"}, "", "/dev/full");
  EXPECT_EQ(run.status, 70);
  EXPECT_EQ(run.err, kNoConfig + "ZANDEL: Failed to write the page to standard output\n");
}

TEST_F(ZanpostCli, GhostscriptAcceptsTheEmptyPage) {
  // Skipped rather than failed when Ghostscript is absent at that path.
  if (::access("/usr/bin/gs", X_OK) != 0) GTEST_SKIP() << "Ghostscript is not installed";
  Write("d.ZDL", kEmptyDrawing);
  RunResult run = Zanpost({"d.ZDL"});
  Write("d.eps", run.out);
  // -dSAFER restricts file access by the page, the nullpage device renders with no output, and gs
  // output goes to gs.txt so a failure shows why.
  std::string command = "cd '" + dir_.string() +
                        "' && /usr/bin/gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage d.eps > gs.txt 2>&1";
  // system returns the shell's status; zero means gs ran the page without error.
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(dir_ / "gs.txt");
}

}  // namespace
