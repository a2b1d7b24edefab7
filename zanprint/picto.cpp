// Picto's file structure: opening, descriptors, extensions, the trailer and
// the library's last-error code.  The compression is in picto_lzw.cpp.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "zanprint/picto_internal.h"

namespace {

// One last-error code for the whole library, and the version new writers write.
int last_error = kGifErrorNone;
// The three characters that follow "GIF" in every new stream's header; only these three are ever
// copied, never the terminating nul.
char gif_version[4] = "87a";

struct ErrorMessage {
  int code;
  const char* text;
};

// GifErrorMessage looks codes up here; a code missing from the table gets no text.
const ErrorMessage kErrorMessages[] = {
    {kGifErrorOpen, "Failed to open given file"},
    {kGifErrorWrite, "Failed to Write to given file"},
    {kGifErrorScreenTwice, "Screen Descriptor already been set"},
    {kGifErrorImageActive, "Image Descriptor is still active"},
    {kGifErrorNoColorTable, "Neither Global Nor Local color map"},
    {kGifErrorTooManyPixels, "#Pixels bigger than Width * Height"},
    {kGifErrorNoMemory, "Fail to allocate required memory"},
    {kGifErrorCompressedWrite, "Write failed (disk full?)"},
    {kGifErrorClose, "Failed to close given file"},
    {kGifErrorNotOpen, "Given file was not opened for write"},
    {kGifErrorBadCall, "Bad argument or call out of order"},
};

// These are byte values of the GIF format: image separator, extension introducer, trailer, comment
// label, and the packed-byte flags for a colour table that follows and for interlaced rows.
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kCommentLabel = 0xFE;
constexpr uint8_t kHasColorTable = 0x80;
constexpr uint8_t kInterlaced = 0x40;

// Records the code as the last error and returns false, so that callers can fail in one statement.
bool Fail(int code) {
  GifSetError(code);
  return false;
}

// Keeps the program's out-of-memory handler out of the writer's own
// allocations while it lives, so that their failure comes back as a result.
struct QuietAllocation {
  // Removing the handler makes a nothrow new come back null instead of calling the handler, and
  // the destructor puts the old handler back on every way out of the scope.
  QuietAllocation() : saved(std::set_new_handler(nullptr)) {}
  ~QuietAllocation() { std::set_new_handler(saved); }
  QuietAllocation(const QuietAllocation&) = delete;
  QuietAllocation& operator=(const QuietAllocation&) = delete;
  std::new_handler saved;
};

// Partial writes continue from where they stopped, and EINTR retries. Any other failure, or a
// write of zero bytes, returns false with `used` unchanged, so the count of buffered bytes is
// reset only after all of them are written.
bool StreamFlush(GifStreamStruct& stream) {
  size_t done = 0;
  while (done < stream.used) {
    const ssize_t n = write(stream.handle, stream.buffer.get() + done, stream.used - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  stream.used = 0;
  return true;
}

// A null writer, or one without its private part, counts as not open.
bool IsOpen(const GifWriterStruct* writer) {
  return writer != nullptr && writer->priv != nullptr && (writer->priv->state & kGifStateOpen);
}

// An image is active only while pixels remain, so once its last pixel is sent, a new image
// descriptor or an extension may follow.
bool ImageExpectsPixels(const GifPrivateStruct& p) {
  return (p.state & kGifStateImage) && p.pixels_left > 0;
}

// Writes the value little-endian: 640 (0x280) becomes 0x80 then 0x02.
void PutWord(uint8_t* at, int value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// Sizes are 16-bit fields of the descriptors.
bool ValidSize(int width, int height) {
  return width >= 0 && height >= 0 && width <= 0xFFFF && height <= 0xFFFF;
}

// An empty span means no table. Otherwise it needs at least 2 ** bits entries (2 for 1 bit), and
// any extra entries are left out when the table is copied.
bool ValidTable(int bits_per_pixel, std::span<const GifColor> colors) {
  if (bits_per_pixel < 1 || bits_per_pixel > 8) return false;
  return colors.empty() || colors.size() >= (size_t{1} << bits_per_pixel);
}

// Writes a colour table of 2 ** bits entries, red, green, blue each.
bool WriteColors(GifStreamStruct& stream, const std::vector<GifColor>& colors) {
  // The callers copy exactly 2 ** bits entries into these vectors, and an empty vector writes
  // nothing.
  for (const GifColor& c : colors) {
    const uint8_t rgb[3] = {c.red, c.green, c.blue};
    if (!GifStreamWrite(stream, rgb, 3)) return false;
  }
  return true;
}

// This is the shared path of GifPutLine and GifPutPixel, and it refuses pixels once raw code
// blocks have taken over the image. A call that would pass the image's pixel count fails before
// any of its pixels are counted. For a 1024 by 640 image, 655360 pixels in all are accepted.
bool CompressChecked(GifWriterStruct* writer, const uint8_t* pixels, size_t count) {
  if (!IsOpen(writer)) return Fail(kGifErrorNotOpen);
  GifPrivateStruct& p = *writer->priv;
  if (!(p.state & kGifStateImage) || (p.state & kGifStateRawBlocks)) return Fail(kGifErrorBadCall);
  if (count > p.pixels_left) return Fail(kGifErrorTooManyPixels);
  p.pixels_left -= static_cast<uint32_t>(count);
  return GifCompressPixels(p, pixels, count);
}

}  // namespace

GifWriterStruct::GifWriterStruct() = default;
GifWriterStruct::~GifWriterStruct() = default;

void GifSetError(int code) { last_error = code; }

// Bytes are copied into the buffer, and the buffer is written out only when it is full and more
// bytes remain. A buffer filled exactly stays full until the next write or StreamFlush, so the
// tail of the stream reaches the handle only at GifClose.
bool GifStreamWrite(GifStreamStruct& stream, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    if (stream.used == kGifStreamBufferSize && !StreamFlush(stream)) return false;
    const size_t room = kGifStreamBufferSize - stream.used;
    const size_t n = count < room ? count : room;
    std::memcpy(stream.buffer.get() + stream.used, bytes, n);
    stream.used += n;
    bytes += n;
    count -= n;
  }
  return true;
}

// Every failure returns null with the last error set and leaves the handle open; only
// GifOpenFileName closes a handle it opened itself.
GifWriter GifOpenHandle(int handle) {
  // Linux handles have no text mode: every handle is untranslated already.
  // A failed allocation is error 7, not the program's out-of-memory handler.
  const QuietAllocation quiet;
  GifWriter writer(new (std::nothrow) GifWriterStruct);
  if (!writer) {
    GifSetError(kGifErrorNoMemory);
    return nullptr;
  }
  writer->priv.reset(new (std::nothrow) GifPrivateStruct);
  if (!writer->priv) {
    GifSetError(kGifErrorNoMemory);
    return nullptr;
  }
  GifPrivateStruct& p = *writer->priv;
  p.file.buffer.reset(new (std::nothrow) uint8_t[kGifStreamBufferSize]);
  p.string_table.reset(new (std::nothrow) uint32_t[kGifStringTableSize]);
  if (!p.file.buffer || !p.string_table) {
    GifSetError(kGifErrorNoMemory);
    return nullptr;
  }
  p.file.handle = handle;
  // The header is six bytes: "GIF" and the current version.
  uint8_t version[6] = {'G', 'I', 'F'};
  std::memcpy(version + 3, gif_version, 3);
  if (!GifStreamWrite(p.file, version, sizeof version)) {
    GifSetError(kGifErrorWrite);
    return nullptr;
  }
  // Every string-table entry is marked empty before the compressor uses the table.
  for (int i = 0; i < kGifStringTableSize; ++i) p.string_table[i] = kGifEmptyEntry;
  p.state = kGifStateOpen;
  // A successful open clears any earlier error.
  last_error = kGifErrorNone;
  return writer;
}

// With test_existence, O_EXCL makes the open fail on a file that already exists. A null name fails
// like any other open.
GifWriter GifOpenFileName(const char* file_name, bool test_existence) {
  int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  if (test_existence) flags |= O_EXCL;
  const int handle = file_name != nullptr ? open(file_name, flags, 0666) : -1;
  if (handle < 0) {
    GifSetError(kGifErrorOpen);
    return nullptr;
  }
  GifWriter writer = GifOpenHandle(handle);
  // GifOpenHandle leaves the handle to its caller on failure, so it is closed here.
  if (!writer) close(handle);
  return writer;
}

bool GifPutScreenDesc(GifWriterStruct* writer, int width, int height, int color_resolution,
                      int background, int bits_per_pixel, std::span<const GifColor> colors) {
  // This test comes before the open check, so a second screen descriptor reports ScreenTwice
  // rather than a generic error.
  if (writer != nullptr && writer->priv != nullptr && (writer->priv->state & kGifStateScreen)) {
    return Fail(kGifErrorScreenTwice);
  }
  if (!IsOpen(writer)) return Fail(kGifErrorNotOpen);
  if (!ValidTable(bits_per_pixel, colors) || !ValidSize(width, height) || color_resolution < 1 ||
      color_resolution > 8) {
    return Fail(kGifErrorBadCall);
  }
  GifPrivateStruct& p = *writer->priv;
  writer->screen_width = static_cast<int16_t>(width);
  writer->screen_height = static_cast<int16_t>(height);
  writer->color_resolution = static_cast<int16_t>(color_resolution);
  writer->background_color = static_cast<int16_t>(background);
  writer->screen_bits_per_pixel = static_cast<int16_t>(bits_per_pixel);
  writer->global_colors.clear();
  if (!colors.empty()) {
    // Only the first 2 ** bits colours are kept; the program's two-entry table with 1 bit is kept
    // whole.
    writer->global_colors.assign(colors.begin(), colors.begin() + (1 << bits_per_pixel));
  }
  uint8_t desc[7];
  PutWord(desc, width);
  PutWord(desc + 2, height);
  // For the program's call (a table, resolution 1, 1 bit) this gives 0x80 + 0 * 16 + 0 = 0x80.
  desc[4] = static_cast<uint8_t>((colors.empty() ? 0 : kHasColorTable) +
                                 (color_resolution - 1) * 16 + (bits_per_pixel - 1));
  desc[5] = static_cast<uint8_t>(background);
  desc[6] = 0;  // no aspect ratio given
  if (!GifStreamWrite(p.file, desc, sizeof desc) || !WriteColors(p.file, writer->global_colors)) {
    return Fail(kGifErrorWrite);
  }
  // The screen bit is set only after the descriptor and its table have been written.
  p.state |= kGifStateScreen;
  return true;
}

bool GifPutImageDesc(GifWriterStruct* writer, int left, int top, int width, int height,
                     bool interlace, int bits_per_pixel, std::span<const GifColor> colors) {
  if (!IsOpen(writer)) return Fail(kGifErrorNotOpen);
  GifPrivateStruct& p = *writer->priv;
  // A new image is refused while the previous one still expects pixels.
  if (ImageExpectsPixels(p)) return Fail(kGifErrorImageActive);
  if (!ValidTable(bits_per_pixel, colors) || !ValidSize(width, height)) return Fail(kGifErrorBadCall);
  writer->image_left = static_cast<int16_t>(left);
  writer->image_top = static_cast<int16_t>(top);
  writer->image_width = static_cast<int16_t>(width);
  writer->image_height = static_cast<int16_t>(height);
  writer->interlace = interlace ? 1 : 0;
  writer->image_bits_per_pixel = static_cast<int16_t>(bits_per_pixel);
  // A local table belongs to its image alone; an image without one uses the
  // global table.
  writer->local_colors.clear();
  if (!colors.empty()) {
    writer->local_colors.assign(colors.begin(), colors.begin() + (1 << bits_per_pixel));
  }
  uint8_t desc[10];
  desc[0] = kImageSeparator;
  PutWord(desc + 1, left);
  PutWord(desc + 3, top);
  PutWord(desc + 5, width);
  PutWord(desc + 7, height);
  desc[9] = static_cast<uint8_t>((colors.empty() ? 0 : kHasColorTable) +
                                 (interlace ? kInterlaced : 0) + (bits_per_pixel - 1));
  if (!GifStreamWrite(p.file, desc, sizeof desc) || !WriteColors(p.file, writer->local_colors)) {
    return Fail(kGifErrorWrite);
  }
  // The image must have a colour table from somewhere: this image's own table or the global table
  // of GifPutScreenDesc. This test runs after the descriptor bytes have been written.
  if (writer->global_colors.empty() && writer->local_colors.empty()) {
    return Fail(kGifErrorNoColorTable);
  }
  p.state |= kGifStateImage;
  // Raw-block mode left over from an earlier image is cleared, so this image's pixels go through
  // the compressor.
  p.state &= ~static_cast<unsigned>(kGifStateRawBlocks);
  // The product is taken as unsigned 32 bits: 1024 * 640 = 655360 pixels.
  p.pixels_left = static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
  // The initial code size comes from the table that applies, global unless a local one was given;
  // for the program it is 1.
  const int code_size =
      writer->local_colors.empty() ? writer->screen_bits_per_pixel : writer->image_bits_per_pixel;
  if (!GifStartCompression(p, code_size)) return false;
  // For an image of zero pixels, GifCompressPixels is called once here with none, since no
  // GifPutLine or GifPutPixel could reach it.
  return p.pixels_left > 0 || GifCompressPixels(p, nullptr, 0);
}

bool GifPutLine(GifWriterStruct* writer, const uint8_t* pixels, int length) {
  if (!IsOpen(writer)) return Fail(kGifErrorNotOpen);
  if (length < 0) return Fail(kGifErrorBadCall);
  // A length of 0 means one full image row; the stored width is read back as unsigned 16 bits.
  if (length == 0) length = static_cast<uint16_t>(writer->image_width);
  return CompressChecked(writer, pixels, static_cast<size_t>(length));
}

bool GifPutPixel(GifWriterStruct* writer, uint8_t pixel) { return CompressChecked(writer, &pixel, 1); }

bool GifPutComment(GifWriterStruct* writer, const char* text) {
  // With null text the data is empty, so only the introducer, the label and the terminator are
  // written.
  const size_t length = text != nullptr ? std::strlen(text) : 0;
  return GifPutExtension(writer, kCommentLabel,
                         std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text), length));
}

