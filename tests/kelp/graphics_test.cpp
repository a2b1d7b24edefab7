// The toolkit's graphics device on the headless screen.
#include "kelp/graphics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "kelp/events.h"
#include "platform/clock.h"
#include "platform/graph_screen.h"
#include "platform/trace.h"

namespace {

using namespace bgi;

class KelpGraphics : public ::testing::Test {
 protected:
  void SetUp() override { setenv("KELP_DISPLAY", "headless", 1); }
  // Driver choice, 256-colour allowance and TextAlwaysShown are shared globals; resetting them
  // here keeps one test's setup out of the next.
  void TearDown() override {
    if (GraphDevice().GraphIsOpen) KelpSuspend();
    GraphSetDriver(GraphDriverDetect);
    ColorSetAllow256(false);
    GraphDevice().TextAlwaysShown = false;
  }
  static void OpenWith(int driver) {
    GraphSetDriver(driver);
    KelpResume();
  }
  // Returns a copy by value, so later drawing cannot change a snapshot taken before it.
  static std::vector<uint8_t> Pixels() { return GraphScreen()->pixels; }
};

TEST_F(KelpGraphics, ResumeOpensTheChosenDeviceAndSuspendClosesIt) {
  OpenWith(VGA);
  EXPECT_TRUE(GraphDevice().GraphIsOpen);
  EXPECT_EQ(ScreenMaxX, 639);
  EXPECT_EQ(ScreenMaxY, 479);
  EXPECT_EQ(GraphDevice().ColorCount, 16);
  EXPECT_EQ(GraphDevice().MaxColor, 15);
  // A second resume while open leaves the device open instead of reopening it.
  KelpResume();  // idempotent while open
  EXPECT_TRUE(GraphDevice().GraphIsOpen);
  KelpSuspend();
  EXPECT_FALSE(GraphDevice().GraphIsOpen);
  EXPECT_EQ(GraphScreen(), nullptr);
}

TEST_F(KelpGraphics, UserDriverOnlyWhenGraphDriverSaysSo) {
  // Parses "ZANVGA256.4" into name ZANVGA256 and mode 4, and already selects the user driver as
  // the choice.
  GraphSetUserDriver("ZANVGA256.4");
  EXPECT_STREQ(GraphDevice().UserDriverName, "ZANVGA256");
  EXPECT_EQ(GraphDevice().UserDriverMode, 4);
  EXPECT_EQ(GraphDevice().GraphDriverChoice, GraphDriverUser);
  GraphSetDriver(GraphDriverUser);
  KelpResume();
  // ZANVGA256 in mode 4 opens at 1600 by 1200.
  EXPECT_EQ(ScreenMaxX, 1599);
  EXPECT_EQ(ScreenMaxY, 1199);
  EXPECT_EQ(GraphDevice().GraphDriverChoice, GraphDriverUser);  // kept for the next resume
  KelpSuspend();

  // "GraphDriver" left at 0 after "SVGANameMode": auto-detection, no user driver.
  GraphSetUserDriver("ZANVGA16.2");
  // Choosing detection after naming a user driver ignores that driver, so detection yields the 640
  // by 480 VGA screen.
  GraphSetDriver(GraphDriverDetect);
  KelpResume();
  EXPECT_EQ(ScreenMaxX, 639);
  EXPECT_EQ(ScreenMaxY, 479);
}

TEST_F(KelpGraphics, ColourTableOfEachDevice) {
  struct Case {
    int driver;
    const char* user;  // user driver, or null
    bool allow256;
    int white0, red1, magenta2, blue3;
  };
  // With 256 colours allowed, each logical colour owns four shade entries from 16 on: red (logical
  // 2) at shade 1 is 16 + 8 + 1 = 25; otherwise CGA and EGA64 give 1 for white and 0 for the rest,
  // and VGA ignores the shade.
  const Case cases[] = {
      {CGA, nullptr, false, 1, 0, 0, 0},
      {EGA64, nullptr, false, 1, 0, 0, 0},
      {VGA, nullptr, false, 15, 4, 5, 0},
      {GraphDriverUser, "ZANVGA256.0", false, 15, 4, 5, 0},
      {GraphDriverUser, "ZANVGA256.0", true, 16, 16 + 2 * 4 + 1, 16 + 7 * 4 + 2, 16 + 4 * 4 + 3},
  };
  for (const Case& c : cases) {
    if (c.user) GraphSetUserDriver(c.user);
    ColorSetAllow256(c.allow256);
    OpenWith(c.driver);
    EXPECT_EQ(ColorLookup(ColorWhite, 0), c.white0) << c.driver << " " << c.allow256;
    EXPECT_EQ(ColorLookup(ColorRed, 1), c.red1) << c.driver << " " << c.allow256;
    EXPECT_EQ(ColorLookup(ColorMagenta, 2), c.magenta2) << c.driver << " " << c.allow256;
    EXPECT_EQ(ColorLookup(ColorBlue, 3), c.blue3) << c.driver << " " << c.allow256;
    // Shades outside 0..3 fall back to shade 0.
    EXPECT_EQ(ColorLookup(ColorBlue, 7), ColorLookup(ColorBlue, 0));  // other shades count as 0
    KelpSuspend();
  }
}

TEST_F(KelpGraphics, PaletteOfTheTwoHundredFiftySixColourLayout) {
  GraphSetUserDriver("ZANVGA256.0");
  ColorSetAllow256(true);
  OpenWith(GraphDriverUser);
  const Framebuffer* fb = GraphScreen();
  // Yellow (logical 5) starts at entry 16 + 5 * 4: full, 3/4, 1/2, 1/4.
  const int expected[4] = {63, 47, 31, 15};
  for (int shade = 0; shade < 4; ++shade) {
    const PaletteEntry& p = fb->palette[16 + 5 * 4 + shade];
    EXPECT_EQ(p.red, expected[shade]);
    EXPECT_EQ(p.green, expected[shade]);
    EXPECT_EQ(p.blue, 0);
  }
  // Entries past the 32 shade entries sum to 189, which on a 0..63 scale means all three
  // components are 63.
  for (int i = 48; i < 256; ++i) EXPECT_EQ(fb->palette[i].red + fb->palette[i].green + fb->palette[i].blue, 189) << i;
  KelpSuspend();

  ColorSetAllow256(false);  // 256 colours used as 16: entries 16..255 white
  OpenWith(GraphDriverUser);
  for (int i = 16; i < 256; ++i) EXPECT_EQ(GraphScreen()->palette[i].blue, 63) << i;
}

TEST_F(KelpGraphics, SetColorWrapsColoursBeyondTheDevice) {
  OpenWith(VGA);
  // Colours 0..15 stay as given; larger ones are folded onto the device's 16 colours as listed.
  const int cases[][2] = {{3, 3}, {15, 15}, {16, 2}, {20, 6}, {30, 1}};
  for (const auto& c : cases) {
    SetColor(c[0]);
    EXPECT_EQ(GetColor(), c[1]) << "SetColor(" << c[0] << ")";
  }
  // ColorSet returns the device colour it chose and also makes the fill solid in that colour.
  EXPECT_EQ(ColorSet(ColorGreen, 2), 2);
  EXPECT_EQ(GetColor(), 2);
  fillsettingstype fill;
  getfillsettings(&fill);
  EXPECT_EQ(fill.pattern, SOLID_FILL);
  EXPECT_EQ(fill.color, 2);
}

TEST_F(KelpGraphics, StacksPutStateBack) {
  OpenWith(VGA);
  settextstyle(DEFAULT_FONT, VERT_DIR, 3);
  settextjustify(CENTER_TEXT, TOP_TEXT);
  TextSettingsPush();
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  settextjustify(LEFT_TEXT, BOTTOM_TEXT);
  TextSettingsPop();
  textsettingstype t;
  gettextsettings(&t);
  EXPECT_EQ(t.direction, VERT_DIR);
  EXPECT_EQ(t.charsize, 3);
  EXPECT_EQ(t.horiz, CENTER_TEXT);
  EXPECT_EQ(t.vert, TOP_TEXT);

  ViewportSet(10, 20, 110, 220);
  ViewportPush();
  ViewportSet(0, 0, 50, 40);
  // The viewport is 50 wide, so its centre lies 25 from its left edge.
  EXPECT_EQ(ViewMapping().ViewCentreX, 25);
  ViewportPop();
  viewporttype v;
  getviewsettings(&v);
  EXPECT_EQ(v.left, 10);
  EXPECT_EQ(v.bottom, 220);
  EXPECT_EQ(v.clip, 1);
  // After the pop the viewport is 10..110 by 20..220 again: its centre is (50, 100) inside it.
  EXPECT_EQ(ViewMapping().ViewCentreX, 50);
  EXPECT_EQ(ViewMapping().ViewCentreY, 100);
  EXPECT_EQ(ViewMapping().ViewLeft, 10);
  EXPECT_EQ(ViewMapping().ViewTop, 20);
  EXPECT_EQ(ViewportDepth(), 0);
  EXPECT_EQ(TextSettingsDepth(), 0);

  // Resets to the full screen with clipping off.
  ScreenReset();
  getviewsettings(&v);
  EXPECT_EQ(v.right, 639);
  EXPECT_EQ(v.clip, 0);
}

TEST_F(KelpGraphics, ViewUnitsMapByShifts) {
  OpenWith(VGA);
  ViewportSet(100, 50, 300, 250);  // centre (100, 100) inside, corner (100, 50)
  struct Case {
    int zoom, pan, v, screen_x, back;
  };
  // Screen x is viewport left + centre + (v - pan) shifted left by zoom (right when negative).
  // With zoom -2 and pan 40: -3 - 40 = -43, shifted right by 2 gives -11, so x = 189; back: (189 -
  // 200) << 2 = -44, plus 40 = -4. With zoom 1 and pan -5: (7 + 5) << 1 = 24, so x = 224.
  const Case cases[] = {
      {0, 0, 10, 210, 10},     {2, 0, 10, 240, 10},     {-1, 0, 10, 205, 10},
      {-2, 40, -3, 100 + 100 + ((-43) >> 2), -4},  // arithmetic shift rounds down; the way back loses the rest
      {1, -5, 7, 100 + 100 + 24, 7},
  };
  for (const Case& c : cases) {
    ViewSetZoom(c.zoom);
    ViewSetPan(c.pan, 0);
    EXPECT_EQ(ViewToScreenX(c.v), c.screen_x) << "zoom " << c.zoom;
    EXPECT_EQ(ScreenToViewX(c.screen_x), c.back) << "zoom " << c.zoom;
  }
  ViewSetZoom(0);
  ViewSetPan(0, 0);
  // The viewport top 50 plus the centre 100 gives 150.
  EXPECT_EQ(ViewToScreenY(0), 150);
  EXPECT_EQ(ScreenToViewY(150), 0);
}

TEST_F(KelpGraphics, ViewDrawingIsViewportRelative) {
  OpenWith(VGA);
  ViewportSet(100, 50, 300, 250);
  ViewSetZoom(1);
  ViewSetPan(0, 0);
  SetColor(14);
  ViewMoveTo(0, 0);
  // Pixel reads are relative to the viewport, so (100, 100) is its centre; at zoom 1, 5 view units
  // span 10 pixels.
  ViewLineTo(5, 0);  // 10 pixels right of the centre
  EXPECT_EQ(getpixel(100, 100), 14u);
  EXPECT_EQ(getpixel(110, 100), 14u);
  EXPECT_EQ(getpixel(111, 100), 0u);
  int points[] = {0, 0, 5, 5};
  ViewPolygon(2, points, false);
  // ViewPolygon overwrites the caller's array with the mapped coordinates.
  EXPECT_EQ(points[2], 110);  // mapped in place
  EXPECT_EQ(points[3], 110);
}

TEST_F(KelpGraphics, ViewArcMirrorsTheAngles) {
  OpenWith(VGA);
  ViewportSet(0, 0, 200, 200);
  ViewSetZoom(0);
  ViewSetPan(0, 0);
  SetColor(10);
  // The 200-square viewport centres the radius-30 arc at (100, 100), so the 60..140 window holds
  // all of it.
  ViewArc(0, 0, 0, 90, 30);  // towards larger view y: the lower right quarter on the screen
  int below = 0, above = 0;
  for (int y = 60; y <= 140; ++y)
    for (int x = 60; x <= 140; ++x)
      if (getpixel(x, y) == 10) (y >= 100 && x >= 100 ? below : above)++;
  EXPECT_GT(below, 30);
  EXPECT_EQ(above, 0);
}

TEST_F(KelpGraphics, TextTooSmallAtThisZoomIsNotDrawn) {
  OpenWith(VGA);
  ViewportSet(0, 0, 200, 200);
  ViewSetPan(0, 0);
  struct Case {
    int zoom, size;
    bool always;
    bool visible;
    int charsize;
  };
  // ViewTextSize is size plus zoom; the zoom -1, size 1 case sums to 0 and draws only when
  // TextAlwaysShown is set, while charsize is what the device receives.
  const Case cases[] = {
      {-1, 1, false, false, 1}, {-1, 1, true, true, 1}, {0, 1, false, true, 1},
      {1, 1, false, true, 2},   {2, 3, false, true, 16},
  };
  for (const Case& c : cases) {
    cleardevice();
    GraphDevice().TextAlwaysShown = c.always;
    ViewSetZoom(c.zoom);
    ViewSetTextStyle(0, HORIZ_DIR, c.size);
    EXPECT_EQ(ViewMapping().ViewTextSize, c.size + c.zoom);
    EXPECT_EQ(ViewTextVisible(), c.visible);
    textsettingstype t;
    gettextsettings(&t);
    EXPECT_EQ(t.charsize, c.charsize);
    SetColor(15);
    ViewText(-20, -20, "H");
    bool ink = false;
    for (uint8_t p : GraphScreen()->pixels) ink |= p != 0;
    EXPECT_EQ(ink, c.visible) << "zoom " << c.zoom << " size " << c.size;
  }
}

TEST_F(KelpGraphics, XorBarAndArrowUndoThemselves) {
  OpenWith(VGA);
  ColorSet(ColorCyan, 0);
  bar(0, 0, 100, 100);
  linesettingstype before_line;
  setlinestyle(DOTTED_LINE, 0, THICK_WIDTH);
  getlinesettings(&before_line);
  const std::vector<uint8_t> before = Pixels();
  ColorSet(ColorRed, 0);
  XorBar(10, 10, 60, 30);
  // The background is device colour 11 and red shade 0 is 12; one XOR gives 11 ^ 12 = 7, and a
  // second XOR brings back 11.
  EXPECT_EQ(getpixel(10, 10), 11u ^ 12u);
  EXPECT_EQ(getpixel(60, 30), 11u ^ 12u);
  EXPECT_EQ(getpixel(61, 30), 11u);
  XorBar(10, 10, 60, 30);
  // The dotted thick line style set before is restored too, so the XOR drawing leaves no style
  // change behind.
  EXPECT_EQ(Pixels(), before);
  linesettingstype after_line;
  getlinesettings(&after_line);
  EXPECT_EQ(after_line.linestyle, DOTTED_LINE);
  EXPECT_EQ(after_line.thickness, THICK_WIDTH);

  // The arrow also XORs in colour 15, so drawing it twice leaves the screen unchanged.
  ArrowPut(40, 40);
  EXPECT_EQ(getpixel(40, 40), 11u ^ 15u);  // the point
  EXPECT_EQ(getpixel(64, 64), 11u ^ 15u);  // the tail's end
  EXPECT_EQ(getpixel(48, 55), 11u ^ 15u);  // the head
  EXPECT_EQ(getpixel(64, 40), 11u);
  ArrowPut(40, 40);
  EXPECT_EQ(Pixels(), before);
}

TEST_F(KelpGraphics, TextShadowedDrawsTheShadowFirst) {
  OpenWith(VGA);
  ColorSet(ColorWhite, 1);
  bar(0, 0, 50, 50);
  TextShadowed(10, 10, 14, "I");
  // "I": row 0 ink in glyph columns 1..4, row 2 in columns 2..3.  The text
  // is at (10, 10), its shadow two pixels down and right.
  EXPECT_EQ(getpixel(11, 10), 14u);  // text row 0
  // The shadow is offset by (2, 2): its row 0, column 4 lands at x = 10 + 2 + 4 = 16, y = 12.
  EXPECT_EQ(getpixel(16, 12), 0u);   // shadow row 0, column 4
  EXPECT_EQ(getpixel(13, 12), 14u);  // text row 2 drawn over shadow row 0
  // The background is white at shade 1, which is device colour 7 on VGA.
  EXPECT_EQ(getpixel(17, 12), 7u);   // untouched background
}

TEST_F(KelpGraphics, StdoutIsHiddenWhileGraphicsIsOpen) {
  struct stat null_stat {}, out_stat {}, before {};
  ASSERT_EQ(stat("/dev/null", &null_stat), 0);
  ASSERT_EQ(fstat(1, &before), 0);
  OpenWith(VGA);
  ASSERT_EQ(fstat(1, &out_stat), 0);
  // While graphics is open, descriptor 1 points at /dev/null; the suspend puts the original file
  // back.
  EXPECT_EQ(out_stat.st_rdev, null_stat.st_rdev);
  EXPECT_EQ(out_stat.st_ino, null_stat.st_ino);
  KelpSuspend();
  ASSERT_EQ(fstat(1, &out_stat), 0);
  EXPECT_EQ(out_stat.st_ino, before.st_ino);
  EXPECT_EQ(out_stat.st_dev, before.st_dev);
}

TEST_F(KelpGraphics, BeepTakesItsTimeAndLeavesATraceLine) {
  const std::string trace = ::testing::TempDir() + "kelp_beep_trace.txt";
  std::remove(trace.c_str());
  TraceSetFile(trace);
  OpenWith(VGA);
  const uint64_t before = ClockMillis();
  Beep(440, 250);
  // Beep waits on the clock the test reads, which advances by exactly the beep's 250 ms.
  EXPECT_EQ(ClockMillis(), before + 250);
  TraceSetFile("");
  std::ifstream in(trace);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "beep 440 250");
  std::remove(trace.c_str());
}

TEST_F(KelpGraphics, SuspendRemembersTheInputDevicesAndResumeRestoresThem) {
  OpenWith(VGA);
  InputSetDevices(InputKeyboard);
  KelpSuspend();
  // While suspended, no input devices are active; the resume re-enables those in use before the
  // suspend.
  EXPECT_EQ(InputGetDevices(), 0);
  KelpResume();
  EXPECT_EQ(InputGetDevices(), InputKeyboard);
  InputSetDevices(0);
}

// Filled in by the restore callback so the test can check it ran exactly once, while the screen
// was still open.
int restores_seen = 0;
bool screen_open_at_restore = false;
void CountRestore() {
  ++restores_seen;
  screen_open_at_restore = GraphScreen() != nullptr;
}

TEST_F(KelpGraphics, SuspendRestoresSavedImagesBeforeClosingTheScreen) {
  OpenWith(VGA);
  KelpSetImageRestoreAll(CountRestore);
  KelpSuspend();
  KelpSetImageRestoreAll(nullptr);
  EXPECT_EQ(restores_seen, 1);
  EXPECT_TRUE(screen_open_at_restore);
}

}  // namespace
