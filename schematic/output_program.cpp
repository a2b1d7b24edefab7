#include "schematic/output_program.h"

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <new>
#include <utility>

#include "schematic/drawing_file.h"
#include "schematic/file_search.h"
#include "schematic/part_binding.h"
#include "schematic/same_file.h"
#include "schematic/standard_streams.h"

namespace {

// The one exit hook of the run.
struct ExitHookState {
  std::function<bool()> close;
  std::string failure_message;
};

ExitHookState& ExitHook() {
  static ExitHookState state;
  return state;
}

// The status of every fatal path: kOutputFatalExit unless the program
// chose another (a comparison ends with 2, as diff(1) does).
int& FatalStatus() {
  static int status = kOutputFatalExit;
  return status;
}

// Runs the hook once; later exits (a fatal message from inside it) find it gone.
bool RunExitHook() {
  std::function<bool()> close = std::move(ExitHook().close);
  ExitHook().close = nullptr;
  return close ? close() : true;
}

// Runs when an allocation fails: nothing here may allocate, and a second
// failure while the trailer is written must not re-enter this handler.
void OutOfMemory() {
  std::set_new_handler(nullptr);
  RunExitHook();
  std::fputs("ZANDEL: Not enough memory, exit\n\n", stderr);
  std::exit(FatalStatus());
}

// Opens a regular file for reading.  A directory, which Linux would open,
// counts as not opened, as it did on DOS, so that the name with ".ZDL" is
// tried next; so does a FIFO or a device, which are never waited on, and
// `*not_regular` then names it.
std::FILE* OpenDrawingFile(const std::string& path, std::string* not_regular) {
  std::string why;
  std::FILE* f = OpenRegularFile(path, &why);
  struct stat info;
  if (f == nullptr && why == kNotRegularFile && not_regular->empty() && ::stat(path.c_str(), &info) == 0 &&
      !S_ISDIR(info.st_mode))
    *not_regular = path;
  return f;
}

}  // namespace

void OutputSetFatalStatus(int status) { FatalStatus() = status; }

void OutputSetExitHook(std::function<bool()> close, std::string failure_message) {
  ExitHook().close = std::move(close);
  ExitHook().failure_message = std::move(failure_message);
}

void OutputExit(int status) {
  if (!RunExitHook()) {
    std::fprintf(stderr, "ZANDEL: %s\n", ExitHook().failure_message.c_str());
    std::exit(FatalStatus());
  }
  std::exit(status);
}

void OutputFatal(const std::string& message) {
  RunExitHook();
  std::fprintf(stderr, "ZANDEL: %s\n", message.c_str());
  std::exit(FatalStatus());
}

void OutputUsageAndBanner(const char* usage, const char* banner) {
  std::fprintf(stderr, "%s%s", usage, banner);
  std::exit(kOutputUsageExit);
}

void OutputUsageFatal(const char* usage, const std::string& message) {
  std::fputs(usage, stderr);
  OutputFatal(message);
}

bool OutputTakeDrawingArgument(const std::string& arg, const char* usage, bool* options_ended, std::string* drawing) {
  if (*options_ended || arg.empty() || arg[0] != '-') {
    if (!drawing->empty()) OutputUsageFatal(usage, "Only one ZDL file at a time.");
    *drawing = arg;
    return true;
  }
  if (arg != "--") return false;
  *options_ended = true;
  return true;
}

void OutputRefuseDrawingAsProduct(const std::string& drawing, const std::string& output, std::FILE* file,
                                  const char* what) {
  if (!NamesSameFile(drawing, output)) return;
  if (file != nullptr) std::fclose(file);
  OutputFatal("\"" + output + "\" is the drawing itself; " + what + " goes to another file");
}

void OutputOpenProduct(AtomicFile& output, const std::string& path, std::FILE* drawing) {
  AtomicFileOptions options;
  options.wait_for_reader = true;
  if (!output.Open(path, options)) {
    std::fclose(drawing);
    OutputFatal("Failed to open file " + path);
  }
  // Every fatal path ends through exit: the half-built file goes with it.
  OutputSetExitHook([&output] {
    output.Discard();
    return true;
  }, "");
}

std::FILE* OutputOpenDrawing(const std::string& name, const char* usage, std::string* opened) {
  std::string not_regular;
  if (std::FILE* f = OpenDrawingFile(name, &not_regular)) {
    if (opened != nullptr) *opened = name;
    return f;
  }
  if (name.size() <= kOutputRetryNameMax) {
    if (auto found = ResolveFileCaseless(name + ".ZDL")) {
      if (std::FILE* f = OpenDrawingFile(*found, &not_regular)) {
        if (opened != nullptr) *opened = *found;
        return f;
      }
    }
  }
  // A drawing that is there but no regular file is no mistake of the
  // command line: its message needs no usage in front of it.
  if (!not_regular.empty()) OutputFatal("\"" + not_regular + "\" is not a regular file");
  OutputUsageFatal(usage, "Failed to open ZDL file");
}

void OutputReadDrawing(std::FILE* file, const std::string& path, const std::string& library_list,
                       DrawGenericStruct** objects, LayerTableStruct* layers, LibraryList& libraries,
                       std::string* drawing_libraries, const LibraryHooks* library_hooks,
                       DrawingReadResult* read_result) {
  LibraryDrawingDirectory beside(path);
  const LibraryHooks hooks = library_hooks ? *library_hooks : OutputLibraryHooks();
  if (!library_list.empty()) LoadLibraryList(libraries, library_list, hooks);
  DrawingReadResult result = ReadDrawing(file, objects, layers, [&](std::string_view names) {
    if (drawing_libraries) drawing_libraries->assign(names);
    LoadLibraryList(libraries, names, hooks);
  });
  std::fclose(file);
  std::string warning = LayerSectionWarning(result, path);
  if (!warning.empty()) std::fprintf(stderr, "ZANDEL: Warning: %s\n", warning.c_str());
  for (const std::string& field_warning : FieldLineWarnings(result, path))
    std::fprintf(stderr, "ZANDEL: Warning: %s\n", field_warning.c_str());
  const std::string sheet_warning = HierarchyLineWarning(result, path);
  if (!sheet_warning.empty()) std::fprintf(stderr, "ZANDEL: Warning: %s\n", sheet_warning.c_str());
  if (result.status != DrawingReadStatus::kOk) OutputFatal(OutputReadMessage(result));
  BindLibItems(*objects, libraries);
  if (read_result != nullptr) *read_result = std::move(result);
}

void OutputStart() {
  EnsureStandardStreams();
  std::signal(SIGXFSZ, SIG_IGN);
  OutputInstallMemoryHandler();
}

LibraryHooks OutputLibraryHooks() {
  LibraryHooks hooks;
  hooks.report = [](const std::string& message) { OutputFatal(message); };
  hooks.warn = [](const std::string& message) { std::fprintf(stderr, "ZANDEL: Warning: %s\n", message.c_str()); };
  hooks.not_found = [](const std::string&) {
    std::fprintf(stderr, "ZANDEL: %s\n", kLibrariesNotFoundMessage);
    OutputExit(kOutputNotFoundExit);
  };
  hooks.lower_case_names = true;
  return hooks;
}

void OutputInstallMemoryHandler() { std::set_new_handler(OutOfMemory); }
