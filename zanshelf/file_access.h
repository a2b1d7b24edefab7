// File operations of the library manager: caseless name lookup, whole-file
// reads and writes, appends, and the replacement of a library through a
// temporary file beside it, so that a failure leaves the old library whole.
#pragma once

#include <string>
#include <string_view>

// The name under which `name` exists on disk: `name` itself when it exists,
// else the entry of its directory whose name differs only in case, else
// `name` unchanged (a file still to be created).
std::string ResolveFileName(const std::string& name);

// Splits `path` at its last "/": `dir` keeps the slash ("." when there is
// none), `base` is the rest.
void SplitDirectory(const std::string& path, std::string& dir, std::string& base);

// True when something exists under `path` (a dangling link included).
bool FileExists(const std::string& path);

// Only regular files are read or written: a directory, a FIFO or a device
// (also one a symbolic link names) counts as a file that cannot be opened,
// and is never opened for reading or writing.

// True when `path` is a regular file that can be opened for writing
// (nothing is changed).
bool CanOpenForWriting(const std::string& path);

// True when nothing is at `path`, or a regular file (a link followed).
bool IsRegularFileOrMissing(const std::string& path);

// Reads a whole regular file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& content);

// Creates or truncates the regular file `path` and writes `content`; false
// on any failure.
bool WriteWholeFile(const std::string& path, std::string_view content);

// An open file that data is appended to.
class AppendFile {
 public:
  AppendFile() = default;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile();
  // Opens (creating when missing) the regular file `path` for appending.
  bool Open(const std::string& path);
  // Writes all of `data` at the end of the file.
  bool Write(std::string_view data);
  // Flushes the data to the disk and closes the file.
  bool Close();

 private:
  int fd_ = -1;
};

// A new version of a file, written to a temporary file in the same
// directory and put in place by one rename.  Until Commit succeeds the old
// file is untouched; an uncommitted temporary file is removed.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();
  // Creates the temporary file for replacing `target` (a symbolic link is
  // followed, so that the file it names is replaced); false when that is
  // not a regular file.
  bool Open(const std::string& target);
  // Appends `data` to the temporary file.
  bool Write(std::string_view data);
  // Writes the data to the disk, gives the temporary file the permissions of
  // the file it replaces, and renames it over the target.
  bool Commit();

 private:
  void Discard();

  int fd_ = -1;
  std::string target_;
  std::string temp_path_;
};
