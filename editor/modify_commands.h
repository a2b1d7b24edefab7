// The Modify menu: move, copy, delete, bring back, cut, paste and drop
// structs or boxes of structs, and edit the names and turn of a placed part.
#pragma once

#include "editor/menus.h"
#include "editor/pick.h"
#include "schematic/drawing.h"

// The prompts of the picks and the messages of an empty stack.
constexpr const char* kPickToMove = "Pick struct to move:";
constexpr const char* kPickToCopy = "Pick struct to copy";
constexpr const char* kPickToDelete = "Pick struct to delete";
constexpr const char* kPickToCut = "Pick struct to cut";
constexpr const char* kPickLibItemToEdit = "Pick Library Item to Edit:";
constexpr const char* kNothingToUndelete = "No struct to undelete";
constexpr const char* kNothingToPaste = "No struct to paste";
constexpr const char* kNothingToDrop = "No struct to drop";
constexpr const char* kDroppingTop = "Dropping top of stack";
// EditLibItem's menu, question and messages.
constexpr const char* kModifyLibItemTitle = "Modify Lib Item";
constexpr const char* kNewPartNamePrompt = "Enter new part name:";
constexpr const char* kChipNameNotDrawable = "Chip name is NOT drawable for this item";
constexpr const char* kNoPartName = "Picked item has no part name";
constexpr const char* kNoChipName = "Picked item has no chip name";
// Milliseconds "Dropping top of stack" stays up.
constexpr int kDropMessageMs = 200;


CommandResult ModifyMove();
CommandResult ModifyCopy();
CommandResult EditLibItem();
CommandResult ModifyDelete();
CommandResult ModifyUnDel();
CommandResult ModifyCut();
CommandResult ModifyPaste();
CommandResult ModifyDrop();

// The steps the commands share, on the current drawing's window.
// Takes `item` (a struct or a box of the drawing) out of the list, erases
// it and puts it on the undelete stack.  Only at the start of a command,
// before it changed anything: the repaint relies on the list being as the
// last command's end left it.
void DeleteItem(DrawingWindowStruct& drawing, DrawGenericStruct* item, const BoxCornersStruct& corners);
// The same for a wire (AutoJunctions): the dots on it that no longer join
// three wire ends go with it; the wire alone goes on the undelete stack.
void DeleteWireAndLoneDots(DrawingWindowStruct& drawing, DrawPolylineStruct* wire);
// Draws `item` in its normal colours and links it at the head of the
// drawing's list; a box's structs are linked one by one and its entries
// released.
void LinkItem(DrawingWindowStruct& drawing, DrawGenericStruct* item);
// Takes the top of the undelete stack back into the drawing; false when
// the stack is empty.
bool UndeleteInto(DrawingWindowStruct& drawing);
