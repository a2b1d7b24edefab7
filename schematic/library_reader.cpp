// Reading one library file into a tree of part definitions.
#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "schematic/fields.h"
#include "schematic/library.h"
#include "schematic/line_reader.h"

namespace {

// The report of a file that ends inside a definition.
constexpr const char* kEndedPrematurely = "File ended prematurely";

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  // Sized to the text: a report names a word of the line, and lines are
  // read whole, however long.
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

// The next line that is neither empty nor a "#" comment.  Lines are read
// whole, however long: a long pin name or polygon line is one line, not a
// piece and a bogus line after it.  The view lasts until the next read.
bool NextSignificant(LineReader& lines, std::string_view& line) {
  while (lines.Next(&line)) {
    if (!line.empty() && line[0] != '#') return true;
  }
  return false;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The words of one line, views into it.
using WordList = std::vector<std::string_view>;

// Splits `line` into `words`, reusing its storage.
void SplitWords(std::string_view line, WordList& words) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
}

std::string_view FirstWord(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  size_t start = i;
  while (i < line.size() && !IsBlank(line[i])) ++i;
  return line.substr(start, i - start);
}

// A whole word as a decimal number that fits in 16 bits.
std::optional<int> ParseNumber(std::string_view word) {
  if (!word.empty() && word[0] == '+') word.remove_prefix(1);
  int value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || error != std::errc() || end != word.data() + word.size() || value < INT16_MIN ||
      value > INT16_MAX)
    return std::nullopt;
  return value;
}

// The numbers of one line.
using NumberList = std::vector<int>;

// The first `count` words of `words` from `from` on, as numbers into `out`.
bool ParseNumbers(const WordList& words, size_t from, size_t count, NumberList& out) {
  if (words.size() < from + count) return false;
  out.resize(count);
  for (size_t i = 0; i < count; ++i) {
    auto value = ParseNumber(words[from + i]);
    if (!value) return false;
    out[i] = *value;
  }
  return true;
}

// A library coordinate or radius in drawing units, when it still fits.
std::optional<int16_t> Scale(int library_units) {
  int scaled = library_units * kLibraryScale;
  if (scaled < INT16_MIN || scaled > INT16_MAX) return std::nullopt;
  return static_cast<int16_t>(scaled);
}

// Brings an angle into 0..360.
int16_t Clamp16(int value) {
  return static_cast<int16_t>(value < INT16_MIN ? INT16_MIN : value > INT16_MAX ? INT16_MAX : value);
}

// The box of a DRAW section, grown in drawing units.
struct GrowBox {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  void Add(int x, int y) {
    if (x < x1) x1 = x;
    if (x > x2) x2 = x;
    if (y < y1) y1 = y;
    if (y > y2) y2 = y;
  }
};

// Storage for the words and numbers of a line, kept from line to line so
// that reading a library does not allocate for every line.
struct LineFields {
  WordList words;
  NumberList numbers;
};

