#include "schematic/drawing_file.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_set>

#include "schematic/fields.h"
#include "schematic/line_reader.h"
#include "schematic/sheet_lines.h"
#include "schematic/text_format.h"

namespace {

constexpr std::string_view kNoName = "_NONAME_";
// The orientation of a name the user has hidden.  It begins with H, so that
// readers that know only V and H take it as they always did (a horizontal
// name), while this reader keeps the name hidden.
constexpr std::string_view kHiddenName = "Hidden";
// The most points a polyline can hold: its count is a 16-bit number.
constexpr int kMaxPolylinePoints = INT16_MAX;
constexpr int kPointsReserved = 8;
// The first character of a field line: no record letter, so readers that
// know only the records skip it.
constexpr char kFieldLetter = 'F';
// The first character of the line that names the library a lib item is
// bound to ("B LIBNAME", right after the item's three lines): no record
// letter either.
constexpr char kBindingLetter = 'B';
// The first character of a no-connect mark line ("N x y"): no record
// letter, so readers that know only the records skip the mark.  A damaged
// mark line is skipped the same way: the mark alone is lost, never the
// records after it.
constexpr char kNoConnectLetter = 'N';
// The first character of a probe line ("W NAME", after the records): a net
// or current the waveform window shows.  No record letter either.
constexpr char kProbeLetter = 'W';
// The first character of a text's placement line ("J above", after the
// text's record and its M line): no record letter either, so that readers
// that know only the records skip it and draw the text centred, where its
// anchor is.  A word this reader does not know is skipped the same way.
constexpr char kPlacementLetter = 'J';
constexpr std::string_view kAboveWord = "above";
// Characters of a probe name kept; a longer one is no net or current name.
constexpr size_t kProbeNameMax = 64;
// Probes kept of one drawing: a waveform window shows a handful.
constexpr size_t kProbesMax = 64;
// Fields of one item up to which a duplicate name is looked for along the
// item's list; beyond, the names read are kept in a set, so that reading
// stays linear in the number of field lines.
constexpr size_t kFieldNamesScanned = 16;

int16_t Low16(int value) { return static_cast<int16_t>(value); }
uint8_t Low8(int value) { return static_cast<uint8_t>(value); }

// Parses one record.  Each returns the object, or null with `*bad_line` set
// to the line at which parsing failed.  `first` is the record's first line
// without its kind letter.
using RecordParser = DrawGenericStruct* (*)(std::string_view first, LineReader& lines, int* bad_line);

DrawGenericStruct* ParsePolyline(std::string_view first, LineReader& lines, int* bad_line) {
  *bad_line = lines.line_number();
  FieldScanner scan(first);
  std::string_view width;
  int layer, count;
  if (!(scan.Word(&width) && scan.Int(&layer) && scan.Int(&count))) return nullptr;
  if (width[0] != 'B' && width[0] != 'L') return nullptr;
  // A count the model cannot hold is refused outright; a count larger than
  // the points that follow fails where the missing point was expected.
  // Points are added as they are read, so nothing is allocated for a count
  // that the file does not back.
  if (count < 0 || count > kMaxPolylinePoints) return nullptr;
  auto polyline = std::make_unique<DrawPolylineStruct>();
  polyline->width = width[0] == 'B' ? 3 : 1;
  polyline->layer = Low8(layer);
  // A small reservation covers the usual wire; more grows with the points read.
  polyline->points.reserve(count < kPointsReserved ? count : kPointsReserved);
  for (int i = 0; i < count; ++i) {
    std::string_view line;
    if (!lines.Next(&line)) {
      *bad_line = lines.line_number() + 1;
      return nullptr;
    }
    FieldScanner point(line);
    int x, y;
    if (!(point.Int(&x) && point.Int(&y))) {
      *bad_line = lines.line_number();
      return nullptr;
    }
    polyline->points.push_back(DrawPoint{Low16(x), Low16(y)});
  }
  return polyline.release();
}

DrawGenericStruct* ParseConnection(std::string_view first, LineReader& lines, int* bad_line) {
  *bad_line = lines.line_number();
  FieldScanner scan(first);
  int layer, x, y;
  if (!(scan.Int(&layer) && scan.Int(&x) && scan.Int(&y))) return nullptr;
  auto dot = std::make_unique<DrawConnectionStruct>();
  dot->layer = Low8(layer);
  dot->x = Low16(x);
  dot->y = Low16(y);
  return dot.release();
}

DrawGenericStruct* ParseText(std::string_view first, LineReader& lines, int* bad_line) {
  *bad_line = lines.line_number();
  FieldScanner scan(first);
  int layer, x, y, orientation, size = 1;
  if (!(scan.Int(&layer) && scan.Int(&x) && scan.Int(&y) && scan.Int(&orientation))) return nullptr;
  if (!scan.Int(&size)) size = 1;
  std::string_view text;
  if (!lines.Next(&text)) {
    *bad_line = lines.line_number() + 1;
    return nullptr;
  }
  size_t cr = text.find('\r');
  if (cr != std::string_view::npos) text = text.substr(0, cr);
  auto object = std::make_unique<DrawTextStruct>();
  object->layer = Low8(layer);
  object->x = Low16(x);
  object->y = Low16(y);
  object->orientation = Low16(orientation);
  object->size = Low16(size);
  object->text = std::string(text);  // made to size at once, not grown from empty
  return object.release();
}

// "V" for vertical (1), "H" for horizontal, the word "Hidden" for a name
// that is kept but not shown (-1); anything else is malformed.
bool ParseOrientation(std::string_view word, int16_t* orient) {
  if (word == kHiddenName) *orient = -1;
  else if (word[0] == 'V') *orient = 1;
  else if (word[0] == 'H') *orient = 0;
  else return false;
  return true;
}

bool ScanInts(std::string_view line, int* values, int n) {
  FieldScanner scan(line);
  for (int i = 0; i < n; ++i) {
    if (!scan.Int(&values[i])) return false;
  }
  return true;
}

DrawGenericStruct* ParseLibItem(std::string_view first, LineReader& lines, int* bad_line) {
  *bad_line = lines.line_number();
  FieldScanner scan(first);
  std::string_view chip, part, chip_orient, part_orient;
  int pos[4];
  if (!(scan.Word(&chip) && scan.Word(&part) && scan.Word(&chip_orient) && scan.Word(&part_orient)))
    return nullptr;
  if (!ScanInts(scan.Rest(), pos, 4)) return nullptr;
  auto item = std::make_unique<DrawLibItemStruct>();
  if (!ParseOrientation(chip_orient, &item->chip_name_orient) ||
      !ParseOrientation(part_orient, &item->part_name_orient))
    return nullptr;
  item->chip_name = DecodeLibItemName(chip);
  item->part_name = DecodeLibItemName(part);
  if (chip == kNoName) item->chip_name_orient = -1;
  if (part == kNoName) item->part_name_orient = -1;
  item->chip_name_x = Low16(pos[0]);
  item->chip_name_y = Low16(pos[1]);
  item->part_name_x = Low16(pos[2]);
  item->part_name_y = Low16(pos[3]);

  std::string_view line;
  int place[7];
  if (!lines.Next(&line)) {
    *bad_line = lines.line_number() + 1;
    return nullptr;
  }
  *bad_line = lines.line_number();
  if (!ScanInts(line, place, 7)) return nullptr;
  item->unit = Low16(place[0]);
  item->x = Low16(place[1]);
  item->y = Low16(place[2]);
  // The file keeps the box as x1 y1 x2 y2; the record as x1 x2 y1 y2.
  item->bbox_x1 = Low16(place[3]);
  item->bbox_y1 = Low16(place[4]);
  item->bbox_x2 = Low16(place[5]);
  item->bbox_y2 = Low16(place[6]);

  int t[4];
  if (!lines.Next(&line)) {
    *bad_line = lines.line_number() + 1;
    return nullptr;
  }
  *bad_line = lines.line_number();
  if (!ScanInts(line, t, 4)) return nullptr;
  item->transform[0][0] = Low16(t[0]);
  item->transform[0][1] = Low16(t[1]);
  item->transform[1][0] = Low16(t[2]);
  item->transform[1][1] = Low16(t[3]);
  return item.release();
}

struct RecordKind {
  char letter;
  DrawKind kind;
  RecordParser parse;
  const char* name;  // as the error message names it
};

const RecordKind kRecordKinds[] = {
    {'P', kKindPolyline, ParsePolyline, "polyline"},
    {'C', kKindConnection, ParseConnection, "connection"},
    {'T', kKindText, ParseText, "text"},
    {'L', kKindLibItem, ParseLibItem, "lib item"},
};

const RecordKind* FindRecordKind(char letter) {
  for (const RecordKind& k : kRecordKinds) {
    if (k.letter == letter) return &k;
  }
  return nullptr;
}

const char* RecordKindName(DrawKind kind) {
  for (const RecordKind& k : kRecordKinds) {
    if (k.kind == kind) return k.name;
  }
  return "unknown";
}

// The library name of a binding line, after its letter: the rest of the
// line without the blanks around it; empty when it holds a control
// character (or nothing).
std::string_view BindingName(std::string_view rest) {
  while (!rest.empty() && IsScanSpace(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && IsScanSpace(rest.back())) rest.remove_suffix(1);
  for (char c : rest)
    if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) return {};
  return rest;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A no-connect mark from the rest of its line ("x y"), or null when the two
// numbers are not there.
DrawNoConnectStruct* ParseNoConnect(std::string_view rest) {
  FieldScanner scan(rest);
  int x, y;
  if (!(scan.Int(&x) && scan.Int(&y))) return nullptr;
  auto* mark = new DrawNoConnectStruct;
  mark->x = Low16(x);
  mark->y = Low16(y);
  return mark;
}

}  // namespace

std::string RecordErrorMessage(DrawKind kind, int line) {
  return std::string("Zandel file ") + RecordKindName(kind) + " struct error at line " + std::to_string(line) +
         ", aborted";
}

std::string LineTooLongMessage(int line) {
  return "Zandel file line " + std::to_string(line) + " is too long, aborted";
}

std::string EditorReadMessage(const DrawingReadResult& result, const std::string& file_name) {
  switch (result.status) {
    case DrawingReadStatus::kOk: return "";
    case DrawingReadStatus::kCannotOpen: return "Failed to open \"" + file_name + "\"";
    case DrawingReadStatus::kNotZandel: return "\"" + file_name + "\" is NOT Zandel file";
    case DrawingReadStatus::kRecordError: return RecordErrorMessage(result.record_kind, result.line);
    case DrawingReadStatus::kLineTooLong: return LineTooLongMessage(result.line);
    case DrawingReadStatus::kNotRegularFile: return "\"" + file_name + "\" is not a regular file";
  }
  return "";
}

std::string OutputReadMessage(const DrawingReadResult& result) {
  switch (result.status) {
    case DrawingReadStatus::kOk: return "";
    case DrawingReadStatus::kCannotOpen: return "Failed to open ZDL file";
    case DrawingReadStatus::kNotZandel: return "Given file is NOT Zandel file";
    case DrawingReadStatus::kRecordError: return RecordErrorMessage(result.record_kind, result.line);
    case DrawingReadStatus::kLineTooLong: return LineTooLongMessage(result.line);
    case DrawingReadStatus::kNotRegularFile: return "ZDL file is not a regular file";
  }
  return "";
}

std::string LayerSectionWarning(const DrawingReadResult& result, const std::string& file_name) {
  if (result.unended_layer_section == 0) return "";
  return "Layer section at line " + std::to_string(result.unended_layer_section) + " of \"" + file_name +
         "\" has no end line; the records after it are kept";
}

std::string FieldLineWarning(const DrawingReadResult& result, const std::string& file_name) {
  if (result.bad_field_line == 0) return "";
  return "Field line " + std::to_string(result.bad_field_line) + " of \"" + file_name +
         "\" is damaged or has no part; it was left out";
}

std::string HierarchyLineWarning(const DrawingReadResult& result, const std::string& file_name) {
  if (result.bad_hierarchy_count == 0) return "";
  std::string text = "Sheet line " + std::to_string(result.bad_hierarchy_line) + " of \"" + file_name +
                     "\" is damaged or out of place; it was left out";
  if (result.bad_hierarchy_count > 1)
    text += " (and " + std::to_string(result.bad_hierarchy_count - 1) + " more)";
  return text;
}

std::vector<std::string> FieldLineWarnings(const DrawingReadResult& result, const std::string& file_name) {
  std::vector<std::string> warnings;
  for (int line : result.bad_field_lines) {
    DrawingReadResult one;
    one.bad_field_line = line;
    warnings.push_back(FieldLineWarning(one, file_name));
  }
  const int more = result.bad_field_count - static_cast<int>(result.bad_field_lines.size());
  if (more > 0)
    warnings.push_back(std::to_string(more) + " more damaged field line" + (more == 1 ? "" : "s") + " of \"" +
                       file_name + "\" left out");
  return warnings;
}

bool IsDrawingHeader(std::string_view header) { return StartsWith(header, "Zandel"); }

DrawingVersion ParseDrawingVersion(std::string_view header) {
  // "Zandel ZANDEL PROGRAM Version %d.%d": the words must match, any amount
  // of white space between them.
  DrawingVersion version;
  FieldScanner scan(header);
  std::string_view word;
  bool words_match = scan.Word(&word) && word == "Zandel" && scan.Word(&word) && word == "ZANDEL" &&
                     scan.Word(&word) && word == "PROGRAM";
  if (words_match) {
    // "Version" is matched literally, so the number must follow it directly.
    std::string_view rest = scan.Rest();
    while (!rest.empty() && IsScanSpace(rest.front())) rest.remove_prefix(1);
    if (StartsWith(rest, "Version")) {
      FieldScanner numbers(rest.substr(7));
      int major;
      if (numbers.Int(&major)) {
        version.major = major;
        std::string_view after = numbers.Rest();
        int minor;
        if (!after.empty() && after.front() == '.' && FieldScanner(after.substr(1)).Int(&minor))
          version.minor = minor;
      }
    }
  }
  version.older = (version.major <= 2 && version.minor <= 3) ||
                  header.size() != static_cast<size_t>(kDrawingHeaderLength);
  return version;
}

DrawingReadResult ReadDrawingBody(LineReader& lines, DrawGenericStruct** objects, LayerTableStruct* layers,
                                  const LibraryListHook& load_libraries, std::vector<std::string>* probes) {
  DrawingReadResult result;
  auto line_too_long = [&] {
    result.status = DrawingReadStatus::kLineTooLong;
    result.line = lines.line_number();
    return result;
  };
  std::string_view line;
  if (!lines.Next(&line) || !StartsWith(line, "LIBS:")) {
    if (lines.too_long()) return line_too_long();
    result.status = DrawingReadStatus::kNotZandel;
    return result;
  }
  if (load_libraries) load_libraries(line.substr(5));
  result.unended_layer_section = ReadLayerSection(lines, *layers);
  if (lines.too_long()) return line_too_long();

  // Objects are linked at the tail, so the list keeps the file order (also
  // after a record error: what was read before it stays).
  DrawGenericStruct** tail = objects;
  while (*tail != nullptr) tail = &(*tail)->next;
  // Field and binding lines belong to the lib item record right before them.
  DrawLibItemStruct* field_owner = nullptr;
  // The lines of a design: a sheet's pins and references follow its S
  // line; a text's scope comes right after its record.
  DrawSheetStruct* sheet_owner = nullptr;
  DrawTextStruct* text_owner = nullptr;
  int text_line = 0;  // the first line of text_owner's record
  // The text of the last record, for its placement line, which may follow
  // its M line.
  DrawTextStruct* placed_text = nullptr;
  std::string sheet_scope;
  auto bad_hierarchy_line = [&] {
    if (result.bad_hierarchy_line == 0) result.bad_hierarchy_line = lines.line_number();
    ++result.bad_hierarchy_count;
  };
  std::unordered_set<std::string> owner_names;  // the owner's field names, once it has many
  while (lines.Next(&line)) {
    if (line.empty()) continue;
    if (line[0] == kFieldLetter) {
      LibItemFieldStruct field;
      bool taken = field_owner != nullptr && ParseFieldLine(line.substr(1), &field);
      if (taken) {
        std::vector<LibItemFieldStruct>& fields = field_owner->fields;
        if (fields.size() < kFieldNamesScanned) {
          taken = FindField(*field_owner, field.name) == nullptr;
        } else {
          if (owner_names.empty())
            for (const LibItemFieldStruct& f : fields) owner_names.insert(f.name);
          taken = owner_names.insert(field.name).second;
        }
        if (taken) fields.push_back(std::move(field));
      }
      if (!taken) {
        if (result.bad_field_line == 0) result.bad_field_line = lines.line_number();
        if (result.bad_field_lines.size() < kFieldLinesListed) result.bad_field_lines.push_back(lines.line_number());
        ++result.bad_field_count;
      }
      continue;
    }
    if (line[0] == kBindingLetter) {
      // Taken for an item that is not bound yet; anything else is skipped,
      // as a reader that knows only the records skips it.
      std::string_view name = BindingName(line.substr(1));
      if (field_owner != nullptr && field_owner->library.empty() && !name.empty())
        field_owner->library.assign(name);
      continue;
    }
    if (line[0] == kNoConnectLetter) {
      // The item before it keeps its field and binding lines after the
      // mark, as for a reader that skips the mark's line.
      if (DrawNoConnectStruct* mark = ParseNoConnect(line.substr(1))) {
        *tail = mark;
        tail = &mark->next;
      }
      continue;
    }
    if (line[0] == kPlacementLetter) {
      std::string_view word = line.substr(1);
      while (!word.empty() && (word.front() == ' ' || word.front() == '\t')) word.remove_prefix(1);
      while (!word.empty() && (word.back() == ' ' || word.back() == '\t' || word.back() == '\r')) word.remove_suffix(1);
      if (placed_text != nullptr && word == kAboveWord) placed_text->placement = kTextAbove;
      placed_text = nullptr;
      continue;
    }
    if (line[0] == kSheetLetter) {
      field_owner = nullptr;
      text_owner = nullptr;
      placed_text = nullptr;
      sheet_owner = ParseSheetLine(line.substr(1));
      sheet_scope.clear();
      if (sheet_owner == nullptr) {
        bad_hierarchy_line();
        continue;
      }
      *tail = sheet_owner;
      tail = &sheet_owner->next;
      result.design_lines.emplace_back(sheet_owner, lines.line_number());
      continue;
    }
    if (line[0] == kSheetPinLetter || line[0] == kSheetScopeLetter || line[0] == kSheetRefLetter) {
      if (sheet_owner == nullptr || !ParseSheetDetailLine(line, *sheet_owner, &sheet_scope)) bad_hierarchy_line();
      continue;
    }
    if (line[0] == kItemIdLetter) {
      uint32_t id = 0;
      if (field_owner != nullptr && field_owner->id == 0 && ParseItemIdLine(line.substr(1), &id))
        field_owner->id = id;
      else
        bad_hierarchy_line();
      continue;
    }
    if (line[0] == kNameScopeLetter) {
      if (text_owner == nullptr || !ParseNameScopeLine(line.substr(1), &text_owner->name_scope))
        bad_hierarchy_line();
      else
        result.design_lines.emplace_back(text_owner, text_line);
      text_owner = nullptr;
      continue;
    }
    if (line[0] == kProbeLetter) {
      // One word of printable characters; anything else is skipped as a
      // reader that knows only the records skips it.
      std::string_view name = line.substr(1);
      while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
      while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.remove_suffix(1);
      const bool word = !name.empty() && name.size() <= kProbeNameMax &&
                        std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 127; });
      if (probes != nullptr && word && probes->size() < kProbesMax &&
          std::find(probes->begin(), probes->end(), name) == probes->end())
        probes->emplace_back(name);
      continue;
    }
    const RecordKind* kind = FindRecordKind(line[0]);
    if (kind == nullptr) continue;
    field_owner = nullptr;
    sheet_owner = nullptr;
    text_owner = nullptr;
    placed_text = nullptr;
    if (!owner_names.empty()) owner_names.clear();  // clearing an empty set still wipes its buckets
    int bad_line = 0;
    DrawGenericStruct* object = kind->parse(line.substr(1), lines, &bad_line);
    if (object == nullptr) {
      if (lines.too_long()) return line_too_long();
      result.status = DrawingReadStatus::kRecordError;
      result.record_kind = kind->kind;
      result.line = bad_line;
      break;
    }
    *tail = object;
    tail = &object->next;
    if (object->kind == kKindLibItem) field_owner = static_cast<DrawLibItemStruct*>(object);
    if (object->kind == kKindText) {
      text_owner = placed_text = static_cast<DrawTextStruct*>(object);
      text_line = lines.line_number() - 1;
    }
  }
  if (lines.too_long()) return line_too_long();
  return result;
}

