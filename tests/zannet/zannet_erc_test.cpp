// The real zannet's check of what pins are for: one small drawing per
// mistake (a finding each, at the pin it names) and one sound drawing per
// construction that must stay quiet, each through the text and the JSON
// form; the severities, --severity, --strict and the settings of Zandel.cfg.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/run_program.h"
#include "tests/common/temp_dir.h"
#include "tests/zannet/zannet_run.h"

namespace {

namespace fs = std::filesystem;

// Two-pin parts: pin 1 from (x, -80) to (x, -144), pin 2 from (x, 80) to
// (x, 144) when placed at (x, 0).  Pin 1's type names the part: OUT
// (output), PWR (power_out), IN (input), PIN (power_in), NC (no_connect);
// pin 2 is passive.  RES has two passive pins, OLD no types at all.  FLAG
// (reference #FLG) and SRC have one power_out pin, VCC a power_in pin like
// every supply symbol.  G2: two units of an input, an output and a shared
// supply pin (5).
std::string TwoPin(const std::string& name, const std::string& prefix, const std::string& type1,
                   const std::string& type2) {
  std::string def = "DEF " + name + " " + prefix + " 2 0 1 0\n";
  if (!type1.empty()) def += "#PIN 1 1 " + type1 + "\n#PIN 2 2 " + type2 + "\n";
  return def + "PINS\n~\n~\nENDPINS\nDRAW\nS 2 -2 -5 2 5\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n";
}
std::string OnePin(const std::string& name, const std::string& prefix, const std::string& type) {
  return "DEF " + name + " " + prefix + " 1 0 1 0\n#PIN 1 1 " + type +
         "\nPINS\n~\nENDPINS\nDRAW\nS 2 -2 -5 2 5\nL 12 0 5 0 9\nENDDRAW\nENDDEF\n";
}
const std::string kLibrary =
    "ZANDEL-LIB Version 1\n" + TwoPin("RES", "R", "passive", "passive") + TwoPin("OLD", "R", "", "") +
    TwoPin("OUT", "U", "output", "passive") + TwoPin("PWR", "U", "power_out", "passive") +
    TwoPin("IN", "U", "input", "passive") + TwoPin("PIN", "U", "power_in", "passive") +
    TwoPin("NC", "U", "no_connect", "passive") + OnePin("FLAG", "#FLG", "power_out") +
    OnePin("SRC", "U", "power_out") + OnePin("VCC", "~", "power_in") +
    "DEF G2 U 5 0 1 2 3\n#PIN 1 1 input\n#PIN 2 2 output\n#PIN 3 3 input\n#PIN 4 4 output\n#PIN 5 5 power_in\n"
    "PINS\nA\nY\nB\nZ\nV\nENDPINS\nMULTI\n1 2 5\n3 4 5\nENDMULTI\nDRAW\nS 2 -2 -2 2 2\n"
    "L 12 -2 0 -6 0\nL 12 2 0 6 0\nL 12 0 -2 0 -6\nENDDRAW\nENDDEF\n";

const std::string kHead = "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:erc\nZANLAYER 0 0\nZANLAYER END\n";

struct Pt {
  int x, y;
};
std::string Line(const std::vector<Pt>& points, bool bus = false) {
  std::string s = std::string("P ") + (bus ? "B 1 " : "L 0 ") + std::to_string(points.size()) + "\n";
  for (const Pt& p : points) s += "\t" + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
  return s;
}
std::string Part(const std::string& chip, const std::string& name, int x, int y = 0, int unit = 1) {
  const std::string xs = std::to_string(x), ys = std::to_string(y);
  return "L " + chip + " " + name + " H H " + xs + " " + ys + " " + xs + " " + ys + "\n\t" + std::to_string(unit) +
         " " + xs + " " + ys + " 0 0 0 0\n\t1 0 0 -1\n";
}
std::string NetName(const std::string& name, int x, int y) {
  return "T 11 " + std::to_string(x) + " " + std::to_string(y) + " 0\n" + name + "\n";
}
std::string Dot(int x, int y) { return "C 0 " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
// Parts at (x, 0) and (x + 200, 0), pin 1 wired to pin 1 and pin 2 to pin 2.
std::string Pair(const std::string& a, const std::string& an, const std::string& b, const std::string& bn,
                 int x = 0) {
  return Part(a, an, x) + Part(b, bn, x + 200) + Line({{x, -144}, {x, -208}, {x + 200, -208}, {x + 200, -144}}) +
         Line({{x, 144}, {x, 208}, {x + 200, 208}, {x + 200, 144}});
}

// The JSON form read back by python3's json module, one line per finding:
// "x y severity code pins" (pins as PART.PIN:TYPE, blank-separated).
std::string JsonSummary(const std::string& json) {
  WriteFile("findings.json", json);
  WriteFile("summary.py",
            "import json\n"
            "d = json.load(open('findings.json'))\n"
            "assert set(d) == {'file', 'findings', 'errors', 'warnings'}, d.keys()\n"
            "assert d['errors'] == sum(f['severity'] == 'error' for f in d['findings'])\n"
            "assert d['warnings'] == sum(f['severity'] == 'warning' for f in d['findings'])\n"
            "for f in d['findings']:\n"
            "    assert set(f) == {'file', 'x', 'y', 'code', 'severity', 'message', 'parts', 'pins'}, f.keys()\n"
            "    assert f['file'] == d['file']\n"
            "    for p in f['pins']: assert p['part'] in f['parts'], (p, f['parts'])\n"
            "    pins = ' '.join('%s.%d:%s' % (p['part'], p['pin'], p['type']) for p in f['pins'])\n"
            "    print(f['x'], f['y'], f['severity'], f['code'], pins)\n");
  const ProgramRun run = RunProgramIn(fs::current_path(), "/usr/bin/python3", {"summary.py"}, {});
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

struct Row {
  const char* what;
  std::string records;
  std::string text;  // the text form, the file named t.ZDL
  std::string json;  // JsonSummary of the JSON form
  int status;
};

TEST(ZannetErc, OneDrawingPerMistakeFoundAtItsPinInTextAndJson) {
  TempDir dir;
  WriteFile("erc.lib", kLibrary);
  // Settings of its own, so that the shipped one beside the program is not read.
  WriteFile("Zandel.cfg", "; the defaults\n");
  const Row rows[] = {
      {"pins left open", Part("RES", "R1", 0) + Part("RES", "R2", 200) +
                             Line({{0, -144}, {0, -208}, {200, -208}, {200, -144}}),
       "t.ZDL:0:144: error: PINOPEN: pin 2 of R1 is not connected\n"
       "t.ZDL:200:144: error: PINOPEN: pin 2 of R2 is not connected\n",
       "0 144 error PINOPEN R1.2:passive\n200 144 error PINOPEN R2.2:passive\n", 3},
      {"two outputs on one net", Pair("OUT", "U1", "OUT", "U2"),
       "t.ZDL:200:-144: error: DRIVERS: net driven by output pin 1 of U1 and by output pin 1 of U2\n",
       "200 -144 error DRIVERS U1.1:output U2.1:output\n", 3},
      {"an output on a power output", Pair("OUT", "U1", "PWR", "U2"),
       "t.ZDL:200:-144: error: OUTPWR: output pin 1 of U1 and power_out pin 1 of U2 drive one net\n",
       "200 -144 error OUTPWR U1.1:output U2.1:power_out\n", 3},
      {"inputs that nothing drives", Pair("IN", "U1", "IN", "U2"),
       "t.ZDL:0:-144: error: NODRIVER: input pin 1 of U1 is on a net that no output or other pin drives\n",
       "0 -144 error NODRIVER U1.1:input\n", 3},
      {"a power input nothing feeds", Pair("PIN", "U1", "RES", "R1"),
       "t.ZDL:0:-144: error: PWRIN: power input pin 1 of U1 is on a net with no power output and no power flag\n",
       "0 -144 error PWRIN U1.1:power_in\n", 3},
      {"a not-connected pin wired", Pair("NC", "U1", "RES", "R1"),
       "t.ZDL:200:-144: error: PINTYPES: no_connect pin 1 of U1 and passive pin 1 of R1 are on one net\n",
       "200 -144 error PINTYPES U1.1:no_connect R1.1:passive\n", 3},
      {"a net name a few steps off its wire", Pair("RES", "R1", "RES", "R2") + NetName("A", 100, -240),
       "t.ZDL:100:-240: error: NAMEOFF: net name \"A\" is 32 units from a wire: it names no net\n", "100 -240 error NAMEOFF \n",
       3},
      {"a net name on no other net", Pair("RES", "R1", "RES", "R2") + Line({{500, 0}, {600, 0}}) + NetName("X", 600, 0),
       "t.ZDL:600:0: warning: ONELABEL: net name \"X\" is on no other net: its wire reaches no pin\n",
       "600 0 warning ONELABEL \n", 0},
      {"a pin's net name on no other net",
       Part("RES", "R1", 0) + Part("RES", "R2", 200) + Line({{0, 144}, {0, 208}, {200, 208}, {200, 144}}) +
           Line({{0, -144}, {0, -208}}) + NetName("X", 0, -208) + Line({{200, -144}, {200, -208}}) +
           NetName("Y", 200, -208),
       "t.ZDL:0:-208: warning: ONELABEL: net name \"X\" is on no other net: pin 1 of R1 joins nothing by it\n"
       "t.ZDL:200:-208: warning: ONELABEL: net name \"Y\" is on no other net: pin 1 of R2 joins nothing by it\n",
       "0 -208 warning ONELABEL R1.1:passive\n200 -208 warning ONELABEL R2.1:passive\n", 0},
      // The name joins R1's pin 2 to a wire that reaches no pin: the pin is
      // alone on its net all the same (R2's pin 2 is marked).
      {"a pin whose net name joins only a net without pins",
       Part("RES", "R1", 0) + Part("RES", "R2", 200) + Line({{0, -144}, {0, -208}, {200, -208}, {200, -144}}) +
           Line({{0, 144}, {0, 208}}) + NetName("A", 0, 208) + Line({{500, 0}, {600, 0}}) + NetName("A", 600, 0) +
           "N 200 144\n",
       "t.ZDL:0:144: error: ONEPIN: pin 2 of R1 is the only pin on its net\n", "0 144 error ONEPIN R1.2:passive\n", 3},
      // Parts from an old library: pins of no type read as passive, and
      // their open pins are still reported.
      {"an open pin of a part without pin types",
       Part("OLD", "R1", 0) + Part("OLD", "R2", 200) + Line({{0, -144}, {0, -208}, {200, -208}, {200, -144}}),
       "t.ZDL:0:144: error: PINOPEN: pin 2 of R1 is not connected\n"
       "t.ZDL:200:144: error: PINOPEN: pin 2 of R2 is not connected\n",
       "0 144 error PINOPEN R1.2:\n200 144 error PINOPEN R2.2:\n", 3},
  };
  for (const Row& row : rows) {
    WriteFile("t.ZDL", kHead + row.records);
    ProgramRun run = RunZannet({"--check", "t.ZDL"});
    EXPECT_EQ(run.out, row.text) << row.what;
    EXPECT_EQ(run.status, row.status) << row.what << "\n" << run.err;
    run = RunZannet({"--check", "--format", "json", "t.ZDL"});
    EXPECT_EQ(run.status, row.status) << row.what << "\n" << run.err;
    EXPECT_EQ(JsonSummary(run.out), row.json) << row.what << "\n" << run.out;
  }
}

TEST(ZannetErc, SoundConstructionsAreQuiet) {
  TempDir dir;
  WriteFile("erc.lib", kLibrary);
  // Settings of its own, so that the shipped one beside the program is not read.
  WriteFile("Zandel.cfg", "; the defaults\n");
  const Row rows[] = {
      {"a T-junction under a dot",
       Pair("RES", "R1", "RES", "R2") + Part("RES", "R3", 100, -352) + Dot(100, -208) +
           Line({{100, -496}, {100, -560}, {-100, -560}, {-100, 208}, {0, 208}}),
       "", "", 0},
      {"a crossing a step from a joined end",
       Part("RES", "R1", 0) + Part("RES", "R2", 0, -500) + Line({{0, -144}, {0, -356}}) +
           Line({{0, 144}, {200, 144}, {200, -644}, {0, -644}}) +
           Line({{-64, -224}, {64, -224}, {64, -160}, {-64, -160}, {-64, -224}}),
       "", "", 0},
      {"bus ends", Pair("RES", "R1", "RES", "R2") + Line({{400, 0}, {400, 300}}, true), "", "", 0},
      {"net-name stubs",
       Part("RES", "R1", 0) + Part("RES", "R2", 200) + Line({{0, 144}, {0, 208}, {200, 208}, {200, 144}}) +
           Line({{0, -144}, {0, -208}}) + NetName("A", 0, -208) + Line({{200, -144}, {200, -208}}) +
           NetName("A", 200, -208),
       "", "", 0},
      {"a power symbol on a net", Pair("RES", "R1", "RES", "R2") + Part("VCC", "#PWR1", 100, -64) + Dot(100, -208),
       "", "", 0},
      {"a flagged power net",
       Pair("PIN", "U1", "RES", "R1") + Part("FLAG", "#FLG1", 100, -64) + Dot(100, -208), "", "", 0},
      {"a fed power net", Pair("PIN", "U1", "PWR", "U2"), "", "", 0},
      {"a not-connected pin left open",
       Part("NC", "U1", 0) + Part("RES", "R1", 200) + Part("RES", "R2", 400) +
           Line({{0, 144}, {0, 208}, {200, 208}, {200, 144}}) +
           Line({{200, -144}, {200, -208}, {400, -208}, {400, -144}}) + Line({{400, 144}, {400, 208}, {200, 208}}),
       "", "", 0},
      // Unit 2's supply pin is unit 1's: wired there, it is not open.
      {"a two-unit chip with its supply pin wired in one unit",
       Part("G2", "U1", 0, 0, 1) + Part("G2", "U1", 400, 0, 2) + Line({{96, 0}, {304, 0}}) +
           Line({{-96, 0}, {-96, -100}, {496, -100}, {496, 0}}) + Line({{0, 96}, {0, 208}}) +
           Part("SRC", "U2", 0, 352),
       "", "", 0},
  };
  for (const Row& row : rows) {
    WriteFile("t.ZDL", kHead + row.records);
    ProgramRun run = RunZannet({"--check", "t.ZDL"});
    EXPECT_EQ(run.out, row.text) << row.what;
    EXPECT_EQ(run.status, row.status) << row.what << "\n" << run.err;
    run = RunZannet({"--check", "--format", "json", "t.ZDL"});
    EXPECT_EQ(run.out, "{\"file\": \"t.ZDL\", \"findings\": [], \"errors\": 0, \"warnings\": 0}\n") << row.what;
  }
}

std::string Mark(int x, int y) { return "N " + std::to_string(x) + " " + std::to_string(y) + "\n"; }

// No-connect marks read from the file ("N x y" lines): a marked open pin is
// not reported, a marked pin that is wired is NCJOINED, a mark beside a pin
// end (or on a wire end) marks no pin; the same through the JSON form.
TEST(ZannetErc, NoConnectMarksFromTheFile) {
  TempDir dir;
  WriteFile("erc.lib", kLibrary);
  // Settings of its own, so that the shipped one beside the program is not read.
  WriteFile("Zandel.cfg", "; the defaults\n");
  // R1 and R2 wired by pin 1; pins 2 open.
  const std::string pair =
      Part("RES", "R1", 0) + Part("RES", "R2", 200) + Line({{0, -144}, {0, -208}, {200, -208}, {200, -144}});
  const Row rows[] = {
      {"both open pins marked", pair + Mark(0, 144) + Mark(200, 144), "", "", 0},
      {"one open pin marked", pair + Mark(200, 144), "t.ZDL:0:144: error: PINOPEN: pin 2 of R1 is not connected\n",
       "0 144 error PINOPEN R1.2:passive\n", 3},
      // The mark stands before the parts in the file: the order of records does not matter.
      {"marks read before the parts", Mark(0, 144) + Mark(200, 144) + pair, "", "", 0},
      {"a mark beside the pin end", pair + Mark(0, 160) + Mark(200, 144),
       "t.ZDL:0:144: error: PINOPEN: pin 2 of R1 is not connected\n", "0 144 error PINOPEN R1.2:passive\n", 3},
      {"a marked pin that is wired", pair + Mark(0, 144) + Mark(200, 144) + Mark(200, -144),
       "t.ZDL:200:-144: warning: NCJOINED: pin 1 of R2 carries a no-connect mark but is connected\n",
       "200 -144 warning NCJOINED R2.1:passive\n", 0},
      {"a marked pin joined by a pin of another part placed on it",
       Part("RES", "R1", 0) + Part("RES", "R2", 0, 288) + Line({{0, -144}, {0, -208}, {100, -208}}) +
           Line({{0, 432}, {0, 496}, {100, 496}, {100, -208}}) + Dot(100, -208) + Mark(0, 144),
       "t.ZDL:0:144: error: PINTOUCH: end of pin 2 of R1 touches pin 1 of R2 without a wire: not joined\n",
       "0 144 error PINTOUCH R1.2:passive R2.1:passive\n", 3},
      {"a type no_connect pin marked and open", Part("NC", "U1", 0) + Part("RES", "R1", 200) +
                                                    Line({{0, 144}, {0, 208}, {200, 208}, {200, 144}}) +
                                                    Mark(0, -144) + Mark(200, -144),
       "", "", 0},
  };
  for (const Row& row : rows) {
    WriteFile("t.ZDL", kHead + row.records);
    ProgramRun run = RunZannet({"--check", "t.ZDL"});
    EXPECT_EQ(run.out, row.text) << row.what;
    EXPECT_EQ(run.status, row.status) << row.what << "\n" << run.err;
    run = RunZannet({"--check", "--format", "json", "t.ZDL"});
    EXPECT_EQ(run.status, row.status) << row.what << "\n" << run.err;
    EXPECT_EQ(JsonSummary(run.out), row.json) << row.what << "\n" << run.out;
  }
  // --strict fails the check on the warning of a marked wired pin.
  WriteFile("t.ZDL", kHead + pair + Mark(0, 144) + Mark(200, 144) + Mark(0, -144));
  EXPECT_EQ(RunZannet({"--check", "--strict", "t.ZDL"}).status, 3);
}

// A library with damaged "#PIN" lines loads: each line is told on standard
// error as a warning naming the library and the line, and every output
// (the check, the net lists) is the one of the library without those lines,
// with the same exit status.
TEST(ZannetErc, DamagedPinLinesWarnAndTheOutputGoesOn) {
  TempDir dir;
  WriteFile("Zandel.cfg", "; the defaults\n");
  const std::string tail = "PINS\n~\n~\nENDPINS\nDRAW\nS 2 -2 -5 2 5\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n";
  const std::string damaged = "ZANDEL-LIB Version 1\nDEF RES R 2 0 1 0\n#PIN 1 1 pasive\n#PIN 3 3 passive\n"
                              "#PIN 2\n#PIN 2 2 passive\n" + tail;
  const std::string sound = "ZANDEL-LIB Version 1\nDEF RES R 2 0 1 0\n#PIN 2 2 passive\n" + tail;
  const std::string warnings =
      "ZANDEL: Warning: Library \"erc.lib\", line 3: \"#PIN 1 1 pasive\": unknown pin type \"pasive\"; line left "
      "out, pin 1 of RES keeps no type\n"
      "ZANDEL: Warning: Library \"erc.lib\", line 4: \"#PIN 3 3 passive\": RES has no pin \"3\" (pins 1 to 2); line "
      "left out\n"
      "ZANDEL: Warning: Library \"erc.lib\", line 5: \"#PIN 2\": not \"#PIN N PAD [TYPE]\"; line left out\n";
  // The pins 2 are open: the check fails, and says so with the warnings.
  WriteFile("t.ZDL", kHead + Part("RES", "R1", 0) + Part("RES", "R2", 200) +
                         Line({{0, -144}, {0, -208}, {200, -208}, {200, -144}}));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--check", "t.ZDL"}, std::vector<std::string>{"--check", "--format", "json", "t.ZDL"},
        std::vector<std::string>{"t.ZDL"}, std::vector<std::string>{"-f", "kicad", "t.ZDL"},
        std::vector<std::string>{"-f", "spice", "t.ZDL"}}) {
    WriteFile("erc.lib", sound);
    const ProgramRun expected = RunZannet(args);
    WriteFile("erc.lib", damaged);
    const ProgramRun run = RunZannet(args);
    EXPECT_EQ(run.err, warnings + expected.err) << args[0];
    EXPECT_EQ(run.out, expected.out) << args[0];
    EXPECT_EQ(run.status, expected.status) << args[0];
    EXPECT_FALSE(expected.out.empty()) << args[0];
  }
  WriteFile("erc.lib", damaged);
  const ProgramRun run = RunZannet({"--check", "t.ZDL"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "t.ZDL:0:144: error: PINOPEN: pin 2 of R1 is not connected\n"
                     "t.ZDL:200:144: error: PINOPEN: pin 2 of R2 is not connected\n");
  EXPECT_EQ(run.err, warnings);
}

// Only errors fail the check (status 3); --strict fails it on warnings
// too; --severity chooses what is printed; Zandel.cfg changes severities.
TEST(ZannetErc, SeveritiesStatusesAndSettings) {
  TempDir dir;
  WriteFile("erc.lib", kLibrary);
  // Settings of its own, so that the shipped one beside the program is not read.
  WriteFile("Zandel.cfg", "; the defaults\n");
  // A dangling wire (a warning) and an open pin (an error).
  WriteFile("w.ZDL", kHead + Pair("RES", "R1", "RES", "R2") + Line({{500, 0}, {600, 0}}));
  WriteFile("e.ZDL", kHead + Part("RES", "R1", 0) + Part("RES", "R2", 200) +
                         Line({{0, -144}, {0, -208}, {200, -208}, {200, -144}}) + Line({{500, 0}, {600, 0}}));
  const std::string dangle = "w.ZDL:500:0: warning: DANGLE: wire end touches nothing\n"
                             "w.ZDL:600:0: warning: DANGLE: wire end touches nothing\n";
  const struct {
    std::vector<std::string> args;
    const char* config;
    std::string out;
    int status;
  } cases[] = {
      {{"--check", "w.ZDL"}, nullptr, dangle, 0},
      {{"--check", "--strict", "w.ZDL"}, nullptr, dangle, 3},
      {{"--check", "--severity", "error", "w.ZDL"}, nullptr, "", 0},
      {{"--check", "--severity", "error", "--strict", "w.ZDL"}, nullptr, "", 0},
      {{"--check", "--severity", "warning", "w.ZDL"}, nullptr, dangle, 0},
      {{"--check", "--severity", "error", "e.ZDL"}, nullptr,
       "e.ZDL:0:144: error: PINOPEN: pin 2 of R1 is not connected\n"
       "e.ZDL:200:144: error: PINOPEN: pin 2 of R2 is not connected\n",
       3},
      {{"--check", "w.ZDL"}, "CheckSeverity \"DANGLE=error\"\n",
       "w.ZDL:500:0: error: DANGLE: wire end touches nothing\nw.ZDL:600:0: error: DANGLE: wire end touches nothing\n", 3},
      {{"--check", "w.ZDL"}, "CheckSeverity \"DANGLE=off\"\n", "", 0},
      // --severity all shows what the settings turn off, as notes that fail nothing.
      {{"--check", "--severity", "all", "--strict", "w.ZDL"}, "CheckSeverity \"DANGLE=off\"\n",
       "w.ZDL:500:0: note: DANGLE: wire end touches nothing\nw.ZDL:600:0: note: DANGLE: wire end touches nothing\n", 0},
      {{"--check", "e.ZDL"}, "CheckSeverity \"PINOPEN=warning DANGLE=off\"\n",
       "e.ZDL:0:144: warning: PINOPEN: pin 2 of R1 is not connected\n"
       "e.ZDL:200:144: warning: PINOPEN: pin 2 of R2 is not connected\n",
       0},
  };
  for (const auto& c : cases) {
    WriteFile("Zandel.cfg", c.config ? c.config : "; the defaults\n");
    const ProgramRun run = RunZannet(c.args);
    EXPECT_EQ(run.out, c.out) << c.args[c.args.size() - 1] << " " << (c.config ? c.config : "");
    EXPECT_EQ(run.status, c.status) << run.err;
  }

  // The pin conflict table of Zandel.cfg: two outputs allowed.
  WriteFile("d.ZDL", kHead + Pair("OUT", "U1", "OUT", "U2"));
  WriteFile("Zandel.cfg", "PinConflicts \"output:output=ok\"\n");
  ProgramRun run = RunZannet({"--check", "d.ZDL"});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, 0);
  WriteFile("Zandel.cfg", "PinConflicts \"output:output=warning\"\n");
  run = RunZannet({"--check", "d.ZDL"});
  EXPECT_EQ(run.out, "d.ZDL:200:-144: warning: DRIVERS: net driven by output pin 1 of U1 and by output pin 1 of U2\n");
  EXPECT_EQ(run.status, 0);

  // Bad settings and options.
  WriteFile("Zandel.cfg", "CheckSeverity \"DANGLE=loud\"\n");
  run = RunZannet({"--check", "d.ZDL"});
  EXPECT_EQ(run.status, 70);
  EXPECT_EQ(run.err, "ZANDEL: CheckSeverity of Zandel.cfg: \"DANGLE=loud\" is not CODE=error, CODE=warning or "
                     "CODE=off with a code of the check\n");
  WriteFile("Zandel.cfg", "; the defaults\n");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--strict", "d.ZDL"},
                                               std::vector<std::string>{"--format", "json", "d.ZDL"},
                                               std::vector<std::string>{"--check", "--severity", "loud", "d.ZDL"},
                                               std::vector<std::string>{"--check", "--format", "xml", "d.ZDL"}}) {
    run = RunZannet(args);
    EXPECT_EQ(run.status, 70) << args[0];
    EXPECT_EQ(run.out, "");
  }
  run = RunZannet({"--format", "json", "d.ZDL"});
  EXPECT_NE(run.err.find("Option --format needs --check."), std::string::npos) << run.err;
  run = RunZannet({"--check", "--severity", "loud", "d.ZDL"});
  EXPECT_NE(run.err.find("Unknown severity \"loud\"."), std::string::npos) << run.err;
}

}  // namespace
