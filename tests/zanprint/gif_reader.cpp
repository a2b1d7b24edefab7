/*
 * Parses a GIF held in memory and decodes its first image, so tests can check a writer's output
 * byte by byte and code by code. A Cursor reads bytes with a sticky failure flag. ParseGif walks
 * the file in order: signature, screen descriptor, optional global table, any extensions (kept
 * whole), the image descriptor, optional local table, code size and data sub-blocks. DecodeLzw
 * then turns the joined data into colour indices, logging each code it reads. Any failure sets
 * error and returns early with ok still false.
 */
#include "gif_reader.h"

#include <fstream>
#include <iterator>

namespace {

// Holds only a reference, so the vector must outlive the cursor. Reading past the end yields 0 and
// sets failed, so a caller can read a whole header and check once.
struct Cursor {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  bool failed = false;
  int Byte() {
    if (at >= bytes.size()) {
      failed = true;
      return 0;
    }
    return bytes[at++];
  }
  // Two separate statements fix the order of the reads, which one expression with two Byte calls
  // would leave unspecified. Little-endian: bytes 0x10, 0x02 give 0x0210.
  int Word() {
    const int lo = Byte();
    return lo | (Byte() << 8);
  }
};

// Reads nothing unless bit 0x80 is set. The low three bits n give 2^(n+1) entries of 3 bytes each;
// n = 0 reads 6 bytes. A short file pushes zeros and sets failed.
void ReadTable(Cursor& c, int packed, std::vector<uint8_t>& table) {
  if (!(packed & 0x80)) return;
  const int entries = 1 << ((packed & 7) + 1);
  for (int i = 0; i < 3 * entries; ++i) table.push_back(static_cast<uint8_t>(c.Byte()));
}

// Reads sub-blocks up to the terminator; false when the file ends first.
bool ReadBlocks(Cursor& c, std::vector<uint8_t>& out, std::vector<int>* sizes) {
  // Each sub-block is a count byte n and then n bytes. A count of zero ends the chain, and sizes,
  // when given, gets every nonzero count.
  for (;;) {
    const int n = c.Byte();
    if (c.failed) return false;
    if (n == 0) return true;
    if (sizes) sizes->push_back(n);
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(c.Byte()));
    if (c.failed) return false;
  }
}

// A plain GIF LZW decoder that records every code it reads.
bool DecodeLzw(ParsedGif& g) {
  // With min_code_size 2, clear is 4, end is 5 and the first free code is 6.
  const int clear = 1 << g.min_code_size, end = clear + 1;
  std::vector<std::vector<uint8_t>> table;
  auto reset = [&] {
    // The clear and end slots stay empty, so a stream that uses either as data is caught below as
    // a reserved code.
    table.assign(static_cast<size_t>(end) + 1, {});
    for (int i = 0; i < clear; ++i) table[static_cast<size_t>(i)] = {static_cast<uint8_t>(i)};
  };
  reset();
  int width = g.min_code_size + 1;
  size_t bit = 0;
  int previous = -1;
  const size_t total_bits = g.data.size() * 8;
  // Stops once fewer bits than the current width remain.
  while (bit + static_cast<size_t>(width) <= total_bits) {
    int code = 0;
    for (int i = 0; i < width; ++i, ++bit) {
      // Bits are taken low bit first within each byte, and the code is built low bit first.
      if (g.data[bit / 8] & (1 << (bit % 8))) code |= 1 << i;
    }
    // next_code is the table size before this code adds anything.
    g.codes.push_back({code, width, static_cast<int>(table.size())});
    if (code == clear) {
      reset();
      width = g.min_code_size + 1;
      previous = -1;
      continue;
    }
    if (code == end) return true;
    std::vector<uint8_t> entry;
    if (code < static_cast<int>(table.size())) {
      entry = table[static_cast<size_t>(code)];
      if (entry.empty()) {
        g.error = "reserved code used";
        return false;
      }
      // A known code adds the previous string plus this one's first byte. Nothing is added after a
      // clear, or once the table holds 4096 entries.
      if (previous >= 0 && table.size() < 4096) {
        std::vector<uint8_t> added = table[static_cast<size_t>(previous)];
        added.push_back(entry[0]);
        table.push_back(added);
      }
    } else if (code == static_cast<int>(table.size()) && previous >= 0) {
      entry = table[static_cast<size_t>(previous)];
      entry.push_back(entry[0]);
      table.push_back(entry);
    } else {
      g.error = "code " + std::to_string(code) + " out of table";
      return false;
    }
    g.indices.insert(g.indices.end(), entry.begin(), entry.end());
    // With min size 2, codes are 3 bits until the table holds 8 entries, then 4 bits, and never
    // more than 12.
    if (table.size() == (size_t{1} << width) && width < 12) ++width;
    previous = code;
  }
  // The data ran out without an end code.
  g.error = "no end code";
  return false;
}

}  // namespace

ParsedGif ParseGif(const std::vector<uint8_t>& file) {
  ParsedGif g;
  Cursor c{file};
  std::string magic;
  // A file shorter than six bytes reads zeros here, so the signature check fails.
  for (int i = 0; i < 6; ++i) magic.push_back(static_cast<char>(c.Byte()));
  if (magic.substr(0, 3) != "GIF") {
    g.error = "no GIF signature";
    return g;
  }
  g.version = magic.substr(3);
  g.screen_width = c.Word();
  g.screen_height = c.Word();
  g.screen_packed = c.Byte();
  g.background = c.Byte();
  g.aspect = c.Byte();
  ReadTable(c, g.screen_packed, g.global_table);
  for (;;) {
    const int introducer = c.Byte();
    if (c.failed) {
      g.error = "file ends before the image";
      return g;
    }
    // An extension is stored as its label byte followed by its joined sub-blocks.
    if (introducer == 0x21) {
      std::vector<uint8_t> extension{static_cast<uint8_t>(c.Byte())};
      if (!ReadBlocks(c, extension, nullptr)) {
        g.error = "extension cut short";
        return g;
      }
      g.extensions.push_back(extension);
      continue;
    }
    if (introducer != 0x2C) {
      g.error = "unexpected byte " + std::to_string(introducer);
      return g;
    }
    break;
  }
  g.left = c.Word();
  g.top = c.Word();
  g.width = c.Word();
  g.height = c.Word();
  g.image_packed = c.Byte();
  ReadTable(c, g.image_packed, g.local_table);
  g.min_code_size = c.Byte();
  if (!ReadBlocks(c, g.data, &g.block_sizes)) {
    g.error = "image data cut short";
    return g;
  }
  // Checks the file's last byte, not the byte after the image data.
  g.trailer_last = !file.empty() && file.back() == 0x3B;
  // ok is set only when the decoder reaches an end code.
  if (!DecodeLzw(g)) return g;
  g.ok = true;
  return g;
}

// A file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
