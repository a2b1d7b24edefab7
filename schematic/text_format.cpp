#include "schematic/text_format.h"

void TextCursor::Padded(long value, int width, PadSide side) {
  // Digits backwards into a scratch buffer; the magnitude as unsigned, so
  // the most negative value prints too.
  char buf[kMaxNumberLength + 1];
  char* end = buf + sizeof buf;
  char* start = end;
  unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    *--start = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--start = '-';
  Padded(std::string_view(start, static_cast<size_t>(end - start)), width, side);
}

namespace {

// Room for one padded item of at most `length` characters.
template <typename Write>
void AppendWith(std::string& out, size_t length, int width, Write write) {
  size_t room = length > static_cast<size_t>(width < 0 ? 0 : width) ? length : static_cast<size_t>(width);
  size_t old = out.size();
  out.resize(old + room);
  TextCursor cursor{out.data() + old};
  write(cursor);
  out.resize(static_cast<size_t>(cursor.p - out.data()));
}

}  // namespace

void AppendPadded(std::string& out, long value, int width, PadSide side) {
  AppendWith(out, kMaxNumberLength, width, [&](TextCursor& c) { c.Padded(value, width, side); });
}

void AppendPadded(std::string& out, std::string_view text, int width, PadSide side) {
  AppendWith(out, text.size(), width, [&](TextCursor& c) { c.Padded(text, width, side); });
}
