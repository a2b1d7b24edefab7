// The GIF writer, checked by our own structural reader and by stb_image.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failing_allocation.h"
#include "gif_reader.h"
#include "zanprint/picto.h"

namespace {

// Entry 0 is black and entry 1 is white, which is why ExpectDecodesTo maps a one-bit index 1 to
// 0xFFFFFF.
const std::array<GifColor, 2> kBlackWhite = {GifColor{0, 0, 0}, GifColor{255, 255, 255}};

// The process id in the name keeps separate runs of the test binary off each other's files.
std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("picto_" + std::to_string(getpid()) + "_" + name))
      .string();
}

// A table whose entry i has red i, so that decoded colours give back indices.
std::vector<GifColor> IndexColors(int bits) {
  // Green and blue are zero, so with 8 bits red runs 0 to 255 and matches the index.
  std::vector<GifColor> colors;
  for (int i = 0; i < (1 << bits); ++i) colors.push_back({static_cast<uint8_t>(i), 0, 0});
  return colors;
}

// Writes one image of `pixels` (row by row) with a global table of `bits`.
std::vector<uint8_t> WriteImage(int width, int height, int bits, const std::vector<uint8_t>& pixels) {
  // A non-void helper cannot use ASSERT, so failures are recorded with EXPECT and the steps go on:
  // open, screen, image, rows, close, then read back and delete.
  const std::string path = TempPath("image.gif");
  GifWriter writer = GifOpenFileName(path.c_str(), false);
  EXPECT_TRUE(writer);
  const std::vector<GifColor> colors = bits == 1 ? std::vector<GifColor>(kBlackWhite.begin(), kBlackWhite.end())
                                                 : IndexColors(bits);
  EXPECT_TRUE(GifPutScreenDesc(writer.get(), width, height, bits, 0, bits, colors));
  // No local table, so the image uses the global table.
  EXPECT_TRUE(GifPutImageDesc(writer.get(), 0, 0, width, height, false, bits, {}));
  for (int y = 0; y < height; ++y) {
    EXPECT_TRUE(GifPutLine(writer.get(), pixels.data() + static_cast<size_t>(y) * width, width));
  }
  EXPECT_TRUE(GifClose(std::move(writer)));
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::remove(path.c_str());
  return bytes;
}

std::vector<uint8_t> Noise(size_t count, int bits, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> pixels(count);
  // The mask keeps values below 2^bits; bits 2 gives mask 3.
  for (uint8_t& p : pixels) p = static_cast<uint8_t>(random() & ((1u << bits) - 1));
  return pixels;
}

// Both decoders must give back exactly the pixels written.
void ExpectDecodesTo(const std::vector<uint8_t>& file, int width, int height, int bits,
                     const std::vector<uint8_t>& pixels) {
  const ParsedGif parsed = ParseGif(file);
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.indices, pixels);
  EXPECT_TRUE(parsed.trailer_last);
  int w = 0, h = 0;
  const std::vector<uint32_t> rgb = StbDecodeGif(file, &w, &h);
  ASSERT_EQ(w, width);
  ASSERT_EQ(h, height);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // One-bit pixels become black or white. Other depths become red equal to the index, shifted
    // into bits 16 to 23.
    const uint32_t expected = bits == 1 ? (pixels[i] ? 0xFFFFFFu : 0u) : uint32_t{pixels[i]} << 16;
    ASSERT_EQ(rgb[i], expected) << "pixel " << i;
  }
}

