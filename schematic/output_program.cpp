#include "schematic/output_program.h"

#include <sys/stat.h>

#include <cstdlib>
#include <new>
#include <utility>

#include "schematic/file_search.h"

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
  std::exit(kOutputFatalExit);
}

// Opens a file for reading; a directory, which Linux would open, counts as
// not opened, as it did on DOS, so that the name with ".ZDL" is tried next.
std::FILE* OpenDrawingFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  struct stat info;
  if (f != nullptr && fstat(fileno(f), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

}  // namespace

void OutputSetExitHook(std::function<bool()> close, std::string failure_message) {
  ExitHook().close = std::move(close);
  ExitHook().failure_message = std::move(failure_message);
}

void OutputExit(int status) {
  if (!RunExitHook()) {
    std::fprintf(stderr, "ZANDEL: %s\n", ExitHook().failure_message.c_str());
    std::exit(kOutputFatalExit);
  }
  std::exit(status);
}

void OutputFatal(const std::string& message) {
  RunExitHook();
  std::fprintf(stderr, "ZANDEL: %s\n", message.c_str());
  std::exit(kOutputFatalExit);
}

void OutputUsageAndBanner(const char* usage, const char* banner) {
  std::fprintf(stderr, "%s%s", usage, banner);
  std::exit(kOutputUsageExit);
}

std::FILE* OutputOpenDrawing(const std::string& name, const char* usage) {
  if (std::FILE* f = OpenDrawingFile(name)) return f;
  if (name.size() <= kOutputRetryNameMax) {
    if (auto found = ResolveFileCaseless(name + ".ZDL")) {
      if (std::FILE* f = OpenDrawingFile(*found)) return f;
    }
  }
  std::fputs(usage, stderr);
  OutputFatal("Failed to open ZDL file");
}

LibraryHooks OutputLibraryHooks() {
  LibraryHooks hooks;
  hooks.report = [](const std::string& message) { OutputFatal(message); };
  hooks.not_found = [](const std::string& message) {
    std::fprintf(stderr, "ZANDEL: %s\n", message.c_str());
    OutputExit(kOutputNotFoundExit);
  };
  hooks.lower_case_names = true;
  return hooks;
}

void OutputInstallMemoryHandler() { std::set_new_handler(OutOfMemory); }
