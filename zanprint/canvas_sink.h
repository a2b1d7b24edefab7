// The printer program's DrawingSink: the shared rendering rules draw on the
// raster canvas through it.
#pragma once

#include "schematic/drawing_sink.h"
#include "zanprint/canvas.h"

class CanvasSink : public DrawingSink {
 public:
  explicit CanvasSink(CanvasStruct& canvas) : canvas_(canvas) {}

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  // The outline only: a fill is not supported, which is said once per run.
  void Polygon(int n, const DrawPoint* points, bool fill) override;
  void Box(int x1, int y1, int x2, int y2) override;
  void Circle(int x, int y, int radius) override;
  void Arc(int x, int y, int start, int end, int radius) override;
  void SetTextStyle(int direction, int size, int hjustify, int vjustify) override;
  void Text(const char* text) override;
  int TextWidth(const char* text) override;
  int TextHeight(const char* text) override;
  void DeviceLine(int x1, int y1, int x2, int y2) override;
  void DrawOverbar(int x, int y, int dx, int dy, const char* text) override;

  // The current point, device units.
  int CurrentX() const { return x_; }
  int CurrentY() const { return y_; }
  const CanvasTextStyleStruct& Style() const { return style_; }

 private:
  CanvasStruct& canvas_;
  int x_ = 0;
  int y_ = 0;
  CanvasTextStyleStruct style_;
  bool polygon_warning_given_ = false;
};
