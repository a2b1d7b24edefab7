// Reading text files line by line, and the fields of a line the way the
// file formats define them ("%d" and "%s" fields separated by white space).
#pragma once

#include <algorithm>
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
  // The first NUL byte of the bytes read from `from` on; size_ for none.
  size_t FindNul(size_t from) const;

  static constexpr size_t kNoNul = static_cast<size_t>(-1);

  std::FILE* file_;
  std::string buffer_;  // storage; the bytes read are its first size_
  size_t size_ = 0;
  size_t start_ = 0;  // first unread byte of buffer_
  size_t last_start_ = 0;  // where the line last returned began in buffer_
  // The first NUL byte of buffer_ from start_ on (size_: none in the
  // bytes read so far): looked for once per stretch of the file instead
  // of once per line.
  size_t nul_ = 0;
  size_t last_nul_ = kNoNul;  // the NUL that cut the line last returned, if any
  bool at_end_ = false;
  bool too_long_ = false;
  int line_number_ = 0;
};

// True for the characters scanf treats as white space: the blank and
// "\t" "\n" "\v" "\f" "\r", which are the codes 9 to 13.
inline bool IsScanSpace(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u == ' ' || static_cast<unsigned char>(u - '\t') <= '\r' - '\t';
}

// Scans the fields of one line as scanf's "%d" and "%s" did: each skips
// leading white space; a number is an optional sign and decimal digits.
// Inline: the readers call these for every field of large files.
class FieldScanner {
 public:
  explicit FieldScanner(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  // A decimal integer; values beyond the int range are clamped to it.
  bool Int(int* value) {
    SkipSpace();
    const char* p = p_;
    bool negative = false;
    if (p < end_ && (*p == '-' || *p == '+')) {
      negative = *p == '-';
      ++p;
    }
    const char* digits_start = p;
    // Held at kIntMax + 1 once past it: every larger magnitude clamps alike.
    long long v = 0;
    while (p < end_) {
      const unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
      if (digit > 9) break;
      v = std::min(v * 10 + digit, kIntMax + 1);
      ++p;
    }
    if (p == digits_start) return false;
    if (negative) v = -v;
    else if (v > kIntMax) v = kIntMax;
    *value = static_cast<int>(v);
    p_ = p;
    return true;
  }

  // A run of non-blank characters.
  bool Word(std::string_view* word) {
    SkipSpace();
    const char* p = p_;
    while (p < end_ && !IsScanSpace(*p)) ++p;
    if (p == p_) return false;
    *word = std::string_view(p_, static_cast<size_t>(p - p_));
    p_ = p;
    return true;
  }

  // What is left of the line.
  std::string_view Rest() const { return std::string_view(p_, static_cast<size_t>(end_ - p_)); }

 private:
  static constexpr long long kIntMax = 2147483647;

  void SkipSpace() {
    while (p_ < end_ && IsScanSpace(*p_)) ++p_;
  }

  const char* p_;    // the next character to scan
  const char* end_;  // just past the text
};
