/*
 * Takes a snapshot of a file's identity, size and change time, by path or by open descriptor, and
 * compares two snapshots. A path that cannot be stat'ed gives a known stamp of a missing file,
 * while a failed descriptor gives an unknown one. FileChangedSince rests on SameFileVersion but
 * treats unknown stamps and vanished files as unchanged.
 */
#include "schematic/file_stamp.h"

#include <sys/stat.h>

namespace {

FileStampStruct StampOf(const struct stat& st) {
  FileStampStruct stamp;
  stamp.known = true;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  // Seconds and nanoseconds are folded into one count: 3 s and 250 ns give 3000000250.
  stamp.modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

}  // namespace

FileStampStruct FileStampOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return StampOf(st);
  FileStampStruct missing;
  missing.known = true;
  return missing;
}

FileStampStruct FileStampOfDescriptor(int fd) {
  struct stat st;
  if (::fstat(fd, &st) == 0) return StampOf(st);
  return {};
}

bool SameFileVersion(const FileStampStruct& a, const FileStampStruct& b) {
  return a.known && b.known && a.exists == b.exists && a.device == b.device && a.inode == b.inode &&
         a.size == b.size && a.modified_ns == b.modified_ns;
}

bool FileChangedSince(const FileStampStruct& then, const FileStampStruct& now) {
  if (!then.known || !now.known || !now.exists) return false;
  return !SameFileVersion(then, now);
}
