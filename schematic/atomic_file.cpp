#include "schematic/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ending_signals.h"

namespace {

// Links followed before a name counts as a loop, as the kernel counts them.
constexpr int kLinkHopsMax = 40;
// What mkostemp puts at the end of a temporary file's name.
constexpr const char* kRandomPart = "XXXXXX";
constexpr size_t kRandomLength = 6;
// Tries at a temporary file that a cleaner took for a leftover before it
// was locked.
constexpr int kTemporaryTries = 10;

// The temporary files in existence, so that a signal or an exit removes
// them.
constexpr int kPendingMax = 8;
FilesRemovedAtEnd<kPendingMax> pending;
bool pending_cleanup_installed = false;

void RemovePendingTemporaries() { pending.RemoveAll(); }

void InstallPendingCleanup() {
  if (pending_cleanup_installed) return;
  pending_cleanup_installed = true;
  AddEndingSignalCleanup(RemovePendingTemporaries);
  std::atexit(RemovePendingTemporaries);
}

// Records `name` for removal on a signal or exit; its slot, or -1 when it
// cannot be recorded (then only the next write of its target removes it).
int RegisterTemporary(const std::string& name) { return pending.Keep(name); }

void ForgetTemporary(int slot) { pending.Forget(slot); }

// The directory part of `path`, its slash included; "" for none.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// `path` from the root, so that a change of directory does not lose it.
std::string FromRoot(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  std::vector<char> cwd(4096);
  while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return path;
    cwd.resize(cwd.size() * 2);
  }
  std::string root = cwd.data();
  if (root.back() != '/') root += '/';
  return root + path;
}

// True when the link `path` is one of the kernel's own (/proc/self/fd/1,
// which /dev/stdout names): its text names no file that could be replaced.
bool IsKernelLink(const std::string& path) {
  const std::string dir = DirectoryOf(path);
  struct statfs fs;
  return ::statfs(dir.empty() ? "." : dir.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// Follows symbolic links from `path` to the name of the file they lead to
// (which may not exist yet).  When the way leads through a link of the
// kernel's own, `*kernel_link` is that link and `*file` is `path`.  False,
// errno set, on a loop or a name that cannot be looked at.
bool FollowLinks(const std::string& path, std::string* file, std::string* kernel_link) {
  std::string at = path;
  kernel_link->clear();
  for (int hop = 0; hop < kLinkHopsMax; ++hop) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      *file = at;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      *file = at;
      return true;
    }
    if (IsKernelLink(at)) {
      *kernel_link = at;
      *file = path;
      return true;
    }
    std::vector<char> text(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(at.c_str(), text.data(), text.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) >= text.size()) {
      errno = ENAMETOOLONG;
      return false;
    }
    const std::string target(text.data(), static_cast<size_t>(n));
    at = target[0] == '/' ? target : DirectoryOf(at) + target;
  }
  errno = ELOOP;
  return false;
}

// True when this process may act on files of other users as their owner
// (CAP_FOWNER, which root has): a sticky directory then stops it from nothing.
bool MayActAsAnyOwner() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return ::geteuid() == 0;
  return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

// True when the sticky bit of the directory of `file` (whose status is
// `st`) forbids renaming over it, as in /tmp: neither the file nor the
// directory belongs to this user.
bool StickyDirectoryKeepsFile(const std::string& file, const struct stat& st) {
  const std::string dir = DirectoryOf(file);
  struct stat dir_st;
  if (::stat(dir.empty() ? "." : dir.c_str(), &dir_st) != 0 || (dir_st.st_mode & S_ISVTX) == 0) return false;
  const uid_t user = ::geteuid();
  return st.st_uid != user && dir_st.st_uid != user && !MayActAsAnyOwner();
}

