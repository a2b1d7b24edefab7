// The independent GIF decoder of the tests: stb_image, GIF only.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include "gif_reader.h"

// Decodes a GIF held in memory with stb_image into one 0xRRGGBB value per pixel, row by row; the
// result is empty when stb_image cannot decode the file.
std::vector<uint32_t> StbDecodeGif(const std::vector<uint8_t>& file, int* width, int* height) {
  int channels = 0;
  // Asking for three channels makes stb_image hand back packed RGB bytes, whatever the file's own
  // channel count.
  stbi_uc* rgb = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), width, height,
                                       &channels, 3);
  std::vector<uint32_t> pixels;
  if (rgb == nullptr) return pixels;
  const size_t count = static_cast<size_t>(*width) * static_cast<size_t>(*height);
  pixels.resize(count);
  for (size_t i = 0; i < count; ++i) {
    // For example, the bytes 0x12, 0x34, 0x56 pack to 0x123456.
    pixels[i] = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  }
  stbi_image_free(rgb);
  return pixels;
}
