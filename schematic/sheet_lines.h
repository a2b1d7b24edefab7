// The drawing file's lines of a design of many drawings.  None begins with
// a record letter, so a reader that knows only the records skips them all
// and sees the drawing as it always was (its net list unchanged):
//
//   S X1 Y1 X2 Y2 INSTANCE FILE   a sheet, in its place among the records:
//                                 its box, its instance name and its child
//                                 drawing's file, relative to this one's folder
//   s NAME X Y                    a pin of the sheet before it, on its edge
//   d PATH                        the r lines after it are for the instance
//                                 at PATH below the sheet ("ch1/amp"); a sheet's
//                                 r lines begin with its own child
//   r ID REFERENCE                the reference this design gives to the part
//                                 with identity ID in that instance
//   I ID                          after a lib item record: the part's identity
//                                 in its drawing, a number from 1
//   M port | M global             right after a text record: the net name is
//                                 a port of its drawing, or a global name
//
// FILE, NAME and PATH have every byte up to the blank, "%" and DEL written
// as "%XX"; REFERENCE is written as the lib item record writes part names
// (blanks as "~"); an INSTANCE is a word of its own that needs no escapes.
// With the limits below an S, s or d line stays within 252 characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "schematic/drawing.h"

// Longest instance name, characters: printable, no blank, no "/", no "%"
// (so that it is written as it is, and a path of them fits a line).
constexpr size_t kSheetInstanceMax = 32;
// Longest child file name, characters, and its longest written form: an S
// line stays within the 252 characters a reader taking lines in pieces of
// 253 takes whole.
constexpr size_t kSheetFileMax = kFileNameMax;
constexpr size_t kSheetFileWrittenMax = 180;
// Longest port (and sheet pin) name, characters.
constexpr size_t kPortNameMax = 64;

// The letters of the lines.
constexpr char kSheetLetter = 'S';
constexpr char kSheetPinLetter = 's';
constexpr char kSheetScopeLetter = 'd';
constexpr char kSheetRefLetter = 'r';
constexpr char kItemIdLetter = 'I';
constexpr char kNameScopeLetter = 'M';

// True for a name a sheet instance may have.
bool IsSheetInstanceName(std::string_view name);

// Why a sheet cannot have this instance name or file name ("" when it
// can): "Instance name ..." or "Sheet file name ..." with the reason.
std::string SheetNamesProblem(std::string_view instance, std::string_view file);

// The escapes of FILE, NAME and PATH and their reverse; false when a "%"
// is not followed by two hex digits.
std::string EncodeSheetWord(std::string_view text);
bool DecodeSheetWord(std::string_view word, std::string* text);

// A sheet from the rest of its S line (after the letter), or null when it
// is malformed.
DrawSheetStruct* ParseSheetLine(std::string_view rest);

// Reads an s, d or r line (whole, letter included) into `sheet`; `*scope`
// is the path the d line before set ("" at the sheet's start).  False when
// the line is malformed.
bool ParseSheetDetailLine(std::string_view line, DrawSheetStruct& sheet, std::string* scope);

// An item identity from the rest of an I line; false unless it is a
// number from 1 to 2^32-1.
bool ParseItemIdLine(std::string_view rest, uint32_t* id);

// A NetNameScope from the rest of an M line; false for any other word.
bool ParseNameScopeLine(std::string_view rest, uint8_t* scope);

// The lines of a sheet: S, its s lines, then its r lines by path (d lines
// between them), paths in the order they first come.
void AppendSheetLines(std::string& out, const DrawSheetStruct& sheet);

// The M line of a text whose scope is not local; nothing for a local name.
void AppendNameScopeLine(std::string& out, uint8_t scope);
