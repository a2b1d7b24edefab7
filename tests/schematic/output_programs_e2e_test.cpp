// Both output programs, run for real, on what every reader of drawings
// must get right: libraries kept beside a drawing opened from elsewhere,
// layer sections that would swallow records, lines without an end, and
// FIFOs or devices named where a file is expected.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/run_program.h"

namespace {

namespace fs = std::filesystem;

const std::string kNoConfigPost = "Warning: No config. file (zanpost.cfg) found.\n";
const std::string kNoConfigPrint = "Warning: No config. file (zanprint.cfg) found.\n";
const std::string kHeader = "Zandel ZANDEL PROGRAM Version 2.4\n";
// Seconds after which a run that waits on a FIFO is ended: a failure, not a hang.
constexpr unsigned kHangSeconds = 30;

struct Program {
  const char* name;
  std::string binary;
  std::vector<std::string> switches;  // before the drawing: zanprint writes raw bytes
  std::string no_config;              // its warning when there is no configuration
};

const Program kPrograms[] = {
    {"zanpost", ZANPOST_BIN, {}, kNoConfigPost},
    {"zanprint", ZANPRINT_BIN, {"-r"}, kNoConfigPrint},
};

class OutputPrograms : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/output_programs_XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  // Runs `program` on `drawing` in `where` (the test directory by default),
  // with no configuration or library along PATH and ZDLLIB unset.
  ProgramRun Run(const Program& program, const std::string& drawing, const fs::path& where = {}) {
    std::vector<std::string> args = program.switches;
    args.push_back(drawing);
    ProgramRunOptions options;
    options.prepare = [] {
      setenv("PATH", "/usr/bin:/bin", 1);
      unsetenv("ZDLLIB");
      alarm(kHangSeconds);  // kept across exec: a program that waits is killed
    };
    return RunProgramIn(where.empty() ? dir_ : where, program.binary, args, options);
  }

  fs::path dir_;
};

// Started in another directory, each program finds the example drawing's
// libraries beside the drawing; one in the current directory still comes
// first.
TEST_F(OutputPrograms, LibrariesBesideTheDrawingAreFound) {
  const std::string drawing = std::string(EXAMPLES_DIR) + "/circuit.ZDL";
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    ProgramRun run = Run(p, drawing);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Libraries not found"), std::string::npos) << run.err;
    EXPECT_FALSE(run.out.empty());
  }
  Write("parts.lib", "not a library\n");
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    ProgramRun run = Run(p, drawing);
    EXPECT_EQ(run.status, 70);
    EXPECT_EQ(run.err, p.no_config + "ZANDEL: File is NOT ZANDEL library!\n");
  }
}

// A layer section without its end line never takes records for layers:
// the section is reported with its file and line, and every record is
// drawn.
TEST_F(OutputPrograms, LayerSectionWithoutItsEndLineKeepsTheRecords) {
  const std::string records = "T 10 400 400 0\nHello\nC 0 100 100\nP L 0 2\n8 8\n3996 8\n";
  struct Case {
    const char* name;
    std::string section;
  } cases[] = {
      {"count runs past the records", "ZANLAYER 99999 0\n    Wire   15  2  0\n"},
      {"count right, end line missing", "ZANLAYER 0 0\n    Wire   15  2  0\n"},
  };
  Write("s.ZDL", kHeader + "LIBS:\nZANLAYER 0 0\n    Wire   15  2  0\nZANLAYER END\n" + records);
  for (const Program& p : kPrograms) {
    const ProgramRun sound = Run(p, "s.ZDL");
    ASSERT_EQ(sound.status, 0) << sound.err;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + ": " + c.name);
      Write("d.ZDL", kHeader + "LIBS:\n" + c.section + records);
      const ProgramRun run = Run(p, "d.ZDL");
      EXPECT_EQ(run.status, 0);
      // Zanprint's progress follows the warning.
      const std::string warning = p.no_config +
                                  "ZANDEL: Warning: Layer section at line 3 of \"d.ZDL\" has no end line; the "
                                  "records after it are kept\n";
      EXPECT_EQ(run.err.substr(0, warning.size()), warning);
      if (std::string(p.name) == "zanpost") {
        // The same page but for its title.
        EXPECT_NE(run.out.find("(Hello)"), std::string::npos);
        EXPECT_EQ(run.out.size(), sound.out.size());
      } else {
        EXPECT_EQ(run.out, sound.out);
      }
    }
  }
}

