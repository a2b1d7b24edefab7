#include "schematic/render.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/schematic/recording_sink.h"

namespace {

class RenderFixture : public ::testing::Test {
 protected:
  RenderContext Context() { return RenderContext{sink_, layers_, libraries_, {}}; }

  RecordingSink sink_;
  LayerTableStruct layers_ = CreateLayerTable();
  LibraryList libraries_;
};

std::unique_ptr<DrawPolylineStruct> Polyline(std::vector<DrawPoint> points, int width,
                                             uint8_t layer = kLayerWire) {
  auto line = std::make_unique<DrawPolylineStruct>();
  line->points = std::move(points);
  line->width = static_cast<int16_t>(width);
  line->layer = layer;
  return line;
}

TEST_F(RenderFixture, BusSegmentsBecomeThreeDeviceStrokes) {
  DrawStruct(Context(), *Polyline({{100, 100}, {100, 300}, {300, 300}}, 3, kLayerBus));
  EXPECT_EQ(sink_.calls, (std::vector<std::string>{
                             "DeviceLine 24 25 24 75", "DeviceLine 25 25 25 75", "DeviceLine 26 25 26 75",
                             "DeviceLine 25 74 75 74", "DeviceLine 25 75 75 75", "DeviceLine 25 76 75 76"}));
}

TEST_F(RenderFixture, WiresAreMoveToAndLineTo) {
  DrawStruct(Context(), *Polyline({{-5, 9}, {7, -1}, {40, -1}}, 1));
  DrawStruct(Context(), *Polyline({}, 1));  // no points: nothing to draw
  EXPECT_EQ(sink_.calls, (std::vector<std::string>{"MoveTo -5 9", "LineTo 7 -1", "LineTo 40 -1"}));
}

TEST_F(RenderFixture, ConnectionIsASixteenUnitSquare) {
  DrawConnectionStruct dot;
  dot.x = 400;
  dot.y = 400;
  DrawStruct(Context(), dot);
  EXPECT_EQ(sink_.calls, std::vector<std::string>{"Box 392 392 408 408"});
}

TEST_F(RenderFixture, TextCallPatternAndLayerModes) {
  DrawTextStruct text;
  text.layer = 20;  // a user layer, N/A in a new table
  text.x = 100;
  text.y = 200;
  text.size = 2;
  text.orientation = 1;
  text.text = "Hello";
  DrawStruct(Context(), text);
  EXPECT_EQ(sink_.calls, (std::vector<std::string>{"Style 1 2 1 1", "MoveTo 100 200", "Text Hello",
                                                   "Style 0 1 1 1"}));
  sink_.calls.clear();
  LayerSetMode(layers_, 20, kLayerModeOff);
  DrawStruct(Context(), text);
  EXPECT_TRUE(sink_.calls.empty());
}

// The screen's rules through the sink's hooks: only On and Use layers are
// drawn, thick lines instead of strokes, and everything while erasing.
class ScreenLikeSink : public RecordingSink {
 public:
  bool LayerModeVisible(int mode) const override { return (mode & 3) != 0; }
  bool Erasing() const override { return erasing; }
  bool SetLineThickness(int width) override {
    calls.push_back("Thickness " + std::to_string(width));
    return true;
  }
  bool erasing = false;
};

TEST_F(RenderFixture, SinkHooksCarryTheScreenRules) {
  ScreenLikeSink screen;
  RenderContext context{screen, layers_, libraries_, {}};
  DrawTextStruct na_text;
  na_text.layer = 20;  // N/A: not drawn on the screen
  na_text.text = "x";
  DrawStruct(context, na_text);
  EXPECT_TRUE(screen.calls.empty());

  DrawStruct(context, *Polyline({{0, 0}, {0, 80}}, 3, kLayerBus));
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"Thickness 3", "MoveTo 0 0", "LineTo 0 80", "Thickness 1"}));

  screen.calls.clear();
  screen.erasing = true;
  DrawStruct(context, na_text);
  EXPECT_EQ(screen.calls.size(), 4u);
}

TEST_F(RenderFixture, SelectionEntriesDrawTheirObject) {
  DrawConnectionStruct dot;
  DrawBoxRefStruct ref(&dot);
  DrawBoxRefStruct empty(nullptr);
  ref.next = &empty;
  DrawStructList(Context(), &ref);
  EXPECT_EQ(sink_.calls, std::vector<std::string>{"Box -8 -8 8 8"});
}

