// The switches that change files: add, create, delete and extract.
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "zanshelf/commands.h"
#include "zanshelf/console.h"
#include "zanshelf/file_access.h"
#include "zanshelf/library_header.h"
#include "zanshelf/library_lock.h"
#include "zanshelf/library_text.h"

namespace {

std::string PartFileName(const ShelfRequest& request) { return request.name + ".bit"; }
std::string DeletedPartFileName(const ShelfRequest& request) { return request.name + ".del"; }

ShelfStatus Fail(ShelfStatus status, const char* format, const std::string& name) {
  std::fprintf(stderr, format, name.c_str());
  return status;
}

// The text a definition is written with on its own: the bytes of its lines,
// with a line end after the last one when the library ends without one.
std::string DefinitionText(std::string_view library, const PartDefinition& def) {
  std::string text(library.substr(def.begin, def.end - def.begin));
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

// Takes the lock of the library at `library_path` for a run that changes it
// and removes what runs killed while rewriting it left behind.  False, with
// the message given, when the lock cannot be had.
bool LockLibrary(LibraryLock& lock, const std::string& library_path, const std::string& library_file) {
  auto waiting = [&] {
    std::fprintf(stderr, "Waiting for %s: another zanshelf is changing it\n", library_file.c_str());
  };
  switch (lock.Acquire(library_path, kLibraryLockWait, waiting)) {
    case LibraryLock::Result::kLocked:
      RemoveStaleTemporaryFiles(LibraryTarget(library_path));
      return true;
    case LibraryLock::Result::kUnneeded:
      return true;
    case LibraryLock::Result::kTimedOut:
      std::fprintf(stderr, "Gave up waiting for %s: another zanshelf is still changing it\n",
                   library_file.c_str());
      return false;
    case LibraryLock::Result::kFailed:
      break;
  }
  std::fprintf(stderr, "Can't lock library file %s\n", library_file.c_str());
  return false;
}

}  // namespace

std::string LibraryFileName(const ShelfRequest& request) { return request.library + ".lib"; }

ShelfStatus RunShelfAction(ShelfStatus (*action)(const ShelfRequest&), const ShelfRequest& request) {
  try {
    return action(request);
  } catch (const std::bad_alloc&) {
    // The action's files are cleaned up and its lock released on the way
    // here; the message is built without taking more memory.
    std::fprintf(stderr, "Not enough memory to work on %s.lib\n", request.library.c_str());
    return kShelfCannotOpen;
  }
}

ShelfStatus AddPart(const ShelfRequest& request) {
  const std::string library_file = LibraryFileName(request);
  const std::string library_path = ResolveFileName(library_file);
  LibraryLock lock;
  if (!LockLibrary(lock, library_path, library_file)) return kShelfCannotOpen;
  std::string library;
  if (!ReadWholeFile(library_path, library))
    return Fail(kShelfCannotOpen, "Can't open library file %s\n", library_file);
  std::size_t pos = 0;
  std::string_view line;
  while (NextLine(library, pos, line)) {
    if (IsDefLineOf(ScanLine(line), request.name)) {
      std::fprintf(stderr, "%s exists in the library already\n", request.name.c_str());
      std::fputs("Remove old part before installing new\n", stderr);
      return kShelfPartExists;
    }
  }
  if (!CanOpenForWriting(library_path))
    return Fail(kShelfCannotOpen, "Can't open library file %s\n", library_file);
  const std::string part_file = PartFileName(request);
  std::string part;
  if (!ReadWholeFile(ResolveFileName(part_file), part))
    return Fail(kShelfCannotOpen, "Can't open part file %s\n", part_file);

  std::printf("About to add %s to library %s\n", part_file.c_str(), library_file.c_str());
  // The library is written anew beside the old one and renamed over it, so
  // that a failure part way leaves the library as it was.  A last line
  // without a line end would otherwise run into the part's DEF line.
  ReplacementFile replacement;
  bool ok = replacement.Open(library_path) && replacement.Write(library);
  if (ok && !library.empty() && library.back() != '\n') ok = replacement.Write("\n");
  ok = ok && replacement.Write(part) && replacement.Commit();
  if (!ok) return Fail(kShelfCannotOpen, "Can't open library file %s\n", library_file);
  return kShelfDone;
}

ShelfStatus CreateLibrary(const ShelfRequest& request) {
  const std::string library_file = LibraryFileName(request);
  const std::string library_path = ResolveFileName(library_file);
  // A FIFO or a device in the library's place is no library to replace.
  if (!IsRegularFileOrMissing(library_path)) return Fail(kShelfCannotOpen, "Can't write to %s\n", library_file);
  // Any existing file is asked about, also one that cannot be read: it would
  // otherwise be replaced without a word.
  if (FileExists(library_path)) {
    int key = AskOneKey("File Exist's, Overwrite (Y/N)? ");
    if (key != 'y' && key != 'Y') return kShelfDone;
    if (!CanOpenForWriting(library_path))
      return Fail(kShelfCannotOpen, "Can't write to %s\n", library_file);
  }
  // Locked only after the question, so that a run waiting for a key does
  // not hold up the others.
  LibraryLock lock;
  if (!LockLibrary(lock, library_path, library_file)) return kShelfCannotOpen;
  ReplacementFile replacement;
  if (!replacement.Open(library_path) || !replacement.Write(EmptyLibraryText()) ||
      !replacement.Commit())
    return Fail(kShelfCannotOpen, "Can't write to %s\n", library_file);
  return kShelfDone;
}

ShelfStatus DeletePart(const ShelfRequest& request) {
  const std::string library_file = LibraryFileName(request);
  std::printf("About to delete %s from library %s\n", request.name.c_str(), library_file.c_str());
  const std::string library_path = ResolveFileName(library_file);
  LibraryLock lock;
  if (!LockLibrary(lock, library_path, library_file)) return kShelfCannotOpen;
  std::string library;
  if (!ReadWholeFile(library_path, library))
    return Fail(kShelfCannotOpen, "Can't open file %s\n", library_file);
  std::vector<PartDefinition> found = FindDefinitions(library, request.name);
  if (found.empty()) {
    // The library would be rewritten unchanged: it is left alone.
    std::fprintf(stderr, "%s Not found in library %s\n", request.name.c_str(),
                 library_file.c_str());
    return kShelfDone;
  }

  std::string kept, removed;
  std::size_t next = 0;
  for (const PartDefinition& def : found) {
    kept.append(library, next, def.begin - next);
    removed += DefinitionText(library, def);
    next = def.end;
  }
  kept.append(library, next);

  // Order of the steps: the new library is complete on disk before the
  // removed definitions go to N.del, and the rename comes last, so a failure
  // at any step leaves the library whole and loses no definition.
  ReplacementFile replacement;
  if (!replacement.Open(library_path)) {
    std::fputs("Can't open scratch file\n", stderr);
    return kShelfCannotOpen;
  }
  if (!CanOpenForWriting(library_path) || !replacement.Write(kept))
    return Fail(kShelfCannotOpen, "Can't open file %s for writting\n", library_file);
  const std::string deleted_file = DeletedPartFileName(request);
  AppendFile deleted;
  if (!deleted.Open(ResolveFileName(deleted_file)) || !deleted.Write(removed) || !deleted.Close())
    return Fail(kShelfCannotOpen, "Can't open delete file %s\n", deleted_file);
  if (!replacement.Commit())
    return Fail(kShelfCannotOpen, "Can't open file %s for writting\n", library_file);
  return kShelfDone;
}

ShelfStatus ExtractPart(const ShelfRequest& request) {
  const std::string library_file = LibraryFileName(request);
  std::string library;
  if (!ReadWholeFile(ResolveFileName(library_file), library))
    return Fail(kShelfCannotOpen, "Can't open %s for reading\n", library_file);
  const std::string part_file = PartFileName(request);
  // Each definition found overwrites N.bit, so the last one stays.
  for (const PartDefinition& def : FindDefinitions(library, request.name)) {
    std::printf("%s found in %s, Unpacking to %s.bit\n", request.name.c_str(),
                library_file.c_str(), request.name.c_str());
    if (!WriteWholeFile(ResolveFileName(part_file), DefinitionText(library, def)))
      return Fail(kShelfCannotOpen, "Cant open %s\n", part_file);
  }
  return kShelfDone;
}