// Parses the fields of one DRAW line (after its letter) into `prim`.
bool ParsePrimitive(char letter, std::string_view fields, LibraryDrawStruct& prim, LineFields& scratch) {
  WordList& words = scratch.words;
  NumberList& n = scratch.numbers;
  SplitWords(fields, words);
  auto scale_all = [&](std::initializer_list<int16_t*> targets, size_t from) {
    size_t i = from;
    for (int16_t* target : targets) {
      auto v = Scale(n[i++]);
      if (!v) return false;
      *target = *v;
    }
    return true;
  };
  switch (letter) {
    case 'A': {
      if (!ParseNumbers(words, 0, 6, n)) return false;
      prim.kind = kDrawArc;
      if (!scale_all({&prim.x1, &prim.y1, &prim.radius}, 1)) return false;
      int start = n[4];
      int end = n[5];
      OrderArcAngles(start, end);
      // Stored one degree in at each end; drawing gives the degree back.
      prim.start = static_cast<int16_t>(start + 1);
      prim.end = static_cast<int16_t>(end - 1);
      break;
    }
    case 'C':
      if (!ParseNumbers(words, 0, 4, n)) return false;
      prim.kind = kDrawCircle;
      if (!scale_all({&prim.x1, &prim.y1, &prim.radius}, 1)) return false;
      break;
    case 'L':
      if (!ParseNumbers(words, 0, 5, n)) return false;
      if (n[1] != n[3] && n[2] != n[4]) return false;  // pins run straight
      prim.kind = kDrawPin;
      if (!scale_all({&prim.x1, &prim.y1, &prim.x2, &prim.y2}, 1)) return false;
      prim.inverted = words.size() > 5 && words[5][0] == 'I';
      break;
    case 'P': {
      if (!ParseNumbers(words, 0, 2, n) || n[1] < 1) return false;
      size_t count = static_cast<size_t>(n[1]);
      if (!ParseNumbers(words, 0, 2 + 2 * count, n)) return false;
      prim.kind = kDrawPolygon;
      prim.points.reserve(count);
      for (size_t i = 0; i < count; ++i) {
        auto x = Scale(n[2 + 2 * i]), y = Scale(n[3 + 2 * i]);
        if (!x || !y) return false;
        prim.points.push_back(DrawPoint{*x, *y});
      }
      prim.fill = words.size() > 2 + 2 * count && words[2 + 2 * count][0] == 'F';
      if (prim.fill && !(prim.points.front() == prim.points.back())) return false;
      break;
    }
    case 'S':
      if (!ParseNumbers(words, 0, 5, n)) return false;
      prim.kind = kDrawRect;
      if (!scale_all({&prim.x1, &prim.y1, &prim.x2, &prim.y2}, 1)) return false;
      break;
    case 'T':
      if (!ParseNumbers(words, 0, 4, n) || words.size() < 5) return false;
      prim.kind = kDrawText;
      if (!scale_all({&prim.x1, &prim.y1}, 1)) return false;
      prim.orientation = static_cast<int16_t>(n[3]);
      prim.text = std::string(words[4]);
      for (char& c : prim.text) {
        if (c == '~') c = ' ';
      }
      break;
    default:
      return false;
  }
  prim.layer = static_cast<uint8_t>(n[0]);
  return true;
}

bool IsDrawLetter(char c) {
  return c == 'A' || c == 'C' || c == 'L' || c == 'P' || c == 'S' || c == 'T';
}

// Reads the definitions of one file.  Every Fail() ends the reading; the
// definitions already inserted stay.
class LibraryParser {
 public:
  LibraryParser(std::FILE* in, const LibraryReporter& report, const LibraryReporter& warn)
      : lines_(in), report_(report), warn_(warn) {}

  LibraryReadResult Run() {
    std::string_view line;
    if (!NextSignificant(lines_, line) || line.substr(0, 10) != "ZANDEL-LIB") {
      Report("File is NOT ZANDEL library!");
      return std::move(result_);
    }
    while (NextSignificant(lines_, line)) {
      if (!ReadDefinition(line)) break;
    }
    if (lines_.too_long()) Report("");
    if (warnings_ > kWarningsTold && warn_)
      warn_(Format("%d more damaged #PIN lines left out", warnings_ - kWarningsTold));
    BuildTree();
    return std::move(result_);
  }

 private:
  // Every report after an overlong line is that line's: it ended the file.
  void Report(const std::string& message) {
    if (lines_.too_long()) {
      if (too_long_reported_) return;
      too_long_reported_ = true;
      if (report_) report_(Format("Line %d is too long, aborted.", lines_.line_number()));
      return;
    }
    if (report_) report_(message);
  }
  bool Fail(const std::string& message) {
    Report(message);
    return false;
  }
  bool FailAtLine(const char* format) { return Fail(Format(format, lines_.line_number())); }

