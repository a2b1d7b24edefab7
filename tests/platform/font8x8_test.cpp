/*
 * Checks the 8x8 font through Font8x8Glyph: two glyphs against fixed row bytes, then all 256 codes
 * for ink on exactly the visible range 0x21..0x7E, then that no two visible glyphs are alike.
 * GlyphRows copies a glyph's eight row bytes into an array, so whole glyphs compare with == and
 * print on failure.
 */
#include "platform/font8x8.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using Rows = std::array<uint8_t, 8>;

Rows GlyphRows(unsigned char c) {
  Rows rows;
  std::memcpy(rows.data(), Font8x8Glyph(c), rows.size());
  return rows;
}

// The printer's canvas prescribes these two glyphs byte for byte.
TEST(Font8x8, PrescribedGlyphs) {
  EXPECT_EQ(GlyphRows('A'), (Rows{0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0x00}));
  EXPECT_EQ(GlyphRows('0'), (Rows{0x7C, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0x7C, 0x00}));
}

TEST(Font8x8, EveryVisibleCharacterHasInkAndControlsAreBlank) {
  for (unsigned c = 0; c < 256; ++c) {
    Rows rows = GlyphRows(static_cast<unsigned char>(c));
    bool ink = false;
    for (uint8_t r : rows) ink |= r != 0;
    // Space (0x20) and DEL (0x7F) count as blank.
    bool visible = c > 0x20 && c < 0x7F;
    EXPECT_EQ(ink, visible) << "code " << c;
  }
}

TEST(Font8x8, VisibleGlyphsAreDistinct) {
  for (unsigned a = 0x21; a < 0x7F; ++a)
    for (unsigned b = a + 1; b < 0x7F; ++b)
      EXPECT_NE(GlyphRows(static_cast<unsigned char>(a)), GlyphRows(static_cast<unsigned char>(b)))
          << "codes " << a << " and " << b;
}

}  // namespace
