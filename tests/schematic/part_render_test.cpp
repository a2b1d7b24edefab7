#include <gtest/gtest.h>
#include <stdio.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "schematic/part_geometry.h"
#include "schematic/part_render.h"
#include "schematic/render.h"
#include "tests/schematic/recording_sink.h"

namespace {

// A loaded library made from text, as the loader reads it.
class PartFixture : public ::testing::Test {
 protected:
  void Load(const std::string& parts) {
    std::string text = "ZANDEL-LIB Version 1\n" + parts;
    FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    std::vector<std::string> reports;
    LibraryReadResult read = ReadLibraryFile(in, [&](const std::string& m) { reports.push_back(m); });
    fclose(in);
    ASSERT_EQ(reports, std::vector<std::string>{});
    auto* lib = new LibraryStruct;
    lib->name = "test";
    lib->index = std::move(read.tree);
    lib->next = libraries_.head;
    libraries_.head = lib;
  }
  const LibraryEntryStruct& Entry(const std::string& name) {
    const LibraryEntryStruct* entry = FindPart(libraries_, name);
    EXPECT_NE(entry, nullptr) << name;
    return *entry;
  }
  static std::unique_ptr<DrawLibItemStruct> Item(const std::string& chip, int x, int y, int t11, int t12,
                                                 int t21, int t22, int unit = 1) {
    auto owned = std::make_unique<DrawLibItemStruct>();
    DrawLibItemStruct& item = *owned;
    item.chip_name = chip;
    item.part_name = "U1";
    item.x = static_cast<int16_t>(x);
    item.y = static_cast<int16_t>(y);
    item.transform[0][0] = static_cast<int16_t>(t11);
    item.transform[0][1] = static_cast<int16_t>(t12);
    item.transform[1][0] = static_cast<int16_t>(t21);
    item.transform[1][1] = static_cast<int16_t>(t22);
    item.unit = static_cast<int16_t>(unit);
    item.part_name_orient = -1;
    item.chip_name_orient = -1;
    return owned;
  }
  RenderContext Context() {
    return RenderContext{sink_, layers_, libraries_, [this](const std::string& m) { missing_.push_back(m); }};
  }
  void Draw(const DrawLibItemStruct& item) { DrawLibItem(Context(), item); }
  void Draw(const std::unique_ptr<DrawLibItemStruct>& item) { Draw(*item); }

  LibraryList libraries_;
  LayerTableStruct layers_ = CreateLayerTable();
  RecordingSink sink_;
  std::vector<std::string> missing_;
};

// A library arc from 0 to 90 degrees (stored 1 to 89) under each of the
// eight transforms.
TEST_F(PartFixture, ArcAnglesUnderEveryTransform) {
  Load("DEF ARC ~ 0 0 0 0\nDRAW\nA 2 0 0 4 0 90\nENDDRAW\nENDDEF\n");
  struct Case {
    int t11, t12, t21, t22;
    int start, end;
  };
  const Case cases[] = {
      {1, 0, 0, -1, 271, 361},  {-1, 0, 0, -1, 181, 271}, {-1, 0, 0, 1, 90, 180},
      {1, 0, 0, 1, 0, 90},      {0, 1, -1, 0, 271, 361},  {0, -1, 1, 0, 90, 180},
      {0, 1, 1, 0, 0, 90},      {0, -1, -1, 0, 181, 271},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t11 << " " << c.t12 << " " << c.t21 << " " << c.t22);
    sink_.calls.clear();
    Draw(Item("ARC", 400, 800, c.t11, c.t12, c.t21, c.t22));
    EXPECT_EQ(sink_.Only("Arc"),
              std::vector<std::string>{"Arc 400 800 " + std::to_string(c.start) + " " +
                                       std::to_string(c.end) + " 64"});
  }
}

