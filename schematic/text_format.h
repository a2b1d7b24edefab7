// Fast printf-style padding for the file writers: "%4d" and "%-4d", "%8s"
// and "%-10s", appended to a string.  The writers build their text with
// these instead of snprintf, which dominates the time of a large save.
#pragma once

#include <string>
#include <string_view>

enum PadSide {
  kPadLeft,   // blanks before the text: right-aligned, as "%4d"
  kPadRight,  // blanks after the text: left-aligned, as "%-4d"
};

// Appends `value` in decimal, padded with blanks to at least `width`.
void AppendPadded(std::string& out, long value, int width, PadSide side);

// Appends `text`, padded with blanks to at least `width`.
void AppendPadded(std::string& out, std::string_view text, int width, PadSide side);

// Appends `value` in decimal ("%d").
void AppendInt(std::string& out, long value);
