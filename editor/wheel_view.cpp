#include "editor/wheel_view.h"

#include <algorithm>
#include <cstdint>

#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "kelp/cursor.h"
#include "kelp/graphics.h"
#include "kelp/windows.h"
#include "platform/input_devices.h"

namespace {

// E(v) of the inverse mapping: pixels to drawing units at zoom z.
int Unscale(int v, int zoom) { return zoom <= 0 ? v * (1 << -zoom) : v >> zoom; }
// D(v) of the mapping: drawing units to pixels.
int Scale(int v, int zoom) { return zoom > 0 ? v * (1 << zoom) : v >> -zoom; }

int16_t Coordinate(int v) { return static_cast<int16_t>(std::clamp(v, INT16_MIN, INT16_MAX)); }

// The window's view as the mapping has it: centre, zoom and pan.
struct ViewOf {
  int cx, cy, zoom, px, py;
  explicit ViewOf(const WindowStruct* w)
      : cx(w->X1 + (w->X2 - w->X1) / 2), cy(w->Y1 + (w->Y2 - w->Y1) / 2), zoom(w->Zoom), px(w->PanX), py(w->PanY) {}
  int DrawingX(int sx) const { return px + Unscale(sx - cx, zoom); }
  int DrawingY(int sy) const { return py + Unscale(sy - cy, zoom); }
  int ScreenX(int x) const { return cx + Scale(x - px, zoom); }
  int ScreenY(int y) const { return cy + Scale(y - py, zoom); }
};

bool Inside(const WindowStruct* w, int x, int y) { return x >= w->X1 && x <= w->X2 && y >= w->Y1 && y <= w->Y2; }

// A rubber band anchored in the window stays on its drawing point: its
// anchor, a screen pixel, goes where that point is in the new view.  (A
// polyline's band is put on its last point exactly by the picking's idle
// hook as well.)
void RubberAnchorFollow(const WindowStruct* w, const ViewOf& before) {
  CursorShape shape = *CursorGetShape();
  if (shape.Kind != CursorRubberLine && shape.Kind != CursorRubberRect) return;
  if (!Inside(w, shape.AnchorX, shape.AnchorY) || CursorIsVisible()) return;
  const ViewOf after(w);
  shape.AnchorX = Coordinate(after.ScreenX(before.DrawingX(shape.AnchorX)));
  shape.AnchorY = Coordinate(after.ScreenY(before.DrawingY(shape.AnchorY)));
  CursorSetShape(&shape);
}

}  // namespace

int PanKeepingPoint(int pan, int offset, int zoom, int next) {
  return pan + Unscale(offset, zoom) - Unscale(offset, next);
}

void DrawingWheel(const WheelTurnStruct& turn, int window) {
  if (!DrawingOfWindow(window) || turn.Steps == 0) return;
  WindowStruct* w = WindowFind(window);
  const ViewOf before(w);
  // Over the frame or a scroll bar the nearest pixel of the content counts.
  const int sx = std::clamp(turn.X, static_cast<int>(w->X1), static_cast<int>(w->X2));
  const int sy = std::clamp(turn.Y, static_cast<int>(w->Y1), static_cast<int>(w->Y2));
  int px = before.px, py = before.py;
  if (turn.Shift & (ShiftFlagLeftShift | ShiftFlagRightShift)) {
    px -= turn.Steps * (before.DrawingX(w->X2) - before.DrawingX(w->X1)) / kWheelPanParts;
  } else if (turn.Shift & ShiftFlagCtrl) {
    py -= turn.Steps * (before.DrawingY(w->Y2) - before.DrawingY(w->Y1)) / kWheelPanParts;
  } else {
    // Away from the user enlarges, as ZoomOut does; at the limits nothing
    // more happens, without the message the menu entries give.
    const int next = std::clamp(before.zoom + turn.Steps, kZoomMin, kZoomMax);
    if (next == before.zoom) return;
    px = PanKeepingPoint(px, sx - before.cx, before.zoom, next);
    py = PanKeepingPoint(py, sy - before.cy, before.zoom, next);
    WindowSetZoom(window, next);
  }
  WindowSetPan(window, std::clamp(px, INT16_MIN, INT16_MAX), std::clamp(py, INT16_MIN, INT16_MAX));
  RubberAnchorFollow(w, before);

  // The command waiting below keeps its viewport; its view mapping follows
  // the window when it was this window's.
  const ViewMappingStruct mapping = ViewMapping();
  const bool was_this = mapping.ViewZoom == before.zoom && mapping.ViewPanX == before.px &&
                        mapping.ViewPanY == before.py && mapping.ViewLeft == w->X1 && mapping.ViewTop == w->Y1;
  ViewportPush();
  // A window partly under others is drawn with them, in their order.
  if (WindowIsOnTop(w))
    WindowRedraw(w);
  else
    WindowRedrawAll();
  ViewportPop();
  ViewSetZoom(was_this ? w->Zoom : mapping.ViewZoom);
  ViewSetPan(was_this ? w->PanX : mapping.ViewPanX, was_this ? w->PanY : mapping.ViewPanY);
  if (Editor().current_window == window) Editor().current_rect = WindowGetRect(window);
}