TEST_F(PartFixture, TextDirectionFollowsTheTransform) {
  Load("DEF TXT ~ 0 0 0 0\nDRAW\nT 2 1 2 0 Hi\nC 2 0 0 1\nENDDRAW\nENDDEF\n");
  struct Case {
    int t11, t12, t21, t22;
    const char* placed;  // the text's position and style
  };
  const Case cases[] = {
      {1, 0, 0, -1, "MoveTo 116 68|Style 1 1 1 1"},   // orientation 0, unrotated: vertical
      {0, 1, -1, 0, "MoveTo 132 84|Style 0 1 1 1"},   // a quarter turn: horizontal
  };
  for (const Case& c : cases) {
    sink_.calls.clear();
    Draw(Item("TXT", 100, 100, c.t11, c.t12, c.t21, c.t22));
    ASSERT_GE(sink_.calls.size(), 3u);
    EXPECT_EQ(sink_.calls[1] + "|" + sink_.calls[0], c.placed);
    EXPECT_EQ(sink_.calls[2], "Text Hi");
    EXPECT_EQ(sink_.calls[3], "Style 0 1 1 1");  // the reset after every text
  }
}

TEST_F(PartFixture, PrimitivesThroughTheTransform) {
  Load("DEF SHAPES ~ 0 0 0 0\nDRAW\nS 2 -1 -2 3 4\nC 3 1 1 2\nP 4 3 0 0 1 0 0 1\nP 4 4 0 0 1 0 0 1 0 0 F\n"
       "ENDDRAW\nENDDEF\n");
  Draw(Item("SHAPES", 1000, 500, 1, 0, 0, -1));
  EXPECT_EQ(sink_.calls, (std::vector<std::string>{
                             "MoveTo 984 532", "LineTo 984 436", "LineTo 1048 436", "LineTo 1048 532",
                             "LineTo 984 532", "Circle 1016 484 32",
                             "Polygon 1000 500 1016 500 1000 484 open",
                             "Polygon 1000 500 1016 500 1000 484 1000 500 fill"}));
}

TEST_F(PartFixture, InvertedPinBubbleAndLine) {
  Load("DEF INV ~ 1 0 0 0\nPINS\n~\nENDPINS\nDRAW\nL 2 0 0 -32 0 I\nENDDRAW\nENDDEF\n"
       "DEF INVV ~ 1 0 0 0\nPINS\n~\nENDPINS\nDRAW\nL 2 0 0 0 4 I\nENDDRAW\nENDDEF\n");
  Draw(Item("INV", 1000, 1000, 1, 0, 0, -1));
  EXPECT_EQ(sink_.calls, (std::vector<std::string>{"Circle 984 1000 16", "MoveTo 968 1000", "LineTo 488 1000"}));
  sink_.calls.clear();
  Draw(Item("INVV", 1000, 1000, 1, 0, 0, -1));  // library up is drawing up
  EXPECT_EQ(sink_.calls, (std::vector<std::string>{"Circle 1000 984 16", "MoveTo 1000 968", "LineTo 1000 936"}));
}

