// The lock that lets only one run at a time change a library: an advisory
// lock (flock) on the lock file "L.lib.lock" beside the library, held from
// the first read of the library to the rename of its new version, so that
// runs started together all keep their changes.  The lock file exists only
// while a run holds or waits for the lock.
#pragma once

#include <chrono>
#include <functional>
#include <string>

class LibraryLock {
 public:
  enum class Result {
    kLocked,    // this run holds the lock
    kUnneeded,  // the library's directory cannot be written: nothing can change, no lock taken
    kTimedOut,  // another run held the lock for the whole wait
    kFailed,    // the lock file could not be made or locked
  };

  LibraryLock() = default;
  LibraryLock(const LibraryLock&) = delete;
  LibraryLock& operator=(const LibraryLock&) = delete;
  ~LibraryLock();

  // Locks the library at `library_path` (the file it names when it is a
  // symbolic link), waiting up to `wait` while another run holds it;
  // `waiting` is called once when this run has to wait.
  Result Acquire(const std::string& library_path, std::chrono::milliseconds wait,
                 const std::function<void()>& waiting);

  // Removes the lock file and releases the lock (also done on destruction).
  void Release();

 private:
  int fd_ = -1;
  std::string lock_path_;
};

// How long a run waits for the lock before it gives up.
inline constexpr std::chrono::seconds kLibraryLockWait{60};

// The file a library is really replaced at: `path` itself, or the file a
// symbolic link there names.
std::string LibraryTarget(const std::string& path);

// Name prefix of the temporary files that a new version of `target` is
// written to: "DIR/NAME.zanshelf-", followed by six random characters.
std::string LibraryTemporaryFilePrefix(const std::string& target);

// Removes the temporary files of `target` that runs killed in the middle of
// a rewrite left behind.  Call only while holding the library's lock: no
// other run can then be writing one.
void RemoveStaleTemporaryFiles(const std::string& target);
