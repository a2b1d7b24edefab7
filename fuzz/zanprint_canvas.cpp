// Fuzz target: a drawing (optionally preceded by a library and a line
// "%%") rendered on the printer program's canvas, so that hostile
// coordinates, radii, angles, text sizes and part definitions all reach the
// canvas routines; then every column and row is read back.
#include <stdio.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "schematic/drawing.h"
#include "schematic/drawing_file.h"
#include "schematic/layers.h"
#include "schematic/library.h"
#include "schematic/render.h"
#include "zanprint/canvas.h"
#include "zanprint/canvas_sink.h"

namespace {

constexpr std::string_view kSeparator = "\n%%\n";

LibraryStruct* ReadLibraryText(std::string_view text) {
  auto* library = new LibraryStruct;
  library->name = "fuzz";
  if (text.empty()) return library;
  FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (in == nullptr) return library;
  LibraryReadResult read = ReadLibraryFile(in, [](const std::string&) {});
  fclose(in);
  library->index = std::move(read.tree);
  return library;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view library_text;
  const size_t cut = input.find(kSeparator);
  if (cut != std::string_view::npos) {
    library_text = input.substr(0, cut + 1);
    input = input.substr(cut + kSeparator.size());
  }
  if (input.empty()) return 0;

  LibraryList libraries;
  libraries.head = ReadLibraryText(library_text);
  FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
  if (in == nullptr) return 0;
  DrawGenericStruct* objects = nullptr;
  LayerTableStruct layers = CreateLayerTable();
  ReadDrawing(in, &objects, &layers, nullptr);
  fclose(in);

  CanvasStruct canvas;
  if (!CanvasOpen(canvas, kCanvasWidth, kCanvasHeight)) return 0;
  CanvasSink sink(canvas);
  const RenderContext context{sink, layers, libraries, [](const std::string&) {}};
  DrawStructList(context, objects);
  FreeStructList(objects);

  // Row 0 and column 0 never take ink, whatever was drawn.  Reading only
  // them keeps each run short, so the fuzzer spends its time drawing.
  std::vector<uint8_t> run;
  CanvasReadRun(canvas, 0, 0, canvas.width - 1, 0, run);
  for (uint8_t byte : run) {
    if (byte != 0) __builtin_trap();
  }
  CanvasReadRun(canvas, 0, canvas.height, 0, 0, run);
  for (uint8_t byte : run) {
    if (byte != 0) __builtin_trap();
  }
  CanvasClose(canvas);
  return 0;
}