TEST_F(PartFixture, AutomaticBoxPinPositions) {
  Load("DEF BOX14 U 14 0 1 0\nENDDEF\nDEF BOX5 U 5 40 1 0\nENDDEF\n");
  const LibraryEntryStruct& box14 = Entry("BOX14");
  AutoBoxStruct size = AutoBoxSize(box14, DrawingSink::kAutoBoxMinWidth);
  EXPECT_EQ(size.height, 672);
  EXPECT_EQ(size.spacing, 96);
  EXPECT_EQ(size.width, 384);  // 268 raised to the minimum
  std::vector<AutoBoxPin> pins = AutoBoxPins(box14, size);
  ASSERT_EQ(pins.size(), 14u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_TRUE(pins[i].left);
    EXPECT_EQ(pins[i].body_u, -192);
    EXPECT_EQ(pins[i].outer_u, -384);
    EXPECT_EQ(pins[i].body_v, 288 - 96 * i);
    EXPECT_FALSE(pins[7 + i].left);
    EXPECT_EQ(pins[7 + i].body_u, 192);
    EXPECT_EQ(pins[7 + i].outer_u, 384);
    EXPECT_EQ(pins[7 + i].body_v, -288 + 96 * i);
  }

  // With an offset: H = 5 * 96 / 4, spacing 48, W = H * 0.7 raised to 384;
  // the odd pin goes to the right.
  const LibraryEntryStruct& box5 = Entry("BOX5");
  AutoBoxStruct size5 = AutoBoxSize(box5, DrawingSink::kAutoBoxMinWidth);
  EXPECT_EQ(size5.height, 120);
  EXPECT_EQ(size5.spacing, 48);
  std::vector<AutoBoxPin> pins5 = AutoBoxPins(box5, size5);
  ASSERT_EQ(pins5.size(), 5u);
  EXPECT_EQ(std::count_if(pins5.begin(), pins5.end(), [](const AutoBoxPin& p) { return p.left; }), 2);

  // Drawn with the standard transform, pin 1 is at the top left and pin 8
  // at the bottom right, each numbered beside its middle.
  Draw(Item("BOX14", 2000, 1000, 1, 0, 0, -1));
  std::vector<std::string> lines = sink_.Only("MoveTo");
  EXPECT_EQ(lines[0], "MoveTo 1808 1336");  // the body from (-W/2, -H/2)
  EXPECT_EQ(lines[1], "MoveTo 1808 712");   // pin 1 body end
  const auto& calls = sink_.calls;
  auto number1 = std::find(calls.begin(), calls.end(), "Text 1");
  ASSERT_NE(number1, calls.end());
  EXPECT_EQ(*(number1 - 1), "MoveTo 1712 722");  // ((x1 + x2) / 2, y1 + 10)
  auto number8 = std::find(calls.begin(), calls.end(), "Text 8");
  ASSERT_NE(number8, calls.end());
  EXPECT_EQ(*(number8 - 1), "MoveTo 2288 1298");
}

TEST_F(PartFixture, AutomaticBoxFollowsGateAndPinNumLayers) {
  Load("DEF BOX4 U 4 0 1 0\nPINS\nA\nB\nC\nD\nENDPINS\nENDDEF\n");
  struct Case {
    uint8_t gate, pinnum;
    size_t lines, names;
  };
  // Gate hidden: no lines, and only the right side's texts.
  const Case cases[] = {{kLayerModeOn, kLayerModeOn, 5, 4}, {kLayerModeOff, kLayerModeOn, 0, 2},
                        {kLayerModeOn, kLayerModeOff, 5, 0}, {kLayerModeNA, kLayerModeNA, 5, 4}};
  for (const Case& c : cases) {
    sink_.calls.clear();
    LayerSetMode(layers_, kLayerGate, c.gate);
    LayerSetMode(layers_, kLayerPinNum, c.pinnum);
    Draw(Item("BOX4", 2000, 1000, 1, 0, 0, -1));
    EXPECT_EQ(sink_.Only("MoveTo").size() - sink_.Only("Text").size(), c.lines);
    size_t names = 0;
    for (const char* n : {"Text A", "Text B", "Text C", "Text D"})
      names += std::count(sink_.calls.begin(), sink_.calls.end(), n);
    EXPECT_EQ(names, c.names);
  }
}

