#include "zanshelf/file_access.h"

#include "zanshelf/library_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Permission bits a new file gets: rw for all, less the process umask.
mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Gives a new file the owner and group of the file it replaces, as far as
// the user may: only a privileged user can keep the owner, but a member of
// the library's group can keep the group, so that the others who share the
// library through it can still write to it.  What cannot be kept is not an
// error: the file then belongs to whoever replaced it.
void KeepOwnership(int fd, const struct stat& st) {
  if (fchown(fd, st.st_uid, st.st_gid) == 0) return;
  if (fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0) return;
}

// False when something that is not a regular file (a directory, a FIFO, a
// device) is there: it is never opened, so that a FIFO cannot stop the
// program and a device cannot feed it without end.  Nothing there is fine.
bool NothingOrRegular(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

// Opens `path` with `flags` (never waiting on a FIFO) and keeps it only
// when it is a regular file; -1 otherwise.
int OpenRegular(const std::string& path, int flags) {
  if (!NothingOrRegular(path)) return -1;
  int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  int now = fcntl(fd, F_GETFL);
  if (now != -1) fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
  return fd;
}

}  // namespace

void SplitDirectory(const std::string& path, std::string& dir, std::string& base) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir = ".";
    base = path;
  } else {
    dir = path.substr(0, slash + 1);
    base = path.substr(slash + 1);
  }
}

std::string ResolveFileName(const std::string& name) {
  if (FileExists(name)) return name;
  std::string dir, base;
  SplitDirectory(name, dir, base);
  if (base.empty()) return name;
  DIR* listing = opendir(dir.c_str());
  if (!listing) return name;
  // Several names may differ only in case; the smallest is taken, so that
  // the choice does not depend on the directory's order.
  std::string match;
  while (const dirent* entry = readdir(listing)) {
    if (strcasecmp(entry->d_name, base.c_str()) == 0 && (match.empty() || match > entry->d_name))
      match = entry->d_name;
  }
  closedir(listing);
  if (match.empty()) return name;
  return name.substr(0, name.size() - base.size()) + match;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool CanOpenForWriting(const std::string& path) {
  int fd = OpenRegular(path, O_WRONLY);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool IsRegularFileOrMissing(const std::string& path) { return NothingOrRegular(path); }

bool ReadWholeFile(const std::string& path, std::string& content) {
  int fd = OpenRegular(path, O_RDONLY);
  if (fd < 0) return false;
  content.clear();
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  for (;;) {
    ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    content.append(buffer.data(), static_cast<std::size_t>(n));
  }
  close(fd);
  return ok;
}

bool WriteWholeFile(const std::string& path, std::string_view content) {
  int fd = OpenRegular(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, content);
  if (close(fd) != 0) ok = false;
  return ok;
}

AppendFile::~AppendFile() {
  if (fd_ >= 0) close(fd_);
}

bool AppendFile::Open(const std::string& path) {
  fd_ = OpenRegular(path, O_WRONLY | O_CREAT | O_APPEND);
  return fd_ >= 0;
}

bool AppendFile::Write(std::string_view data) { return fd_ >= 0 && WriteAll(fd_, data); }

bool AppendFile::Close() {
  if (fd_ < 0) return false;
  // fsync fails with EINVAL on files that cannot be synced (pipes, devices);
  // only a real write-back failure counts.
  bool ok = fsync(fd_) == 0 || errno == EINVAL || errno == EROFS;
  if (close(fd_) != 0) ok = false;
  fd_ = -1;
  return ok;
}

ReplacementFile::~ReplacementFile() { Discard(); }

void ReplacementFile::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_path_.empty()) unlink(temp_path_.c_str());
  temp_path_.clear();
}

bool ReplacementFile::Open(const std::string& target) {
  Discard();
  target_ = LibraryTarget(target);
  // Only a regular file is replaced: a FIFO or a device in the library's
  // place is not a library.
  if (!NothingOrRegular(target_)) return false;
  // Named after the library, so that the next run that holds its lock can
  // tell the leftovers of a killed run from the files of other libraries.
  std::string pattern = LibraryTemporaryFilePrefix(target_) + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) return false;
  temp_path_ = name.data();
  return true;
}

bool ReplacementFile::Write(std::string_view data) { return fd_ >= 0 && WriteAll(fd_, data); }

bool ReplacementFile::Commit() {
  if (fd_ < 0) return false;
  struct stat st;
  if (stat(target_.c_str(), &st) == 0) {
    KeepOwnership(fd_, st);
    if (fchmod(fd_, st.st_mode & 07777) != 0) return false;
  } else if (fchmod(fd_, NewFileMode()) != 0) {
    return false;
  }
  if (fsync(fd_) != 0) return false;
  int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) return false;
  if (rename(temp_path_.c_str(), target_.c_str()) != 0) return false;
  temp_path_.clear();
  return true;
}
