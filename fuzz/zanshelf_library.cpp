// Fuzzes the library manager's reading of library text: the line scan and
// the finding of part definitions.  The first line of the input is the part
// name looked for, the rest is the library.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "zanshelf/library_text.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t newline = input.find('\n');
  std::string_view name = newline == std::string_view::npos ? input : input.substr(0, newline);
  std::string_view library = newline == std::string_view::npos ? "" : input.substr(newline + 1);

  std::vector<LibraryLine> lines = SplitLibraryLines(library);
  // The lines put back together are the library, byte for byte.
  Check(JoinLines(lines, 0, lines.size()) == library);
  for (const LibraryLine& line : lines) {
    Check(line.fields.word_count >= 0 && line.fields.word_count <= 3);
    Check(line.fields.number_count >= 0 && line.fields.number_count <= 5);
    Check(line.fields.number_count == 0 || line.fields.word_count == 3);
  }
  // Definitions are in order, do not overlap, and start at a DEF line of the name.
  std::size_t previous_end = 0;
  for (const PartDefinition& def : FindDefinitions(lines, name)) {
    Check(def.first_line >= previous_end && def.first_line < def.end_line);
    Check(def.end_line <= lines.size());
    Check(IsDefLineOf(lines[def.first_line].fields, name));
    Check(!def.has_enddef || IsEndDefLine(lines[def.end_line - 1].fields));
    // A definition ends at its first ENDDEF; one without stops just before
    // the next DEF line or at the end, never taking a part that follows.
    for (std::size_t i = def.first_line + 1; i + 1 < def.end_line; ++i)
      Check(!IsEndDefLine(lines[i].fields) && !IsDefLine(lines[i].fields));
    if (!def.has_enddef)
      Check(def.end_line == lines.size() || IsDefLine(lines[def.end_line].fields));
    previous_end = def.end_line;
  }
  return 0;
}
