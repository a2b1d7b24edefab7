// Text in the suite's 8x8 font, at whole-number sizes, both directions.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/font8x8.h"
#include "platform/raster.h"

namespace {

// Sets `n` bytes to `colour` with plain stores: the spans of a glyph are a
// few pixels long, where a call of memset costs more than the writing.
inline void FillSpan(uint8_t* p, size_t n, uint8_t colour) {
  const uint64_t eight = 0x0101010101010101ULL * colour;
  if (n >= 64) {
    std::memset(p, colour, n);
    return;
  }
  for (; n >= 8; n -= 8, p += 8) std::memcpy(p, &eight, 8);
  if (n & 4) std::memcpy(p, &eight, 4), p += 4;
  if (n & 2) std::memcpy(p, &eight, 2), p += 2;
  if (n & 1) *p = colour;
}

// Calls fn(row, first, last) for each run of set font pixels of a glyph:
// columns first..last of the row, the first column the leftmost.
template <typename Fn>
inline void ForEachGlyphRun(const uint8_t* glyph, Fn fn) {
  for (int row = 0; row < 8; ++row) {
    const unsigned bits = glyph[row];
    for (int col = 0; col < 8;) {
      if (!((bits >> (7 - col)) & 1)) {
        ++col;
        continue;
      }
      int last = col;
      while (last < 7 && ((bits >> (6 - last)) & 1)) ++last;
      fn(row, col, last);
      col = last + 1;
    }
  }
}

// Byte masks of `bits` (the first bit the leftmost), each bit widened to
// `width` bytes: (8 / width) bits make up the 8 bytes of a word.
static_assert(std::endian::native == std::endian::little, "the masks are laid out in little-endian memory order");

constexpr uint64_t WidenBits(unsigned bits, int width) {
  const int count = 8 / width;
  uint64_t mask = 0;
  for (int b = 0; b < count; ++b) {
    if (!((bits >> (count - 1 - b)) & 1)) continue;
    for (int k = 0; k < width; ++k) mask |= uint64_t{0xFF} << (8 * (b * width + k));  // memory order
  }
  return mask;
}

template <int kWidth>
struct WideMasks {
  uint64_t masks[1 << (8 / kWidth)] = {};
  constexpr WideMasks() {
    for (unsigned bits = 0; bits < (1u << (8 / kWidth)); ++bits) masks[bits] = WidenBits(bits, kWidth);
  }
};

// A glyph of size 1, 2, 4 or 8 as horizontal text, whose cell lies inside the
// framebuffer: each glyph row is `size` words of 8 pixels, written through
// a mask, `size` times down.
template <int kSize>
void DrawWholeGlyphWords(Framebuffer& fb, int cx, int cy, const uint8_t* glyph, uint8_t colour) {
  static constexpr WideMasks<kSize> kMasks;
  constexpr int kBitsPerWord = 8 / kSize;
  const size_t stride = static_cast<size_t>(fb.width);
  const uint64_t ink = 0x0101010101010101ULL * colour;
  uint8_t* line = &fb.At(cx, cy);
  for (int row = 0; row < 8; ++row, line += kSize * stride) {
    const unsigned bits = glyph[row];
    if (bits == 0) continue;
    for (int word = 0; word < kSize; ++word) {
      const unsigned chunk = (bits >> (8 - (word + 1) * kBitsPerWord)) & ((1u << kBitsPerWord) - 1);
      const uint64_t mask = kMasks.masks[chunk];
      if (mask == 0) continue;
      uint8_t* p = line + 8 * word;
      for (int k = 0; k < kSize; ++k, p += stride) {
        uint64_t pixels;
        std::memcpy(&pixels, p, 8);
        pixels = (pixels & ~mask) | (ink & mask);
        std::memcpy(p, &pixels, 8);
      }
    }
  }
}

// One glyph whose cell lies inside the framebuffer, its top-left corner at
// (cx, cy): every set font pixel a size x size square, a run of set pixels
// of a glyph row filled as one rectangle.
void DrawWholeGlyph(Framebuffer& fb, int cx, int cy, const uint8_t* glyph, int size, bool vertical,
                    uint8_t colour) {
  if (size == 1 || size == 2 || size == 4 || size == 8) {
    // Upward text is the glyph turned a quarter left: row j of the cell
    // holds the glyph's column 7 - j, its first row leftmost.
    uint8_t turned[8];
    if (vertical) {
      for (int j = 0; j < 8; ++j) {
        unsigned bits = 0;
        for (int row = 0; row < 8; ++row) bits |= ((glyph[row] >> j) & 1u) << (7 - row);
        turned[j] = static_cast<uint8_t>(bits);
      }
      glyph = turned;
    }
    switch (size) {
      case 1: return DrawWholeGlyphWords<1>(fb, cx, cy, glyph, colour);
      case 2: return DrawWholeGlyphWords<2>(fb, cx, cy, glyph, colour);
      case 4: return DrawWholeGlyphWords<4>(fb, cx, cy, glyph, colour);
      default: return DrawWholeGlyphWords<8>(fb, cx, cy, glyph, colour);
    }
  }
  const size_t stride = static_cast<size_t>(fb.width);
  uint8_t* const cell = &fb.At(cx, cy);
  const size_t n = static_cast<size_t>(size);
  ForEachGlyphRun(glyph, [&](int row, int col, int last) {
    // Turned a quarter left for upward text: the glyph's top faces left.
    size_t width, height;
    uint8_t* line;
    if (vertical) {
      line = cell + static_cast<size_t>(7 - last) * n * stride + static_cast<size_t>(row) * n;
      width = n, height = static_cast<size_t>(last - col + 1) * n;
    } else {
      line = cell + static_cast<size_t>(row) * n * stride + static_cast<size_t>(col) * n;
      width = static_cast<size_t>(last - col + 1) * n, height = n;
    }
    for (size_t y = 0; y < height; ++y, line += stride) FillSpan(line, width, colour);
  });
}

}  // namespace

