// EditPart: every text of a placed part in one form (its part name, Value,
// Footprint, Datasheet and every other field, each shown or hidden), taken
// in one step; and the double click on a part that opens it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "editor/menus.h"
#include "kelp/form.h"
#include "schematic/drawing.h"

constexpr const char* kPickPartToEdit = "Pick part to edit:";
constexpr const char* kEditPartTitle = "Part properties";
constexpr const char* kReferenceRow = "Reference";
// Shown when a value had to be cut to fit the drawing file's line.
constexpr const char* kEditPartCutFormat = "%s cut to %zu characters";

// The fields every form offers, in this order after the part name, also
// when the part has none of them yet.
constexpr const char* kEditPartStandardFields[] = {"Value", "Footprint", "Datasheet"};

// The rows of the form for `item`: the part name first (without the
// " (n)" of a unit when `unit_suffix` is not empty), then the standard
// fields, then the item's other fields in their order.
std::vector<FormRowStruct> EditPartRows(const DrawLibItemStruct& item, const std::string& unit_suffix);

// Puts the accepted rows into `item`; the names of the rows whose texts
// had to be cut to fit a field line (with the length they kept) go to
// `cut`.  True when anything changed.
bool EditPartApply(DrawLibItemStruct& item, const std::vector<FormRowStruct>& rows, const std::string& unit_suffix,
                   std::vector<std::pair<std::string, size_t>>* cut);

// The Modify entry: picks a part and runs the form.
CommandResult EditPart();

// The double click on (x, y), screen pixels (the "DoubleClickEdit" option):
// on a part of the current drawing, EditPart on that part.
void EditPartDoubleClick(int x, int y);
