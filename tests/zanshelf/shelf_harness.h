// Runs the real zanshelf binary in a scratch directory of its own.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

// What one run of the program gave.
struct ShelfRun {
  int status = -1;   // exit status as the shell sees it (128 + signal when killed)
  std::string out;   // standard output
  std::string err;   // standard error
  long max_rss_kb = 0;  // the most memory the run held, in KiB
};

// How a run is made.
struct ShelfRunOptions {
  std::string input;                          // standard input (a file, not a terminal)
  rlim_t file_size_limit = RLIM_INFINITY;     // RLIMIT_FSIZE of the run, in bytes
  bool unprivileged = false;                  // run as user nobody when the tests run as root
  std::vector<gid_t> groups;                  // with unprivileged: nobody's supplementary groups
  bool output_fails = false;                  // standard output is /dev/full: every write fails
  bool output_closed = false;                 // descriptor 1 is closed when the program starts
  unsigned timeout_seconds = 0;               // > 0: the run is ended by SIGALRM after this long
};

// A run started and not yet waited for.
struct ShelfProcess {
  pid_t pid = -1;
  std::string out_path;  // its standard output and error, beside work/
  std::string err_path;
};

// A scratch directory: the program runs in work/, its standard streams live
// beside work/ so that they never show up among the files it leaves.
class ShelfDir {
 public:
  ShelfDir();
  ~ShelfDir();
  ShelfDir(const ShelfDir&) = delete;
  ShelfDir& operator=(const ShelfDir&) = delete;

  // Runs zanshelf with `args` in work/.
  ShelfRun Run(const std::vector<std::string>& args, const ShelfRunOptions& options = {});
  // The same in two steps, for runs that overlap: Start does not wait.
  ShelfProcess Start(const std::vector<std::string>& args, const ShelfRunOptions& options = {});
  ShelfRun Finish(const ShelfProcess& process);

  // Files of work/, by name relative to it.
  void Write(const std::string& name, const std::string& content);
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  void MakeDir(const std::string& name);
  void Chmod(const std::string& name, unsigned mode);

  // Names in work/, sorted.
  std::vector<std::string> Files() const;

  const std::string& work() const { return work_; }

 private:
  std::string root_;
  std::string work_;
  int runs_ = 0;  // runs started, to name their standard streams
};

// The banner line every run with arguments starts with.
inline const std::string kBannerLine = "Zanshelf, Library Manager,\tVersion 1.0\n";
inline const std::string kUsageLine = "Zanshelf <Switch> <File1> <File2>\n";

// Shell statuses of the program's -1, -2 and -3.
inline constexpr int kStatusUsage = 255;
inline constexpr int kStatusCannotOpen = 254;
inline constexpr int kStatusPartExists = 253;

// A library with three parts the loader accepts: R, 7400 and GND.
std::string SampleLibrary();
// The definitions of SampleLibrary, each DEF line to ENDDEF line.
std::string SampleR();
std::string Sample7400();
std::string SampleGnd();
// The lines before the first definition of SampleLibrary.
std::string SampleHead();
