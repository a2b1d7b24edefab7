/*
 * Scans library text the way the C scan functions would: lines are cut at "\n", each line splits
 * into up to three words then five integers, and the words DEF and ENDDEF mark part definitions.
 * FindDefinitions walks the lines, and for each DEF line of the wanted name DefinitionAt finds
 * where that definition ends; the walk then resumes there.
 */
#include "zanshelf/library_text.h"

#include <climits>

namespace {

// The white space of the C scan functions in the "C" locale.
bool IsScanSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void SkipSpace(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && IsScanSpace(text[pos])) ++pos;
}

// Reads a "%s" field at `pos`; false at the end of the text.
bool ScanWord(std::string_view text, std::size_t& pos, std::string& word) {
  SkipSpace(text, pos);
  std::size_t start = pos;
  while (pos < text.size() && !IsScanSpace(text[pos])) ++pos;
  if (pos == start) return false;
  word.assign(text.substr(start, pos - start));
  return true;
}

// Reads a "%d" field at `pos`: optional sign, then decimal digits.  Values
// beyond the range of int are held at its limits.
bool ScanNumber(std::string_view text, std::size_t& pos, int& value) {
  SkipSpace(text, pos);
  std::size_t p = pos;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  if (p >= text.size() || !IsDigit(text[p])) return false;
  long long magnitude = 0;
  // With a minus sign the limit is one more than INT_MAX, so INT_MIN itself is reachable; longer
  // digit runs stay clamped, so "99999999999" gives INT_MAX.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  for (; p < text.size() && IsDigit(text[p]); ++p) {
    magnitude = magnitude * 10 + (text[p] - '0');
    if (magnitude > limit) magnitude = limit;
  }
  value = static_cast<int>(negative ? -magnitude : magnitude);
  pos = p;
  return true;
}

}  // namespace

LineFields ScanLine(std::string_view line) {
  LineFields fields;
  std::size_t pos = 0;
  for (std::string& word : fields.words) {
    // Numbers are read only once all three words are found; a line with two words has number_count
    // 0.
    if (!ScanWord(line, pos, word)) return fields;
    ++fields.word_count;
  }
  for (int& number : fields.numbers) {
    // A word where a number should be stops the scan as sscanf would: "DEF X U 14 abc" gives 3
    // words and 1 number.
    if (!ScanNumber(line, pos, number)) return fields;
    ++fields.number_count;
  }
  return fields;
}

bool NextLine(std::string_view content, std::size_t& pos, std::string_view& line) {
  if (pos >= content.size()) return false;
  std::size_t newline = content.find('\n', pos);
  // A last line without "\n" still counts, so "a\nb" yields "a\n" and then "b".
  std::size_t end = newline == std::string_view::npos ? content.size() : newline + 1;
  line = content.substr(pos, end - pos);
  pos = end;
  return true;
}

bool IsDefLine(const LineFields& fields) {
  return fields.word_count > 0 && fields.words[0] == "DEF";
}

bool IsEndDefLine(const LineFields& fields) {
  return fields.word_count > 0 && fields.words[0] == "ENDDEF";
}

bool IsDefLineOf(const LineFields& fields, std::string_view name) {
  return IsDefLine(fields) && fields.word_count > kDefNameWord &&
         fields.words[kDefNameWord] == name;
}

const std::string& DefPartName(const LineFields& fields) {
  return fields.words[kDefNameWord];
}

PartDefinition DefinitionAt(std::string_view content, std::size_t begin) {
  PartDefinition def;
  def.begin = begin;
  std::size_t pos = begin;
  std::string_view line;
  // The DEF line is consumed first, so it is not taken as the start of a following definition.
  NextLine(content, pos, line);  // the DEF line itself
  for (std::size_t line_begin = pos; NextLine(content, pos, line); line_begin = pos) {
    LineFields fields = ScanLine(line);
    if (IsEndDefLine(fields)) {
      def.end = pos;
      def.has_enddef = true;
      return def;
    }
    if (IsDefLine(fields)) {
      // Without an ENDDEF the definition stops before this DEF line, which stays for the caller to
      // read.
      def.end = line_begin;
      return def;
    }
  }
  def.end = content.size();
  return def;
}

std::vector<PartDefinition> FindDefinitions(std::string_view content, std::string_view name) {
  std::vector<PartDefinition> found;
  std::size_t pos = 0;
  std::string_view line;
  for (std::size_t line_begin = pos; NextLine(content, pos, line); line_begin = pos) {
    if (!IsDefLineOf(ScanLine(line), name)) continue;
    found.push_back(DefinitionAt(content, line_begin));
    // The search resumes at the definition's end, so lines inside it are not matched again; end is
    // always past begin, so the loop advances.
    pos = found.back().end;
  }
  return found;
}
