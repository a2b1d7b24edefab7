// Zannet: writes the net list of one drawing file, the same that the
// editor's SaveNetList writes, to standard output or to a file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>


#include "schematic/annotate.h"
#include "schematic/circuit_diff.h"
#include "schematic/atomic_file.h"
#include "schematic/config.h"
#include "schematic/design.h"
#include "schematic/design_annotate.h"
#include "schematic/design_check.h"
#include "schematic/design_netlist.h"
#include "schematic/drawing_check.h"
#include "schematic/drawing.h"
#include "schematic/drawing_file.h"
#include "schematic/layers.h"
#include "schematic/library.h"
#include "schematic/netlist.h"
#include "schematic/netlist_formats.h"
#include "schematic/output_program.h"
#include "schematic/part_binding.h"

namespace {

constexpr const char* kUsage =
    "Usage: zannet [-g SnapStep] [-o OutFile] [-f zandel|spice|kicad|bom] [--check [--severity error|warning|all] "
    "[--strict] [--format text|json]] [--annotate|--annotate-all|--identify] [--flat] [-z] [--] ZandelFile.ZDL | "
    "--diff Old.ZDL New.ZDL\n";
constexpr const char* kBanner =
    "Zannet - Zandel drawing to net list, version 2.4\n"
    "Built " __DATE__ "\n";
// Without -g and without SnapDistance in Zandel.cfg, as in the editor.
constexpr int kDefaultSnap = 16;
// Exit status of --check when it reported an error (or, with --strict, a warning).
constexpr int kFindingsExit = 3;
// Exit status when the product was written but cannot be trusted as it is
// (a SPICE part without a value, with nodes its element does not take, with
// a model nowhere to be found, or left out for its duplicate reference; a
// reference on two parts of a bill of materials).
constexpr int kZannetIncompleteExit = 2;
// Exit statuses of --diff, as diff(1)'s: the circuits differ; trouble
// (a fault that ends the run, or parts that could not be compared).
constexpr int kDiffDifferExit = 1;
constexpr int kDiffTroubleExit = 2;

struct Arguments {
  std::optional<int> snap;  // -g
  std::string output;       // -o; empty: standard output
  std::string drawing;
  bool check = false;                      // --check
  std::optional<AnnotateScope> annotate;   // --annotate, --annotate-all
  std::string annotate_option;             // which of the two, as typed
  NetListFormat format = NetListFormat::kZandel;  // -f
  bool format_given = false;
  // Which findings --check prints: errors only, errors and warnings, or
  // also those whose code the settings turn off.
  CheckSeverity shown = CheckSeverity::kWarning;
  bool all_shown = false;  // --severity all
  bool strict = false;     // --strict: a warning fails the check too
  bool json = false;       // --format json
  std::string check_option;  // the first check-only option given, to refuse it without --check
  bool diff = false;          // --diff OLD NEW
  std::string old_drawing;    // --diff's OLD; `drawing` is NEW
  std::string other_option;   // the first option that makes a product, refused with --diff
  bool flat = false;          // --flat: a design's SPICE deck without subcircuits
  bool identify = false;      // --identify: the drawing with an identity for each part
};

[[noreturn]] void UsageFatal(const std::string& message) { OutputUsageFatal(kUsage, message); }

// A snap step: a whole number from 0 to 32767.
std::optional<int> ParseSnap(const char* text) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || v < 0 || v > 32767) return std::nullopt;
  return static_cast<int>(v);
}