TEST(PictoTest, PrinterImageOfPaperHasTheFixedHeaderAndDecodesBlack) {
  // An all-zero image: the paper with nothing on it.
  const std::vector<uint8_t> pixels(1024 * 640, 0);
  const std::vector<uint8_t> file = WriteImage(1024, 640, 1, pixels);
  const std::vector<uint8_t> head = {'G', 'I', 'F', '8', '7', 'a', 0x00, 0x04, 0x80, 0x02, 0x80, 0x00,
                                     0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x2C, 0x00, 0x00, 0x00,
                                     0x00, 0x00, 0x04, 0x80, 0x02, 0x00, 0x02};
  ASSERT_GT(file.size(), head.size());
  // The whole opening of the file is compared at once.
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + head.size()), head);
  EXPECT_EQ(file[file.size() - 2], 0x00);  // block terminator
  EXPECT_EQ(file.back(), 0x3B);
  ExpectDecodesTo(file, 1024, 640, 1, pixels);
  // A one-bit image is coded with code size 2: the first code is the clear
  // code 4 in 3 bits.
  const ParsedGif parsed = ParseGif(file);
  // Code size 2 makes clear 4 and end 5, and the first code is read in 3 bits.
  ASSERT_FALSE(parsed.codes.empty());
  EXPECT_EQ(parsed.codes[0].code, 4);
  EXPECT_EQ(parsed.codes[0].width, 3);
  EXPECT_EQ(parsed.codes.back().code, 5);
}

TEST(PictoTest, NoiseDecodesExactlyAtEveryCodeSize) {
  for (int bits : {1, 2, 4, 8}) {
    SCOPED_TRACE(bits);
    const int width = 301, height = 97;
    // The seed changes with the depth, so each size gets its own noise.
    const std::vector<uint8_t> pixels = Noise(static_cast<size_t>(width) * height, bits, 7u + bits);
    const std::vector<uint8_t> file = WriteImage(width, height, bits, pixels);
    ExpectDecodesTo(file, width, height, bits, pixels);
    // One-bit images are still coded with the minimum code size of 2.
    EXPECT_EQ(ParseGif(file).min_code_size, bits < 2 ? 2 : bits);
  }
}

TEST(PictoTest, CodeWidthGrowsToTwelveAndClearCodeRestartsAtFull) {
  // One-bit noise fills the table several times over.
  const int width = 1024, height = 640;
  // 655,360 random bits barely compress, so the 4096-entry table fills again and again.
  const std::vector<uint8_t> pixels = Noise(static_cast<size_t>(width) * height, 1, 42);
  const std::vector<uint8_t> file = WriteImage(width, height, 1, pixels);
  ExpectDecodesTo(file, width, height, 1, pixels);
  const ParsedGif parsed = ParseGif(file);
  // Indexed by code width, 0 to 12.
  std::vector<bool> seen(13, false);
  int clears = 0;
  for (size_t i = 0; i < parsed.codes.size(); ++i) {
    const GifCodeRecord& r = parsed.codes[i];
    seen[static_cast<size_t>(r.width)] = true;
    // 4 is the clear code for code size 2.
    if (r.code != 4) continue;
    ++clears;
    // The opening clear is not a restart.
    if (i == 0) continue;
    // A clear in mid-stream comes when the table holds 4095 codes, in 12
    // bits, and the next code is back at 3 bits.
    EXPECT_EQ(r.width, 12);
    EXPECT_EQ(r.next_code, 4095);
    ASSERT_LT(i + 1, parsed.codes.size());
    // After a clear, the width drops back to code size plus one.
    EXPECT_EQ(parsed.codes[i + 1].width, 3);
  }
  // The opening clear plus at least two restarts.
  EXPECT_GT(clears, 2);
  for (int w = 3; w <= 12; ++w) EXPECT_TRUE(seen[static_cast<size_t>(w)]) << w;
}

TEST(PictoTest, DataOfExactly255BytesIsOneFullBlockThenTheTerminator) {
  // Grow a noise image one pixel at a time until its data is 255 bytes.
  for (int count = 200; count < 2000; ++count) {
    const std::vector<uint8_t> pixels = Noise(static_cast<size_t>(count), 1, 3);
    const std::vector<uint8_t> file = WriteImage(count, 1, 1, pixels);
    const ParsedGif parsed = ParseGif(file);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    if (parsed.data.size() < 255) continue;
    if (parsed.data.size() > 255) continue;
    EXPECT_EQ(parsed.block_sizes, std::vector<int>{255});
    // code size, count 255, 255 bytes, terminator, trailer
    ASSERT_GT(file.size(), 259u);
    // 259 bytes back from the end is code size, count, 255 data bytes, terminator and trailer:
    // 1+1+255+1+1. The value 2 is the one-bit code size.
    EXPECT_EQ(file[file.size() - 259], 2);
    EXPECT_EQ(file[file.size() - 258], 255);
    EXPECT_EQ(file[file.size() - 2], 0);
    ExpectDecodesTo(file, count, 1, 1, pixels);
    return;
  }
  FAIL() << "no image came to 255 bytes of data";
}

