// The actions of the library manager, one per command-line switch.
#pragma once

#include <string>

// Exit statuses of the program (the shell sees -1, -2, -3 as 255, 254, 253).
enum ShelfStatus : int {
  kShelfDone = 0,          // action completed, or an overwrite declined
  kShelfUsage = -1,        // usage error
  kShelfCannotOpen = -2,   // a file cannot be opened, read or written
  kShelfPartExists = -3,   // the part to add is already in the library
};

// What one run works on: the library name L (without ".lib") and the second
// name N of the switches that take two (a part, a list or a map name).
struct ShelfRequest {
  std::string library;
  std::string name;
};

// The library file name, "L.lib", as messages show it.
std::string LibraryFileName(const ShelfRequest& request);

// Runs one action; running out of memory ends it with "Not enough memory to
// work on L.lib" and kShelfCannotOpen instead of an abort.
ShelfStatus RunShelfAction(ShelfStatus (*action)(const ShelfRequest&), const ShelfRequest& request);

// -a: appends the part file N.bit to the library, unless the part is there.
ShelfStatus AddPart(const ShelfRequest& request);

// -c: writes an empty library, asking before it replaces an existing one.
ShelfStatus CreateLibrary(const ShelfRequest& request);

// -d: removes every definition of part N, appending each to N.del.
ShelfStatus DeletePart(const ShelfRequest& request);

// -e: copies each definition of part N to N.bit (the last one stays).
ShelfStatus ExtractPart(const ShelfRequest& request);

// -l: writes the library's part names to N.lst.
ShelfStatus ListParts(const ShelfRequest& request);

// -m: appends a first-guess component-to-part map to N.map.
ShelfStatus MapParts(const ShelfRequest& request);

// -s: shows the library's part names on standard output, four to a line.
ShelfStatus ShowParts(const ShelfRequest& request);
