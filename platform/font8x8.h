// The one 8x8 bitmap font of the suite, used by the screen's graphics device
// and by the printer program's canvas.  Our own glyph design.
#pragma once

#include <cstdint>

// The 8 rows of the glyph of character `c`, top row first; in each row bit 7
// is the leftmost pixel.  Every code 0..255 has a glyph (blank where none is
// designed).
const uint8_t* Font8x8Glyph(unsigned char c);