Arguments ParseArguments(int argc, char** argv) {
  Arguments args;
  bool options_ended = false;  // after "--" every argument names a file
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--diff" && !options_ended) {
      // A comparison's faults end it with diff(1)'s status for trouble.
      OutputSetFatalStatus(kDiffTroubleExit);
      if (args.diff) UsageFatal("Option --diff is given twice.");
      if (i + 2 >= argc) UsageFatal("Option --diff needs two ZDL files.");
      if (!args.drawing.empty()) UsageFatal("Only one ZDL file at a time.");
      args.diff = true;
      args.old_drawing = argv[++i];
      args.drawing = argv[++i];
      continue;
    }
    if (args.diff && !options_ended && arg != "-g" && arg != "-z" && arg != "--" && args.other_option.empty())
      args.other_option = arg;
    if (OutputTakeDrawingArgument(arg, kUsage, &options_ended, &args.drawing)) continue;
    if (arg == "-z") OutputUsageAndBanner(kUsage, kBanner);
    if (arg == "-f") {
      if (i + 1 >= argc) UsageFatal("Option -f needs a value.");
      if (!ParseNetListFormat(argv[++i], &args.format)) UsageFatal(std::string("Unknown format \"") + argv[i] + "\".");
      args.format_given = true;
      continue;
    }
    if (arg == "--severity" || arg == "--format") {
      if (i + 1 >= argc) UsageFatal("Option " + arg + " needs a value.");
      const std::string value = argv[++i];
      if (arg == "--severity") {
        if (value == "error") args.shown = CheckSeverity::kError;
        else if (value == "warning") args.shown = CheckSeverity::kWarning;
        else if (value == "all") args.all_shown = true;
        else UsageFatal("Unknown severity \"" + value + "\".");
      } else {
        if (value != "text" && value != "json") UsageFatal("Unknown format \"" + value + "\".");
        args.json = value == "json";
      }
      if (args.check_option.empty()) args.check_option = arg;
      continue;
    }
    if (arg == "--flat") {
      args.flat = true;
      continue;
    }
    if (arg == "--strict") {
      args.strict = true;
      if (args.check_option.empty()) args.check_option = arg;
      continue;
    }
    if (arg == "--check" || arg == "--annotate" || arg == "--annotate-all" || arg == "--identify") {
      if (arg == "--check") args.check = true;
      else if (arg == "--identify") {
        args.identify = true;
        args.annotate_option = arg;
      }
      else {
        args.annotate = arg == "--annotate" ? AnnotateScope::kNeeded : AnnotateScope::kAll;
        args.annotate_option = arg;
      }
      continue;
    }
    if (arg == "-g" || arg == "-o") {
      if (i + 1 >= argc) UsageFatal("Option " + arg + " needs a value.");
      const char* value = argv[++i];
      if (arg == "-o") {
        args.output = value;
      } else if (!(args.snap = ParseSnap(value))) {
        UsageFatal(std::string("Bad snap step \"") + value + "\".");
      }
      continue;
    }
    UsageFatal("Unknown option \"" + arg + "\".");
  }
  if (args.drawing.empty()) UsageFatal("No ZDL file specified.");
  if (args.diff && !args.other_option.empty()) UsageFatal("Option " + args.other_option + " does not go with --diff.");
  if (args.diff && (args.check || args.annotate || args.format_given || !args.output.empty() || !args.check_option.empty()))
    UsageFatal("Option --diff takes no other option than -g.");
  if (args.flat && args.format != NetListFormat::kSpice) UsageFatal("Option --flat needs -f spice.");
  if (!args.check_option.empty() && !args.check) UsageFatal("Option " + args.check_option + " needs --check.");
  if (args.annotate && args.identify) UsageFatal("Option --identify does not go with " + args.annotate_option + ".");
  if (args.identify) {
    if (args.output.empty()) UsageFatal("Option --identify needs -o OutFile.ZDL.");
    if (args.format_given) UsageFatal("Option -f does not go with --identify.");
  }
  if (args.annotate && args.output.empty()) UsageFatal("Option --annotate needs -o OutFile.ZDL.");
  // The annotated drawing is a drawing file, in no other format.
  if (args.annotate && args.format_given) UsageFatal("Option -f does not go with " + args.annotate_option + ".");
  return args;
}

// What zannet takes from the editor's configuration file, found where the
// editor finds it: the snap step and the libraries loaded at start-up.
// Options for the editor's screen and devices are none of its business; a
// malformed value of one of these two ends the run as the editor would.
struct EditorSettings {
  int16_t snap = kDefaultSnap;
  std::string libraries;
  CheckSettingsStruct check = DefaultCheckSettings();
};

EditorSettings ReadEditorSettings() {
  EditorSettings settings;
  std::string severities, conflicts;
  ConfigOptionStruct table[] = {
      {"SnapDistance", &settings.snap, CONFIG_INTEGER, kSnapStepMin, kSnapStepMax},
      {"Libraries", &settings.libraries, CONFIG_STRING},
      {"CheckSeverity", &severities, CONFIG_STRING},
      {"PinConflicts", &conflicts, CONFIG_STRING},
  };
  ConfigReadForeignFile("Zandel", table, 4);
  std::string error;
  if (!ParseCheckSeverities(severities, settings.check, &error))
    OutputFatal("CheckSeverity of Zandel.cfg: " + error);
  if (!ParsePinConflicts(conflicts, settings.check, &error)) OutputFatal("PinConflicts of Zandel.cfg: " + error);
  return settings;
}

struct ZannetDrawing {
  ZannetDrawing() : layers(CreateLayerTable()) {}
  ~ZannetDrawing() { FreeStructList(objects); }
  DrawGenericStruct* objects = nullptr;
  LayerTableStruct layers;
  LibraryList libraries;
};

void WriteStandardOutput(const std::string& text, const char* what = "the net list") {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    OutputFatal(std::string("Failed to write ") + what + ": " + std::strerror(errno));
}

