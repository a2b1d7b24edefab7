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

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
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

// The first word of LINE in lower case ("" for a blank line).
std::string FirstWord(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return "";
  const std::size_t end = line.find_first_of(" \t\r\n", start);
  std::string word(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
  for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

std::vector<std::string_view> DeckLines(const std::string& deck) {
  std::vector<std::string_view> lines;
  std::string_view rest(deck);
  while (!rest.empty()) {
    const std::size_t newline = rest.find('\n');
    lines.push_back(rest.substr(0, newline == std::string_view::npos ? rest.size() : newline + 1));
    rest.remove_prefix(lines.back().size());
  }
  return lines;
}

// ngspice control-language lines that walk the plots from the oldest (the
// one after "const", which holds only constants) to the newest, writing
// each with all its vectors; "setplot next" on the newest leaves the
// current plot as it is, which ends the walk. The path is quoted in single
// quotes so that ngspice takes it as one word without expanding it.
std::string RawWriteLines(const std::string& raw_path) {
  return "set appendwrite\n"
         "setplot const\n"
         "while 1\n"
         "set zs_raw_plot_was = $curplot\n"
         "setplot next\n"
         "strcmp zs_raw_plot_same $curplot $zs_raw_plot_was\n"
         "if $zs_raw_plot_same = 0\n"
         "break\n"
         "end\n"
         "write '" + raw_path + "' all\n"
         "end\n";
}

}  // namespace

bool DeckHasControlBlock(const std::string& deck) {
  const std::vector<std::string_view> lines = DeckLines(deck);
  // The first line is the deck's title whatever it holds.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string word = FirstWord(lines[i]);
    if (word == ".end") return false;
    if (word == ".control") return true;
  }
  return false;
}

std::string DeckWritingRaw(const std::string& deck, const std::string& raw_path) {
  if (!DeckHasControlBlock(deck)) return deck;
  const std::vector<std::string_view> lines = DeckLines(deck);
  // Where the lines go: before each quit or exit inside a control block and
  // before the block's end that is reached last (the last ".endc", or the
  // ".end" or end of deck when a block is left open).
  std::vector<bool> before(lines.size() + 1, false);
  bool in_control = false;
  std::size_t last_end = lines.size();
  std::size_t i = 1;
  for (; i < lines.size(); ++i) {
    const std::string word = FirstWord(lines[i]);
    if (!in_control && word == ".end") break;
    if (word == ".control") {
      in_control = true;
    } else if (in_control && word == ".endc") {
      in_control = false;
      last_end = i;
    } else if (in_control && (word == "quit" || word == "exit")) {
      before[i] = true;
    }
  }
  if (in_control) last_end = i;
  before[last_end] = true;
  const std::string writes = RawWriteLines(raw_path);
  std::string out;
  for (std::size_t k = 0; k <= lines.size(); ++k) {
    if (before[k]) {
      // A last line without its newline must not run into the added ones.
      if (!out.empty() && out.back() != '\n') out += '\n';
      out += writes;
    }
    if (k < lines.size()) out += lines[k];
  }
  return out;
}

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
    std::string base = tmp && *tmp ? tmp : "/tmp";
    // The raw file's path is written into a control block in single quotes,
    // where a quote or a line end of the path would end it early.
    if (base.find_first_of("'\n\r") != std::string::npos) base = "/tmp";
    std::string pattern = base + "/zansim-XXXXXX";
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
  const bool control = DeckHasControlBlock(deck);
  control_block_ = control;
  if (!WriteFile(deck_path, control ? DeckWritingRaw(deck, raw_path_) : deck)) {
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

  // With a control block the added lines write the raw file, and they
  // alone: with -r a "run" in the block would write into it as well.
  std::vector<std::string> args = {ngspice, "-b", "-r", raw_path_, deck_path};
  if (control) args = {ngspice, "-b", deck_path};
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
    // After a control block that does not quit, ngspice in batch mode looks
    // for analyses of its own to run, finds none and ends with status 1:
    // there the raw file and a log without errors tell the run's outcome.
    const bool ended_well = exit_status_ == 0 || (control_block_ && FirstErrorLine().empty());
    state_ = ended_well && have_raw ? State::Finished : State::Failed;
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
