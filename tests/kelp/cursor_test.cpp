// The cursor on the headless screen: every shape pixel by pixel, XOR drawing
// that leaves no trace, the stack and its fatal errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "input_fixture.h"
#include "platform/graph_screen.h"

namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// Inclusive last column and row of the screen, so the screen is 640 by 480 pixels; the model clips
// to these limits and the cross-hair spans them end to end.
constexpr int kMaxX = 639, kMaxY = 479;

// Pixels that are not background (0) on the screen.
PixelSet InkedPixels() {
  // Scans the whole framebuffer, so any stray pixel outside the expected shape makes the set
  // comparison fail.
  const Framebuffer* fb = GraphScreen();
  PixelSet inked;
  for (int y = 0; y < fb->height; ++y)
    for (int x = 0; x < fb->width; ++x)
      if (fb->At(x, y) != 0) inked.insert({x, y});
  return inked;
}

// A model of XOR drawing: every line toggles its pixels.  Dotted lines are
// two pixels on, two off, counted from the line's first point.
struct XorModel {
  // Pixels toggled an odd number of times; a pixel drawn twice cancels out, as it does under XOR.
  PixelSet on;
  void Toggle(int x, int y) {
    // Off-screen points are dropped, so shapes near an edge are compared only on their visible
    // pixels.
    if (x < 0 || y < 0 || x > kMaxX || y > kMaxY) return;
    // erase returns 0 when the pixel was off, and then it is switched on instead.
    if (!on.erase({x, y})) on.insert({x, y});
  }
  // Horizontal or vertical line from (x1, y1) to (x2, y2).
  void Line(int x1, int y1, int x2, int y2, bool dotted) {
    // Only one of the two differences is non-zero for these lines, so steps is the length:
    // (195,100) to (205,100) gives 10 steps and 11 pixels.
    int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    // Each of sx and sy is -1, 0 or 1, so lines may run backwards, as in (250,60) to (50,60) with
    // sx = -1.
    int sx = (x2 > x1) - (x2 < x1), sy = (y2 > y1) - (y2 < y1);
    // With i % 4 < 2, steps 0 and 1 are on and steps 2 and 3 are off, so a dotted line's pattern
    // depends on which end it starts from.
    for (int i = 0; i <= steps; ++i)
      if (!dotted || i % 4 < 2) Toggle(x1 + i * sx, y1 + i * sy);
  }
  void CrossHair(int x, int y) {
    // The crossing pixel is on both lines. At (100,50), column 100 is an "on" step of the row (100
    // % 4 = 0) and row 50 is an "off" step of the column (50 % 4 = 2), so it is toggled once and
    // stays lit.
    Line(0, y, kMaxX, y, true);
    Line(x, 0, x, kMaxY, true);
  }
};

class CursorTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    // Blanks the screen after the input setup, because InkedPixels treats every non-zero pixel as
    // cursor ink.
    ScreenReset();
  }
  static void SetShape(CursorShape s) { CursorSetShape(&s); }
  // Only Kind is set here; each test fills in the fields its shape uses.
  static CursorShape Shape(int kind) {
    CursorShape s;
    s.Kind = static_cast<int16_t>(kind);
    return s;
  }
};

TEST_F(CursorTest, CrossHairIsTwoDottedLinesAcrossTheScreen) {
  CursorShow(100, 50);
  XorModel m;
  m.CrossHair(100, 50);
  EXPECT_EQ(InkedPixels(), m.on);
  // Column 0 is step 0 of the dotted row, so it is lit.
  EXPECT_EQ(GraphScreen()->At(0, 50), 15);  // drawn in white (colour 0, shade 0)
}

TEST_F(CursorTest, PlusSignIsThreeByThreeSolidLines) {
  SetShape(Shape(CursorPlus));
  CursorShow(200, 100);
  XorModel m;
  // At the centre (200,100), the middle row and middle column both toggle the pixel, so the 3x3
  // core is expected to be dark.
  for (int d = -1; d <= 1; ++d) {
    m.Line(195, 100 + d, 205, 100 + d, false);
    m.Line(200 + d, 95, 200 + d, 105, false);
  }
  EXPECT_EQ(InkedPixels(), m.on);
}