// The drawing as its file holds it, with `library_names` on its "LIBS:" line.
std::string DrawingFileText(const ZannetDrawing& drawing, const std::vector<std::string>& library_names) {
  char* buffer = nullptr;
  size_t length = 0;
  std::FILE* out = ::open_memstream(&buffer, &length);
  if (out == nullptr) OutputFatal("Not enough memory, exit");
  const bool ok = WriteDrawing(out, drawing.objects, drawing.layers, library_names);
  const bool closed = std::fclose(out) == 0;
  std::string text(buffer ? buffer : "", buffer ? length : 0);
  std::free(buffer);
  if (!ok || !closed) OutputFatal("Not enough memory, exit");
  return text;
}

// The file name git passes for a side that has no file.
constexpr const char* kNoDrawing = "/dev/null";

// --diff: one side read as the net lists read it, except that a library
// found nowhere is named on standard error and left out: the parts it
// would define are reported as not compared.  False for the side that
// has no file.
bool ReadDiffSide(const std::string& name, const EditorSettings& settings, ZannetDrawing& drawing) {
  if (name == kNoDrawing) return false;
  std::string opened;
  std::FILE* file = OutputOpenDrawing(name, kUsage, &opened);
  LibraryHooks hooks = OutputLibraryHooks();
  hooks.not_found = [&opened](const std::string& library) {
    std::fprintf(stderr, "ZANDEL: Warning: %s: library \"%s\" not found; its parts are not compared\n",
                 opened.c_str(), library.c_str());
  };
  OutputReadDrawing(file, opened, settings.libraries, &drawing.objects, &drawing.layers, drawing.libraries, nullptr,
                    &hooks);
  return true;
}

// The design whose top is the drawing read: each child read once, its
// libraries loaded as the top's are.  Every problem goes to standard error;
// an error ends the run (with --check the findings say it instead).
DesignStruct LoadZannetDesign(const std::string& opened, ZannetDrawing& drawing, const DrawingReadResult& top_read) {
  DesignStruct design = LoadDesign(opened, drawing.objects, top_read.design_lines,
                                   [&drawing](std::FILE* file, const std::string& path, DrawGenericStruct** objects,
                                              LayerTableStruct* layers) {
                                     LibraryDrawingDirectory beside(path);
                                     const LibraryHooks hooks = OutputLibraryHooks();
                                     DrawingReadResult result =
                                         ReadDrawing(file, objects, layers, [&](std::string_view names) {
                                           LoadLibraryList(drawing.libraries, names, hooks);
                                         });
                                     BindLibItems(*objects, drawing.libraries);
                                     return result;
                                   });
  return design;
}

// Before a product of the design is made: its problems on standard error,
// and the end of the run when one is an error.
void RefuseFaultyDesign(const std::string& opened, const DesignStruct& design) {
  for (const DesignProblemStruct& problem : design.problems)
    std::fprintf(stderr, "ZANDEL: %s%s\n", problem.error ? "" : "Warning: ", problem.message.c_str());
  if (design.HasErrors()) OutputFatal("Design \"" + opened + "\" has errors; nothing was written");
}

bool HasSheet(const DrawGenericStruct* objects) {
  for (; objects; objects = objects->next)
    if (objects->kind == kKindSheet) return true;
  return false;
}

// One side of --diff: its drawing read, its circuit built and what the
// comparison needs of it kept; the drawing and the circuit are given up
// before the other side is read, so that two large drawings never lie in
// memory at once.
CircuitDiffSide MakeDiffSide(const std::string& name, bool old_side, const EditorSettings& settings, int snap) {
  ZannetDrawing drawing;
  if (!ReadDiffSide(name, settings, drawing)) return CircuitDiffSide(CircuitStruct{}, old_side);
  return CircuitDiffSide(BuildCircuit(drawing.objects, drawing.libraries, snap, {}, CircuitNodes::kLeftOut), old_side);
}

int RunDiff(const Arguments& args, const EditorSettings& settings, int snap) {
  const CircuitDiffSide old_side = MakeDiffSide(args.old_drawing, true, settings, snap);
  const CircuitDiffSide new_side = MakeDiffSide(args.drawing, false, settings, snap);
  const CircuitDiffStruct diff = DiffCircuits(old_side, new_side);
  std::string lines;
  for (const CircuitUncomparedStruct& part : diff.uncompared) lines += FormatCircuitUncompared(part) + "\n";
  for (const CircuitChangeStruct& change : diff.changes) lines += FormatCircuitChange(change) + "\n";
  WriteStandardOutput(lines, "the differences");
  if (!diff.uncompared.empty()) return kDiffTroubleExit;
  return diff.changes.empty() ? 0 : kDiffDifferExit;
}

}  // namespace

