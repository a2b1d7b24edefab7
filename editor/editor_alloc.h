// The editor's ways out and its allocation: the orderly end, the fatal end
// (status 70), allocation that never fails to its caller with a warning
// when memory runs low, and the handling of Ctrl-C while the editor runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Exit statuses of the editor.
constexpr int kEditorExitOk = 0;
constexpr int kEditorExitUsage = -1;     // "-z", and a bad key bindings file
constexpr int kEditorExitFatal = 70;

// The message of a failed allocation; the fatal path adds one more line end.
constexpr const char* kNotEnoughMemory = "Not enough memory, exit\n";
// The low-memory warning, and when it is given.
constexpr const char* kLowMemoryWarning = "Free memory too small - dangerous to continue";
constexpr long kLowMemoryBytes = 32768;
constexpr long kLowMemoryRepeatSeconds = 30;

// Remembers the current directory as the one to return to at every end.
void EditorSaveStartDirectory();
const std::string& EditorStartDirectory();

// Ignores Ctrl-C (SIGINT) from now on; done once.  Restoring puts the
// previous disposition back.
void EditorBreakInstall();
void EditorBreakRestore();
bool EditorBreakInstalled();

// The orderly end: toolkit shut down, break handling restored, back to the
// start directory, then the process ends with `status`.
[[noreturn]] void EditorExit(int status);

// The fatal end: toolkit shut down, "ZANDEL: MESSAGE\n" on standard error,
// break handling restored, back to the start directory, status 70.
[[noreturn]] void EditorFatal(std::string_view message);

// A block of `size` bytes (released with std::free).  Out of memory is
// fatal; afterwards the low-memory warning is checked.
void* EditorAlloc(size_t size);

// Makes `new` fail through EditorFatal, as EditorAlloc does.
void EditorInstallNewHandler();

// The low-memory warning after an allocation: when enabled and less than
// 32768 bytes are free, at most once in 30 seconds, `warn` is called with
// the warning.  Disabled while the warning is shown, so that its own
// allocations do not come back here.
struct LowMemoryWarningStruct {
  bool enabled = true;
  long last_warning = 0;  // clock seconds of the last warning; 0 none yet
  std::function<long()> free_bytes;   // memory available now
  std::function<long()> now_seconds;  // the clock
  std::function<void(const std::string&)> warn;
};
void EditorCheckLowMemory(LowMemoryWarningStruct& state);

// The editor's warning state (free memory from the system, the toolkit's
// clock, a "Continue" message).
LowMemoryWarningStruct& EditorLowMemoryWarning();

// Bytes the system reports as available (MemAvailable of /proc/meminfo);
// a large number when it cannot be read.
long EditorFreeMemory();
