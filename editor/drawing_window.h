// Drawing windows: one toolkit window per open drawing, the current
// drawing, the view of a window (zoom and pan point), snapping, the redraw
// with scroll bars and sheet border, and automatic panning.
#pragma once

#include <string>

#include "schematic/drawing.h"
#include "schematic/drawing_file.h"

// Zooms a window may take: factors 1/16 (-6) to 16 (2); a new window shows
// the sheet at factor 1 (zoom -2, one pixel per 4 drawing units).
constexpr int kZoomMin = -6;
constexpr int kZoomMax = 2;
constexpr int kZoomNew = -2;
// Pixels added to the sheet's size when the visible fraction is computed.
constexpr double kSheetMarginPixels = 60.0;
// Thickness in pixels of the sheet border.
constexpr int kSheetBorderThickness = 3;
// Name given to a drawing that has none.
constexpr const char* kNoName = "noname.zdl";

// The snapped drawing coordinate: ((v + s/2) / s) * s with the snap step s,
// every division truncating toward zero.
int SnapToGrid(int v);
int SnapToGridStep(int v, int step);

// The zoom factor a zoom z shows: 2^(z + 2).
double ZoomFactor(int zoom);
// The fraction of the sheet a window shows along one axis: pixels over
// (sheet * factor + 60).
float VisibleFraction(int pixels, int sheet, int zoom);
// The pan coordinate a click at fraction p of a scroll bar asks for.
int PanFromScrollClick(double p, float visible, int sheet);
// Start and size of a scroll bar's thumb for a pan coordinate.
struct ThumbStruct {
  double start = 0;
  double size = 1;
};
ThumbStruct ScrollThumb(int pan, int sheet, float visible);

// Opens a window for a new drawing record: loaded from `file_name` (a list
// of files when empty) unless `empty`.  Null when the file failed to load:
// no window is made.
DrawingWindowStruct* DrawingWindowOpen(const std::string& file_name, bool empty);

// Makes `drawing` current; the windows are redrawn when `redraw`.
void DrawingWindowActivate(DrawingWindowStruct* drawing, bool redraw);

// The redraw routine of every drawing window.
void DrawingRedraw(int id);

// The drawing whose window is `id`, or null.
DrawingWindowStruct* DrawingOfWindow(int id);

// Installs the current window's rectangle and view as the viewport.
void DrawingViewInstall();

// Moves the cursor to the centre of the current window when it lies outside.
void CenterCursorInWindow();

// Moves a window's pan point by (dx, dy) drawing units; it stops at the
// limits of a 16-bit coordinate instead of wrapping round.
void DrawingWindowPanBy(int id, int dx, int dy);

// Idle hook of interactive picking: pans when the cursor left the window.
void AutoPanHook();
// Where a polyline being entered ends (drawing units), for the rubber band
// after an automatic pan; null: no polyline is being entered.
void AutoPanSetPolylineEnd(const int* xy);

// Rebuilds the layer label and status text and hands them to the window;
// brings it to the top and redraws it unless `no_redraw`.
void DrawingStatusRefresh(DrawingWindowStruct& drawing, bool no_redraw);
// The status text refreshed and the window redrawn.
void DrawingRefresh(DrawingWindowStruct& drawing);
// The modified mark (M or O) of every status text follows its drawing's
// flag, shown at once; the rest of the text keeps its last refresh.
void DrawingModifiedMarksFollow();

// The editor's queries and messages as the drawing file's read and save use them.
DrawingFileQueries EditorFileQueries();

// A relative name taken from the current directory; the case is kept.
std::string AbsoluteName(const std::string& name);

// The title a drawing window shows while names are on.  Its redraw shows
// it cut with `TitleCutToRoom` when the window is too narrow.
const char* DrawingWindowTitle(const DrawingWindowStruct& drawing);
// What marks a title cut at its left.
constexpr const char* kTitleCutMark = "...";
// The name as a title bar with `room` pixels for it shows it: whole when it
// fits, else its end behind "..." (a path keeps its file name), else empty.
std::string TitleCutToRoom(const std::string& name, int room);
