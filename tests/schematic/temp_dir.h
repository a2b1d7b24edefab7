// Helpers of the drawing core's tests: the shared temporary directory, a
// scoped PATH and an in-memory FILE*.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/common/temp_dir.h"

// Runs with PATH set to `path` (unset for nullptr), restoring it afterwards.
class PathOverride {
 public:
  explicit PathOverride(const char* path) {
    const char* old = std::getenv("PATH");
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (path != nullptr) ::setenv("PATH", path, 1);
    else ::unsetenv("PATH");
  }
  explicit PathOverride(const std::string& path) : PathOverride(path.c_str()) {}
  ~PathOverride() {
    if (had_) ::setenv("PATH", old_.c_str(), 1);
    else ::unsetenv("PATH");
  }
  PathOverride(const PathOverride&) = delete;
  PathOverride& operator=(const PathOverride&) = delete;

 private:
  bool had_;
  std::string old_;
};

// An in-memory file holding `text`, for the readers that take a FILE*.
class MemoryFile {
 public:
  explicit MemoryFile(const std::string& text) : text_(text) {
    file_ = text_.empty() ? std::fopen("/dev/null", "r") : ::fmemopen(text_.data(), text_.size(), "r");
  }
  ~MemoryFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  std::FILE* get() const { return file_; }

 private:
  std::string text_;
  std::FILE* file_;
};
