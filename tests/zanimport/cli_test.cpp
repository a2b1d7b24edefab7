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

// A map already there is the user's as much as the library is: kept
// without -f, and nothing else written for that file.
TEST(ZanimportCli, AnExistingMapIsReplacedOnlyWithF) {
  TempDir dir;
  fs::path base = dir.path();
  WriteFile(base / "device.kicad_sym", kGood);
  WriteFile(base / "device.map", "mine\n");
  ProgramRun run = Import(dir, {"device.kicad_sym"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zanimport: ./device.map exists; -f replaces it\n");
  EXPECT_EQ(ReadProgramOutput(base / "device.map"), "mine\n");
  EXPECT_FALSE(fs::exists(base / "device.lib"));
  run = Import(dir, {"-f", "device.kicad_sym"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadProgramOutput(base / "device.map").substr(0, 15), "# zanimport map");
}

// A map that cannot be written: no library left behind without its map,
// and the totals do not count what was not written.
TEST(ZanimportCli, AMapThatCannotBeWrittenLeavesNoLibrary) {
  TempDir dir;
  fs::path base = dir.path();
  WriteFile(base / "device.kicad_sym", kGood);
  fs::create_directory(base / "device.map");
  ProgramRun run = Import(dir, {"-f", "device.kicad_sym"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zanimport: cannot write ./device.map: Is a directory\n");
  EXPECT_FALSE(fs::exists(base / "device.lib"));
  EXPECT_EQ(run.out, "Symbols read: 1, converted: 0 (into 0 parts), refused: 0\n");
}

// The symbol faults and file forms the reviews found mishandled.
TEST(ZanimportCli, ParentsUnitsAndByteOrderMark) {
  TempDir dir;
  fs::path base = dir.path();
  auto symbol_text = [](const std::string& name, const std::string& parent) {
    return "  (symbol \"" + name + "\" (extends \"" + parent + "\"))\n";
  };
  // A chain of 20 parents converts; a circle among the parents is named as one.
  std::string chain = kGood.substr(0, kGood.rfind(')'));
  std::string previous = "R";
  for (int i = 1; i <= 20; ++i) {
    chain += symbol_text("R" + std::to_string(i), previous);
    previous = "R" + std::to_string(i);
  }
  chain += symbol_text("X", "Y") + symbol_text("Y", "Z") + symbol_text("Z", "Y") + ")\n";
  WriteFile(base / "chain.kicad_sym", chain);
  ProgramRun run = Import(dir, {"chain.kicad_sym"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "zanimport: chain.kicad_sym, symbol \"X\": unreadable: line 25: extends \"Y\", whose parents extend each "
            "other in a circle\n"
            "zanimport: chain.kicad_sym, symbol \"Y\": unreadable: line 26: extends itself through its parents\n"
            "zanimport: chain.kicad_sym, symbol \"Z\": unreadable: line 27: extends itself through its parents\n");
  EXPECT_NE(run.out.find("24 symbols, 21 converted, 3 refused"), std::string::npos) << run.out;
  // The twentieth takes its reference prefix from the first.
  EXPECT_NE(ReadProgramOutput(base / "chain.lib").find("DEF R20 R 2"), std::string::npos);
  // A chain deeper than the bound is refused as such.
  std::string deep = kGood.substr(0, kGood.rfind(')'));
  previous = "R";
  for (int i = 1; i <= 70; ++i) {
    deep += symbol_text("D" + std::to_string(i), previous);
    previous = "D" + std::to_string(i);
  }
  WriteFile(base / "deep.kicad_sym", deep + ")\n");
  run = Import(dir, {"deep.kicad_sym"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("symbol \"D65\": unreadable: line 69: extends through more than 64 parents\n"),
            std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("\"D64\""), std::string::npos) << run.err;
  // Unit 1001: the reason is the unit's number, not the name's form.
  WriteFile(base / "units.kicad_sym",
            "(kicad_symbol_lib\n(symbol \"U\" (symbol \"U_1001_1\" (rectangle (start 0 0) (end 1.27 1.27)))))\n");
  run = Import(dir, {"units.kicad_sym"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zanimport: units.kicad_sym, symbol \"U\": unreadable: line 2: unit symbol \"U_1001_1\": unit "
                     "beyond 1000\n");
  // A file that begins with a UTF-8 byte-order mark reads as without it.
  WriteFile(base / "bom.kicad_sym", "\xEF\xBB\xBF" + kGood);
  run = Import(dir, {"bom.kicad_sym"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "bom.kicad_sym -> ./bom.lib: 1 symbols, 1 converted, 0 refused\n"
                     "Symbols read: 1, converted: 1 (into 1 parts), refused: 0\n");
}

// Refused symbols do not list their pins in the map: 3,000 large symbols
// that the format cannot hold make a map of a line each, not megabytes.
TEST(ZanimportCli, RefusedSymbolsKeepTheMapSmall) {
  TempDir dir;
  fs::path base = dir.path();
  std::string text = "(kicad_symbol_lib\n";
  for (int s = 0; s < 3000; ++s) {
    text += "(symbol \"BIG" + std::to_string(s) + "\" (symbol \"BIG" + std::to_string(s) + "_1_1\"";
    for (int i = 1; i <= 120; ++i)
      text += " (pin input line (at 0 " + std::to_string(i * 1.27) + " 0) (length 2.54) (name \"PIN_NAME_" +
              std::to_string(i) + "\") (number \"" + std::to_string(i) + "\"))";
    text += "))\n";
  }
  WriteFile(base / "big.kicad_sym", text + ")\n");
  ProgramRun run = Import(dir, {"big.kicad_sym"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "big.kicad_sym -> ./big.lib: 3000 symbols, 0 converted, 3000 refused\n"
                     "Symbols read: 3000, converted: 0 (into 0 parts), refused: 3000\n"
                     "  refused, too many pin names for one part: 3000\n");
  EXPECT_LT(fs::file_size(base / "big.map"), 3000u * 100);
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
