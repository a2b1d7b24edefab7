#include "zanshelf/library_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <vector>

#include "zanshelf/file_access.h"

namespace {

// How often a waiting run tries the lock again.
constexpr std::chrono::milliseconds kRetryInterval{10};

constexpr const char* kLockSuffix = ".lock";
constexpr const char* kTemporaryInfix = ".zanshelf-";
// Random characters that mkostemp puts at the end of a temporary name.
constexpr std::size_t kTemporaryRandomLength = 6;

bool DirectoryWritable(const std::string& target) {
  std::string dir, base;
  SplitDirectory(target, dir, base);
  return faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// True when `fd` is still the file named `path`: the run that held the lock
// before may have removed the lock file while this run waited on it.
bool SameFile(int fd, const std::string& path) {
  struct stat open_file, named_file;
  if (fstat(fd, &open_file) != 0 || stat(path.c_str(), &named_file) != 0) return false;
  return open_file.st_dev == named_file.st_dev && open_file.st_ino == named_file.st_ino;
}

int OpenLockFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  // A lock file another user made is locked through a read-only descriptor.
  if (fd < 0 && errno == EACCES) fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  return fd;
}

}  // namespace

std::string LibraryTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(path.c_str(), nullptr)) {
      std::string target = real;
      std::free(real);
      return target;
    }
  }
  return path;
}

std::string LibraryTemporaryFilePrefix(const std::string& target) { return target + kTemporaryInfix; }

void RemoveStaleTemporaryFiles(const std::string& target) {
  std::string dir, base;
  SplitDirectory(target, dir, base);
  const std::string prefix = base + kTemporaryInfix;
  DIR* listing = opendir(dir.c_str());
  if (!listing) return;
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.size() == prefix.size() + kTemporaryRandomLength && name.compare(0, prefix.size(), prefix) == 0)
      stale.push_back(name);
  }
  closedir(listing);
  const std::string dir_prefix = dir == "." ? std::string() : dir;
  for (const std::string& name : stale) {
    struct stat st;
    const std::string path = dir_prefix + name;
    // Only regular files: a directory or a link of that name is not ours.
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
  }
}

LibraryLock::~LibraryLock() { Release(); }

void LibraryLock::Release() {
  if (fd_ < 0) return;
  // Removed while still held, so that no run can lock the file in between;
  // a run that waits on it finds it gone and makes a new one.
  unlink(lock_path_.c_str());
  close(fd_);
  fd_ = -1;
}

LibraryLock::Result LibraryLock::Acquire(const std::string& library_path, std::chrono::milliseconds wait,
                                         const std::function<void()>& waiting) {
  Release();
  const std::string target = LibraryTarget(library_path);
  // A run that cannot make a file beside the library cannot replace it
  // either: it fails later with its own message, and changes nothing.
  if (!DirectoryWritable(target)) return Result::kUnneeded;
  lock_path_ = target + kLockSuffix;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  bool told = false;
  for (;;) {
    const int fd = OpenLockFile(lock_path_);
    if (fd < 0) return Result::kFailed;
    for (;;) {
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) break;
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) {
        close(fd);
        return Result::kFailed;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        close(fd);
        return Result::kTimedOut;
      }
      if (!told && waiting) waiting();
      told = true;
      std::this_thread::sleep_for(kRetryInterval);
    }
    if (SameFile(fd, lock_path_)) {
      fd_ = fd;
      return Result::kLocked;
    }
    close(fd);  // the lock file was removed by the run before: take the new one
  }
}
