// The ngspice child: started without a shell (argv only) in a process group
// of its own, so that stopping it reaches anything it started too.
#include "sim/ngspice_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace sim {
namespace {

// How long a stopped ngspice may take to end on SIGTERM before SIGKILL.
constexpr double kStopGraceSeconds = 0.5;

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The path of PROGRAM in $PATH; "" when no directory of it holds one that
// may be run.
std::string FindInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return "";
  std::string_view rest(path);
  while (true) {
    const std::size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + program;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (colon == std::string_view::npos) return "";
    rest.remove_prefix(colon + 1);
  }
}

bool WriteFile(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += std::size_t(n);
  }
  return ::close(fd) == 0;
}

// Ends with the markers ngspice puts on its errors: "Error: unknown
// subckt", "Error on line 3 or its substitute:", "doAnalyses: TRAN:
// Timestep too small", "Fatal error".
bool IsErrorLine(const std::string& line) {
  std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  const std::string_view text = std::string_view(line).substr(start);
  for (std::string_view marker : {"Error", "ERROR", "error:", "Fatal", "fatal", "doAnalyses:"})
    if (text.substr(0, marker.size()) == marker) return true;
  return text.find("rror:") != std::string_view::npos || text.find("Timestep too small") != std::string_view::npos ||
         text.find("simulation(s) aborted") != std::string_view::npos;
}

}  // namespace

SimulationRun::~SimulationRun() {
  Stop();
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

bool SimulationRun::Start(const std::string& deck, std::string* error) {
  if (state_ == State::Running) {
    if (error) *error = "a simulation is running already";
    return false;
  }
  const std::string ngspice = FindInPath(program_);
  if (ngspice.empty()) {
    if (error) *error = "ngspice is not installed; install it with: sudo apt-get install ngspice";
    return false;
  }
  if (dir_.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zansim-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      if (error) *error = "cannot make a temporary directory in " + pattern.substr(0, pattern.rfind('/')) + ": " +
                          std::strerror(errno);
      return false;
    }
    dir_ = pattern;  // mkdtemp makes it with mode 0700
  } else {
    // A second run in the same object starts from an empty directory.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, ignored))
      std::filesystem::remove_all(entry.path(), ignored);
  }
  const std::string deck_path = dir_ + "/deck.cir";
  raw_path_ = dir_ + "/result.raw";
  log_path_ = dir_ + "/ngspice.log";
  if (!WriteFile(deck_path, deck)) {
    if (error) *error = "cannot write the deck " + deck_path + ": " + std::strerror(errno);
    return false;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setpgroup(&attr, 0);
  // The child starts with no signals blocked and the default handlers, not
  // whatever the editor set up for itself.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> args = {ngspice, "-b", "-r", raw_path_, deck_path};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text;
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, "SPICE_ASCIIRAWFILE=", 19) != 0) env_text.emplace_back(*e);
  env_text.push_back(std::string("SPICE_ASCIIRAWFILE=") + (ascii_raw_ ? "1" : "0"));
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  const int rc = posix_spawn(&pid, ngspice.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    if (error) *error = "cannot start " + ngspice + ": " + std::strerror(rc);
    state_ = State::Failed;
    return false;
  }
  pid_ = pid;
  started_ = Now();
  state_ = State::Running;
  exit_status_ = -1;
  return true;
}

// Called once the child has ended (seen without reaping it): whatever else
// is left in its group goes, then the child is reaped. The group's id stays
// ours until the reaping, so no other process can be hit.
void SimulationRun::Reap(bool stopped) {
  ::kill(-pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  pid_ = -1;
  finished_ = Now();
  if (stopped) {
    state_ = State::Stopped;
  } else {
    std::error_code ignored;
    const bool have_raw = std::filesystem::is_regular_file(raw_path_, ignored);
    state_ = exit_status_ == 0 && have_raw ? State::Finished : State::Failed;
  }
}

// Whether the child has ended, without reaping it.
static bool ChildEnded(pid_t pid) {
  siginfo_t info{};
  while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
    if (errno != EINTR) return true;  // not our child any more: nothing to wait for
  }
  return info.si_pid == pid;
}

SimulationRun::State SimulationRun::Poll() {
  if (state_ == State::Running && ChildEnded(pid_)) Reap(false);
  return state_;
}

void SimulationRun::Stop() {
  if (state_ != State::Running) return;
  if (ChildEnded(pid_)) {
    Reap(false);
    return;
  }
  ::kill(-pid_, SIGTERM);
  const double deadline = Now() + kStopGraceSeconds;
  while (Now() < deadline && !ChildEnded(pid_)) {
    const timespec pause{0, 5 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  Reap(true);
}

std::string SimulationRun::Log() const {
  if (log_path_.empty()) return "";
  std::ifstream in(log_path_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string SimulationRun::FirstErrorLine() const {
  std::istringstream log(Log());
  std::string line;
  while (std::getline(log, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!IsErrorLine(line)) continue;
    const std::size_t start = line.find_first_not_of(" \t");
    std::string first = line.substr(start);
    // "Error on line 3 or its substitute:" names the line on the next one.
    std::string next;
    if (!first.empty() && first.back() == ':' && std::getline(log, next)) {
      const std::size_t at = next.find_first_not_of(" \t");
      if (at != std::string::npos) first += " " + next.substr(at);
    }
    return first;
  }
  return "";
}

double SimulationRun::Seconds() const {
  if (state_ == State::NotStarted) return 0;
  return (state_ == State::Running ? Now() : finished_) - started_;
}

}  // namespace sim
