// Zanwave: the waveforms of an ngspice raw file, or of a drawing whose SPICE
// deck (the one zannet -f spice writes) it simulates with ngspice, as a PNG,
// SVG or PDF picture.  Messages and progress go to standard error.
// Statuses: 0 done, 1 the simulation failed, 2 usage or file trouble.
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "schematic/atomic_file.h"
#include "schematic/config.h"
#include "schematic/drawing.h"
#include "schematic/layers.h"
#include "schematic/library.h"
#include "schematic/netlist_formats.h"
#include "schematic/output_program.h"
#include "sim/ngspice_run.h"
#include "sim/raw_file.h"
#include "sim/wave_plot.h"
#include "zanplot/layout.h"
#include "zanwave/cairo_wave_canvas.h"

namespace {

constexpr const char* kUsage =
    "Usage: zanwave [-o Out.png|.svg|.pdf] [-v Vector]... [-p PlotName] [--] File.raw|File.ZDL\n";
constexpr int kSimulationFailedExit = 1;
constexpr int kTroubleExit = 2;
// Picture size handed to every Cairo surface; the waves are drawn over 0..kWidth-1 by
// 0..kHeight-1, so the last pixel row and column are inside the frame.
constexpr int kWidth = 800, kHeight = 500;
// The snap step of the net list when no Zandel.cfg sets one.
constexpr int16_t kDefaultSnap = 16;

// What the command line asked for; each -v adds a vector in the order given, while a repeated -o
// or -p keeps only the last value.
struct Arguments {
  std::string output;  // -o; empty: SVG on standard output
  std::vector<std::string> vectors;
  std::string plot;
  std::string input;
};

// Prints the usage text with MESSAGE and never returns, so callers need no code after it.
[[noreturn]] void UsageFatal(const std::string& message) { OutputUsageFatal(kUsage, message); }

// Options taking a value consume the next argument; everything else goes to
// OutputTakeDrawingArgument, which handles the end of options and the one input name, and what it
// rejects is an unknown option.
Arguments ParseArguments(int argc, char** argv) {
  Arguments args;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!options_ended && (arg == "-o" || arg == "-v" || arg == "-p")) {
      // A missing or empty value is refused, so "-o ''" cannot later be read as asking for SVG on
      // standard output.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') UsageFatal("Option " + arg + " needs a value.");
      const std::string value = argv[++i];
      if (arg == "-o") args.output = value;
      if (arg == "-v") args.vectors.push_back(value);
      if (arg == "-p") args.plot = value;
      continue;
    }
    if (OutputTakeDrawingArgument(arg, kUsage, &options_ended, &args.input)) continue;
    UsageFatal("Unknown option \"" + arg + "\".");
  }
  if (args.input.empty()) UsageFatal("No raw file or drawing given.");
  // The picture format comes only from the output's name, so an unknown suffix stops here, before
  // any file is opened or simulated.
  if (!args.output.empty() && !PlotFormatOfFile(args.output))
    UsageFatal("No picture format for \"" + args.output + "\": name it .svg, .pdf or .png.");
  // Without -o the SVG text goes to standard output, which is refused when that is a terminal.
  if (args.output.empty() && isatty(STDOUT_FILENO) == 1) UsageFatal("Give -o File, or send the SVG picture into a file.");
  return args;
}

// Reads until fread returns 0; the end of the file and a read error both end the loop the same
// way.
std::string ReadAll(std::FILE* file) {
  std::string bytes;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  return bytes;
}

// The name ending in ".raw" in any case (so "run.RAW" counts), or HEAD beginning with "Title:" or
// "Plotname:"; rfind from position 0 is a prefix test.
bool LooksLikeRawFile(const std::string& name, const std::string& head) {
  const bool raw_name = name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".raw") == 0;
  return raw_name || head.rfind("Title:", 0) == 0 || head.rfind("Plotname:", 0) == 0;
}

// The drawing's SPICE deck, as zannet -f spice writes it (the directives of
// its notes included), with the editor's libraries and snap step.
std::string DrawingDeck(std::FILE* file, const std::string& opened) {
  // Kept at 16 when Zandel.cfg gives no SnapDistance; a given value is held to
  // kSnapStepMin..kSnapStepMax.
  int16_t snap = kDefaultSnap;
  std::string libraries;
  ConfigOptionStruct table[] = {{"SnapDistance", &snap, CONFIG_INTEGER, kSnapStepMin, kSnapStepMax},
                                {"Libraries", &libraries, CONFIG_STRING}};
  // 2 is the number of entries in TABLE.
  ConfigReadForeignFile("Zandel", table, 2);
  DrawGenericStruct* objects = nullptr;
  LayerTableStruct layers = CreateLayerTable();
  LibraryList library_list;
  OutputReadDrawing(file, opened, libraries, &objects, &layers, library_list);
  NetListHooks hooks;
  // A part missing from the libraries ends the program with trouble status 2 instead of leaving a
  // gap in the deck.
  hooks.missing_part = [](const std::string& chip) { OutputFatal("Failed to find part \"" + chip + "\" in library"); };
  const NetListProduct deck = BuildNetListAs(NetListFormat::kSpice, objects, library_list, snap, opened, hooks);
  for (const std::string& warning : deck.warnings) std::fprintf(stderr, "ZANDEL: Warning: %s\n", warning.c_str());
  // The drawing's objects are freed once the deck text is built; only that text leaves the
  // function.
  FreeStructList(objects);
  return deck.text;
}

