#include "editor/grid.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "editor/editor_state.h"
#include "editor/options.h"
#include "editor/screen_colours.h"
#include "kelp/graphics.h"
#include "kelp/windows.h"

namespace {

// The pixel value the device stores for colour k (as SetColor maps it).
int PixelValue(int k) {
  const int count = GraphDevice().ColorCount;
  if (k >= count && count > 1) k = (k % (count - 1)) + 1;
  return k;
}

// The first multiple of `step` at or above v.
int64_t CeilToStep(int64_t v, int64_t step) {
  const int64_t q = v / step;
  return (q * step < v ? q + 1 : q) * step;
}

// The screen positions of the grid lines of one axis within [lo, hi]
// pixels, from drawing units [0, sheet].
template <typename ToView, typename ToScreen>
std::vector<int> Lines(int lo, int hi, int sheet, int step, ToView to_view, ToScreen to_screen) {
  std::vector<int> out;
  const int64_t first = std::max<int64_t>(0, CeilToStep(to_view(lo), step));
  const int64_t last = std::min<int64_t>(sheet, to_view(hi) + step);
  for (int64_t v = first; v <= last; v += step) {
    const int s = to_screen(static_cast<int>(v));
    if (s >= lo && s <= hi && (out.empty() || s > out.back())) out.push_back(s);
  }
  return out;
}

}  // namespace

int GridStep(int snap, int zoom) {
  snap = std::max(snap, 1);
  // Pixels between dots at the step: snap * 2^zoom.
  const int64_t scaled = zoom >= 0 ? static_cast<int64_t>(snap) << zoom : snap;
  const int64_t divisor = zoom >= 0 ? 1 : int64_t{1} << -zoom;
  int64_t k = 1;
  while (scaled * k < kGridMinPixels * divisor) ++k;
  return static_cast<int>(std::min<int64_t>(k * snap, INT16_MAX));
}

void GridDraw(const DrawingWindowStruct& drawing, int x1, int y1, int x2, int y2) {
  const ZandelOptionsStruct& o = ZandelOptions();
  if (!o.ShowGrid || x1 > x2 || y1 > y2) return;
  const int step = GridStep(o.SnapDistance, ViewMapping().ViewZoom);
  const std::vector<int> xs = Lines(x1, x2, drawing.sheet_width * 4, step, ScreenToViewX, ViewToScreenX);
  const std::vector<int> ys = Lines(y1, y2, drawing.sheet_height * 4, step, ScreenToViewY, ViewToScreenY);
  if (xs.empty() || ys.empty()) return;
  const uint8_t back = static_cast<uint8_t>(PixelValue(ScreenBackColour()));
  int dot = PixelValue(ColorLookup(o.GridColor, 1));
  if (dot == back) dot = PixelValue(ColorLookup(o.GridColor, 0));
  const int left = xs.front(), right = xs.back();
  ViewportPush();
  ViewportSet(0, 0, ScreenMaxX, ScreenMaxY);
  // Each row of dots: the pixels taken, the dots put where the background
  // shows, the row put back.
  std::vector<uint8_t> row(bgi::imagesize_bytes(left, 0, right, 0));
  uint8_t* pixels = row.data() + (row.size() - static_cast<size_t>(right - left + 1));
  for (const int y : ys) {
    bgi::getimage(left, y, right, y, row.data());
    for (const int x : xs) {
      uint8_t& p = pixels[x - left];
      if (p == back) p = static_cast<uint8_t>(dot);
    }
    bgi::putimage(left, y, row.data(), bgi::COPY_PUT);
  }
  ViewportPop();
}

void GridRestoreAfterErase() { GridRestoreIn(INT_MIN, INT_MIN, INT_MAX, INT_MAX); }

void GridRestoreIn(int x1, int y1, int x2, int y2) {
  const EditorStateStruct& e = Editor();
  if (!ZandelOptions().ShowGrid || !e.current || e.current_window < 0) return;
  // Within the current window and the viewport the erase drew in.
  const WindowRect r = WindowGetRect(e.current_window);
  bgi::viewporttype v{};
  bgi::getviewsettings(&v);
  GridDraw(*e.current, std::max({x1, int{r.X1}, v.left}), std::max({y1, int{r.Y1}, v.top}),
           std::min({x2, int{r.X2}, v.right}), std::min({y2, int{r.Y2}, v.bottom}));
}
