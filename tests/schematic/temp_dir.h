// A fresh temporary directory that a test works in: made and entered in the
// constructor, left and removed in the destructor.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/zs_test_XXXXXX";
    path_ = ::mkdtemp(pattern);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::filesystem::current_path(old_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::filesystem::path old_;
};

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

inline void WriteTextFile(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

inline std::string ReadTextFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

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
