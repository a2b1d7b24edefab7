// The drawing check's codes, severities and pin conflict table, and the
// forms in which its findings are written.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "schematic/drawing_check.h"

namespace {

// One-letter aliases keep each cell of the kCodes and kConflicts tables one column wide. The
// parsers and report writers below use the same aliases.
constexpr CheckSeverity E = CheckSeverity::kError;
constexpr CheckSeverity W = CheckSeverity::kWarning;
constexpr CheckSeverity O = CheckSeverity::kOff;

// One row per check code: the word used in reports and in severity settings, and the severity the
// code has before any setting changes it.
struct CodeRow {
  CheckCode code;
  const char* text;
  CheckSeverity severity;  // by default
};

// Errors are what makes the net list differ from what the drawing shows or
// what the circuit needs; warnings what is untidy or may be meant.
constexpr CodeRow kCodes[] = {
    {CheckCode::kDangling, "DANGLE", W},       {CheckCode::kUnjoinedTee, "TEE", E},
    {CheckCode::kUnjoinedPin, "PINMID", E},    {CheckCode::kUnjoinedCross, "CROSS", E},
    {CheckCode::kDotAlone, "DOTLONE", W},      {CheckCode::kDotOff, "DOTOFF", E},
    {CheckCode::kPinNear, "PINNEAR", E},       {CheckCode::kSinglePin, "ONEPIN", E},
    {CheckCode::kPartOpen, "OPEN", E},         {CheckCode::kNameTwice, "DUPNAME", E},
    {CheckCode::kNameUnset, "NONUM", E},       {CheckCode::kPartMissing, "NOPART", E},
    {CheckCode::kNetNamedTwice, "NETNAMES", W}, {CheckCode::kNameSplit, "NAMESPLIT", O},
    {CheckCode::kPartTwice, "TWOLIBS", W},     {CheckCode::kPinTouch, "PINTOUCH", E},
    {CheckCode::kPinOpen, "PINOPEN", E},       {CheckCode::kMarkJoined, "NCJOINED", W},
    {CheckCode::kTwoDrivers, "DRIVERS", E},    {CheckCode::kOutputOnPower, "OUTPWR", E},
    {CheckCode::kPinConflict, "PINTYPES", E},  {CheckCode::kNoDriver, "NODRIVER", E},
    {CheckCode::kPowerUndriven, "PWRIN", E},   {CheckCode::kNameOff, "NAMEOFF", E},
    {CheckCode::kSingleLabel, "ONELABEL", W},
    {CheckCode::kSheetPinNoPort, "SHEETPIN", E}, {CheckCode::kPortNoPin, "PORTPIN", W},
    {CheckCode::kSheetFile, "SHEETFILE", E},   {CheckCode::kSheetLoop, "SHEETLOOP", E},
    {CheckCode::kGlobalPort, "GLOBALPORT", E}, {CheckCode::kSheetName, "SHEETNAME", E},
    {CheckCode::kPortTwice, "PORTTWICE", W},
};
// Fails the build when kCodes and CheckCode differ in length, so adding a code without a row here
// does not compile.
static_assert(sizeof kCodes / sizeof kCodes[0] == kCheckCodeCount, "a row for every code");

// The pin conflict table, in the order of PinType after kUnknown (which
// reads as passive): input, output, bidirectional, tri_state, passive,
// power_in, power_out, open_collector, open_emitter, no_connect,
// unspecified.  Symmetric.
constexpr CheckSeverity kConflicts[kPinTypeCount - 1][kPinTypeCount - 1] = {
    //        in out bi tri pas pin pout oc oe nc uns
    /* in  */ {O, O, O, O, O, O, O, O, O, E, W},
    /* out */ {O, E, W, E, O, O, E, E, E, E, W},
    /* bi  */ {O, W, O, W, O, O, E, W, W, E, W},
    /* tri */ {O, E, W, O, O, O, E, E, E, E, W},
    /* pas */ {O, O, O, O, O, O, O, O, O, E, W},
    /* pin */ {O, O, O, O, O, O, O, O, O, E, W},
    /* pout*/ {O, E, E, E, O, O, E, E, E, E, W},
    /* oc  */ {O, E, W, E, O, O, E, O, W, E, W},
    /* oe  */ {O, E, W, E, O, O, E, W, O, E, W},
    /* nc  */ {E, E, E, E, E, E, E, E, E, E, E},
    /* uns */ {W, W, W, W, W, W, W, W, W, E, W},
};

// Fills the whole kPinTypeCount square, although kConflicts has no row or column for index 0
// (kUnknown). That index borrows passive's row and column, and other indices shift down by one.
// For example, unknown against output reads kConflicts[4][1], the passive row and output column,
// which is O.
CheckSettingsStruct MakeDefaults() {
  CheckSettingsStruct s{};
  for (const CodeRow& row : kCodes) s.severity[static_cast<int>(row.code)] = row.severity;
  for (int a = 0; a < kPinTypeCount; ++a) {
    for (int b = 0; b < kPinTypeCount; ++b) {
      const int ia = a == 0 ? static_cast<int>(PinType::kPassive) : a;
      const int ib = b == 0 ? static_cast<int>(PinType::kPassive) : b;
      s.conflict[a][b] = kConflicts[ia - 1][ib - 1];
    }
  }
  return s;
}

// Writes *severity only when the word is known, so a failed call leaves it untouched. "ok" is
// taken as off only when ok_allowed is set; the pin conflict parser sets it and the code parser
// does not.
bool SeverityFromWord(const std::string& word, bool ok_allowed, CheckSeverity* severity) {
  if (word == "error") *severity = E;
  else if (word == "warning") *severity = W;
  else if (word == "off" || (ok_allowed && word == "ok")) *severity = O;
  else return false;
  return true;
}

// The entries of a setting: words parted by blanks or commas.
std::vector<std::string> Entries(const std::string& text) {
  std::vector<std::string> entries;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == ',') {
      if (!word.empty()) entries.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  // The last word has no separator after it, so it is pushed here. Runs of blanks or commas give
  // no empty entries: " a,,b " yields "a" and "b", and a blank text yields none.
  if (!word.empty()) entries.push_back(word);
  return entries;
}

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      // Texts of a drawing are bytes of no known encoding: every byte
      // outside printable ASCII is written as the code point of its value.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

// A linear search over kCodes, returning "?" for a value that has no row.
const char* CheckCodeText(CheckCode code) {
  for (const CodeRow& row : kCodes)
    if (row.code == code) return row.text;
  return "?";
}

bool CheckCodeFromText(const std::string& text, CheckCode* code) {
  for (const CodeRow& row : kCodes) {
    // The match is exact and case-sensitive, so "dangle" does not match DANGLE.
    if (text == row.text) {
      *code = row.code;
      return true;
    }
  }
  return false;
}

const char* CheckSeverityText(CheckSeverity severity) {
  // Only error and warning have their own words; any other severity, off included, prints as
  // "note".
  return severity == E ? "error" : severity == W ? "warning" : "note";
}

const CheckSettingsStruct& DefaultCheckSettings() {
  // Built once on first call and shared by every caller. The reference is const, so changing
  // settings needs a copy.
  static const CheckSettingsStruct defaults = MakeDefaults();
  return defaults;
}

// Entries apply in order, so a later entry for the same code wins. On the first bad entry it sets
// *error and returns false, and the entries before it stay written into settings.
bool ParseCheckSeverities(const std::string& text, CheckSettingsStruct& settings, std::string* error) {
  for (const std::string& entry : Entries(text)) {
    const size_t equals = entry.find('=');
    CheckCode code;
    CheckSeverity severity;
    // The split is at the first '=': in "DANGLE=off=x" the severity part "off=x" is rejected.
    if (equals == std::string::npos || !CheckCodeFromText(entry.substr(0, equals), &code) ||
        !SeverityFromWord(entry.substr(equals + 1), false, &severity)) {
      *error = "\"" + entry + "\" is not CODE=error, CODE=warning or CODE=off with a code of the check";
      return false;
    }
    settings.severity[static_cast<int>(code)] = severity;
  }
  return true;
}

// Entries have the form TYPE:TYPE=SEVERITY, split at the first ':' and the first '='. A '=' before
// the ':' (as in "in=out:x") is rejected.
bool ParsePinConflicts(const std::string& text, CheckSettingsStruct& settings, std::string* error) {
  for (const std::string& entry : Entries(text)) {
    const size_t colon = entry.find(':'), equals = entry.find('=');
    std::optional<PinType> a, b;
    CheckSeverity severity;
    if (colon == std::string::npos || equals == std::string::npos || equals < colon ||
        !(a = PinTypeFromWord(entry.substr(0, colon))) ||
        !(b = PinTypeFromWord(entry.substr(colon + 1, equals - colon - 1))) ||
        !SeverityFromWord(entry.substr(equals + 1), true, &severity)) {
      *error = "\"" + entry + "\" is not TYPE:TYPE=error, warning or ok with two pin types";
      return false;
    }
    const int ia = static_cast<int>(*a), ib = static_cast<int>(*b);
    // Both cells are set, so the table stays symmetric whichever type comes first.
    settings.conflict[ia][ib] = settings.conflict[ib][ia] = severity;
    // A pin of no type reads as passive, and follows passive's row.
    const int passive = static_cast<int>(PinType::kPassive), unknown = static_cast<int>(PinType::kUnknown);
    // Recopied after every entry, so passive:output=error also makes unknown:output an error. An
    // entry naming the unknown type directly is overwritten here by passive's cells.
    for (int t = 0; t < kPinTypeCount; ++t) {
      // For t == unknown, the passive-against-passive cell is used, so unknown against unknown
      // matches passive against passive.
      settings.conflict[unknown][t] = settings.conflict[passive][t == unknown ? passive : t];
      settings.conflict[t][unknown] = settings.conflict[unknown][t];
    }
  }
  return true;
}

// One line in the form file:x:y: severity: CODE: message, for example "a.sch:100:200: error: TEE:
// ...".
std::string FormatFinding(const std::string& file, const CheckFindingStruct& finding) {
  return file + ":" + std::to_string(finding.x) + ":" + std::to_string(finding.y) + ": " +
         CheckSeverityText(finding.severity) + ": " + CheckCodeText(finding.code) + ": " + finding.message;
}

std::string FindingsJson(const std::string& file, const std::vector<CheckFindingStruct>& findings) {
  // Every finding is attributed to file.
  return FindingsJson(file, findings, {});
}

// files[i], when present, names the file of finding i; findings past its end use file. Off
// findings are counted in neither total.
std::string FindingsJson(const std::string& file, const std::vector<CheckFindingStruct>& findings,
                         const std::vector<std::string>& files) {
  int errors = 0, warnings = 0;
  std::string out = "{\"file\": " + JsonText(file) + ", \"findings\": [";
  for (size_t i = 0; i < findings.size(); ++i) {
    const CheckFindingStruct& f = findings[i];
    errors += f.severity == E;
    warnings += f.severity == W;
    out += i == 0 ? "\n  " : ",\n  ";
    out += "{\"file\": " + JsonText(i < files.size() ? files[i] : file) + ", \"x\": " + std::to_string(f.x) + ", \"y\": " + std::to_string(f.y) +
           ", \"code\": " + JsonText(CheckCodeText(f.code)) + ", \"severity\": " +
           JsonText(CheckSeverityText(f.severity)) + ", \"message\": " + JsonText(f.message) + ", \"parts\": [";
    std::vector<std::string> parts;
    // The parts list takes names from library items among the objects, using the chip name when
    // the part name is empty. It then adds the parts of the finding's pins. Each name appears
    // once, in first-seen order.
    for (const DrawGenericStruct* o : f.objects) {
      if (o->kind != kKindLibItem) continue;
      const auto& item = static_cast<const DrawLibItemStruct&>(*o);
      const std::string name = item.part_name.empty() ? item.chip_name : item.part_name;
      bool seen = false;
      for (const std::string& p : parts) seen = seen || p == name;
      if (!seen) parts.push_back(name);
    }
    for (const CheckPinStruct& pin : f.pins) {
      bool seen = false;
      for (const std::string& p : parts) seen = seen || p == pin.part;
      if (!seen) parts.push_back(pin.part);
    }
    for (size_t p = 0; p < parts.size(); ++p) out += (p ? ", " : "") + JsonText(parts[p]);
    out += "], \"pins\": [";
    for (size_t p = 0; p < f.pins.size(); ++p) {
      const CheckPinStruct& pin = f.pins[p];
      // The std::string wrap is needed: without it the two literals would be added as pointers.
      out += std::string(p ? ", " : "") + "{\"part\": " + JsonText(pin.part) +
             ", \"pin\": " + std::to_string(pin.number) + ", \"pad\": " + JsonText(pin.pad) +
             ", \"type\": " + JsonText(pin.type) + "}";
    }
    out += "]}";
  }
  // A non-empty list ends with its closing bracket on its own line, while an empty one prints as
  // "[]".
  out += findings.empty() ? "" : "\n";
  out += "], \"errors\": " + std::to_string(errors) + ", \"warnings\": " + std::to_string(warnings) + "}\n";
  return out;
}