bool GifPutExtension(GifWriterStruct* writer, int label, std::span<const uint8_t> data) {
  if (!IsOpen(writer)) return Fail(kGifErrorNotOpen);
  GifPrivateStruct& p = *writer->priv;
  // Extensions are refused while the image state bit is set.
  if (p.state & kGifStateImage) return Fail(kGifErrorImageActive);
  const uint8_t head[2] = {kExtensionIntroducer, static_cast<uint8_t>(label)};
  if (!GifStreamWrite(p.file, head, 2)) return Fail(kGifErrorWrite);
  // Data longer than one sub-block continues in further sub-blocks.
  while (!data.empty()) {
    // Each sub-block is one count byte followed by at most kGifMaxBlock data bytes.
    const size_t n = data.size() < kGifMaxBlock ? data.size() : kGifMaxBlock;
    const uint8_t count = static_cast<uint8_t>(n);
    if (!GifStreamWrite(p.file, &count, 1) || !GifStreamWrite(p.file, data.data(), n)) {
      return Fail(kGifErrorWrite);
    }
    data = data.subspan(n);
  }
  const uint8_t terminator = 0;
  // A zero-length sub-block ends the extension.
  if (!GifStreamWrite(p.file, &terminator, 1)) return Fail(kGifErrorWrite);
  return true;
}

