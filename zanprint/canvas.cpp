// The printer program's bitmap and its drawing routines.
#include "zanprint/canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/font8x8.h"

namespace {

// 32767 times the sine and cosine of 0..45 whole degrees, truncated towards 0.
constexpr int16_t kSine[46] = {
    0,     571,   1143,  1714,  2285,  2855,  3425,  3993,  4560,  5125,  5689,  6252,
    6812,  7370,  7927,  8480,  9031,  9580,  10125, 10667, 11206, 11742, 12274, 12803,
    13327, 13847, 14364, 14875, 15383, 15885, 16383, 16876, 17363, 17846, 18323, 18794,
    19259, 19719, 20173, 20620, 21062, 21497, 21925, 22347, 22761, 23169};
constexpr int16_t kCosine[46] = {
    32767, 32762, 32747, 32722, 32687, 32642, 32587, 32522, 32448, 32363, 32269, 32164,
    32050, 31927, 31793, 31650, 31497, 31335, 31163, 30981, 30790, 30590, 30381, 30162,
    29934, 29696, 29450, 29195, 28931, 28658, 28377, 28086, 27787, 27480, 27165, 26841,
    26509, 26168, 25820, 25464, 25100, 24729, 24350, 23964, 23570, 23169};

constexpr int kDegreesPerOctant = 45;
constexpr int kCanvasMaxSide = 32767;

// Puts a pixel whose coordinates may lie far outside the int range of the
// canvas (text placed with huge sizes).
void PutPixelWide(CanvasStruct& canvas, int64_t x, int64_t y) {
  if (x < 1 || y < 1 || x >= canvas.width || y >= canvas.height) return;
  CanvasPutPixel(canvas, static_cast<int>(x), static_cast<int>(y));
}

// Inks the columns x0 .. x0 + count - 1 of row y, clipped to the canvas.
void PutRowSpan(CanvasStruct& canvas, int64_t x0, int64_t count, int64_t y) {
  const int64_t first = std::max<int64_t>(x0, 1);
  const int64_t last = std::min<int64_t>(x0 + count - 1, canvas.width - 1);
  for (int64_t x = first; x <= last; ++x) PutPixelWide(canvas, x, y);
}

// Inks the rows y0 .. y0 + count - 1 of column x, clipped to the canvas.
void PutColumnSpan(CanvasStruct& canvas, int64_t x, int64_t y0, int64_t count) {
  const int64_t first = std::max<int64_t>(y0, 1);
  const int64_t last = std::min<int64_t>(y0 + count - 1, canvas.height - 1);
  for (int64_t y = first; y <= last; ++y) PutPixelWide(canvas, x, y);
}

// r * t / 32768, rounded: the radius scaled by a table value.
int Scaled(int r, int t) { return static_cast<int>((static_cast<int64_t>(r) * t + 16384) >> 15); }

// One octant's midpoint walk from the first offset (fx, fy) towards the last
// (lx, ly).  In a y-major walk the y offset moves every step; in an x-major
// walk the x offset does.
void WalkOctant(CanvasStruct& canvas, int x, int y, int r, int fx, int fy, int lx, int ly,
                bool y_major) {
  int h = y_major ? fx : fy;  // the slow offset
  int w = y_major ? fy : fx;  // the fast offset
  const int h_end = std::abs(y_major ? lx : ly);
  const int h_step = h < 0 ? 1 : -1;  // towards the axis
  const int w_step = (y_major ? ly : lx) > 0 ? 1 : -1;
  int64_t d = 3 - 2 * static_cast<int64_t>(r);
  while (std::abs(h) >= h_end) {
    if (y_major) {
      CanvasPutPixel(canvas, x + h, y + w);
    } else {
      CanvasPutPixel(canvas, x + w, y + h);
    }
    if (d < 0) {
      d += 4 * static_cast<int64_t>(std::abs(w)) + 6;
    } else {
      d += 4 * (static_cast<int64_t>(std::abs(w)) - std::abs(h)) + 10;
      h += h_step;
    }
    w += w_step;
  }
}

// Octant k (0..7) from d to e degrees within it (0 <= d < e <= 45).
void DrawOctant(CanvasStruct& canvas, int x, int y, int r, int k, int d, int e) {
  const int cos_d = Scaled(r, kCosine[d]), sin_d = Scaled(r, kSine[d]);
  const int cos_e = Scaled(r, kCosine[e]), sin_e = Scaled(r, kSine[e]);
  // Odd octants walk back from 45k + e to 45k + d, reflected about 45 degrees.
  const int sin_re = Scaled(r, kSine[kDegreesPerOctant - e]);
  const int cos_re = Scaled(r, kCosine[kDegreesPerOctant - e]);
  const int sin_rd = Scaled(r, kSine[kDegreesPerOctant - d]);
  const int cos_rd = Scaled(r, kCosine[kDegreesPerOctant - d]);
  switch (k) {
    case 0: WalkOctant(canvas, x, y, r, cos_d, sin_d, cos_e, sin_e, true); break;
    case 1: WalkOctant(canvas, x, y, r, sin_re, cos_re, sin_rd, cos_rd, false); break;
    case 2: WalkOctant(canvas, x, y, r, -sin_d, cos_d, -sin_e, cos_e, false); break;
    case 3: WalkOctant(canvas, x, y, r, -cos_re, sin_re, -cos_rd, sin_rd, true); break;
    case 4: WalkOctant(canvas, x, y, r, -cos_d, -sin_d, -cos_e, -sin_e, true); break;
    case 5: WalkOctant(canvas, x, y, r, -sin_re, -cos_re, -sin_rd, -cos_rd, false); break;
    case 6: WalkOctant(canvas, x, y, r, sin_d, -cos_d, sin_e, -cos_e, false); break;
    default: WalkOctant(canvas, x, y, r, cos_re, -sin_re, cos_rd, -sin_rd, true); break;
  }
}

// Floor division and modulo for angles.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Left or top edge of a text block of `extent` pixels placed at `at`: 0 puts
// the block after the point, 1 centres it on the point, 2 puts it before.
// Any other value places it as 0.  Vertical justification codes run the
// other way (0 bottom), so callers pass 2 - vjust.
int64_t BlockStart(int64_t at, int64_t extent, int just) {
  if (just == 1) return at - extent / 2;
  if (just == 2) return at - extent;
  return at;
}

}  // namespace