TEST_F(PartFixture, MultiUnitNumberingAndUnitsOutsideTheTable) {
  Load("DEF QUAD U 6 0 1 2 3\nPINS\nA\nB\nC\nDATA4\nE\n~F\nENDPINS\nMULTI\n1 2 3\n4 5 6\nENDMULTI\n"
       "DRAW\nL 2 0 0 4 0\nL 2 0 2 4 2\nL 2 0 4 4 4\nENDDRAW\nENDDEF\n");
  const LibraryEntryStruct& quad = Entry("QUAD");
  EXPECT_EQ(PinLabelAt(quad, 2, 1).number, 4);
  EXPECT_EQ(PinLabelAt(quad, 2, 1).name, "DATA4");
  EXPECT_EQ(PinLabelAt(quad, 2, 3).name, "F");
  EXPECT_TRUE(PinLabelAt(quad, 2, 3).overbar);
  EXPECT_EQ(PinLabelAt(quad, 2, 4).number, 0);  // past the unit's row
  for (int unit : {0, 3, -1}) {
    PinLabel label = PinLabelAt(quad, unit, 1);
    EXPECT_EQ(label.number, 0);
    EXPECT_EQ(label.name, "");
  }

  Draw(Item("QUAD", 1000, 1000, 1, 0, 0, -1, 2));
  EXPECT_EQ(sink_.Only("Text"), (std::vector<std::string>{"Text DATA4", "Text 4", "Text E", "Text 5",
                                                          "Text F", "Text 6"}));
  sink_.calls.clear();
  Draw(Item("QUAD", 1000, 1000, 1, 0, 0, -1, 7));  // no such unit: bare pins
  EXPECT_EQ(sink_.Only("Text"), std::vector<std::string>{});
  EXPECT_EQ(sink_.Only("LineTo").size(), 3u);
}

TEST_F(PartFixture, PinOnHiddenLayerPassesItsNameOn) {
  Load("DEF TWO U 2 0 1 0\nPINS\nFIRST\nSECOND\nENDPINS\nDRAW\nL 13 0 0 4 0\nL 2 0 2 4 2\nENDDRAW\nENDDEF\n");
  LayerSetMode(layers_, 13, kLayerModeOff);
  Draw(Item("TWO", 1000, 1000, 1, 0, 0, -1));
  EXPECT_EQ(sink_.Only("Text"), (std::vector<std::string>{"Text FIRST", "Text 1"}));
}

// The pin text table: anchor, style and overbar for each kind of pin.
TEST_F(PartFixture, PinTextPlacementTable) {
  Load("DEF OFS ~ 1 40 1 0\nPINS\n~RST\nENDPINS\nDRAW\nL 2 0 0 4 0\nENDDRAW\nENDDEF\n");
  Load("DEF MID ~ 1 0 1 0\nPINS\n~RST\nENDPINS\nDRAW\nL 2 0 0 4 0\nENDDRAW\nENDDEF\n");
  struct Case {
    const char* chip;
    int t11, t12, t21, t22;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      // offset, pin pointing right (x2 >= x1): name right-justified inside the body
      {"OFS", 1, 0, 0, -1, {"Style 0 1 2 1", "MoveTo 960 1000", "Overbar 240 244 -18 0 RST",
                            "Style 0 1 1 0", "MoveTo 1032 1001"}},
      // offset, pin pointing left
      {"OFS", -1, 0, 0, -1, {"Style 0 1 0 1", "MoveTo 1040 1000", "Overbar 260 244 18 0 RST",
                             "Style 0 1 1 0", "MoveTo 968 1001"}},
      // offset, pin pointing up (y2 < y1)
      {"OFS", 0, 1, -1, 0, {"Style 1 1 1 2", "MoveTo 1000 1040", "Overbar 244 260 0 18 RST",
                            "Style 1 1 2 1", "MoveTo 999 968"}},
      // offset, pin pointing down
      {"OFS", 0, -1, 1, 0, {"Style 1 1 1 0", "MoveTo 1000 960", "Overbar 244 240 0 -18 RST",
                            "Style 1 1 2 1", "MoveTo 999 1032"}},
      // no offset, horizontal: name above the middle, number below
      {"MID", 1, 0, 0, -1, {"Style 0 1 1 0", "MoveTo 1032 999", "Overbar 249 239 18 0 RST",
                            "Style 0 1 1 2", "MoveTo 1032 1010"}},
      // no offset, vertical: name left of the middle, number right
      {"MID", 0, 1, -1, 0, {"Style 1 1 2 1", "MoveTo 998 968", "Overbar 239 238 0 18 RST",
                            "Style 1 1 0 1", "MoveTo 1010 968"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.chip) + " " + std::to_string(c.t11) + std::to_string(c.t12));
    sink_.calls.clear();
    Draw(Item(c.chip, 1000, 1000, c.t11, c.t12, c.t21, c.t22));
    std::vector<std::string> texts;
    for (const std::string& call : sink_.calls) {
      if (call.rfind("Style", 0) == 0 && call != "Style 0 1 1 1") texts.push_back(call);
      if (call.rfind("Overbar", 0) == 0) texts.push_back(call);
      if (call.rfind("MoveTo", 0) == 0 && !texts.empty() && texts.back().rfind("Style", 0) == 0)
        texts.push_back(call);
    }
    EXPECT_EQ(texts, c.calls);
  }
}

