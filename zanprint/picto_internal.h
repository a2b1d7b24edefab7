// The private part of a Picto writer: output stream, state flags and the LZW
// compressor.  Shared by picto.cpp and picto_lzw.cpp only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "zanprint/picto.h"

// Writer state flags.
enum GifState : unsigned {
  kGifStateOpen = 1,         // open for writing
  kGifStateScreen = 2,       // screen descriptor written
  kGifStateImage = 4,        // image descriptor written, image data under way
  kGifStateRawBlocks = 8,    // the image's data comes as ready-made sub-blocks
};

constexpr int kGifStreamBufferSize = 16384;
constexpr int kGifStringTableSize = 8192;     // open-addressing hash of (prefix, pixel)
constexpr uint32_t kGifEmptyEntry = 0xFFFFFFFF;
constexpr int kGifMaxCode = 4095;             // codes are at most 12 bits
constexpr int kGifFlushMark = 4096;           // not a code: empties the bit accumulator
constexpr int kGifNoPrefix = 4097;            // no pixel of the image read yet
constexpr int kGifMaxBlock = 255;             // data bytes of one sub-block

// A buffered output stream on a file handle.
struct GifStreamStruct {
  int handle = -1;
  std::unique_ptr<uint8_t[]> buffer;
  size_t used = 0;
};

struct GifPrivateStruct {
  unsigned state = 0;  // GifState flags
  GifStreamStruct file;

  int code_size = 0;     // bits per pixel of the compressed data, at least 2
  int clear_code = 0;    // 2 ** code_size
  int end_code = 0;      // clear_code + 1
  int next_code = 0;     // the next free code
  int code_width = 0;    // bits of the next code written, code_size + 1 .. 12
  int code_limit = 0;    // 2 ** code_width: the width grows when next_code reaches it
  int prefix = kGifNoPrefix;  // the code of the string matched so far
  uint32_t bit_accumulator = 0;  // codes packed least significant bit first
  int bit_count = 0;
  uint32_t pixels_left = 0;

  uint8_t block[1 + kGifMaxBlock] = {};  // count byte, then the data of the sub-block
  std::unique_ptr<uint32_t[]> string_table;  // entries key * 4096 + code, or all ones
};

// Sets the library's last-error code.
void GifSetError(int code);

// Appends bytes to the stream; false when the handle refuses them.
bool GifStreamWrite(GifStreamStruct& stream, const uint8_t* bytes, size_t count);

// Writes the LZW minimum code size and the first clear code (image descriptor).
bool GifStartCompression(GifPrivateStruct& p, int code_size);

// Compresses pixels; finishes the image's data when pixels_left reaches 0.
bool GifCompressPixels(GifPrivateStruct& p, const uint8_t* pixels, size_t count);