// Mode bits for a new file in place of `file`: what it has, or 0666 less
// the umask.  The temporary file is kept private (0600) until then.
mode_t NewFileMode(const std::string& file, struct stat* st, bool* exists) {
  *exists = ::stat(file.c_str(), st) == 0;
  if (*exists) return st->st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool WriteAllAt(int fd, std::string_view text, off_t offset) {
  while (!text.empty()) {
    const ssize_t n = ::pwrite(fd, text.data(), text.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
    offset += n;
  }
  return true;
}

// The contents of the regular file `path`, and its status when `st` is
// given; false when there is none to read.
bool ReadRegularFile(const std::string& path, std::string* contents, struct stat* st = nullptr) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat own;
  if (st == nullptr) st = &own;
  bool ok = ::fstat(fd, st) == 0 && S_ISREG(st->st_mode);
  contents->clear();
  char buffer[1 << 14];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    contents->append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return ok;
}

// Removes the temporary files named `prefix` and six characters that no
// live run holds locked: those of runs that were killed outright.
void RemoveStaleTemporaries(const std::string& prefix) {
  const std::string dir = DirectoryOf(prefix);
  const std::string start = prefix.substr(dir.size());
  DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr) return;
  std::vector<std::string> found;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.size() == start.size() + kRandomLength && name.compare(0, start.size(), start) == 0)
      found.push_back(dir + name);
  }
  ::closedir(listing);
  for (const std::string& path : found) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat open_file, named;
    if (::fstat(fd, &open_file) == 0 && S_ISREG(open_file.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && named.st_dev == open_file.st_dev && named.st_ino == open_file.st_ino)
      ::unlink(path.c_str());
    ::close(fd);
  }
}

// Makes a new temporary file for `file`, locked for as long as this run
// holds it open and recorded for removal (`*slot`); -1 with errno set when
// none can be made.
int MakeTemporary(const std::string& file, std::string* name, int* slot) {
  InstallPendingCleanup();
  const std::string prefix = TemporaryFilePrefix(file);
  for (int attempt = 0; attempt < kTemporaryTries; ++attempt) {
    std::string candidate = prefix + kRandomPart;
    int fd = -1;
    {
      // No ending signal between the making and the recording.
      EndingSignalsHeld held;
      fd = ::mkostemp(candidate.data(), O_CLOEXEC);
      if (fd < 0) return -1;
      *slot = RegisterTemporary(candidate);
    }
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    // A cleaner that came between the making and the lock took it for a
    // leftover and removed it: make another.
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
      ForgetTemporary(*slot);
      ::close(fd);
      continue;
    }
    *name = candidate;
    RemoveStaleTemporaries(prefix);
    return fd;
  }
  errno = EEXIST;
  return -1;
}

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The descriptor of this process that the kernel's link `link` names, by
// whichever way it is reached (/proc/self/fd/1, /dev/fd/1,
// /proc/thread-self/fd/1, /proc/PID/task/TID/fd/1); -1 for a link that
// names no descriptor of this process.
int DescriptorOfLink(const std::string& link) {
  const std::string dir = DirectoryOf(link);
  const std::string number = link.substr(dir.size());
  constexpr size_t kNumberLengthMax = 9;  // fits an int
  if (!AllDigits(number) || number.size() > kNumberLengthMax) return -1;
  // The directory as the kernel resolves it: /proc/PID/fd, or
  // /proc/PID/task/TID/fd for one thread's view of the same table.
  char* resolved = ::realpath(dir.empty() ? "." : dir.c_str(), nullptr);
  if (resolved == nullptr) return -1;
  const std::string where = resolved;
  std::free(resolved);
  const std::string own = "/proc/" + std::to_string(::getpid()), task = "/task/", fd = "/fd";
  if (where.rfind(own + "/", 0) != 0) return -1;
  const std::string rest = where.substr(own.size());
  bool ours = rest == fd;
  if (!ours && rest.size() > task.size() + fd.size() && rest.rfind(task, 0) == 0 &&
      rest.compare(rest.size() - fd.size(), fd.size(), fd) == 0)
    ours = AllDigits(rest.substr(task.size(), rest.size() - task.size() - fd.size()));
  return ours ? std::atoi(number.c_str()) : -1;
}

// False when the kernel's link `link` names a descriptor of this process
// that takes no writes: standard output that was closed when the program
// started has a read-only stand-in, and reopening it for writing would
// lose the output unseen.
bool DescriptorLinkWritable(const std::string& link) {
  const int descriptor = DescriptorOfLink(link);
  if (descriptor < 0) return true;
  const int flags = ::fcntl(descriptor, F_GETFL);
  return flags == -1 || (flags & O_ACCMODE) != O_RDONLY;
}

