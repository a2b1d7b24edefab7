// The editor's frame: the start-up in its fixed order, the root window and
// its first-time painter, and the main loop.
#pragma once

// Text of "-z" on standard error: the usage line and the two-line banner.
constexpr const char* kZandelUsage = "Usage: Zandel [-z] *[ZandelFile.ZDL]\n";
constexpr const char* kZandelBanner =
    "Zandel schematic capture editor, version 2.4\n"
    "Built " __DATE__ "\n";

// The program: start-up, then the main loop, which never returns.
[[noreturn]] void ZandelMain(int argc, char** argv);

// Redraw routine of the root window: the name and credits, once.
void RootPainter(int id);

// Waits for events forever; the third event repeats the last bound command.
[[noreturn]] void EditorMainLoop();
