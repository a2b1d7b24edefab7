// The configuration reader: line grammar and its six errors, the four value
// types, line numbers, the file search and the program's end on an error.
#include "schematic/config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "schematic/line_reader.h"
#include "temp_dir.h"

namespace {

// Variables of every type, and a table naming them.
struct Options {
  // Every variable starts at 7 or "initial", so a case can tell a variable no line touched from
  // one that was written.
  int16_t flag = 7;
  int16_t number = 7;
  float real = 7.0f;
  std::string text = "initial";
  // The target of the entry with an unknown type code; no case expects it to change.
  int16_t ignored = 7;
  // The tests pass 5 as the table's length, so all five entries, the odd one included, are
  // searched.
  ConfigOptionStruct table[5] = {
      {"Flag", &flag, CONFIG_BOOLEAN},
      {"Number", &number, CONFIG_INTEGER},
      {"Real", &real, CONFIG_REAL},
      {"FontName", &text, CONFIG_STRING},
      {"Odd", &ignored, 9},  // unknown type code: never matched
  };
};

// Each line is applied alone, and only the returned code is checked: blank, comment-only and
// high-code lines give kConfigOk, and a string value must sit whole between quotes before any
// semicolon.
TEST(ConfigLine, ErrorsAndValues) {
  struct Case {
    const char* line;
    ConfigError error;
  } cases[] = {
      {"", kConfigOk},
      {"   \t ", kConfigOk},
      {"; just a comment", kConfigOk},
      {"  ; indented comment", kConfigOk},
      {"\x80\xff", kConfigOk},  // codes above 127 are blanks
      {"FontName", kConfigOnlyName},
      {"FontName   ; comment", kConfigOnlyName},
      {"Flag yes", kConfigNotBoolean},
      {"Flag Tru", kConfigNotBoolean},
      {"Number abc", kConfigNotInteger},
      {"Real x1", kConfigNotReal},
      {"FontName Helvetica", kConfigNotString},
      {"FontName \"Helvetica", kConfigNotString},
      {"FontName \"a;b\"", kConfigNotString},  // the semicolon starts a comment
      {"fontname \"x\"", kConfigNoSuchOption},
      {" FontName \"x\"", kConfigNoSuchOption},  // the name must start in column 1
      {"Odd 1", kConfigNoSuchOption},
      {"Other 1", kConfigNoSuchOption},
  };
  for (const Case& c : cases) {
    // A fresh Options per case, so a value written by one line cannot carry into the next.
    Options o;
    EXPECT_EQ(ConfigApplyLine(c.line, o.table, 5), c.error) << c.line;
  }
}

// Each case gives the four values expected afterwards; the ones its line does not name must keep
// their starting values.
TEST(ConfigLine, ValuesReachTheVariables) {
  struct Case {
    const char* line;
    // A word beginning with TRUE or FALSE, in any case, is read as 1 or 0 ("Trueish" gives 1),
    // while "Tru" is refused above; an integer ends at the first non-digit, so "12 pins" gives 12.
    int16_t flag, number;
    float real;
    // The string runs from the first quote to the last, keeping inner quotes and tabs: x"a "q" b"
    // y gives a "q" b.
    const char* text;
  } cases[] = {
      {"Flag TRUE", 1, 7, 7.0f, "initial"},
      {"Flag Trueish", 1, 7, 7.0f, "initial"},
      {"Flag false", 0, 7, 7.0f, "initial"},
      {"Flag\tFALSE", 0, 7, 7.0f, "initial"},
      {"Number -5", 7, -5, 7.0f, "initial"},
      {"Number 12 pins", 7, 12, 7.0f, "initial"},
      {"Number\x80" "4\x80" "99", 7, 4, 7.0f, "initial"},  // codes above 127 are blanks and end the value
      {"Real 2.5e1", 7, 7, 25.0f, "initial"},
      {"Real -.5x", 7, 7, -0.5f, "initial"},
      {"FontName \"Helvetica\"   ; the font", 7, 7, 7.0f, "Helvetica"},
      {"FontName \"\"", 7, 7, 7.0f, ""},
      {"FontName x\"a \"q\" b\" y", 7, 7, 7.0f, "a \"q\" b"},
      {"FontName \"tab\tin\"", 7, 7, 7.0f, "tab\tin"},
  };
  for (const Case& c : cases) {
    Options o;
    EXPECT_EQ(ConfigApplyLine(c.line, o.table, 5), kConfigOk) << c.line;
    EXPECT_EQ(o.flag, c.flag) << c.line;
    EXPECT_EQ(o.number, c.number) << c.line;
    EXPECT_FLOAT_EQ(o.real, c.real) << c.line;
    EXPECT_EQ(o.text, c.text) << c.line;
  }
}

// An integer outside its option's range, or outside 16 bits when the
// table gives none, is refused rather than wrapped into the variable.
TEST(ConfigLine, IntegersOutsideTheirRangeAreRefused) {
  // Each case also gives both variables afterwards, so a refused value can be seen to leave the
  // variable at 7.
  const struct {
    const char* line;
    ConfigError error;
    int16_t step, number;  // afterwards
  } cases[] = {
      {"Step 1", kConfigOk, 1, 7},
      {"Step 1024", kConfigOk, 1024, 7},
      {"Step 0", kConfigOutOfRange, 7, 7},
      {"Step -16", kConfigOutOfRange, 7, 7},
      {"Step 1025", kConfigOutOfRange, 7, 7},
      {"Step 65552", kConfigOutOfRange, 7, 7},  // 16 in the low 16 bits
      {"Number 32767", kConfigOk, 7, 32767},
      {"Number -32768", kConfigOk, 7, -32768},
      {"Number 32768", kConfigOutOfRange, 7, 7},
      {"Number -32769", kConfigOutOfRange, 7, 7},
      {"Number 99999999999999", kConfigOutOfRange, 7, 7},
  };
  for (const auto& c : cases) {
    // Reset per case, since a case that is refused must leave the value untouched.
    int16_t step = 7, number = 7;
    // Step carries its own range of 1 to 1024; Number carries none, so only the 16-bit range
    // -32768 to 32767 applies.
    ConfigOptionStruct table[] = {{"Step", &step, CONFIG_INTEGER, 1, 1024}, {"Number", &number, CONFIG_INTEGER}};
    EXPECT_EQ(ConfigApplyLine(c.line, table, 2), c.error) << c.line;
    EXPECT_EQ(step, c.step) << c.line;
    EXPECT_EQ(number, c.number) << c.line;
  }
}

TEST(ConfigStream, OutOfRangeNamesTheRange) {
  int16_t step = 16, number = 0;
  ConfigOptionStruct table[] = {{"Step", &step, CONFIG_INTEGER, 1, 1024}, {"Number", &number, CONFIG_INTEGER}};
  MemoryFile file("Step 8\n; a comment\nStep 2048\n");
  ConfigProblem p = ConfigReadStream(file.get(), table, 2);
  EXPECT_EQ(p.error, kConfigOutOfRange);
  EXPECT_EQ(p.line, 3);
  EXPECT_EQ(step, 8);
  // The message gives the table's bounds; for Number, with no range, it gives the 16-bit bounds.
  EXPECT_EQ(ConfigProblemMessage(p), "Integer from 1 to 1024 expected.\n");
  MemoryFile wide("Number 40000\n");
  EXPECT_EQ(ConfigProblemMessage(ConfigReadStream(wide.get(), table, 2)), "Integer from -32768 to 32767 expected.\n");
  // The other errors keep their own messages.
  MemoryFile word("Number many\n");
  EXPECT_EQ(ConfigProblemMessage(ConfigReadStream(word.get(), table, 2)), "Integer type expected.\n");
}

// Another program's file: its options are skipped, but a bad value of one
// of ours and a line over the cap are errors as in our own file.
TEST(ConfigStream, SkippingUnknownOptionsKeepsTheOtherErrors) {
  // With kSkip, names missing from the table (Mouse, Weird) are passed over, while every other
  // error still stops the read.
  int16_t step = 16;
  ConfigOptionStruct table[] = {{"Step", &step, CONFIG_INTEGER, 1, 1024}};
  MemoryFile others("Mouse TRUE\nWeird value\nStep 24\n");
  EXPECT_EQ(ConfigReadStream(others.get(), table, 1, ConfigUnknownOptions::kSkip).error, kConfigOk);
  EXPECT_EQ(step, 24);
  MemoryFile refused("Mouse TRUE\n");
  // Without the kSkip argument, an unknown name is an error.
  EXPECT_EQ(ConfigReadStream(refused.get(), table, 1).error, kConfigNoSuchOption);
  MemoryFile long_line("; x\nMouse \"" + std::string(kLineLengthMax + 10, 'x') + "\"\nStep 48\n");
  const ConfigProblem p = ConfigReadStream(long_line.get(), table, 1, ConfigUnknownOptions::kSkip);
  EXPECT_EQ(p.error, kConfigLineTooLong);
  EXPECT_EQ(p.line, 2);
  EXPECT_EQ(step, 24);
}

// Both entries share a name; only the first one found takes the value.
TEST(ConfigLine, FirstMatchingEntryWins) {
  int16_t a = 0, b = 0;
  ConfigOptionStruct table[] = {{"X", &a, CONFIG_INTEGER}, {"X", &b, CONFIG_INTEGER}};
  EXPECT_EQ(ConfigApplyLine("X 3", table, 2), kConfigOk);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 0);
}

