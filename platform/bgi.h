// The graphics device the toolkit and the editor's screen draw through: the
// BGI operations with BGI's names and documented behaviour, drawn by our own
// rasteriser into an indexed-colour framebuffer and shown by the display
// backend that KELP_DISPLAY chooses (display.h).
//
// Coordinates are viewport-relative unless a comment says otherwise.
#pragma once

#include <cstddef>

namespace bgi {

// Driver numbers.
enum GraphicsDriver : int {
  DETECT = 0,
  CGA = 1,
  MCGA = 2,
  EGA = 3,
  EGA64 = 4,
  EGAMONO = 5,
  IBM8514 = 6,
  HERCMONO = 7,
  ATT400 = 8,
  VGA = 9,
  PC3270 = 10,
};

// Modes named where the toolkit uses them.
enum GraphicsMode : int {
  CGAHI = 4,
  EGAHI = 1,
  EGA64HI = 1,
  EGAMONOHI = 0,
  HERCMONOHI = 0,
  ATT400HI = 5,
  VGAHI = 2,
};

// graphresult codes.
enum GraphicsResult : int {
  grOk = 0,
  grNoInitGraph = -1,
  grNotDetected = -2,
  grFileNotFound = -3,
  grInvalidDriver = -4,
  grNoLoadMem = -5,
  grInvalidMode = -10,
  grError = -11,
  grIOerror = -12,
};

enum LineStyle : int { SOLID_LINE = 0, DOTTED_LINE = 1, CENTER_LINE = 2, DASHED_LINE = 3, USERBIT_LINE = 4 };
// Thickness in pixels; these are the two widths BGI names, any width >= 1 is drawn.
enum LineWidth : int { NORM_WIDTH = 1, THICK_WIDTH = 3 };

// Write modes: setwritemode takes the first two (lines only); putimage all five.
enum PutOp : int { COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4 };

enum FillStyle : int {
  EMPTY_FILL = 0,
  SOLID_FILL = 1,
  LINE_FILL = 2,
  LTSLASH_FILL = 3,
  SLASH_FILL = 4,
  BKSLASH_FILL = 5,
  LTBKSLASH_FILL = 6,
  HATCH_FILL = 7,
  XHATCH_FILL = 8,
  INTERLEAVE_FILL = 9,
  WIDE_DOT_FILL = 10,
  CLOSE_DOT_FILL = 11,
  USER_FILL = 12,
};

enum TextFont : int { DEFAULT_FONT = 0 };
enum TextDirection : int { HORIZ_DIR = 0, VERT_DIR = 1 };
enum TextJustify : int { LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2, BOTTOM_TEXT = 0, TOP_TEXT = 2 };

struct viewporttype {
  int left, top, right, bottom;  // absolute screen pixels, inclusive
  int clip;                      // non-zero: drawing is clipped at the viewport
};

struct textsettingstype {
  int font, direction, charsize, horiz, vert;
};

struct linesettingstype {
  int linestyle;
  unsigned upattern;  // the pattern of USERBIT_LINE
  int thickness;
};

struct fillsettingstype {
  int pattern, color;
};

// Device set-up.  detectgraph reports VGA when a display backend is
// available, grNotDetected otherwise.
void detectgraph(int* driver, int* mode);
void initgraph(int* driver, int* mode, const char* path);
void closegraph();
// The result of the last operation that reports one; reading resets it to grOk.
int graphresult();
const char* grapherrormsg(int code);
// Registers a user driver by name ("ZANVGA256", "ZANVGA16"; case does not
// matter).  When autodetection runs, `detect` gives the mode to use, or a
// negative number to decline.  Returns the new driver number, or grError.
int installuserdriver(const char* name, int (*detect)());

// Our addition: the screen of the next initgraph is width x height pixels
// instead of its mode's (the driver's colours kept); 0, 0, or a size
// outside kScreenSizeMin..kScreenSizeMax on either side: the mode's.
constexpr int kScreenSizeMin = 200;
constexpr int kScreenSizeMax = 4096;
void setscreensize(int width, int height);
// Our addition: the open screen becomes width x height pixels (sizes as
// setscreensize takes them), cleared, with the drawing state reset and the
// palette kept; false when graphics is closed or the size is refused.
bool resizescreen(int width, int height);

int getmaxx();
int getmaxy();
int getmaxcolor();
void getaspectratio(int* xasp, int* yasp);
void setaspectratio(int xasp, int yasp);

void setviewport(int left, int top, int right, int bottom, int clip);
void getviewsettings(viewporttype* vp);
// Not in BGI: every drawing operation also stays within this rectangle of
// absolute screen pixels until the limit is cleared (the editor redraws
// only the spot an erase uncovered).
void setdrawlimit(int left, int top, int right, int bottom);
void cleardrawlimit();
void clearviewport();
void cleardevice();

void setcolor(int colour);
int getcolor();
void setbkcolor(int colour);
int getbkcolor();
// Sets palette entry `colour` from 6-bit DAC components; only the low six
// bits of each count, as in the DAC.
void setrgbpalette(int colour, int red, int green, int blue);

void setlinestyle(int style, unsigned pattern, int thickness);
void getlinesettings(linesettingstype* ls);
void setwritemode(int mode);
void setfillstyle(int pattern, int colour);
void setfillpattern(const char* pattern, int colour);
void getfillsettings(fillsettingstype* fs);

void putpixel(int x, int y, int colour);
unsigned getpixel(int x, int y);
void moveto(int x, int y);
void moverel(int dx, int dy);
int getx();
int gety();
void line(int x1, int y1, int x2, int y2);
void lineto(int x, int y);
void linerel(int dx, int dy);
void rectangle(int left, int top, int right, int bottom);
void bar(int left, int top, int right, int bottom);
void circle(int x, int y, int radius);
void arc(int x, int y, int start, int end, int radius);
void ellipse(int x, int y, int start, int end, int xradius, int yradius);
// `points` holds `count` (x, y) pairs.
void drawpoly(int count, const int* points);
void fillpoly(int count, const int* points);

// Every font number draws with the one 8x8 font; charsize 1..64 scales it.
void settextstyle(int font, int direction, int charsize);
void settextjustify(int horiz, int vert);
void gettextsettings(textsettingstype* ts);
// Text at (x, y) in the current colour.  Horizontal text: LEFT_TEXT puts
// its left edge at x, RIGHT_TEXT its right edge, CENTER_TEXT its middle;
// TOP_TEXT its top at y, BOTTOM_TEXT its bottom.  Upward text (VERT_DIR)
// lies on its side: the horizontal justification places its height across
// x, the vertical one its length along y (BOTTOM_TEXT: it starts at y and
// runs up).  With clipping on, a character that does not fit the viewport
// whole is left out.
void outtextxy(int x, int y, const char* text);
void outtext(const char* text);
int textwidth(const char* text);
int textheight(const char* text);

// Bytes getimage needs for the rectangle; 0xFFFF when that is 64K - 1 or
// more (getimage still takes such an image into a large enough buffer).
unsigned imagesize(int left, int top, int right, int bottom);
// The same count without the 16-bit limit.
size_t imagesize_bytes(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* bitmap);
// Puts an image from getimage; it is clipped at the screen's edges only.
void putimage(int left, int top, const void* bitmap, int op);

// Waits `ms` milliseconds; the window is kept alive meanwhile.  In headless
// mode the virtual clock advances instead.
void delay(unsigned ms);
// Starts a square wave of `frequency` hertz (window only); nosound stops it.
void sound(unsigned frequency);
void nosound();

}  // namespace bgi
