// Zanprint: renders one drawing file into a 1024 by 640 bitmap and writes it
// as an Epson bit-image stream (standard output or a printer port), a GIF
// image or raw bitmap bytes.  Progress and messages go to standard error.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "schematic/config.h"
#include "schematic/drawing.h"
#include "schematic/drawing_file.h"
#include "schematic/layers.h"
#include "schematic/library.h"
#include "schematic/output_program.h"
#include "schematic/render.h"
#include "zanprint/canvas.h"
#include "zanprint/canvas_sink.h"
#include "zanprint/epson.h"
#include "zanprint/gif_output.h"
#include "zanprint/raw_output.h"

namespace {

constexpr const char* kUsage = "Usage: Zanprint [-g] [-r] [-1] [-2] [-3] [-d] [-z] ZandelFile.ZDL\n";
constexpr const char* kBanner =
    "Zanprint - Zandel drawing to Epson printer, GIF image or raw bitmap, version 2.4\n"
    "Built " __DATE__ "\n";
// Exit status when the canvas cannot be allocated.
constexpr int kNoCanvasExit = 1;
// Exit status of a failed GIF output; the shell sees 255.
constexpr int kGifFailureExit = -1;

struct ZanprintOptions {
  bool gif = false;             // -g
  bool raw = false;             // -r, unless -g
  int port = kEpsonStdout;      // -1, -2, -3: an EpsonPort
  bool double_density = false;  // -d
};

// The switches; any other argument is the drawing file, and only as the last one.
struct SwitchStruct {
  const char* name;
  void (*apply)(ZanprintOptions& options);
};

const SwitchStruct kSwitches[] = {
    {"-g", [](ZanprintOptions& o) { o.gif = true; }},
    {"-r", [](ZanprintOptions& o) { o.raw = true; }},
    {"-1", [](ZanprintOptions& o) { o.port = kEpsonLpt1; }},
    {"-2", [](ZanprintOptions& o) { o.port = kEpsonLpt2; }},
    {"-3", [](ZanprintOptions& o) { o.port = kEpsonLpt3; }},
    {"-d", [](ZanprintOptions& o) { o.double_density = true; }},
};

// The program's drawing: one object list and one layer table.
struct ZanprintDrawing {
  ZanprintDrawing() : layers(CreateLayerTable()) {}
  ~ZanprintDrawing() { FreeStructList(objects); }
  ZanprintDrawing(const ZanprintDrawing&) = delete;
  ZanprintDrawing& operator=(const ZanprintDrawing&) = delete;
  DrawGenericStruct* objects = nullptr;
  LayerTableStruct layers;
  LibraryList libraries;
};

// Walks the arguments in order; returns the drawing file name.
std::string ParseArguments(int argc, char** argv, ZanprintOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "-z") == 0) OutputUsageAndBanner(kUsage, kBanner);
    const SwitchStruct* found = nullptr;
    for (const SwitchStruct& s : kSwitches) {
      if (std::strcmp(arg, s.name) == 0) found = &s;
    }
    if (found != nullptr) {
      found->apply(options);
      continue;
    }
    if (i != argc - 1 || arg[0] == '-') OutputFatal(kUsage);
  }
  if (argc < 2 || argv[argc - 1][0] == '-') {
    std::fputs(kUsage, stderr);
    OutputFatal("No ZDL file specified.\n");
  }
  return argv[argc - 1];
}

void WriteOutput(const CanvasStruct& canvas, const ZanprintOptions& options) {
  // Standard output needs no switch to untranslated mode: Linux has no text mode.
  std::string error;
  if (options.gif) {
    switch (GifDump(canvas, STDOUT_FILENO)) {
      case GifDumpStatus::kOk:
        return;
      case GifDumpStatus::kOpenFailed:
        std::fputs("Failed to open gif file.\n", stderr);
        break;
      case GifDumpStatus::kWriteFailed:
        std::fputs("Failed to write to gif file.\n", stderr);
        break;
      case GifDumpStatus::kCloseFailed:
        std::fputs("Failed to close gif file.\n", stderr);
        break;
    }
    OutputExit(kGifFailureExit);
  }
  if (options.raw) {
    if (!RawDump(canvas, STDOUT_FILENO, error)) OutputFatal(error);
    return;
  }
  if (!EpsonDump(canvas, options.port, options.double_density, error)) OutputFatal(error);
}

}  // namespace

int main(int argc, char** argv) {
  OutputStart();

  ZanprintOptions options;
  const std::string file_name = ParseArguments(argc, argv, options);
  std::string opened;
  std::FILE* file = OutputOpenDrawing(file_name, kUsage, &opened);

  std::string library_list;
  ConfigOptionStruct config[] = {{"Libraries", &library_list, CONFIG_STRING}};
  ConfigReadFile("zanprint", config, 1);

  CanvasStruct canvas;
  if (!CanvasOpen(canvas, kCanvasWidth, kCanvasHeight)) {
    std::fputs("Failed to allocate virtual device (no memory).\n", stderr);
    OutputExit(kNoCanvasExit);
  }
  OutputSetExitHook(
      [&canvas] {
        CanvasClose(canvas);
        return true;
      },
      "");

  ZanprintDrawing drawing;
  OutputReadDrawing(file, opened, library_list, &drawing.objects, &drawing.layers, drawing.libraries);

  CanvasSink sink(canvas);
  const RenderContext context{sink, drawing.layers, drawing.libraries,
                              [](const std::string& message) { OutputFatal(message); }};
  DrawStructList(context, drawing.objects);

  WriteOutput(canvas, options);
  OutputExit(0);
}
