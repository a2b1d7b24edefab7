// A part library for the drawing core's tests, read from text in memory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "schematic/library.h"
#include "tests/schematic/temp_dir.h"

// Reads the library `text` (a fault in it fails the test) and links it
// into `libraries` under `name`.
inline void LinkLibraryText(LibraryList& libraries, const char* text, const char* name = "test") {
  MemoryFile file(text);
  LibraryReadResult result = ReadLibraryFile(file.get(), [](const std::string& m) { FAIL() << m; });
  auto* library = new LibraryStruct;
  library->name = name;
  library->part_count = result.part_count;
  library->index = std::move(result.tree);
  LinkLibrary(libraries, library);
}
