// The title of the program's own window (the SDL window's title bar): the
// active drawing's file name, marked while it has changes not saved.
#pragma once

#include <string>

struct DrawingWindowStruct;

// "Zandel" with no active drawing; else "NAME - Zandel", NAME the file's
// name without its directory ("(no name)" before the drawing has one),
// preceded by "*" while the drawing is modified.
std::string EditorWindowTitle(const DrawingWindowStruct* current);

// Gives the window the title of the active drawing when it changed.
void EditorWindowTitleRefresh();
