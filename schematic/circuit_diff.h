// The electrical difference of two circuits: what a reviewer needs to know
// about a change to a drawing, and nothing that only moved on the sheet.
//
// Parts are compared by reference; pins by "REFERENCE.PAD" (the pin's own
// number, or its pin number when the definition gives none).  A net is
// known by its name, and a net without a name by its pins: of a net that
// is in both circuits, the smallest pin (natural order) it has in both;
// of a net in one circuit only, its smallest pin.  No generated number
// ever names a net, so that an edit elsewhere changes no name.
//
// Nets of the two circuits are paired: first those of one name, then, of
// the rest, the two that share the most pins (ties: the pair whose
// smallest shared pin comes first), until no two unpaired nets share a pin.
//
// A part whose reference is gone and a part whose reference is new are
// one part renamed when they have the same definition (chip and library),
// the same pins, and every pin on paired nets (at least one pin
// connected); a part with no pin connected is renamed when it also stands
// at the same place.  Candidates are taken in natural order of reference.
//
// Supply, ground and flag symbols are no parts here: they name nets.
// Parts whose definition is missing, that have no reference, or share
// their reference with another part, are not compared (a defined part
// without pins, such as a title block, is skipped without a word): their reference
// is left out of both circuits (their pins out of every net) and reported.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "schematic/circuit.h"

enum class CircuitChangeKind {
  kPartRemoved,   // subject: reference; from: chip; to: value
  kPartAdded,     // as kPartRemoved
  kPartRenamed,   // subject: new reference; from: old reference
  kValue,         // subject: reference; from, to: the values
  kFootprint,     // subject: reference; from, to: the footprints
  kNetRenamed,    // from, to: the net's labels
  kPinMoved,      // subject: REF.PAD; from, to: net labels ("-": on no net)
};

// A net label: a name as `"NAME"` (quoted, `"` and `\` escaped with `\`),
// a net without one as `(REF.PAD)`, no net as `-`.
struct CircuitChangeStruct {
  CircuitChangeKind kind = CircuitChangeKind::kPinMoved;
  std::string subject;
  std::string from, to;
};

// A part left out of the comparison.
struct CircuitUncomparedStruct {
  std::string reference;  // may be empty
  std::string chip;
  std::string reason;     // "no definition", "no reference", "duplicate reference"
  bool in_old = false;    // found in the old circuit (else in the new one)
};

struct CircuitDiffStruct {
  // Sorted by kind (in the order of CircuitChangeKind), then by subject
  // (natural order), then by `from`.
  std::vector<CircuitChangeStruct> changes;
  std::vector<CircuitUncomparedStruct> uncompared;  // old circuit's first, each in part order
};

CircuitDiffStruct DiffCircuits(const CircuitStruct& old_circuit, const CircuitStruct& new_circuit);

// One circuit as the comparison takes it, holding its own copies of the
// few texts it needs (references, chips, values, footprints, pads, net
// names): it outlives the circuit and drawing it was made from, so that a
// program comparing two large drawings holds only one of them at a time.
class CircuitDiffSide {
 public:
  // `old_side`: the circuit is the old one (CircuitUncomparedStruct::in_old).
  CircuitDiffSide(const CircuitStruct& circuit, bool old_side);
  // The same, giving up the parts' pins as it takes them (less memory at
  // once); the circuit is of no use afterwards.
  CircuitDiffSide(CircuitStruct&& circuit, bool old_side);
  CircuitDiffSide(CircuitDiffSide&&) noexcept;
  ~CircuitDiffSide();

 private:
  friend CircuitDiffStruct DiffCircuits(const CircuitDiffSide& old_side, const CircuitDiffSide& new_side);
  struct Content;
  std::unique_ptr<Content> side_;
};

// The same as DiffCircuits of the two circuits the sides were made from.
CircuitDiffStruct DiffCircuits(const CircuitDiffSide& old_side, const CircuitDiffSide& new_side);

// One change as a line without its end:
//   removed REF CHIP "VALUE"
//   added REF CHIP "VALUE"
//   renamed OLDREF -> NEWREF
//   value REF "OLD" -> "NEW"
//   footprint REF "OLD" -> "NEW"
//   net OLDLABEL -> NEWLABEL
//   pin REF.PAD OLDLABEL -> NEWLABEL
std::string FormatCircuitChange(const CircuitChangeStruct& change);

// A part not compared, as a line without its end:
//   uncompared old|new REF CHIP: REASON
std::string FormatCircuitUncompared(const CircuitUncomparedStruct& part);

// `text` in double quotes, `"` and `\` escaped with `\`.
std::string QuoteCircuitName(const std::string& text);
