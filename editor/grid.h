// The grid of a drawing window: dots at the snap step, or at a multiple of
// it where they would stand closer than kGridMinPixels, over the sheet.  It
// is drawn under the objects: only pixels that show the background take a
// dot, so it goes in after the objects, a row of pixels at a time, and
// comes back where an erased object took it away.
#pragma once

struct DrawingWindowStruct;

// Closest two dots may stand, in pixels.
constexpr int kGridMinPixels = 8;

// The drawing units between two dots at zoom `zoom` with the snap step `snap`.
int GridStep(int snap, int zoom);

// Draws the grid of `drawing` in the screen rectangle (absolute pixels,
// inclusive) through the view mapping installed now; nothing while
// ShowGrid is off.
void GridDraw(const DrawingWindowStruct& drawing, int x1, int y1, int x2, int y2);

// After an object was erased in the current drawing's window: the dots
// under it come back.
void GridRestoreAfterErase();
// The same within the screen rectangle (absolute pixels, inclusive): after
// objects were drawn again there, the dots come back where they left the
// background showing, as a whole redraw puts them.
void GridRestoreIn(int x1, int y1, int x2, int y2);
