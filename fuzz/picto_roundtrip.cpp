// Fuzz target: any pixels at any colour depth and image width are written
// by the GIF writer and read back by the tests' own decoder, which must give
// back exactly the pixels written (masked to the code size).
//   byte 0: bits per pixel - 1 (low 3 bits); bytes 1-2: image width; then pixels.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "gif_reader.h"
#include "zanprint/picto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int bits = (data[0] & 7) + 1;
  const int width = 1 + (data[1] | (data[2] << 8)) % 512;
  std::vector<uint8_t> pixels(data + 3, data + size);
  const int height = static_cast<int>(pixels.size()) / width;
  if (height == 0) return 0;
  pixels.resize(static_cast<size_t>(width) * height);

  const int handle = memfd_create("picto", 0);
  if (handle < 0) return 0;
  std::vector<GifColor> colors(size_t{1} << bits);
  GifWriter writer = GifOpenHandle(dup(handle));
  if (!writer || !GifPutScreenDesc(writer.get(), width, height, bits, 0, bits, colors) ||
      !GifPutImageDesc(writer.get(), 0, 0, width, height, false, bits, {})) {
    __builtin_trap();
  }
  for (int y = 0; y < height; ++y) {
    if (!GifPutLine(writer.get(), pixels.data() + static_cast<size_t>(y) * width, width)) __builtin_trap();
  }
  if (!GifClose(std::move(writer))) __builtin_trap();

  std::vector<uint8_t> file(static_cast<size_t>(lseek(handle, 0, SEEK_END)));
  if (pread(handle, file.data(), file.size(), 0) != static_cast<ssize_t>(file.size())) __builtin_trap();
  close(handle);
  const ParsedGif parsed = ParseGif(file);
  if (!parsed.ok) __builtin_trap();
  const int code_size = bits < 2 ? 2 : bits;
  for (uint8_t& p : pixels) p &= static_cast<uint8_t>((1u << code_size) - 1);
  if (parsed.indices != pixels) __builtin_trap();
  return 0;
}
