// The cursor: the one pointing position, drawn by the toolkit in XOR in one
// of seven shapes, with a stack so that nested operations can change the
// shape and put it back.
#pragma once

#include <cstdint>

// Shapes (`Kind`); any other value draws the arrow.
enum CursorKind : int16_t {
  CursorCrossHair = 0,
  CursorRubberLine = 1,
  CursorPlus = 2,
  CursorArrow = 3,
  CursorBox = 4,
  CursorRubberRect = 5,
  CursorUserDrawn = 6,
};

// The corners of a bent rubber line (CursorShape::Bend).
enum CursorBend : int16_t {
  CursorBendNone = 0,
  CursorBendHorizontalFirst = 1,
  CursorBendVerticalFirst = 2,
};

// One cursor state, as held in the stack and as passed by callers.
struct CursorShape {
  int16_t Kind = CursorCrossHair;
  int16_t HalfWidth = 0;   // box: half width
  int16_t HalfHeight = 0;  // box: half height
  int16_t AnchorX = 0;     // rubber line and rectangle: fixed end point x
  int16_t AnchorY = 0;     // likewise y
  int16_t Orthogonal = 0;  // rubber line: non-zero draws only a horizontal or vertical line
  void (*DrawProc)(int x, int y) = nullptr;  // user-drawn: draws the cursor itself in XOR
  // Orthogonal rubber line: 0 one line along the longer axis; otherwise an L
  // to (x, y) turning at (x, AnchorY) (CursorBendHorizontalFirst) or at
  // (AnchorX, y) (CursorBendVerticalFirst).
  int16_t Bend = 0;
  int16_t WasVisible = 0;  // while stacked: the cursor was visible when pushed
};

// Pushes that may be outstanding (the stack has one entry more).
constexpr int kCursorMaxPushes = 18;
// Where the cursor counts as drawn while hidden.
constexpr int kCursorHiddenPosition = -1000;
// Half length of the plus sign's arms.
constexpr int kCursorPlusArm = 5;

// The cursor position in screen pixels, shared with the editor, which may set
// it before waiting.  `GraphInit` puts it at the screen's centre.
extern int CursorX;
extern int CursorY;

void CursorPush();
void CursorPop();
// CursorPop that brings the shape back but leaves CursorX and CursorY
// where they are now.
void CursorPopKeepPlace();
// Copies the shape words and DrawProc into the current entry when the kind is
// 0..6; a null record or another kind changes nothing.  Set it while hidden.
void CursorSetShape(const CursorShape* shape);
// The current entry.
const CursorShape* CursorGetShape();
void CursorShow(int x, int y);
void CursorHide();
// Moves a visible cursor.
void CursorMove(int x, int y);
// Draws the current shape at (x, y) in XOR: a second draw erases it.
void CursorDraw(int x, int y);
bool CursorIsVisible();
// Pushes outstanding.
int CursorDepth();

// Back to the start state: entry 0 a cross-hair, hidden, nothing pushed.
void CursorReset();