// Each block is a count byte followed by that many bytes. The first block of an image switches it
// to raw mode, which is allowed only while pixels remain and before any pixel has reached the
// compressor (prefix still unset). A block with a count of zero ends the image.
bool GifPutCodeBlock(GifWriterStruct* writer, const uint8_t* block) {
  if (!IsOpen(writer)) return Fail(kGifErrorNotOpen);
  GifPrivateStruct& p = *writer->priv;
  if (!(p.state & kGifStateImage) || block == nullptr) return Fail(kGifErrorBadCall);
  if (!(p.state & kGifStateRawBlocks)) {
    if (p.prefix != kGifNoPrefix || p.pixels_left == 0) return Fail(kGifErrorBadCall);
    // The ready-made blocks replace the compressor's output, its first
    // clear code included.
    p.state |= kGifStateRawBlocks;
    // The compressor's pending partial block and bits are dropped so that none of them is written
    // later.
    p.block[0] = 0;
    p.bit_accumulator = 0;
    p.bit_count = 0;
  }
  // The count byte and its data go out as given, unchecked.
  if (!GifStreamWrite(p.file, block, 1 + static_cast<size_t>(block[0]))) {
    return Fail(kGifErrorWrite);
  }
  if (block[0] == 0) {
    // The terminator block ends the image, and a new image descriptor or extension may follow.
    p.state &= ~static_cast<unsigned>(kGifStateImage | kGifStateRawBlocks);
    p.pixels_left = 0;
  }
  return true;
}