TEST(ConfigStream, LineNumbersCountEveryLineAndLastValueWins) {
  Options o;
  MemoryFile file("; settings\r\n\nNumber 1\nNumber 2\r\nFontName Helvetica\nNumber 9\n");
  ConfigProblem p = ConfigReadStream(file.get(), o.table, 5);
  EXPECT_EQ(p.error, kConfigNotString);
  EXPECT_EQ(p.line, 5);
  EXPECT_EQ(o.number, 2);  // lines before the error stay applied, none after

  Options fine;
  MemoryFile comments("; a\n\n   \n;b\n");
  EXPECT_EQ(ConfigReadStream(comments.get(), fine.table, 5).error, kConfigOk);
  EXPECT_EQ(fine.number, 7);
  EXPECT_EQ(fine.text, "initial");
}

// A 400-character value is read as one line, and the line after it is still applied.
TEST(ConfigStream, LongLinesAreReadWhole) {
  Options o;
  std::string value(400, 'v');
  MemoryFile file("FontName \"" + value + "\"\nNumber 3\n");
  ConfigProblem p = ConfigReadStream(file.get(), o.table, 5);
  EXPECT_EQ(p.error, kConfigOk);
  EXPECT_EQ(o.text, value);
  EXPECT_EQ(o.number, 3);
}

