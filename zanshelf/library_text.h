// The library as Zanshelf sees it: a sequence of text lines, and part
// definitions that run from a DEF line to the next ENDDEF line.  Nothing else
// of the library format is interpreted here.  Lines are scanned one at a
// time and nothing is kept per line, so that a library of any size is
// worked on in little more than the memory of its text.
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

// One part definition: the bytes [begin, end) of the library text, which
// are whole lines.
struct PartDefinition {
  std::size_t begin = 0;        // the first byte of the DEF line
  std::size_t end = 0;          // one past the last byte of the last line taken
  bool has_enddef = false;      // false: no ENDDEF came before the next DEF or the end
};

// Splits `line` (its line end may be included) into words and integers.
LineFields ScanLine(std::string_view line);

// The line of `content` that starts at `pos`, line end ("\n", or "\r\n"
// written on DOS) included when it has one; `pos` moves past it.  False when
// `pos` is at the end.
bool NextLine(std::string_view content, std::size_t& pos, std::string_view& line);

// True when the first word is exactly "DEF" (case matters).
bool IsDefLine(const LineFields& fields);

// True when the first word is exactly "ENDDEF".
bool IsEndDefLine(const LineFields& fields);

// True when `fields` is the DEF line of the part `name`.
bool IsDefLineOf(const LineFields& fields, std::string_view name);

// The part name of a DEF line (empty when the line has no second word).
const std::string& DefPartName(const LineFields& fields);

// The definition whose DEF line starts at `begin`: up to and including the
// next ENDDEF line.  A definition without an ENDDEF ends before the next DEF
// line, or at the end of the library, so that it never swallows the parts
// that follow it.
PartDefinition DefinitionAt(std::string_view content, std::size_t begin);

// Every definition of the part `name`, in library order.
std::vector<PartDefinition> FindDefinitions(std::string_view content, std::string_view name);
