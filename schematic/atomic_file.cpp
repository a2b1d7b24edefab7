#include "schematic/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Mode bits for the new file: what the target has, or 0666 less the umask.
mode_t TargetMode(const std::string& target) {
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

int CreateTemporaryBeside(const std::string& target, const char* prefix, std::string* temp) {
  const size_t slash = target.rfind('/');
  std::string name = (slash == std::string::npos ? "" : target.substr(0, slash + 1)) + prefix + "XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return -1;
  ::fchmod(fd, TargetMode(target));
  *temp = std::move(name);
  return fd;
}

AtomicFile::~AtomicFile() { Discard(); }

void AtomicFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool AtomicFile::Open(const std::string& target) {
  Discard();
  struct stat st;
  if (target.empty() || (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))) return false;
  std::string temp;
  const int fd = CreateTemporaryBeside(target, ".zdl-write-", &temp);
  if (fd < 0) return false;
  target_ = target;
  temp_ = temp;
  fd_ = fd;
  return true;
}

bool AtomicFile::Commit(std::string_view text, std::string* error) {
  if (fd_ < 0) {
    *error = std::strerror(EBADF);
    return false;
  }
  while (!text.empty()) {
    ssize_t n = ::write(fd_, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = std::strerror(n < 0 ? errno : ENOSPC);
      Discard();
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  bool synced = ::fsync(fd_) == 0;
  int sync_error = errno;
  bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!synced || !closed) {
    *error = std::strerror(synced ? errno : sync_error);
    Discard();
    return false;
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    *error = std::strerror(errno);
    Discard();
    return false;
  }
  temp_.clear();
  return true;
}
