// The drawing file (.ZDL): the reader that turns it into a drawing's object
// list and layer table, the writer, and saving with a ".bak" backup.
//
// The reader reports what went wrong and where (DrawingReadResult); the
// callers decide how to tell the user: the output programs end through
// their fatal path, the editor shows a "Continue" message and goes on.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "schematic/drawing.h"
#include "schematic/layers.h"

class LineReader;

// The header line the writer puts first.
constexpr const char* kDrawingHeader = "Zandel ZANDEL PROGRAM Version 2.4";
// Length of a current header line without its line end.
constexpr int kDrawingHeaderLength = 33;
// Longest name the "save under a new name" query accepts.
constexpr int kSaveNameMax = 254;

// Receives the text after "LIBS:" (comma-separated library names) so that
// the libraries a drawing uses are loaded before its records are read.
using LibraryListHook = std::function<void(std::string_view library_list)>;

enum class DrawingReadStatus {
  kOk,            // read; objects after a record error are simply not there
  kCannotOpen,    // the file could not be opened
  kNotZandel,     // no header "Zandel...", or no "LIBS:" line after it
  kRecordError,   // a record failed to parse; the objects before it were kept
  kLineTooLong,   // a line longer than kLineLengthMax; the objects before it were kept
  kNotRegularFile,  // the name is a FIFO, a device or the like: not opened for reading
};

// What a read came to, and where it went wrong.
struct DrawingReadResult {
  DrawingReadStatus status = DrawingReadStatus::kOk;
  DrawKind record_kind = kKindPolyline;  // kRecordError: the kind of the bad record
  int line = 0;                          // kRecordError, kLineTooLong: the line at which parsing failed
  // The first line of a layer section that has no end line (its records
  // were kept), or 0.  Set whatever the status.
  int unended_layer_section = 0;
  // The first field line that was malformed or had no lib item record
  // before it (it was left out; everything else was read), or 0.
  int bad_field_line = 0;
  // The first kFieldLinesListed such lines, and how many there were.
  std::vector<int> bad_field_lines;
  int bad_field_count = 0;
  // The first line of a design (sheet, sheet pin, reference, part identity,
  // name scope) that was malformed or out of place and left out, or 0, and
  // how many there were.
  int bad_hierarchy_line = 0;
  int bad_hierarchy_count = 0;
  // The first line of each sheet and of each text with a name scope, in
  // file order, so that what is said about them can name their line.
  std::vector<std::pair<const DrawGenericStruct*, int>> design_lines;
};

// Damaged field lines named one by one in the warnings; the others are
// counted.
constexpr size_t kFieldLinesListed = 5;

// "Zandel file polyline struct error at line %d, aborted" and its
// connection, text and lib item siblings.
std::string RecordErrorMessage(DrawKind kind, int line);

// "Zandel file line %d is too long, aborted": longer than kLineLengthMax.
std::string LineTooLongMessage(int line);

// The message of a failed read as the editor shows it: "Failed to open
// \"%s\"", "\"%s\" is NOT Zandel file", "\"%s\" is not a regular file", or
// the record or line message.
std::string EditorReadMessage(const DrawingReadResult& result, const std::string& file_name);

// The message of a failed read as the output programs' fatal path gives
// it: "Given file is NOT Zandel file", or the record or line message.
std::string OutputReadMessage(const DrawingReadResult& result);

// The warning about a layer section without its end line: "Layer section
// at line %d of \"%s\" has no end line; the records after it are kept".
// Empty when the section was sound.
std::string LayerSectionWarning(const DrawingReadResult& result, const std::string& file_name);

// The warning about a field line that was left out: "Field line %d of
// \"%s\" is damaged or has no part; it was left out".  Empty when there
// was none.
std::string FieldLineWarning(const DrawingReadResult& result, const std::string& file_name);

// The warning about the lines of a design that were left out: "Sheet line
// %d of \"%s\" is damaged or out of place; it was left out", with " (and %d
// more)" when there were others.  Empty when there was none.
std::string HierarchyLineWarning(const DrawingReadResult& result, const std::string& file_name);

// The warnings about every field line that was left out: FieldLineWarning
// for each of the first kFieldLinesListed, then, when there were more, "%d
// more damaged field lines of \"%s\" left out".  Empty when there was none.
std::vector<std::string> FieldLineWarnings(const DrawingReadResult& result, const std::string& file_name);

// Version of a header line; both 0 when they cannot be parsed.
struct DrawingVersion {
  int major = 0;
  int minor = 0;
  bool older = false;  // written by an older version: to be converted first
};