// Opens `name` as a plain open for writing does, for a file that is not
// replaced: a FIFO, a terminal, a device, or what a kernel link names.
int OpenDirect(const std::string& name, bool wait_for_reader) {
  const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC;
  const int fd = ::open(name.c_str(), wait_for_reader ? flags : flags | O_NONBLOCK, 0666);
  if (fd < 0) return -1;
  if (!wait_for_reader) {
    const int now = ::fcntl(fd, F_GETFL);
    if (now != -1) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
  }
  return fd;
}

}  // namespace

std::string TemporaryFilePrefix(const std::string& file) {
  // Named after the target's name by a hash, since that name may be as
  // long as a name can be.
  const std::string dir = DirectoryOf(file);
  uint32_t hash = 2166136261u;
  for (size_t i = dir.size(); i < file.size(); ++i) {
    hash ^= static_cast<unsigned char>(file[i]);
    hash *= 16777619u;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%08" PRIx32, hash);
  return dir + ".zdl-save-" + text + "-";
}

AtomicFile::~AtomicFile() { Discard(); }

void AtomicFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  ForgetTemporary(slot_);
  slot_ = -1;
}

bool AtomicFile::Open(const std::string& target, const AtomicFileOptions& options) {
  Discard();
  backup_.clear();
  written_ = {};
  if (target.empty()) {
    errno = ENOENT;
    return false;
  }
  std::string file, kernel_link;
  if (!FollowLinks(target, &file, &kernel_link)) return false;
  file_ = FromRoot(file);
  if (!kernel_link.empty()) {
    if (!DescriptorLinkWritable(kernel_link)) {
      errno = EBADF;
      return false;
    }
    way_ = AtomicWriteWay::kDirect;
    fd_ = OpenDirect(file_, options.wait_for_reader);
    return fd_ >= 0;
  }
  struct stat st;
  int writable = -1;
  if (::stat(file_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      way_ = AtomicWriteWay::kDirect;
      fd_ = OpenDirect(file_, options.wait_for_reader);
      return fd_ >= 0;
    }
    // Refused exactly when a plain open for writing would be refused, for
    // the user this program runs as (root may write a read-only file).
    writable = ::open(file_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (writable < 0 && !(options.replace_read_only && (errno == EACCES || errno == EPERM))) return false;
    // Another user's file that this user may write but not rename over.
    if (writable >= 0 && StickyDirectoryKeepsFile(file_, st)) {
      way_ = AtomicWriteWay::kInPlace;
      fd_ = writable;
      return true;
    }
  } else if (errno != ENOENT) {
    return false;
  }
  const int fd = MakeTemporary(file_, &temp_, &slot_);
  if (fd >= 0) {
    if (writable >= 0) ::close(writable);
    way_ = AtomicWriteWay::kReplace;
    fd_ = fd;
    return true;
  }
  const int why = errno;
  temp_.clear();
  if (writable >= 0 && (why == EACCES || why == EPERM || why == EROFS)) {
    way_ = AtomicWriteWay::kInPlace;
    fd_ = writable;
    return true;
  }
  if (writable >= 0) ::close(writable);
  errno = why;
  return false;
}

void AtomicFile::KeepBackup(const std::string& backup) { backup_ = backup; }

bool AtomicFile::Commit(std::string_view text, std::string* error) {
  return CommitPieces([text](const PutPiece& put) { return put(text); }, error);
}

bool AtomicFile::CommitPieces(const Produce& produce, std::string* error) {
  if (fd_ < 0) {
    *error = std::strerror(EBADF);
    return false;
  }
  switch (way_) {
    case AtomicWriteWay::kReplace:
      return CommitReplace(produce, error);
    case AtomicWriteWay::kInPlace:
      return CommitInPlace(produce, error);
    case AtomicWriteWay::kDirect:
      break;
  }
  return CommitDirect(produce, error);
}

void AtomicFile::MakeBackup() {
  if (backup_.empty()) return;
  std::string file, kernel_link;
  if (!FollowLinks(backup_, &file, &kernel_link) || FromRoot(file) == file_) return;
  std::string previous;
  struct stat kept;
  if (!ReadRegularFile(file_, &previous, &kept)) return;
  // The old backup stays until the new one replaces it, so there is always
  // one, also while two saves of the same drawing run at once.
  AtomicFileOptions options;
  options.replace_read_only = true;
  AtomicFile copy;
  copy.keeps_ = &kept;
  std::string ignored;
  if (copy.Open(backup_, options)) copy.Commit(previous, &ignored);
}

bool AtomicFile::CommitReplace(const Produce& produce, std::string* error) {
  struct stat st;
  bool exists = true;
  mode_t mode;
  if (keeps_ != nullptr) {
    st = *keeps_;
    mode = st.st_mode & 07777;
  } else {
    mode = NewFileMode(file_, &st, &exists);
  }
  errno = 0;
  bool ok = produce([this](std::string_view piece) { return WriteAll(fd_, piece); });
  if (ok && exists) {
    // The owner (root saving for someone) or at least the group (a drawing
    // shared through its group) of the file replaced, as far as allowed.
    // What cannot be kept is no error: the file then belongs to whoever saved it.
    [[maybe_unused]] const bool kept =
        ::fchown(fd_, st.st_uid, st.st_gid) == 0 || ::fchown(fd_, static_cast<uid_t>(-1), st.st_gid) == 0;
  }
  // The mode only now: a change of owner clears the set-user-ID and
  // set-group-ID bits.
  ok = ok && ::fchmod(fd_, mode) == 0 && ::fsync(fd_) == 0;
  if (ok) {
    written_ = FileStampOfDescriptor(fd_);
    MakeBackup();
    ok = ::rename(temp_.c_str(), file_.c_str()) == 0;
  }
  if (!ok) {
    *error = std::strerror(errno);
    written_ = {};
    Discard();
    return false;
  }
  // Closed only now: until the rename the lock marks it as a live file.
  ::close(fd_);
  fd_ = -1;
  ForgetTemporary(slot_);
  slot_ = -1;
  temp_.clear();
  return true;
}

bool AtomicFile::CommitInPlace(const Produce& produce, std::string* error) {
  if (keeps_ != nullptr && !TakeModeOf(*keeps_)) {
    *error = std::strerror(errno);
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  // Kept to put back should the writes fail part way.
  std::string previous;
  const bool have_previous = ReadRegularFile(file_, &previous);
  MakeBackup();
  off_t size = 0;
  bool ok = false;
  {
    // No temporary file stands in for the target here: an ending signal
    // waits until it is whole again, new or restored.
    EndingSignalsHeld held;
    errno = 0;
    ok = produce([this, &size](std::string_view piece) {
      if (!WriteAllAt(fd_, piece, size)) return false;
      size += static_cast<off_t>(piece.size());
      return true;
    });
    ok = ok && ::ftruncate(fd_, size) == 0 && ::fsync(fd_) == 0;
    if (!ok) {
      *error = std::strerror(errno);
      // Best effort: the old contents back, as much as the disk takes.
      [[maybe_unused]] const bool restored = have_previous && WriteAllAt(fd_, previous, 0) &&
                                             ::ftruncate(fd_, static_cast<off_t>(previous.size())) == 0;
    } else {
      written_ = FileStampOfDescriptor(fd_);
    }
  }
  if (::close(fd_) != 0 && ok) {
    *error = std::strerror(errno);
    ok = false;
  }
  fd_ = -1;
  return ok;
}

bool AtomicFile::TakeModeOf(const struct stat& kept) {
  struct stat now;
  if (::fstat(fd_, &now) != 0) return false;
  const mode_t wanted = kept.st_mode & 07777;
  if ((now.st_mode & 07777) == wanted || ::fchmod(fd_, wanted) == 0) return true;
  // Not this user's file: written only when it lets no more users at it
  // than the file it keeps does.
  if ((now.st_mode & 0777 & ~wanted) == 0) return true;
  errno = EPERM;
  return false;
}

bool AtomicFile::CommitDirect(const Produce& produce, std::string* error) {
  errno = 0;
  bool ok = produce([this](std::string_view piece) { return WriteAll(fd_, piece); });
  if (!ok) *error = std::strerror(errno);
  if (::close(fd_) != 0 && ok) {
    *error = std::strerror(errno);
    ok = false;
  }
  fd_ = -1;
  return ok;
}
