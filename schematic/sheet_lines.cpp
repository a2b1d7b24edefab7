/*
 * Reads and writes the drawing file's sheet lines (S, s, d, r), item identity lines (I) and name
 * scope lines (M). Each parser scans a line's fields with FieldScanner and gives up, with null or
 * false, on any bad field or trailing text. ParseSheetLine makes the sheet, and
 * ParseSheetDetailLine adds the s and r lines that follow it. A scope string is carried between
 * those calls, so each r line takes the path of the last d line. Free words go through
 * EncodeSheetWord and DecodeSheetWord, and AppendSheetLines writes a sheet in the order the
 * parsers read it.
 */
#include "schematic/sheet_lines.h"

#include <memory>

#include "schematic/drawing_file.h"
#include "schematic/line_reader.h"
#include "schematic/text_format.h"

namespace {

constexpr std::string_view kPortWord = "port";
constexpr std::string_view kGlobalWord = "global";

// Escapes control bytes, the blank, "%" and DEL; bytes above 0x7f are compared as unsigned and
// pass through unescaped.
bool Escaped(unsigned char c) { return c <= ' ' || c == '%' || c == 0x7f; }

// Accepts either case, though EncodeSheetWord writes only upper case; -1 marks a byte that is no
// hex digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A number of a line, within the 16 bits of drawing units.
bool Coordinate(FieldScanner& scan, int16_t* value) {
  int v;
  // Out-of-range values are refused rather than truncated: 40000 fails instead of wrapping.
  if (!scan.Int(&v) || v < INT16_MIN || v > INT16_MAX) return false;
  *value = static_cast<int16_t>(v);
  return true;
}

// Only scanner blanks may follow the last field.
bool NothingLeft(const FieldScanner& scan) {
  for (char c : scan.Rest())
    if (!IsScanSpace(c)) return false;
  return true;
}

// At most 10 digits, so the 64-bit sum cannot overflow; any sign or other byte fails, as do 0 and
// 4294967296.
bool ParseId(FieldScanner& scan, uint32_t* id) {
  std::string_view word;
  if (!scan.Word(&word) || word.size() > 10) return false;
  uint64_t v = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v == 0 || v > UINT32_MAX) return false;
  *id = static_cast<uint32_t>(v);
  return true;
}

// A path of instance names joined by "/", each a valid instance name.
bool IsScopePath(std::string_view path) {
  // Each piece between slashes must be an instance name, so "a//b" and a leading or trailing "/"
  // fail. When no slash is left, substr with npos takes the rest.
  if (path.empty()) return false;
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    const std::string_view name = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (!IsSheetInstanceName(name)) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

}  // namespace

// Bytes above 0x7f are allowed; what is refused is exactly what EncodeSheetWord would escape, plus
// "/".
bool IsSheetInstanceName(std::string_view name) {
  if (name.empty() || name.size() > kSheetInstanceMax) return false;
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c == '/' || c == '%' || c == 0x7f) return false;
  }
  return true;
}

std::string SheetNamesProblem(std::string_view instance, std::string_view file) {
  if (!IsSheetInstanceName(instance))
    return "Instance name \"" + std::string(instance) + "\" must be 1 to " + std::to_string(kSheetInstanceMax) +
           " characters without blanks, \"/\" or \"%\"";
  if (file.empty()) return "Sheet file name is empty";
  // The written form is checked too: each escaped byte takes three characters, so a name of 61
  // blanks is within kFileNameMax but may still pass 180.
  if (file.size() > kSheetFileMax || EncodeSheetWord(file).size() > kSheetFileWrittenMax)
    return "Sheet file name \"" + std::string(file) + "\" is too long";
  return "";
}

