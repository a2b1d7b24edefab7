// Picto's LZW compression of image data: variable code widths from
// code size + 1 up to 12 bits, a clear code when the table is full, codes
// packed least significant bit first into sub-blocks of at most 255 bytes.
#include <algorithm>

#include "zanprint/picto_internal.h"

namespace {

// Writes the sub-block being filled, if it holds any data.
bool WriteBlock(GifPrivateStruct& p) {
  if (p.block[0] == 0) return true;
  if (!GifStreamWrite(p.file, p.block, 1 + p.block[0])) {
    GifSetError(kGifErrorWrite);
    return false;
  }
  p.block[0] = 0;
  return true;
}

bool AppendByte(GifPrivateStruct& p, uint8_t byte) {
  if (p.block[0] == kGifMaxBlock && !WriteBlock(p)) return false;
  p.block[++p.block[0]] = byte;
  return true;
}

// The last partial sub-block, then the block terminator.
bool FlushBlocks(GifPrivateStruct& p) {
  static const uint8_t kTerminator = 0;
  if (!WriteBlock(p)) return false;
  if (!GifStreamWrite(p.file, &kTerminator, 1)) {
    GifSetError(kGifErrorWrite);
    return false;
  }
  return true;
}

bool OutputCode(GifPrivateStruct& p, int code) {
  if (code == kGifFlushMark) {
    while (p.bit_count > 0) {
      if (!AppendByte(p, static_cast<uint8_t>(p.bit_accumulator & 0xFF))) return false;
      p.bit_accumulator >>= 8;
      p.bit_count -= 8;
    }
    p.bit_accumulator = 0;
    p.bit_count = 0;
    return FlushBlocks(p);
  }
  p.bit_accumulator |= static_cast<uint32_t>(code) << p.bit_count;
  p.bit_count += p.code_width;
  while (p.bit_count >= 8) {
    if (!AppendByte(p, static_cast<uint8_t>(p.bit_accumulator & 0xFF))) return false;
    p.bit_accumulator >>= 8;
    p.bit_count -= 8;
  }
  // The decoder adds its table entry after reading this code, so the width
  // grows at the same point on both sides.
  if (p.next_code >= p.code_limit) {
    ++p.code_width;
    p.code_limit <<= 1;
  }
  return true;
}

void ClearStringTable(GifPrivateStruct& p) {
  std::fill_n(p.string_table.get(), kGifStringTableSize, kGifEmptyEntry);
}

void ResetCodes(GifPrivateStruct& p) {
  p.next_code = p.end_code + 1;
  p.code_width = p.code_size + 1;
  p.code_limit = 1 << p.code_width;
}

bool Fail(int code) {
  GifSetError(code);
  return false;
}

}  // namespace

bool GifStartCompression(GifPrivateStruct& p, int code_size) {
  p.code_size = std::max(code_size, 2);
  const uint8_t size_byte = static_cast<uint8_t>(p.code_size);
  if (!GifStreamWrite(p.file, &size_byte, 1)) return Fail(kGifErrorWrite);
  p.block[0] = 0;
  p.clear_code = 1 << p.code_size;
  p.end_code = p.clear_code + 1;
  ResetCodes(p);
  p.prefix = kGifNoPrefix;
  p.bit_accumulator = 0;
  p.bit_count = 0;
  ClearStringTable(p);
  if (!OutputCode(p, p.clear_code)) return Fail(kGifErrorCompressedWrite);
  return true;
}

bool GifCompressPixels(GifPrivateStruct& p, const uint8_t* pixels, size_t count) {
  const uint32_t mask = (1u << p.code_size) - 1;
  uint32_t* table = p.string_table.get();
  size_t i = 0;
  if (count > 0 && p.prefix == kGifNoPrefix) p.prefix = static_cast<int>(pixels[i++] & mask);
  for (; i < count; ++i) {
    const uint32_t pixel = pixels[i] & mask;
    const uint32_t key = (static_cast<uint32_t>(p.prefix) << 8) + pixel;
    uint32_t slot = (key ^ (key >> 12)) % kGifStringTableSize;
    while (table[slot] != kGifEmptyEntry && (table[slot] >> 12) != key) {
      slot = (slot + 1) % kGifStringTableSize;
    }
    if (table[slot] != kGifEmptyEntry) {
      p.prefix = static_cast<int>(table[slot] & 0xFFF);
      continue;
    }
    if (!OutputCode(p, p.prefix)) return Fail(kGifErrorCompressedWrite);
    if (p.next_code < kGifMaxCode) {
      table[slot] = (key << 12) | static_cast<uint32_t>(p.next_code);
      ++p.next_code;
    } else {
      if (!OutputCode(p, p.clear_code)) return Fail(kGifErrorCompressedWrite);
      ResetCodes(p);
      ClearStringTable(p);
    }
    p.prefix = static_cast<int>(pixel);
  }
  if (p.pixels_left == 0) {
    // An image without pixels still gets its end code.
    if (p.prefix != kGifNoPrefix && !OutputCode(p, p.prefix)) return Fail(kGifErrorCompressedWrite);
    if (!OutputCode(p, p.end_code) || !OutputCode(p, kGifFlushMark)) {
      return Fail(kGifErrorCompressedWrite);
    }
    p.state &= ~static_cast<unsigned>(kGifStateImage);
  }
  return true;
}
