// Writes one 1024 x 640 one-bit bitmap, drawn like a schematic, as a GIF
// with Picto and with ImageMagick's convert (from a PBM copy), in one run,
// and prints the time and size ratios.  Usage: bench_gif_writer [convert]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/run_program.h"
#include "zanprint/canvas.h"
#include "zanprint/picto.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Draws one schematic-like picture on a canvas and writes it as a GIF through Picto kPictoRuns
// times, averaging the time per write. It then writes the same picture once as a PBM and has
// convert turn that PBM into a GIF kConvertRuns times, again averaged. Every run writes to the
// same path, so the sizes compared are those of the last write of each. All files live in a
// temporary directory named after the process, which is removed once both results are printed.
constexpr int kPictoRuns = 50;
constexpr int kConvertRuns = 10;

// Boxes with pins, wires between them, dots, circles and labels.
void DrawSchematicLike(CanvasStruct& canvas) {
  CanvasTextStyleStruct style;
  for (int row = 0; row < 6; ++row) {
    for (int col = 0; col < 10; ++col) {
      // A grid of 6 rows by 10 columns. The last column sits at x = 922, and its dot reaches x =
      // 1010, inside 1024. The last row sits at y = 540, and its label is at y = 592, inside 640.
      const int x = 40 + col * 98, y = 40 + row * 100;
      // Four pins on each side, 12 apart and 12 long, run from the box edges outward.
      for (int k = 0; k < 4; ++k) {
        CanvasLine(canvas, x, y + k * 12, x - 12, y + k * 12);
        CanvasLine(canvas, x + 40, y + k * 12, x + 52, y + k * 12);
      }
      CanvasLine(canvas, x, y - 6, x + 40, y - 6);
      CanvasLine(canvas, x + 40, y - 6, x + 40, y + 42);
      CanvasLine(canvas, x + 40, y + 42, x, y + 42);
      CanvasLine(canvas, x, y + 42, x, y - 6);
      CanvasText(canvas, x + 20, y + 52, style, ("U" + std::to_string(row * 10 + col)).c_str());
      // A wire runs from the second right pin to a 5 by 5 junction dot at (x + 86, y + 36).
      CanvasLine(canvas, x + 52, y + 12, x + 86, y + 36);
      CanvasFillBox(canvas, x + 84, y + 34, x + 88, y + 38);
      // A circle sits in every cell whose row plus column is a multiple of 3.
      if ((row + col) % 3 == 0) CanvasArc(canvas, x + 20, y + 18, 9, 0, 360);
    }
  }
}

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool WritePicto(const CanvasStruct& canvas, const std::string& path) {
  // Palette index 0 is black and 1 is white; each line byte below is used as an index into it.
  static const GifColor kColors[2] = {{0, 0, 0}, {255, 255, 255}};
  GifWriter writer = GifOpenFileName(path.c_str(), false);
  if (!writer) return false;
  // Both descriptors must be written before any line; if either fails, the write is abandoned.
  if (!GifPutScreenDesc(writer.get(), canvas.width, canvas.height, 1, 0, 1, kColors) ||
      !GifPutImageDesc(writer.get(), 0, 0, canvas.width, canvas.height, false, 1, {})) {
    return false;
  }
  // Holds one byte per pixel and is reused for every row.
  std::vector<uint8_t> line(static_cast<size_t>(canvas.width));
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) line[static_cast<size_t>(x)] = static_cast<uint8_t>(CanvasGetPixel(canvas, x, y));
    if (!GifPutLine(writer.get(), line.data(), canvas.width)) return false;
  }
  // The result of closing is the result of the write, so a failure while finishing the file is
  // reported.
  return GifClose(std::move(writer));
}

// A binary PBM: rows top to bottom, 8 pixels a byte, the first in bit 7.
bool WritePbm(const CanvasStruct& canvas, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::fprintf(f, "P4\n%d %d\n", canvas.width, canvas.height);
  std::vector<uint8_t> run;
  for (int y = 0; y < canvas.height; ++y) {
    // Each row comes from CanvasReadRun and is written as it is, so the bit layout above is
    // whatever that call packs.
    CanvasReadRun(canvas, 0, y, canvas.width - 1, y, run);
    std::fwrite(run.data(), 1, run.size(), f);
  }
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // An optional first argument replaces the path of convert.
  const std::string convert = argc > 1 ? argv[1] : "/usr/bin/convert";
  CanvasStruct canvas;
  if (!CanvasOpen(canvas, kCanvasWidth, kCanvasHeight)) return 1;
  DrawSchematicLike(canvas);

  // The process id in the name keeps runs started at the same time apart.
  const fs::path dir = fs::temp_directory_path() / ("bench_gif_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string picto_gif = (dir / "picto.gif").string();
  const std::string pbm = (dir / "canvas.pbm").string();
  const std::string convert_gif = (dir / "convert.gif").string();

  // Each timed run includes opening the file, encoding every row and closing it.
  auto start = Clock::now();
  for (int i = 0; i < kPictoRuns; ++i) {
    if (!WritePicto(canvas, picto_gif)) {
      std::fprintf(stderr, "picto failed\n");
      return 1;
    }
  }
  const double picto_ms = Milliseconds(Clock::now() - start) / kPictoRuns;

  // The PBM is written outside the timing, so convert's average covers only its own runs, each of
  // them a new process.
  if (!WritePbm(canvas, pbm)) return 1;
  start = Clock::now();
  for (int i = 0; i < kConvertRuns; ++i) {
    if (!RunProgram({convert, pbm, convert_gif})) {
      std::fprintf(stderr, "%s failed; is ImageMagick installed?\n", convert.c_str());
      return 1;
    }
  }
  const double convert_ms = Milliseconds(Clock::now() - start) / kConvertRuns;

  const auto picto_size = fs::file_size(picto_gif);
  const auto convert_size = fs::file_size(convert_gif);
  std::printf("gif_writer: 1024x640 one-bit bitmap\n");
  std::printf("  picto:   %8.2f ms  %8ju bytes\n", picto_ms, static_cast<uintmax_t>(picto_size));
  std::printf("  convert: %8.2f ms  %8ju bytes\n", convert_ms, static_cast<uintmax_t>(convert_size));
  // Below 1 means Picto was faster per image than convert.
  std::printf("  time ratio picto/convert: %.3f (target below 1)\n", picto_ms / convert_ms);
  std::printf("  size ratio picto/convert: %.3f (target at most 1.05)\n",
              static_cast<double>(picto_size) / static_cast<double>(convert_size));
  fs::remove_all(dir);
  CanvasClose(canvas);
  return 0;
}
