// Test-side readers of GIF files: a structural parser with its own LZW
// decoder that also reports every code and its width, and the independent
// stb_image decoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GifCodeRecord {
  int code;
  int width;      // bits the code was read with
  int next_code;  // the decoder's next free code before the code was read
};

struct ParsedGif {
  bool ok = false;
  std::string error;
  std::string version;  // "87a"
  int screen_width = 0, screen_height = 0;
  int screen_packed = 0, background = 0, aspect = 0;
  std::vector<uint8_t> global_table;  // 3 bytes an entry
  int left = 0, top = 0, width = 0, height = 0, image_packed = 0;
  std::vector<uint8_t> local_table;
  int min_code_size = 0;
  std::vector<int> block_sizes;  // data sub-block sizes, the terminator excluded
  std::vector<uint8_t> data;     // the sub-blocks' data joined
  std::vector<GifCodeRecord> codes;
  std::vector<uint8_t> indices;  // decoded colour indices, row by row
  std::vector<std::vector<uint8_t>> extensions;  // label then the joined data
  bool trailer_last = false;     // 0x3B is the file's last byte
};

// Parses the file up to its first image (extensions before it are kept) and
// decodes that image's data.
ParsedGif ParseGif(const std::vector<uint8_t>& file);

// Decodes with stb_image: one 0xRRGGBB value per pixel; empty on failure.
std::vector<uint32_t> StbDecodeGif(const std::vector<uint8_t>& file, int* width, int* height);

// Reads a whole file.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
