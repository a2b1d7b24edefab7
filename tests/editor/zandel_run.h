// Running the real editor headless from tests: a script of input lines, the
// trace it leaves, its standard error and exit status, and snapshots of the
// screen compared with each other or with golden files.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/png_image.h"

struct ZandelRun {
  int status = -1;           // exit status as the shell sees it (-1 is 255)
  std::string errors;        // standard error
  std::vector<std::string> trace;  // the lines of KELP_TRACE
  // The status messages of the shipped libraries (Zandel.cfg's "Libraries",
  // found beside the binary) while they are read at start-up: kept apart
  // from `trace`, which every test reads as its own session.
  std::vector<std::string> shipped_libraries;
};

struct ZandelSetup {
  std::string script;        // input lines; empty: no KELP_INPUT at all
  bool shipped_files = true; // the build's bin directory is on PATH (Zandel.cfg, Zandel.BND)
  bool headless = true;
  // Changes to the program's environment: "NAME=VALUE" sets, "NAME" unsets.
  std::vector<std::string> environment = {};
  std::string program = {};  // the editor binary; empty: zandel
  // Runs in the child just before the editor starts (limits, a user).
  std::function<void()> prepare = {};
};

// Runs the editor with `args` in the current directory.
ZandelRun RunZandel(const std::vector<std::string>& args, const ZandelSetup& setup);
// The same in two steps: started with the input script at `script` (none
// when empty; setup.script is not used), then waited for.
pid_t StartZandel(const std::vector<std::string>& args, const ZandelSetup& setup, const std::string& script);
ZandelRun FinishZandel(pid_t pid);

// A copy of the program in a directory of its own ("lone" in the current
// directory), and the build's directory off PATH: none of the shipped files
// (configuration, bindings, help, libraries) is found beside it or on PATH.
ZandelSetup LoneZandel(const std::string& script);

// The directory of the shipped example drawings and libraries.
std::string ExamplesDir();
// Copies the example drawing and its libraries into the current directory.
void CopyExamples();

// A snapshot written by a script.
RgbImage LoadSnapshot(const std::string& path);
// True when two images are the same pixel for pixel.
bool SameImage(const RgbImage& a, const RgbImage& b);
// Compares `path` with the golden file `name`; ZANDEL_UPDATE_GOLDEN=1
// writes the golden file instead.  Empty when they match, else why not.
std::string CompareWithGolden(const std::string& path, const std::string& name);
// The RGB value of one pixel.
unsigned PixelAt(const RgbImage& image, int x, int y);

// The status messages of the example drawing's libraries while they are read.
const std::vector<std::string>& ExampleLibraryMessages();

// A text quoted as the trace quotes it: in double quotes, with '"' and
// '\\' escaped.
std::string TraceQuoted(const std::string& text);
// The trace line of a query and its answer.
std::string TraceQuery(const std::string& text, const std::string& answer);

// The trace lines that begin with `prefix`.
std::vector<std::string> TraceLines(const ZandelRun& run, const std::string& prefix);