// Runs DECK with ngspice, progress on standard error; the raw file's bytes.
std::string Simulate(const std::string& deck, const std::string& opened) {
  sim::SimulationRun run;
  std::string error;
  if (!run.Start(deck, &error)) OutputFatal(error);
  std::fprintf(stderr, "zanwave: simulating %s with ngspice...\n", opened.c_str());
  const bool tty = isatty(STDERR_FILENO) == 1;
  double shown = 0;
  // Polls every 20 ms; on a terminal the progress line is rewritten in place with "\r" whenever
  // half a second more of run time has passed.
  while (run.Poll() == sim::SimulationRun::State::Running) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (tty && run.Seconds() >= shown + 0.5) {
      shown = run.Seconds();
      std::fprintf(stderr, "\rzanwave: ngspice running, %.1f s", shown);
    }
  }
  // Ends the progress line only if one was printed.
  if (tty && shown > 0) std::fputc('\n', stderr);
  // Any end but Finished exits with status 1; the message is ngspice's first error line, else its
  // status when a raw file exists, else the note that no analysis ran.
  if (run.Poll() != sim::SimulationRun::State::Finished) {
    std::string first = run.FirstErrorLine();
    if (first.empty()) {
      // No error named: a deck that ran no analysis (a control block of
      // other commands) leaves no raw file, whatever ngspice's status.
      std::error_code ignored;
      first = std::filesystem::exists(run.RawPath(), ignored)
                  ? "it ended with status " + std::to_string(run.ExitStatus())
                  : std::string("it wrote no results (no analysis ran)");
    }
    std::fprintf(stderr, "ZANDEL: ngspice failed: %s\n", first.c_str());
    OutputExit(kSimulationFailedExit);
  }
  std::fprintf(stderr, "zanwave: ngspice finished in %.2f s\n", run.Seconds());
  // The raw file is opened only after ngspice has finished.
  std::FILE* raw = std::fopen(run.RawPath().c_str(), "rb");
  if (!raw) OutputFatal("Failed to open ngspice's raw file");
  std::string bytes = ReadAll(raw);
  std::fclose(raw);
  return bytes;
}

// Plot names are gathered first for the error messages, as "\"a\", \"b\"".
const sim::RawPlot& ChoosePlot(const sim::RawFile& raw, const std::string& wanted, const std::string& name) {
  std::string names;
  for (const sim::RawPlot& plot : raw.plots) names += (names.empty() ? "\"" : ", \"") + plot.plotname + "\"";
  // A plot asked for by -p must exist; there is no fallback to another plot.
  if (!wanted.empty()) {
    if (const sim::RawPlot* plot = sim::FindRawPlot(raw, wanted)) return *plot;
    OutputFatal("No plot \"" + wanted + "\" in " + name + "; it holds " + names);
  }
  // The first with a curve to show; an operating point alone has one point.
  for (const sim::RawPlot& plot : raw.plots)
    if (plot.points > 1) return plot;
  // When no plot has more than one point the first plot is shown; a file with none is fatal.
  if (raw.plots.empty()) OutputFatal(name + " holds no plot");
  return raw.plots.front();
}

