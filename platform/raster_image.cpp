// Screen images: capture a rectangle and put it back.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/raster.h"

namespace {

// Captures a rectangle of the framebuffer as a byte image and puts such an image back through a
// clip rectangle with a raster op. RasterImageBytes sizes the buffer and rejects empty or
// oversized rectangles. RasterGetImage relies on it before writing the four-byte size header, and
// RasterPutImage reads the size back from that header.
constexpr int64_t kMaxImageSide = 0xFFFF;

}  // namespace

size_t RasterImageBytes(int left, int top, int right, int bottom) {
  // 64-bit arithmetic keeps right - left + 1 from overflowing; for example left 0, right 65535
  // gives w 65536, which is over 0xFFFF, so the result is 0.
  const int64_t w = int64_t{right} - left + 1, h = int64_t{bottom} - top + 1;
  if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide) return 0;
  return kImageHeaderBytes + static_cast<size_t>(w * h);
}

void RasterGetImage(const Framebuffer& fb, int left, int top, int right, int bottom, uint8_t* image) {
  const int64_t w = int64_t{right} - left + 1, h = int64_t{bottom} - top + 1;
  // A rejected rectangle leaves `image` untouched, not even its header.
  if (RasterImageBytes(left, top, right, bottom) == 0) return;
  image[0] = static_cast<uint8_t>(w & 0xFF);
  image[1] = static_cast<uint8_t>(w >> 8);
  image[2] = static_cast<uint8_t>(h & 0xFF);
  image[3] = static_cast<uint8_t>(h >> 8);
  uint8_t* out = image + kImageHeaderBytes;
  // Row by row: the part on the screen copied whole, the rest zero.
  for (int64_t y = top; y <= bottom; ++y, out += w) {
    if (y < 0 || y >= fb.height) {
      std::memset(out, 0, static_cast<size_t>(w));
      continue;
    }
    // Clamps to the screen's columns: left -3, right 4 on a 640-wide screen gives x0 0 and x1 4,
    // so 3 zero bytes are followed by 5 copied pixels.
    const int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(right, fb.width - 1);
    if (x0 > x1) {
      std::memset(out, 0, static_cast<size_t>(w));
      continue;
    }
    std::memset(out, 0, static_cast<size_t>(x0 - left));
    std::memcpy(out + (x0 - left), fb.pixels.data() + static_cast<size_t>(y) * fb.width + x0,
                static_cast<size_t>(x1 - x0 + 1));
    std::memset(out + (x1 - left + 1), 0, static_cast<size_t>(right - x1));
  }
}

void RasterPutImage(Framebuffer& fb, const ClipRect& clip_in, int left, int top, const uint8_t* image, RasterOp op) {
  const ClipRect clip = ClipToScreen(fb, clip_in);
  const int64_t w = image[0] | (image[1] << 8), h = image[2] | (image[3] << 8);
  const uint8_t* pixels = image + kImageHeaderBytes;
  // The image's rectangle intersected with the clip; an image of width 0 gives x1 < x0 and draws
  // nothing.
  const int64_t x0 = std::max<int64_t>(left, clip.left), x1 = std::min<int64_t>(int64_t{left} + w - 1, clip.right);
  const int64_t y0 = std::max<int64_t>(top, clip.top), y1 = std::min<int64_t>(int64_t{top} + h - 1, clip.bottom);
  if (x0 > x1 || y0 > y1) return;
  for (int64_t y = y0; y <= y1; ++y) {
    const uint8_t* src = pixels + (y - top) * w + (x0 - left);
    uint8_t* dst = &fb.At(static_cast<int>(x0), static_cast<int>(y));
    if (op == RasterOp::kCopy) {
      std::memcpy(dst, src, static_cast<size_t>(x1 - x0 + 1));
      continue;
    }
    for (int64_t x = x0; x <= x1; ++x, ++src, ++dst) {
      switch (op) {
        case RasterOp::kCopy: *dst = *src; break;
        case RasterOp::kXor: *dst ^= *src; break;
        case RasterOp::kOr: *dst |= *src; break;
        case RasterOp::kAnd: *dst &= *src; break;
        case RasterOp::kNot: *dst = static_cast<uint8_t>(~*src); break;
      }
    }
  }
  // Reached only when at least one row was written.
  fb.Touch();
}
