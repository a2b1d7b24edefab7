// The software rasteriser under the graphics device: every primitive draws
// into a Framebuffer in absolute pixels, limited to a clip rectangle.  The
// BGI layer (bgi.h) adds viewports, the current point and the drawing state.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/framebuffer.h"

// How a primitive's pixels combine with the screen.
enum class RasterOp : uint8_t { kCopy, kXor, kOr, kAnd, kNot };

// Inclusive absolute rectangle; pixels outside it are left alone.
struct ClipRect {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The whole framebuffer as a clip rectangle.
ClipRect ClipWhole(const Framebuffer& fb);
// The intersection of `r` with the framebuffer.
ClipRect ClipToScreen(const Framebuffer& fb, const ClipRect& r);

// How a line is drawn.
struct LinePen {
  uint8_t colour = 15;
  uint16_t pattern = 0xFFFF;  // bit 15 first, one bit per step along the line; repeats every 16 steps
  int thickness = 1;          // pixels across the line
  RasterOp op = RasterOp::kCopy;
};

// Sets one pixel with `op` when it lies inside `clip`.
void RasterPixel(Framebuffer& fb, const ClipRect& clip, int x, int y, uint8_t colour, RasterOp op);

// A straight line from (x1, y1) to (x2, y2), both ends included.  Thick
// lines widen across the major axis, centred on the thin line, so every
// pixel is written once (an XOR line drawn twice leaves no trace).
void RasterLine(Framebuffer& fb, const ClipRect& clip, int x1, int y1, int x2, int y2, const LinePen& pen);

// An 8x8 fill pattern: row 0 first, bit 7 the leftmost pixel; a set bit
// takes the fill colour, a clear bit the background colour.
struct FillPattern {
  uint8_t rows[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};

struct FillPen {
  uint8_t colour = 15;
  uint8_t background = 0;
  FillPattern pattern;
};

// A filled rectangle, corners in any order, edges included.  The pattern is
// anchored at the screen's origin, so adjacent bars tile seamlessly.
void RasterBar(Framebuffer& fb, const ClipRect& clip, int x1, int y1, int x2, int y2, const FillPen& pen);

// Part of the outline of the ellipse with radii rx, ry around (cx, cy),
// from `start` to `end` degrees, counter-clockwise as seen on the screen
// (0 at three o'clock, 90 at twelve).  end - start >= 360 is the whole
// outline.  Each outline pixel is widened to a square of `thickness`
// (at most 64).
void RasterEllipseArc(Framebuffer& fb, const ClipRect& clip, int cx, int cy, int rx, int ry, int start,
                      int end, uint8_t colour, int thickness);
// The same pixels worked out point by point at every radius, without the
// outlines of small radius that RasterEllipseArc keeps: for checking them.
void RasterEllipseArcWalked(Framebuffer& fb, const ClipRect& clip, int cx, int cy, int rx, int ry, int start,
                            int end, uint8_t colour, int thickness);

// The interior of the polygon through `count` (x, y) pairs, by the even-odd
// rule, sampled at pixel centres.
void RasterFillPolygon(Framebuffer& fb, const ClipRect& clip, const int* xy, int count, const FillPen& pen);

// Text in the suite's 8x8 font, every glyph pixel a size x size square.
// Horizontal text has its top-left corner at (left, top); vertical text
// reads upwards with the first character at the bottom and the glyph tops
// facing left, its top-left corner at (left, top).  Only set glyph pixels
// are drawn.  With `whole_within`, a character that does not fit entirely
// inside it is left out, as the default font did at the viewport's edges;
// `clip` then still cuts the characters drawn pixel by pixel.
void RasterText(Framebuffer& fb, const ClipRect& clip, int left, int top, std::string_view text, int size,
                bool vertical, uint8_t colour, const ClipRect* whole_within = nullptr);

// Screen images as getimage stores them: the width and the height as two
// little-endian 16-bit words, then one colour number per pixel, row by row.
constexpr size_t kImageHeaderBytes = 4;
// Bytes of an image of the inclusive rectangle; 0 when either side is
// empty or longer than a 16-bit word can hold.
size_t RasterImageBytes(int left, int top, int right, int bottom);
// Copies the inclusive rectangle (absolute pixels) into `image`, which holds
// RasterImageBytes of it; pixels off the screen read as colour 0.
void RasterGetImage(const Framebuffer& fb, int left, int top, int right, int bottom, uint8_t* image);
// Puts an image with its top-left corner at (left, top), combining with `op`.
void RasterPutImage(Framebuffer& fb, const ClipRect& clip, int left, int top, const uint8_t* image, RasterOp op);
