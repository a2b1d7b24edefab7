// A file written whole or not at all: the text goes to a temporary file
// beside the target, which is renamed into place only when every write
// succeeded, so a full disk never leaves half a file under the target's name.
//
// What a plain open for writing would do decides the rest: a target the
// user may not write is refused, also when its directory would take the
// rename; a symbolic link is followed, and the file it names is replaced
// (the link stays); a target the user may write in a directory that takes
// no new file, or another user's in a sticky directory (as /tmp) that is
// not the user's either, is written over in place; anything that is not a
// regular file (a FIFO, a terminal, a device, standard output) is written
// directly.
//
// A temporary file is locked while its run lives and removed when the run
// is ended by SIGTERM, SIGHUP or SIGINT or leaves through exit; one left by
// a run that was killed outright is removed by the next write of the same
// target.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

#include "schematic/file_stamp.h"

// How the new contents reach the target.
enum class AtomicWriteWay {
  kReplace,  // a temporary file beside the target, renamed over it
  kInPlace,  // no new file may take the target's place: the target is written over
  kDirect,   // not a regular file: written as a plain open would
};

struct AtomicFileOptions {
  // A FIFO without a reader is waited for (as a shell's redirection waits);
  // otherwise it is refused at once.
  bool wait_for_reader = false;
  // A read-only target is replaced when its directory takes the rename, as
  // a file that may be deleted and made anew (the backup of a drawing).
  bool replace_read_only = false;
};

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();  // an uncommitted temporary file is removed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Gets ready to write `target`: false, with errno set, when a plain open
  // for writing would fail (no such directory, a directory, a file the user
  // may not write, a FIFO without a reader) or no file can be made beside
  // a new target.
  bool Open(const std::string& target, const AtomicFileOptions& options = {});
  // Asks Commit to keep the previous contents of a regular target as the
  // file `backup` (written whole as well) before the target is replaced.
  // A backup that cannot be made is not an error.
  void KeepBackup(const std::string& backup);
  // Writes all of `text`, flushes it to the disk and puts it in place.
  // False with the reason (the system's words) in `error`; the target is
  // then as it was (for kDirect, as far as it got).
  bool Commit(std::string_view text, std::string* error);
  // Commit for a text made piece by piece, never whole in memory: `produce`
  // hands each piece to `put` in turn and returns false when `put` did (a
  // write failed, errno set) or when it gives up itself (then its own
  // reason counts; `error` has errno's words).  The target is then as it was.
  using PutPiece = std::function<bool(std::string_view)>;
  bool CommitPieces(const std::function<bool(const PutPiece& put)>& produce, std::string* error);
  // Removes the temporary file, leaving the target as it was (also done on
  // destruction; programs that end through exit call it themselves).
  void Discard();

  // The file that is written: the target, or the file a symbolic link names.
  const std::string& file() const { return file_; }
  AtomicWriteWay way() const { return way_; }
  // The stamp of the file as Commit left it (not known for kDirect).
  const FileStampStruct& written() const { return written_; }

 private:
  using Produce = std::function<bool(const PutPiece& put)>;
  bool CommitReplace(const Produce& produce, std::string* error);
  bool CommitInPlace(const Produce& produce, std::string* error);
  bool CommitDirect(const Produce& produce, std::string* error);
  void MakeBackup();
  // Gives the file written in place the mode bits of `kept`: false, errno
  // set, when it cannot and would let more users at it.
  bool TakeModeOf(const struct stat& kept);

  std::string file_;
  std::string temp_;
  std::string backup_;
  AtomicWriteWay way_ = AtomicWriteWay::kReplace;
  int fd_ = -1;        // the temporary file, or the target itself (kInPlace, kDirect)
  int slot_ = -1;      // the temporary file's place among those removed on a signal
  FileStampStruct written_;
  // For a backup, the status of the file whose contents it keeps: it gets
  // that file's mode, owner and group rather than its own.
  const struct stat* keeps_ = nullptr;
};

// Name prefix of the temporary files of `file` (its directory included):
// one per target, so that those a killed run left are found again.
std::string TemporaryFilePrefix(const std::string& file);
