// Directory listings and changes of directory for the File and Libs menus.
#pragma once

#include <string>
#include <vector>

// The names of the ordinary files in `directory` that match `wildcard`
// ('*' and '?', without regard to case), whole, in the order the file
// system delivers them.  Directories, links to directories, devices and
// hidden files (names beginning with '.') are left out; a directory that
// cannot be read gives no names.
std::vector<std::string> DirectoryList(const char* wildcard = "*.*", const char* directory = ".");

// ChangeDirectory's results.
enum ChangeDirectoryResult : int {
  kChangeDirectoryDone = 0,        // *path holds the full new directory
  kChangeDirectoryFailed = 1,      // the directory could not be entered
  kChangeDirectoryNoDrive = 2,     // the path begins with a drive letter ("Q:")
  kChangeDirectoryUnreadable = 3,  // the new directory could not be read; the old one is back
};

// Makes `*path` the current directory and replaces it with the full name of
// the directory reached.  Nothing changes unless the result is done.
int ChangeDirectory(std::string* path);

// The full name of the current directory, or "" when it cannot be read.
std::string CurrentDirectory();

// The error beep of a failed directory change: 1400 Hz, then 400 Hz.
void ErrorBeep();
