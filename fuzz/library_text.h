// The fixed part library of a fuzz target, read once from a text of the
// library format: the target's drawings use its parts.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "schematic/library.h"

// Reads the `size` bytes of `text` as the library `name` and links it into
// `libraries`.  A fault in reading it is the target's own: it aborts.
inline void LinkLibraryText(LibraryList& libraries, const char* text, size_t size, const char* name) {
  std::FILE* file = ::fmemopen(const_cast<char*>(text), size, "r");
  if (!file) std::abort();
  LibraryReadResult result = ReadLibraryFile(file, [](const std::string&) { std::abort(); });
  std::fclose(file);
  auto* library = new LibraryStruct;
  library->name = name;
  library->index = std::move(result.tree);
  LinkLibrary(libraries, library);
}
