// The drawing operations through which the shared rendering rules draw.
// Each output medium implements them: the raster canvas of the printer
// program, PostScript text, and the editor's screen.
#pragma once

#include <cstdint>

#include "schematic/drawing.h"

// Text direction and justification codes of SetTextStyle.
enum TextDirection : int { kTextHorizontal = 0, kTextVertical = 1 };
enum TextHJustify : int { kJustLeft = 0, kJustHCenter = 1, kJustRight = 2 };
enum TextVJustify : int { kJustBottom = 0, kJustVCenter = 1, kJustTop = 2 };

class DrawingSink {
 public:
  virtual ~DrawingSink() = default;

  // Drawing units to device units: an arithmetic shift right by 2.  The
  // sum of a coordinate near the 16-bit limits and a size (a dot's half
  // side, a part's own offsets) may lie beyond them: it is shifted whole,
  // so that what lies beyond the limits is drawn beyond them, never cut
  // back to 16 bits at the other side of the page.
  static int ToDeviceX(int x) { return x >> 2; }
  static int ToDeviceY(int y) { return y >> 2; }

  // Sets the current point (drawing units).
  virtual void MoveTo(int x, int y) = 0;
  // Draws from the current point to (x, y) and makes it current (drawing units).
  virtual void LineTo(int x, int y) = 0;
  // An open path through `n` points (drawing units), filled when `fill`.
  virtual void Polygon(int n, const DrawPoint* points, bool fill) = 0;
  // A filled axis-parallel rectangle (drawing units).
  virtual void Box(int x1, int y1, int x2, int y2) = 0;
  // A circle outline; centre and radius in drawing units.
  virtual void Circle(int x, int y, int radius) = 0;
  // An arc outline from `start` to `end` degrees (end > start, both in
  // -1..721), measured from +x towards +y; centre and radius in drawing units.
  virtual void Arc(int x, int y, int start, int end, int radius) = 0;
  // Style of the following Text calls: a TextDirection, a size multiplier
  // from 1, a TextHJustify and a TextVJustify.
  virtual void SetTextStyle(int direction, int size, int hjustify, int vjustify) = 0;
  // Draws `text` at the current point in the current style.
  virtual void Text(const char* text) = 0;
  // Extent of `text` in device units at the current size.
  virtual int TextWidth(const char* text) = 0;
  virtual int TextHeight(const char* text) = 0;
  // A one-unit line in device coordinates.
  virtual void DeviceLine(int x1, int y1, int x2, int y2) = 0;
  // The bar over an inverted pin name: from (x, y) along (dx, dy), device
  // units; exactly one of dx, dy is non-zero (plus or minus TextWidth(text)).
  virtual void DrawOverbar(int x, int y, int dx, int dy, const char* text) = 0;

  // Where the media differ.  The shared rendering asks the sink instead of
  // keeping a renderer per medium; the defaults are the output programs'
  // rules, and the editor's screen overrides them.

  // Whether objects on a layer in `mode` (a LayerMode) are drawn.  The
  // output programs draw every layer that is not Off (N/A included); the
  // screen only On and Use.
  virtual bool LayerModeVisible(int mode) const { return mode != 0; }
  // True while the medium erases: every primitive is drawn, in the
  // background colour.
  virtual bool Erasing() const { return false; }
  // The shapes that follow belong to `layer` (kAutoBoxColourLayer: the
  // automatic box's body and pins); `shown` is false when the layer is
  // hidden and the text is drawn all the same (the screen then draws in the
  // background colour).  Media without colours ignore it.
  virtual void UseLayer(int /*layer*/, bool /*shown*/) {}
  // Thickness of the following MoveTo/LineTo lines.  False when the medium
  // has no thick lines: polylines of any width but 1 then become three
  // one-unit strokes.
  virtual bool SetLineThickness(int /*width*/) { return false; }
  // Marks the outer end of a pin (drawing units); the screen draws a small
  // circle there, the output programs nothing.
  virtual void MarkPinEnd(int /*x*/, int /*y*/) {}
  // A gap of the pin text placement, given in drawing units (1, 2 or 10), as
  // this medium takes it; the screen keeps a few pixels at every zoom.
  virtual int PinTextGap(int drawing_units) { return drawing_units; }
  // A length in this medium's device units (a text's width or height) in
  // drawing units; the screen's texts keep their size in pixels at every zoom.
  virtual int TextUnits(int device_units) { return device_units * 4; }
  // The extent of `text` in the current style as drawn, in drawing units.
  virtual int TextWidthUnits(const char* text) { return TextWidth(text) * 4; }
  virtual int TextHeightUnits(const char* text) { return TextHeight(text) * 4; }
  // Smallest width of the automatic box in drawing units: 48 times the
  // width of "M".
  virtual int AutoBoxMinWidth() { return kAutoBoxMinWidth; }
  // Drawing units between the wire and a net name placed above it (the
  // characters' cell edge): two device units, so that even a text anchored
  // between two device rows clears the wire; the screen keeps two pixels
  // at every zoom.
  virtual int TextAboveGap() { return 2 * 4; }
  // Whether a shape of the part being drawn whose points span (x1, y1) to
  // (x2, y2) can put anything on the medium: the corners of a rectangle, a
  // polygon's box, the centre of a circle or an arc reaching `radius`
  // drawing units beyond, the anchor of a text of `text_chars` characters
  // at size 1 (a name, a field, a text of the body), or (radius
  // kPinShape) a pin from its body end to its outer end with its bubble,
  // end mark and texts of up to `text_chars` characters.  Lines reach as
  // far as the part's thickest.  False lets the rendering skip the shape.
  // Media that draw everything keep true.
  static constexpr int kPinShape = -1;
  virtual bool PartShapeMayShow(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/, int /*radius*/,
                                size_t /*text_chars*/) {
    return true;
  }

  static constexpr int kAutoBoxMinWidth = 384;
};

// The pseudo-layer handed to UseLayer for the automatic box's lines.
constexpr int kAutoBoxColourLayer = -1;
