// The shipped example libraries through the real zannet: the logic chips
// and the op-amp are powered through the supply pins that each of their
// units carries, and power symbols join a net only through wires.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/run_program.h"
#include "tests/common/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kHead = "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:logic,parts\nZANLAYER 0 0\nZANLAYER END\n";

std::string Wire(int x1, int y1, int x2, int y2) {
  return "P L 0 2\n\t" + std::to_string(x1) + " " + std::to_string(y1) + "\n\t" + std::to_string(x2) + " " +
         std::to_string(y2) + "\n";
}

// A part placed at (x, y) with the standard transform; its box is of no
// concern to the net list.
std::string Part(const std::string& chip, const std::string& name, int unit, int x, int y) {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return "L " + chip + " " + name + " H H " + at + " " + at + "\n\t" + std::to_string(unit) + " " + at + " " + at +
         " " + at + "\n\t1 0 0 -1\n";
}

// A supply symbol whose pin ends at (x, y): VCC hangs its pin down from
// 48 units above, GND stands 48 units below.
std::string Vcc(int x, int y) { return Part("VCC", "_NONAME_", 1, x, y - 48); }
std::string Gnd(int x, int y) { return Part("GND", "_NONAME_", 1, x, y + 48); }

std::string Net(int number, std::vector<std::string> entries) {
  std::sort(entries.begin(), entries.end());
  char head[32];
  std::snprintf(head, sizeof head, "\nConnection:\tN%06d\n", number);
  std::string text = head;
  for (const std::string& e : entries) text += "\t" + e + "\n";
  return text + "End Connection.\n";
}

ProgramRun Zannet(const std::string& drawing) {
  for (const char* lib : {"logic.lib", "parts.lib"})
    fs::copy_file(fs::path(EXAMPLES_DIR) / lib, lib, fs::copy_options::overwrite_existing);
  WriteFile("d.ZDL", drawing);
  ProgramRunOptions options;
  options.env = std::vector<std::string>{"PATH=/usr/bin:/bin"};
  return RunProgramIn(fs::current_path(), ZANNET_BIN, {"d"}, options);
}

// Every unit of each chip: a wire from its VCC pin up to a VCC symbol and
// one from its GND pin down to a GND symbol give two nets, each with the
// chip's supply pin by its number.
TEST(ZannetSupplyPins, EveryUnitOfTheShippedChipsCanBePowered) {
  const struct {
    const char* chip;
    int units;
    int vcc_u, vcc_v, vcc_pin;  // the outer end of VCC, library units, and its number
    int gnd_u, gnd_v, gnd_pin;
  } chips[] = {
      {"7400", 4, 0, 8, 14, 0, -8, 7},   {"7402", 4, 0, 8, 14, 0, -8, 7},  {"7404", 6, -1, 6, 14, -1, -6, 7},
      {"7474", 2, 4, 13, 14, 4, -13, 7}, {"LM358", 2, 1, 6, 8, 1, -6, 4},
  };
  constexpr int kX = 1600, kY = 1280;
  for (const auto& c : chips) {
    for (int unit = 1; unit <= c.units; ++unit) {
      TempDir dir;
      // The standard transform turns the library's y upward.
      const int vx = kX + 16 * c.vcc_u, vy = kY - 16 * c.vcc_v;
      const int gx = kX + 16 * c.gnd_u, gy = kY - 16 * c.gnd_v;
      const ProgramRun run = Zannet(kHead + Wire(vx, vy, vx, vy - 256) + Wire(gx, gy, gx, gy + 256) +
                                    Part(c.chip, "U1", unit, kX, kY) + Vcc(vx, vy - 256) + Gnd(gx, gy + 256));
      const std::string chip = std::string(c.chip) + " U1 ";
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, Net(1, {chip + "VCC (Pin " + std::to_string(c.vcc_pin) + ")", "VCC   (Pin 1)"}) +
                             Net(2, {chip + "GND (Pin " + std::to_string(c.gnd_pin) + ")", "GND   (Pin 1)"}))
          << c.chip << " unit " << unit;
    }
  }
}

// Two GND symbols are two nets until a wire joins them: the net list knows
// no global supply nets.
TEST(ZannetSupplyPins, PowerSymbolsJoinOnlyThroughWires) {
  // The GND pins of a NAND gate at (1600, 1280) and of an op-amp at
  // (2400, 1280), each wired down to a GND symbol of its own.
  const std::string drawing = kHead + Wire(1600, 1408, 1600, 1664) + Wire(2416, 1376, 2416, 1664) +
                              Part("7400", "U1", 1, 1600, 1280) + Part("LM358", "U2", 1, 2400, 1280) +
                              Gnd(1600, 1664) + Gnd(2416, 1664);
  const std::string gate = "7400 U1 GND (Pin 7)", amp = "LM358 U2 GND (Pin 4)", symbol = "GND   (Pin 1)";
  {
    TempDir dir;
    const ProgramRun run = Zannet(drawing);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Net(1, {gate, symbol}) + Net(2, {amp, symbol}));
  }
  {
    TempDir dir;
    const ProgramRun run = Zannet(drawing + Wire(1600, 1664, 2416, 1664));
    EXPECT_EQ(run.status, 0) << run.err;
    // The one symbol entry stands for both: entries are listed once each.
    EXPECT_EQ(run.out, Net(1, {gate, amp, symbol}));
  }
}

}  // namespace