std::string RenderPicture(const sim::WaveView& view, PlotFormat format, const std::string& title) {
  PlotFont font;
  if (!font.Load()) OutputFatal("No monospace font found for the texts");
  std::string bytes;
  // Cairo's write callback: appends each chunk of PDF, SVG or PNG output to the string passed as
  // CLOSURE.
  auto append = [](void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  cairo_surface_t* surface = nullptr;
  switch (format) {
    case PlotFormat::kPng:
      // PNG is drawn into an image surface and encoded into BYTES afterwards, while PDF and SVG
      // stream into BYTES as Cairo writes them.
      surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
      break;
    case PlotFormat::kPdf:
      surface = cairo_pdf_surface_create_for_stream(append, &bytes, kWidth, kHeight);
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, PlotTextUtf8(title.c_str()).c_str());
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Zanwave");
      break;
    case PlotFormat::kSvg:
      surface = cairo_svg_surface_create_for_stream(append, &bytes, kWidth, kHeight);
      break;
  }
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) OutputFatal("Failed to make the picture");
  cairo_t* cr = cairo_create(surface);
  {
    CairoWaveCanvas canvas(cr, font);
    sim::DrawWaveView(view, canvas, 0, 0, kWidth - 1, kHeight - 1);
  }
  // The drawing status is read before the context is destroyed.
  const cairo_status_t drawn = cairo_status(cr);
  cairo_destroy(cr);
  if (format == PlotFormat::kPng) {
    // Pending drawing must reach the image before it is encoded.
    cairo_surface_flush(surface);
    if (cairo_surface_write_to_png_stream(surface, append, &bytes) != CAIRO_STATUS_SUCCESS)
      OutputFatal("Failed to write the PNG picture");
  }
  // Finishing writes the rest of a PDF or SVG into BYTES; the surface's status is read before it
  // is destroyed.
  cairo_surface_finish(surface);
  const cairo_status_t written = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (drawn != CAIRO_STATUS_SUCCESS || written != CAIRO_STATUS_SUCCESS) OutputFatal("Failed to draw the picture");
  return bytes;
}

}  // namespace

// Fontconfig keeps the patterns of the fonts it found until the process
// ends; in a build with the leak checker those are not this program's leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Suppressed leaks are not listed in the leak checker's report.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
  OutputStart();
  // From here every fatal error exits with status 2; only a failed simulation uses 1.
  OutputSetFatalStatus(kTroubleExit);
  const Arguments args = ParseArguments(argc, argv);

  // A raw file by its name or its first line; anything else is a drawing,
  // opened as the other programs open one (".ZDL" may be left out).
  std::string opened = args.input;
  // A name that fails to open here is not yet an error: OutputOpenDrawing tries it as a drawing,
  // possibly without ".ZDL".
  std::FILE* file = std::fopen(args.input.c_str(), "rb");
  std::string head;
  if (file) {
    // At most 15 bytes are read; HEAD holds only those read, and the rewind lets ReadAll or the
    // drawing reader start at the beginning.
    char first[16] = {};
    head.assign(first, std::fread(first, 1, sizeof first - 1, file));
    std::rewind(file);
  }
  const bool raw_input = file && LooksLikeRawFile(args.input, head);
  if (!raw_input) {
    if (file) std::fclose(file);
    file = OutputOpenDrawing(args.input, kUsage, &opened);
  }
  // Refuses an output name that is the input drawing, before the output is opened.
  if (!args.output.empty()) OutputRefuseDrawingAsProduct(opened, args.output, file, "the picture");
  AtomicFile output;
  // The picture reaches the output file only through Commit at the end, after the simulation and
  // drawing have succeeded.
  if (!args.output.empty()) OutputOpenProduct(output, args.output, file);

  std::string bytes;
  if (raw_input) {
    bytes = ReadAll(file);
    std::fclose(file);
  } else {
    bytes = Simulate(DrawingDeck(file, opened), opened);
  }
  sim::RawFile raw;
  std::string error;
  if (!sim::ReadRawBytes(bytes, opened, &raw, &error)) OutputFatal(error);
  for (const std::string& warning : raw.warnings) std::fprintf(stderr, "ZANDEL: Warning: %s\n", warning.c_str());
  const sim::RawPlot& plot = ChoosePlot(raw, args.plot, opened);
  const std::vector<std::string> missing = sim::WaveMissingVectors(plot, args.vectors);
  if (!missing.empty()) {
    std::string held;
    // The list starts at index 1, leaving out the plot's first vector.
    for (std::size_t i = 1; i < plot.vectors.size(); ++i) held += (i > 1 ? ", " : "") + plot.vectors[i].name;
    OutputFatal("No vector \"" + missing.front() + "\" in plot \"" + plot.plotname + "\"; it holds " + held);
  }
  sim::WaveView view = sim::MakeWaveView(plot, args.vectors);
  view.caption = plot.title + " - " + plot.plotname;
  // PlotFormatOfFile has a value here, since ParseArguments stopped on an output name without one.
  const PlotFormat format = args.output.empty() ? PlotFormat::kSvg : *PlotFormatOfFile(args.output);
  const std::string picture = RenderPicture(view, format, view.caption);
  if (args.output.empty()) {
    // A short write or a failing flush both end with errno's message.
    if (std::fwrite(picture.data(), 1, picture.size(), stdout) != picture.size() || std::fflush(stdout) != 0)
      OutputFatal(std::string("Failed to write the picture: ") + std::strerror(errno));
  } else if (!output.Commit(picture, &error)) {
    OutputFatal("Failed to write " + args.output + ": " + error);
  }
  return 0;
}
