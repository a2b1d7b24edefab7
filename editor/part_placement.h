// Placing parts from the loaded libraries into the current drawing: the
// part name and unit questions, the "Transform" menu with its preview, the
// outline that follows the cursor, the chip and part names; and turning or
// mirroring a part already placed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/menus.h"
#include "kelp/cursor.h"
#include "schematic/drawing.h"
#include "schematic/library.h"

// The questions and messages of placement.
constexpr const char* kPartNamePrompt = "Library part name:";
constexpr const char* kUnitPromptFormat = "This chip has %d multiple units. Which one (1-%d):";
constexpr const char* kPlacePartFormat = "Place part \"%s\"";
// The same wait when the part hangs on the pointer (PlaceAtPointer) and the
// keys below turn it there.
constexpr const char* kPlaceAtPointerFormat = "Place \"%s\": click  r/R rotate  x/y mirror  Esc cancel";
// The same wait for the next copy of a part just placed (PlaceRepeats).
constexpr const char* kPlaceRepeatFormat = "Place \"%s\": click  r/R rotate  x/y mirror  Esc ends placing";
// The keys that turn a part hanging on the pointer, as the Transform
// menu's entries do: r RotateR, R RotateL, x MirrorX, y MirrorY.
constexpr int kPlaceKeyRotateR = 'r', kPlaceKeyRotateL = 'R', kPlaceKeyMirrorX = 'x', kPlaceKeyMirrorY = 'y';
constexpr const char* kShowChipNameQuestion = "Display chip name?";
constexpr const char* kShowPartNameQuestion = "Display part name?";
constexpr const char* kReferencePrompt = "Part name:";
// Asked when the part's definition has a default Value field: an empty
// answer keeps the default, an answer of blanks alone cancels the placement.
constexpr const char* kValuePrompt = "Value:";
constexpr const char* kTransformTitle = "Transform";

// Longest typed library part name, and longest part name (with its unit).
constexpr int kLibraryPartNameMax = 80;
constexpr int kReferenceNameMax = 254;

// Where an item not placed yet stands.
constexpr int kNotPlaced = -20000;

// The entries of the "Transform" menu, in menu order.
enum TransformEntry : int {
  kTransformPlaceIt = 0,
  kTransformNothing = 1,  // the empty line
  kTransformRotateR = 2,
  kTransformRotateL = 3,
  kTransformMirrorX = 4,
  kTransformMirrorY = 5,
};

// Multiplies the transform t (t11 t12 / t21 t22) on the right by the
// entry's coefficients (p q / r s).  While a part is being placed MirrorX
// negates the first column and MirrorY the second; on a placed item
// (`placed`) the two mirrors are exchanged.  The empty line and PlaceIt
// change nothing.
void TransformApply(int16_t t[2][2], int entry, bool placed);

// The part name an answer gives: "%s (%d)" with the unit when `with_unit`,
// else the answer itself; the name is cut so that the whole stays within
// kReferenceNameMax characters.
std::string ReferenceName(const std::string& answer, int unit, bool with_unit);

// The placement preview point: three quarters of the screen width and half
// its height, in drawing units of the view installed now.
void PreviewPoint(int* x, int* y);

// Draws `entry` at the preview point with the transform and unit in the
// current view, after saving the screen beneath; PreviewErase puts the
// screen back.  One preview at a time.
void PreviewDraw(const LibraryEntryStruct& entry, const int16_t t[2][2], int unit);
void PreviewErase();
// The screen goes back and the part is drawn again, to stay there until the
// screen is redrawn.
void PreviewKeep();
bool PreviewShown();

// Draw menu entry DrawLibItem: asks for the part and places it; returns the
// new item (not linked) for the menu to link into the current drawing.
// With PlaceAtPointer the Transform menu is left out: the part hangs on the
// pointer at once and the placing keys turn it there.  With PlaceRepeats
// too, a part placed asks to be run again, and that run hangs the same
// part, turned the same way, on the pointer without asking its name or
// its unit (the next free one under QuickPlace, else 1).
CommandResult DrawLibItemCommand();

// Lets the user move `item` with its outline cursor ("Place part \"%s\"" with the chip name); a
// position of -20000 starts at the window's visible centre, snapped. On a pick moves the item
// to the snapped point with its names and bounding box and returns 1; on cancel returns 0 and
// leaves the item unchanged.
int LibItemPlacePosition(DrawLibItemStruct* item);
// The same wait where the placing keys (kPlaceKeyRotateR ..) also turn the
// outline, through TransformApply as a part being placed; the item takes the
// transform shown when it is placed.  They are served before bound keys.
int LibItemPlaceTurning(DrawLibItemStruct* item);
// The Transform menu's entry a placing key stands for, or -1.
int PlacingKeyEntry(int key);

// Rotates/mirrors a placed item through the "Transform" menu at `where` (placed-item mirrors);
// erases and redraws it per operation; true when any operation was applied.
bool LibItemTransform(DrawLibItemStruct* item, int where);

// The outline of a part as the placement cursor draws it: line segments in
// the part's own frame (drawing units around its origin): rectangles, pins
// from end to end and polygon edges, or the automatic box's body and pins.
struct OutlineSegment {
  int16_t u1, v1, u2, v2;
};
std::vector<OutlineSegment> PartOutline(const LibraryEntryStruct& entry);
// Draws the outline at (x, y) with the transform, in view units of the
// installed view, with the current colour and write mode.
void DrawPartOutline(const std::vector<OutlineSegment>& outline, int x, int y, const int16_t t[2][2]);

// The cursor of placement (user-drawn): the outline of `entry` (none: an
// empty outline) with the transform at the snapped point under the cursor,
// in the highlight colour, inside the current drawing window.
CursorShape PlacementCursor(const LibraryEntryStruct* entry, const int16_t t[2][2]);
// The same cursor for a placed item whose part is in no loaded library:
// the outline of the bounding box stored with it.
CursorShape StoredBoxCursor(const DrawLibItemStruct& item);
