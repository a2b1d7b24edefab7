// What a file on disk looked like when a program last read or wrote it, so
// that a change made meanwhile by another program can be told apart from
// the program's own.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

struct FileStampStruct {
  bool known = false;   // false: the file was never read or written
  bool exists = false;  // false: there was no file of that name
  dev_t device = 0;     // the file itself: a save through a rename makes a new one
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified_ns = 0;  // time of the last change of contents, in ns
};

// The stamp of the file `path` names now (a symbolic link followed).
FileStampStruct FileStampOf(const std::string& path);

// The stamp of the open file `fd`.
FileStampStruct FileStampOfDescriptor(int fd);

// True when `now` is another version than `then`: another file, or other
// contents.  A file that is gone counts as no change (there is nothing to
// lose by writing it), and neither does a stamp never taken.
bool FileChangedSince(const FileStampStruct& then, const FileStampStruct& now);

// True when both stamps are of the same file as it stands (same file, size
// and time of change).
bool SameFileVersion(const FileStampStruct& a, const FileStampStruct& b);
