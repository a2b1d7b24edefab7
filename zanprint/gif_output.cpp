/*
 * Writes the canvas as a GIF through the Picto writer. It opens a writer on the handle, writes the
 * screen descriptor with a two-entry global table, then a full-canvas image descriptor. It then
 * sends the rows from top to bottom, unpacking each packed run into one byte per pixel, and closes
 * the writer. Each failing step maps to its own status.
 */
#include "zanprint/gif_output.h"

#include <array>
#include <cstdint>
#include <vector>

#include "zanprint/picto.h"
#include "zanprint/progress.h"

namespace {

// Paper is colour 0 (black), ink colour 1 (white).
const std::array<GifColor, 2> kPaperAndInk = {GifColor{0, 0, 0}, GifColor{255, 255, 255}};
constexpr int kColorResolution = 1;
constexpr int kBitsPerPixel = 1;
constexpr int kBackground = 0;

}  // namespace

GifDumpStatus GifDump(const CanvasStruct& canvas, int handle) {
  GifWriter writer = GifOpenHandle(handle);
  if (!writer) return GifDumpStatus::kOpenFailed;
  ProgressStart(canvas.height);
  if (!GifPutScreenDesc(writer.get(), canvas.width, canvas.height, kColorResolution, kBackground,
                        kBitsPerPixel, kPaperAndInk) ||
      !GifPutImageDesc(writer.get(), 0, 0, canvas.width, canvas.height, false, kBitsPerPixel, {})) {
    return GifDumpStatus::kWriteFailed;
  }
  std::vector<uint8_t> run;
  // The line holds one byte per pixel, 0 or 1, the form GifPutLine takes.
  std::vector<uint8_t> line(static_cast<size_t>(canvas.width));
  for (int y = 0; y < canvas.height; ++y) {
    ProgressStep(y);
    CanvasReadRun(canvas, 0, y, canvas.width - 1, y, run);
    // Bit 7 of each run byte is the leftmost pixel: x = 10 is bit 7 - 2 = 5 of byte 1.
    for (int x = 0; x < canvas.width; ++x) line[static_cast<size_t>(x)] = (run[static_cast<size_t>(x) / 8] >> (7 - x % 8)) & 1;
    if (!GifPutLine(writer.get(), line.data(), canvas.width)) return GifDumpStatus::kWriteFailed;
  }
  if (!GifClose(std::move(writer))) return GifDumpStatus::kCloseFailed;
  return GifDumpStatus::kOk;
}