// The name is the program name after its last '/', '\' or ':', cut at its first '.', with its case
// kept, plus ".cfg": "a:b.c.d" gives "b.cfg".
TEST(ConfigFile, FileNameFromProgramName) {
  EXPECT_EQ(ConfigFileName("zanpost"), "zanpost.cfg");
  EXPECT_EQ(ConfigFileName("/usr/bin/zanprint"), "zanprint.cfg");
  EXPECT_EQ(ConfigFileName("C:\\TOOLS\\ZANDEL.EXE"), "ZANDEL.cfg");
  EXPECT_EQ(ConfigFileName("a:b.c.d"), "b.cfg");
}

TEST(ConfigFile, ErrorMessages) {
  EXPECT_STREQ(ConfigErrorMessage(kConfigOnlyName), "Only Name found.\n");
  EXPECT_STREQ(ConfigErrorMessage(kConfigNotBoolean), "Boolean type expected.\n");
  EXPECT_STREQ(ConfigErrorMessage(kConfigNotInteger), "Integer type expected.\n");
  EXPECT_STREQ(ConfigErrorMessage(kConfigNotReal), "Real type expected.\n");
  EXPECT_STREQ(ConfigErrorMessage(kConfigNotString), "String (within \") type expected.\n");
  EXPECT_STREQ(ConfigErrorMessage(kConfigNoSuchOption), "No such set up option.\n");
}

// PATH points to a directory that does not exist, so the search finds nothing; a warning goes to
// stderr and the defaults stay.
TEST(ConfigFile, MissingFileWarnsAndKeepsDefaults) {
  TempDir dir;
  PathOverride path(dir.path() + "/nowhere");
  Options o;
  testing::internal::CaptureStderr();
  ConfigReadFile("zanpost", o.table, 5);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: No config. file (zanpost.cfg) found.\n");
  EXPECT_EQ(o.number, 7);
}

// The current directory is searched before PATH, and a file whose name differs only in case is
// also found.
TEST(ConfigFile, FoundInCurrentDirectoryBeforePath) {
  TempDir dir;
  std::filesystem::create_directory("bin");
  WriteFile("bin/tool.cfg", "Number 2\n");
  PathOverride path(dir.path() + "/bin");
  Options o;
  ConfigReadFile("tool", o.table, 5);
  EXPECT_EQ(o.number, 2);  // along PATH
  WriteFile("tool.cfg", "Number 1\n");
  ConfigReadFile("tool", o.table, 5);
  EXPECT_EQ(o.number, 1);  // the current directory first
  WriteFile("TOOL.CFG", "Number 3\n");
  // tool.cfg is removed so that only TOOL.CFG can match.
  std::filesystem::remove("tool.cfg");
  ConfigReadFile("tool", o.table, 5);
  EXPECT_EQ(o.number, 3);  // a name differing only in case
}

// A malformed line ends the program with status 99 after a message naming the file's full path and
// the line (5, counting the blank and comment lines).
TEST(ConfigFileDeathTest, MalformedLineEndsWithStatus99) {
  TempDir dir;
  PathOverride path(dir.path());
  WriteFile("tool.cfg", "; one\n\n; three\n\nFontName Helvetica\n");
  Options o;
  std::string expected = "^Config\\. file error \\[" + dir.path() + "/tool\\.cfg line 5\\]: " +
                         "String \\(within \"\\) type expected\\.\n$";
  EXPECT_EXIT(ConfigReadFile("tool", o.table, 5), testing::ExitedWithCode(99), expected);
}

// Prints each entry as a tab, its name padded to a fixed column, "= ", and its value: TRUE or
// FALSE for booleans, strings in quotes; the entry with the unknown type code prints nothing.
TEST(ConfigFile, PrintDefaults) {
  Options o;
  o.flag = 1;
  o.number = -3;
  o.real = 1.5f;
  o.text = "Courier";
  testing::internal::CaptureStderr();
  ConfigPrintDefaults(o.table, 5);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\nCurrent defaults:\n\n"
            "\tFlag                 = TRUE\n"
            "\tNumber               = -3\n"
            "\tReal                 = 1.5\n"
            "\tFontName             = \"Courier\"\n");
  o.flag = 0;
  testing::internal::CaptureStderr();
  // A count of 1 prints only the first entry, now FALSE.
  ConfigPrintDefaults(o.table, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nCurrent defaults:\n\n\tFlag                 = FALSE\n");
}

}  // namespace
