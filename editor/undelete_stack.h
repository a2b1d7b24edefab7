// The undelete stack shared by every drawing, and the deep copy and
// release of what goes on it: one struct, or a box (a chain of selection
// entries) together with the structs it points at.
#pragma once

#include "editor/pick.h"
#include "schematic/drawing.h"

// Entries the stack keeps; a push beyond them releases the oldest.
constexpr int kUndeleteStackSize = 9;

// One item on the stack: a struct or a box, owned by the stack, in no
// drawing's list.  A box keeps the corners it was selected with, so that
// placing it later centres the box cursor on the box itself.
struct UndeleteEntryStruct {
  DrawGenericStruct* item = nullptr;
  BoxCornersStruct corners;
};

// A deep copy: one struct, or a box as a new chain of entries in the same
// order, each pointing at a copy of its source's struct.
DrawGenericStruct* StructCopy(const DrawGenericStruct* item);
// Releases a struct with everything it owns; a box with every struct its
// entries point at, then the entries.
void StructFree(DrawGenericStruct* item);

// Puts an item on top; with the stack full the oldest entry is released
// first.  A box is given the corners it was selected with.
void UndeletePush(DrawGenericStruct* item, const BoxCornersStruct& corners);
// Takes the top entry off; false when the stack is empty.
bool UndeletePop(UndeleteEntryStruct* entry);
// The top entry without taking it, or null.
const UndeleteEntryStruct* UndeleteTop();
int UndeleteCount();
// Releases every entry (the program's end; tests).
void UndeleteClear();