TEST_F(PartFixture, NamesAndMissingParts) {
  Load("DEF ~HIDDEN U 0 0 0 0\nDRAW\nC 2 0 0 1\nENDDRAW\nENDDEF\nDEF SHOWN U 0 0 0 0\nDRAW\nC 2 0 0 1\nENDDRAW\nENDDEF\n");
  auto item = Item("SHOWN", 100, 100, 1, 0, 0, -1);
  item->chip_name_orient = 1;
  item->chip_name_x = 300;
  item->chip_name_y = 40;
  item->part_name_orient = 0;
  item->part_name = "R12";
  item->part_name_x = 10;
  item->part_name_y = 20;
  Draw(*item);
  EXPECT_EQ(sink_.Only("Text"), (std::vector<std::string>{"Text SHOWN", "Text R12"}));
  EXPECT_EQ(sink_.Only("MoveTo"), (std::vector<std::string>{"MoveTo 300 40", "MoveTo 10 20"}));
  EXPECT_EQ(sink_.Only("Style 1"), std::vector<std::string>{"Style 1 1 1 1"});

  sink_.calls.clear();
  item->chip_name = "HIDDEN";  // "~" in the library: its chip name is never shown
  Draw(*item);
  EXPECT_EQ(sink_.Only("Text"), std::vector<std::string>{"Text R12"});

  sink_.calls.clear();
  item->chip_name = "NOSUCH";
  Draw(*item);
  EXPECT_TRUE(sink_.calls.empty());
  EXPECT_EQ(missing_, std::vector<std::string>{"Failed to find part \"NOSUCH\" in library"});

  // The show name query answers from the definition; a missing one says so.
  std::vector<std::string> said;
  auto say = [&](const std::string& m) { said.push_back(m); };
  EXPECT_TRUE(PartShowsName(libraries_, "SHOWN", say));
  EXPECT_FALSE(PartShowsName(libraries_, "HIDDEN", say));
  EXPECT_TRUE(said.empty());
  EXPECT_FALSE(PartShowsName(libraries_, "GONE", say));
  EXPECT_EQ(said, std::vector<std::string>{"Failed to find part \"GONE\" in library"});
}

