// How the editor loads part libraries: every problem is a "Continue"
// message and the editor goes on with what it has.  Only the libraries of
// the configuration, loaded at start-up, end the program when one is on no
// search path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "schematic/drawing.h"
#include "schematic/library.h"

// The message shown for a library that is on no search path while ZDLLIB
// is unset.
std::string LibraryNotFoundMessage(const std::string& name);

// The library loader's hooks as the editor's commands use them: a library
// on no search path is reported and left out.
LibraryHooks EditorLibraryHooks();

// Loads the comma-separated libraries of `names` into the editor's list,
// each one's path shown as the status message while it is read.  Returns
// the names of the list that are not loaded afterwards (on no search path,
// unreadable, or without parts).
std::vector<std::string> EditorLoadLibraries(std::string_view names);

// Loads the configuration's libraries at start-up: as EditorLoadLibraries,
// except that a library on no search path ends the program with status 1.
void EditorLoadStartupLibraries(std::string_view names);

// Remembers the parts of a library about to be freed, so that a drawing
// whose parts came from it still names it when it is saved.
void EditorRememberFreedLibrary(const LibraryStruct& library);

// The names of the editor's loaded libraries in list order (newest first):
// the lists that choose a loaded library.
std::vector<std::string> EditorLibraryNames();

// The "LIBS:" line of a save of `drawing`: the libraries that its parts
// still need but that are not loaded (those its parts are bound to, freed
// ones whose parts it uses, and those of its own line that could not be
// loaded while any part of it is missing), then the loaded libraries its
// parts come from, in list order.  Other loaded libraries are not named.
std::vector<std::string> EditorDrawingLibraryNames(const DrawingWindowStruct& drawing);