TEST(PictoTest, LongDataIsSplitIntoFullBlocks) {
  // 10,000 random 8-bit pixels give far more than 510 data bytes, so there are at least three
  // blocks.
  const std::vector<uint8_t> pixels = Noise(100 * 100, 8, 5);
  const ParsedGif parsed = ParseGif(WriteImage(100, 100, 8, pixels));
  ASSERT_TRUE(parsed.ok) << parsed.error;
  ASSERT_GT(parsed.block_sizes.size(), 2u);
  // Every block but the last must be full. The last is nonzero because the terminator is left out
  // of block_sizes.
  for (size_t i = 0; i + 1 < parsed.block_sizes.size(); ++i) EXPECT_EQ(parsed.block_sizes[i], 255);
  EXPECT_GT(parsed.block_sizes.back(), 0);
}

TEST(PictoTest, LineOfLengthZeroIsOneImageWidth) {
  const int width = 13, height = 5;
  const std::vector<uint8_t> pixels = Noise(width * height, 2, 9);
  const std::string path = TempPath("zero.gif");
  GifWriter writer = GifOpenFileName(path.c_str(), false);
  ASSERT_TRUE(writer);
  ASSERT_TRUE(GifPutScreenDesc(writer.get(), width, height, 2, 0, 2, IndexColors(2)));
  ASSERT_TRUE(GifPutImageDesc(writer.get(), 0, 0, width, height, false, 2, {}));
  // Each zero-length call writes a full row of 13, so five calls fill the 65 pixels.
  for (int y = 0; y < height; ++y) ASSERT_TRUE(GifPutLine(writer.get(), pixels.data() + y * width, 0));
  // The image is complete: one more pixel is refused.
  EXPECT_FALSE(GifPutPixel(writer.get(), 0));
  ASSERT_TRUE(GifClose(std::move(writer)));
  ExpectDecodesTo(ReadFileBytes(path), width, height, 2, pixels);
  std::remove(path.c_str());
}

// Runs `body` on a fresh writer of a temporary file and returns the file.
std::vector<uint8_t> WithWriter(const std::function<void(GifWriterStruct*)>& body) {
  const std::string path = TempPath("writer.gif");
  GifWriter writer = GifOpenFileName(path.c_str(), false);
  EXPECT_TRUE(writer);
  body(writer.get());
  GifClose(std::move(writer));
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::remove(path.c_str());
  return bytes;
}

TEST(PictoTest, SecondScreenDescriptorFailsAndWritesNothing) {
  const std::vector<uint8_t> file = WithWriter([](GifWriterStruct* w) {
    ASSERT_TRUE(GifPutScreenDesc(w, 4, 4, 1, 0, 1, kBlackWhite));
    EXPECT_FALSE(GifPutScreenDesc(w, 8, 8, 1, 0, 1, kBlackWhite));
    EXPECT_EQ(GifLastError(), kGifErrorScreenTwice);
  });
  // Version, one descriptor with its table, the trailer.
  EXPECT_EQ(file.size(), 6u + 7u + 6u + 1u);
}

