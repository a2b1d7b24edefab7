// A file written whole or not at all: the text goes to a temporary file
// beside the target, which is renamed into place only when every write
// succeeded, so a full disk never leaves half a file under the target's name.
#pragma once

#include <string>
#include <string_view>

// Creates a new temporary file beside `target` (in its directory, so that
// a rename stays on one file system), named `prefix` and six random
// characters, with the target's mode bits or 0666 less the umask.  Returns
// its descriptor and its name in `*temp`, or -1.
int CreateTemporaryBeside(const std::string& target, const char* prefix, std::string* temp);

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();  // an uncommitted temporary file is removed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file for `target`; false when the target's
  // directory takes no new file or the target is a directory.
  bool Open(const std::string& target);
  // Writes all of `text`, flushes it to the disk and renames the file into
  // place.  False with the reason (the system's words) in `error`; the
  // target is then as it was.
  bool Commit(std::string_view text, std::string* error);
  // Removes the temporary file, leaving the target as it was (also done on
  // destruction; programs that end through exit call it themselves).
  void Discard();

 private:
  std::string target_;
  std::string temp_;
  int fd_ = -1;
};