bool GifClose(GifWriter writer) {
  if (!writer) return false;
  if (!IsOpen(writer.get())) return Fail(kGifErrorNotOpen);
  GifStreamStruct& stream = writer->priv->file;
  bool ok = GifStreamWrite(stream, &kTrailer, 1);
  // The flush and the close sit before `&& ok`, so they run even after an earlier failure, and the
  // handle is closed in every case.
  ok = StreamFlush(stream) && ok;
  ok = close(stream.handle) == 0 && ok;
  if (!ok) return Fail(kGifErrorClose);
  return true;
}

// The version must be exactly three characters, and it applies to writers opened afterwards.
bool GifSetVersion(const char* version) {
  if (version == nullptr || std::strlen(version) != 3) return false;
  std::memcpy(gif_version, version, 3);
  return true;
}

// Reading the code clears it, so a second call returns kGifErrorNone until the next failure.
int GifLastError() {
  const int code = last_error;
  last_error = kGifErrorNone;
  return code;
}

const char* GifErrorMessage(int code) {
  for (const ErrorMessage& m : kErrorMessages) {
    if (m.code == code) return m.text;
  }
  return nullptr;
}

// Unlike GifLastError, this leaves the code in place.
void GifPrintError() {
  const char* message = GifErrorMessage(last_error);
  if (message != nullptr) {
    std::fprintf(stderr, "\nPicto error: %s.\n", message);
  } else {
    std::fprintf(stderr, "\nPicto undefined error %d.\n", last_error);
  }
}