TEST(PictoTest, MisuseIsRefusedWithItsErrorCode) {
  // A default-constructed writer counts as never opened.
  GifWriterStruct unopened;
  const uint8_t pixel = 0;
  EXPECT_FALSE(GifPutLine(&unopened, &pixel, 1));
  EXPECT_EQ(GifLastError(), kGifErrorNotOpen);
  EXPECT_EQ(GifLastError(), kGifErrorNone);  // reading clears it
  EXPECT_FALSE(GifPutImageDesc(nullptr, 0, 0, 1, 1, false, 1, {}));
  EXPECT_EQ(GifLastError(), kGifErrorNotOpen);
  // A null writer cannot be closed.
  EXPECT_FALSE(GifClose(nullptr));

  WithWriter([](GifWriterStruct* w) {
    // No colour table anywhere.
    ASSERT_TRUE(GifPutScreenDesc(w, 4, 4, 1, 0, 1, {}));
    EXPECT_FALSE(GifPutImageDesc(w, 0, 0, 4, 4, false, 1, {}));
    EXPECT_EQ(GifLastError(), kGifErrorNoColorTable);
    // A table shorter than its bits per pixel say.
    EXPECT_FALSE(GifPutImageDesc(w, 0, 0, 4, 4, false, 2, kBlackWhite));
    EXPECT_EQ(GifLastError(), kGifErrorBadCall);
    ASSERT_TRUE(GifPutImageDesc(w, 0, 0, 4, 4, false, 1, kBlackWhite));
    const uint8_t row[5] = {};
    EXPECT_FALSE(GifPutLine(w, row, 5 * 4));  // more than the 16 pixels of the image
    EXPECT_EQ(GifLastError(), kGifErrorTooManyPixels);
    // Four of the sixteen pixels are written, so the image stays active and both calls below are
    // refused.
    EXPECT_TRUE(GifPutLine(w, row, 4));
    EXPECT_FALSE(GifPutImageDesc(w, 0, 0, 4, 4, false, 1, kBlackWhite));
    EXPECT_EQ(GifLastError(), kGifErrorImageActive);
    EXPECT_FALSE(GifPutComment(w, "in the middle of an image"));
    EXPECT_EQ(GifLastError(), kGifErrorImageActive);
  });
}

TEST(PictoTest, SizesBeyondSixteenBitsAreRefusedNotCut) {
  // The descriptors hold 16-bit sizes: a larger one would be written cut
  // down while the writer went on expecting all of its pixels.
  const std::vector<uint8_t> file = WithWriter([](GifWriterStruct* w) {
    EXPECT_FALSE(GifPutScreenDesc(w, 65536, 2, 1, 0, 1, kBlackWhite));
    EXPECT_EQ(GifLastError(), kGifErrorBadCall);
    EXPECT_FALSE(GifPutScreenDesc(w, 2, 70000, 1, 0, 1, kBlackWhite));
    EXPECT_EQ(GifLastError(), kGifErrorBadCall);
    // 65535 is the largest size accepted.
    ASSERT_TRUE(GifPutScreenDesc(w, 65535, 2, 1, 0, 1, kBlackWhite));
    for (const auto& [width, height] : {std::pair{65536, 1}, {1, 65536}, {70000, 2}}) {
      // Each of these sizes goes past 16 bits in one dimension.
      EXPECT_FALSE(GifPutImageDesc(w, 0, 0, width, height, false, 1, {})) << width << "x" << height;
      EXPECT_EQ(GifLastError(), kGifErrorBadCall);
    }
  });
  // Version, the one screen descriptor with its table, the trailer.
  EXPECT_EQ(file.size(), 6u + 7u + 6u + 1u);
}

TEST(PictoTest, NoMemoryIsErrorSevenNotTheMemoryHandler) {
  const int handle = open("/dev/null", O_WRONLY);
  ASSERT_GE(handle, 0);
  {
    // While failing lives, nothrow allocations fail.
    FailingAllocation failing;
    EXPECT_FALSE(GifOpenHandle(handle));
    EXPECT_EQ(failing.HandlerCalls(), 0);
  }
  // Read after failing is destroyed, so the check itself allocates normally.
  EXPECT_EQ(GifLastError(), kGifErrorNoMemory);
  // The handle stays the caller's.
  EXPECT_EQ(close(handle), 0);
}

TEST(PictoTest, OpenByNameReportsFailuresAndHonoursTheExistenceTest) {
  EXPECT_FALSE(GifOpenFileName("/nonexistent-dir/x.gif", false));
  EXPECT_EQ(GifLastError(), kGifErrorOpen);
  const std::string path = TempPath("exists.gif");
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("keep", f);
  std::fclose(f);
  // With the existence test on, an existing file is refused and keeps its 4 bytes.
  EXPECT_FALSE(GifOpenFileName(path.c_str(), true));
  EXPECT_EQ(GifLastError(), kGifErrorOpen);
  EXPECT_EQ(ReadFileBytes(path).size(), 4u);
  // Without it the file is overwritten. Closing with no descriptors leaves just the signature and
  // the trailer.
  GifWriter writer = GifOpenFileName(path.c_str(), false);
  ASSERT_TRUE(writer);
  EXPECT_TRUE(GifClose(std::move(writer)));
  EXPECT_EQ(ReadFileBytes(path), (std::vector<uint8_t>{'G', 'I', 'F', '8', '7', 'a', 0x3B}));
  std::remove(path.c_str());
}

