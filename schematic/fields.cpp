/*
 * Reads and writes the field lines of lib items ("F x y orientation shown NAME VALUE") and keeps
 * each name and value short enough for the line to fit kFieldLineMax. Names and values are
 * percent-escaped with two hex digits; names also escape blanks, so the name is one word and the
 * value is the rest of the line. FieldValueFitted is the shared limit: SetField and
 * CopyDefaultFields cut values with it, and ParseFieldLine rejects any value it would cut, so
 * whatever is read can be written back unchanged. Library field lines are parsed on their own,
 * with "~" standing for a blank in the name.
 */
#include "schematic/fields.h"

#include <algorithm>
#include <unordered_map>

#include "schematic/line_reader.h"
#include "schematic/text_format.h"

namespace {

// Control characters, '%' itself and DEL are escaped; blanks only when blank_too, which names use
// so that a name stays one word.
bool Escaped(unsigned char c, bool blank_too) {
  return c < ' ' || c == '%' || c == 0x7f || (blank_too && c == ' ');
}

void AppendEncoded(std::string& out, std::string_view text, bool blank_too) {
  static const char kHex[] = "0123456789ABCDEF";
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (!Escaped(c, blank_too)) {
      out += ch;
      continue;
    }
    out += '%';
    // Example: a tab (9) is written "%09", a '%' (37) is written "%25".
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
}

// Counts exactly as AppendEncoded writes: 3 bytes for each escaped character, 1 for any other.
size_t EncodedSize(std::string_view text, bool blank_too) {
  size_t n = 0;
  for (char ch : text) n += Escaped(static_cast<unsigned char>(ch), blank_too) ? 3 : 1;
  return n;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reverses AppendEncoded and accepts lowercase hex as well; returns false on a '%' that is not
// followed by two hex digits, leaving `out` only partly filled.
bool Decode(std::string_view text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      *out += text[i];
      continue;
    }
    // Both digits must lie inside the text: "a%4" (size 3, i = 1) fails because 3 >= 3, while
    // "a%41" decodes to "aA".
    if (i + 2 >= text.size()) return false;
    const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    *out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// "F " and the numbers with their blanks at their widest.
constexpr size_t kFieldLineHead = 2 + 4 * 7;

std::string_view UpToLineEnd(std::string_view text) { return text.substr(0, text.find_first_of("\r\n")); }

}  // namespace

const LibItemFieldStruct* FindField(const DrawLibItemStruct& item, std::string_view name) {
  for (const LibItemFieldStruct& f : item.fields)
    if (f.name == name) return &f;
  return nullptr;
}

LibItemFieldStruct* FindField(DrawLibItemStruct& item, std::string_view name) {
  for (LibItemFieldStruct& f : item.fields)
    if (f.name == name) return &f;
  return nullptr;
}

std::string FieldValue(const DrawLibItemStruct& item, std::string_view name) {
  const LibItemFieldStruct* f = FindField(item, name);
  return f ? f->value : std::string();
}

// Keeps the text up to its first CR or LF, then at most kFieldNameMax bytes of it; `*cut` tells
// whether anything was dropped.
std::string FieldNameFitted(std::string_view text, bool* cut) {
  std::string_view name = UpToLineEnd(text);
  if (name.size() > kFieldNameMax) name = name.substr(0, kFieldNameMax);
  if (cut) *cut = name.size() != text.size();
  return std::string(name);
}

std::string FieldValueFitted(std::string_view name, std::string_view text, bool* cut) {
  std::string_view value = UpToLineEnd(text);
  if (value.size() > kFieldValueMax) value = value.substr(0, kFieldValueMax);
  // The room is kFieldLineMax less the widest head, the encoded name and one byte; the value then
  // loses one byte at a time until its encoded size fits, each escaped byte counting 3.
  size_t room = kFieldLineMax - kFieldLineHead - EncodedSize(name, true) - 1;
  while (EncodedSize(value, false) > room) value.remove_suffix(1);
  if (cut) *cut = value.size() != text.size();
  return std::string(value);
}

// A field with this name is added at the item's position when none exists; in either case the
// value is fitted. The returned reference points into item.fields, so a later push_back can
// invalidate it.
LibItemFieldStruct& SetField(DrawLibItemStruct& item, const std::string& name, const std::string& value) {
  LibItemFieldStruct* f = FindField(item, name);
  if (f == nullptr) {
    LibItemFieldStruct added;
    added.name = name;
    added.x = item.x;
    added.y = item.y;
    item.fields.push_back(added);
    f = &item.fields.back();
  }
  f->value = FieldValueFitted(name, value);
  return *f;
}

bool RemoveField(DrawLibItemStruct& item, std::string_view name) {
  auto it = std::find_if(item.fields.begin(), item.fields.end(),
                         [&](const LibItemFieldStruct& f) { return f.name == name; });
  if (it == item.fields.end()) return false;
  item.fields.erase(it);
  return true;
}

void CopyDefaultFields(DrawLibItemStruct& item, const LibraryEntryStruct& entry) {
  // As SetField for each default, with the item's fields found by name
  // through an index: a part may carry any number of defaults, and each
  // one is looked for among all before it.
  std::unordered_map<std::string, size_t> at;
  at.reserve(item.fields.size() + entry.default_fields.size());
  for (size_t i = 0; i < item.fields.size(); ++i) at.emplace(item.fields[i].name, i);
  for (const LibraryFieldStruct& d : entry.default_fields) {
    // Defaults without a name, or with a name the item already has, are skipped, so the item's own
    // values win.
    if (d.name.empty() || at.count(d.name) != 0) continue;
    std::string name = FieldNameFitted(d.name);
    // The fitted name may match an existing field or an earlier default even when the full name
    // did not; that field's value is then overwritten and no duplicate is added.
    auto [where, added] = at.emplace(name, item.fields.size());
    if (added) {
      LibItemFieldStruct field;
      field.name = std::move(name);
      field.x = item.x;
      field.y = item.y;
      item.fields.push_back(std::move(field));
    }
    LibItemFieldStruct& f = item.fields[where->second];
    f.value = FieldValueFitted(f.name, d.value);
  }
}

// An upper bound that counts every name and value byte as escaped, plus one blank and the line
// end.
size_t FieldLineRoom(const LibItemFieldStruct& field) {
  return kFieldLineHead + 3 * field.name.size() + 1 + 3 * field.value.size() + 1;
}

void AppendFieldLine(std::string& out, const LibItemFieldStruct& field) {
  // "F %-4d %-4d %d %d NAME VALUE\n"
  out += "F ";
  AppendPadded(out, field.x, 4, kPadRight);
  out += ' ';
  AppendPadded(out, field.y, 4, kPadRight);
  out += ' ';
  // Any orientation other than 1 is written as 0.
  out += field.orientation == 1 ? '1' : '0';
  out += ' ';
  out += field.shown ? '1' : '0';
  out += ' ';
  AppendEncoded(out, field.name, true);
  out += ' ';
  AppendEncoded(out, field.value, false);
  out += '\n';
}

// Fails on coordinates outside 16 bits, on flags other than 0 or 1, on an empty or overlong name,
// and on bad escapes; `*field` is changed only on success.
bool ParseFieldLine(std::string_view rest, LibItemFieldStruct* field) {
  FieldScanner scan(rest);
  int x, y, orientation, shown;
  std::string_view name;
  if (!(scan.Int(&x) && scan.Int(&y) && scan.Int(&orientation) && scan.Int(&shown) && scan.Word(&name)))
    return false;
  if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) return false;
  if ((orientation != 0 && orientation != 1) || (shown != 0 && shown != 1)) return false;
  LibItemFieldStruct f;
  if (!Decode(name, &f.name) || f.name.empty() || f.name.size() > kFieldNameMax) return false;
  std::string_view value = scan.Rest();
  if (!value.empty()) value.remove_prefix(1);  // the one blank after the name
  // Only what the writer can write back in one line is taken.
  if (!Decode(value, &f.value) || FieldValueFitted(f.name, f.value) != f.value) return false;
  f.x = static_cast<int16_t>(x);
  f.y = static_cast<int16_t>(y);
  f.orientation = static_cast<int16_t>(orientation);
  f.shown = shown == 1;
  *field = std::move(f);
  return true;
}

// Here the name is a plain word with "~" for a blank, not percent-escaped, and the value is the
// rest with blanks, tabs and CR trimmed from both ends; the parse fails only when there is no name
// word.
bool ParseLibraryFieldLine(std::string_view rest, LibraryFieldStruct* field) {
  FieldScanner scan(rest);
  std::string_view name;
  if (!scan.Word(&name)) return false;
  std::string_view value = scan.Rest();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!value.empty() && blank(value.front())) value.remove_prefix(1);
  while (!value.empty() && blank(value.back())) value.remove_suffix(1);
  field->name.assign(name);
  std::replace(field->name.begin(), field->name.end(), '~', ' ');
  field->value.assign(value);
  return true;
}