bool CanvasOpen(CanvasStruct& canvas, int width, int height) {
  // Sizes are 16-bit quantities: anything larger is refused, not wrapped.
  if (width <= 0 || height <= 0 || width > kCanvasMaxSide || height > kCanvasMaxSide) return false;
  const int rows = (height + 7) / 8 * 8;
  const int stride = (height + 127) / 128 * 128 / 8;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(stride);
  // The program's out-of-memory handler would end the run with its own
  // message; a canvas that cannot be had is the caller's to report.
  const std::new_handler handler = std::set_new_handler(nullptr);
  std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[bytes]);
  std::set_new_handler(handler);
  if (!pixels) return false;
  std::memset(pixels.get(), 0, bytes);
  canvas.width = width;
  canvas.height = rows;
  canvas.stride = stride;
  canvas.pixels = std::move(pixels);
  canvas.open = true;
  return true;
}

void CanvasClose(CanvasStruct& canvas) {
  if (!canvas.open) return;
  canvas.pixels.reset();
  canvas.open = false;
}

void CanvasPutPixel(CanvasStruct& canvas, int x, int y) {
  if (!canvas.open || x < 1 || y < 1 || x >= canvas.width || y >= canvas.height) return;
  canvas.pixels[static_cast<size_t>(x) * canvas.stride + y / 8] |= static_cast<uint8_t>(1u << (y % 8));
}