TEST(PictoTest, WriteFailuresAreReported) {
  // /dev/full refuses every write with "no space".
  const int handle = open("/dev/full", O_WRONLY);
  ASSERT_GE(handle, 0);
  GifWriter writer = GifOpenHandle(handle);
  ASSERT_TRUE(writer);
  ASSERT_TRUE(GifPutScreenDesc(writer.get(), 1024, 640, 1, 0, 1, kBlackWhite));
  ASSERT_TRUE(GifPutImageDesc(writer.get(), 0, 0, 1024, 640, false, 1, {}));
  const std::vector<uint8_t> pixels = Noise(1024 * 640, 1, 1);
  bool failed = false;
  // The loop stops at the first refused line, so failed means some line failed.
  for (int y = 0; y < 640 && !failed; ++y) failed = !GifPutLine(writer.get(), pixels.data() + y * 1024, 1024);
  EXPECT_TRUE(failed);
  EXPECT_EQ(GifLastError(), kGifErrorCompressedWrite);
  // Closing after a failed write fails too.
  EXPECT_FALSE(GifClose(std::move(writer)));
  EXPECT_EQ(GifLastError(), kGifErrorClose);

  // A small file fails only when it is closed.
  const int second = open("/dev/full", O_WRONLY);
  writer = GifOpenHandle(second);
  ASSERT_TRUE(writer);
  EXPECT_TRUE(GifPutScreenDesc(writer.get(), 2, 2, 1, 0, 1, kBlackWhite));
  EXPECT_FALSE(GifClose(std::move(writer)));
  EXPECT_EQ(GifLastError(), kGifErrorClose);
}

TEST(PictoTest, ErrorMessagesAndPrintedForm) {
  const struct {
    int code;
    const char* message;
  } cases[] = {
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
  };
  for (const auto& c : cases) {
    ASSERT_NE(GifErrorMessage(c.code), nullptr) << c.code;
    EXPECT_STREQ(GifErrorMessage(c.code), c.message);
  }
  // Zero and codes outside the table have no message.
  EXPECT_EQ(GifErrorMessage(0), nullptr);
  EXPECT_EQ(GifErrorMessage(77), nullptr);

  // Printing shows the last error and leaves it set.
  GifWriterStruct unopened;
  // Leaves kGifErrorNotOpen set for the print below.
  GifPutLine(&unopened, nullptr, 1);
  testing::internal::CaptureStderr();
  GifPrintError();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nPicto error: Given file was not opened for write.\n");
  EXPECT_EQ(GifLastError(), kGifErrorNotOpen);
  testing::internal::CaptureStderr();
  GifPrintError();
  // GifLastError at the previous check cleared the error, so this print shows code 0.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nPicto undefined error 0.\n");
}

