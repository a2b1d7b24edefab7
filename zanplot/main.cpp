// Zanplot: draws one drawing file as an SVG, PDF or PNG picture, in the
// drawing's layer colours or in black on white, cropped to the drawing or
// laid out on paper.  Messages go to standard error.
#include <malloc.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "schematic/atomic_file.h"
#include "schematic/config.h"
#include "schematic/drawing.h"
#include "schematic/file_search.h"
#include "schematic/layers.h"
#include "schematic/library.h"
#include "schematic/output_program.h"
#include "schematic/render.h"
#include "zanplot/cairo_sink.h"
#include "zanplot/design_pages.h"
#include "zanplot/layout.h"
#include "zanplot/picture_diff.h"
#include "zanplot/picture_output.h"

namespace {

constexpr const char* kUsage =
    "Usage: zanplot [-T svg|pdf|png] [-o File] [-m] [-w] [-e] [-p A4|A3|LETTER] [-s Scale] [--diff Old.ZDL] [-z] "
    "[--] ZandelFile.ZDL\n";
constexpr const char* kBanner =
    "Zanplot - Zandel drawing to SVG, PDF or PNG picture, version 2.4\n"
    "Built " __DATE__ "\n";
// The editor's drawing windows' background without a configuration: blue.
constexpr int kDefaultEditorBack = 4;
// Largest -s: 64 pixels per 16 drawing units.
constexpr double kMaxScale = 64;

// Values of zanplot.cfg's Colours option.
enum ConfigColours : int16_t {
  kConfigEditorColours = 0,  // the layer colours on the editor's background
  kConfigOnWhite = 1,        // the layer colours on white, light ones darkened
  kConfigBlackOnWhite = 2,   // black on white
};

struct Arguments {
  std::optional<PlotFormat> format;  // -T
  std::string output;                // -o; empty: standard output
  std::optional<PlotColourMode> colours;  // -m, -w, -e; none: the configuration's
  PlotPaper paper = PlotPaper::kNone;
  double scale = kPlotDefaultScale;
  std::string drawing;
  std::string diff_old;  // --diff: the old drawing; `drawing` is the new one
};

[[noreturn]] void UsageFatal(const std::string& message) { OutputUsageFatal(kUsage, message); }

// A scale: a number above 0 and at most kMaxScale.
std::optional<double> ParseScale(const char* text) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno != 0 || !std::isfinite(v) || v <= 0 || v > kMaxScale)
    return std::nullopt;
  return v;
}

Arguments ParseArguments(int argc, char** argv) {
  Arguments args;
  bool options_ended = false;  // after "--" every argument names a file
  bool mono = false, white = false, editor = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!options_ended && arg == "--diff") {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') UsageFatal("Option --diff needs the old drawing.");
      args.diff_old = argv[++i];
      continue;
    }
    if (OutputTakeDrawingArgument(arg, kUsage, &options_ended, &args.drawing)) continue;
    if (arg == "-z") OutputUsageAndBanner(kUsage, kBanner);
    if (arg == "-m") {
      mono = true;
      continue;
    }
    if (arg == "-w") {
      white = true;
      continue;
    }
    if (arg == "-e") {
      editor = true;
      continue;
    }
    if (arg == "-T" || arg == "-o" || arg == "-p" || arg == "-s") {
      if (i + 1 >= argc) UsageFatal("Option " + arg + " needs a value.");
      const std::string value = argv[++i];
      if (arg == "-o") {
        if (value.empty()) UsageFatal("Option -o needs a file name.");
        args.output = value;
      } else if (arg == "-T") {
        if (!(args.format = PlotFormatNamed(value))) UsageFatal("Unknown picture format \"" + value + "\".");
      } else if (arg == "-p") {
        const std::optional<PlotPaper> paper = PlotPaperNamed(value);
        if (!paper) UsageFatal("Unknown paper size \"" + value + "\".");
        args.paper = *paper;
      } else {
        const std::optional<double> scale = ParseScale(value.c_str());
        if (!scale) UsageFatal("Bad scale \"" + value + "\": a number above 0 and at most 64.");
        args.scale = *scale;
      }
      continue;
    }
    UsageFatal("Unknown option \"" + arg + "\".");
  }
  if (args.drawing.empty()) UsageFatal("No ZDL file specified.");
  // Black on white is white's look as well, and white paper wins over the
  // editor's background.
  if (mono) {
    args.colours = PlotColourMode::kMono;
  } else if (white) {
    args.colours = PlotColourMode::kWhite;
  } else if (editor) {
    args.colours = PlotColourMode::kLayers;
  }
  if (!args.format) {
    if (args.output.empty()) {
      args.format = PlotFormat::kSvg;
    } else if (!(args.format = PlotFormatOfFile(args.output))) {
      UsageFatal("No picture format for \"" + args.output + "\": name it .svg, .pdf or .png, or give -T.");
    }
  }
  if (*args.format == PlotFormat::kPng && args.output.empty())
    UsageFatal("A PNG picture needs a file: give -o File.");
  return args;
}