  // A damaged extension line, which the part loads without: told through
  // the warning channel (never the fatal one), the line quoted.  A file of
  // many such lines is told a few and counted, so that the editor does not
  // ask for a key press per line.
  static constexpr int kWarningsTold = 5;
  void Warn(std::string_view line, const std::string& why) {
    if (++warnings_ > kWarningsTold || !warn_) return;
    warn_("line " + std::to_string(lines_.line_number()) + ": \"" + Quoted(line) + "\": " + why);
  }
  // `line` fit for a one-line message: at most 60 bytes, control bytes and
  // bytes of no ASCII character as "?".
  static std::string Quoted(std::string_view line) {
    constexpr size_t kShown = 60;
    std::string text;
    for (size_t i = 0; i < line.size() && i < kShown; ++i) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      text += c < 0x20 || c >= 0x7f ? '?' : static_cast<char>(c);
    }
    if (line.size() > kShown) text += "...";
    return text;
  }

  bool ReadDefinition(std::string_view def_line) {
    SplitWords(def_line, fields_.words);
    const WordList& words = fields_.words;
    if (words.empty() || words[0] != "DEF") return FailAtLine("DEF command expected in line %d, aborted.");
    auto entry = std::make_unique<LibraryEntryStruct>();
    if (!ParseDef(words, *entry, fields_.numbers)) return FailAtLine("Wrong DEF format in line %d, aborted.");

    bool has_draw = false;
    bool before_sections = true;  // default fields stand between DEF and the first section
    std::string_view line;
    while (true) {
      if (!(before_sections ? NextAfterDef(line, *entry) : NextSignificant(lines_, line)))
        return Fail(kEndedPrematurely);
      before_sections = false;
      std::string_view command = FirstWord(line);
      if (command == "ENDDEF") break;
      if (command == "PINS") {
        if (!ReadPins(*entry)) return false;
      } else if (command == "MULTI") {
        if (entry->unit_count <= 0)
          return FailAtLine("MULTI found in DEF with #Units = 0 in line %d, aborted.");
        if (!ReadMulti(*entry)) return false;
      } else if (command == "DRAW") {
        if (!ReadDraw(*entry)) return false;
        has_draw = true;
      } else {
        return Fail(Format("Undefined command \"%.*s\" in line %d, aborted.",
                           static_cast<int>(command.size()), command.data(), lines_.line_number()));
      }
    }

    ++result_.part_count;
    bool has_pin_primitives = false;
    for (const LibraryDrawStruct& prim : entry->draw_list) {
      if (prim.kind == kDrawPin) has_pin_primitives = true;
    }
    if (!entry->has_pins && has_pin_primitives)
      return FailAtLine("No PINS defined for part in line %d, aborted.");
    if (entry->unit_count > 0 && !entry->has_multi)
      return FailAtLine("No MULTI defined for part in line %d, aborted.");
    if (entry->unit_count > 0 && !has_draw)
      return FailAtLine("No DRAW defined for part in line %d, aborted.");
    if (!has_draw) {
      // The automatic box of Part geometry reaches this far from the origin.
      int v = entry->pin_count * 96 / 2 + 192;
      SetSquareBox(*entry, v);
    }
    Keep(entry.release());
    return true;
  }

  // As NextSignificant, taking the extension lines on the way ("#FIELD",
  // "#PIN", "#SPICE", "#UNITOF", "#VALUE") into `entry`; other comments are skipped
  // as ever.  A damaged extension line is skipped too (a damaged "#PIN"
  // line with a warning): the part then loads as a reader that knows none
  // of these lines loads it.
  bool NextAfterDef(std::string_view& line, LibraryEntryStruct& entry) {
    while (lines_.Next(&line)) {
      if (line.empty()) continue;
      if (line[0] != '#') return true;
      std::string_view rest;
      if (ExtensionWord(line, "#FIELD", rest)) {
        LibraryFieldStruct field;
        if (ParseLibraryFieldLine(rest, &field)) entry.default_fields.push_back(std::move(field));
      } else if (ExtensionWord(line, "#PIN", rest)) {
        ReadPinLine(line, rest, entry);
      } else if (ExtensionWord(line, "#SPICE", rest)) {
        ReadSpiceLine(rest, entry);
      } else if (ExtensionWord(line, "#UNITOF", rest)) {
        ReadUnitOfLine(rest, entry);
      } else if (ExtensionWord(line, "#VALUE", rest)) {
        ReadValueLine(rest, entry);
      }
    }
    return false;
  }

  // Whether `line` begins with the word `keyword`; `rest` is what follows it.
  static bool ExtensionWord(std::string_view line, std::string_view keyword, std::string_view& rest) {
    if (line.substr(0, keyword.size()) != keyword) return false;
    if (line.size() > keyword.size() && !IsBlank(line[keyword.size()]) && line[keyword.size()] != '\r')
      return false;
    rest = line.substr(keyword.size());
    if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    return true;
  }

  // A pin number of `entry` (from 1), or nothing.
  static std::optional<int> PinNumberWord(std::string_view word, const LibraryEntryStruct& entry) {
    std::optional<int> n = ParseNumber(word);
    if (!n || *n < 1 || *n > entry.pin_count) return std::nullopt;
    return n;
  }

  // "#PIN N PAD [TYPE]" (`rest`, of the whole `line`).  A line of another
  // layout, of no pin of the part or of an unknown type word is left out,
  // with a warning: the pin has no type (as without the line).
  void ReadPinLine(std::string_view line, std::string_view rest, LibraryEntryStruct& entry) {
    WordList& words = fields_.words;
    SplitWords(rest, words);
    if (words.size() < 2 || words.size() > 3) {
      Warn(line, "not \"#PIN N PAD [TYPE]\"; line left out");
      return;
    }
    std::optional<int> n = PinNumberWord(words[0], entry);
    if (!n) {
      Warn(line, Format("%s has no pin \"%s\" (pins 1 to %d); line left out", Quoted(entry.name).c_str(),
                        Quoted(words[0]).c_str(), entry.pin_count));
      return;
    }
    PinType type = PinType::kUnknown;
    if (words.size() == 3) {
      std::optional<PinType> given = PinTypeFromWord(words[2]);
      if (!given) {
        Warn(line, Format("unknown pin type \"%s\"; line left out, pin %d of %s keeps no type",
                          Quoted(words[2]).c_str(), *n, Quoted(entry.name).c_str()));
        return;
      }
      type = *given;
    }
    size_t count = static_cast<size_t>(entry.pin_count);
    if (entry.pads.size() != count) {
      entry.pads.assign(count, std::string());
      entry.pin_types.assign(count, PinType::kUnknown);
    }
    entry.pads[static_cast<size_t>(*n - 1)].assign(words[1]);
    entry.pin_types[static_cast<size_t>(*n - 1)] = type;
  }

  // "#SPICE -", "#SPICE L" or "#SPICE L N1 N2 ...".
  void ReadSpiceLine(std::string_view rest, LibraryEntryStruct& entry) {
    WordList& words = fields_.words;
    SplitWords(rest, words);
    if (words.empty()) return;
    LibrarySpiceStruct spice;
    spice.given = true;
    if (words[0] == "-") {
      if (words.size() != 1) return;
      spice.excluded = true;
    } else {
      unsigned char letter = static_cast<unsigned char>(words[0][0]);
      if (words[0].size() != 1 || !std::isalpha(letter)) return;
      spice.element = static_cast<char>(std::toupper(letter));
      for (size_t i = 1; i < words.size(); ++i) {
        std::optional<int> n = PinNumberWord(words[i], entry);
        if (!n) return;
        spice.nodes.push_back(*n);
      }
    }
    entry.spice = std::move(spice);
  }

  // "#UNITOF NAME".
  void ReadUnitOfLine(std::string_view rest, LibraryEntryStruct& entry) {
    WordList& words = fields_.words;
    SplitWords(rest, words);
    if (words.size() != 1 || words[0].size() > kPartNameMax) return;
    entry.unit_of.assign(words[0]);
    for (char& c : entry.unit_of) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }

  // "#VALUE TEXT": the rest of the line without its outer blanks.  A line
  // with no text, or with more than a Value holds, is left out.
  static void ReadValueLine(std::string_view rest, LibraryEntryStruct& entry) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
    while (!rest.empty() && blank(rest.back())) rest.remove_suffix(1);
    if (rest.empty() || rest.size() > kFieldValueMax) return;
    entry.offered_value.assign(rest);
  }

  // A definition read completely, with its name as the sort key: the name's
  // 16 bytes, NUL-padded, as two big-endian numbers, so that comparing them
  // as unsigned numbers orders as the index does (bytes compared unsigned,
  // a name before every longer name it begins).  The file's order of the
  // definitions is the order of `pending_`.
  struct PendingPart {
    uint64_t high, low;
    LibraryEntryStruct* entry;
  };
  static_assert(kPartNameMax < 2 * sizeof(uint64_t), "a name and its padding fill the key");

  static uint64_t BigEndian(const unsigned char* bytes) {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = value << 8 | bytes[i];
    return value;
  }

  void Keep(LibraryEntryStruct* entry) {
    unsigned char bytes[2 * sizeof(uint64_t)] = {};
    std::memcpy(bytes, entry->name.data(), std::min(entry->name.size(), kPartNameMax));
    pending_.push_back(PendingPart{BigEndian(bytes), BigEndian(bytes + 8), entry});
  }

  // Inserts the definitions in name order: the tree then grows at its end,
  // which costs the same whatever order the file has.  Of two definitions
  // with one name the later one stays, as if each had been inserted in file
  // order.  The definitions lie in memory in file order, so in name order
  // each is fetched from far away; asking for the ones a few places ahead
  // lets those fetches overlap.
  void BuildTree() {
    std::stable_sort(pending_.begin(), pending_.end(), [](const PendingPart& a, const PendingPart& b) {
      return a.high < b.high || (a.high == b.high && a.low < b.low);
    });
    constexpr size_t kAhead = 8;
    const size_t count = pending_.size();
    for (size_t i = 0; i < count; ++i) {
      if (i + kAhead < count) __builtin_prefetch(pending_[i + kAhead].entry);
      delete PartTreeInsertLast(result_.tree, pending_[i].entry);
    }
    pending_.clear();
  }

  static void SetSquareBox(LibraryEntryStruct& entry, int v) {
    entry.bbox_x1 = entry.bbox_y1 = Clamp16(-v);
    entry.bbox_x2 = entry.bbox_y2 = Clamp16(v);
  }

  static bool ParseDef(const WordList& words, LibraryEntryStruct& entry, NumberList& n) {
    if (!ParseNumbers(words, 3, 4, n)) return false;
    int pin_count = n[0], unit_count = n[3];
    if (pin_count < 0 || unit_count < 0) return false;
    int pins_per_unit = 0;
    if (unit_count > 0) {
      std::optional<int> per_unit = words.size() > 7 ? ParseNumber(words[7]) : std::nullopt;
      if (!per_unit || *per_unit < 0) return false;
      pins_per_unit = *per_unit;
    }
    std::string_view name = words[1];
    std::string_view prefix = words[2];
    // The limit counts the name as written, a leading "~" included, so that
    // a library is taken or refused alike wherever it is read.
    if (name.size() > kPartNameMax || prefix.size() > kPrefixMax) return false;
    entry.show_name = 1;
    if (!name.empty() && name[0] == '~') {
      entry.show_name = 0;
      name.remove_prefix(1);
    }
    entry.name.assign(name);
    for (char& c : entry.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (prefix != "~") entry.prefix.assign(prefix);
    entry.pin_count = static_cast<int16_t>(pin_count);
    entry.pin_name_offset = static_cast<int16_t>(n[1]);
    entry.show_pin_numbers = static_cast<int16_t>(n[2]);
    entry.unit_count = static_cast<int16_t>(unit_count);
    entry.pins_per_unit = static_cast<int16_t>(pins_per_unit);
    return true;
  }

  bool ReadPins(LibraryEntryStruct& entry) {
    std::string_view line;
    std::string text;
    for (int i = 0; i < entry.pin_count; ++i) {
      if (!NextSignificant(lines_, line)) return Fail(kEndedPrematurely);
      if (FirstWord(line) == "ENDPINS")
        return FailAtLine("ENDPINS too soon (not enough pins) in line %d, aborted.");
      if (text.size() + line.size() + 1 > kPinsTextMax)
        return FailAtLine("Pin definitions are too long in line %d, aborted.");
      text += line;
      text += '\n';
    }
    if (!ReadSectionEnd("ENDPINS", "ENDPINS expected in line %d, aborted.")) return false;
    entry.pins_text = std::move(text);
    entry.has_pins = true;
    return true;
  }

  // Reads the line that closes a section: its first word must be `word`.
  bool ReadSectionEnd(std::string_view word, const char* wrong_format) {
    std::string_view line;
    if (!NextSignificant(lines_, line)) return Fail(kEndedPrematurely);
    if (FirstWord(line) != word) return FailAtLine(wrong_format);
    return true;
  }

  bool ReadMulti(LibraryEntryStruct& entry) {
    std::string_view line;
    std::vector<int16_t> table;
    NumberList& numbers = fields_.numbers;
    for (int unit = 0; unit < entry.unit_count; ++unit) {
      if (!NextSignificant(lines_, line)) return Fail(kEndedPrematurely);
      SplitWords(line, fields_.words);
      if (!ParseNumbers(fields_.words, 0, static_cast<size_t>(entry.pins_per_unit), numbers))
        return FailAtLine("MULTI has less pins than needed in line %d");
      for (int i = 0; i < entry.pins_per_unit; ++i) table.push_back(static_cast<int16_t>(numbers[i]));
    }
    if (!ReadSectionEnd("ENDMULTI", "ENDMULTI expected in line %d, aborted.")) return false;
    entry.multi_table = std::move(table);
    entry.has_multi = true;
    return true;
  }

  // Reads primitives up to ENDDRAW.  False ends the reading of the file.
  bool ReadDraw(LibraryEntryStruct& entry) {
    GrowBox box;
    bool faulty = false;
    entry.draw_list.reserve(8);
    size_t read_here = 0;
    std::string_view line;
    while (true) {
      if (!NextSignificant(lines_, line)) {
        Report(kEndedPrematurely);
        return false;  // the definition never reaches ENDDEF
      }
      if (line.substr(0, 7) == "ENDDRAW") break;
      char letter = line[0];
      if (!IsDrawLetter(letter)) {
        Report(Format("Undefined DRAW command in line %d, aborted.", lines_.line_number()));
        faulty = true;
        break;
      }
      LibraryDrawStruct prim;
      std::string_view fields = line.size() > 2 ? line.substr(2) : std::string_view();
      if (!ParsePrimitive(letter, fields, prim, fields_)) {
        Report(Format("Error in %c DRAW command in line %d, aborted.", letter, lines_.line_number()));
        faulty = true;
        if (!SkipToEndDraw()) return false;
        break;
      }
      Grow(box, prim);
      entry.draw_list.push_back(std::move(prim));
      ++read_here;
    }
    if (read_here == 0) {
      if (!faulty) FailAtLine("Empty DRAW section in line %d, aborted.");
      return false;
    }
    if (faulty) {
      entry.bbox_x1 = Clamp16(box.x1);
      entry.bbox_x2 = Clamp16(box.x2);
      entry.bbox_y1 = Clamp16(box.y1);
      entry.bbox_y2 = Clamp16(box.y2);
    } else {
      int v = std::max(std::max(std::abs(box.x1), std::abs(box.x2)),
                       std::max(std::abs(box.y1), std::abs(box.y2)));
      SetSquareBox(entry, v);
    }
    return true;
  }

  bool SkipToEndDraw() {
    std::string_view line;
    while (NextSignificant(lines_, line)) {
      if (line.substr(0, 7) == "ENDDRAW") return true;
    }
    Report(kEndedPrematurely);
    return false;
  }

  static void Grow(GrowBox& box, const LibraryDrawStruct& prim) {
    switch (prim.kind) {
      case kDrawArc:
      case kDrawCircle:
        box.Add(prim.x1 - prim.radius, prim.y1 - prim.radius);
        box.Add(prim.x1 + prim.radius, prim.y1 + prim.radius);
        break;
      case kDrawPin:
        box.Add(prim.x1, prim.y1);
        box.Add(prim.x2, prim.y2);
        break;
      case kDrawPolygon:
        for (const DrawPoint& p : prim.points) box.Add(p.x, p.y);
        break;
      default:  // rectangles and texts leave the box alone
        break;
    }
  }

  LineReader lines_;
  LineFields fields_;  // the words and numbers of the line being parsed
  const LibraryReporter& report_;
  const LibraryReporter& warn_;
  int warnings_ = 0;  // damaged lines met
  LibraryReadResult result_;
  std::vector<PendingPart> pending_;
  bool too_long_reported_ = false;
};

}  // namespace