// Example: "my file%" becomes "my%20file%25". The reserve covers only the unescaped case; each
// escape adds two more characters.
std::string EncodeSheetWord(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (!Escaped(c)) {
      out += ch;
      continue;
    }
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

bool DecodeSheetWord(std::string_view word, std::string* text) {
  text->clear();
  for (size_t i = 0; i < word.size(); ++i) {
    if (word[i] != '%') {
      *text += word[i];
      continue;
    }
    // The "%" needs two more bytes after it: "ab%4" fails.
    if (i + 2 >= word.size()) return false;
    const int hi = HexDigit(word[i + 1]), lo = HexDigit(word[i + 2]);
    if (hi < 0 || lo < 0) return false;
    *text += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// The unique_ptr frees the sheet on every failed return; release hands ownership to the caller.
// The instance is taken as written, without decoding. The file must decode to 1 to kSheetFileMax
// characters; the written limit is not checked on reading.
DrawSheetStruct* ParseSheetLine(std::string_view rest) {
  FieldScanner scan(rest);
  auto sheet = std::make_unique<DrawSheetStruct>();
  std::string_view instance, file;
  if (!(Coordinate(scan, &sheet->x1) && Coordinate(scan, &sheet->y1) && Coordinate(scan, &sheet->x2) &&
        Coordinate(scan, &sheet->y2) && scan.Word(&instance) && scan.Word(&file) && NothingLeft(scan)))
    return nullptr;
  if (!IsSheetInstanceName(instance) || !DecodeSheetWord(file, &sheet->file) || sheet->file.empty() ||
      sheet->file.size() > kSheetFileMax)
    return nullptr;
  sheet->instance.assign(instance);
  return sheet.release();
}

bool ParseSheetDetailLine(std::string_view line, DrawSheetStruct& sheet, std::string* scope) {
  if (line.empty()) return false;
  // The scan starts after the letter; the letter picks the case.
  FieldScanner scan(line.substr(1));
  std::string_view word;
  switch (line[0]) {
    case kSheetPinLetter: {
      DrawSheetPinStruct pin;
      // A pin's name is decoded, must be 1 to kPortNameMax characters, and is followed by exactly
      // its two coordinates.
      if (!(scan.Word(&word) && DecodeSheetWord(word, &pin.name) && !pin.name.empty() &&
            pin.name.size() <= kPortNameMax && Coordinate(scan, &pin.x) && Coordinate(scan, &pin.y) &&
            NothingLeft(scan)))
        return false;
      sheet.pins.push_back(std::move(pin));
      return true;
    }
    case kSheetScopeLetter: {
      std::string path;
      // A d line with no word sets the scope back to "", the sheet's own child.
      if (!scan.Word(&word)) {
        scope->clear();
        return true;
      }
      // On failure `*scope` is left as it was.
      if (!(DecodeSheetWord(word, &path) && IsScopePath(path) && NothingLeft(scan))) return false;
      *scope = std::move(path);
      return true;
    }
    case kSheetRefLetter: {
      DrawSheetRefStruct ref;
      if (!(ParseId(scan, &ref.id) && scan.Word(&word) && NothingLeft(scan))) return false;
      ref.reference = DecodeLibItemName(word);
      if (ref.reference.empty()) return false;
      // Each r line takes the scope current at that point.
      ref.path = *scope;
      sheet.references.push_back(std::move(ref));
      return true;
    }
    default:
      return false;
  }
}

bool ParseItemIdLine(std::string_view rest, uint32_t* id) {
  FieldScanner scan(rest);
  return ParseId(scan, id) && NothingLeft(scan);
}

bool ParseNameScopeLine(std::string_view rest, uint8_t* scope) {
  FieldScanner scan(rest);
  std::string_view word;
  if (!scan.Word(&word) || !NothingLeft(scan)) return false;
  // Only these two words are known; a local scope has no M line.
  if (word == kPortWord) *scope = kNamePort;
  else if (word == kGlobalWord) *scope = kNameGlobal;
  else return false;
  return true;
}

void AppendSheetLines(std::string& out, const DrawSheetStruct& sheet) {
  // "S %-4d %-4d %-4d %-4d %s %s\n"
  out += kSheetLetter;
  // Each coordinate is left-justified and padded to 4 columns, as "%-4d" would be.
  for (int v : {sheet.x1, sheet.y1, sheet.x2, sheet.y2}) {
    out += ' ';
    AppendPadded(out, v, 4, kPadRight);
  }
  out += ' ';
  // Written without escapes, which relies on the instance name passing IsSheetInstanceName.
  out += sheet.instance;
  out += ' ';
  out += EncodeSheetWord(sheet.file);
  out += '\n';
  for (const DrawSheetPinStruct& pin : sheet.pins) {
    // "s %s %-4d %-4d\n"
    out += kSheetPinLetter;
    out += ' ';
    out += EncodeSheetWord(pin.name);
    out += ' ';
    AppendPadded(out, pin.x, 4, kPadRight);
    out += ' ';
    AppendPadded(out, pin.y, 4, kPadRight);
    out += '\n';
  }
  // References grouped by path, the sheet's own child first, then the
  // other paths in the order they first come.
  std::vector<std::string_view> paths{""};
  // Collects the distinct paths in the order they first appear, with "" always first, so the
  // child's own r lines need no d line before them.
  for (const DrawSheetRefStruct& ref : sheet.references) {
    bool known = false;
    for (std::string_view p : paths) known = known || p == ref.path;
    if (!known) paths.push_back(ref.path);
  }
  for (std::string_view path : paths) {
    // Path "" counts as opened already. Every other path gets one d line before its first r line.
    bool opened = path.empty();
    for (const DrawSheetRefStruct& ref : sheet.references) {
      if (ref.path != path) continue;
      if (!opened) {
        out += kSheetScopeLetter;
        out += ' ';
        out += EncodeSheetWord(path);
        out += '\n';
        opened = true;
      }
      out += kSheetRefLetter;
      out += ' ';
      out += std::to_string(ref.id);
      out += ' ';
      out += EncodeLibItemName(ref.reference);
      out += '\n';
    }
  }
}

void AppendNameScopeLine(std::string& out, uint8_t scope) {
  // Any other value, local included, writes nothing.
  if (scope == kNamePort) out += "M port\n";
  else if (scope == kNameGlobal) out += "M global\n";
}
