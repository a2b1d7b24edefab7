// Undo and redo.  Every command that may change a drawing runs in the
// menus' frame, which asks this module, when the command is over, what the
// command changed in each open drawing: its objects (found by identity and
// compared member by member) and its layer table.  The difference is kept
// as one step per drawing, so that no command can be missed.
//
// Each drawing has a history: a copy of what it held after the last
// command (shared, unchanged, with the steps that refer to the same
// contents) and the steps.  A step holds, for each run of objects that
// changed, the copies of the run before and after; undo and redo replace
// the run in the drawing's list with fresh copies.  The history owns
// copies only, never an object of a drawing or of the undelete stack.
//
// What a command's end finds, and what undo and redo change, is also
// reported to the screen (ScreenListChanged), so that the reach the window
// keeps for each object stays in step with the list.
#pragma once

#include <cstddef>

#include "editor/menus.h"
#include "schematic/drawing.h"

// Steps kept per drawing: at most this many, and the oldest are dropped
// as well while the copies that only the steps hold take more bytes than
// the budget.  The latest step is always kept.
constexpr size_t kUndoMaxSteps = 1000;
constexpr size_t kUndoBudgetBytes = size_t{64} << 20;

// The messages of an empty history.
constexpr const char* kNothingToUndo = "Nothing to undo";
constexpr const char* kNothingToRedo = "Nothing to redo";

// The menus' frame: a command that may change drawings starts and ends.
// At the start every open drawing gets a history if it has none (what it
// holds then is where its undo stops); at the end what each one changed is
// recorded as a step.
void UndoCommandBegin();
void UndoCommandEnd();
// The drawing is closed: its history goes with it.
void UndoForget(const DrawingWindowStruct* drawing);

// The Modify entries: take back the last step of the current drawing, or
// make again the last one taken back.  Steps that only put objects in
// another order (a move given up) go with the step before them.
CommandResult Undo();
CommandResult Redo();

// Steps of a drawing's history that can be undone and redone; the bytes
// of copies that its steps hold (the figures of the benchmark and tests).
size_t UndoStepsBack(const DrawingWindowStruct& drawing);
size_t UndoStepsForward(const DrawingWindowStruct& drawing);
size_t UndoStepBytes(const DrawingWindowStruct& drawing);
// Forgets every history (tests).
void UndoClearAll();