DrawingReadResult ReadDrawing(std::FILE* file, DrawGenericStruct** objects, LayerTableStruct* layers,
                              const LibraryListHook& load_libraries) {
  LineReader lines(file);
  std::string_view header;
  if (!lines.Next(&header) || !IsDrawingHeader(header)) {
    DrawingReadResult result;
    result.status = lines.too_long() ? DrawingReadStatus::kLineTooLong : DrawingReadStatus::kNotZandel;
    result.line = lines.too_long() ? lines.line_number() : 0;
    return result;
  }
  return ReadDrawingBody(lines, objects, layers, load_libraries);
}

bool RunDrawingConverter(const std::string& file_name) {
  pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // The editor ignores SIGXFSZ for itself; the converter gets the usual
    // action, as an ignored signal would be inherited.
    ::signal(SIGXFSZ, SIG_DFL);
    // The file name is one argument: it never becomes shell text.
    char* const argv[] = {const_cast<char*>("conv"), const_cast<char*>(file_name.c_str()), nullptr};
    ::execvp("conv", argv);
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string EncodeLibItemName(const std::string& name) {
  if (name.empty()) return std::string(kNoName);
  std::string out = name;
  for (char& c : out) {
    if (static_cast<unsigned char>(c) <= ' ') c = '~';
  }
  return out;
}

std::string DecodeLibItemName(std::string_view word) {
  if (word == kNoName) return "";
  std::string out(word);
  for (char& c : out) {
    if (c == '~') c = ' ';
  }
  return out;
}

namespace {

// Room one record takes at most: numbers are 16-bit (6 characters at most)
// and every field of a line has its separator, so a line of numbers stays
// within 64 characters; names and texts add their own length.
constexpr size_t kRecordLineRoom = 64;

size_t RecordRoom(const DrawGenericStruct& object) {
  switch (object.kind) {
    case kKindPolyline:
      return kRecordLineRoom * (1 + static_cast<const DrawPolylineStruct&>(object).points.size());
    case kKindText:
      // The record, its scope line ("M global") and its placement line.
      return 3 * kRecordLineRoom + static_cast<const DrawTextStruct&>(object).text.size() + 1;
    case kKindLibItem: {
      const auto& l = static_cast<const DrawLibItemStruct&>(object);
      size_t room = 3 * kRecordLineRoom + l.chip_name.size() + l.part_name.size() + 2 * kNoName.size() +
                    2 * kHiddenName.size() + 3 + l.library.size() + kRecordLineRoom;
      for (const LibItemFieldStruct& f : l.fields) room += FieldLineRoom(f);
      return room;
    }
    case kKindSheet: {
      // Every name written with escapes takes at most three times its length.
      const auto& sheet = static_cast<const DrawSheetStruct&>(object);
      size_t room = kRecordLineRoom + sheet.instance.size() + 3 * sheet.file.size();
      for (const DrawSheetPinStruct& pin : sheet.pins) room += kRecordLineRoom + 3 * pin.name.size();
      for (const DrawSheetRefStruct& ref : sheet.references)
        room += 2 * kRecordLineRoom + 3 * ref.path.size() + ref.reference.size() + kNoName.size();
      return room;
    }
    default:
      return kRecordLineRoom;
  }
}

// A lib item name as stored, padded to `width` ("%-10s" of the encoded name).
void PutName(TextCursor& out, const std::string& name, int width) {
  if (name.empty()) {
    out.Padded(kNoName, width, kPadRight);
    return;
  }
  for (char c : name) out.Char(static_cast<unsigned char>(c) <= ' ' ? '~' : c);
  if (name.size() < static_cast<size_t>(width)) out.Blanks(width - name.size());
}

// A lib item name's orientation letter: V vertical, H horizontal (and for
// an absent name), "Hidden" for a name that exists but is not shown.
void PutNameOrientation(TextCursor& out, const std::string& name, int orientation) {
  if (!name.empty() && orientation == -1) {
    out.Text(kHiddenName);
    return;
  }
  out.Char(orientation == 1 ? 'V' : 'H');
}

// Numbers of a record line, each as "%-4d" (or the given width) after a
// separator.
void PutNumbers(TextCursor& out, std::initializer_list<int> values, int width, char first_separator) {
  char separator = first_separator;
  for (int v : values) {
    out.Char(separator);
    out.Padded(v, width, kPadRight);
    separator = ' ';
  }
  out.Char('\n');
}

void PutRecord(TextCursor& out, const DrawGenericStruct& object) {
  switch (object.kind) {
    case kKindPolyline: {
      const auto& p = static_cast<const DrawPolylineStruct&>(object);
      // "P %c %2d %d\n", then "\t%-4d %-4d\n" per point.
      out.Text("P ");
      out.Char(p.width == 1 ? 'L' : 'B');
      out.Char(' ');
      out.Padded(p.layer, 2, kPadLeft);
      out.Char(' ');
      out.Int(p.Count());
      out.Char('\n');
      for (const DrawPoint& pt : p.points) PutNumbers(out, {pt.x, pt.y}, 4, '\t');
      break;
    }
    case kKindConnection: {
      const auto& c = static_cast<const DrawConnectionStruct&>(object);
      // "C %2d %-4d %-4d\n"
      out.Text("C ");
      out.Padded(c.layer, 2, kPadLeft);
      PutNumbers(out, {c.x, c.y}, 4, ' ');
      break;
    }
    case kKindText: {
      const auto& t = static_cast<const DrawTextStruct&>(object);
      // "T %2d %-4d %-4d %-4d[ %-4d]\n%s\n": the size only when 2 or more.
      out.Text("T ");
      out.Padded(t.layer, 2, kPadLeft);
      if (t.size >= 2) PutNumbers(out, {t.x, t.y, t.orientation, t.size}, 4, ' ');
      else PutNumbers(out, {t.x, t.y, t.orientation}, 4, ' ');
      // A line end inside the text would split the record; the file keeps
      // what the reader can take back, the text up to its first line end.
      std::string_view text = t.text;
      out.Text(text.substr(0, text.find_first_of("\r\n")));
      out.Char('\n');
      if (t.name_scope != kNameLocal) {
        std::string scope;
        AppendNameScopeLine(scope, t.name_scope);
        out.Text(scope);
      }
      if (t.placement == kTextAbove) {
        out.Char(kPlacementLetter);
        out.Char(' ');
        out.Text(kAboveWord);
        out.Char('\n');
      }
      break;
    }
    case kKindLibItem: {
      const auto& l = static_cast<const DrawLibItemStruct&>(object);
      // "L %-10s %-10s %c %c %-3d %-3d %-3d %-3d\n"
      out.Text("L ");
      PutName(out, l.chip_name, 10);
      out.Char(' ');
      PutName(out, l.part_name, 10);
      out.Char(' ');
      PutNameOrientation(out, l.chip_name, l.chip_name_orient);
      out.Char(' ');
      PutNameOrientation(out, l.part_name, l.part_name_orient);
      PutNumbers(out, {l.chip_name_x, l.chip_name_y, l.part_name_x, l.part_name_y}, 3, ' ');
      // "\t%-4d" x 7: unit, x, y, then the box as x1 y1 x2 y2.
      PutNumbers(out, {l.unit, l.x, l.y, l.bbox_x1, l.bbox_y1, l.bbox_x2, l.bbox_y2}, 4, '\t');
      PutNumbers(out, {l.transform[0][0], l.transform[0][1], l.transform[1][0], l.transform[1][1]}, 4, '\t');
      if (!l.library.empty()) {
        // "B %s\n": the library the part was placed from.
        out.Char(kBindingLetter);
        out.Char(' ');
        out.Text(l.library);
        out.Char('\n');
      }
      if (l.id != 0) {
        // "I %u\n": the part's identity in its drawing.
        out.Char(kItemIdLetter);
        out.Char(' ');
        out.Int(l.id);
        out.Char('\n');
      }
      if (!l.fields.empty()) {
        std::string lines;
        for (const LibItemFieldStruct& f : l.fields) AppendFieldLine(lines, f);
        out.Text(lines);
      }
      break;
    }
    case kKindNoConnect: {
      const auto& n = static_cast<const DrawNoConnectStruct&>(object);
      // "N %-4d %-4d\n"
      out.Char(kNoConnectLetter);
      PutNumbers(out, {n.x, n.y}, 4, ' ');
      break;
    }
    case kKindSheet: {
      std::string lines;
      AppendSheetLines(lines, static_cast<const DrawSheetStruct&>(object));
      out.Text(lines);
      break;
    }
    default:
      break;  // selection entries are never stored
  }
}

}  // namespace

void AppendDrawingRecord(std::string& out, const DrawGenericStruct& object) {
  size_t old = out.size();
  out.resize(old + RecordRoom(object));
  TextCursor cursor{out.data() + old};
  PutRecord(cursor, object);
  out.resize(static_cast<size_t>(cursor.p - out.data()));
}

bool WriteDrawing(std::FILE* file, const DrawGenericStruct* objects, const LayerTableStruct& layers,
                  const std::vector<std::string>& library_names, const std::vector<std::string>& probes) {
  constexpr size_t kBufferSize = 256 * 1024;
  std::string head = kDrawingHeader;
  head += "\nLIBS:";
  for (size_t i = 0; i < library_names.size(); ++i) {
    if (i > 0) head += ',';
    head += library_names[i];
  }
  head += '\n';
  AppendLayerSection(head, layers);
  if (std::fwrite(head.data(), 1, head.size(), file) != head.size()) return false;

  // Records go through one buffer, written out whenever the next record
  // might not fit; a record larger than the buffer is written on its own.
  std::vector<char> buffer(kBufferSize);
  TextCursor cursor{buffer.data()};
  auto flush = [&] {
    size_t n = static_cast<size_t>(cursor.p - buffer.data());
    cursor.p = buffer.data();
    return std::fwrite(buffer.data(), 1, n, file) == n;
  };
  for (const DrawGenericStruct* o = objects; o != nullptr; o = o->next) {
    size_t room = RecordRoom(*o);
    if (room > static_cast<size_t>(buffer.data() + buffer.size() - cursor.p) && !flush()) return false;
    if (room > buffer.size()) {
      std::string big;
      AppendDrawingRecord(big, *o);
      if (std::fwrite(big.data(), 1, big.size(), file) != big.size()) return false;
      continue;
    }
    PutRecord(cursor, *o);
  }
  if (!flush()) return false;
  for (const std::string& probe : probes) {
    const std::string line = std::string(1, kProbeLetter) + " " + probe + "\n";
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) return false;
  }
  return std::fflush(file) == 0 && !std::ferror(file);
}
