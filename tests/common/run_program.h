// Runs a real program of the suite the way a user would, without a shell,
// and collects its exit status and both outputs.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

struct ProgramRun {
  int status = -1;  // the exit status; -1 when the program did not exit
  std::string out;  // empty when standard output went to `stdout_path`
  std::string err;
};

struct ProgramRunOptions {
  // Standard output goes here when given, else to a file that is read back.
  std::string stdout_path;
  // The program's whole environment ("NAME=value" each); without it the
  // program inherits ours as changed by `prepare`.
  std::optional<std::vector<std::string>> env;
  // Runs in the child just before the program starts.
  std::function<void()> prepare;
  // The program starts with its standard output closed.
  bool close_stdout = false;
};

inline std::string ReadProgramOutput(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs `program` with `args` in `dir`.
inline ProgramRun RunProgramIn(const std::filesystem::path& dir, const std::string& program,
                               const std::vector<std::string>& args, const ProgramRunOptions& options = {}) {
  const std::filesystem::path out_file = dir / ".stdout", err_file = dir / ".stderr";
  const std::string out_target = options.stdout_path.empty() ? out_file.string() : options.stdout_path;
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    if (options.prepare) options.prepare();
    const int out = open(out_target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(121);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (options.close_stdout) close(STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (options.env) {
      std::vector<std::string> env_text = *options.env;
      std::vector<char*> envp;
      for (std::string& e : env_text) envp.push_back(e.data());
      envp.push_back(nullptr);
      execve(program.c_str(), argv.data(), envp.data());
    } else {
      execv(program.c_str(), argv.data());
    }
    _exit(122);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ProgramRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (options.stdout_path.empty()) run.out = ReadProgramOutput(out_file);
  run.err = ReadProgramOutput(err_file);
  return run;
}

// Runs `program` with `args` in the current directory with `dir` first on
// PATH, so that the libraries shipped beside the programs in `dir` are found
// as an installation finds them.
inline ProgramRun RunProgramWithDirOnPath(const std::string& program, const std::vector<std::string>& args,
                                          const std::string& dir) {
  ProgramRunOptions options;
  options.prepare = [dir] {
    const char* path = std::getenv("PATH");
    setenv("PATH", (dir + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
  };
  return RunProgramIn(std::filesystem::current_path(), program, args, options);
}
