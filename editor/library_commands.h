// The Libs menu: loading, freeing and browsing part libraries, and the
// library directory.  Each command runs inside the library directory (the
// menu's frame switches there and back).
#pragma once

#include <string>
#include <vector>

#include "editor/menus.h"
#include "schematic/library.h"

// The messages, questions and list titles of these commands.
constexpr const char* kNoLibrariesFound = "No libraries found";
constexpr const char* kNoLibrariesLoaded = "No libraries are loaded";
constexpr const char* kLibraryIsEmpty = "Library is empty!";
constexpr const char* kFailedToOpenLibrary = "Failed to open library";
constexpr const char* kOverwriteLibraryQuestion = "Library by that name exists, overwrite?";
constexpr const char* kLibrariesToLoadPrompt = "New library(ies) to load:";
constexpr const char* kLibraryDirectoryPromptFormat = "New lib dir (%s):";
constexpr const char* kLoadLibTitle = "Load Lib";
constexpr const char* kFreeLibTitle = "Free Lib";
constexpr const char* kViewLibsTitle = "View Libs";
constexpr const char* kViewLibTitle = "ViewLib";
// How Load Lib shows a library of the converted KiCad set.
constexpr const char* kConvertedLibraryLabel = "kicad/";

// Longest answer of "New library(ies) to load:" and "New lib dir (%s):".
constexpr int kLibraryAnswerMax = 254;

CommandResult LoadLibrary();
CommandResult LoadLibByName();
CommandResult FreeLibrary();
CommandResult ViewLibrary();
CommandResult DirLibrary();
CommandResult ChDirLibrary();

// The names of a library's parts in name order, at most its part count.
std::vector<std::string> LibraryPartNames(const LibraryStruct& library);