TEST_F(CursorTest, BoxIsTheCrossHairAndADottedRectangle) {
  CursorShape s = Shape(CursorBox);
  s.HalfWidth = 30;
  s.HalfHeight = 20;
  SetShape(s);
  CursorShow(300, 200);
  XorModel m;
  m.CrossHair(300, 200);
  m.Line(270, 180, 330, 180, true);
  m.Line(270, 220, 330, 220, true);
  // The side lines run from 181 to 219, so the corners belong only to the top and bottom lines and
  // are not toggled twice.
  m.Line(270, 181, 270, 219, true);
  m.Line(330, 181, 330, 219, true);
  EXPECT_EQ(InkedPixels(), m.on);
}

TEST_F(CursorTest, OrthogonalRubberLineFollowsTheLongerAxis) {
  struct Case {
    int x, y;
    int endX, endY;  // where the line from the anchor (100, 100) goes
  };
  // For (300,150), dx = 200 is larger than dy = 50, so the line is horizontal to (300,100). For
  // (130,300), dy = 200 wins, so it is vertical to (100,300).
  const Case cases[] = {{300, 150, 300, 100}, {130, 300, 100, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    ScreenReset();
    CursorShape s = Shape(CursorRubberLine);
    s.AnchorX = 100;
    s.AnchorY = 100;
    s.Orthogonal = 1;
    SetShape(s);
    CursorShow(c.x, c.y);
    XorModel m;
    m.CrossHair(c.x, c.y);
    m.Line(100, 100, c.endX, c.endY, true);
    EXPECT_EQ(InkedPixels(), m.on);
    // Showing an already visible cursor is fatal, so each case hides it before the next one shows
    // it.
    CursorHide();
  }
}

// A bent rubber line: the first leg from the anchor (100, 100) to a pixel
// short of the corner, the second leg being the cross-hair's own line.
TEST_F(CursorTest, BentRubberLineDrawsItsFirstLegUpToTheCorner) {
  struct Case {
    int16_t bend;
    int x, y;
    int endX, endY;  // the first leg's last pixel
  };
  // Moving right to x = 300, the horizontal leg stops at 299, one short of the cross-hair column.
  // Moving left to 60, it stops at 61. When x equals the anchor there is no first leg, marked by
  // -1.
  const Case cases[] = {
      {CursorBendHorizontalFirst, 300, 150, 299, 100}, {CursorBendVerticalFirst, 300, 150, 100, 149},
      {CursorBendHorizontalFirst, 60, 40, 61, 100},    {CursorBendVerticalFirst, 60, 40, 100, 41},
      {CursorBendHorizontalFirst, 100, 300, -1, -1},  // straight down: the cross-hair alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bend << " " << c.x << "," << c.y);
    ScreenReset();
    CursorShape s = Shape(CursorRubberLine);
    s.AnchorX = 100;
    s.AnchorY = 100;
    s.Orthogonal = 1;
    s.Bend = c.bend;
    SetShape(s);
    CursorShow(c.x, c.y);
    XorModel m;
    m.CrossHair(c.x, c.y);
    if (c.endX >= 0) m.Line(100, 100, c.endX, c.endY, true);
    EXPECT_EQ(InkedPixels(), m.on);
    CursorHide();
    // A second XOR pass over the same pixels must restore the blank screen.
    EXPECT_TRUE(InkedPixels().empty());
  }
}

TEST_F(CursorTest, FreeRubberLineReachesFromAnchorToCursor) {
  CursorShape s = Shape(CursorRubberLine);
  s.AnchorX = 100;
  s.AnchorY = 100;
  SetShape(s);
  CursorShow(400, 300);
  XorModel crossHair;
  crossHair.CrossHair(400, 300);
  PixelSet inked = InkedPixels();
  int onLine = 0;
  for (const Pixel& p : inked) {
    if (crossHair.on.count(p)) continue;
    // Every other pixel is on the line from (100, 100) to (400, 300).
    EXPECT_LE(std::abs((p.first - 100) * 200 - (p.second - 100) * 300), 300) << p.first << "," << p.second;
    ++onLine;
  }
  EXPECT_TRUE(inked.count({100, 100}));
  // Dotted at two on and two off, 300 steps give about 150 pixels. Some may coincide with the
  // cross-hair and are skipped above.
  EXPECT_GT(onLine, 140);  // half of a dotted line 300 steps long
}

TEST_F(CursorTest, RubberRectangleOutlinesAnchorToCursor) {
  CursorShape s = Shape(CursorRubberRect);
  s.AnchorX = 50;
  s.AnchorY = 60;
  SetShape(s);
  CursorShow(250, 160);
  XorModel m;
  m.CrossHair(250, 160);
  // Only the far sides are modelled: the sides through the cursor's row and column are the
  // cross-hair lines. Each far side is dotted from its end at the cursor.
  m.Line(250, 60, 50, 60, true);
  m.Line(50, 160, 50, 60, true);
  EXPECT_EQ(InkedPixels(), m.on);
}

TEST_F(CursorTest, ArrowIsTheCapturedImagePointingUpLeft) {
  SetShape(Shape(CursorArrow));
  CursorShow(0, 0);
  PixelSet atOrigin = InkedPixels();
  CursorHide();
  EXPECT_TRUE(InkedPixels().empty());
  CursorShow(100, 200);
  PixelSet shifted;
  // Comparing against the origin image moved by (100,200) checks that the arrow is drawn by pure
  // translation.
  for (const Pixel& p : atOrigin) shifted.insert({p.first + 100, p.second + 200});
  EXPECT_EQ(InkedPixels(), shifted);
  for (const Pixel& p : atOrigin) {
    EXPECT_LE(p.first, 24);
    EXPECT_LE(p.second, 24);
  }
  EXPECT_TRUE(atOrigin.count({0, 0}));    // the point
  EXPECT_TRUE(atOrigin.count({24, 24}));  // the end of the shaft
  EXPECT_FALSE(atOrigin.count({24, 0}));
  EXPECT_FALSE(atOrigin.count({0, 24}));
}

// A global, because a lambda without captures can reach no local.
std::vector<Pixel> userDrawCalls;

TEST_F(CursorTest, UserDrawnCursorIsDrawnByItsRoutine) {
  userDrawCalls.clear();
  CursorShape s = Shape(CursorUserDrawn);
  s.DrawProc = [](int x, int y) { userDrawCalls.push_back({x, y}); };
  SetShape(s);
  CursorShow(10, 20);
  CursorMove(30, 40);
  CursorHide();
  // Each position is drawn twice: once to show the cursor and once more to erase it, by move or by
  // hide.
  EXPECT_EQ(userDrawCalls, (std::vector<Pixel>{{10, 20}, {10, 20}, {30, 40}, {30, 40}}));
}

void PaintNoise() {
  for (int y = 0; y <= kMaxY; ++y)
    for (int x = 0; x <= kMaxX; ++x) bgi::putpixel(x, y, (x * 7 + y * 3 + x / 5) % 16);
}

TEST_F(CursorTest, EveryShapeDrawnTwiceLeavesTheScreenAsItWas) {
  PaintNoise();
  const std::vector<uint8_t> before = GraphScreen()->pixels;
  for (int kind = CursorCrossHair; kind <= CursorUserDrawn; ++kind) {
    SCOPED_TRACE(kind);
    CursorShape s = Shape(kind);
    s.HalfWidth = 40;
    s.HalfHeight = 25;
    s.AnchorX = 10;
    s.AnchorY = 400;
    s.DrawProc = [](int x, int y) {
      bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::THICK_WIDTH);
      bgi::line(x - 20, y, x + 20, y);
    };
    SetShape(s);
    int colour = GetColor();
    int viewports = ViewportDepth();
    CursorShow(5, 7);
    // Without a visible change, the equality check after hiding would prove nothing.
    EXPECT_NE(GraphScreen()->pixels, before);
    CursorMove(600, 470);
    CursorMove(320, 240);
    CursorHide();
    EXPECT_EQ(GraphScreen()->pixels, before);
    // Drawing the cursor, including the user routine that sets a thick line, must not leave
    // colour, viewport depth or line style changed.
    EXPECT_EQ(GetColor(), colour);
    EXPECT_EQ(ViewportDepth(), viewports);
    bgi::linesettingstype ls;
    bgi::getlinesettings(&ls);
    EXPECT_EQ(ls.linestyle, bgi::SOLID_LINE);
  }
}

