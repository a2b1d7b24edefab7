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
#include "tests/common/temp_dir.h"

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

// Lib items on the screen: a part with one pin on the Gate layer, and one
// without a drawing (the automatic box), each with its names.
class ScreenLibItemTest : public ScreenSinkTest {
 protected:
  void SetUp() override {
    ScreenSinkTest::SetUp();
    TempDir dir;
    WriteFile("screen.lib",
              "ZANDEL-LIB Version 1\n"
              "DEF PINNED U 1 0 0 0\nPINS\n~\nENDPINS\nDRAW\nL 2 0 0 5 0\nENDDRAW\nENDDEF\n"
              "DEF BOXED U 2 0 1 0\nPINS\nA\nB\nENDPINS\nENDDEF\n");
    LibraryHooks hooks;
    hooks.report = [](const std::string& message) { ADD_FAILURE() << message; };
    OpenLibrary(libraries_, "screen.lib", "screen", hooks);
    LayerSetColour(layers_, kLayerGate, kColourCyan);
    LayerSetColour(layers_, kLayerPin, kColourRed);
    LayerSetColour(layers_, kLayerPinNum, kColourGreen);
    LayerSetColour(layers_, kLayerDevice, kColourYellow);
    LayerSetColour(layers_, kLayerRefDes, kColourMagenta);
  }

  static std::unique_ptr<DrawLibItemStruct> Item(const char* chip) {
    auto item = std::make_unique<DrawLibItemStruct>();
    item->chip_name = chip;
    item->part_name = "U1";
    item->chip_name_orient = item->part_name_orient = -1;
    return item;
  }

  // Pixels of `colour` in the rectangle of viewport offsets from the origin.
  static int CountColour(int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += Pixel(x, y) == static_cast<unsigned>(colour);
    return n;
  }
};

// The pin runs from the origin to 80 units (20 pixels) right; its outer end
// gets a circle of 3 pixels in the Pin layer's colour, unless that layer is Off.
TEST_F(ScreenLibItemTest, PinEndMarkedInThePinColourUnlessPinLayerOff) {
  const auto item = Item("PINNED");
  Draw(*item, kScreenCopy, ScreenForeColour());
  EXPECT_EQ(Pixel(10, 0), static_cast<unsigned>(kColourCyan));
  EXPECT_EQ(Pixel(20, 3), static_cast<unsigned>(kColourRed));
  EXPECT_EQ(Pixel(20, -3), static_cast<unsigned>(kColourRed));
  EXPECT_EQ(Pixel(23, 0), static_cast<unsigned>(kColourRed));

  SetUp();
  LayerSetMode(layers_, kLayerPin, kLayerModeOff);
  Draw(*item, kScreenCopy, ScreenForeColour());
  EXPECT_EQ(Pixel(10, 0), static_cast<unsigned>(kColourCyan));
  EXPECT_EQ(CountColour(-30, -10, 30, 10, kColourRed), 0);
  EXPECT_EQ(Pixel(20, 3), static_cast<unsigned>(ScreenBackColour()));
}

// The automatic box of two pins: a body of 384 by 96 units (96 by 24
// pixels) and its lines in the graphics layer's colour 9, one pin each side
// with its end marked; the pin numbers in the PinNum colour, their tops the
// text height plus 2 pixels below the pin.
TEST_F(ScreenLibItemTest, AutomaticBoxInColourNineWithPinTexts) {
  Draw(*Item("BOXED"), kScreenCopy, ScreenForeColour());
  EXPECT_EQ(Pixel(0, -12), static_cast<unsigned>(kAutoBoxScreenColour));
  EXPECT_EQ(Pixel(0, 12), static_cast<unsigned>(kAutoBoxScreenColour));
  EXPECT_EQ(Pixel(-48, 5), static_cast<unsigned>(kAutoBoxScreenColour));
  EXPECT_EQ(Pixel(-72, 0), static_cast<unsigned>(kAutoBoxScreenColour));
  EXPECT_EQ(Pixel(72, 0), static_cast<unsigned>(kAutoBoxScreenColour));
  EXPECT_EQ(Pixel(-96, 3), static_cast<unsigned>(kColourRed));
  EXPECT_EQ(Pixel(96, 3), static_cast<unsigned>(kColourRed));
  // Numbers 1 and 2 below the middles of the pins, at pixels x -72 and 72.
  const int text_height = 8;
  for (const int x : {-72, 72}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(CountColour(x - 8, 1, x + 8, text_height + 1, kColourGreen), 0);
    EXPECT_GT(CountColour(x - 8, text_height + 2, x + 8, 2 * text_height + 1, kColourGreen), 0);
    EXPECT_EQ(CountColour(x - 8, 2 * text_height + 2, x + 8, 40, kColourGreen), 0);
  }
}

// The chip name takes the Device layer's colour and the part name the
// RefDes layer's, each drawn in the background colour while its layer is hidden.
TEST_F(ScreenLibItemTest, NamesInTheirLayersColours) {
  auto item = Item("PINNED");
  item->chip_name_orient = item->part_name_orient = 0;
  item->chip_name_x = 0, item->chip_name_y = 160;   // 40 pixels below the origin
  item->part_name_x = 0, item->part_name_y = -160;  // 40 pixels above
  Draw(*item, kScreenCopy, ScreenForeColour());
  EXPECT_GT(CountColour(-40, 30, 40, 50, kColourYellow), 0);
  EXPECT_GT(CountColour(-40, -50, 40, -30, kColourMagenta), 0);

  SetUp();
  LayerSetMode(layers_, kLayerRefDes, kLayerModeOff);
  Draw(*item, kScreenCopy, ScreenForeColour());
  EXPECT_GT(CountColour(-40, 30, 40, 50, kColourYellow), 0);
  EXPECT_EQ(CountColour(-40, -50, 40, -30, kColourMagenta), 0);
}

}  // namespace