int CanvasGetPixel(const CanvasStruct& canvas, int x, int y) {
  if (!canvas.open || x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return 0;
  return (canvas.pixels[static_cast<size_t>(x) * canvas.stride + y / 8] >> (y % 8)) & 1;
}

void CanvasReadRun(const CanvasStruct& canvas, int x1, int y1, int x2, int y2,
                   std::vector<uint8_t>& buffer) {
  const int xa = std::min(x1, x2), xb = std::max(x1, x2);
  const int ya = std::min(y1, y2), yb = std::max(y1, y2);
  const size_t count = static_cast<size_t>(xb - xa + 1) * static_cast<size_t>(yb - ya + 1);
  buffer.assign((count + 7) / 8, 0);
  size_t n = 0;
  for (int x = xa; x <= xb; ++x) {
    for (int y = ya; y <= yb; ++y, ++n) {
      if (CanvasGetPixel(canvas, x, y)) buffer[n / 8] |= static_cast<uint8_t>(0x80 >> (n % 8));
    }
  }
}

void CanvasLine(CanvasStruct& canvas, int x1, int y1, int x2, int y2) {
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x2 > x1 ? 1 : -1, sy = y2 > y1 ? 1 : -1;
  int x = x1, y = y1;
  CanvasPutPixel(canvas, x, y);
  if (x1 == x2 && y1 == y2) return;
  if (dx > dy) {
    int e = dx / 2;
    do {
      e -= dy;
      if (e < 0) {
        y += sy;
        e += dx;
      }
      x += sx;
      CanvasPutPixel(canvas, x, y);
    } while (x != x2);
  } else {
    int e = dy / 2;
    do {
      e -= dx;
      if (e < 0) {
        x += sx;
        e += dy;
      }
      y += sy;
      CanvasPutPixel(canvas, x, y);
    } while (y != y2);
  }
}

void CanvasFillBox(CanvasStruct& canvas, int x1, int y1, int x2, int y2) {
  // Columns off the canvas would only be walked to be clipped.
  const int first = std::max(std::min(x1, x2), 0);
  const int last = std::min(std::max(x1, x2), canvas.width - 1);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  for (int x = first; x <= last; ++x) {
    PutColumnSpan(canvas, x, top, static_cast<int64_t>(bottom) - top + 1);
  }
}

void CanvasArc(CanvasStruct& canvas, int x, int y, int r, int start, int end) {
  if (r == 0) {
    CanvasPutPixel(canvas, x, y);
    return;
  }
  int64_t s = start, e = end;
  if (s > e) std::swap(s, e);
  // Bring the start into 0..359 keeping the span; whole turns at a time.
  const int64_t turns = FloorDiv(s, 360);
  s -= turns * 360;
  e -= turns * 360;
  int64_t os = s / kDegreesPerOctant, ds = s % kDegreesPerOctant;
  int64_t oe = e / kDegreesPerOctant;
  const int64_t de = e % kDegreesPerOctant;
  // More than a full turn is drawn as at most a full turn plus the rest.
  if (oe > 15) oe = 8 + (oe - 8) % 8;
  while (os < oe) {
    DrawOctant(canvas, x, y, r, static_cast<int>(os % 8), static_cast<int>(ds), kDegreesPerOctant);
    ++os;
    ds = 0;
  }
  if (de > 0) DrawOctant(canvas, x, y, r, static_cast<int>(oe % 8), 0, static_cast<int>(de));
}

void CanvasText(CanvasStruct& canvas, int cx, int cy, const CanvasTextStyleStruct& style,
                const char* text) {
  if (text == nullptr || style.size < 1) return;
  const int64_t n = static_cast<int64_t>(std::strlen(text));
  const int64_t z = style.size;
  const int64_t cell = 8 * z;  // pixels per character along the text
  if (style.direction == 0) {
    int64_t x0 = BlockStart(cx, n * cell, style.hjust);
    const int64_t y0 = BlockStart(cy, cell, 2 - style.vjust);
    // Only the glyph rows that fall on the canvas are walked.
    const int64_t i_first = std::max<int64_t>(0, 1 - y0);
    const int64_t i_last = std::min<int64_t>(cell - 1, canvas.height - 1 - y0);
    for (int64_t k = 0; k < n; ++k, x0 += cell) {
      if (x0 >= canvas.width || x0 + cell <= 0) continue;
      const uint8_t* glyph = Font8x8Glyph(static_cast<unsigned char>(text[k]));
      for (int64_t i = i_first; i <= i_last; ++i) {
        const uint8_t row = glyph[i / z];
        for (int j = 0; j < 8; ++j) {
          if (row & (0x80 >> j)) PutRowSpan(canvas, x0 + j * z, z, y0 + i);
        }
      }
    }
  } else if (style.direction == 1) {
    const int64_t x0 = BlockStart(cx, cell, style.hjust);
    int64_t y0 = BlockStart(cy, n * cell, 2 - style.vjust);
    const int64_t i_first = std::max<int64_t>(0, 1 - x0);
    const int64_t i_last = std::min<int64_t>(cell - 1, canvas.width - 1 - x0);
    for (int64_t k = n - 1; k >= 0; --k, y0 += cell) {
      if (y0 >= canvas.height || y0 + cell <= 0) continue;
      const uint8_t* glyph = Font8x8Glyph(static_cast<unsigned char>(text[k]));
      for (int64_t i = i_first; i <= i_last; ++i) {
        const uint8_t row = glyph[i / z];
        for (int j = 0; j < 8; ++j) {
          if (row & (1 << j)) PutColumnSpan(canvas, x0 + i, y0 + j * z, z);
        }
      }
    }
  }
}