TEST_F(CursorTest, SetShapeIgnoresNullAndUnknownKinds) {
  SetShape(Shape(CursorPlus));
  CursorSetShape(nullptr);
  // 7 and -1 lie outside the kinds the loop above covers, and they are ignored like null.
  SetShape(Shape(7));
  SetShape(Shape(-1));
  EXPECT_EQ(CursorGetShape()->Kind, CursorPlus);
}

TEST_F(CursorTest, PopShowsTheCursorThatWasVisibleAtPush) {
  // CursorX and CursorY are set to match CursorShow, because pop restores them and shows the
  // cursor there.
  CursorX = 50;
  CursorY = 60;
  CursorShow(50, 60);
  CursorPush();
  EXPECT_FALSE(CursorIsVisible());
  EXPECT_TRUE(InkedPixels().empty());
  SetShape(Shape(CursorPlus));
  CursorX = 200;
  CursorY = 200;
  CursorShow(200, 200);
  // The pushed state is the one pop brings back, so the cursor is hidden before the pop shows
  // entry 0's cross-hair.
  CursorHide();
  CursorPop();
  EXPECT_TRUE(CursorIsVisible());
  EXPECT_EQ(CursorX, 50);
  EXPECT_EQ(CursorY, 60);
  XorModel m;
  m.CrossHair(50, 60);  // entry 0's shape again
  EXPECT_EQ(InkedPixels(), m.on);
  EXPECT_EQ(CursorGetShape()->Kind, CursorCrossHair);
}