// Shown fields are drawn (zanpost writes their texts, zanprint's raster
// changes with them), hidden ones are not; a damaged field line is a
// warning with its file and line, and everything else is drawn.
TEST_F(OutputPrograms, FieldsShownHiddenAndDamaged) {
  const std::string library = "ZANDEL-LIB Version 1\nDEF R R 2 0 0 0\nPINS\n~\n~\nENDPINS\nDRAW\n"
                              "S 2 -2 -5 2 5\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n";
  Write("p.lib", library);
  const std::string head = kHeader + "LIBS:p\nZANLAYER 0 0\nZANLAYER END\n";
  const std::string item = "L R R1 H H 0 0 2100 1200\n\t1 2000 1200 0 0 0 0\n\t1 0 0 -1\n";
  Write("plain.ZDL", head + item);
  Write("f.ZDL", head + item + "F 2200 1200 0 1 Value 4k7\nF 2200 1300 0 0 Footprint HIDDENFP\n");
  Write("bad.ZDL", head + "F 0 0 0 1 Value orphan\n" + item + "F 2200 1200 0 1 Value 4k7\n");
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const ProgramRun plain = Run(p, "plain.ZDL"), fields = Run(p, "f.ZDL"), bad = Run(p, "bad.ZDL");
    ASSERT_EQ(fields.status, 0) << fields.err;
    EXPECT_NE(fields.out, plain.out);
    EXPECT_EQ(bad.status, 0) << bad.err;
    const std::string warning =
        p.no_config + "ZANDEL: Warning: Field line 5 of \"bad.ZDL\" is damaged or has no part; it was left out\n";
    EXPECT_EQ(bad.err.substr(0, warning.size()), warning);
    if (std::string(p.name) == "zanpost") {
      EXPECT_NE(fields.out.find("(4k7)"), std::string::npos);
      EXPECT_EQ(fields.out.find("HIDDENFP"), std::string::npos);
      EXPECT_NE(bad.out.find("(4k7)"), std::string::npos);
    } else {
      EXPECT_EQ(bad.out, fields.out);
    }
  }
  // zanplot draws them through the same rules: its picture changes with the
  // shown field alone.
  const Program zanplot{"zanplot", ZANPLOT_BIN, {"-T", "svg"}, ""};
  Write("hidden.ZDL", head + item + "F 2200 1200 0 0 Value 4k7\n");
  const ProgramRun plain = Run(zanplot, "plain.ZDL"), hidden = Run(zanplot, "hidden.ZDL"),
                   shown = Run(zanplot, "f.ZDL");
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(hidden.out, plain.out);
  EXPECT_NE(shown.out, plain.out);
}

