// The drawing check: the wiring and naming mistakes that a net list hides
// (a wire end that touches nothing, a wire that looks joined to another but
// is not, a stray dot, a pin just off its wire, two parts of one name),
// each found with a short code, a message, the place in drawing units and
// the objects involved.
//
// Whether two things are joined is what the net list's joining (net_join.h)
// says, never a second reading of the touch rules; where things lie is
// found through a grid of cells, so the check grows near-linearly with the
// drawing.
//
// Wires, for the check, are the polylines on the Wire and Bus layers and
// every bus; lines on other layers (frames, drawings) are graphics: no
// finding is made about them, though the net list joins them as it does
// every polyline.
#pragma once

#include <string>
#include <vector>

#include "schematic/drawing.h"
#include "schematic/library.h"

// The kinds of findings.  Adding a check is adding a code here, its row in
// the code table and its function in the check table (drawing_check.cpp).
enum class CheckCode : int {
  kDangling,       // a wire or bus end that touches no wire, pin or dot
  kUnjoinedTee,    // a wire's end or corner on the middle of another wire, not joined
  kUnjoinedPin,    // a wire's end on a pin's middle, or a pin's end on a wire's middle, not joined
  kUnjoinedCross,  // wires crossing just by an end, or a wire crossing a pin, not joined
  kDotAlone,       // a connection dot with fewer than two wires or pins at it
  kDotOff,         // a connection dot near two wires or pins but on fewer than two
  kPinNear,        // an open pin whose end lies within the snap step of a wire
  kSinglePin,      // a net with exactly one pin
  kPartOpen,       // a part with every pin open
  kNameTwice,      // two parts of one part name (and unit)
  kNameUnset,      // a part name that is the bare prefix or ends in "?"
  kPartMissing,    // a part whose chip is in no loaded library
  kNetNamedTwice,  // two names on one net (by NetNam texts or supply symbols)
  kNameSplit,      // one NetNam text's name on nets that no wire or pin joins
  kPartTwice,      // a part read without its library while two libraries had its chip (part_binding.h)
  kPinTouch,       // a pin's outer end on a pin of another part, the two on no common net
  kPinOpen,        // a pin in no net, neither of type no_connect nor marked
  kMarkJoined,     // a pin under a no-connect mark that is connected
  kTwoDrivers,     // two outputs, or two power outputs, on one net
  kOutputOnPower,  // an output on a power output's net
  kPinConflict,    // any other pair of pin types the conflict table forbids on one net
  kNoDriver,       // a net of inputs only, nothing drives it
  kPowerUndriven,  // a part's power input on a net with no power output and no power flag
  kNameOff,        // a net name text a few steps from a wire but not on it: it names nothing
  kSingleLabel,    // a net whose only connection is its net name: no other net carries the name
  // Designs of many drawings (design_check.h):
  kSheetPinNoPort,  // a sheet pin whose child drawing has no port of its name
  kPortNoPin,       // a port of a child drawing that a sheet using it has no pin for
  kSheetFile,       // a sheet whose file cannot be followed or read
  kSheetLoop,       // a sheet that contains itself, or a design too deep or too large
  kGlobalPort,      // a global name used as a port name
  kSheetName,       // two sheets of one drawing with one instance name
  kPortTwice,       // one port name on two port texts of one drawing
};
constexpr int kCheckCodeCount = static_cast<int>(CheckCode::kPortTwice) + 1;

// How much a finding matters.  kOff: the settings turn its code off; such
// findings are kept only to be shown on request, and never make a check fail.
enum class CheckSeverity : int8_t { kOff, kWarning, kError };

// "error", "warning", "note" (kOff, as compilers name what does not count).
const char* CheckSeverityText(CheckSeverity severity);

// The number of pin types (PinType, kUnknown included).
constexpr int kPinTypeCount = static_cast<int>(PinType::kUnspecified) + 1;

// What the check reports and how: the severity of each code, and the
// severity of each pair of pin types meeting on one net (kOff: allowed).
// A pin of no given type (kUnknown) counts as passive.
struct CheckSettingsStruct {
  CheckSeverity severity[kCheckCodeCount];
  CheckSeverity conflict[kPinTypeCount][kPinTypeCount];
};

// The shipped settings: every code's default severity and the default pin
// conflict table (docs/check.md shows both).
const CheckSettingsStruct& DefaultCheckSettings();

// Reads "CODE=error|warning|off ..." (blanks or commas between entries)
// into `settings`; false with `error` set on a word it does not know.
bool ParseCheckSeverities(const std::string& text, CheckSettingsStruct& settings, std::string* error);
// Reads "TYPE:TYPE=error|warning|off ..." (pin type words; "ok" as off)
// into `settings`, both orders of each pair; false with `error` set.
bool ParsePinConflicts(const std::string& text, CheckSettingsStruct& settings, std::string* error);

// The code as printed: DANGLE, TEE, PINMID, CROSS, DOTLONE, DOTOFF,
// PINNEAR, ONEPIN, OPEN, DUPNAME, NONUM, NOPART, NETNAMES, NAMESPLIT,
// TWOLIBS, PINTOUCH, PINOPEN, NCJOINED, DRIVERS, OUTPWR, PINTYPES,
// NODRIVER, PWRIN, NAMEOFF, ONELABEL, SHEETPIN, PORTPIN, SHEETFILE,
// SHEETLOOP, GLOBALPORT, SHEETNAME, PORTTWICE.
const char* CheckCodeText(CheckCode code);
// The code of a printed code text; false for another text.
bool CheckCodeFromText(const std::string& text, CheckCode* code);

// A pin named by a finding.
struct CheckPinStruct {
  std::string part;  // the part name, else the chip name
  int number = 0;    // the pin number (from 1, PINS order)
  std::string pad;   // the pin's own number; the number as text when the library gives none
  std::string type;  // its type word; "" when the library gives none
  bool operator==(const CheckPinStruct&) const = default;
};

// One finding.
struct CheckFindingStruct {
  CheckCode code = CheckCode::kDangling;
  int x = 0, y = 0;     // where, drawing units
  std::string message;  // what, in words
  std::vector<const DrawGenericStruct*> objects;  // the polylines, dots and lib items involved
  int pin = 0;  // the number of the pin involved, of the lib item among the objects; 0: none
  CheckSeverity severity = CheckSeverity::kError;
  std::vector<CheckPinStruct> pins;  // the pins involved, in the order the message names them
};

// Every finding of the drawing, sorted by position (top to bottom, then
// left to right: y, then x), then by code and message; one place gives a
// finding of one kind and message once.  `snap` is the snap step, the
// touch tolerance of dots and the reach of the "near" checks.
// Each finding carries the severity `settings` give it (the defaults when
// null); findings of codes turned off are kept, with kOff.
std::vector<CheckFindingStruct> CheckDrawing(const DrawGenericStruct* objects, const LibraryList& libraries,
                                             int snap, const CheckSettingsStruct* settings = nullptr);

// "FILE:X:Y: SEVERITY: CODE: message", without a line end.
std::string FormatFinding(const std::string& file, const CheckFindingStruct& finding);

// The findings as one JSON document (docs/check.md gives the schema),
// ending in a line end.
std::string FindingsJson(const std::string& file, const std::vector<CheckFindingStruct>& findings);
// The same with the file of each finding (a design's drawings); `file`
// names the whole.
std::string FindingsJson(const std::string& file, const std::vector<CheckFindingStruct>& findings,
                         const std::vector<std::string>& files);
