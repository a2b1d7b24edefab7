// Objects on the screen through the shared rendering: layer colours and
// visibility, single-colour mode, erasing, the highlighted object, XOR and
// thick bus lines, read back from the headless screen's pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "editor/options.h"
#include "editor/screen_sink.h"
#include "kelp/graphics.h"
#include "schematic/layers.h"
#include "schematic/library.h"
#include "headless_screen.h"

namespace {

// The drawing point (0, 0) lands at viewport pixel (kCx, kCy); one pixel
// is 4 drawing units.
constexpr int kCx = 199, kCy = 149;

class ScreenSinkTest : public HeadlessScreenTest {
 protected:
  void SetUp() override {
    ViewportSet(100, 100, 499, 399);
    ViewSetZoom(-2);
    ViewSetPan(0, 0);
    bgi::setfillstyle(bgi::SOLID_FILL, ScreenBackColour());
    bgi::bar(0, 0, 399, 299);
    SetMarkedStruct(nullptr);
    layers_ = CreateLayerTable();
    LayerSetColour(layers_, kLayerWire, kColourGreen);
    LayerSetColour(layers_, kLayerBus, kColourCyan);
    LayerSetColour(layers_, kLayerNotes, kColourMagenta);
  }

  void Draw(const DrawGenericStruct& object, int mode, int colour) {
    DrawStructOnScreen(layers_, libraries_, object, mode, colour);
  }

  static unsigned Pixel(int x, int y) { return bgi::getpixel(kCx + x, kCy + y); }

  // Pixels of the area around the origin that are not the background.
  static int Painted() {
    int n = 0;
    for (int y = -60; y <= 60; ++y)
      for (int x = -100; x <= 100; ++x) n += Pixel(x, y) != static_cast<unsigned>(ScreenBackColour());
    return n;
  }

  LayerTableStruct layers_ = CreateLayerTable();
  LibraryList libraries_;
};

std::unique_ptr<DrawPolylineStruct> Line(uint8_t layer, int width) {
  auto line = std::make_unique<DrawPolylineStruct>();
  line->layer = layer;
  line->width = static_cast<int16_t>(width);
  line->points = {{-200, 0}, {200, 0}};
  return line;
}

TEST_F(ScreenSinkTest, ConnectionInItsLayerColourThenErased) {
  DrawConnectionStruct dot;
  dot.layer = kLayerWire;
  Draw(dot, kScreenCopy, ScreenForeColour());
  EXPECT_EQ(Pixel(0, 0), static_cast<unsigned>(kColourGreen));
  EXPECT_EQ(Pixel(2, 2), static_cast<unsigned>(kColourGreen));
  Draw(dot, kScreenCopy, ScreenBackColour());
  EXPECT_EQ(Painted(), 0);
}

TEST_F(ScreenSinkTest, SingleColourModeWhateverTheLayer) {
  LayerToggleSingleColour(layers_);
  LayerSetSingleColour(layers_, kColourYellow);
  Draw(*Line(kLayerNotes, 1), kScreenCopy, ScreenForeColour());
  EXPECT_EQ(Pixel(10, 0), static_cast<unsigned>(kColourYellow));
}

TEST_F(ScreenSinkTest, OnlyOnAndUseLayersAreShown) {
  const struct {
    uint8_t mode;
    bool shown;
  } cases[] = {{kLayerModeOff, false}, {kLayerModeNA, false}, {kLayerModeOn, true}, {kLayerModeUse, true}};
  for (const auto& c : cases) {
    SetUp();
    LayerSetMode(layers_, kLayerNotes, c.mode);
    DrawTextStruct text;
    text.layer = kLayerNotes;
    text.text = "R1";
    Draw(text, kScreenCopy, ScreenForeColour());
    EXPECT_EQ(Painted() > 0, c.shown) << "mode " << int(c.mode);
  }
}

TEST_F(ScreenSinkTest, MarkedObjectInTheHighlightColour) {
  auto line = Line(kLayerWire, 1);
  SetMarkedStruct(line.get());
  Draw(*line, kScreenCopy, ScreenForeColour());
  const unsigned highlight = ColorLookup(ZandelOptions().HighLightColor, 0);
  EXPECT_EQ(Pixel(10, 0), highlight);
  // Erasing wins over the highlight.
  Draw(*line, kScreenCopy, ScreenBackColour());
  EXPECT_EQ(Painted(), 0);
}

TEST_F(ScreenSinkTest, XorTwiceLeavesNothing) {
  auto line = Line(kLayerWire, 1);
  DrawConnectionStruct dot;
  Draw(*line, kScreenXor, ScreenForeColour());
  Draw(dot, kScreenXor, ScreenForeColour());
  EXPECT_GT(Painted(), 0);
  Draw(*line, kScreenXor, ScreenForeColour());
  Draw(dot, kScreenXor, ScreenForeColour());
  EXPECT_EQ(Painted(), 0);
}

TEST_F(ScreenSinkTest, BusIsAThickLine) {
  Draw(*Line(kLayerBus, 3), kScreenCopy, ScreenForeColour());
  for (int dy = -1; dy <= 1; ++dy) EXPECT_EQ(Pixel(20, dy), static_cast<unsigned>(kColourCyan)) << dy;
  EXPECT_NE(Pixel(20, 3), static_cast<unsigned>(kColourCyan));
  // Thin lines again afterwards.
  SetUp();
  Draw(*Line(kLayerBus, 1), kScreenCopy, ScreenForeColour());
  EXPECT_NE(Pixel(20, 1), static_cast<unsigned>(kColourCyan));
}

}  // namespace
