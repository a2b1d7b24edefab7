/*
 * Runs the editor in a forked child and collects what the run left in the current directory.
 * StartZandel points standard error at errors.txt, the trace at trace.txt and the input at a
 * script file, then execs the editor. FinishZandel waits for it within a time limit, reads both
 * files back and splits the trace lines into shipped-library lines and the rest. The two must run
 * in the same directory, and each run overwrites those files. The other helpers compare PNG
 * snapshots with each other or with golden files, and build trace lines for comparison.
 */
#include "zandel_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/common/ending_signals_default.h"

namespace {

// After this many seconds FinishZandel kills the child with SIGKILL, so a hung session ends with
// status 137.
constexpr int kTimeoutSeconds = 120;

// A file that cannot be opened gives an empty string, so a missing errors.txt or trace.txt reads
// as empty.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The shipped configuration as the tests run it: the same, but with the
// designed screen, without the grid and the other additions that the
// shipped file turns on (the screen's size, the save without the question,
// the automatic junction dots), so that every session behaves and every
// snapshot looks as designed unless its test asks for an addition in a
// configuration of its own.  A directory of this process,
// put before the build's on PATH, removed at exit.
std::string DesignedLookDirectory(const std::string& bin_dir) {
  // The directory is made once per process and reused by every later run; `owner` records the
  // process that made it.
  static std::string dir;
  static pid_t owner = 0;
  // If mkdtemp failed, `dir` stays empty, this returns empty, and the next call tries again.
  if (!dir.empty()) return dir;
  std::string name = (std::filesystem::temp_directory_path() / "zandel-run-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in `name` in place, so `name` then holds the real path.
  if (!mkdtemp(name.data())) return dir;
  dir = name;
  owner = getpid();
  // Readable by a session run as another user (the tests of permissions).
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                        std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                        std::filesystem::perms::others_exec);
  // The test settings are appended after a full copy of the shipped Zandel.cfg, one per line.
  std::ofstream(dir + "/Zandel.cfg") << Slurp(bin_dir + "/Zandel.cfg")
                                     << "\nShowGrid FALSE\nScreenSize \"\"\nSaveWithoutAsking FALSE\nAutoJunctions FALSE\n"
                                     << "DoubleClickEdit FALSE\nAskValue FALSE\nPickByBody FALSE\nCursorStays FALSE\n"
                                     << "ListFromFirst FALSE\nQuickPlace FALSE\nReplaceOffered FALSE\n";
  // Only the process that created the directory removes it, so a forked child that exits through
  // exit() leaves it in place.
  std::atexit([] {
    if (getpid() == owner) {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  });
  return dir;
}

}  // namespace

ZandelRun RunZandel(const std::vector<std::string>& args, const ZandelSetup& setup) {
  // The script is written to script.txt in the current directory, and only when it is non-empty.
  if (!setup.script.empty()) std::ofstream("script.txt") << setup.script;
  return FinishZandel(StartZandel(args, setup, setup.script.empty() ? "" : "script.txt"));
}

pid_t StartZandel(const std::vector<std::string>& args, const ZandelSetup& setup, const std::string& script) {
  // Without this, a run whose editor writes no trace would make FinishZandel read the trace of an
  // earlier run.
  std::filesystem::remove("trace.txt");
  // The shipped files come from the build's directory even when setup.program names another
  // binary.
  const std::string bin_dir = std::filesystem::path(ZANDEL_BIN).parent_path().string();
  const std::string program = setup.program.empty() ? ZANDEL_BIN : setup.program;
  const char* path = std::getenv("PATH");
  const std::string base_path = path ? path : "/usr/bin:/bin";
  const std::string shipped_path =
      setup.shipped_files ? DesignedLookDirectory(bin_dir) + ":" + bin_dir + ":" + base_path : base_path;
  const pid_t pid = fork();
  if (pid == 0) {
    const int err = open("errors.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int out = open("/dev/null", O_WRONLY);
    // Standard error goes to errors.txt and standard output is discarded.
    dup2(err, 2);
    dup2(out, 1);
    setenv("PATH", shipped_path.c_str(), 1);
    if (setup.headless) setenv("KELP_DISPLAY", "headless", 1);
    if (!script.empty())
      setenv("KELP_INPUT", script.c_str(), 1);
    else
      unsetenv("KELP_INPUT");
    setenv("KELP_TRACE", "trace.txt", 1);
    unsetenv("ZDLLIB");
    // These changes are applied last, so a test can override PATH, KELP_INPUT or KELP_TRACE, or
    // unset them.
    for (const std::string& change : setup.environment) {
      const size_t equals = change.find('=');
      if (equals == std::string::npos)
        unsetenv(change.c_str());
      else
        setenv(change.substr(0, equals).c_str(), change.substr(equals + 1).c_str(), 1);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Some tests end the run by one of these: none may come in ignored.
    DefaultEndingSignals();
    // prepare runs after the environment is set and the signals are reset, just before exec.
    if (setup.prepare) setup.prepare();
    execv(program.c_str(), argv.data());
    // If exec fails, the child exits with 127, and FinishZandel reports status 127.
    _exit(127);
  }
  return pid;
}

ZandelRun FinishZandel(pid_t pid) {
  ZandelRun run;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kTimeoutSeconds);
  // Polls every 5 ms rather than blocking, so the deadline can be checked between polls.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A child killed by a signal maps to 128 plus the signal number, as a shell reports it: SIGKILL
  // (9) gives 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.errors = Slurp("errors.txt");
  std::istringstream lines(Slurp("trace.txt"));
  // The marker is a space, a double quote and the build directory followed by a slash.
  const std::string shipped = " \"" + std::filesystem::path(ZANDEL_BIN).parent_path().string() + "/";
  for (std::string line; std::getline(lines, line);) {
    // A line that quotes a path in the build directory and ends in `.lib"` goes to
    // shipped_libraries; every other line goes to trace.
    const bool library = line.find(shipped) != std::string::npos && line.size() > 5 &&
                         line.compare(line.size() - 5, 5, ".lib\"") == 0;
    (library ? run.shipped_libraries : run.trace).push_back(line);
  }
  return run;
}

// A copy of the program in a directory of its own ("lone" in the current
// directory), and the build's directory off PATH: no configuration or
// bindings in the current directory, along PATH or beside the program.
ZandelSetup LoneZandel(const std::string& script) {
  std::filesystem::create_directory("lone");
  // copy_file without options throws if lone/zandel already exists, so this needs a fresh current
  // directory.
  std::filesystem::copy_file(ZANDEL_BIN, "lone/zandel");
  // script is the first member of ZandelSetup, so this aggregate initialisation sets only it.
  ZandelSetup setup{script};
  setup.shipped_files = false;
  setup.program = std::filesystem::absolute("lone/zandel").string();
  return setup;
}

std::string ExamplesDir() { return EXAMPLES_DIR; }

void CopyExamples() {
  for (const char* name : {"circuit.ZDL", "parts.lib", "logic.lib"})
    std::filesystem::copy_file(ExamplesDir() + "/" + name, name, std::filesystem::copy_options::overwrite_existing);
}

RgbImage LoadSnapshot(const std::string& path) {
  RgbImage image;
  std::string error;
  PngRead(path, &image, &error);
  return image;
}

bool SameImage(const RgbImage& a, const RgbImage& b) {
  // The width check keeps two failed loads, both empty, from counting as the same image.
  return a.width == b.width && a.height == b.height && a.rgb == b.rgb && a.width > 0;
}

std::string CompareWithGolden(const std::string& path, const std::string& name) {
  const std::string golden = std::string(GOLDEN_DIR) + "/" + name;
  const char* update = std::getenv("ZANDEL_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::filesystem::copy_file(path, golden, std::filesystem::copy_options::overwrite_existing);
    return "";
  }
  // A snapshot that could not be read is detected by its zero width.
  const RgbImage actual = LoadSnapshot(path), expected = LoadSnapshot(golden);
  if (expected.width == 0) return "golden file " + golden + " is missing";
  if (actual.width == 0) return "snapshot " + path + " was not written";
  if (SameImage(actual, expected)) return "";
  int differing = 0;
  // Only pixels present in both buffers are counted, so a size mismatch counts only the overlap.
  for (size_t i = 0; i + 2 < actual.rgb.size() && i + 2 < expected.rgb.size(); i += 3)
    differing += actual.rgb[i] != expected.rgb[i] || actual.rgb[i + 1] != expected.rgb[i + 1] ||
                 actual.rgb[i + 2] != expected.rgb[i + 2];
  return path + " differs from " + golden + " in " + std::to_string(differing) + " pixels";
}

unsigned PixelAt(const RgbImage& image, int x, int y) {
  // Out-of-range coordinates give 0xFFFFFFFF, which no 24-bit RGB value can equal.
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0xFFFFFFFFu;
  const size_t i = (static_cast<size_t>(y) * image.width + x) * 3;
  // Packs red into bits 16-23, green into bits 8-15 and blue into bits 0-7.
  return (image.rgb[i] << 16) | (image.rgb[i + 1] << 8) | image.rgb[i + 2];
}

const std::vector<std::string>& ExampleLibraryMessages() {
  static const std::vector<std::string> lines = {"message \"parts.lib\"", "erase \"parts.lib\"",
                                                 "message \"logic.lib\"", "erase \"logic.lib\""};
  return lines;
}

std::vector<std::string> TraceLines(const ZandelRun& run, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : run.trace)
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

std::string TraceQuoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // For example, a"b becomes "a\"b" once the surrounding quotes are added.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string TraceQuery(const std::string& text, const std::string& answer) {
  // For example, ("Part name:", "U1") gives: query "Part name:" "U1".
  return "query " + TraceQuoted(text) + " " + TraceQuoted(answer);
}
