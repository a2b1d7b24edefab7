// Viewports, drawing state and the drawing operations of the graphics device.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/bgi_state.h"

namespace bgi {
namespace {

// Patterns of the predefined line styles, bit 15 first.
constexpr uint16_t kLinePatterns[] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};

// The predefined fill patterns LINE_FILL .. CLOSE_DOT_FILL, our own design.
constexpr FillPattern kFillPatterns[] = {
    {{0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}},  // LINE_FILL
    {{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},  // LTSLASH_FILL
    {{0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81}},  // SLASH_FILL
    {{0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81}},  // BKSLASH_FILL
    {{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},  // LTBKSLASH_FILL
    {{0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}},  // HATCH_FILL
    {{0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},  // XHATCH_FILL
    {{0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33}},  // INTERLEAVE_FILL
    {{0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00}},  // WIDE_DOT_FILL
    {{0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}},  // CLOSE_DOT_FILL
};

// Largest character size drawn; larger requests draw at this size.
constexpr int kMaxCharSize = 64;

// Drawing calls use this guard, so a call before initgraph draws nothing and leaves grNoInitGraph
// for graphresult.
bool Ready() {
  DeviceState& d = Device();
  if (!d.open) d.result = grNoInitGraph;
  return d.open;
}

// Colours wrap into 0..colours-1 in both directions, e.g. with 16 colours -1 gives 15 and 17 gives
// 1; with the device closed colours is 0, the divisor becomes 1 and every colour maps to 0.
uint8_t Colour(int c) {
  const int n = std::max(Device().colours, 1);
  if (c >= 0 && c < n) return static_cast<uint8_t>(c);  // the usual case, without dividing
  return static_cast<uint8_t>(((c % n) + n) % n);
}

// Viewport-relative to absolute.
int AbsX(int x) { return Device().viewport.left + x; }
// Coordinates of the drawing calls are relative to the viewport's top-left corner.
int AbsY(int y) { return Device().viewport.top + y; }

// Endpoints are taken from the viewport to absolute pixels and clipped by DrawClip, drawn with the
// current line pen.
void Line(int x1, int y1, int x2, int y2) {
  RasterLine(Device().fb, DrawClip(), AbsX(x1), AbsY(y1), AbsX(x2), AbsY(y2), CurrentLinePen());
}

}  // namespace

ClipRect DrawClip() {
  const DeviceState& d = Device();
  ClipRect clip = d.viewport.clip ? ClipRect{d.viewport.left, d.viewport.top, d.viewport.right, d.viewport.bottom}
                                  : ClipWhole(d.fb);
  // The drawing limit narrows the clip further, e.g. a viewport reaching x = 300 under a limit
  // ending at x = 200 clips at 200.
  if (d.limited) {
    clip.left = std::max(clip.left, d.limit.left), clip.top = std::max(clip.top, d.limit.top);
    clip.right = std::min(clip.right, d.limit.right), clip.bottom = std::min(clip.bottom, d.limit.bottom);
  }
  return clip;
}

LinePen CurrentLinePen() {
  const DeviceState& d = Device();
  LinePen pen;
  pen.colour = Colour(d.colour);
  // A user pattern is drawn from upattern; other styles index the table in order.
  pen.pattern = d.line.linestyle == USERBIT_LINE ? static_cast<uint16_t>(d.line.upattern)
                                                 : kLinePatterns[d.line.linestyle];
  pen.thickness = d.line.thickness;
  pen.op = d.write_mode == XOR_PUT ? RasterOp::kXor : RasterOp::kCopy;
  return pen;
}

FillPen CurrentFillPen() {
  const DeviceState& d = Device();
  FillPen pen;
  pen.colour = Colour(d.fill.color);
  pen.background = 0;
  // With no bit set in the pattern, nothing of the fill colour is drawn.
  if (d.fill.pattern == EMPTY_FILL)
    pen.pattern = FillPattern{{0, 0, 0, 0, 0, 0, 0, 0}};
  else if (d.fill.pattern == USER_FILL)
    pen.pattern = d.user_fill;
  else if (d.fill.pattern >= LINE_FILL && d.fill.pattern <= CLOSE_DOT_FILL)
    pen.pattern = kFillPatterns[d.fill.pattern - LINE_FILL];
  return pen;
}

void setviewport(int left, int top, int right, int bottom, int clip) {
  if (!Ready()) return;
  DeviceState& d = Device();
  // The viewport must lie wholly on the screen with left <= right and top <= bottom; otherwise the
  // old viewport is kept.
  if (left < 0 || top < 0 || right >= d.fb.width || bottom >= d.fb.height || left > right || top > bottom) {
    d.result = grError;
    return;
  }
  d.viewport = {left, top, right, bottom, clip};
  // The current point returns to the new viewport's top-left corner.
  d.cp_x = d.cp_y = 0;
}

void getviewsettings(viewporttype* vp) { *vp = Device().viewport; }

void setdrawlimit(int left, int top, int right, int bottom) {
  // The limit is in absolute pixels and is applied by DrawClip on top of the viewport.
  Device().limit = ClipRect{left, top, right, bottom};
  Device().limited = true;
}

// The old rectangle is kept but no longer applied.
void cleardrawlimit() { Device().limited = false; }

void clearviewport() {
  if (!Ready()) return;
  DeviceState& d = Device();
  FillPen pen;
  pen.colour = 0;
  // The viewport is filled with colour 0, clipped only by the screen, so a drawing limit does not
  // stop clearing.
  RasterBar(d.fb, ClipWhole(d.fb), d.viewport.left, d.viewport.top, d.viewport.right, d.viewport.bottom, pen);
  d.cp_x = d.cp_y = 0;
}

void cleardevice() {
  if (!Ready()) return;
  DeviceState& d = Device();
  // Every pixel becomes 0, which shows the colour setbkcolor put in palette entry 0; viewport and
  // drawing limit are ignored.
  std::fill(d.fb.pixels.begin(), d.fb.pixels.end(), 0);
  d.fb.Touch();
  d.cp_x = d.cp_y = 0;
}

// The colour is wrapped when set, so getcolor returns the wrapped value, e.g. 16 becomes 0 with 16
// colours.
void setcolor(int colour) { Device().colour = Colour(colour); }
int getcolor() { return Device().colour; }

void setlinestyle(int style, unsigned pattern, int thickness) {
  DeviceState& d = Device();
  if (style < SOLID_LINE || style > USERBIT_LINE || thickness < 1) {
    d.result = grError;
    return;
  }
  // Only the low 16 bits of the pattern are kept, and they are stored for every style though only
  // USERBIT_LINE draws with them.
  d.line = {style, pattern & 0xFFFF, thickness};
}

void getlinesettings(linesettingstype* ls) { *ls = Device().line; }

void setwritemode(int mode) {
  // Other modes are ignored without setting an error.
  if (mode == COPY_PUT || mode == XOR_PUT) Device().write_mode = mode;
}

void setfillstyle(int pattern, int colour) {
  DeviceState& d = Device();
  // USER_FILL is refused here; only setfillpattern selects it.
  if (pattern < EMPTY_FILL || pattern >= USER_FILL) {
    d.result = grError;
    return;
  }
  d.fill = {pattern, Colour(colour)};
}

void setfillpattern(const char* pattern, int colour) {
  DeviceState& d = Device();
  // Eight bytes are read from pattern, one row each.
  std::memcpy(d.user_fill.rows, pattern, 8);
  d.fill = {USER_FILL, Colour(colour)};
}

void getfillsettings(fillsettingstype* fs) { *fs = Device().fill; }

void putpixel(int x, int y, int colour) {
  if (!Ready()) return;
  RasterPixel(Device().fb, DrawClip(), AbsX(x), AbsY(y), Colour(colour), RasterOp::kCopy);
}

unsigned getpixel(int x, int y) {
  if (!Ready()) return 0;
  const Framebuffer& fb = Device().fb;
  // Reading is bounded by the framebuffer, not the viewport; a point off the screen reads as 0.
  return fb.Contains(AbsX(x), AbsY(y)) ? fb.At(AbsX(x), AbsY(y)) : 0;
}

// The current point can be moved while graphics is closed.
void moveto(int x, int y) {
  Device().cp_x = x;
  Device().cp_y = y;
}

void moverel(int dx, int dy) { moveto(Device().cp_x + dx, Device().cp_y + dy); }
int getx() { return Device().cp_x; }
int gety() { return Device().cp_y; }

void line(int x1, int y1, int x2, int y2) {
  if (Ready()) Line(x1, y1, x2, y2);
}

void lineto(int x, int y) {
  if (Ready()) Line(Device().cp_x, Device().cp_y, x, y);
  // The current point moves even when nothing can be drawn.
  moveto(x, y);
}

void linerel(int dx, int dy) { lineto(Device().cp_x + dx, Device().cp_y + dy); }

// Corners are reordered first, so any two opposite corners give the same rectangle; e.g. 0,0,3,2
// draws rows 0 and 2 whole and the sides at row 1 only.
void rectangle(int left, int top, int right, int bottom) {
  if (!Ready()) return;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // Each corner is drawn once, so an XOR rectangle drawn twice leaves no trace.
  Line(left, top, right, top);
  if (bottom != top) Line(left, bottom, right, bottom);
  if (bottom - top > 1) {
    Line(left, top + 1, left, bottom - 1);
    if (right != left) Line(right, top + 1, right, bottom - 1);
  }
}

void bar(int left, int top, int right, int bottom) {
  if (!Ready()) return;
  // Only the fill is drawn, with no outline.
  RasterBar(Device().fb, DrawClip(), AbsX(left), AbsY(top), AbsX(right), AbsY(bottom), CurrentFillPen());
}

void ellipse(int x, int y, int start, int end, int xradius, int yradius) {
  if (!Ready()) return;
  const DeviceState& d = Device();
  // Arcs use the current colour and thickness but not the line style pattern.
  RasterEllipseArc(Device().fb, DrawClip(), AbsX(x), AbsY(y), xradius, yradius, start, end, Colour(d.colour),
                   d.line.thickness);
}

void arc(int x, int y, int start, int end, int radius) {
  // The vertical radius follows the aspect ratio, so that arcs look round.
  const DeviceState& d = Device();
  // With 640x200, xasp 4167 and yasp 10000, radius 100 gives a vertical radius of 41; the product
  // is taken in long long so large radii do not overflow.
  const int yradius = static_cast<int>(static_cast<long long>(radius) * d.xasp / std::max(d.yasp, 1));
  ellipse(x, y, start, end, radius, yradius);
}

void circle(int x, int y, int radius) { arc(x, y, 0, 360, radius); }

void drawpoly(int count, const int* points) {
  if (!Ready()) return;
  // count points give count-1 segments, and the shape is closed only if the caller repeats the
  // first point.
  for (int i = 0; i + 1 < count; ++i) Line(points[2 * i], points[2 * i + 1], points[2 * i + 2], points[2 * i + 3]);
}

void fillpoly(int count, const int* points) {
  if (!Ready() || count < 1) return;
  // The polygon filler takes absolute pixels, while drawpoly and Line below take viewport-relative
  // ones.
  std::vector<int> absolute(static_cast<size_t>(count) * 2);
  for (int i = 0; i < count; ++i) {
    absolute[2 * i] = AbsX(points[2 * i]);
    absolute[2 * i + 1] = AbsY(points[2 * i + 1]);
  }
  RasterFillPolygon(Device().fb, DrawClip(), absolute.data(), count, CurrentFillPen());
  drawpoly(count, points);
  // The outline is closed here; two points give one segment only.
  if (count > 2) Line(points[2 * count - 2], points[2 * count - 1], points[0], points[1]);
}

void settextstyle(int font, int direction, int charsize) {
  DeviceState& d = Device();
  // Only the default font exists; every font number draws with it.
  d.text.font = font;
  // Any direction other than VERT_DIR becomes horizontal, and sizes are kept within 1..64, e.g. 0
  // becomes 1 and 100 becomes 64.
  d.text.direction = direction == VERT_DIR ? VERT_DIR : HORIZ_DIR;
  d.text.charsize = std::clamp(charsize, 1, kMaxCharSize);
}

void settextjustify(int horiz, int vert) {
  DeviceState& d = Device();
  // Vertical justification runs from BOTTOM_TEXT to TOP_TEXT, horizontal from LEFT_TEXT to
  // RIGHT_TEXT.
  if (horiz < LEFT_TEXT || horiz > RIGHT_TEXT || vert < BOTTOM_TEXT || vert > TOP_TEXT) {
    d.result = grError;
    return;
  }
  d.text.horiz = horiz;
  d.text.vert = vert;
}

void gettextsettings(textsettingstype* ts) { *ts = Device().text; }

int textwidth(const char* text) {
  // Each character takes 8 pixels per size step, e.g. "abc" at size 2 is 48 pixels wide.
  return static_cast<int>(std::min<size_t>(std::strlen(text), 1 << 20)) * 8 * Device().text.charsize;
}

int textheight(const char*) { return 8 * Device().text.charsize; }

void outtextxy(int x, int y, const char* text) {
  if (!Ready()) return;
  const DeviceState& d = Device();
  const int along = textwidth(text), across = textheight(text);
  // Horizontal text spans `along` in x and `across` in y; vertical text the other way.
  const bool vertical = d.text.direction == VERT_DIR;
  const int w = vertical ? across : along, h = vertical ? along : across;
  int left = x, top = y;
  // Centring puts the middle at x, e.g. 16 pixels wide at x = 100 start at 92; right justification
  // ends the last column on x, so those pixels run 85..100.
  if (d.text.horiz == CENTER_TEXT) left = x - w / 2;
  if (d.text.horiz == RIGHT_TEXT) left = x - w + 1;
  if (d.text.vert == CENTER_TEXT) top = y - h / 2;
  if (d.text.vert == BOTTOM_TEXT) top = y - h + 1;
  // Characters that do not fit the viewport whole are left out; a drawing
  // limit cuts them as any other drawing, so that a spot drawn again shows
  // what a whole redraw shows in it.
  const ClipRect viewport{d.viewport.left, d.viewport.top, d.viewport.right, d.viewport.bottom};
  RasterText(Device().fb, DrawClip(), AbsX(left), AbsY(top), text, d.text.charsize, vertical, Colour(d.colour),
             d.viewport.clip != 0 ? &viewport : nullptr);
}

void outtext(const char* text) {
  outtextxy(Device().cp_x, Device().cp_y, text);
  const DeviceState& d = Device();
  // The current point advances only for horizontal, left-justified text; otherwise it stays.
  if (d.text.direction == HORIZ_DIR && d.text.horiz == LEFT_TEXT) Device().cp_x += textwidth(text);
}

size_t imagesize_bytes(int left, int top, int right, int bottom) {
  return RasterImageBytes(left, top, right, bottom);
}

unsigned imagesize(int left, int top, int right, int bottom) {
  const size_t n = imagesize_bytes(left, top, right, bottom);
  // The size saturates at 0xFFFF, e.g. 70000 bytes report 65535; imagesize_bytes gives the true
  // size.
  return n >= 0xFFFF ? 0xFFFFu : static_cast<unsigned>(n);
}

void getimage(int left, int top, int right, int bottom, void* bitmap) {
  if (!Ready()) return;
  // Corners are viewport-relative and taken as given, without the viewport's clip.
  RasterGetImage(Device().fb, AbsX(left), AbsY(top), AbsX(right), AbsY(bottom), static_cast<uint8_t*>(bitmap));
}

void putimage(int left, int top, const void* bitmap, int op) {
  if (!Ready()) return;
  static constexpr RasterOp kOps[] = {RasterOp::kCopy, RasterOp::kXor, RasterOp::kOr, RasterOp::kAnd,
                                      RasterOp::kNot};
  // kOps is indexed by op itself, so entry n is the operation of put value n.
  if (op < COPY_PUT || op > NOT_PUT) {
    Device().result = grError;
    return;
  }
  // Images are clipped at the screen's edges only, not at the viewport.
  RasterPutImage(Device().fb, ClipWhole(Device().fb), AbsX(left), AbsY(top), static_cast<const uint8_t*>(bitmap),
                 kOps[op]);
}

}  // namespace bgi
