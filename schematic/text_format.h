// Fast printf-style padding for the file writers: "%4d" and "%-4d", "%8s"
// and "%-10s".  The writers build their text with these instead of
// snprintf, which dominates the time of a large save.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

enum PadSide {
  kPadLeft,   // blanks before the text: right-aligned, as "%4d"
  kPadRight,  // blanks after the text: left-aligned, as "%-4d"
};

// Most characters a number takes ("-9223372036854775808").
constexpr size_t kMaxNumberLength = 20;

// Writes formatted text into memory the caller has made room for: a
// number takes at most max(width, kMaxNumberLength) characters, a text at
// most max(width, its length).
struct TextCursor {
  char* p;

  void Char(char c) { *p++ = c; }
  void Text(std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    p += text.size();
  }
  void Blanks(size_t n) {
    std::memset(p, ' ', n);
    p += n;
  }
  // `text` padded with blanks to at least `width`.
  void Padded(std::string_view text, int width, PadSide side) {
    size_t pad = width > 0 && text.size() < static_cast<size_t>(width) ? width - text.size() : 0;
    if (side == kPadLeft) Blanks(pad);
    Text(text);
    if (side == kPadRight) Blanks(pad);
  }
  // `value` in decimal, padded with blanks to at least `width`.
  void Padded(long value, int width, PadSide side);
  // `value` in decimal ("%d").
  void Int(long value) { Padded(value, 0, kPadRight); }
};

// The same, appended to a string.
void AppendPadded(std::string& out, long value, int width, PadSide side);
void AppendPadded(std::string& out, std::string_view text, int width, PadSide side);