TEST(PictoTest, CommentsExtensionsAndVersion) {
  // "89" is refused and "89a" accepted. The setting is global: it lives until it is set back to
  // "87a" further down, and that reset runs even if an ASSERT in the lambda fails.
  ASSERT_FALSE(GifSetVersion("89"));
  ASSERT_TRUE(GifSetVersion("89a"));
  // 300 bytes is more than one 255-byte sub-block, so the text needs two.
  const std::string long_text(300, 'c');
  const std::vector<uint8_t> pixels = {1, 0, 0, 1};
  const std::vector<uint8_t> file = WithWriter([&](GifWriterStruct* w) {
    ASSERT_TRUE(GifPutScreenDesc(w, 2, 2, 1, 0, 1, kBlackWhite));
    ASSERT_TRUE(GifPutComment(w, "made here"));
    const uint8_t app[3] = {1, 2, 3};
    ASSERT_TRUE(GifPutExtension(w, 0xFF, app));
    ASSERT_TRUE(GifPutComment(w, long_text.c_str()));
    ASSERT_TRUE(GifPutImageDesc(w, 0, 0, 2, 2, false, 1, {}));
    ASSERT_TRUE(GifPutLine(w, pixels.data(), 4));
  });
  ASSERT_TRUE(GifSetVersion("87a"));
  EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF89a");
  // The first comment as bytes: introducer, label, count, text, terminator.
  const std::vector<uint8_t> comment = {0x21, 0xFE, 9, 'm', 'a', 'd', 'e', ' ', 'h', 'e', 'r', 'e', 0};
  // Offset 19 is the 6-byte signature, the 7-byte screen descriptor and the 6-byte table.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 19, file.begin() + 19 + comment.size()), comment);
  const ParsedGif parsed = ParseGif(file);
  ASSERT_TRUE(parsed.ok) << parsed.error;
  // The first comment, the 0xFF extension and the long comment, in the order written.
  ASSERT_EQ(parsed.extensions.size(), 3u);
  EXPECT_EQ(parsed.extensions[1], (std::vector<uint8_t>{0xFF, 1, 2, 3}));
  // The label plus 300 text bytes.
  EXPECT_EQ(parsed.extensions[2].size(), 301u);  // the text went into two sub-blocks
  ExpectDecodesTo(file, 2, 2, 1, pixels);
}

TEST(PictoTest, LocalTableSetsTheCodeSize) {
  const std::vector<uint8_t> pixels = Noise(40 * 30, 8, 11);
  const std::vector<uint8_t> file = WithWriter([&](GifWriterStruct* w) {
    ASSERT_TRUE(GifPutScreenDesc(w, 40, 30, 1, 0, 1, kBlackWhite));
    // The screen is one-bit, but this 256-entry local table sets the code size to 8.
    ASSERT_TRUE(GifPutImageDesc(w, 0, 0, 40, 30, true, 8, IndexColors(8)));
    EXPECT_EQ(w->interlace, 1);
    EXPECT_EQ(w->local_colors.size(), 256u);
    // Pixels go in one at a time. They decode in the same order, interlace flag or not.
    for (uint8_t p : pixels) ASSERT_TRUE(GifPutPixel(w, p));
  });
  const ParsedGif parsed = ParseGif(file);
  EXPECT_EQ(parsed.image_packed, 0x80 | 0x40 | 0x07);  // local table, interlaced, 8 bits
  EXPECT_EQ(parsed.min_code_size, 8);
  EXPECT_EQ(parsed.indices, pixels);  // rows come in the order they were given
}

TEST(PictoTest, ReadyMadeBlocksReplaceThePixels) {
  // Blocks are taken from an image written normally and fed back in unchanged.
  const std::vector<uint8_t> pixels = Noise(64 * 64, 1, 21);
  const ParsedGif source = ParseGif(WriteImage(64, 64, 1, pixels));
  ASSERT_TRUE(source.ok);
  const std::vector<uint8_t> file = WithWriter([&](GifWriterStruct* w) {
    ASSERT_TRUE(GifPutScreenDesc(w, 64, 64, 1, 0, 1, kBlackWhite));
    ASSERT_TRUE(GifPutImageDesc(w, 0, 0, 64, 64, false, 1, {}));
    size_t at = 0;
    for (int size : source.block_sizes) {
      // Each block is its count byte followed by that many data bytes.
      std::vector<uint8_t> block{static_cast<uint8_t>(size)};
      block.insert(block.end(), source.data.begin() + at, source.data.begin() + at + size);
      at += static_cast<size_t>(size);
      ASSERT_TRUE(GifPutCodeBlock(w, block.data()));
    }
    const uint8_t terminator = 0;
    // A zero-length block ends the image's data.
    ASSERT_TRUE(GifPutCodeBlock(w, &terminator));
    EXPECT_FALSE(GifPutCodeBlock(w, &terminator));  // the image is over
  });
  ExpectDecodesTo(file, 64, 64, 1, pixels);
}

}  // namespace
