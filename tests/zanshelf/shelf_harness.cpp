/*
 * Gives each test a scratch directory whose work/ subdirectory is where the zanshelf binary runs,
 * plus the sample library texts the tests write into it. Start forks a child that points its
 * standard streams at per-run files beside work/, applies the requested limits and identity, then
 * execs the binary. Finish waits for that child and collects its status, peak memory and output.
 * Each Start needs one matching Finish, and Run does both in turn.
 */
#include "shelf_harness.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The user and group nobody.
constexpr uid_t kNobody = 65534;

// Reads the whole file as raw bytes; nothing here reports a file that could not be opened.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // Checked only after writing, so a failed open or a failed write both end in this exception.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

ShelfDir::ShelfDir() {
  std::string pattern = (fs::temp_directory_path() / "zanshelf-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX of the buffer itself, so afterwards pattern holds the created
  // directory's path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  work_ = root_ + "/work";
  fs::create_directory(work_);
  // Open to everyone, so that a run as nobody can reach what the test set up.
  chmod(root_.c_str(), 0755);
  chmod(work_.c_str(), 0777);
}

ShelfDir::~ShelfDir() {
  std::error_code ignored;
  // Gives work/ full permissions back first, so that a mode narrowed by Chmod does not stop
  // remove_all; errors are ignored, since a destructor must not throw.
  fs::permissions(work_, fs::perms::all, ignored);
  fs::remove_all(root_, ignored);
}

ShelfProcess ShelfDir::Start(const std::vector<std::string>& args, const ShelfRunOptions& options) {
  // Each run has standard streams of its own, so that runs may overlap.
  const std::string suffix = std::to_string(runs_++);
  ShelfProcess process;
  const std::string in_path = root_ + "/stdin" + suffix;
  process.out_path = root_ + "/stdout" + suffix;
  process.err_path = root_ + "/stderr" + suffix;
  WriteFile(in_path, options.input);
  WriteFile(process.out_path, "");
  WriteFile(process.err_path, "");
  // Mode 0666 lets a run that dropped to nobody still open its own streams.
  chmod(in_path.c_str(), 0666);
  chmod(process.out_path.c_str(), 0666);
  chmod(process.err_path.c_str(), 0666);

  // argv is built before fork, so the child only makes system calls on its way to execv.
  std::vector<std::string> argv_text = {ZANSHELF_BIN};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);

  process.pid = fork();
  if (process.pid == 0) {
    int in = open(in_path.c_str(), O_RDONLY);
    int out = open(options.output_fails ? "/dev/full" : process.out_path.c_str(), O_WRONLY);
    int err = open(process.err_path.c_str(), O_WRONLY);
    // Statuses 120 to 124 tell which step of the child's setup failed, as Finish reports them.
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
      _exit(120);
    // Closed after the dup2 calls, so descriptor 1 is closed when the program starts.
    if (options.output_closed) close(1);
    if (chdir(work_.c_str()) != 0) _exit(121);
    if (options.file_size_limit != RLIM_INFINITY) {
      rlimit limit{options.file_size_limit, options.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(122);
    }
    if (options.unprivileged && geteuid() == 0) {
      // setgroups and setgid come before setuid, because once the child is nobody it can no longer
      // change its groups.
      if (setgroups(options.groups.size(), options.groups.data()) != 0 || setgid(kNobody) != 0 ||
          setuid(kNobody) != 0)
        _exit(123);
    }
    // A run still going when the alarm fires ends with status 128 + SIGALRM, which is 142 on
    // Linux.
    if (options.timeout_seconds > 0) alarm(options.timeout_seconds);  // kept across exec
    execv(argv[0], argv.data());
    _exit(124);
  }
  return process;
}

ShelfRun ShelfDir::Finish(const ShelfProcess& process) {
  int wait_status = 0;
  rusage usage{};
  wait4(process.pid, &wait_status, 0, &usage);
  ShelfRun run;
  run.max_rss_kb = usage.ru_maxrss;
  // Mirrors the shell: a run killed by SIGKILL (9) reports 137.
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  run.out = ReadFile(process.out_path);
  run.err = ReadFile(process.err_path);
  return run;
}

ShelfRun ShelfDir::Run(const std::vector<std::string>& args, const ShelfRunOptions& options) {
  return Finish(Start(args, options));
}

void ShelfDir::Write(const std::string& name, const std::string& content) {
  WriteFile(work_ + "/" + name, content);
  chmod((work_ + "/" + name).c_str(), 0666);
}

std::string ShelfDir::Read(const std::string& name) const { return ReadFile(work_ + "/" + name); }

bool ShelfDir::Exists(const std::string& name) const {
  std::error_code ignored;
  // symlink_status, so that a symlink whose target is missing still counts as existing.
  return fs::exists(fs::symlink_status(work_ + "/" + name, ignored));
}

void ShelfDir::MakeDir(const std::string& name) { fs::create_directories(work_ + "/" + name); }

void ShelfDir::Chmod(const std::string& name, unsigned mode) {
  chmod((work_ + "/" + name).c_str(), mode);
}

std::vector<std::string> ShelfDir::Files() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(work_))
    names.push_back(entry.path().filename().string());
  // The order of directory_iterator is unspecified; sorting lets tests compare whole vectors.
  std::sort(names.begin(), names.end());
  return names;
}

std::string SampleHead() { return "ZANDEL-LIB Version 1\n#\n# sample parts\n#\n"; }

std::string SampleR() {
  return "DEF R R 2 0 0 0\n"
         "PINS\n~\n~\nENDPINS\n"
         "DRAW\nS 2 -1 -3 1 3\nL 12 0 -3 0 -5\nL 12 0 3 0 5\nENDDRAW\n"
         "ENDDEF\n";
}

std::string Sample7400() {
  return "DEF 7400 U 14 0 1 4 3\n"
         "PINS\nA1\nB1\nY1\nA2\nB2\nY2\nGND\nY3\nA3\nB3\nY4\nA4\nB4\nVCC\nENDPINS\n"
         "MULTI\n1 2 3\n4 5 6\n9 10 8\n12 13 11\nENDMULTI\n"
         "DRAW\nA 2 0 0 4 270 90\nL 12 -4 -2 -6 -2\nL 12 -4 2 -6 2\nL 12 4 0 6 0 I\nENDDRAW\n"
         "ENDDEF\n";
}

std::string SampleGnd() {
  return "DEF ~GND ~ 1 0 0 0\n"
         "PINS\nGND\nENDPINS\n"
         "DRAW\nL 12 0 0 0 -2\nP 2 4 -2 0 2 0 0 1 -2 0 F\nENDDRAW\n"
         "ENDDEF\n";
}

// Lays out the head, R, 7400, a lone "#" line, then GND.
std::string SampleLibrary() { return SampleHead() + SampleR() + Sample7400() + "#\n" + SampleGnd(); }