// True when the header line (without its line end) starts with "Zandel".
bool IsDrawingHeader(std::string_view header);
// Parses "Zandel ZANDEL PROGRAM Version %d.%d" and decides whether the file
// is of an older version (major <= 2 and minor <= 3, or a header whose
// length differs from that of the current one).
DrawingVersion ParseDrawingVersion(std::string_view header);

// Reads everything after the header line: the "LIBS:" line (handed to
// `load_libraries` when set), the layer section into `layers`, and the
// records, linking them so that `*objects` lists them in file order.  A
// record error or an overlong line stops the reading; the objects before
// it are kept.
// Probe lines ("W NAME": a net or a current the waveform window shows) go
// to `probes` when it is given, and are skipped otherwise.
DrawingReadResult ReadDrawingBody(LineReader& lines, DrawGenericStruct** objects,
                                  LayerTableStruct* layers, const LibraryListHook& load_libraries,
                                  std::vector<std::string>* probes = nullptr);

// The output programs' read of an open file: header (its first 6
// characters only; no version check), then ReadDrawingBody.  `*layers`
// should be a fresh table.
DrawingReadResult ReadDrawing(std::FILE* file, DrawGenericStruct** objects, LayerTableStruct* layers,
                              const LibraryListHook& load_libraries);

// Runs the converter for older drawing files on `file_name` and waits for
// it: the program "conv" found along PATH, the file name its one argument
// (no shell).  False when it could not be run or did not end with status 0.
bool RunDrawingConverter(const std::string& file_name);

// Appends the records of one object, formatted as the file stores them.
void AppendDrawingRecord(std::string& out, const DrawGenericStruct& object);

// Writes a whole drawing: header, "LIBS:" with `library_names` joined by
// ",", the layer section and every object in list order.  False when a
// write failed.
bool WriteDrawing(std::FILE* file, const DrawGenericStruct* objects, const LayerTableStruct& layers,
                  const std::vector<std::string>& library_names, const std::vector<std::string>& probes = {});

// A name as the lib item record stores it: "_NONAME_" when absent, blanks
// and control characters as "~".
std::string EncodeLibItemName(const std::string& name);
// The reverse: "_NONAME_" gives an empty (absent) name, "~" a blank.
std::string DecodeLibItemName(std::string_view word);

// The editor's side of reading and saving.  The queries and messages come
// from the toolkit; the editor hands them in so that the file side works
// (and is tested) on its own.
struct DrawingFileQueries {
  // A list selection with a title; false when the user cancels.
  std::function<bool(const std::string& title, const std::vector<std::string>& items, std::string* chosen)>
      choose;
  // A yes/no question; true for yes.
  std::function<bool(const std::string& question)> yes_no;
  // A string query with an initial text and a length limit; false on cancel.
  std::function<bool(const std::string& prompt, const std::string& initial, int max_length, std::string* answer)>
      ask_string;
  // A message the user acknowledges ("Continue").
  std::function<void(const std::string& message)> inform;
  // The status message shown while an operation runs, and its removal.
  std::function<void(const std::string& message)> status_show;
  std::function<void()> status_remove;
};

// What the editor's read needs besides the queries.
struct DrawingReadHooks {
  LibraryListHook load_libraries;  // loads the libraries of a "LIBS:" list
  // Converts an older file in place; RunDrawingConverter when not set.
  std::function<bool(const std::string& file_name)> convert;
};

// Names in the current directory matching "*.ZDL" without regard to case,
// in ascending character order.
std::vector<std::string> ListDrawingFiles();

// The editor's read into a fresh drawing record: offers the drawing files
// when `file_name` is empty, hands older files to the converter, reports
// every problem through `queries.inform`.  True when the drawing was read
// (also after a record error: the objects before it are kept).
bool ReadDrawingFile(DrawingWindowStruct& drawing, const DrawingFileQueries& queries,
                     const DrawingReadHooks& hooks);

enum class SaveMode {
  kOwnName = 0,   // under the record's own name, after "Save as ...?"
  kChooseFile = 1,  // over a file chosen from the list of drawing files
  kNewName = 2,   // under a name the user types; also used when file_name is empty
};

// Saves the drawing.  The file is written whole or not at all (see
// AtomicFile), so a failed save never leaves a half-written drawing; in
// modes 0 and 1 the previous contents are kept as NAME.bak.  In mode 0 a
// file that another program changed since the drawing was read or saved is
// asked about first ("File changed on disk since it was read, overwrite?").
// `library_names` are the loaded libraries, in the order of the
// loaded-library list.
bool SaveDrawingFile(SaveMode mode, DrawingWindowStruct& drawing, const DrawingFileQueries& queries,
                     const std::vector<std::string>& library_names);

// The backup name of a target: its extension cut and ".bak" appended.
std::string BackupFileName(const std::string& target);