// A no-connect mark is drawn by every output program: a cross of two lines
// through its point, 24 drawing units wide (6 device units), with the Wire
// layer (gone when that layer is Off) and never as a junction dot.
TEST_F(OutputPrograms, NoConnectMarksAreDrawnByEveryOutputProgram) {
  const std::string wire_on = kHeader + "LIBS:\nZANLAYER 0 0\n    Wire   15  2  0\nZANLAYER END\n";
  const std::string wire_off = kHeader + "LIBS:\nZANLAYER 0 0\n    Wire   15  0  0\nZANLAYER END\n";
  const std::string text = "T 10 400 400 0\nnote\n";
  Write("plain.ZDL", wire_on + text);
  Write("mark.ZDL", wire_on + text + "N 2000 1200\n");
  Write("hidden.ZDL", wire_off + text + "N 2000 1200\n");

  const Program& zanpost = kPrograms[0];
  const ProgramRun post = Run(zanpost, "mark.ZDL");
  ASSERT_EQ(post.status, 0) << post.err;
  EXPECT_NE(post.out.find("497 297 503 303 line\n"), std::string::npos) << post.out;
  EXPECT_NE(post.out.find("497 303 503 297 line\n"), std::string::npos) << post.out;
  EXPECT_EQ(post.out.find("498 298 moveto"), std::string::npos);  // no dot's square
  // The page after its comments (which name the file and the time).
  auto page = [&](const char* drawing) {
    const std::string out = Run(zanpost, drawing).out;
    return out.substr(out.find("%%EndComments"));
  };
  EXPECT_EQ(page("hidden.ZDL"), page("plain.ZDL"));

  // zanprint's raw bitmap: a record of 80 bytes per column, the top row in
  // bit 7 of its first byte.
  const Program& zanprint = kPrograms[1];
  const ProgramRun raw = Run(zanprint, "mark.ZDL");
  ASSERT_EQ(raw.status, 0) << raw.err;
  ASSERT_EQ(raw.out.size(), 1024u * 80);
  auto ink = [&raw](int x, int y) { return (static_cast<unsigned char>(raw.out[x * 80 + y / 8]) >> (7 - y % 8)) & 1; };
  for (int d = -3; d <= 3; ++d) {
    EXPECT_EQ(ink(500 + d, 300 + d), 1) << d;
    EXPECT_EQ(ink(500 + d, 300 - d), 1) << d;
  }
  for (const auto& [x, y] : {std::pair{500, 297}, {500, 303}, {497, 300}, {503, 300}, {496, 296}, {504, 304}})
    EXPECT_EQ(ink(x, y), 0) << x << " " << y;
  EXPECT_EQ(Run(zanprint, "hidden.ZDL").out, Run(zanprint, "plain.ZDL").out);

  // zanplot through the same rules, in SVG and in PNG.
  const Program svg{"zanplot", ZANPLOT_BIN, {"-T", "svg"}, ""};
  const ProgramRun marked = Run(svg, "mark.ZDL");
  ASSERT_EQ(marked.status, 0) << marked.err;
  EXPECT_NE(marked.out, Run(svg, "plain.ZDL").out);
  EXPECT_EQ(Run(svg, "hidden.ZDL").out, Run(svg, "plain.ZDL").out);
  const Program png_mark{"zanplot", ZANPLOT_BIN, {"-o", "mark.png"}, ""};
  const Program png_plain{"zanplot", ZANPLOT_BIN, {"-o", "plain.png"}, ""};
  ASSERT_EQ(Run(png_mark, "mark.ZDL").status, 0);
  ASSERT_EQ(Run(png_plain, "plain.ZDL").status, 0);
  auto bytes = [this](const char* name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_FALSE(bytes("mark.png").empty());
  EXPECT_NE(bytes("mark.png"), bytes("plain.png"));
}

// A line longer than 1 MiB is refused with the reader's error and its
// number, in a drawing, a library and a configuration file; a device that
// never ends a line is not even opened.
TEST_F(OutputPrograms, OverlongLinesAreRefusedWithTheirLineNumber) {
  const std::string huge(2 << 20, 'x');
  Write("long.ZDL", kHeader + "LIBS:\nZANLAYER 12 0\nZANLAYER END\nT 10 1 1 0\n" + huge + "\n");
  Write("longlib.ZDL", kHeader + "LIBS:biglib\nZANLAYER 12 0\nZANLAYER END\n");
  Write("biglib.lib", "ZANDEL-LIB Version 1\n# " + huge + "\n");
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    ProgramRun run = Run(p, "long.ZDL");
    EXPECT_EQ(run.status, 70);
    EXPECT_EQ(run.err, p.no_config + "ZANDEL: Zandel file line 6 is too long, aborted\n");
    run = Run(p, "longlib.ZDL");
    EXPECT_EQ(run.status, 70);
    EXPECT_EQ(run.err, p.no_config + "ZANDEL: Line 2 is too long, aborted.\n");
  }
  Write("zanpost.cfg", "; " + huge + "\n");
  Write("zanprint.cfg", "; " + huge + "\n");
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    ProgramRun run = Run(p, "long.ZDL");
    EXPECT_EQ(run.status, 99);
    EXPECT_EQ(run.err, "Config. file error [" + (dir_ / (std::string(p.name) + ".cfg")).string() +
                           " line 1]: Line too long.\n");
  }
}

