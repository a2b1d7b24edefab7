/*
 * Finds the command processor in the environment and runs it as a child process while the editor
 * waits for it to end. RunCommandProcessor hands the program name to posix_spawnp, which searches
 * PATH, using the signal attributes built by ChildSignals, then loops on waitpid. StatusOfError
 * sorts spawn error numbers into a ShellRunStatus, and ShellFailureMessage turns that status into
 * one of the header's messages.
 */
#include "editor/shell_command.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

// The editor's own environment, passed to the child unchanged.
extern char** environ;

namespace {

// Path and permission errors mean the program cannot be found or run, and resource errors mean no
// memory; every other error number becomes kOtherError.
ShellRunStatus StatusOfError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case EACCES:
    case ENOEXEC: return ShellRunStatus::kNotFound;
    case ENOMEM:
    case EAGAIN:
    case E2BIG: return ShellRunStatus::kNoMemory;
    default: return ShellRunStatus::kOtherError;
  }
}

// Spawn attributes that give the child the usual signals: the editor
// ignores Ctrl-C and SIGXFSZ for itself, and an ignored signal would be
// inherited.
struct ChildSignals {
  posix_spawnattr_t attributes;
  // Stays false when any attribute call fails; the spawn then goes without attributes, and the
  // child inherits the editor's signal settings.
  bool ready = false;
  ChildSignals() {
    if (posix_spawnattr_init(&attributes) != 0) return;
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigaddset(&defaults, SIGXFSZ);
    sigemptyset(&none);
    ready = posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
            posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
  }
  ~ChildSignals() { posix_spawnattr_destroy(&attributes); }
  ChildSignals(const ChildSignals&) = delete;
  ChildSignals& operator=(const ChildSignals&) = delete;
};

}  // namespace

std::string CommandProcessorName() {
  for (const char* variable : {"COMSPEC", "SHELL"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "";
}

ShellRunStatus RunCommandProcessor(const std::string& program) {
  // An empty name, meaning neither variable is set, is reported as not found without trying to
  // spawn.
  if (program.empty()) return ShellRunStatus::kNotFound;
  ChildSignals signals;
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t child = 0;
  const int error =
      posix_spawnp(&child, program.c_str(), nullptr, signals.ready ? &signals.attributes : nullptr, argv, environ);
  if (error != 0) return StatusOfError(error);
  int status = 0;
  // The wait is retried on EINTR so that a signal reaching the editor does not end it early; the
  // child's exit status is never looked at.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return ShellRunStatus::kOtherError;
  }
  return ShellRunStatus::kRan;
}

const char* ShellFailureMessage(ShellRunStatus status) {
  switch (status) {
    case ShellRunStatus::kRan: return nullptr;
    case ShellRunStatus::kNotFound: return kCommandProcessorNotFound;
    case ShellRunStatus::kNoMemory: return kShellNoMemory;
    case ShellRunStatus::kOtherError: return kShellUndefinedError;
  }
  // Reached only for a value outside the enumerators.
  return kShellUndefinedError;
}