// The editor's background colour, from the editor's configuration file.
int ReadEditorBack() {
  int16_t back = kDefaultEditorBack;
  ConfigOptionStruct table[] = {{"ActvBackColor", &back, CONFIG_INTEGER}};
  ConfigReadForeignFile("Zandel", table, 1);
  return back;
}

struct ZanplotDrawing {
  ZanplotDrawing() : layers(CreateLayerTable()) {}
  ~ZanplotDrawing() { Release(); }
  // Gives up the objects and libraries (the layers stay).
  void Release() {
    FreeStructList(objects);
    objects = nullptr;
    while (libraries.head != nullptr) FreeLibrary(libraries, libraries.head);
  }
  ZanplotDrawing(const ZanplotDrawing&) = delete;
  ZanplotDrawing& operator=(const ZanplotDrawing&) = delete;
  DrawGenericStruct* objects = nullptr;
  LayerTableStruct layers;
  LibraryList libraries;
};

// The drawing gathered through the shared rendering, once for every use.
void GatherPicture(const ZanplotDrawing& drawing, CairoSink& sink) {
  const RenderContext context{sink, drawing.layers, drawing.libraries,
                              [](const std::string& message) { OutputFatal(message); }};
  DrawStructList(context, drawing.objects);
}

// The colours of a picture of changes.
constexpr PlotRgb kUnchangedInk{0.6, 0.6, 0.6};
constexpr PlotRgb kRemovedInk{0.85, 0, 0};
constexpr PlotRgb kAddedInk{0, 0.6, 0};
constexpr PlotRgb kChangedInk{0.9, 0.45, 0};

// The changes from `old` to `now` gathered through the shared rendering,
// each object in the colour of what happened to it (a moved one red at its
// old place and green at its new, a part whose fields changed orange), and the legend (or "no
// changes") above the top left corner.
void GatherDiffPicture(const ZanplotDrawing& old, const ZanplotDrawing& now, CairoSink& sink) {
  const auto missing = [](const std::string& message) { OutputFatal(message); };
  const RenderContext old_context{sink, old.layers, old.libraries, missing};
  const RenderContext new_context{sink, now.layers, now.libraries, missing};
  const PictureDiff diff = DiffPictures(old.objects, now.objects);
  // The pairing's many small keys are given up: their memory, joined up,
  // goes to the picture gathered next rather than lying in pieces.
  malloc_trim(0);
  for (const PictureDiffItem& item : diff.items) {
    switch (item.change) {
      case PictureChange::kUnchanged:
        sink.SetOverride(kUnchangedInk);
        DrawStruct(new_context, *item.object);
        break;
      case PictureChange::kChanged:
        sink.SetOverride(kChangedInk);
        DrawStruct(new_context, *item.object);
        break;
      case PictureChange::kRemoved:
      case PictureChange::kMovedFrom:
        sink.SetOverride(kRemovedInk);
        DrawStruct(old_context, *item.object);
        break;
      case PictureChange::kAdded:
      case PictureChange::kMovedTo:
        sink.SetOverride(kAddedInk);
        DrawStruct(new_context, *item.object);
        break;
    }
  }
  const PlotExtent extent = sink.Extent();
  // Drawing units: four a device unit; each line of the legend 48 high.
  const int left = extent.empty ? 0 : static_cast<int>(std::floor(extent.x1)) * 4;
  int bottom = extent.empty ? 0 : static_cast<int>(std::floor(extent.y1)) * 4 - 24;
  const auto line = [&](const PlotRgb& ink, const char* text) {
    sink.SetOverride(ink);
    DrawStyledText(sink, left, bottom, text, kTextHorizontal, 1, kJustLeft, kJustBottom);
    bottom -= 48;
  };
  if (diff.Same()) {
    line(kUnchangedInk, "no changes");
  } else {
    line(kAddedInk, "added");
    line(kRemovedInk, "removed");
    // A moved object's two colours: "moved: old" as its old place, "new"
    // (a character cell, 32 units, after it) as its new one.
    constexpr const char* kMovedOld = "moved: old";
    sink.SetOverride(kAddedInk);
    DrawStyledText(sink, left + 32 * (static_cast<int>(std::strlen(kMovedOld)) + 1), bottom, "new", kTextHorizontal,
                   1, kJustLeft, kJustBottom);
    line(kRemovedInk, kMovedOld);
    line(kChangedInk, "changed");
    line(kUnchangedInk, "unchanged");
  }
  sink.ClearOverride();
}

}  // namespace

