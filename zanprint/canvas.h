// The printer program's virtual device: a one-bit-per-pixel bitmap held in
// memory (ink 1, paper 0) and the pixel, line, box, arc and text routines
// that draw on it.  Every drawing routine only sets pixels to ink, through
// CanvasPutPixel, so anything outside the canvas is clipped pixel by pixel.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Size of the printer program's canvas.
constexpr int kCanvasWidth = 1024;
constexpr int kCanvasHeight = 640;

// The bitmap, column-major: column x occupies `stride` consecutive bytes,
// and pixel (x, y) is bit (y % 8) of byte (y / 8) of that column, bit 0 the
// least significant.
struct CanvasStruct {
  int width = 0;
  int height = 0;  // rows, rounded up to a multiple of 8
  int stride = 0;  // bytes per column: the height rounded up to 128 rows, over 8
  std::unique_ptr<uint8_t[]> pixels;  // width * stride bytes
  bool open = false;
};

// Text style of CanvasText: the codes of SetTextStyle (drawing_sink.h).
struct CanvasTextStyleStruct {
  int direction = 0;  // 0 horizontal, 1 vertical (reads bottom to top)
  int size = 1;       // magnification, at least 1
  int hjust = 1;      // 0 left, 1 centre, 2 right
  int vjust = 1;      // 0 bottom, 1 centre, 2 top
};

// Allocates and clears the bitmap; false, with nothing allocated, on failure
// or for a side outside 1..32767.
bool CanvasOpen(CanvasStruct& canvas, int width, int height);

// Releases the bitmap; nothing happens when the canvas is not open.
void CanvasClose(CanvasStruct& canvas);

// Inks (x, y) when 1 <= x < width and 1 <= y < height: column 0 and row 0
// never take ink.
void CanvasPutPixel(CanvasStruct& canvas, int x, int y);

// 1 for ink; 0 for paper and for any pixel outside the canvas.
int CanvasGetPixel(const CanvasStruct& canvas, int x, int y);

// Packs the pixels from the smaller to the larger x and, for each x, from the
// smaller to the larger y (both ends included) into `buffer`, eight to a
// byte, the first in bit 7; the last byte is padded with zero bits.
void CanvasReadRun(const CanvasStruct& canvas, int x1, int y1, int x2, int y2,
                   std::vector<uint8_t>& buffer);

// An integer line walk from (x1, y1) to (x2, y2), both ends inked.
void CanvasLine(CanvasStruct& canvas, int x1, int y1, int x2, int y2);

// Fills the rectangle, one vertical line per column.
void CanvasFillBox(CanvasStruct& canvas, int x1, int y1, int x2, int y2);

// The arc of radius r around (x, y) from `start` to `end` whole degrees,
// measured from +x towards +y (clockwise on the page).
void CanvasArc(CanvasStruct& canvas, int x, int y, int r, int start, int end);

// Draws `text` with the 8x8 font at (cx, cy), placed by the style.
void CanvasText(CanvasStruct& canvas, int cx, int cy, const CanvasTextStyleStruct& style,
                const char* text);
