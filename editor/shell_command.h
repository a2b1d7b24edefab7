// Stepping out to the command processor: which program it is, and running
// it without arguments while the editor waits.
#pragma once

#include <string>

// The messages of ShellToDos.
constexpr const char* kNoCommandProcessor = "No COMSPEC environment variable, cannt escape to system";
constexpr const char* kCommandProcessorNotFound = "No command processor found in COMSPEC path specified.";
constexpr const char* kShellNoMemory = "Not enough memory to escape to system.";
constexpr const char* kShellUndefinedError = "Undefined error in attempt to escape to system.";

// How running the command processor went.
enum class ShellRunStatus {
  kRan,        // it ran and ended (whatever its exit status)
  kNotFound,   // no such program, or not one that can be run
  kNoMemory,   // the system had no room for another process
  kOtherError,
};

// The command processor: COMSPEC, else SHELL; empty when neither is set
// (an empty value counts as unset).
std::string CommandProcessorName();

// Runs `program` with no arguments (never through a shell command line)
// and waits for it to end.  It gets the usual Ctrl-C, while the editor goes
// on ignoring Ctrl-C typed meanwhile.
ShellRunStatus RunCommandProcessor(const std::string& program);

// The message for a failed run; null for kRan.
const char* ShellFailureMessage(ShellRunStatus status);
