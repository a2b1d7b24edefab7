// Cursor drawing, visibility and the cursor stack.
#include "kelp/cursor.h"

#include <cstdlib>

#include "kelp/events.h"
#include "kelp/graphics.h"
#include "kelp/mouse.h"
#include "platform/bgi.h"

// Every push saves this shared position and the matching CursorPop brings it back.
int CursorX = 0;
int CursorY = 0;

namespace {

// The position saved by a push.  Kept beside the shape rather than in its
// anchor words, so that a rubber band is still anchored where it was after a
// nested pop-up has pushed and popped the cursor.
struct SavedPosition {
  int x = 0, y = 0;
};

// Entry `depth` is the current shape; a push copies it into the next slot, so the new current
// entry starts as a copy of the one below.
struct CursorState {
  CursorShape stack[kCursorMaxPushes + 1];
  SavedPosition saved[kCursorMaxPushes + 1];
  int depth = 0;  // pushes outstanding; stack[depth] is current
  bool visible = false;
  // Where the XOR image now lies, so hide and move can erase it by drawing the same shape there
  // again; while hidden, both hold kCursorHiddenPosition.
  int drawnX = kCursorHiddenPosition, drawnY = kCursorHiddenPosition;
};

CursorState cursor;

CursorShape& Current() { return cursor.stack[cursor.depth]; }

bool MouseOn() { return (InputGetDevices() & InputMouse) != 0; }

// Full-screen horizontal and vertical lines through the point.
void CrossHair(int x, int y) {
  bgi::line(0, y, ScreenMaxX, y);
  bgi::line(x, 0, x, ScreenMaxY);
}

void CrossHairShape(const CursorShape&, int x, int y) { CrossHair(x, y); }

void RubberLine(const CursorShape& s, int x, int y) {
  CrossHair(x, y);
  if (!s.Orthogonal) {
    bgi::line(s.AnchorX, s.AnchorY, x, y);
  } else if (s.Bend == CursorBendHorizontalFirst || s.Bend == CursorBendVerticalFirst) {
    // The L's second leg lies on the cross-hair's line through (x, y), so
    // only the first leg is drawn, stopping a pixel short of the corner:
    // drawn twice in XOR, the corner would vanish.
    if (s.Bend == CursorBendHorizontalFirst && x != s.AnchorX)
      bgi::line(s.AnchorX, s.AnchorY, x > s.AnchorX ? x - 1 : x + 1, s.AnchorY);
    else if (s.Bend == CursorBendVerticalFirst && y != s.AnchorY)
      bgi::line(s.AnchorX, s.AnchorY, s.AnchorX, y > s.AnchorY ? y - 1 : y + 1);
  } else if (std::abs(s.AnchorX - x) < std::abs(s.AnchorY - y)) {
    // The longer axis wins: anchor (10,10) and cursor (13,40) give |dx| 3 < |dy| 30, so the line
    // runs vertically to (10,40).
    bgi::line(s.AnchorX, s.AnchorY, s.AnchorX, y);
  } else {
    // Equal distances also fall here and draw a horizontal line.
    bgi::line(s.AnchorX, s.AnchorY, x, s.AnchorY);
  }
}

// Three parallel lines each way make arms three pixels thick, each 2 × 5 + 1 = 11 pixels long.
void PlusSign(const CursorShape&, int x, int y) {
  for (int d = -1; d <= 1; ++d) {
    bgi::line(x - kCursorPlusArm, y + d, x + kCursorPlusArm, y + d);
    bgi::line(x + d, y - kCursorPlusArm, x + d, y + kCursorPlusArm);
  }
}

void Box(const CursorShape& s, int x, int y) {
  CrossHair(x, y);
  bgi::rectangle(x - s.HalfWidth, y - s.HalfHeight, x + s.HalfWidth, y + s.HalfHeight);
}

// Only the two sides through the anchor are drawn; the other two lie on the cross-hair's lines.
void RubberRectangle(const CursorShape& s, int x, int y) {
  CrossHair(x, y);
  bgi::line(x, s.AnchorY, s.AnchorX, s.AnchorY);
  bgi::line(s.AnchorX, y, s.AnchorX, s.AnchorY);
}

// With no DrawProc, a user-drawn cursor draws nothing.
void UserDrawn(const CursorShape& s, int x, int y) {
  if (s.DrawProc) s.DrawProc(x, y);
}

// How each kind is drawn; a kind not listed is the arrow.
struct ShapeDrawer {
  int kind;
  int lineStyle;  // -1: the routine's own
  void (*draw)(const CursorShape& s, int x, int y);
};

const ShapeDrawer kShapeDrawers[] = {
    {CursorCrossHair, bgi::DOTTED_LINE, CrossHairShape}, {CursorRubberLine, bgi::DOTTED_LINE, RubberLine},
    {CursorPlus, bgi::SOLID_LINE, PlusSign},             {CursorBox, bgi::DOTTED_LINE, Box},
    {CursorRubberRect, bgi::DOTTED_LINE, RubberRectangle}, {CursorUserDrawn, -1, UserDrawn},
};

}  // namespace

