// Reading text files line by line, and the fields of a line the way the
// file formats define them ("%d" and "%s" fields separated by white space).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// The longest line a reader takes (without its line end).  Every file
// format has lines far shorter; a longer one is a damaged or hostile file
// (a device that never sends a line end) and is refused, so that reading
// it cannot take up all memory.
constexpr size_t kLineLengthMax = 1024 * 1024;

// Hands out whole lines of an open file, up to kLineLengthMax characters,
// without their line end.  A "\r" before the "\n" (files written on DOS) is
// dropped, and a NUL byte ends the line's text as it ended C strings.
// Counts lines from 1.
class LineReader {
 public:
  explicit LineReader(std::FILE* file) : file_(file) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line, valid until the following call.  False at the end of
  // the file (or on a read error); the count is not advanced then.  False
  // also for a line longer than kLineLengthMax: too_long() then tells, and
  // line_number() is that line's number.  Nothing is read after it.
  bool Next(std::string_view* line);

  // Makes the next call of Next hand out the line last returned again,
  // with its number.  Once only, and only right after a Next that returned
  // true.
  void Unread();

  // Number of the line last returned (0 before the first).
  int line_number() const { return line_number_; }

  // True once a line longer than kLineLengthMax was met.
  bool too_long() const { return too_long_; }

 private:
  bool Fill();

  std::FILE* file_;
  std::string buffer_;
  size_t start_ = 0;  // first unread byte of buffer_
  size_t last_start_ = 0;  // where the line last returned began in buffer_
  bool at_end_ = false;
  bool too_long_ = false;
  int line_number_ = 0;
};

// True for the characters scanf treats as white space.
inline bool IsScanSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Scans the fields of one line as scanf's "%d" and "%s" did: each skips
// leading white space; a number is an optional sign and decimal digits.
// Inline: the readers call these for every field of large files.
class FieldScanner {
 public:
  explicit FieldScanner(std::string_view text) : text_(text) {}

  // A decimal integer; values beyond the int range are clamped to it.
  bool Int(int* value) {
    SkipSpace();
    size_t p = pos_;
    bool negative = false;
    if (p < text_.size() && (text_[p] == '-' || text_[p] == '+')) {
      negative = text_[p] == '-';
      ++p;
    }
    size_t digits_start = p;
    long long v = 0;
    while (p < text_.size() && text_[p] >= '0' && text_[p] <= '9') {
      if (v <= kIntMax) v = v * 10 + (text_[p] - '0');
      ++p;
    }
    if (p == digits_start) return false;
    if (negative) v = -v;
    if (v > kIntMax) v = kIntMax;
    if (v < -kIntMax - 1) v = -kIntMax - 1;
    *value = static_cast<int>(v);
    pos_ = p;
    return true;
  }

  // A run of non-blank characters.
  bool Word(std::string_view* word) {
    SkipSpace();
    size_t p = pos_;
    while (p < text_.size() && !IsScanSpace(text_[p])) ++p;
    if (p == pos_) return false;
    *word = text_.substr(pos_, p - pos_);
    pos_ = p;
    return true;
  }

  // What is left of the line.
  std::string_view Rest() const { return text_.substr(pos_); }

 private:
  static constexpr long long kIntMax = 2147483647;

  void SkipSpace() {
    while (pos_ < text_.size() && IsScanSpace(text_[pos_])) ++pos_;
  }

  std::string_view text_;
  size_t pos_ = 0;
};
