// zannet -f: the simulated example circuit (a divider and an RC low-pass
// driven by one source) as a SPICE deck that the real ngspice runs in
// batch mode, its results against the values worked out by hand; a deck
// whose model is unknown; the warnings and statuses; KiCad and CSV on
// standard output and in files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/drawing_records.h"
#include "tests/common/run_program.h"
#include "tests/common/temp_dir.h"
#include "tests/zannet/zannet_run.h"

namespace {

namespace fs = std::filesystem;

using drawing_records::Part;
using drawing_records::Text;
using drawing_records::Wire;

// The example circuit (drawing_records::DividerDrawing) with C1's value,
// its notes running the operating point and the AC sweep after
// `extra_notes`.
std::string Circuit(const std::string& c1_value, const std::vector<std::string>& extra_notes = {}) {
  std::vector<std::string> notes = extra_notes;
  for (const char* n : {".control", "op", "print v(mid)", "ac dec 100 10 100k", "meas ac f3db when vm(out)=0.70710678",
                        "quit", ".endc"})
    notes.push_back(n);
  return drawing_records::DividerDrawing(
      c1_value.empty() ? std::vector<std::string>{} : std::vector<std::string>{"Value " + c1_value}, notes);
}

void CopySimLibrary() { fs::copy_file(std::string(EXAMPLES_DIR) + "/sim.lib", "sim.lib"); }

TEST(ZannetSpice, NgspiceFindsTheHandValues) {
  if (!fs::exists("/usr/bin/ngspice")) GTEST_SKIP() << "ngspice is not installed (scripts/install-deps.sh)";
  TempDir dir;
  CopySimLibrary();
  WriteFile("sim.ZDL", Circuit("159.155n"));
  const ProgramRun zannet = RunZannet({"-f", "spice", "-o", "sim.cir", "sim.ZDL"});
  ASSERT_EQ(zannet.status, 0) << zannet.err;
  EXPECT_EQ(zannet.err, "");
  const std::string deck = ReadFile("sim.cir");
  EXPECT_NE(deck.find("\nV1 IN 0 DC 10 AC 1\n"), std::string::npos) << deck;
  EXPECT_NE(deck.find("\nC1 OUT 0 159.155n\n"), std::string::npos) << deck;
  const ProgramRun spice = RunNgspice("sim.cir");
  ASSERT_EQ(spice.status, 0) << spice.out << spice.err;
  const double mid = NgspiceResult(spice.out, "v(mid)"), f3db = NgspiceResult(spice.out, "f3db");
  EXPECT_NEAR(mid, 7.5, 0.075) << spice.out;                 // 10 V * 3k / (1k + 3k)
  EXPECT_NEAR(f3db, 1000.0, 10.0) << spice.out;              // 1 / (2 pi 1k 159.155n)
}

// Net names placed above their wires ("J above") are found by their
// points as before: every net list is the one of the same drawing without
// the flags.
TEST(ZannetFormats, NamesAboveTheirWiresNameTheSameNets) {
  TempDir dir;
  CopySimLibrary();
  const std::string centred = Circuit("159.155n");
  std::string above;
  for (size_t start = 0; start < centred.size();) {
    const size_t end = centred.find('\n', start);
    const std::string line = centred.substr(start, end - start + 1);
    above += line;
    if (line.rfind("T 11 ", 0) == 0) {
      const size_t text_end = centred.find('\n', end + 1);
      above += centred.substr(end + 1, text_end - end) + "J above\n";
      start = text_end + 1;
      continue;
    }
    start = end + 1;
  }
  ASSERT_EQ(std::count(above.begin(), above.end(), 'J'), 3);
  const std::vector<std::vector<std::string>> formats = {{}, {"-f", "spice"}, {"-f", "kicad"}, {"-f", "bom"}};
  for (const std::vector<std::string>& format : formats) {
    std::string lists[2];
    for (int flagged = 0; flagged < 2; ++flagged) {
      WriteFile("sim.ZDL", flagged ? above : centred);
      std::vector<std::string> args = format;
      args.insert(args.end(), {"-o", "nets.txt", "sim.ZDL"});
      const ProgramRun run = RunZannet(args);
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      lists[flagged] = ReadFile("nets.txt");
    }
    EXPECT_FALSE(lists[0].empty());
    EXPECT_EQ(lists[1], lists[0]) << (format.empty() ? "classic" : format[1]);
    // The names reach the lists that carry them.
    if (!format.empty() && format[1] != "bom") {
      EXPECT_NE(lists[1].find("MID"), std::string::npos) << format[1];
    }
  }
}

TEST(ZannetSpice, AnUnknownModelIsWarnedAboutAndFailsInNgspice) {
  if (!fs::exists("/usr/bin/ngspice")) GTEST_SKIP() << "ngspice is not installed (scripts/install-deps.sh)";
  TempDir dir;
  CopySimLibrary();
  std::string drawing = Circuit("159.155n");
  drawing += Part("D", "D1", 2800, 1072, {"Value NOSUCHDIODE", "Spice_Node_Sequence 2 1"});
  WriteFile("sim.ZDL", drawing);
  const ProgramRun zannet = RunZannet({"-f", "spice", "-o", "sim.cir", "sim.ZDL"});
  EXPECT_EQ(zannet.status, 2);
  EXPECT_EQ(zannet.err,
            "ZANDEL: Warning: Part \"D1\" needs the model \"NOSUCHDIODE\": no .model, .subckt, .include or .lib "
            "in the drawing's notes\n");
  const ProgramRun spice = RunNgspice("sim.cir");
  EXPECT_NE(spice.status, 0);
  EXPECT_NE((spice.out + spice.err).find("nosuchdiode"), std::string::npos) << spice.out << spice.err;

  // With the model among the notes, nothing to say.
  WriteFile("sim.ZDL", Circuit("159.155n", {".model NOSUCHDIODE D(Is=1n)"}) +
                           Part("D", "D1", 2800, 1072, {"Value NOSUCHDIODE", "Spice_Node_Sequence 2 1"}));
  const ProgramRun fixed = RunZannet({"-f", "spice", "-o", "sim.cir", "sim.ZDL"});
  EXPECT_EQ(fixed.status, 0) << fixed.err;
  EXPECT_EQ(RunNgspice("sim.cir").status, 0);
}

// A part whose nodes do not fit its element is warned about even when the
// notes include a model file; a field leaves it out of the deck.
TEST(ZannetSpice, AConnectorIsNoJfetWhateverTheNotesInclude) {
  TempDir dir;
  CopySimLibrary();
  // A connector whose definition says nothing of SPICE: its reference
  // makes it a JFET.
  std::ofstream("sim.lib", std::ios::app)
      << "DEF CONN2 J 2 0 1 0\nPINS\n~\n~\nENDPINS\nDRAW\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n";
  const std::string drawing = Circuit("159.155n", {".include models.lib"});
  WriteFile("sim.ZDL", drawing + Part("CONN2", "J1", 2800, 1072, {"Value Conn_01x02"}));
  const ProgramRun run = RunZannet({"-f", "spice", "sim.ZDL"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "ZANDEL: Warning: Part \"J1\" has 2 nodes; element J takes 3\n");

  WriteFile("sim.ZDL", drawing + Part("CONN2", "J1", 2800, 1072, {"Value Conn_01x02", "Sim.Exclude yes"}));
  const ProgramRun excluded = RunZannet({"-f", "spice", "sim.ZDL"});
  EXPECT_EQ(excluded.status, 0) << excluded.err;
  EXPECT_EQ(excluded.err, "");
  EXPECT_NE(excluded.out.find("\n* J1 (CONN2) is excluded from the simulation, left out\n"), std::string::npos)
      << excluded.out;
}

// A value written in Latin-1 reaches KiCad's net list as UTF-8.
TEST(ZannetFormats, Latin1ValueReachesKicadAsUtf8) {
  TempDir dir;
  CopySimLibrary();
  WriteFile("sim.ZDL", Circuit("10\xb5"));
  const ProgramRun kicad = RunZannet({"-f", "kicad", "sim.ZDL"});
  EXPECT_EQ(kicad.status, 0) << kicad.err;
  EXPECT_NE(kicad.out.find("(value \"10\xc2\xb5\")"), std::string::npos) << kicad.out;
}

// A library whose lines say what the pins are: an NPN numbered B, C, E
// as KiCad numbers it, with its node order; a connector with its own pin
// numbers, left out of decks.
const char* const kPinsLibrary =
    "ZANDEL-LIB Version 1\n"
    "DEF RES R 2 0 1 0\nPINS\n~\n~\nENDPINS\nDRAW\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n"
    "DEF SRC V 2 0 1 0\nPINS\n+\n-\nENDPINS\nDRAW\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n"
    "DEF NPN_BCE Q 3 0 1 0\n#PIN 1 1 input\n#PIN 2 2 passive\n#PIN 3 3 passive\n#SPICE Q 2 1 3\n"
    "PINS\nB\nC\nE\nENDPINS\nDRAW\nL 12 -4 0 -9 0\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n"
    "DEF CONN2 J 2 0 1 0\n#PIN 1 A1 passive\n#PIN 2 0 passive\n#SPICE -\n"
    "PINS\n~\n~\nENDPINS\nDRAW\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n";

// A two-pin part at (x, y) with its upper pin on net `up`, its lower on `down`.
std::string Upright(const std::string& chip, const std::string& reference, int x, int y, const std::string& up,
                    const std::string& down, const std::string& value) {
  return Part(chip, reference, x, y, {"Value " + value}) + Wire({{x, y - 144}, {x, y - 176}}) +
         Text(11, x, y - 160, up) + Wire({{x, y + 144}, {x, y + 176}}) + Text(11, x, y + 160, down);
}

// The common-emitter stage of 12 V, RB 200k and RC 1k: with BF 100 and Is
// 1e-14, VBE = 25.865m x ln(100 IB / 1e-14) = 0.6997 V and IB = (12 -
// 0.6997) / 200k = 56.50 uA, so VC = 12 - 1k x 5.650 mA = 6.350 V.  By
// pin number the base and collector would be swapped (about 0.7 V).
TEST(ZannetSpice, NodeOrderFromTheLibraryLinesRunsInNgspice) {
  if (!fs::exists("/usr/bin/ngspice")) GTEST_SKIP() << "ngspice is not installed (scripts/install-deps.sh)";
  TempDir dir;
  // Named sim, the library that Part binds its items to.
  WriteFile("sim.lib", kPinsLibrary);
  std::string d = "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:sim\nZANLAYER 0 0\nZANLAYER END\n";
  d += Upright("SRC", "V1", 1000, 1200, "vcc", "0", "DC 12");
  d += Upright("RES", "R1", 1400, 1200, "vcc", "c", "1k");
  d += Upright("RES", "R2", 1800, 1200, "vcc", "b", "200k");
  d += Upright("CONN2", "J1", 2200, 1200, "c", "0", "Conn_01x02");
  d += Part("NPN_BCE", "Q1", 2600, 1200, {"Value QN"}) + Wire({{2456, 1200}, {2424, 1200}}) + Text(11, 2440, 1200, "b") +
       Wire({{2600, 1056}, {2600, 1024}}) + Text(11, 2600, 1040, "c") + Wire({{2600, 1344}, {2600, 1376}}) +
       Text(11, 2600, 1360, "0");
  int y = 2000;
  for (const char* note : {".model QN NPN(BF=100 IS=1e-14)", ".control", "op", "print v(c)", "quit", ".endc"})
    d += Text(10, 3000, y += 64, note);
  WriteFile("ce.ZDL", d);
  const ProgramRun zannet = RunZannet({"-f", "spice", "-o", "ce.cir", "ce.ZDL"});
  ASSERT_EQ(zannet.status, 0) << zannet.err;
  EXPECT_EQ(zannet.err, "");
  const std::string deck = ReadFile("ce.cir");
  EXPECT_NE(deck.find("\nQ1 c b 0 QN\n"), std::string::npos) << deck;
  EXPECT_NE(deck.find("\n* J1 (CONN2) is excluded from the simulation, left out\n"), std::string::npos) << deck;
  const ProgramRun spice = RunNgspice("ce.cir");
  ASSERT_EQ(spice.status, 0) << spice.out << spice.err;
  EXPECT_NEAR(NgspiceResult(spice.out, "v(c)"), 6.350, 0.0635) << spice.out;

  // KiCad's net list names the connector's pins by their own numbers.
  const ProgramRun kicad = RunZannet({"-f", "kicad", "ce.ZDL"});
  EXPECT_EQ(kicad.status, 0) << kicad.err;
  EXPECT_NE(kicad.out.find("(node (ref \"J1\") (pin \"A1\"))"), std::string::npos) << kicad.out;
  EXPECT_NE(kicad.out.find("(node (ref \"J1\") (pin \"0\"))"), std::string::npos) << kicad.out;
  EXPECT_NE(kicad.out.find("(node (ref \"Q1\") (pin \"1\") (pinfunction \"B\"))"), std::string::npos) << kicad.out;
}

TEST(ZannetFormats, WarningsStatusesAndWhereTheyGo) {
  TempDir dir;
  CopySimLibrary();
  // C1 without a value, and R1 twice.
  WriteFile("sim.ZDL", Circuit("") + Part("R", "R1", 3600, 1072, {"Value 2k"}));
  const ProgramRun spice = RunZannet({"-f", "spice", "sim.ZDL"});
  EXPECT_EQ(spice.status, 2);
  EXPECT_EQ(spice.err,
            "ZANDEL: Warning: Duplicate reference \"R1\"\n"
            "ZANDEL: Warning: Part \"C1\" has no value; \"?\" written\n");
  EXPECT_NE(spice.out.find("\nC1 OUT 0 ?\n"), std::string::npos) << spice.out;
  EXPECT_EQ(spice.out.substr(spice.out.size() - 5), ".end\n");

  const ProgramRun kicad = RunZannet({"-f", "kicad", "sim.ZDL"});
  EXPECT_EQ(kicad.status, 0);
  EXPECT_EQ(kicad.err, "ZANDEL: Warning: Duplicate reference \"R1\"\n");
  EXPECT_EQ(kicad.out.rfind("(export (version \"E\")\n", 0), 0u) << kicad.out;

  // The deck lacks the second R1 and says so.
  EXPECT_NE(spice.out.find("\n* R1 (R) has the reference of another part, left out\n"), std::string::npos) << spice.out;

  // The bill of materials lists both, and its status says a reference is on two parts.
  const ProgramRun bom = RunZannet({"-f", "bom", "-o", "bom.csv", "sim.ZDL"});
  EXPECT_EQ(bom.status, 2);
  EXPECT_EQ(bom.err, "ZANDEL: Warning: Duplicate reference \"R1\"\n");
  EXPECT_EQ(bom.out, "");
  EXPECT_EQ(ReadFile("bom.csv").rfind("Quantity,References,Value,Footprint,Chip,Description", 0), 0u);

  // The classic net list is what it was, with nothing to say.
  const ProgramRun classic = RunZannet({"sim.ZDL"}), named = RunZannet({"-f", "zandel", "sim.ZDL"});
  EXPECT_EQ(classic.err, "");
  EXPECT_EQ(classic.status, 0);
  EXPECT_EQ(named.out, classic.out);
  EXPECT_EQ(classic.out.find("IN"), std::string::npos);
}

}  // namespace
