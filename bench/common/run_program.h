// Runs a program without a shell and waits for it, for the benchmarks that
// time the real programs.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

struct RunProgramOptions {
  const char* dir = nullptr;     // the child's working directory; nullptr keeps ours
  bool quiet = false;            // standard output and error to /dev/null
  struct rusage* usage = nullptr;  // filled with the child's resource use
};

// `args[0]` is the program's path. Its exit status; -1 when it could not
// be started or did not exit.
inline int RunProgramStatus(const std::vector<std::string>& args, const RunProgramOptions& options = {}) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (options.dir != nullptr && chdir(options.dir) != 0) _exit(126);
    if (options.quiet) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage ignored {};
  wait4(pid, &status, 0, options.usage != nullptr ? options.usage : &ignored);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True when the program ran and ended with status 0.
inline bool RunProgram(const std::vector<std::string>& args, const RunProgramOptions& options = {}) {
  return RunProgramStatus(args, options) == 0;
}
