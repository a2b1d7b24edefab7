// Named fields of placed parts (Value, Footprint, Datasheet and any name a
// user gives) and the default fields of part definitions: their limits,
// their line in the drawing file, and the lookups the net list formats use.
//
// A field line follows the three lines of its lib item record:
//   F x y orientation shown name value
// "F" is no record letter, so a reader that knows only the records skips
// it.  The name has every byte up to the blank, "%" and DEL written as
// "%XX"; the value, the rest of the line after one blank, has the same
// done to every byte below the blank, "%" and DEL, and keeps its blanks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "schematic/drawing.h"
#include "schematic/library.h"

// Longest field name and value the model keeps, characters.  A field line
// stays within the 252 characters (and its line end) that a reader taking
// lines in pieces of 253 takes whole.
constexpr size_t kFieldNameMax = 32;
constexpr size_t kFieldValueMax = 160;
constexpr size_t kFieldLineMax = 252;

// The standard field names.
constexpr const char* kFieldValue = "Value";
constexpr const char* kFieldFootprint = "Footprint";
constexpr const char* kFieldDatasheet = "Datasheet";
constexpr const char* kFieldDescription = "Description";

// The field called `name` (exact match), or null.
const LibItemFieldStruct* FindField(const DrawLibItemStruct& item, std::string_view name);
LibItemFieldStruct* FindField(DrawLibItemStruct& item, std::string_view name);

// The value of field `name`, or empty.
std::string FieldValue(const DrawLibItemStruct& item, std::string_view name);

// `text` cut to what a field may hold: no line end (cut at the first), at
// most `max` characters, and as much as fits a field line together with
// `name`.  `*cut` (when given) tells whether anything was taken off.
std::string FieldValueFitted(std::string_view name, std::string_view text, bool* cut = nullptr);
std::string FieldNameFitted(std::string_view text, bool* cut = nullptr);

// Sets (or adds, hidden, at the item's position) field `name` to `value`,
// fitted as above.
LibItemFieldStruct& SetField(DrawLibItemStruct& item, const std::string& name, const std::string& value);

// Removes field `name`; false when there was none.
bool RemoveField(DrawLibItemStruct& item, std::string_view name);

// Copies the default fields of a definition onto a newly placed item: each
// one hidden, at the item's position.
void CopyDefaultFields(DrawLibItemStruct& item, const LibraryEntryStruct& entry);

// Appends the field line of `field` ("F ...\n").
void AppendFieldLine(std::string& out, const LibItemFieldStruct& field);

// Most characters a field line takes, its line end included.
size_t FieldLineRoom(const LibItemFieldStruct& field);

// Parses a field line (without its "F"); false when it is malformed.
bool ParseFieldLine(std::string_view rest, LibItemFieldStruct* field);

// A "#FIELD NAME VALUE" line of a library, after "#FIELD"; false when it
// has no name.  "~" in the name stands for a blank.
bool ParseLibraryFieldLine(std::string_view rest, LibraryFieldStruct* field);
