// PNG files of the screen: snapshots, and reading them back for comparisons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framebuffer.h"

// Writes `fb` as an 8-bit RGB PNG, colours through its palette, as the user sees it.
bool PngWrite(const Framebuffer& fb, const std::string& path, std::string* error);

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes per pixel, row by row
};

// The framebuffer's colours as RGB.
RgbImage FramebufferToRgb(const Framebuffer& fb);
// Reads any PNG as 8-bit RGB; false with a message when it is not a PNG.
bool PngRead(const std::string& path, RgbImage* image, std::string* error);
