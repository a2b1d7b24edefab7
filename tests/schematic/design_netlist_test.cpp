// The nets of a design: names join within their instance, global names and
// supply symbols across the design, sheet pins to their child's ports; the
// net lists over every instance, and a drawing without sheets as before.
#include "schematic/design_netlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schematic/drawing_file.h"
#include "tests/schematic/drawing_text.h"
#include "tests/schematic/kicad_nets.h"
#include "tests/schematic/temp_dir.h"
#include "tests/schematic/test_library.h"

namespace {

const char* const kLibrary =
    "ZANDEL-LIB Version 1\n"
    "DEF RES R 2 0 1 0\n#FIELD Value 1k\nPINS\n~\n~\nENDPINS\nDRAW\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n"
    "DEF ~GND ~ 1 0 0 0\nPINS\n~\nENDPINS\nDRAW\nL 12 0 0 0 3\nENDDRAW\nENDDEF\n";

// A resistor at (x, y): its pins end at (x, y - 144) and (x, y + 144).
std::string Res(const std::string& name, int x, int y, int id = 0, const std::string& value = "1k") {
  std::string out = "L RES " + name + " H H 0 0 0 0\n\t1 " + std::to_string(x) + " " + std::to_string(y) +
                    " 0 0 0 0\n\t1 0 0 -1\n";
  if (id) out += "I " + std::to_string(id) + "\n";
  return out + "F 0 0 0 0 Value " + value + "\n";
}
std::string Wire(int x1, int y1, int x2, int y2) {
  return "P L 0 2\n\t" + std::to_string(x1) + " " + std::to_string(y1) + "\n\t" + std::to_string(x2) + " " +
         std::to_string(y2) + "\n";
}
std::string Name(const std::string& name, int x, int y, const char* scope = nullptr) {
  std::string out = "T 11 " + std::to_string(x) + " " + std::to_string(y) + " 0\n" + name + "\n";
  if (scope) out += std::string("M ") + scope + "\n";
  return out;
}

// The child: R1 from port IN to MID, R2 from global VREF to MID, and a wire
// that is ports A and B at once (it passes a net through).
const std::string kChild = kDrawingHead + Res("R1", 0, 0, 1) + Wire(0, -144, 0, -300) + Name("IN", 0, -250, "port") +
                           Wire(0, 144, 0, 300) + Name("MID", 0, 250) + Res("R2", 400, 0, 2) +
                           Wire(400, 144, 400, 300) + Name("MID", 400, 250) + Wire(400, -144, 400, -300) +
                           Name("VREF", 400, -250, "global") + Wire(800, 0, 1000, 0) + Name("A", 850, 0, "port") +
                           Name("B", 950, 0, "port");

const std::string kTop =
    kDrawingHead + "S 1900 300 2500 500 c1 ch.ZDL\ns IN 2000 400\ns A 2200 400\ns B 2400 400\nr 1 R101\nr 2 R102\n" +
    "S 2900 300 3500 500 c2 ch.ZDL\ns IN 3000 400\ns A 3200 400\ns B 3400 400\nr 1 R201\nr 2 R202\n" +
    Res("R1", 2000, 0) + Wire(2000, 144, 2000, 400) + Res("R2", 2200, 700) + Wire(2200, 400, 2200, 556) +
    Res("R3", 2400, 700) + Wire(2400, 400, 2400, 556) + Res("R4", 3600, 0) + Wire(3600, -144, 3600, -300) +
    Name("VREF", 3600, -250, "global") + Wire(3600, 144, 3600, 300) + Name("MID", 3600, 250);

struct Design {
  explicit Design(const std::string& top = "top.ZDL") {
    LinkLibraryText(libraries, kLibrary, "lib");
    std::FILE* f = std::fopen(top.c_str(), "r");
    EXPECT_NE(f, nullptr);
    const DrawingReadResult result = ReadDrawing(f, &objects, &layers, {});
    std::fclose(f);
    design = LoadDesign(top, objects, result.design_lines);
    EXPECT_TRUE(design.problems.empty()) << design.problems[0].message;
  }
  ~Design() { FreeStructList(objects); }
  std::string NetList(NetListFormat format, bool flat = false) const {
    return BuildDesignNetList(format, design, libraries, 16, "top.ZDL", flat).text;
  }
  LibraryList libraries;
  DrawGenericStruct* objects = nullptr;
  LayerTableStruct layers = CreateLayerTable();
  DesignStruct design;
};

TEST(DesignNets, NamesPortsAndGlobalsJoinAsTheyShould) {
  TempDir dir;
  WriteFile("ch.ZDL", kChild);
  WriteFile("top.ZDL", kTop);
  Design d;
  const KicadNets nets = ReadKicadNets(d.NetList(NetListFormat::kKicad));
  const std::map<std::string, std::set<std::string>> expected = {
      {"/c1/IN", {"R1.2", "R101.1"}},           // a sheet pin joins the port of its name
      {"/c1/A", {"R2.1", "R3.1"}},              // through the child's wire, pin A to pin B
      {"VREF", {"R102.1", "R202.1", "R4.1"}},  // a global name joins every instance and the top
      {"/c1/MID", {"R101.2", "R102.2"}},        // a local name joins within its instance only
      {"/c2/MID", {"R201.2", "R202.2"}},
      {"/MID", {"R4.2"}},
      {"/c2/IN", {"R201.1"}},  // a pin without a wire joins nothing
  };
  EXPECT_EQ(nets.nets, expected);
  EXPECT_EQ(nets.sheet_of.at("R1"), "/");
  EXPECT_EQ(nets.sheet_of.at("R101"), "/c1/");
  EXPECT_EQ(nets.sheet_of.at("R202"), "/c2/");
}

TEST(DesignNets, BillOfMaterialsCountsEveryInstance) {
  TempDir dir;
  WriteFile("ch.ZDL", kChild);
  WriteFile("top.ZDL", kTop);
  Design d;
  EXPECT_EQ(d.NetList(NetListFormat::kBom),
            "Quantity,References,Value,Footprint,Chip,Description\r\n"
            "8,\"R1, R2, R3, R4, R101, R102, R201, R202\",1k,,RES,\r\n");
}

TEST(DesignNets, SpiceWritesEachChildOnceAsASubcircuit) {
  TempDir dir;
  WriteFile("ch.ZDL", kChild);
  WriteFile("top.ZDL", kTop);
  Design d;
  // Two ports of one net are two terminals joined by a source of 0 V.
  EXPECT_EQ(d.NetList(NetListFormat::kSpice),
            "* top.ZDL\n"
            ".global VREF\n"
            "R1 NC_R1_1 N000001 1k\n"
            "R2 N000002 NC_R2_2 1k\n"
            "R3 N000003 NC_R3_2 1k\n"
            "R4 VREF MID 1k\n"
            "Xc1 N000002 N000003 N000001 ch\n"
            "Xc2 NC_Xc2_A NC_Xc2_B NC_Xc2_IN ch\n"
            ".subckt ch A B IN\n"
            "R1 IN MID 1k\n"
            "R2 VREF MID 1k\n"
            "Vport_B A B 0\n"
            ".ends ch\n"
            ".end\n");
}

// ngspice takes .global names without regard to case: a local net of
// another drawing whose name differs only in case gets a node of its own.
TEST(DesignNets, SpiceLocalNodesKeepClearOfGlobalNames) {
  TempDir dir;
  WriteFile("ch.ZDL", kChild);
  WriteFile("top.ZDL", kDrawingHead + "S 1900 300 2500 500 c1 ch.ZDL\ns IN 2000 400\n" + Res("R1", 2000, 0) +
                           Wire(2000, 144, 2000, 400) + Name("vref", 2000, 300));
  Design d;
  const std::string deck = d.NetList(NetListFormat::kSpice);
  EXPECT_NE(deck.find("R1 NC_R1_1 vref_2 1k\n"), std::string::npos) << deck;
  EXPECT_NE(deck.find(".global VREF\n"), std::string::npos) << deck;
}

TEST(DesignNets, FlatDeckHasEveryInstance) {
  TempDir dir;
  WriteFile("ch.ZDL", kChild);
  WriteFile("top.ZDL", kTop);
  Design d;
  const std::string deck = d.NetList(NetListFormat::kSpice, true);
  EXPECT_NE(deck.find("R101 c1_IN c1_MID 1k\n"), std::string::npos) << deck;
  EXPECT_NE(deck.find("R202 VREF c2_MID 1k\n"), std::string::npos) << deck;
  EXPECT_NE(deck.find("R4 VREF MID 1k\n"), std::string::npos) << deck;
}

// A drawing without sheets gives, in every format, what it always gave.
TEST(DesignNets, DrawingWithoutSheetsIsUnchanged) {
  TempDir dir;
  WriteFile("top.ZDL", kDrawingHead + Res("R1", 0, 0) + Wire(0, 144, 0, 300) + Name("MID", 0, 250) +
                           Res("R2", 0, 444) + Wire(0, -144, 0, -300) + Name("VREF", 0, -250, "global"));
  Design d;
  for (NetListFormat format : {NetListFormat::kZandel, NetListFormat::kSpice, NetListFormat::kKicad,
                               NetListFormat::kBom}) {
    const NetListProduct before = BuildNetListAs(format, d.objects, d.libraries, 16, "top.ZDL");
    EXPECT_EQ(d.NetList(format), before.text);
    EXPECT_NE(before.text.find("R2"), std::string::npos);
  }
}

}  // namespace