// Port and global names are framed: a flag pointing along the text, or a
// frame pointed at both ends; the frame follows a vertical text.  The
// sink's texts are 6 device units a character and 8 high, 4 drawing units
// a device unit: "IN" is 48 units wide and 32 high, the pad 8 units.
TEST_F(RenderFixture, PortAndGlobalNamesAreFramed) {
  struct Case {
    uint8_t scope;
    int orientation;
    std::vector<std::string> frame;
  };
  const Case cases[] = {
      {kNameLocal, 0, {}},
      {kNamePort, 0,
       {"MoveTo 68 176", "LineTo 132 176", "LineTo 156 200", "LineTo 132 224", "LineTo 68 224", "LineTo 68 176"}},
      {kNameGlobal, 0,
       {"MoveTo 44 200", "LineTo 68 176", "LineTo 132 176", "LineTo 156 200", "LineTo 132 224", "LineTo 68 224",
        "LineTo 44 200"}},
      {kNamePort, 1,
       {"MoveTo 76 232", "LineTo 76 168", "LineTo 100 144", "LineTo 124 168", "LineTo 124 232", "LineTo 76 232"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.scope) + " " + std::to_string(c.orientation));
    sink_.calls.clear();
    DrawTextStruct text;
    text.layer = kLayerNetNam;
    text.x = 100;
    text.y = 200;
    text.orientation = static_cast<int16_t>(c.orientation);
    text.text = "IN";
    text.name_scope = c.scope;
    DrawStruct(Context(), text);
    std::vector<std::string> expected = {"Style " + std::to_string(c.orientation) + " 1 1 1", "MoveTo 100 200",
                                         "Text IN", "Style 0 1 1 1"};
    if (!c.frame.empty()) {
      expected.push_back("Style " + std::to_string(c.orientation) + " 1 1 1");
      expected.push_back("Style 0 1 1 1");
      expected.insert(expected.end(), c.frame.begin(), c.frame.end());
    }
    EXPECT_EQ(sink_.calls, expected);
  }
}

DrawSheetStruct FourPinSheet() {
  DrawSheetStruct sheet;
  sheet.x1 = 900, sheet.y1 = 600, sheet.x2 = 400, sheet.y2 = 200;  // corners in either order
  sheet.instance = "ch1";
  sheet.file = "channel.ZDL";
  sheet.pins = {{"IN", 400, 300, false}, {"OUT", 900, 300, false}, {"T", 500, 200, false}, {"B", 600, 600, true}};
  return sheet;
}

// The box, the instance name above and the file name below, a stroke into
// the box for each pin with its name beyond it, turned for the edge; a pin
// whose port is gone gets a square and a line through its name.
TEST_F(RenderFixture, SheetIsABoxWithNamesAndPins) {
  sink_.record_layers = true;
  DrawStruct(Context(), FourPinSheet());
  const std::vector<std::string> expected = {
      "Layer 2 1", "MoveTo 400 200", "LineTo 900 200", "LineTo 900 600", "LineTo 400 600", "LineTo 400 200",
      "Layer 7 1", "Style 0 1 1 0", "MoveTo 650 198", "Text ch1", "Style 0 1 1 1",
      "Layer 8 1", "Style 0 1 1 2", "MoveTo 650 602", "Text channel.ZDL", "Style 0 1 1 1",
      // IN on the left edge, OUT on the right
      "Layer 12 1", "MoveTo 400 300", "LineTo 424 300", "Mark 400 300",
      "Layer 6 1", "Style 0 1 0 1", "MoveTo 426 300", "Text IN", "Style 0 1 1 1",
      "Layer 12 1", "MoveTo 900 300", "LineTo 876 300", "Mark 900 300",
      "Layer 6 1", "Style 0 1 2 1", "MoveTo 874 300", "Text OUT", "Style 0 1 1 1",
      // T on the top edge, its name running down into the box
      "Layer 12 1", "MoveTo 500 200", "LineTo 500 224", "Mark 500 200",
      "Layer 6 1", "Style 1 1 1 2", "MoveTo 500 226", "Text T", "Style 0 1 1 1",
      // B on the bottom edge, its port gone
      "Layer 12 1", "MoveTo 588 588", "LineTo 612 588", "LineTo 612 612", "LineTo 588 612", "LineTo 588 588",
      "Mark 600 600",
      "Layer 6 1", "Style 1 1 1 0", "MoveTo 600 574", "Text B", "Style 0 1 1 1",
      "Style 1 1 1 1", "Style 0 1 1 1", "MoveTo 600 574", "LineTo 600 550"};
  EXPECT_EQ(sink_.calls, expected);
}

// The box and the strokes follow their layers' modes; the names are drawn
// whatever the modes, as a part's names are.
TEST_F(RenderFixture, SheetBoxAndStrokesFollowTheirLayers) {
  LayerSetMode(layers_, kLayerGate, kLayerModeOff);
  LayerSetMode(layers_, kLayerPin, kLayerModeOff);
  DrawStruct(Context(), FourPinSheet());
  EXPECT_EQ(sink_.Only("Text"),
            (std::vector<std::string>{"Text ch1", "Text channel.ZDL", "Text IN", "Text OUT", "Text T", "Text B"}));
  EXPECT_EQ(sink_.Only("LineTo"), (std::vector<std::string>{"LineTo 600 550"}));  // the gone pin's name line
}

TEST(SheetPinSide, NearestEdgeOfTheBox) {
  DrawSheetStruct sheet;
  sheet.x1 = 400, sheet.y1 = 200, sheet.x2 = 900, sheet.y2 = 600;
  struct Case {
    int x, y;
    SheetPinSide side;
  };
  const Case cases[] = {{400, 300, kSheetPinLeft},   {900, 500, kSheetPinRight}, {500, 200, kSheetPinTop},
                        {800, 600, kSheetPinBottom}, {380, 580, kSheetPinLeft},  {650, 210, kSheetPinTop},
                        {2000, 400, kSheetPinRight}, {640, 700, kSheetPinBottom}};
  for (const Case& c : cases) {
    DrawSheetPinStruct pin{"P", static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), false};
    EXPECT_EQ(SheetPinSideOf(sheet, pin), c.side) << c.x << "," << c.y;
  }
}

}  // namespace
