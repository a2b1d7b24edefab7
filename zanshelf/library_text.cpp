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
    if (!ScanWord(line, pos, word)) return fields;
    ++fields.word_count;
  }
  for (int& number : fields.numbers) {
    if (!ScanNumber(line, pos, number)) return fields;
    ++fields.number_count;
  }
  return fields;
}

std::vector<LibraryLine> SplitLibraryLines(std::string_view content) {
  std::vector<LibraryLine> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t newline = content.find('\n', start);
    std::size_t end = newline == std::string_view::npos ? content.size() : newline + 1;
    std::string_view text = content.substr(start, end - start);
    lines.push_back({text, ScanLine(text)});
    start = end;
  }
  return lines;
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

PartDefinition DefinitionAt(const std::vector<LibraryLine>& lines, std::size_t first_line) {
  PartDefinition def;
  def.first_line = first_line;
  std::size_t i = first_line + 1;
  for (; i < lines.size(); ++i) {
    if (IsEndDefLine(lines[i].fields)) {
      def.end_line = i + 1;
      def.has_enddef = true;
      return def;
    }
    if (IsDefLine(lines[i].fields)) break;
  }
  def.end_line = i;
  return def;
}

std::vector<PartDefinition> FindDefinitions(const std::vector<LibraryLine>& lines,
                                            std::string_view name) {
  std::vector<PartDefinition> found;
  std::size_t i = 0;
  while (i < lines.size()) {
    if (IsDefLineOf(lines[i].fields, name)) {
      found.push_back(DefinitionAt(lines, i));
      i = found.back().end_line;
    } else {
      ++i;
    }
  }
  return found;
}

std::string JoinLines(const std::vector<LibraryLine>& lines, std::size_t first, std::size_t end) {
  std::string text;
  for (std::size_t i = first; i < end && i < lines.size(); ++i) text += lines[i].text;
  return text;
}
