// Text in the suite's 8x8 font, at whole-number sizes, both directions.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/font8x8.h"
#include "platform/raster.h"

void RasterText(Framebuffer& fb, const ClipRect& clip_in, int left, int top, std::string_view text, int size,
                bool vertical, uint8_t colour, bool whole_chars) {
  const ClipRect clip = ClipToScreen(fb, clip_in);
  if (size < 1) size = 1;
  const int64_t cell = int64_t{8} * size;
  const int64_t count = static_cast<int64_t>(text.size());
  bool touched = false;
  for (int64_t i = 0; i < count; ++i) {
    // Top-left corner of this character's cell.
    const int64_t cx = vertical ? left : left + i * cell;
    const int64_t cy = vertical ? top + (count - 1 - i) * cell : top;
    if (cx > clip.right || cy > clip.bottom || cx + cell - 1 < clip.left || cy + cell - 1 < clip.top) continue;
    if (whole_chars && (cx < clip.left || cy < clip.top || cx + cell - 1 > clip.right || cy + cell - 1 > clip.bottom))
      continue;
    const uint8_t* glyph = Font8x8Glyph(static_cast<unsigned char>(text[i]));
    for (int row = 0; row < 8; ++row) {
      const unsigned bits = glyph[row];
      for (int col = 0; col < 8;) {
        if (!((bits >> (7 - col)) & 1)) {
          ++col;
          continue;
        }
        // A run of set font pixels, filled as one rectangle.
        int last = col;
        while (last < 7 && ((bits >> (6 - last)) & 1)) ++last;
        // Turned a quarter left for upward text: the glyph's top faces left.
        int64_t px0, px1, py0, py1;
        if (vertical) {
          px0 = cx + int64_t{row} * size, px1 = px0 + size - 1;
          py0 = cy + int64_t{7 - last} * size, py1 = cy + int64_t{8 - col} * size - 1;
        } else {
          px0 = cx + int64_t{col} * size, px1 = cx + int64_t{last + 1} * size - 1;
          py0 = cy + int64_t{row} * size, py1 = py0 + size - 1;
        }
        col = last + 1;
        const int64_t y0 = std::max<int64_t>(py0, clip.top), y1 = std::min<int64_t>(py1, clip.bottom);
        const int64_t x0 = std::max<int64_t>(px0, clip.left), x1 = std::min<int64_t>(px1, clip.right);
        if (x0 > x1 || y0 > y1) continue;
        const size_t width = static_cast<size_t>(x1 - x0 + 1);
        for (int64_t y = y0; y <= y1; ++y) {
          uint8_t* line = &fb.At(static_cast<int>(x0), static_cast<int>(y));
          if (width > 16)
            std::memset(line, colour, width);
          else
            for (size_t k = 0; k < width; ++k) line[k] = colour;
        }
        touched = true;
      }
    }
  }
  if (touched) fb.Touch();
}
