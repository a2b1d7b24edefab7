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
};

// The code as printed: DANGLE, TEE, PINMID, CROSS, DOTLONE, DOTOFF,
// PINNEAR, ONEPIN, OPEN, DUPNAME, NONUM, NOPART, NETNAMES, NAMESPLIT,
// TWOLIBS, PINTOUCH.
const char* CheckCodeText(CheckCode code);

// One finding.
struct CheckFindingStruct {
  CheckCode code = CheckCode::kDangling;
  int x = 0, y = 0;     // where, drawing units
  std::string message;  // what, in words
  std::vector<const DrawGenericStruct*> objects;  // the polylines, dots and lib items involved
  int pin = 0;  // the number of the pin involved, of the lib item among the objects; 0: none
};

// Every finding of the drawing, sorted by position (top to bottom, then
// left to right: y, then x), then by code and message; one place gives a
// finding of one kind and message once.  `snap` is the snap step, the
// touch tolerance of dots and the reach of the "near" checks.
std::vector<CheckFindingStruct> CheckDrawing(const DrawGenericStruct* objects, const LibraryList& libraries,
                                             int snap);

// "FILE:X:Y: CODE: message", without a line end.
std::string FormatFinding(const std::string& file, const CheckFindingStruct& finding);