namespace {

// The words of the pin types, by PinType; "free" is KiCad's other word for
// unspecified.
constexpr std::array<std::pair<std::string_view, PinType>, 12> kPinTypeWords = {{
    {"input", PinType::kInput},
    {"output", PinType::kOutput},
    {"bidirectional", PinType::kBidirectional},
    {"tri_state", PinType::kTriState},
    {"passive", PinType::kPassive},
    {"power_in", PinType::kPowerIn},
    {"power_out", PinType::kPowerOut},
    {"open_collector", PinType::kOpenCollector},
    {"open_emitter", PinType::kOpenEmitter},
    {"no_connect", PinType::kNoConnect},
    {"unspecified", PinType::kUnspecified},
    {"free", PinType::kUnspecified},
}};

}  // namespace

std::optional<PinType> PinTypeFromWord(std::string_view word) {
  for (const auto& [text, type] : kPinTypeWords) {
    if (text == word) return type;
  }
  return std::nullopt;
}

std::string_view PinTypeWord(PinType type) {
  for (const auto& [text, t] : kPinTypeWords) {
    if (t == type) return text;
  }
  return {};
}

LibraryReadResult ReadLibraryFile(std::FILE* in, const LibraryReporter& report, const LibraryReporter& warn) {
  return LibraryParser(in, report, warn).Run();
}
