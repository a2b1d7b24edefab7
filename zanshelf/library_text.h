// The library as Zanshelf sees it: a sequence of text lines, and part
// definitions that run from a DEF line to the next ENDDEF line.  Nothing else
// of the library format is interpreted here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Words and integers of one line, split the way the scan format
// "%s %s %s %d %d %d %d %d" splits it: up to three words, then up to five
// integers; the scan stops at the first field that is not there.
struct LineFields {
  int word_count = 0;        // words found, 0 to 3 (0: a blank line)
  std::string words[3];      // unused words stay empty
  int number_count = 0;      // integers found after the third word, 0 to 5
  int numbers[5] = {};       // unused integers stay 0
};

// Field positions of a DEF line: DEF name prefix pins offset shownum units [per-unit].
inline constexpr int kDefNameWord = 1;
inline constexpr int kDefPinCountNumber = 0;
inline constexpr int kDefUnitCountNumber = 3;

// One line of a library: its bytes as stored, line end ("\n" or "\r\n")
// included when the line has one, and its scanned fields.
struct LibraryLine {
  std::string_view text;
  LineFields fields;
};

// Lines [first_line, end_line) of one part definition.
struct PartDefinition {
  std::size_t first_line = 0;   // the DEF line
  std::size_t end_line = 0;     // one past the last line taken
  bool has_enddef = false;      // false: no ENDDEF came before the next DEF or the end
};

// Splits `line` (its line end may be included) into words and integers.
LineFields ScanLine(std::string_view line);

// Splits library text into lines; the views point into `content`.
std::vector<LibraryLine> SplitLibraryLines(std::string_view content);

// True when the first word is exactly "DEF" (case matters).
bool IsDefLine(const LineFields& fields);

// True when the first word is exactly "ENDDEF".
bool IsEndDefLine(const LineFields& fields);

// True when `fields` is the DEF line of the part `name`.
bool IsDefLineOf(const LineFields& fields, std::string_view name);

// The part name of a DEF line (empty when the line has no second word).
const std::string& DefPartName(const LineFields& fields);

// The definition whose DEF line is lines[first_line]: up to and including the
// next ENDDEF line.  A definition without an ENDDEF ends before the next DEF
// line, or at the end of the library, so that it never swallows the parts
// that follow it.
PartDefinition DefinitionAt(const std::vector<LibraryLine>& lines, std::size_t first_line);

// Every definition of the part `name`, in library order.
std::vector<PartDefinition> FindDefinitions(const std::vector<LibraryLine>& lines,
                                            std::string_view name);

// The bytes of lines [first, end) as stored.
std::string JoinLines(const std::vector<LibraryLine>& lines, std::size_t first, std::size_t end);
