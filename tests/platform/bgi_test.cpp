// The graphics device through its BGI operations, on the headless display.
#include "platform/bgi.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_services.h"
#include "platform/graph_screen.h"
#include "tests/platform/raster_picture.h"

namespace {

using namespace bgi;

// Every test here runs on the headless display and ends with closegraph in TearDown, which also
// runs after an assertion has returned from the test early.
class Bgi : public ::testing::Test {
 protected:
  void SetUp() override {
    // Overwriting (flag 1) replaces whatever a previous test left in KELP_DISPLAY; as the display
    // tests show, headless also makes the clock virtual.
    setenv("KELP_DISPLAY", "headless", 1);
  }
  void TearDown() override { closegraph(); }

  // initgraph takes driver and mode by pointer and may write them back, so the by-value parameters
  // are what it changes. A failed ASSERT here returns only from Open, not from the calling test.
  void Open(int driver, int mode) {
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
  }

  // The pixels of an absolute rectangle as a picture.
  std::vector<std::string> Area(int left, int top, int right, int bottom) {
    // Both corners are inclusive, so Area(8, 20, 17, 24) gives 5 rows of 10 characters. Colour 0
    // prints '.', any other colour prints the hex digit of its low four bits: 12 prints 'C', and
    // 17 would print '1'.
    std::vector<std::string> rows;
    const Framebuffer* fb = GraphScreen();
    for (int y = top; y <= bottom; ++y) {
      std::string row;
      for (int x = left; x <= right; ++x) {
        const int c = fb->At(x, y);
        row += c == 0 ? '.' : "0123456789ABCDEF"[c & 15];
      }
      rows.push_back(row);
    }
    return rows;
  }
};

// getmaxx and getmaxy are the last pixel indices (639 means 640 columns) and getmaxcolor the
// highest colour index (3 on EGA64 means four colours).
TEST_F(Bgi, EveryDeviceOfTheTableOpensWithItsScreen) {
  struct Case {
    int driver, mode, maxx, maxy, maxcolor;
  };
  const Case cases[] = {
      {CGA, CGAHI, 639, 199, 1},        {EGA, EGAHI, 639, 349, 15},        {EGA64, EGA64HI, 639, 349, 3},
      {EGAMONO, EGAMONOHI, 639, 349, 1}, {HERCMONO, HERCMONOHI, 719, 347, 1}, {ATT400, ATT400HI, 639, 399, 1},
      {VGA, VGAHI, 639, 479, 15},
  };
  for (const Case& c : cases) {
    int driver = c.driver, mode = c.mode;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk) << "driver " << c.driver;
    EXPECT_EQ(getmaxx(), c.maxx) << "driver " << c.driver;
    EXPECT_EQ(getmaxy(), c.maxy) << "driver " << c.driver;
    EXPECT_EQ(getmaxcolor(), c.maxcolor) << "driver " << c.driver;
    // Each case opens a new device, so the previous one is closed first.
    closegraph();
  }
}

// A size set with setscreensize before initgraph replaces the mode's resolution while the driver
// keeps its colours: 1280x1024 on VGAHI gives 1279, 1023 and 15. A size of 0, one wider than
// kScreenSizeMax or lower than kScreenSizeMin falls back to the mode's own 640x480; the limits
// themselves are accepted.
TEST_F(Bgi, AScreenSizeAskedForReplacesTheModesAndKeepsItsColours) {
  struct Case {
    int driver, mode, width, height, maxx, maxy, maxcolor;
  };
  const Case cases[] = {
      {VGA, VGAHI, 1280, 1024, 1279, 1023, 15},
      {EGAMONO, EGAMONOHI, 800, 600, 799, 599, 1},
      {VGA, VGAHI, 0, 0, 639, 479, 15},                        // none asked for
      {VGA, VGAHI, kScreenSizeMax + 1, 600, 639, 479, 15},     // too wide: the mode's
      {VGA, VGAHI, 800, kScreenSizeMin - 1, 639, 479, 15},     // too low: the mode's
      {VGA, VGAHI, kScreenSizeMax, kScreenSizeMin, kScreenSizeMax - 1, kScreenSizeMin - 1, 15},
  };
  for (const Case& c : cases) {
    setscreensize(c.width, c.height);
    int driver = c.driver, mode = c.mode;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk) << c.width << "x" << c.height;
    EXPECT_EQ(getmaxx(), c.maxx) << c.width << "x" << c.height;
    EXPECT_EQ(getmaxy(), c.maxy) << c.width << "x" << c.height;
    EXPECT_EQ(getmaxcolor(), c.maxcolor) << c.width << "x" << c.height;
    // Drawing reaches the far corner of the larger screen.
    setcolor(getmaxcolor());
    // Writing and reading back the far corner proves the framebuffer really has the asked size,
    // not only that getmaxx and getmaxy report it.
    putpixel(getmaxx(), getmaxy(), 1);
    EXPECT_EQ(getpixel(getmaxx(), getmaxy()), 1u);
    closegraph();
  }
  // Zero asks for no size, as the 0x0 case shows, so later tests get the modes' own sizes again.
  setscreensize(0, 0);
}

