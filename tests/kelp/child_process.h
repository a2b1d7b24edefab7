// Running the real programs from tests: child processes with a changed
// environment, and a virtual X display for the window backend.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace child_process {

// Starts `argv` with `overrides` ("NAME=value", or "NAME=" to unset) added to
// this process's environment; standard error goes to `stderr_file` when one
// is named.  Returns the child's id, or -1.
inline pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& overrides,
                   const std::string& stderr_file = "") {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& o : overrides) replaced |= entry.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0;
    if (!replaced) env.push_back(entry);
  }
  for (const std::string& o : overrides)
    if (o.back() != '=') env.push_back(o);
  std::vector<char*> cargv, cenv;
  for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
  cargv.push_back(nullptr);
  cenv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!stderr_file.empty())
    posix_spawn_file_actions_addopen(&actions, 2, stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The child is ended by SIGTERM: whether this run came in with the ending
  // signals ignored (nohup) or blocked, the child has them at their defaults.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t ending, mask;
  sigemptyset(&ending);
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&ending, signal);
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigdelset(&mask, signal);
  posix_spawnattr_setsigdefault(&attributes, &ending);
  posix_spawnattr_setsigmask(&attributes, &mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  if (posix_spawnp(&pid, cargv[0], &actions, &attributes, cargv.data(), cenv.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The child's exit status, or 128 + the signal that ended it.
inline int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits up to `seconds` for the child's exit status; kills it (and gives -1)
// when it is still running then.
inline int WaitAtMost(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  Wait(pid);
  return -1;
}

inline int Run(const std::vector<std::string>& argv, const std::vector<std::string>& overrides,
               const std::string& stderr_file = "") {
  const pid_t pid = Start(argv, overrides, stderr_file);
  return pid < 0 ? -1 : Wait(pid);
}

inline bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

inline bool WaitForFile(const std::filesystem::path& path, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A virtual X display on a free display number, stopped when it goes out of scope.
class VirtualDisplay {
 public:
  bool Start(const std::string& size, std::string* why) {
    namespace fs = std::filesystem;
    if (!OnPath("Xvfb")) return *why = "Xvfb is not installed", false;
    for (int n = 90; n < 140; ++n) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      pid_ = child_process::Start({"Xvfb", ":" + std::to_string(n), "-screen", "0", size, "-nolisten", "tcp"}, {});
      if (pid_ < 0) break;
      // Another test may have taken the same number a moment earlier: the
      // display is ours only when the server's lock file names our server.
      if (WaitForFile(socket, 10) && LockedBy(n, pid_)) {
        name_ = ":" + std::to_string(n);
        return true;
      }
      Stop();
    }
    *why = "Xvfb could not start a display";
    return false;
  }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      Wait(pid_);
      pid_ = -1;
    }
  }
  ~VirtualDisplay() { Stop(); }
  const std::string& Name() const { return name_; }

 private:
  static bool LockedBy(int display, pid_t pid) {
    for (int i = 0; i < 40; ++i) {
      std::ifstream lock("/tmp/.X" + std::to_string(display) + "-lock");
      long owner = 0;
      if (lock >> owner) return owner == pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace child_process