TEST_F(CursorTest, PushAndPopKeepARubberBandAnchored) {
  CursorShape s = Shape(CursorRubberLine);
  s.AnchorX = 10;
  s.AnchorY = 20;
  SetShape(s);
  CursorX = 300;
  CursorY = 200;
  CursorPush();
  CursorX = 5;
  // Changing CursorX between push and pop must not survive the pop.
  CursorPop();
  EXPECT_EQ(CursorGetShape()->AnchorX, 10);
  EXPECT_EQ(CursorGetShape()->AnchorY, 20);
  EXPECT_EQ(CursorX, 300);
}

TEST_F(CursorTest, EighteenPushesAreAllowed) {
  for (int i = 0; i < kCursorMaxPushes; ++i) CursorPush();
  // kCursorMaxPushes is 18, and all 18 pushes fit.
  EXPECT_EQ(CursorDepth(), 18);
  for (int i = 0; i < kCursorMaxPushes; ++i) CursorPop();
  EXPECT_EQ(CursorDepth(), 0);
}

using CursorDeathTest = CursorTest;

TEST_F(CursorDeathTest, MisuseIsFatal) {
  struct Case {
    void (*misuse)();
    const char* message;
  };
  const Case cases[] = {
      {[] {
         // The <= gives 19 pushes, one more than the stack holds.
         for (int i = 0; i <= kCursorMaxPushes; ++i) CursorPush();
       },
       "KELP_LIB: Cursor stack overflow\n"},
      {[] { CursorPop(); }, "KELP_LIB: Cursor stack underflow\n"},
      {[] {
         CursorShow(1, 1);
         CursorShow(1, 1);
       },
       "KELP_LIB: Cursor is already visible.\n"},
      {[] { CursorHide(); }, "KELP_LIB: Cursor is already invisible.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The death test runs each misuse in a child process, which must exit with code 5 and print
    // text matching the message pattern on standard error.
    EXPECT_EXIT(c.misuse(), ::testing::ExitedWithCode(5), c.message);
  }
}

}  // namespace