// DETECT on the headless display writes VGA and VGAHI back through the pointers.
TEST_F(Bgi, DetectionPicksVgaAndUnknownDevicesFail) {
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(driver, VGA);
  EXPECT_EQ(mode, VGAHI);
  closegraph();

  struct Case {
    int driver, mode, result;
  };
  // MCGA and PC3270 are refused as drivers and mode 7 as a VGA mode; each failure leaves no screen
  // behind.
  const Case failures[] = {{MCGA, 0, grInvalidDriver}, {PC3270, 0, grInvalidDriver}, {VGA, 7, grInvalidMode}};
  for (const Case& c : failures) {
    int d = c.driver, m = c.mode;
    initgraph(&d, &m, "");
    EXPECT_EQ(graphresult(), c.result) << "driver " << c.driver;
    EXPECT_EQ(GraphScreen(), nullptr);
  }
}

// Detect callbacks for installuserdriver: the value returned is the mode the user driver takes,
// and -1 declines.
int DetectMode4() { return 4; }
int DetectMode0() { return 0; }
int DetectMode9() { return 9; }
int Decline() { return -1; }

// ZANVGA256 in mode 4 gives 1600x1200 with 256 colours; "zanvga16" still matches its driver
// despite the case; mode 9 gives grInvalidMode; an unknown name gives grFileNotFound. After a
// failed initgraph the size and colour queries read 0.
TEST_F(Bgi, UserDriversGiveModernScreenSizes) {
  struct Case {
    const char* name;
    int (*detect)();
    int result, maxx, maxy, maxcolor;
  };
  const Case cases[] = {
      {"ZANVGA256", DetectMode4, grOk, 1599, 1199, 255},
      {"zanvga16", DetectMode0, grOk, 639, 479, 15},
      {"ZANVGA16", DetectMode9, grInvalidMode, 0, 0, 0},
      {"NOSUCH", DetectMode0, grFileNotFound, 0, 0, 0},
  };
  for (const Case& c : cases) {
    installuserdriver(c.name, c.detect);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), c.result) << c.name;
    EXPECT_EQ(getmaxx(), c.maxx) << c.name;
    EXPECT_EQ(getmaxy(), c.maxy) << c.name;
    EXPECT_EQ(getmaxcolor(), c.maxcolor) << c.name;
    closegraph();
    installuserdriver(c.name, Decline);  // leave detection to the built-in devices
  }
}

// The detect callback is a plain function pointer with no context, so the mode to return has to
// live in a global the loop can set.
int user_mode = 0;
int DetectUserMode() { return user_mode; }

// The modes the README lists for both user drivers.
TEST_F(Bgi, EveryUserDriverModeHasItsScreenSize) {
  const int sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
  for (const char* name : {"ZANVGA256", "ZANVGA16"}) {
    // sizes is indexed by the mode: mode 2 must give 1024x768, that is getmaxx 1023 and getmaxy
    // 767.
    for (user_mode = 0; user_mode < 5; ++user_mode) {
      installuserdriver(name, DetectUserMode);
      int driver = DETECT, mode = 0;
      initgraph(&driver, &mode, "");
      ASSERT_EQ(graphresult(), grOk) << name << " mode " << user_mode;
      EXPECT_EQ(getmaxx() + 1, sizes[user_mode][0]) << name << " mode " << user_mode;
      EXPECT_EQ(getmaxy() + 1, sizes[user_mode][1]) << name << " mode " << user_mode;
      // name[6] is the character after "ZANVGA": '2' for ZANVGA256, whose highest colour is 255,
      // otherwise 15.
      EXPECT_EQ(getmaxcolor(), name[6] == '2' ? 255 : 15) << name;
      closegraph();
    }
    installuserdriver(name, Decline);
  }
}