// A FIFO named as the drawing or found as a library, and a device named
// as the drawing, are refused at once instead of waited on or read forever.
TEST_F(OutputPrograms, OnlyRegularFilesAreRead) {
  ASSERT_EQ(::mkfifo((dir_ / "pipe.ZDL").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir_ / "pipe.lib").c_str(), 0600), 0);
  Write("uses.ZDL", kHeader + "LIBS:pipe\nZANLAYER 12 0\nZANLAYER END\n");
  struct Case {
    std::string drawing, message;
  } cases[] = {
      {"pipe.ZDL", "\"pipe.ZDL\" is not a regular file"},
      {"pipe", "\"pipe.ZDL\" is not a regular file"},
      {"/dev/zero", "\"/dev/zero\" is not a regular file"},
      {"uses.ZDL", "Library \"pipe.lib\" is not a regular file"},
  };
  for (const Program& p : kPrograms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + " " + c.drawing);
      ProgramRun run = Run(p, c.drawing);
      EXPECT_EQ(run.status, 70);
      const std::string expected = "ZANDEL: " + c.message + "\n";
      ASSERT_GE(run.err.size(), expected.size()) << run.err;
      EXPECT_EQ(run.err.substr(run.err.size() - expected.size()), expected);
      // Nothing was wrong with the command line: no usage.
      EXPECT_EQ(run.err.find("Usage:"), std::string::npos) << run.err;
    }
  }
}

// A product that cannot reach standard output, closed or full, is a
// failure the program reports, with its write-failure status, never a
// success with the output lost.
TEST_F(OutputPrograms, StandardOutputThatTakesNothingIsAFailure) {
  fs::copy_file(fs::path(EXAMPLES_DIR) / "demo.ZDL", dir_ / "demo.ZDL");
  for (const char* lib : {"parts.lib", "logic.lib"}) fs::copy_file(fs::path(EXAMPLES_DIR) / lib, dir_ / lib);
  struct Case {
    const char* name;
    std::string binary;
    std::vector<std::string> switches;
    int status;
    std::string closed, full;  // the end of standard error
  } cases[] = {
      {"zanpost", ZANPOST_BIN, {}, 70, "ZANDEL: Failed to write the page to standard output\n",
       "ZANDEL: Failed to write the page to standard output\n"},
      {"zanprint epson", ZANPRINT_BIN, {}, 70, "ZANDEL: Failed to write to standard output: Bad file descriptor\n",
       "ZANDEL: Failed to write to standard output: No space left on device\n"},
      {"zanprint raw", ZANPRINT_BIN, {"-r"}, 70,
       "ZANDEL: Failed to write to standard output: Bad file descriptor\n",
       "ZANDEL: Failed to write to standard output: No space left on device\n"},
      // The image of the small drawing is all in the writer's buffer until it is closed.
      {"zanprint gif", ZANPRINT_BIN, {"-g"}, 255, "Failed to close gif file.\n", "Failed to close gif file.\n"},
      {"zannet", ZANNET_BIN, {}, 70, "ZANDEL: Failed to write the net list: Bad file descriptor\n",
       "ZANDEL: Failed to write the net list: No space left on device\n"},
  };
  for (const Case& c : cases) {
    for (bool closed : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (closed ? " closed" : " full"));
      std::vector<std::string> args = c.switches;
      args.push_back("demo");
      ProgramRunOptions options;
      options.prepare = [] {
        setenv("PATH", "/usr/bin:/bin", 1);
        unsetenv("ZDLLIB");
        alarm(kHangSeconds);
      };
      options.close_stdout = closed;
      if (!closed) options.stdout_path = "/dev/full";
      const ProgramRun run = RunProgramIn(dir_, c.binary, args, options);
      EXPECT_EQ(run.status, c.status) << run.err;
      const std::string& expected = closed ? c.closed : c.full;
      EXPECT_TRUE(run.err.size() >= expected.size() &&
                  run.err.compare(run.err.size() - expected.size(), expected.size(), expected) == 0)
          << run.err;
    }
  }
}

}  // namespace
