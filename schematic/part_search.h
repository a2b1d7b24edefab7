// Finding parts by a pattern among all loaded libraries, and the parts'
// descriptions from the maps that zanimport writes beside its libraries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "schematic/library.h"

// One part that matched.
struct PartMatchStruct {
  const LibraryEntryStruct* entry;
  const LibraryStruct* library;
};

// Whether a typed part name is a pattern: it holds "*" or "?".
bool IsPartPattern(std::string_view text);

// The parts of every loaded library whose names match `pattern` ("*" any
// run, "?" one character) without regard to case, narrowest first: shorter
// names before longer, then in name order, then in library order (newest
// first).  A text without "*" or "?" is looked for anywhere in the names.
std::vector<PartMatchStruct> FindMatchingParts(const LibraryList& libraries, std::string_view pattern);

// Part descriptions of one library, by part name, read from its map
// ("NAME.map" found as the library is); empty when it has none.
class PartDescriptions {
 public:
  // The description of `part` of `library`, or "".
  const std::string& Find(const std::string& library, const std::string& part);

 private:
  struct Library {
    std::string name;
    std::vector<std::pair<std::string, std::string>> parts;  // sorted by part name
  };
  std::vector<Library> read_;
};

// Reads the part descriptions of a map: each line not starting with "#" has
// tab-separated columns, the second the part names (blank-separated) or a
// refusal, the fourth the description.  Sorted by part name.
std::vector<std::pair<std::string, std::string>> ReadMapDescriptions(std::FILE* in);

// The line a list of matches shows for one part: its name, its library and
// as much of `description` as fits in `width` characters.
std::string PartMatchLine(const PartMatchStruct& match, const std::string& description, size_t width);
