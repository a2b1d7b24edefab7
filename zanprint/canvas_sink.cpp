// The drawing operations on the raster canvas: drawing units become device
// units by an arithmetic shift right by 2.
#include "zanprint/canvas_sink.h"

#include <climits>
#include <cstdio>
#include <cstring>

// The new current point is kept in device units, so Text, DrawOverbar and the next LineTo start
// from it without converting again.
void CanvasSink::MoveTo(int x, int y) {
  x_ = ToDeviceX(x);
  y_ = ToDeviceY(y);
}

// Draws from the current point, which is already in device units, and then makes the converted end
// the current point, so a run of LineTo calls draws one connected path.
void CanvasSink::LineTo(int x, int y) {
  const int dx = ToDeviceX(x), dy = ToDeviceY(y);
  CanvasLine(canvas_, x_, y_, dx, dy);
  x_ = dx;
  y_ = dy;
}

// Only the given points are joined: no segment back to points[0] is added here, so a closed
// outline must repeat its first point at the end.
void CanvasSink::Polygon(int n, const DrawPoint* points, bool fill) {
  if (fill && !polygon_warning_given_) {
    std::fputs("Warning: polygon fill not supported - ignored.\n", stderr);
    polygon_warning_given_ = true;
  }
  // With no points nothing is drawn; with one point the current point only moves.
  if (n < 1 || points == nullptr) return;
  MoveTo(points[0].x, points[0].y);
  for (int i = 1; i < n; ++i) LineTo(points[i].x, points[i].y);
}

void CanvasSink::Box(int x1, int y1, int x2, int y2) {
  CanvasFillBox(canvas_, ToDeviceX(x1), ToDeviceY(y1), ToDeviceX(x2), ToDeviceY(y2));
}

// The radius goes through the same shift as a coordinate: a radius of 100 drawing units becomes 25
// pixels.
void CanvasSink::Circle(int x, int y, int radius) {
  CanvasArc(canvas_, ToDeviceX(x), ToDeviceY(y), ToDeviceX(radius), 0, 360);
}

void CanvasSink::Arc(int x, int y, int start, int end, int radius) {
  CanvasArc(canvas_, ToDeviceX(x), ToDeviceY(y), ToDeviceX(radius), start, end);
}

void CanvasSink::SetTextStyle(int direction, int size, int hjustify, int vjustify) {
  style_ = CanvasTextStyleStruct{direction, size, hjustify, vjustify};
}

void CanvasSink::Text(const char* text) { CanvasText(canvas_, x_, y_, style_, text); }

// Each character is 8 device pixels wide times the magnification: "abc" at size 2 gives 3 * 8 * 2
// = 48, worked out in long long and clamped to the int range.
int CanvasSink::TextWidth(const char* text) {
  const long long width = static_cast<long long>(text != nullptr ? std::strlen(text) : 0) * 8 * style_.size;
  return width > INT_MAX ? INT_MAX : width < INT_MIN ? INT_MIN : static_cast<int>(width);
}

int CanvasSink::TextHeight(const char*) { return 8 * style_.size; }

// Takes device coordinates as they are and leaves the current point where it was.
void CanvasSink::DeviceLine(int x1, int y1, int x2, int y2) { CanvasLine(canvas_, x1, y1, x2, y2); }

// Takes device coordinates as they are and moves the current point to the overbar's end.
void CanvasSink::DrawOverbar(int x, int y, int dx, int dy, const char*) {
  CanvasLine(canvas_, x, y, x + dx, y + dy);
  x_ = x + dx;
  y_ = y + dy;
}
