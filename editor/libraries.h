// How the editor loads part libraries: every problem is a "Continue"
// message and the editor goes on with what it has.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "schematic/library.h"

// The library loader's hooks as the editor uses them.
LibraryHooks EditorLibraryHooks();

// Loads the comma-separated libraries of `names` into the editor's list,
// each one's path shown as the status message while it is read.
void EditorLoadLibraries(std::string_view names);

// The names of the editor's loaded libraries in list order (newest first):
// the "LIBS:" line of a save, and the lists that choose a loaded library.
std::vector<std::string> EditorLibraryNames();
