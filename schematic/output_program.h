// What the two output programs (the PostScript converter and the printer
// program) share around their drawing: the exit and fatal paths, the
// drawing file opened as named on the command line, the allocation failure
// and the libraries whose faults end the run.  Each program adds only what
// it must close before it ends (the open page, the canvas).
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

#include "schematic/atomic_file.h"
#include "schematic/drawing.h"
#include "schematic/drawing_file.h"
#include "schematic/layers.h"
#include "schematic/library.h"

// Exit status after every fatal message.
constexpr int kOutputFatalExit = 70;
// Exit status after -z; the shell sees 255.
constexpr int kOutputUsageExit = -1;
// Exit status when a library is in no search directory.
constexpr int kOutputNotFoundExit = 1;
// A name with ".ZDL" appended is built in a buffer of 82 characters with its
// terminator, so only names of up to 77 characters are retried.
constexpr size_t kOutputRetryNameMax = 77;

// Makes every fatal path end with `status` instead of kOutputFatalExit.
void OutputSetFatalStatus(int status);

// Runs on every way out, fatal paths included, before the program ends:
// the program closes what it has open.  It returns false when its output
// did not reach its destination; an ordinary exit then ends instead with
// the fatal message `failure_message`.
void OutputSetExitHook(std::function<bool()> close, std::string failure_message);

// The common exit path: the exit hook, then `status`.
[[noreturn]] void OutputExit(int status);

// The fatal path: the exit hook, "ZANDEL: MESSAGE\n" on standard error,
// status 70.
[[noreturn]] void OutputFatal(const std::string& message);

// -z: the usage text and the banner in one write to standard error, status -1.
[[noreturn]] void OutputUsageAndBanner(const char* usage, const char* banner);

// The usage text plainly on standard error, then the fatal path with
// `message`.
[[noreturn]] void OutputUsageFatal(const char* usage, const std::string& message);

// Takes the drawing's name among a program's arguments: one that is not an
// option, or any after "--", names it; a second name ends with the usage
// and "Only one ZDL file at a time.".  True when `arg` was taken here (a
// name or the "--"); false for an option the program reads itself.
bool OutputTakeDrawingArgument(const std::string& arg, const char* usage, bool* options_ended, std::string* drawing);

// Opens the drawing for reading as typed, else with ".ZDL" appended (found
// without regard to case); `*opened` (when given) receives the path opened.
// Only regular files are opened.  When neither opens: the usage text
// plainly, then the fatal message "Failed to open ZDL file"; or, when a
// name is there but no regular file, the fatal message "\"NAME\" is not a
// regular file" alone.
std::FILE* OutputOpenDrawing(const std::string& name, const char* usage, std::string* opened = nullptr);

// The product (`what`: "the net list", "the picture") goes to another file:
// when `output` names the drawing `drawing` (however it is spelled: another
// path, a link), closes `file` (when given) and ends through the fatal path
// with "\"OUTPUT\" is the drawing itself; WHAT goes to another file".
void OutputRefuseDrawingAsProduct(const std::string& drawing, const std::string& output, std::FILE* file,
                                  const char* what);

// Opens `path`, the file named for the program's product, through `output`
// (a FIFO is waited on, as a shell's redirection waits); when it cannot be
// opened, closes `drawing` and ends with "Failed to open file PATH".  From
// then on every fatal path discards what was written, so the product is
// written whole or not at all.
void OutputOpenProduct(AtomicFile& output, const std::string& path, std::FILE* drawing);

// Reads the open drawing `file` (opened from `path`) as the output programs
// do: the libraries named in `library_list` (the configuration's) first,
// then the drawing and the libraries of its "LIBS:" line, each looked for
// also beside the drawing.  A layer section without its end line is
// reported as a warning on standard error; any other fault of the file is
// fatal.  Closes `file`.  `drawing_libraries`, when given, receives the
// text of the drawing's "LIBS:" line after "LIBS:".  The libraries are
// loaded with `library_hooks` when given, else with OutputLibraryHooks().
// `read_result`, when given, receives what the read came to.
void OutputReadDrawing(std::FILE* file, const std::string& path, const std::string& library_list,
                       DrawGenericStruct** objects, LayerTableStruct* layers, LibraryList& libraries,
                       std::string* drawing_libraries = nullptr, const LibraryHooks* library_hooks = nullptr,
                       DrawingReadResult* read_result = nullptr);

// Sets the process up as every output program starts: descriptors 0, 1
// and 2 open, a failed allocation handled, and a write beyond the file size
// limit failing as a write (reported, status 70) instead of killing the
// program with its output cut short.
void OutputStart();

// Library loading for the output programs: every report is fatal; a library
// found nowhere ends the run with status 1.  Names are taken in lower case.
LibraryHooks OutputLibraryHooks();

// Makes a failed allocation end the run with "Not enough memory, exit\n".
void OutputInstallMemoryHandler();
