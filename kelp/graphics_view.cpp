// Drawing in view units: v maps to the viewport as ((v - pan) shifted by
// the zoom) + centre.  Shifts only, since every editor primitive passes here.
#include <vector>

#include "kelp/graphics.h"
#include "kelp/graphics_view_internal.h"

namespace {

// Shifts beyond this would only overflow; no screen is that large.
constexpr int kMaxShift = 24;

ViewMappingStruct& Mapping() {
  static ViewMappingStruct mapping;
  return mapping;
}

int Shift(int zoom) { return zoom > kMaxShift ? kMaxShift : zoom < -kMaxShift ? -kMaxShift : zoom; }

// View distance to pixels.
int Scale(int d) {
  const int s = Shift(Mapping().ViewZoom);
  return s > 0 ? d << s : d >> -s;
}

// Pixel distance to view units.
int Unscale(int d) {
  const int s = Shift(Mapping().ViewZoom);
  return s > 0 ? d >> s : d << -s;
}

int MapX(int v) { return Scale(v - Mapping().ViewPanX) + Mapping().ViewCentreX; }
int MapY(int v) { return Scale(v - Mapping().ViewPanY) + Mapping().ViewCentreY; }

}  // namespace

void ViewSetFrame(int left, int top, int right, int bottom) {
  ViewMappingStruct& m = Mapping();
  m.ViewCentreX = (right - left) / 2;
  m.ViewCentreY = (bottom - top) / 2;
  m.ViewLeft = left;
  m.ViewTop = top;
}

const ViewMappingStruct& ViewMapping() { return Mapping(); }

void ViewSetZoom(int zoom) { Mapping().ViewZoom = zoom; }

void ViewSetPan(int x, int y) {
  Mapping().ViewPanX = x;
  Mapping().ViewPanY = y;
}

int ViewToScreenX(int v) { return MapX(v) + Mapping().ViewLeft; }
int ViewToScreenY(int v) { return MapY(v) + Mapping().ViewTop; }
int ScreenToViewX(int s) { return Mapping().ViewPanX + Unscale(s - Mapping().ViewLeft - Mapping().ViewCentreX); }
int ScreenToViewY(int s) { return Mapping().ViewPanY + Unscale(s - Mapping().ViewTop - Mapping().ViewCentreY); }

void ViewMoveTo(int x, int y) { bgi::moveto(MapX(x), MapY(y)); }
void ViewLineTo(int x, int y) { bgi::lineto(MapX(x), MapY(y)); }
void ViewBar(int x1, int y1, int x2, int y2) { bgi::bar(MapX(x1), MapY(y1), MapX(x2), MapY(y2)); }
void ViewCircle(int x, int y, int r) { bgi::circle(MapX(x), MapY(y), Scale(r)); }

void ViewArc(int x, int y, int start, int end, int r) {
  // View y grows downwards while BGI's angles turn upwards: mirror the arc.
  bgi::arc(MapX(x), MapY(y), -end, -start, Scale(r));
}

void ViewPolygon(int count, int* points, bool fill) {
  for (int i = 0; i < count; ++i) {
    points[2 * i] = MapX(points[2 * i]);
    points[2 * i + 1] = MapY(points[2 * i + 1]);
  }
  if (fill) bgi::fillpoly(count, points);
  bgi::drawpoly(count, points);
}

void ViewSetTextStyle(int font, int direction, int size) {
  const int effective = size + Mapping().ViewZoom;
  Mapping().ViewTextSize = effective;
  const int charsize = effective > 1 ? 1 << Shift(effective - 1) : 1;
  bgi::settextstyle(font, direction, charsize);
}

bool ViewTextVisible() { return Mapping().ViewTextSize > 0 || GraphDevice().TextAlwaysShown; }

void ViewText(int x, int y, const char* s) {
  if (ViewTextVisible()) bgi::outtextxy(MapX(x), MapY(y), s);
}
