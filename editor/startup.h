// The editor's frame: the start-up in its fixed order, the root window and
// its first-time painter, and the main loop.
#pragma once

#include <string>

// Text of "-z" on standard error: the usage line and the two-line banner.
constexpr const char* kZandelUsage = "Usage: Zandel [-z] *[ZandelFile.ZDL]\n";
constexpr const char* kZandelBanner =
    "Zandel schematic capture editor, version 2.4\n"
    "Built " __DATE__ "\n";

// The program: start-up, then the main loop, which never returns.
[[noreturn]] void ZandelMain(int argc, char** argv);

// NewFileByName: the file a command-line argument names when no file of
// that name exists yet (a bare name gets ".ZDL", and stands for that file
// when it exists); empty when the argument names a file, or a place where
// no file can be made (a directory that does not exist).
std::string NewDrawingName(const std::string& argument);

// Redraw routine of the root window: the name and credits, once.
void RootPainter(int id);

// Waits for events forever; the third event repeats the last bound command.
[[noreturn]] void EditorMainLoop();