TEST_F(PartFixture, NearestPointAndHitTest) {
  Load("DEF R R 2 0 0 0\nPINS\n1\n2\nENDPINS\nDRAW\nS 2 -1 -3 1 3\nL 2 0 3 0 6\nL 2 0 -3 0 -6\nENDDRAW\nENDDEF\n"
       "DEF BOX2 U 2 0 0 0\nENDDEF\n");
  const LibraryEntryStruct& r = Entry("R");
  PartPlacement at = PlacementOf(*Item("R", 1000, 1000, 1, 0, 0, -1));
  PlacedPoint best{0, 0};
  EXPECT_TRUE(NearestPartPoint(r, at, PlacedPoint{1010, 910}, best));
  EXPECT_EQ(best, (PlacedPoint{1000, 904}));  // the outer end of pin 1, library (0, 6)
  EXPECT_FALSE(NearestPartPoint(r, at, PlacedPoint{1010, 910}, best));  // nothing closer now
  best = PlacedPoint{1020, 1050};
  EXPECT_FALSE(NearestPartPoint(r, at, PlacedPoint{1018, 1049}, best));  // a corner ties at 3: not closer
  EXPECT_EQ(best, (PlacedPoint{1020, 1050}));

  EXPECT_TRUE(PartInBox(r, at, 1016, 1048, 1100, 1100));   // a corner on the bound
  EXPECT_FALSE(PartInBox(r, at, 1017, 1049, 1100, 1100));
  EXPECT_TRUE(PartInBox(r, at, 1001, 1097, 999, 1095));    // corners in any order
  EXPECT_FALSE(PartInBox(r, at, 990, 990, 1010, 1010));    // the middle has no candidate

  // The automatic box offers only its pins' outer ends.
  const LibraryEntryStruct& box = Entry("BOX2");
  PartPlacement box_at = PlacementOf(*Item("BOX2", 0, 0, 1, 0, 0, -1));
  EXPECT_TRUE(PartInBox(box, box_at, -384, 0, -384, 0));
  EXPECT_TRUE(PartInBox(box, box_at, 384, 0, 384, 0));
  EXPECT_FALSE(PartInBox(box, box_at, -192, 0, -192, 0));
}

// A drawing file may hold any 16-bit transform.  Far corners of the library
// frame under the largest factors must not overflow the arithmetic: the
// points land far off the sheet, and the queries still answer.
TEST_F(PartFixture, HostileTransformsStayWithinRange) {
  Load("DEF FAR ~ 1 0 1 0\nPINS\nP\nENDPINS\nDRAW\nL 2 -2048 -2048 -2048 2047\nS 2 -2048 -2048 2047 2047\n"
       "P 2 2 -2048 -2048 2047 2047\nA 2 -2048 -2048 2047 0 90\nENDDRAW\nENDDEF\n");
  const LibraryEntryStruct& far = Entry("FAR");
  for (int t : {-32768, 32767}) {
    SCOPED_TRACE(t);
    auto item = Item("FAR", t, t, t, t, t, t);
    sink_.calls.clear();
    Draw(item);
    EXPECT_EQ(sink_.Only("LineTo").size(), 5u);  // the pin and the rectangle's four sides
    PartPlacement at = PlacementOf(*item);
    PlacedPoint corner = PlacePoint(at, -32768, -32768);
    EXPECT_EQ(corner.x, corner.y);
    EXPECT_EQ(std::abs(corner.x), kPlacedCoordinateMax);
    PlacedPoint best{0, 0};
    EXPECT_FALSE(NearestPartPoint(far, at, PlacedPoint{0, 0}, best));
    EXPECT_FALSE(PartInBox(far, at, -4000, -4000, 4000, 4000));
    auto entries = PinsOnSegment(far, *item, PlacedPoint{0, 0}, PlacedPoint{1, 0}, false,
                                 [](PlacedPoint, PlacedPoint, bool, PlacedPoint, PlacedPoint, bool) { return true; });
    EXPECT_EQ(entries, std::vector<std::string>{"FAR U1 P (Pin 1)"});
  }
  // An ordinary transform is not touched by the limit.
  EXPECT_EQ(PlacePoint(PlacementOf(*Item("FAR", 32767, -32768, -1, 0, 0, -1)), -32768, 32767),
            (PlacedPoint{65535, -65535}));
}

