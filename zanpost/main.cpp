// Zanpost: converts one drawing file to a one-page Encapsulated PostScript
// document on standard output.  Messages go to standard error.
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
#include "zanpost/page.h"
#include "zanpost/ps_sink.h"

namespace {

constexpr const char* kUsage = "Usage: Zanpost [-f FontName] [-z] ZandelFile.ZDL\n";
constexpr const char* kBanner =
    "Zanpost - Zandel drawing to Encapsulated PostScript, version 2.4\n"
    "Built " __DATE__ "\n";

// The program's drawing: one object list and one layer table.
struct ZanpostDrawing {
  ZanpostDrawing() : layers(CreateLayerTable()) {}
  ~ZanpostDrawing() { FreeStructList(objects); }
  DrawGenericStruct* objects = nullptr;
  LayerTableStruct layers;
  LibraryList libraries;
};

// Walks the arguments; returns the drawing file name as typed.
std::string ParseArguments(int argc, char** argv) {
  std::string font_name = ZanpostFontName();
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "-z") == 0) OutputUsageAndBanner(kUsage, kBanner);
    if (std::strcmp(arg, "-f") == 0) {
      if (i + 1 < argc) font_name = argv[++i];
      continue;
    }
    if (i != argc - 1 || arg[0] == '-') ZanpostFatal(kUsage);
    break;
  }
  ZanpostSetFontName(font_name);
  if (argc < 2 || argv[argc - 1][0] == '-') {
    std::fputs(kUsage, stderr);
    ZanpostFatal("No ZDL file specified.\n");
  }
  return argv[argc - 1];
}

}  // namespace

int main(int argc, char** argv) {
  OutputStart();

  std::string library_list;
  std::string font_name = kDefaultFontName;
  ConfigOptionStruct options[] = {
      {"Libraries", &library_list, CONFIG_STRING},
      {"FontName", &font_name, CONFIG_STRING},
  };
  ConfigReadFile("zanpost", options, 2);
  ZanpostSetFontName(font_name);

  std::string file_name = ParseArguments(argc, argv);
  // The name goes into the page as PostScript code: only a name is taken.
  if (!IsPostScriptName(ZanpostFontName())) ZanpostFatal(BadFontNameMessage(ZanpostFontName()));
  std::string opened;
  std::FILE* file = OutputOpenDrawing(file_name, kUsage, &opened);
  ZanpostOpenPage(file_name);

  ZanpostDrawing drawing;
  OutputReadDrawing(file, opened, library_list, &drawing.objects, &drawing.layers, drawing.libraries);

  PostScriptSink sink(stdout, ZanpostFontName());
  RenderContext context{sink, drawing.layers, drawing.libraries,
                        [](const std::string& message) { ZanpostFatal(message); }};
  DrawStructList(context, drawing.objects);

  ZanpostExit(0);
}