// Fontconfig keeps the patterns of the fonts it found until the process
// ends; in a build with the leak checker those are not this program's leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
  // Blocks of 128 KB or more are mapped each of their own, always (not
  // only until the first is given back): the gathered picture's blocks go
  // back to the system as it is painted, to make room for the writer's.
  mallopt(M_MMAP_THRESHOLD, 128 << 10);
  OutputStart();
  std::string library_list;
  // A zanplot.cfg that does not name Colours keeps the editor's colours;
  // without one the picture is on white paper, and no warning is given:
  // the file is optional.
  int16_t config_colours = kConfigEditorColours;
  ConfigOptionStruct options[] = {{"Libraries", &library_list, CONFIG_STRING},
                                  {"Colours", &config_colours, CONFIG_INTEGER, kConfigEditorColours,
                                   kConfigBlackOnWhite}};
  if (SearchProgramFile(ConfigFileName("zanplot"))) {
    ConfigReadFile("zanplot", options, 2);
  } else {
    config_colours = kConfigOnWhite;
  }
  const int editor_back = ReadEditorBack();
  Arguments args = ParseArguments(argc, argv);
  if (!args.colours)
    args.colours = config_colours == kConfigBlackOnWhite ? PlotColourMode::kMono
                   : config_colours == kConfigOnWhite    ? PlotColourMode::kWhite
                                                         : PlotColourMode::kLayers;

  std::string opened;
  std::FILE* file = OutputOpenDrawing(args.drawing, kUsage, &opened);
  std::string old_opened;
  std::FILE* old_file = args.diff_old.empty() ? nullptr : OutputOpenDrawing(args.diff_old, kUsage, &old_opened);
  if (!args.output.empty()) {
    // Neither drawing is ever written over by the picture.
    if (old_file != nullptr) OutputRefuseDrawingAsProduct(old_opened, args.output, old_file, "the picture");
    OutputRefuseDrawingAsProduct(opened, args.output, file, "the picture");
  }
  AtomicFile output;
  if (!args.output.empty()) OutputOpenProduct(output, args.output, file);

  ZanplotDrawing drawing;
  DrawingReadResult top_read;
  OutputReadDrawing(file, opened, library_list, &drawing.objects, &drawing.layers, drawing.libraries, nullptr,
                    nullptr, &top_read);
  // A drawing with sheets is the top of a design: a page or a picture for
  // each instance (design_pages.h).  A picture of changes compares the two
  // drawings as they are.
  const bool design = old_file == nullptr && DrawingHasSheets(drawing.objects);
  if (design && args.output.empty() && *args.format != PlotFormat::kPdf)
    UsageFatal("A design's pictures need files: give -o File, or -T pdf for one document.");
  ZanplotDrawing old_drawing;
  if (old_file != nullptr)
    OutputReadDrawing(old_file, old_opened, library_list, &old_drawing.objects, &old_drawing.layers,
                      old_drawing.libraries);

  PlotFont font;
  if (!font.Load()) {
    CheckCairo(font.status(), "load the texts' font");
    OutputFatal("No monospace font found for the texts");
  }
  if (design) {
    const DesignPlotSettings settings{*args.format, *args.colours, args.paper, args.scale, editor_back, args.output,
                                      args.drawing};
    return PlotDesign(settings, opened, drawing.objects, drawing.layers, drawing.libraries, top_read, font, output);
  }
  CairoSink sink(drawing.layers, *args.colours, font);
  if (args.diff_old.empty()) {
    GatherPicture(drawing, sink);
  } else {
    GatherDiffPicture(old_drawing, drawing, sink);
  }
  // The picture is all in the sink: the drawings' memory goes to making it.
  drawing.Release();
  old_drawing.Release();
  const PlotExtent extent = sink.Extent();
  if (extent.empty) std::fputs("ZANDEL: Note: the drawing draws nothing; the picture is blank.\n", stderr);
  const PlotPage page = PlotLayout(extent, *args.format, args.paper, args.scale);
  if (page.reduced)
    std::fprintf(stderr, "ZANDEL: Note: the picture is drawn smaller than asked to fit in %d by %d.\n", page.width,
                 page.height);
  const PictureLook look{*args.format, *args.colours, PlotBackground(*args.colours, editor_back), args.drawing};
  DeliverPicture(args.output.empty() ? nullptr : &output, args.output,
                 [&](const CairoSink::PutPiece& put) { return WritePicture(sink, page, look, put); });
  return 0;
}
