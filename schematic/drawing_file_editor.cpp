// The editor's reading and saving of drawing files: file selection, older
// versions handed to the converter, and the safe save with its backup.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "schematic/atomic_file.h"
#include "schematic/drawing_file.h"
#include "schematic/file_search.h"
#include "schematic/file_stamp.h"
#include "schematic/library.h"
#include "schematic/line_reader.h"

namespace {

constexpr const char* kNoDrawingFiles = "No Zandel files found.";
constexpr const char* kFileListTitle = "ZDL files";
constexpr const char* kSaveOpenFailed = "Failed to open file";
constexpr const char* kSaveWriteFailed = "File write operation failed.";
constexpr const char* kChangedOnDiskQuestion = "File changed on disk since it was read, overwrite?";

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

void Inform(const DrawingFileQueries& q, const std::string& message) {
  if (q.inform) q.inform(message);
}

// Tells the user why `file_name` could not be read.
void InformRead(const DrawingFileQueries& q, DrawingReadStatus status, const std::string& file_name) {
  DrawingReadResult result;
  result.status = status;
  Inform(q, EditorReadMessage(result, file_name));
}

// Offers the drawing files of the current directory; false when there are
// none (after saying so) or the user cancels.
bool ChooseDrawingFile(const DrawingFileQueries& q, std::string* chosen) {
  std::vector<std::string> files = ListDrawingFiles();
  if (files.empty()) {
    Inform(q, kNoDrawingFiles);
    return false;
  }
  return q.choose && q.choose(kFileListTitle, files, chosen);
}

bool AskSaveAs(const DrawingFileQueries& q, const std::string& name) {
  return q.yes_no && q.yes_no("Save as \"" + name + "\"?");
}

// The drawing as its file holds it; false when memory for it ran out.
bool DrawingText(const DrawingWindowStruct& drawing, const std::vector<std::string>& library_names,
                 std::string* text) {
  char* buffer = nullptr;
  size_t length = 0;
  std::FILE* out = ::open_memstream(&buffer, &length);
  if (out == nullptr) return false;
  const bool ok = WriteDrawing(out, drawing.objects, drawing.layers, library_names, drawing.probes);
  const bool closed = std::fclose(out) == 0;
  if (ok && closed) text->assign(buffer, length);
  std::free(buffer);
  return ok && closed;
}

// True when the file may be written: it is as the drawing last saw it, or
// the user says another program's change may go.
bool MayOverwrite(const DrawingFileQueries& q, const DrawingWindowStruct& drawing, const std::string& target) {
  if (!FileChangedSince(drawing.disk_stamp, FileStampOf(target))) return true;
  return q.yes_no && q.yes_no(kChangedOnDiskQuestion);
}

}  // namespace