int main(int argc, char** argv) {
  OutputStart();
  EditorSettings settings = ReadEditorSettings();
  Arguments args = ParseArguments(argc, argv);
  const int snap = args.snap.value_or(settings.snap);
  if (args.diff) return RunDiff(args, settings, snap);

  std::string opened;
  std::FILE* file = OutputOpenDrawing(args.drawing, kUsage, &opened);
  if (!args.output.empty())
    OutputRefuseDrawingAsProduct(opened, args.output, file,
                                 args.annotate ? "the annotated drawing"
                                 : args.identify ? "the drawing with identities" : "the net list");
  AtomicFile output;
  if (!args.output.empty()) OutputOpenProduct(output, args.output, file);

  ZannetDrawing drawing;
  std::string drawing_libraries;
  DrawingReadResult top_read;
  OutputReadDrawing(file, opened, settings.libraries, &drawing.objects, &drawing.layers, drawing.libraries,
                    &drawing_libraries, nullptr, &top_read);

  // A drawing with sheets is the top of a design, which the net lists for
  // other programs, the check and the annotation take whole.
  std::optional<DesignStruct> design;
  if (HasSheet(drawing.objects) && (args.check || args.annotate || args.format != NetListFormat::kZandel))
    design = LoadZannetDesign(opened, drawing, top_read);

  // --annotate: the drawing with its parts numbered is the product.
  std::string text;
  if (args.annotate) {
    if (design) RefuseFaultyDesign(opened, *design);
    const AnnotateResult annotated = design ? AnnotateDesign(*design, drawing.libraries, *args.annotate)
                                            : AnnotateParts(drawing.objects, drawing.libraries, *args.annotate);
    if (!annotated.done) OutputFatal(annotated.error);
    text = DrawingFileText(drawing, LibraryListNames(drawing_libraries, false));
  }
  if (args.identify) {
    AssignPartIds(drawing.objects);
    text = DrawingFileText(drawing, LibraryListNames(drawing_libraries, false));
  }

  // --check: the findings on standard output, before anything is written.
  int status = 0;
  if (args.check) {
    std::vector<CheckFindingStruct> findings;
    std::vector<std::string> files;
    if (design) {
      for (DesignFindingStruct& f : CheckDesign(*design, drawing.libraries, snap, &settings.check)) {
        files.push_back(f.file);
        findings.push_back(std::move(f.finding));
      }
    } else {
      findings = CheckDrawing(drawing.objects, drawing.libraries, snap, &settings.check);
    }
    size_t kept = 0;
    for (size_t i = 0; i < findings.size(); ++i) {
      if (!args.all_shown && findings[i].severity < args.shown) continue;
      if (kept != i) {
        if (i < files.size()) files[kept] = std::move(files[i]);
        findings[kept] = std::move(findings[i]);
      }
      ++kept;
    }
    findings.resize(kept);
    if (files.size() > kept) files.resize(kept);
    std::string lines;
    if (args.json) lines = FindingsJson(opened, findings, files);
    for (size_t i = 0; i < findings.size(); ++i) {
      const CheckFindingStruct& finding = findings[i];
      if (!args.json) lines += FormatFinding(i < files.size() ? files[i] : opened, finding) + "\n";
      // Only errors fail the check, and with --strict warnings too.
      if (finding.severity == CheckSeverity::kError || (args.strict && finding.severity == CheckSeverity::kWarning))
        status = kFindingsExit;
    }
    WriteStandardOutput(lines, "the findings");
  }

  // Otherwise the product is the net list, unless the run only checks
  // (--check without -o).
  if (!args.annotate && !args.identify) {
    if (args.check && args.output.empty()) return status;
    NetListHooks net_hooks;
    net_hooks.missing_part = [](const std::string& chip_name) {
      OutputFatal("Failed to find part \"" + chip_name + "\" in library");
    };
    // A deck or bill of materials that lacks something is still written; the status says so.
    NetListProduct product;
    if (args.format == NetListFormat::kZandel) {
      product = BuildNetListAs(args.format, drawing.objects, drawing.libraries, snap, opened, net_hooks);
    } else if (design) {
      RefuseFaultyDesign(opened, *design);
      product = BuildDesignNetList(args.format, *design, drawing.libraries, snap, opened, args.flat, net_hooks);
    } else {
      product = BuildNetListAs(args.format, drawing.objects, drawing.libraries, snap, opened, net_hooks);
    }
    for (const std::string& warning : product.warnings)
      std::fprintf(stderr, "ZANDEL: Warning: %s\n", warning.c_str());
    text = product.text;
    if (product.incomplete && status == 0) status = kZannetIncompleteExit;
  }

  if (args.output.empty()) {
    WriteStandardOutput(text);
  } else {
    std::string error;
    if (!output.Commit(text, &error)) OutputFatal("Failed to write " + args.output + ": " + error);
  }
  return status;
}
