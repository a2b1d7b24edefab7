// Running the real zannet and ngspice in the current directory, with a
// PATH that holds neither the build's programs nor a stray Zandel.cfg.
#pragma once

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/run_program.h"

inline ProgramRun RunZannet(const std::vector<std::string>& args) {
  ProgramRunOptions options;
  options.env = std::vector<std::string>{"PATH=/usr/bin:/bin"};
  return RunProgramIn(std::filesystem::current_path(), ZANNET_BIN, args, options);
}

// ngspice in batch mode on `deck`, its start-up file looked for in the
// current directory alone.
inline ProgramRun RunNgspice(const std::string& deck) {
  ProgramRunOptions options;
  options.env = std::vector<std::string>{"PATH=/usr/bin:/bin", "HOME=" + std::filesystem::current_path().string()};
  return RunProgramIn(std::filesystem::current_path(), "/usr/bin/ngspice", {"-b", deck}, options);
}

// The number after "NAME " and "=" in ngspice's output, or NaN.
inline double NgspiceResult(const std::string& out, const std::string& name) {
  const size_t at = out.find(name + " ");
  if (at == std::string::npos) return std::nan("");
  const size_t equals = out.find('=', at);
  if (equals == std::string::npos) return std::nan("");
  return std::strtod(out.c_str() + equals + 1, nullptr);
}
