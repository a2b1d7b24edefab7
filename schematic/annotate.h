// Annotation: numbering the placed parts of a drawing per prefix (R?, R?,
// R? become R1, R2, R3) without ever making two parts of one name.
//
// A part name is read as a stem, a number and a unit suffix: "U12 (2)" is
// the stem U, the number 12 and the suffix " (2)".  A name that ends in "?"
// or is its part's bare prefix needs a number; so does every part after the
// first (in position order) of a name and unit used twice.  Names of other
// shapes ("RLOAD") are kept, as are parts without a name.
//
// Order: parts are taken by position, top to bottom and, in one row (the
// same y), left to right; each stem counts on its own.  The units of one
// chip share a number: units that had one name keep sharing it, and fresh
// units of one multi-unit chip fill one chip (a new number once a unit
// repeats).  A new number is the lowest one that no kept name of the stem
// uses, so R10 and R2 stay and fresh resistors become R1, R3, R4 ...
#pragma once

#include <cstddef>
#include <string>

#include "schematic/drawing.h"
#include "schematic/library.h"

// The longest part name (with its unit suffix) the editor takes, characters.
constexpr size_t kPartNameFieldMax = 254;

enum class AnnotateScope {
  kNeeded,  // only the parts that need a number
  kAll,     // every part with a numbered, "?" or bare-prefix name
};

struct AnnotateResult {
  bool done = false;  // false: a new name would not fit; nothing was changed
  int renamed = 0;    // parts whose name changed
  std::string error;  // why nothing was done
};

// Numbers the parts of `objects` in place.  A new name longer than
// kPartNameFieldMax refuses the whole annotation with a message.
AnnotateResult AnnotateParts(DrawGenericStruct* objects, const LibraryList& libraries, AnnotateScope scope);

// Numbering at placement: the name a part about to be placed takes so that
// annotation would keep it.  The stem is the library's prefix without a
// trailing "?"; a unit of a multi-unit chip joins the lowest-numbered chip
// of the same part (chip name) in `objects` that lacks that unit, any other
// part takes the lowest number that no part's name (without its unit
// suffix) uses.  Empty when the prefix leaves no stem.
std::string NextPartBase(const DrawGenericStruct* objects, const std::string& prefix, const std::string& chip_name,
                         int unit, bool multi_unit);
// The unit a new unit of a `unit_count`-unit chip would best be: the first
// one missing from the lowest-numbered chip of that part with a unit
// missing; 1 when there is none.
int NextFreeUnit(const DrawGenericStruct* objects, const std::string& prefix, const std::string& chip_name,
                 int unit_count);
