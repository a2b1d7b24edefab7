// The real zanimport: its command line, messages, exit statuses, and the
// files it writes or leaves alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/common/run_program.h"
#include "tests/common/temp_dir.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

ProgramRun Import(const TempDir& dir, const std::vector<std::string>& args) {
  return RunProgramIn(dir.path(), ZANIMPORT_BIN, args);
}

const std::string kGood =
    "(kicad_symbol_lib (version 20211014)\n"
    "  (symbol \"R\" (property \"Reference\" \"R\") (symbol \"R_0_1\" (rectangle (start -1.016 -2.54) (end 1.016 2.54)))\n"
    "    (symbol \"R_1_1\" (pin passive line (at 0 3.81 270) (length 1.27) (name \"~\") (number \"1\"))\n"
    "                      (pin passive line (at 0 -3.81 90) (length 1.27) (name \"~\") (number \"2\"))))\n"
    ")\n";

TEST(ZanimportCli, ConvertsIntoTheDirectoryAndReportsTheCounts) {
  TempDir dir;
  WriteFile(fs::path(dir.path()) / "My_Parts.kicad_sym", kGood);
  fs::create_directory(fs::path(dir.path()) / "out");
  ProgramRun run = Import(dir, {"-o", "out", "My_Parts.kicad_sym"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "My_Parts.kicad_sym -> out/myparts.lib: 1 symbols, 1 converted, 0 refused\n"
            "Symbols read: 1, converted: 1 (into 1 parts), refused: 0\n");
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "out/myparts.lib"));
  EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "out/myparts.map"));
}

TEST(ZanimportCli, AnExistingLibraryIsReplacedOnlyWithF) {
  TempDir dir;
  WriteFile(fs::path(dir.path()) / "device.kicad_sym", kGood);
  WriteFile(fs::path(dir.path()) / "device.lib", "mine\n");
  ProgramRun run = Import(dir, {"device.kicad_sym"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zanimport: ./device.lib exists; -f replaces it\n");
  EXPECT_EQ(ReadProgramOutput(fs::path(dir.path()) / "device.lib"), "mine\n");
  run = Import(dir, {"-f", "device.kicad_sym"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadProgramOutput(fs::path(dir.path()) / "device.lib").substr(0, 20), "ZANDEL-LIB Version 1");
}

TEST(ZanimportCli, MalformedInputIsNamedWithFileAndLine) {
  TempDir dir;
  // A truncated file: nothing is written for it.
  WriteFile(fs::path(dir.path()) / "cut.kicad_sym", kGood.substr(0, 120));
  ProgramRun run = Import(dir, {"cut.kicad_sym"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "zanimport: cut.kicad_sym, line 2: the file ends inside the list opened at line 2; nothing written for it\n");
  EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "cut.lib"));
  // A symbol that cannot be read: refused, the others written.
  std::string text = kGood;
  text.insert(text.rfind(')'), "  (symbol \"D\" (extends \"X\"))\n");
  WriteFile(fs::path(dir.path()) / "half.kicad_sym", text);
  run = Import(dir, {"half.kicad_sym"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "zanimport: half.kicad_sym, symbol \"D\": unreadable: line 5: extends \"X\", which the file does not "
            "define\n");
  std::string map = ReadProgramOutput(fs::path(dir.path()) / "half.map");
  EXPECT_NE(map.find("D\trefused: unreadable: line 5"), std::string::npos) << map;
  EXPECT_NE(ReadProgramOutput(fs::path(dir.path()) / "half.lib").find("DEF R R 2"), std::string::npos);
  // A file that is not there.
  run = Import(dir, {"none.kicad_sym"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zanimport: none.kicad_sym: No such file or directory\n");
}

TEST(ZanimportCli, CommandLine) {
  TempDir dir;
  const std::string usage = "Usage: zanimport [-o Directory] [-f] [-z] [--] File.kicad_sym...\n";
  ProgramRun run = Import(dir, {"-z"});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err.substr(0, usage.size() + 10), usage + "Zanimport ");
  run = Import(dir, {});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "zanimport: No file to convert.\n" + usage);
  run = Import(dir, {"-q", "x.kicad_sym"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "zanimport: Unknown option \"-q\".\n" + usage);
  run = Import(dir, {"-o"});
  EXPECT_EQ(run.err, "zanimport: Option -o needs a directory.\n" + usage);
  // Two files that would take one library name.
  WriteFile(fs::path(dir.path()) / "a_b.kicad_sym", kGood);
  WriteFile(fs::path(dir.path()) / "a-b.kicad_sym", kGood);
  run = Import(dir, {"a_b.kicad_sym", "--", "a-b.kicad_sym"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "ab.lib"));
  EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "ab2.lib"));
}

}  // namespace
