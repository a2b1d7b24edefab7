/*
 * Ends the editor in order or fatally, and allocates memory whose failure ends it instead of
 * returning null. Both ends use one shared state holding the start directory and the Ctrl-C
 * disposition saved by EditorBreakInstall, so those should be recorded first. Each end suspends
 * the toolkit if open, restores break handling and returns to the start directory before exiting.
 * Each EditorAlloc then runs the low-memory check, fed by MemAvailable.
 */
#include "editor/editor_alloc.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>

#include "editor/editor_ui.h"
#include "kelp/graphics.h"
#include "platform/clock.h"

namespace {

struct ExitState {
  std::string start_directory;
  bool break_installed = false;
  void (*previous_sigint)(int) = SIG_DFL;
};

ExitState& State() {
  static ExitState state;
  return state;
}

void ReturnToStartDirectory() {
  const std::string& home = State().start_directory;
  if (!home.empty() && chdir(home.c_str()) != 0) std::fprintf(stderr, "ZANDEL: cannot return to %s\n", home.c_str());
}

void NewFailed() { EditorFatal(kNotEnoughMemory); }

}  // namespace

void EditorSaveStartDirectory() {
  char* cwd = getcwd(nullptr, 0);
  State().start_directory = cwd ? cwd : "";
  std::free(cwd);
}

const std::string& EditorStartDirectory() { return State().start_directory; }

void EditorBreakInstall() {
  ExitState& s = State();
  if (s.break_installed) return;
  s.previous_sigint = std::signal(SIGINT, SIG_IGN);
  // On failure signal gives SIG_ERR; keeping SIG_DFL instead means restoring never passes SIG_ERR
  // back.
  if (s.previous_sigint == SIG_ERR) s.previous_sigint = SIG_DFL;
  s.break_installed = true;
}

void EditorBreakRestore() {
  ExitState& s = State();
  if (!s.break_installed) return;
  std::signal(SIGINT, s.previous_sigint);
  s.break_installed = false;
}

bool EditorBreakInstalled() { return State().break_installed; }

void EditorExit(int status) {
  if (GraphDevice().GraphIsOpen) KelpSuspend();
  EditorBreakRestore();
  ReturnToStartDirectory();
  std::fflush(stderr);
  std::exit(status);
}

void EditorFatal(std::string_view message) {
  if (GraphDevice().GraphIsOpen) KelpSuspend();
  // Written without building a string: out of memory ends here too.
  std::fprintf(stderr, "ZANDEL: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  EditorBreakRestore();
  ReturnToStartDirectory();
  std::exit(kEditorExitFatal);
}

void* EditorAlloc(size_t size) {
  // malloc of zero bytes may return null, so one byte is asked for and null means only out of
  // memory.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) EditorFatal(kNotEnoughMemory);
  EditorCheckLowMemory(EditorLowMemoryWarning());
  return block;
}

void EditorInstallNewHandler() { std::set_new_handler(NewFailed); }

void EditorCheckLowMemory(LowMemoryWarningStruct& state) {
  if (!state.enabled || !state.free_bytes || state.free_bytes() >= kLowMemoryBytes) return;
  state.enabled = false;
  const long now = state.now_seconds ? state.now_seconds() : 0;
  // The gap must exceed 30 seconds: warned at 100, the next warning comes at 131 or later.
  if (state.last_warning == 0 || now - state.last_warning > kLowMemoryRepeatSeconds) {
    if (state.warn) state.warn(kLowMemoryWarning);
    // A warning at clock 0 still counts as given.
    state.last_warning = now > 0 ? now : 1;
  }
  state.enabled = true;
}

LowMemoryWarningStruct& EditorLowMemoryWarning() {
  static LowMemoryWarningStruct state{
      true, 0, EditorFreeMemory, [] { return static_cast<long>(ClockMillis() / 1000); }, EditorInform};
  return state;
}

long EditorFreeMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    if (line.rfind("MemAvailable:", 0) != 0) continue;
    // Thirteen is the length of "MemAvailable:"; the kilobyte count after it is scaled to bytes.
    std::istringstream fields(line.substr(13));
    long kilobytes = 0;
    if (fields >> kilobytes) return kilobytes * 1024;
  }
  // A gigabyte is far above the warning threshold, so an unreadable file never warns.
  return 1L << 30;
}