// With KELP_DISPLAY empty and DISPLAY, WAYLAND_DISPLAY and KELP_INPUT unset, detection finds
// nothing and even an explicit VGA cannot open. Setting KELP_INPUT alone brings detection back to
// VGA.
TEST_F(Bgi, NoDisplayMeansNoDevice) {
  setenv("KELP_DISPLAY", "", 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("KELP_INPUT");
  int driver = DETECT, mode = 0;
  detectgraph(&driver, &mode);
  EXPECT_EQ(driver, grNotDetected);
  driver = VGA;
  mode = VGAHI;
  initgraph(&driver, &mode, "");
  EXPECT_NE(graphresult(), grOk);
  setenv("KELP_INPUT", "script", 1);
  driver = DETECT;
  detectgraph(&driver, &mode);
  EXPECT_EQ(driver, VGA);  // an input script alone asks for the headless screen
  unsetenv("KELP_INPUT");
}

// Coordinates are relative to the viewport's corner (10, 20). The line at y 1 lands on screen row
// 21 and is cut to columns 10..15; bar covers x 14..50, y 22..23 and is cut to 14..15, drawn in
// the fill colour, which is still 15 ('F') because only the line colour was set; putpixel at x 6
// would be column 16, past the right edge.
TEST_F(Bgi, ViewportsOffsetAndClipDrawing) {
  Open(VGA, VGAHI);
  setviewport(10, 20, 15, 23, 1);
  setcolor(4);
  line(-3, 1, 30, 1);      // clipped at both sides
  bar(4, 2, 40, 3);        // clipped at the right and bottom
  putpixel(6, 0, 5);       // outside: nothing
  EXPECT_EQ(Area(8, 20, 17, 24), (std::vector<std::string>{
                                     "..........",
                                     "..444444..",
                                     "......FF..",
                                     "......FF..",
                                     "..........",
                                 }));
  setviewport(10, 20, 15, 23, 0);  // no clipping: the screen's edge only
  line(-3, 0, 30, 0);
  // Without clipping the line runs from 10-3 = 7 to 10+30 = 40, 34 pixels, with columns 6 and 41
  // left blank.
  EXPECT_EQ(Area(6, 20, 41, 20)[0], "." + std::string(34, '4') + ".");  // x 7..40
  viewporttype vp;
  getviewsettings(&vp);
  // Summing the five fields checks them all at once; clip reads 0 after the unclipped setviewport.
  EXPECT_EQ(vp.left + vp.top + vp.right + vp.bottom + vp.clip, 10 + 20 + 15 + 23 + 0);
  // The right edge 700 lies past getmaxx 639, so graphresult reports grError and the earlier
  // viewport stays.
  setviewport(5, 5, 700, 10, 1);  // off the screen: refused, viewport kept
  EXPECT_EQ(graphresult(), grError);
  getviewsettings(&vp);
  EXPECT_EQ(vp.right, 15);
}

// In XOR_PUT mode a second identical drawing restores every pixel, checked against a copy of the
// framebuffer over a filled background. The thick dotted line covers that path as well, and the
// style is reset to solid and normal before the next rectangle, so both passes draw the same
// shapes. The inequality after the first pass keeps the final equality from passing when nothing
// was drawn.
TEST_F(Bgi, XorLinesAndRectanglesUndoThemselves) {
  Open(VGA, VGAHI);
  setcolor(9);
  bar(0, 0, 30, 30);
  const std::vector<uint8_t> before = GraphScreen()->pixels;
  setwritemode(XOR_PUT);
  setcolor(6);
  for (int pass = 0; pass < 2; ++pass) {
    rectangle(2, 2, 20, 12);
    setlinestyle(DOTTED_LINE, 0, THICK_WIDTH);
    line(0, 0, 25, 17);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    if (pass == 0) {
      EXPECT_NE(GraphScreen()->pixels, before);
    }
  }
  EXPECT_EQ(GraphScreen()->pixels, before);
}

// lineto draws (1,1)..(4,1), linerel adds (4,2)..(4,3), moverel goes to (1,3) without drawing, and
// lineto to the current point plots only (1,3), so row 3 reads ".1..1.".
TEST_F(Bgi, CurrentPointFollowsLinetoAndLinerel) {
  Open(VGA, VGAHI);
  setcolor(1);
  moveto(1, 1);
  lineto(4, 1);
  linerel(0, 2);
  moverel(-3, 0);
  EXPECT_EQ(getx(), 1);
  EXPECT_EQ(gety(), 3);
  lineto(1, 3);
  EXPECT_EQ(Area(0, 0, 5, 4), (std::vector<std::string>{"......", ".1111.", "....1.", ".1..1.", "......"}));
}

TEST_F(Bgi, TextIsPlacedByItsJustification) {
  Open(VGA, VGAHI);
  setcolor(2);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
  // The default font at size 2 scales each 8x8 glyph to 16x16, so two characters are 32 wide and
  // 16 high.
  EXPECT_EQ(textwidth("AB"), 32);
  EXPECT_EQ(textheight("AB"), 16);
  struct Case {
    int direction, horiz, vert;
    int left, top;  // where the text's box must start for a reference point of (100, 100)
  };
  // The box's far edges are inclusive: horizontal centre/centre gives 100-16 = 84 and 100-8 = 92;
  // right/bottom gives 100-31 = 69 and 100-15 = 85. Vertical text is 16 wide and 32 high, so
  // left/bottom puts its top at 69.
  const Case cases[] = {
      {HORIZ_DIR, LEFT_TEXT, TOP_TEXT, 100, 100},       {HORIZ_DIR, CENTER_TEXT, CENTER_TEXT, 84, 92},
      {HORIZ_DIR, RIGHT_TEXT, BOTTOM_TEXT, 69, 85},    {VERT_DIR, LEFT_TEXT, BOTTOM_TEXT, 100, 69},
      {VERT_DIR, CENTER_TEXT, CENTER_TEXT, 92, 84},    {VERT_DIR, RIGHT_TEXT, TOP_TEXT, 85, 100},
  };
  for (const Case& c : cases) {
    // Each case clears the screen so the ink box below holds only this case's text.
    cleardevice();
    settextstyle(DEFAULT_FONT, c.direction, 2);
    settextjustify(c.horiz, c.vert);
    outtextxy(100, 100, "AB");
    const Framebuffer* fb = GraphScreen();
    // The bounding box of all lit pixels on the whole screen starts empty: minimum huge, maximum
    // -1.
    int minx = 1 << 30, miny = 1 << 30, maxx = -1, maxy = -1;
    for (int y = 0; y < fb->height; ++y)
      for (int x = 0; x < fb->width; ++x)
        if (fb->At(x, y)) {
          minx = std::min(minx, x), miny = std::min(miny, y);
          maxx = std::max(maxx, x), maxy = std::max(maxy, y);
        }
    // The ink of "AB" leaves the last glyph column and the bottom glyph row blank.
    const bool vertical = c.direction == VERT_DIR;
    EXPECT_EQ(minx, c.left) << c.direction << c.horiz << c.vert;
    // Horizontal ink spans 30 columns and 14 rows of the 32x16 box, e.g. x 84..113 and y 92..105
    // for centre/centre; vertical text is rotated, so its ink starts 2 rows down and spans 14
    // columns and 30 rows.
    EXPECT_EQ(miny, c.top + (vertical ? 2 : 0)) << c.direction << c.horiz << c.vert;
    EXPECT_EQ(maxx, c.left + (vertical ? 13 : 29)) << c.direction << c.horiz << c.vert;
    EXPECT_EQ(maxy, c.top + (vertical ? 31 : 13)) << c.direction << c.horiz << c.vert;
  }
}

TEST_F(Bgi, ImagesRoundTripThroughGetimageAndPutimage) {
  Open(VGA, VGAHI);
  setcolor(12);
  circle(20, 20, 10);
  setfillstyle(SOLID_FILL, 3);
  bar(15, 15, 25, 25);
  const unsigned size = imagesize(5, 5, 35, 35);
  // Four header bytes plus one byte per pixel: a 31x31 area takes 4 + 961 = 965.
  ASSERT_EQ(size, 4u + 31 * 31);
  std::vector<uint8_t> image(size);
  getimage(5, 5, 35, 35, image.data());
  const std::vector<std::string> original = Area(5, 5, 35, 35);
  putimage(100, 200, image.data(), COPY_PUT);
  EXPECT_EQ(Area(100, 200, 130, 230), original);
  putimage(100, 200, image.data(), XOR_PUT);
  // XOR_PUT of the same image over its copy clears every pixel to 0.
  EXPECT_EQ(Area(100, 200, 130, 230), std::vector<std::string>(31, std::string(31, '.')));
  // imagesize reports 0xFFFF once the true size passes 64K - 1 bytes; imagesize_bytes gives the
  // real 4 + 307200.
  EXPECT_EQ(imagesize(0, 0, 639, 479), 0xFFFFu);  // more than 64K - 1 bytes
  EXPECT_EQ(imagesize_bytes(0, 0, 639, 479), 4u + 640 * 480);
}

// GraphSnapshot returns false with a reason: before initgraph there is no screen; a missing
// directory fails on creation; /dev/full opens but refuses the writes, which gives the separate
// write message.
TEST_F(Bgi, SnapshotsThatCannotBeWrittenSaySo) {
  std::string error;
  EXPECT_FALSE(GraphSnapshot("/tmp/snapshot.png", &error));  // graphics closed
  EXPECT_EQ(error, "graphics is not open");
  Open(VGA, VGAHI);
  const struct {
    const char* path;
    const char* error;
  } cases[] = {
      {"/nonexistent-dir/shot.png", "cannot create /nonexistent-dir/shot.png"},
      {"/dev/full", "cannot write /dev/full"},  // the device is always full
  };
  for (const auto& c : cases) {
    error.clear();
    EXPECT_FALSE(GraphSnapshot(c.path, &error)) << c.path;
    EXPECT_EQ(error, c.error);
  }
}

// setrgbpalette stores the values as 6-bit DAC entries: 255 is kept as 63, while 32 and 1 stay as
// given.
TEST_F(Bgi, PaletteTakesSixBitDacValues) {
  Open(VGA, VGAHI);
  setrgbpalette(5, 255, 32, 1);
  const PaletteEntry& p = GraphScreen()->palette[5];
  EXPECT_EQ(p.red, 63);
  EXPECT_EQ(p.green, 32);
  EXPECT_EQ(p.blue, 1);
  EXPECT_EQ(GraphScreen()->palette[15].red, 63);  // white by default
  // On a 16-colour device entries run 0..15, so 16 sets grError.
  setrgbpalette(16, 1, 1, 1);                     // a 16-colour device has no entry 16
  EXPECT_EQ(graphresult(), grError);
}

TEST_F(Bgi, AspectRatioAndCircles) {
  Open(VGA, VGAHI);
  int xasp = 0, yasp = 0;
  getaspectratio(&xasp, &yasp);
  EXPECT_EQ(xasp, yasp);  // square pixels
  closegraph();
  Open(CGA, CGAHI);
  getaspectratio(&xasp, &yasp);
  // On CGA the circle's vertical radius is 24 * 4167 / 10000, about 10, so (50,40) is on it and
  // (50,26) is not; with the ratio set to 1, the radius is 24 both ways and reaches (50,76).
  EXPECT_EQ(xasp, 4167);  // 640x200 shown on a 4:3 screen
  EXPECT_EQ(yasp, 10000);
  setcolor(1);
  circle(50, 50, 24);  // 24 across, 10 up and down
  EXPECT_EQ(getpixel(74, 50), 1u);
  EXPECT_EQ(getpixel(50, 40), 1u);
  EXPECT_EQ(getpixel(50, 26), 0u);
  setaspectratio(xasp, xasp);
  circle(50, 100, 24);
  EXPECT_EQ(getpixel(50, 76), 1u);
}

// fillpoly outlines the polygon in the line colour 1 and fills its inside with the fill colour 2,
// so the corners (1,1) and (6,4) are '1' and columns 2..5 of rows 2..3 are '2'.
TEST_F(Bgi, FillpolyFillsAndOutlines) {
  Open(VGA, VGAHI);
  setcolor(1);
  setfillstyle(SOLID_FILL, 2);
  const int points[] = {1, 1, 6, 1, 6, 4, 1, 4};
  fillpoly(4, points);
  EXPECT_EQ(Area(0, 0, 7, 5), (std::vector<std::string>{"........", ".111111.", ".122221.", ".122221.", ".111111.",
                                                         "........"}));
}

// The headless display makes the clock virtual, so delay advances ClockMillis by exactly the
// milliseconds asked without sleeping.
TEST_F(Bgi, VirtualClockAdvancesWithoutWaiting) {
  ASSERT_TRUE(ClockIsVirtual());
  const uint64_t before = ClockMillis();
  delay(60000);
  EXPECT_EQ(ClockMillis(), before + 60000);
}

TEST_F(Bgi, StdoutGoesToNullWhileRedirected) {
  char path[] = "/tmp/bgi_stdout_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Flushing before the redirection keeps earlier output out of the temporary file.
  fflush(stdout);
  const int original = dup(1);
  dup2(fd, 1);
  printf("before ");
  // StdoutRedirectToNull returns the descriptor StdoutRestore takes back. For the file to read
  // "before after", the buffered text must be flushed at both switches, since stdout into a file
  // is fully buffered.
  const int saved = StdoutRedirectToNull();
  ASSERT_GE(saved, 0);
  printf("hidden ");
  StdoutRestore(saved);
  printf("after");
  fflush(stdout);
  dup2(original, 1);
  close(original);
  char buffer[64] = {};
  // pread reads from offset 0 whatever the descriptor's position after the writes; the buffer
  // leaves room for a terminating zero.
  const ssize_t n = pread(fd, buffer, sizeof buffer - 1, 0);
  close(fd);
  unlink(path);
  EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), "before after");
}

}  // namespace