// A part at a corner of the coordinate range whose polygons reach beyond
// it: each polygon is cut to the range, its points where they are (a point
// cut to 16 bits would land at the other side of the range, and a filled
// triangle would cover the page).  Inside the range a polygon is passed on
// as it is.
TEST_F(PartFixture, PolygonsBeyondTheCoordinateRangeAreCutToIt) {
  // A filled triangle and an open V, both reaching 64 units beyond the
  // part's origin along x and y; the V leaves the range and comes back.
  Load("DEF TRI U 0 0 0 0\nDRAW\nP 2 4 4 -4 -4 4 -4 0 4 -4 F\nP 2 3 -4 4 4 -4 -4 0\nENDDRAW\nENDDEF\n");
  struct Corner {
    int x, y, t11, t22;  // the transform takes the library's (4, -4) outwards
  };
  for (const Corner c : {Corner{32767, 32767, 1, -1}, Corner{-32768, -32768, -1, 1}, Corner{32767, -32768, 1, 1},
                         Corner{-32768, 32767, -1, -1}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    sink_.calls.clear();
    Draw(Item("TRI", c.x, c.y, c.t11, 0, 0, c.t22));
    const std::vector<std::string> polygons = sink_.Only("Polygon");
    // The triangle, then the V's two runs inside the range.
    ASSERT_EQ(polygons.size(), 3u);
    EXPECT_NE(polygons[0].find(" fill"), std::string::npos) << polygons[0];
    EXPECT_NE(polygons[1].find(" open"), std::string::npos) << polygons[1];
    EXPECT_NE(polygons[2].find(" open"), std::string::npos) << polygons[2];
    for (const std::string& polygon : polygons) {
      std::istringstream words(polygon.substr(std::string("Polygon").size()));
      int x = 0, y = 0, points = 0;
      while (words >> x >> y) {
        ++points;
        EXPECT_LE(std::abs(x - c.x), 64) << polygon;
        EXPECT_LE(std::abs(y - c.y), 64) << polygon;
      }
      EXPECT_GE(points, 2) << polygon;
    }
  }
  sink_.calls.clear();
  Draw(Item("TRI", 1000, 1000, 1, 0, 0, -1));
  EXPECT_EQ(sink_.Only("Polygon"), (std::vector<std::string>{"Polygon 1064 1064 936 936 936 1000 1064 1064 fill",
                                                              "Polygon 936 936 1064 1064 936 1000 open"}));
}

TEST_F(PartFixture, PinsOnASegmentBecomeNetEntries) {
  Load("DEF 7404 U 4 0 1 2 2\nPINS\n~CLR\nOUT\n~\nIN\nENDPINS\nMULTI\n1 2\n3 4\nENDMULTI\nDRAW\n"
       "L 2 0 0 -4 0\nL 2 8 0 12 0\nENDDRAW\nENDDEF\n");
  const LibraryEntryStruct& inv = Entry("7404");
  auto item = Item("7404", 1000, 1000, 1, 0, 0, -1, 2);
  item->part_name = "U3";
  // The touch test here joins segments that share an end point.
  SegmentTouchTest shares_end = [](PlacedPoint a1, PlacedPoint a2, bool a_bus, PlacedPoint b1, PlacedPoint b2,
                                   bool) {
    EXPECT_FALSE(a_bus);  // a pin is never a bus
    return a1 == b1 || a1 == b2 || a2 == b1 || a2 == b2;
  };
  std::vector<std::pair<PlacedPoint, PlacedPoint>> lit;
  auto entries = PinsOnSegment(inv, *item, PlacedPoint{936, 1000}, PlacedPoint{936, 800}, true, shares_end,
                               [&](PlacedPoint a, PlacedPoint b) { lit.push_back({a, b}); });
  EXPECT_EQ(entries, std::vector<std::string>{"7404 U3  (Pin 3)"});  // "~" alone: no name
  ASSERT_EQ(lit.size(), 1u);
  EXPECT_EQ(lit[0].first, (PlacedPoint{1000, 1000}));

  item->unit = 1;
  entries = PinsOnSegment(inv, *item, PlacedPoint{936, 1000}, PlacedPoint{1192, 1000}, false, shares_end);
  EXPECT_EQ(entries, (std::vector<std::string>{"7404 U3 CLR (Pin 1)", "7404 U3 OUT (Pin 2)"}));

  item->part_name = std::string(100, 'P');
  entries = PinsOnSegment(inv, *item, PlacedPoint{936, 1000}, PlacedPoint{0, 0}, false, shares_end);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].size(), kNetEntryMax);
}

}  // namespace
