// Text in the suite's 8x8 font, at whole-number sizes, both directions.
#include <algorithm>
#include <cstdint>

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
      for (int col = 0; col < 8; ++col) {
        if (!((glyph[row] >> (7 - col)) & 1)) continue;
        // Turned a quarter left for upward text: the glyph's top faces left.
        const int64_t px = cx + int64_t{vertical ? row : col} * size;
        const int64_t py = cy + int64_t{vertical ? 7 - col : row} * size;
        const int64_t y0 = std::max<int64_t>(py, clip.top), y1 = std::min<int64_t>(py + size - 1, clip.bottom);
        const int64_t x0 = std::max<int64_t>(px, clip.left), x1 = std::min<int64_t>(px + size - 1, clip.right);
        for (int64_t y = y0; y <= y1; ++y)
          for (int64_t x = x0; x <= x1; ++x) {
            fb.At(static_cast<int>(x), static_cast<int>(y)) = colour;
            touched = true;
          }
      }
    }
  }
  if (touched) fb.Touch();
}
