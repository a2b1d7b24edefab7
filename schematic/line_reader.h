// Reading text files line by line, and the fields of a line the way the
// file formats define them ("%d" and "%s" fields separated by white space).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Hands out whole lines of an open file, however long, without their line
// end.  A "\r" before the "\n" (files written on DOS) is dropped, and a NUL
// byte ends the line's text as it ended C strings.  Counts lines from 1.
class LineReader {
 public:
  explicit LineReader(std::FILE* file) : file_(file) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line, valid until the following call.  False at the end of
  // the file (or on a read error); the count is not advanced then.
  bool Next(std::string_view* line);

  // Number of the line last returned (0 before the first).
  int line_number() const { return line_number_; }

 private:
  bool Fill();

  std::FILE* file_;
  std::string buffer_;
  size_t start_ = 0;  // first unread byte of buffer_
  bool at_end_ = false;
  int line_number_ = 0;
};

// Scans the fields of one line as scanf's "%d" and "%s" did: each skips
// leading white space; a number is an optional sign and decimal digits.
class FieldScanner {
 public:
  explicit FieldScanner(std::string_view text) : text_(text) {}

  // A decimal integer; values beyond the int range are clamped to it.
  bool Int(int* value);
  // A run of non-blank characters.
  bool Word(std::string_view* word);
  // What is left of the line.
  std::string_view Rest() const { return text_.substr(pos_); }

 private:
  void SkipSpace();

  std::string_view text_;
  size_t pos_ = 0;
};

// True for the characters scanf treats as white space.
inline bool IsScanSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