std::vector<std::string> ListDrawingFiles() {
  std::vector<std::string> names;
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return names;
  while (dirent* e = ::readdir(dir)) {
    struct stat st;
    if (WildcardMatchCaseless("*.ZDL", e->d_name) && ::stat(e->d_name, &st) == 0 && S_ISREG(st.st_mode))
      names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool ReadDrawingFile(DrawingWindowStruct& drawing, const DrawingFileQueries& queries,
                     const DrawingReadHooks& hooks) {
  if (drawing.file_name.empty()) {
    std::string chosen;
    if (!ChooseDrawingFile(queries, &chosen)) return false;
    drawing.file_name = chosen;
  }
  const std::string& name = drawing.file_name;
  // Only a regular file is read: a FIFO would stop the editor until
  // someone wrote to it.
  FilePtr file;
  std::unique_ptr<LineReader> lines;
  auto open = [&] {
    std::string why;
    file.reset(OpenRegularFile(name, &why));
    if (!file) InformRead(queries, why == kNotRegularFile ? DrawingReadStatus::kNotRegularFile
                                                          : DrawingReadStatus::kCannotOpen, name);
    else drawing.disk_stamp = FileStampOfDescriptor(::fileno(file.get()));
    return file != nullptr;
  };
  // The header: false after telling the user what is wrong with it.
  auto read_header = [&](std::string_view* header) {
    if (lines->Next(header) && IsDrawingHeader(*header)) return true;
    if (lines->too_long()) {
      DrawingReadResult result;
      result.status = DrawingReadStatus::kLineTooLong;
      result.line = lines->line_number();
      Inform(queries, EditorReadMessage(result, name));
    } else {
      InformRead(queries, DrawingReadStatus::kNotZandel, name);
    }
    return false;
  };
  if (!open()) return false;
  lines = std::make_unique<LineReader>(file.get());
  std::string_view header;
  if (!read_header(&header)) return false;
  DrawingVersion version = ParseDrawingVersion(header);
  if (version.older) {
    if (queries.status_show)
      queries.status_show("Old version database, " + std::to_string(version.major) + "." +
                          std::to_string(version.minor) + " Converting........  ");
    lines.reset();
    file.reset();
    if (hooks.convert) hooks.convert(name);
    else RunDrawingConverter(name);
    auto remove_status = [&] {
      if (queries.status_remove) queries.status_remove();
    };
    if (!open()) {
      remove_status();
      return false;
    }
    lines = std::make_unique<LineReader>(file.get());
    if (!read_header(&header)) {
      remove_status();
      return false;
    }
    remove_status();
  }
  // The drawing's libraries are also looked for beside it.
  LibraryDrawingDirectory beside(name);
  DrawingReadResult result = ReadDrawingBody(*lines, &drawing.objects, &drawing.layers, hooks.load_libraries, &drawing.probes);
  if (result.status == DrawingReadStatus::kNotZandel) {
    InformRead(queries, DrawingReadStatus::kNotZandel, name);
    return false;
  }
  std::string warning = LayerSectionWarning(result, name);
  if (!warning.empty()) Inform(queries, warning);
  for (const std::string& field_warning : FieldLineWarnings(result, name)) Inform(queries, field_warning);
  const std::string sheet_warning = HierarchyLineWarning(result, name);
  if (!sheet_warning.empty()) Inform(queries, sheet_warning);
  if (result.status == DrawingReadStatus::kRecordError || result.status == DrawingReadStatus::kLineTooLong)
    Inform(queries, EditorReadMessage(result, name));
  return true;
}

std::string BackupFileName(const std::string& target) { return CutExtension(target) + ".bak"; }

bool SaveDrawingFile(SaveMode mode, DrawingWindowStruct& drawing, const DrawingFileQueries& queries,
                     const std::vector<std::string>& library_names) {
  if (drawing.file_name.empty()) mode = SaveMode::kNewName;
  std::string target;
  switch (mode) {
    case SaveMode::kOwnName:
      if (!AskSaveAs(queries, drawing.file_name)) return false;
      target = drawing.file_name;
      break;
    case SaveMode::kChooseFile:
      if (!ChooseDrawingFile(queries, &target)) return false;
      if (!AskSaveAs(queries, target)) return false;
      break;
    case SaveMode::kNewName: {
      std::string answer;
      if (!queries.ask_string || !queries.ask_string("Zandel file to save to:", ".ZDL", kSaveNameMax, &answer))
        return false;
      target = CutExtension(answer) + ".ZDL";
      break;
    }
  }
  // Only the drawing's own file is known: another one chosen or typed was
  // asked about already.
  if (mode == SaveMode::kOwnName && !MayOverwrite(queries, drawing, target)) return false;
  AtomicFile file;
  if (!file.Open(target)) {
    Inform(queries, kSaveOpenFailed);
    return false;
  }
  std::string text, error;
  if (mode != SaveMode::kNewName) file.KeepBackup(BackupFileName(file.file()));
  if (!DrawingText(drawing, library_names, &text) || !file.Commit(text, &error)) {
    Inform(queries, kSaveWriteFailed);
    return false;
  }
  if (mode == SaveMode::kNewName) drawing.file_name = target;
  // What the drawing's own file now is (also when the file chosen from the
  // list was that one): a later change by another program shows against it.
  if (SameFileVersion(FileStampOf(drawing.file_name), file.written())) drawing.disk_stamp = file.written();
  return true;
}