// Draws on the whole screen in XOR, whatever the viewport, so a second identical call erases the
// shape; it restores colour and viewport, but always leaves a solid line style and copy mode.
void CursorDraw(int x, int y) {
  const CursorShape& s = Current();
  int colour = GetColor();
  bgi::setwritemode(bgi::XOR_PUT);
  ViewportPush();
  ViewportSet(0, 0, ScreenMaxX, ScreenMaxY);
  ColorSet(0, 0);
  const ShapeDrawer* drawer = nullptr;
  for (const ShapeDrawer& d : kShapeDrawers) {
    if (d.kind == s.Kind) drawer = &d;
  }
  if (!drawer) {
    ArrowPut(x, y);
  } else {
    // The user-drawn entry has -1, so its routine draws with whatever line style is set.
    if (drawer->lineStyle >= 0) bgi::setlinestyle(drawer->lineStyle, 0, bgi::NORM_WIDTH);
    drawer->draw(s, x, y);
  }
  SetColor(colour);
  ViewportPop();
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::NORM_WIDTH);
  bgi::setwritemode(bgi::COPY_PUT);
}

// While hidden, drawnX is -1000, so a show at any on-screen point also moves the mouse to it.
void CursorShow(int x, int y) {
  if (cursor.visible) KelpFatal("Cursor is already visible.");
  cursor.visible = true;
  if (MouseOn() && (x != cursor.drawnX || y != cursor.drawnY)) MouseSetPosition(x, y);
  CursorDraw(x, y);
  cursor.drawnX = x;
  cursor.drawnY = y;
}

void CursorHide() {
  if (!cursor.visible) KelpFatal("Cursor is already invisible.");
  // Erases at the drawn position, not at CursorX/CursorY, which may have changed since the show.
  CursorDraw(cursor.drawnX, cursor.drawnY);
  cursor.drawnX = cursor.drawnY = kCursorHiddenPosition;
  cursor.visible = false;
}

// Erases the old image before drawing the new one; while hidden it does nothing, not even moving
// the mouse.
void CursorMove(int x, int y) {
  if (!cursor.visible) return;
  if (MouseOn() && (x != cursor.drawnX || y != cursor.drawnY)) MouseSetPosition(x, y);
  CursorDraw(cursor.drawnX, cursor.drawnY);
  CursorDraw(x, y);
  cursor.drawnX = x;
  cursor.drawnY = y;
}

// Copies field by field and leaves WasVisible alone, so a stacked entry keeps its flag.
void CursorSetShape(const CursorShape* shape) {
  if (!shape || shape->Kind < CursorCrossHair || shape->Kind > CursorUserDrawn) return;
  CursorShape& c = Current();
  c.Kind = shape->Kind;
  c.HalfWidth = shape->HalfWidth;
  c.HalfHeight = shape->HalfHeight;
  c.AnchorX = shape->AnchorX;
  c.AnchorY = shape->AnchorY;
  c.Orthogonal = shape->Orthogonal;
  c.DrawProc = shape->DrawProc;
  c.Bend = shape->Bend;
}

const CursorShape* CursorGetShape() { return &Current(); }

// Depth can reach 18, using all 19 entries; the copy carries WasVisible into the new entry too,
// and the cursor is hidden last.
void CursorPush() {
  if (cursor.depth >= kCursorMaxPushes) KelpFatal("Cursor stack overflow");
  CursorShape& c = Current();
  cursor.saved[cursor.depth] = {CursorX, CursorY};
  c.WasVisible = cursor.visible;
  cursor.stack[cursor.depth + 1] = c;
  ++cursor.depth;
  if (c.WasVisible) CursorHide();
}

// Brings back the shape below and the position saved by its push; if that entry was visible, the
// cursor must be hidden by now, since CursorShow stops with a fatal error otherwise.
void CursorPop() {
  if (cursor.depth == 0) KelpFatal("Cursor stack underflow");
  --cursor.depth;
  const CursorShape& c = Current();
  CursorX = cursor.saved[cursor.depth].x;
  CursorY = cursor.saved[cursor.depth].y;
  if (c.WasVisible) CursorShow(CursorX, CursorY);
}

// The position is read before the pop and written back after it, so it survives the pop.
void CursorPopKeepPlace() {
  const int x = CursorX, y = CursorY;
  if (cursor.depth == 0) KelpFatal("Cursor stack underflow");
  --cursor.depth;
  CursorX = x;
  CursorY = y;
  if (Current().WasVisible) CursorShow(CursorX, CursorY);
}

bool CursorIsVisible() { return cursor.visible; }
int CursorDepth() { return cursor.depth; }

// Clears the whole stack and all saved positions, and sets drawnX/drawnY back to the hidden
// position.
void CursorReset() {
  cursor = CursorState{};
  CursorX = CursorY = 0;
}
