// The indexed-colour screen that the graphics device draws into and the
// display backends show.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// One palette entry as the VGA DAC holds it: 6 bits per component (0..63).
struct PaletteEntry {
  uint8_t red = 0, green = 0, blue = 0;
};

struct Framebuffer {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;               // width * height colour numbers, row by row
  std::array<PaletteEntry, 256> palette{};   // colour number -> DAC value
  uint64_t generation = 0;                   // bumped on every change; the window redraws when it moved

  Framebuffer() = default;
  Framebuffer(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}

  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  uint8_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  void Touch() { ++generation; }
};

// 6-bit DAC component to the 8-bit value a modern display takes.
inline uint8_t DacTo8Bit(uint8_t v) {
  v &= 63;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}
