// Fuzzes the library manager's reading of library text: the line scan and
// the finding of part definitions.  The first line of the input is the part
// name looked for, the rest is the library.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "zanshelf/library_text.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The fields of the line that starts at `pos`.
LineFields FieldsAt(std::string_view library, std::size_t pos) {
  std::string_view line;
  Check(NextLine(library, pos, line));
  return ScanLine(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t newline = input.find('\n');
  std::string_view name = newline == std::string_view::npos ? input : input.substr(0, newline);
  std::string_view library = newline == std::string_view::npos ? "" : input.substr(newline + 1);

  // The lines put back together are the library, byte for byte; each is one
  // line, ending in its line end unless it is the last.
  std::string joined;
  std::size_t pos = 0;
  std::string_view line;
  std::vector<std::size_t> line_starts;
  for (std::size_t start = pos; NextLine(library, pos, line); start = pos) {
    line_starts.push_back(start);
    Check(!line.empty() && line.find('\n') >= line.size() - 1);
    Check(line.back() == '\n' || pos == library.size());
    joined += line;
    LineFields fields = ScanLine(line);
    Check(fields.word_count >= 0 && fields.word_count <= 3);
    Check(fields.number_count >= 0 && fields.number_count <= 5);
    Check(fields.number_count == 0 || fields.word_count == 3);
  }
  Check(joined == library);
  line_starts.push_back(library.size());
  auto is_line_start = [&](std::size_t offset) {
    return std::binary_search(line_starts.begin(), line_starts.end(), offset);
  };

  // Definitions are whole lines in order, do not overlap, and start at a DEF
  // line of the name.  A definition ends at its first ENDDEF; one without
  // stops just before the next DEF line or at the end, never taking a part
  // that follows.
  std::size_t previous_end = 0;
  for (const PartDefinition& def : FindDefinitions(library, name)) {
    Check(def.begin >= previous_end && def.begin < def.end && def.end <= library.size());
    Check(is_line_start(def.begin) && is_line_start(def.end));
    Check(IsDefLineOf(FieldsAt(library, def.begin), name));
    std::size_t inner = def.begin;
    std::string_view def_line;
    NextLine(library, inner, def_line);
    if (inner == def.end) Check(!def.has_enddef);
    std::string_view last;
    for (std::size_t at = inner; at < def.end && NextLine(library, at, last);) {
      LineFields fields = ScanLine(last);
      if (at < def.end) Check(!IsEndDefLine(fields) && !IsDefLine(fields));
      if (at == def.end) Check(def.has_enddef == IsEndDefLine(fields));
    }
    if (!def.has_enddef)
      Check(def.end == library.size() || IsDefLine(FieldsAt(library, def.end)));
    previous_end = def.end;
  }
  return 0;
}
