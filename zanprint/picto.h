// Picto: our small writer of GIF images (version GIF87a unless set otherwise)
// with the format's variable-code-length LZW compression of the image data.
//
// A file is written strictly in the order of the format: version, logical
// screen descriptor with an optional global colour table, image descriptors
// each with an optional local colour table and their compressed data in
// sub-blocks, extensions between images, and the trailer written by GifClose.
// Every operation returns success or failure and records the reason of a
// failure in one last-error code kept for the whole library.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// Last-error codes (GifLastError, GifPrintError).
enum GifError : int {
  kGifErrorNone = 0,
  kGifErrorOpen = 1,             // a file cannot be opened by name
  kGifErrorWrite = 2,            // a write fails
  kGifErrorScreenTwice = 3,      // a second screen descriptor
  kGifErrorImageActive = 4,      // the previous image still expects pixels
  kGifErrorNoColorTable = 5,     // image data without any colour table
  kGifErrorTooManyPixels = 6,    // a line longer than the pixels the image has left
  kGifErrorNoMemory = 7,         // an allocation fails
  kGifErrorCompressedWrite = 8,  // compressed data cannot be written
  kGifErrorClose = 9,            // the file cannot be closed
  kGifErrorNotOpen = 10,         // the writer is not open for writing
  kGifErrorBadCall = 11,         // a bad argument, or a call out of order
};

// One colour table entry.
struct GifColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

struct GifPrivateStruct;

// One writer per file: the values of the last screen and image descriptor.
struct GifWriterStruct {
  GifWriterStruct();
  ~GifWriterStruct();
  GifWriterStruct(const GifWriterStruct&) = delete;
  GifWriterStruct& operator=(const GifWriterStruct&) = delete;

  int16_t screen_width = 0;
  int16_t screen_height = 0;
  int16_t color_resolution = 0;       // 1..8, as handed to the screen descriptor
  int16_t screen_bits_per_pixel = 0;  // the global table has 2 to this power entries
  int16_t background_color = 0;       // colour index
  int16_t image_left = 0;
  int16_t image_top = 0;
  int16_t image_width = 0;
  int16_t image_height = 0;
  int16_t interlace = 0;              // 1: image rows interlaced
  int16_t image_bits_per_pixel = 0;   // the local table has 2 to this power entries
  std::vector<GifColor> global_colors;  // empty: no global table
  std::vector<GifColor> local_colors;   // empty: the current image has no local table

  std::unique_ptr<GifPrivateStruct> priv;  // state, stream and compressor
};

using GifWriter = std::unique_ptr<GifWriterStruct>;

// Opens a writer on an open file handle, which the writer owns from then on
// (GifClose closes it), and writes the version.  Null on failure; the handle
// then stays open and belongs to the caller.
GifWriter GifOpenHandle(int handle);

// Creates (or replaces) the named file and opens a writer on it.  With
// `test_existence` an existing file is left alone and the open fails.
GifWriter GifOpenFileName(const char* file_name, bool test_existence);

// Logical screen descriptor; `colors` empty means no global colour table,
// otherwise it must hold at least 2 ** bits_per_pixel entries.  Sizes run
// from 0 to 65535, as the format holds them.
bool GifPutScreenDesc(GifWriterStruct* writer, int width, int height, int color_resolution,
                      int background, int bits_per_pixel, std::span<const GifColor> colors);

// Image descriptor; starts the compression of the image's width * height
// pixels.  `colors` as for the screen descriptor, for the local table.
bool GifPutImageDesc(GifWriterStruct* writer, int left, int top, int width, int height,
                     bool interlace, int bits_per_pixel, std::span<const GifColor> colors);

// Compresses `length` pixels (0: one image width).  The image's data is
// finished off with its last pixel.
bool GifPutLine(GifWriterStruct* writer, const uint8_t* pixels, int length);

// Compresses one pixel.
bool GifPutPixel(GifWriterStruct* writer, uint8_t pixel);

// A comment extension (label 0xFE) holding `text`.
bool GifPutComment(GifWriterStruct* writer, const char* text);

// An extension block: 0x21, the label, the data in sub-blocks of at most 255
// bytes, the terminator 0.
bool GifPutExtension(GifWriterStruct* writer, int label, std::span<const uint8_t> data);

// Writes one sub-block of already compressed data for the current image in
// place of its pixels: block[0] is the count n, block[1..n] the bytes, coded
// with the LZW minimum code size that the image descriptor wrote.  A block
// whose count is 0 is the terminator and ends the image.
bool GifPutCodeBlock(GifWriterStruct* writer, const uint8_t* block);

// Writes the trailer, releases everything and closes the file.  Failure
// without any effect for no writer.
bool GifClose(GifWriter writer);

// The three characters after "GIF" that writers opened from now on write
// ("87a" or "89a"); false, and nothing changed, for any other length.
bool GifSetVersion(const char* version);

// Returns the last-error code and clears it.
int GifLastError();

// The message of an error code, or null for a code the library does not know.
const char* GifErrorMessage(int code);

// Writes the last error to standard error.
void GifPrintError();
