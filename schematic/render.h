// Drawing objects through a DrawingSink: polylines, buses, connections and
// texts here, lib items in part_render.h.  One set of rules for every
// medium; where the media differ the sink says how (drawing_sink.h).
#pragma once

#include <functional>
#include <string>

#include "schematic/drawing.h"
#include "schematic/drawing_sink.h"
#include "schematic/layers.h"
#include "schematic/library.h"

// What the rendering draws with and against.
struct RenderContext {
  DrawingSink& sink;
  const LayerTableStruct& layers;
  const LibraryList& libraries;
  // A lib item names a part that no loaded library defines; receives
  // "Failed to find part \"%s\" in library" and the item is not drawn.  The
  // output programs end through their fatal path here.
  std::function<void(const std::string& message)> missing_part;
};

// Half the side of a connection dot, drawing units.
constexpr int kConnectionHalfSide = 8;

// True when shapes on `layer` are drawn: the sink's rule for the layer's
// mode, or always while the sink erases.
bool LayerShown(const RenderContext& context, int layer);

// True when the layer's mode is visible by the sink's rule, erasing aside:
// what names and pin texts hand to UseLayer.
bool LayerModeShown(const RenderContext& context, int layer);

// Width 1: MoveTo and LineTo through the points.  Any other width: each
// segment as three one-unit device strokes side by side (across x for a
// vertical segment, across y otherwise), unless the sink draws thick lines.
void DrawPolyline(const RenderContext& context, const DrawPolylineStruct& polyline);

// A filled square of 16 drawing units around the dot's centre.
void DrawConnection(const RenderContext& context, const DrawConnectionStruct& connection);

// Half the side of the square a no-connect mark's cross fills, drawing
// units: a little wider than a connection dot, so that the two never look
// alike.
constexpr int kNoConnectHalfSide = 12;

// A cross of two diagonal lines through the marked point, on the Wire
// layer (its mode decides whether it is shown, its colour what it is drawn
// in): the mark belongs to the wiring, which it tells the reader to leave
// out.
void DrawNoConnect(const RenderContext& context, const DrawNoConnectStruct& mark);

// The text centred both ways on its position (a local name above it when
// so placed), then the style reset to direction 0, size 1, centred, which
// later texts rely on.  A port's name is framed by a flag pointing along
// the text, a global name by a frame pointed at both ends
// (DrawNameScopeFrame).
void DrawTextObject(const RenderContext& context, const DrawTextStruct& text);

// Device units (pixels on the screen) between a framed name and its frame.
constexpr int kNameFramePad = 2;
// The frame of a port or global name, in the text's layer: a box around
// the text `kNameFramePad` away, pointed at its end (a port) or at both
// ends (a global name) by half the box's height.  Nothing for a local name.
void DrawNameScopeFrame(const RenderContext& context, const DrawTextStruct& text);

// Drawing units a sheet pin's stroke reaches into the box from its point.
constexpr int kSheetPinStroke = 24;
// Half the side of the square that marks a sheet pin whose port is gone.
constexpr int kSheetPinGoneHalfSide = 12;

// The edge of its sheet's box a pin stands on (the nearest, for a pin that
// lies off the box), and the way into the box from it.
enum SheetPinSide : int { kSheetPinLeft, kSheetPinRight, kSheetPinTop, kSheetPinBottom };
SheetPinSide SheetPinSideOf(const DrawSheetStruct& sheet, const DrawSheetPinStruct& pin);

// A sheet: its box on the Gate layer, the instance name centred above it
// (RefDes layer) and the child's file name below it (Attr layer), drawn as
// a part's names are whatever those layers' modes; each pin a stroke from
// its point into the box (Pin layer) with its name inside beyond the
// stroke (PinNam layer).  A pin whose port is gone has a square around its
// point instead of the stroke and a line through its name.
void DrawSheet(const RenderContext& context, const DrawSheetStruct& sheet);

// A text placed above its anchor (kTextAbove): a horizontal text centred
// along x with the bottom of its cells the sink's TextAboveGap above y; a
// vertical one centred along y with its cells' right edge that gap left of
// x, where a vertical wire's name reads beside it.  Any orientation but
// vertical counts as horizontal, as the sinks draw it.
void DrawTextAbove(DrawingSink& sink, const DrawTextStruct& text);

// Draws one text with the shared call pattern: style, MoveTo, Text, reset.
void DrawStyledText(DrawingSink& sink, int x, int y, const std::string& text, int direction, int size,
                    int hjustify, int vjustify);

// Draws one object by its kind; a selection entry draws the object it
// points at.
void DrawStruct(const RenderContext& context, const DrawGenericStruct& object);

// Draws every object of a list in list order.
void DrawStructList(const RenderContext& context, const DrawGenericStruct* head);