void RasterText(Framebuffer& fb, const ClipRect& clip_in, int left, int top, std::string_view text, int size,
                bool vertical, uint8_t colour, const ClipRect* whole_within) {
  const ClipRect clip = ClipToScreen(fb, clip_in);
  if (size < 1) size = 1;
  const int64_t cell = int64_t{8} * size;
  const int64_t count = static_cast<int64_t>(text.size());
  // A text wholly beside the clip draws nothing: most texts that cross the
  // edge of a small clip, without visiting their characters.
  const int64_t right = left + (vertical ? cell : count * cell) - 1, bottom = top + (vertical ? count * cell : cell) - 1;
  if (left > clip.right || top > clip.bottom || right < clip.left || bottom < clip.top) return;
  bool touched = false;
  for (int64_t i = 0; i < count; ++i) {
    // Top-left corner of this character's cell.
    const int64_t cx = vertical ? left : left + i * cell;
    const int64_t cy = vertical ? top + (count - 1 - i) * cell : top;
    if (cx > clip.right || cy > clip.bottom || cx + cell - 1 < clip.left || cy + cell - 1 < clip.top) continue;
    if (whole_within && (cx < whole_within->left || cy < whole_within->top || cx + cell - 1 > whole_within->right ||
                         cy + cell - 1 > whole_within->bottom))
      continue;
    const uint8_t* glyph = Font8x8Glyph(static_cast<unsigned char>(text[i]));
    if (cx >= clip.left && cy >= clip.top && cx + cell - 1 <= clip.right && cy + cell - 1 <= clip.bottom) {
      // The whole cell lies inside: the same pixels without clipping.
      DrawWholeGlyph(fb, static_cast<int>(cx), static_cast<int>(cy), glyph, size, vertical, colour);
      touched = true;
      continue;
    }
    // Each run of set font pixels is filled as one rectangle, clipped.
    ForEachGlyphRun(glyph, [&](int row, int col, int last) {
      // Turned a quarter left for upward text: the glyph's top faces left.
      int64_t px0, px1, py0, py1;
      if (vertical) {
        px0 = cx + int64_t{row} * size, px1 = px0 + size - 1;
        py0 = cy + int64_t{7 - last} * size, py1 = cy + int64_t{8 - col} * size - 1;
      } else {
        px0 = cx + int64_t{col} * size, px1 = cx + int64_t{last + 1} * size - 1;
        py0 = cy + int64_t{row} * size, py1 = py0 + size - 1;
      }
      const int64_t y0 = std::max<int64_t>(py0, clip.top), y1 = std::min<int64_t>(py1, clip.bottom);
      const int64_t x0 = std::max<int64_t>(px0, clip.left), x1 = std::min<int64_t>(px1, clip.right);
      if (x0 > x1 || y0 > y1) return;
      const size_t width = static_cast<size_t>(x1 - x0 + 1);
      for (int64_t y = y0; y <= y1; ++y) {
        uint8_t* line = &fb.At(static_cast<int>(x0), static_cast<int>(y));
        FillSpan(line, width, colour);
      }
      touched = true;
    });
  }
  if (touched) fb.Touch();
}
