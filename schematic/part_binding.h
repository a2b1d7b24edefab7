// Which library a placed part's definition comes from.  A lib item is bound
// to the library it was placed from (its "B" line in the drawing file), so
// that loading or freeing other libraries never gives it another symbol.
// An item read without that line is bound when its drawing is read, to the
// library the search by chip name finds then (newest first).
#pragma once

#include <string>
#include <vector>

#include "schematic/drawing.h"
#include "schematic/drawing_check.h"
#include "schematic/library.h"

// Binds the lib items of `objects` after their drawing was read:
// - an unbound item whose chip a loaded library has is bound to the
//   library FindPart finds it in; when another loaded library has the chip
//   too, that one is kept as the item's `library_rival`;
// - a bound item whose library is loaded under a name that differs only in
//   case (the output programs take library names in lower case) takes the
//   loaded library's name.
// Items whose chip no loaded library has stay as they are.
void BindLibItems(DrawGenericStruct* objects, const LibraryList& libraries);

// The warning about an item bound by name while two libraries offered its
// chip: "Part \"U1\" (LM358) is found in libraries \"a\" and \"b\"; \"a\" is
// used" ("Part (LM358) ..." without a part name); "" for any other item.
std::string PartBindingWarning(const DrawLibItemStruct& item);

// The binding warnings of a list, in list order, each text once.
std::vector<std::string> PartBindingWarnings(const DrawGenericStruct* objects);

// The check's findings of the same (TWOLIBS), one per item, at the item.
void AddPartBindingFindings(const DrawGenericStruct* objects, std::vector<CheckFindingStruct>& findings);
