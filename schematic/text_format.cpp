#include "schematic/text_format.h"

namespace {

// Writes the digits of `value` backwards into the end of `buf`; returns the
// start.  Works on the magnitude as unsigned, so the most negative value
// prints too.
char* FormatLong(long value, char* end) {
  unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  char* p = end;
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  return p;
}

}  // namespace

void AppendPadded(std::string& out, std::string_view text, int width, PadSide side) {
  size_t pad = width > 0 && text.size() < static_cast<size_t>(width) ? width - text.size() : 0;
  if (side == kPadLeft) out.append(pad, ' ');
  out.append(text);
  if (side == kPadRight) out.append(pad, ' ');
}

void AppendPadded(std::string& out, long value, int width, PadSide side) {
  char buf[24];
  char* start = FormatLong(value, buf + sizeof buf);
  AppendPadded(out, std::string_view(start, buf + sizeof buf - start), width, side);
}

void AppendInt(std::string& out, long value) {
  char buf[24];
  char* start = FormatLong(value, buf + sizeof buf);
  out.append(start, buf + sizeof buf - start);
}
