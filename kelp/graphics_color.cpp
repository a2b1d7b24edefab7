// The palette of eight logical colours in four shades.
#include "kelp/graphics.h"
#include "platform/ega_palette.h"

namespace {

// Full-intensity DAC components of each logical colour (256-colour devices).
struct Rgb {
  int r, g, b;
};
constexpr Rgb kLogicalRgb[kLogicalColors] = {
    {63, 63, 63}, {0, 0, 0}, {63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {63, 63, 0}, {0, 63, 63}, {63, 0, 63},
};

// The first palette entry the 256-colour layout uses, and the one after it.
constexpr int kFirstShadeEntry = 16;
constexpr int kAfterShadeEntries = kFirstShadeEntry + kLogicalColors * kShades;
// Unused entries are white; the DAC keeps six bits of 255.
constexpr int kUnusedEntryValue = 255;

int (&ColorTable())[kLogicalColors][kShades] {
  static int table[kLogicalColors][kShades];
  return table;
}

}  // namespace

void ColorSetup() {
  GraphDeviceStruct& g = GraphDevice();
  auto& table = ColorTable();
  int count = g.ColorCount;
  if (count == 256 && !g.Allow256Colors) count = 16;
  switch (count) {
    case 2:
    case 4:
      for (auto& shades : table) shades[0] = 1, shades[1] = shades[2] = shades[3] = 0;
      break;
    case 16:
      for (int k = 0; k < kLogicalColors; ++k) {
        for (int s = 0; s < 3; ++s) table[k][s] = kSixteenColourShades[k][s];
        table[k][3] = 0;
      }
      for (int i = 16; i < g.ColorCount; ++i)
        bgi::setrgbpalette(i, kUnusedEntryValue, kUnusedEntryValue, kUnusedEntryValue);
      break;
    case 256: {
      int entry = kFirstShadeEntry;
      for (int k = 0; k < kLogicalColors; ++k) {
        const Rgb& c = kLogicalRgb[k];
        for (int n = 4; n >= 1; --n, ++entry) {
          bgi::setrgbpalette(entry, (c.r * n) >> 2, (c.g * n) >> 2, (c.b * n) >> 2);
          table[k][4 - n] = entry;
        }
      }
      for (int i = kAfterShadeEntries; i < 256; ++i)
        bgi::setrgbpalette(i, kUnusedEntryValue, kUnusedEntryValue, kUnusedEntryValue);
      break;
    }
    default:
      KelpFatal("Undefined number of colors in device.");
  }
}

int ColorLookup(int k, int shade) {
  if (shade < 1 || shade > 3) shade = 0;
  // Colour numbers come from configuration files; one out of range wraps
  // into the eight rather than reading past the table.
  k = ((k % kLogicalColors) + kLogicalColors) % kLogicalColors;
  return ColorTable()[k][shade];
}

int ColorSet(int k, int shade) {
  const int colour = ColorLookup(k, shade);
  SetColor(colour);
  bgi::setfillstyle(bgi::SOLID_FILL, colour);
  return colour;
}

void SetColor(int k) {
  const int count = GraphDevice().ColorCount;
  if (k >= count && count > 1) k = (k % (count - 1)) + 1;
  bgi::setcolor(k);
}

int GetColor() { return bgi::getcolor(); }
