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

}  // namespace
