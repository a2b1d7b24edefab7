// Lines, bars, ellipse outlines and filled polygons in absolute pixels.
#include "platform/raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

ClipRect ClipWhole(const Framebuffer& fb) { return ClipRect{0, 0, fb.width - 1, fb.height - 1}; }

ClipRect ClipToScreen(const Framebuffer& fb, const ClipRect& r) {
  return ClipRect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, fb.width - 1),
                  std::min(r.bottom, fb.height - 1)};
}

namespace {

inline void PutPixel(Framebuffer& fb, int x, int y, uint8_t colour, RasterOp op) {
  uint8_t& p = fb.At(x, y);
  switch (op) {
    case RasterOp::kCopy: p = colour; break;
    case RasterOp::kXor: p ^= colour; break;
    case RasterOp::kOr: p |= colour; break;
    case RasterOp::kAnd: p &= colour; break;
    case RasterOp::kNot: p = static_cast<uint8_t>(~colour); break;
  }
}

// Floor division for a positive divisor.
__int128 FloorDiv(__int128 a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

void RasterPixel(Framebuffer& fb, const ClipRect& clip, int x, int y, uint8_t colour, RasterOp op) {
  ClipRect c = ClipToScreen(fb, clip);
  if (!c.Contains(x, y)) return;
  PutPixel(fb, x, y, colour, op);
  fb.Touch();
}

void RasterLine(Framebuffer& fb, const ClipRect& clip_in, int x1, int y1, int x2, int y2, const LinePen& pen) {
  const ClipRect clip = ClipToScreen(fb, clip_in);
  if (clip.left > clip.right || clip.top > clip.bottom) return;
  const int thickness = std::max(pen.thickness, 1);
  const int lo_off = -(thickness - 1) / 2, hi_off = thickness / 2;
  // A line whose box, widened by its thickness, misses the clip draws
  // nothing: most lines of a large drawing seen close up.
  if (std::max<int64_t>(x1, x2) + thickness < clip.left || std::min<int64_t>(x1, x2) - thickness > clip.right ||
      std::max<int64_t>(y1, y2) + thickness < clip.top || std::min<int64_t>(y1, y2) - thickness > clip.bottom)
    return;

  // Work along the major axis: u is the major coordinate, v the minor one.
  const bool x_major = std::abs(int64_t{x2} - x1) >= std::abs(int64_t{y2} - y1);
  const int64_t u1 = x_major ? x1 : y1, u2 = x_major ? x2 : y2;
  const int64_t v1 = x_major ? y1 : x1, v2 = x_major ? y2 : x2;
  const int64_t du = std::abs(u2 - u1), dv = std::abs(v2 - v1);
  const int su = u2 >= u1 ? 1 : -1, sv = v2 >= v1 ? 1 : -1;
  const int64_t umin = x_major ? clip.left : clip.top, umax = x_major ? clip.right : clip.bottom;
  const int64_t vmin = (x_major ? clip.top : clip.left) - hi_off;
  const int64_t vmax = (x_major ? clip.bottom : clip.right) - lo_off;

  // Steps whose major coordinate lies inside the clip.
  int64_t first = su > 0 ? umin - u1 : u1 - umax;
  int64_t last = su > 0 ? umax - u1 : u1 - umin;
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, du);
  // A line that lies inside the clip with all its thickness, the usual
  // case, needs no clipping at all.
  const bool inside = std::min<int64_t>(x1, x2) - thickness >= clip.left &&
                      std::max<int64_t>(x1, x2) + thickness <= clip.right &&
                      std::min<int64_t>(y1, y2) - thickness >= clip.top &&
                      std::max<int64_t>(y1, y2) + thickness <= clip.bottom;
  // ... and whose minor coordinate can reach it (one step of slack each way).
  if (inside) {
    // Every step, as the clipping below would also find.
  } else if (dv > 0) {
    int64_t a = sv > 0 ? vmin - v1 : v1 - vmax;  // minor distance at which the line enters
    int64_t b = sv > 0 ? vmax - v1 : v1 - vmin;  // ... and leaves
    // Clamped to the line's own steps before narrowing back to 64 bits.
    const __int128 enter = FloorDiv(static_cast<__int128>(a - 1) * du, dv) - 1;
    const __int128 leave = FloorDiv(static_cast<__int128>(b + 1) * du, dv) + 1;
    first = std::max(first, static_cast<int64_t>(std::clamp<__int128>(enter, -1, du + 1)));
    last = std::min(last, static_cast<int64_t>(std::clamp<__int128>(leave, -1, du + 1)));
  } else if (v1 < vmin || v1 > vmax) {
    return;
  }
  if (first > last) return;

  if (dv == 0 && pen.pattern == 0xFFFF) {
    // A solid horizontal or vertical line, most lines of a drawing: the
    // same pixels as the walk below, a row or a column at a time.
    const int64_t u_lo = su > 0 ? u1 + first : u1 - last, u_hi = su > 0 ? u1 + last : u1 - first;
    const int64_t k0 = std::max<int64_t>(lo_off, (x_major ? clip.top : clip.left) - v1);
    const int64_t k1 = std::min<int64_t>(hi_off, (x_major ? clip.bottom : clip.right) - v1);
    if (k0 > k1) return;
    const int64_t x_lo = x_major ? u_lo : v1 + k0, x_hi = x_major ? u_hi : v1 + k1;
    const int64_t y_lo = x_major ? v1 + k0 : u_lo, y_hi = x_major ? v1 + k1 : u_hi;
    const size_t width = static_cast<size_t>(x_hi - x_lo + 1);
    if (width == 1 && pen.op == RasterOp::kCopy) {
      // A thin vertical line: a column, one byte a row.
      uint8_t* p = &fb.At(static_cast<int>(x_lo), static_cast<int>(y_lo));
      const size_t stride = static_cast<size_t>(fb.width);
      for (int64_t y = y_lo; y <= y_hi; ++y, p += stride) *p = pen.colour;
      fb.Touch();
      return;
    }
    for (int64_t y = y_lo; y <= y_hi; ++y) {
      uint8_t* row = &fb.At(static_cast<int>(x_lo), static_cast<int>(y));
      if (pen.op == RasterOp::kCopy) {
        std::memset(row, pen.colour, width);
        continue;
      }
      for (size_t x = 0; x < width; ++x) {
        uint8_t& p = row[x];
        switch (pen.op) {
          case RasterOp::kXor: p ^= pen.colour; break;
          case RasterOp::kOr: p |= pen.colour; break;
          case RasterOp::kAnd: p &= pen.colour; break;
          default: p = static_cast<uint8_t>(~pen.colour); break;
        }
      }
    }
    fb.Touch();
    return;
  }
  // Minor offset at step i is round-half-up(i * dv / du), kept as a quotient
  // and a remainder so the walk needs no division.
  const int64_t den = 2 * std::max<int64_t>(du, 1);
  const __int128 num = static_cast<__int128>(2) * first * dv + du;
  int64_t q = static_cast<int64_t>(num / den), rem = static_cast<int64_t>(num % den);
  if (inside && pen.pattern == 0xFFFF && pen.op == RasterOp::kCopy) {
    // The same steps, without the clip and pattern tests of each pixel:
    // a pointer walks the centre of the line, the thickness lies across it.
    const std::ptrdiff_t stride = fb.width;
    const std::ptrdiff_t step_u = x_major ? su : su * stride, step_v = x_major ? sv * stride : sv;
    const std::ptrdiff_t across = x_major ? stride : 1;
    const int64_t u = u1 + su * first, v = v1 + sv * q;
    uint8_t* p = &fb.At(static_cast<int>(x_major ? u : v), static_cast<int>(x_major ? v : u));
    const uint8_t colour = pen.colour;
    for (int64_t i = first; i <= last; ++i, p += step_u) {
      if (lo_off == 0 && hi_off == 0) {
        *p = colour;
      } else {
        for (int k = lo_off; k <= hi_off; ++k) p[k * across] = colour;
      }
      rem += 2 * dv;
      if (rem >= den) {  // 2 * dv <= den: one step across at most
        rem -= den;
        p += step_v;
      }
    }
    fb.Touch();
    return;
  }
  bool touched = false;
  for (int64_t i = first; i <= last; ++i) {
    if ((pen.pattern >> (15 - (i & 15))) & 1) {
      const int64_t u = u1 + su * i, v = v1 + sv * q;
      // Only the part of the span across the line that lies in the clip.
      const int64_t k0 = std::max<int64_t>(lo_off, (x_major ? clip.top : clip.left) - v);
      const int64_t k1 = std::min<int64_t>(hi_off, (x_major ? clip.bottom : clip.right) - v);
      if (u >= umin && u <= umax) {
        for (int64_t k = k0; k <= k1; ++k) {
          PutPixel(fb, static_cast<int>(x_major ? u : v + k), static_cast<int>(x_major ? v + k : u), pen.colour,
                   pen.op);
          touched = true;
        }
      }
    }
    rem += 2 * dv;
    while (rem >= den) {
      rem -= den;
      ++q;
    }
  }
  if (touched) fb.Touch();
}

void RasterBar(Framebuffer& fb, const ClipRect& clip_in, int x1, int y1, int x2, int y2, const FillPen& pen) {
  const ClipRect clip = ClipToScreen(fb, clip_in);
  const int left = std::max(std::min(x1, x2), clip.left), right = std::min(std::max(x1, x2), clip.right);
  const int top = std::max(std::min(y1, y2), clip.top), bottom = std::min(std::max(y1, y2), clip.bottom);
  if (left > right || top > bottom) return;
  for (int y = top; y <= bottom; ++y) {
    const uint8_t row = pen.pattern.rows[y & 7];
    uint8_t* line = &fb.At(left, y);
    if (row == 0xFF || row == 0x00) {
      std::memset(line, row ? pen.colour : pen.background, static_cast<size_t>(right - left + 1));
      continue;
    }
    for (int x = left; x <= right; ++x) *line++ = ((row >> (7 - (x & 7))) & 1) ? pen.colour : pen.background;
  }
  fb.Touch();
}

namespace {

int NormaliseDegrees(int a) { return ((a % 360) + 360) % 360; }

// Which part of an ellipse's outline to draw, and how.
struct ArcPen {
  int64_t cx, cy, rx, ry;
  bool whole;
  double start, end;  // degrees, start <= end < start + 360 unless whole
  int lo, hi;         // square brush offsets
  uint8_t colour;
};

// Plots the outline point (qx, qy) of the first quadrant mirrored into all
// four, where the angle range allows: plot(x, y) for each pixel of the
// brush inside `clip`.
template <typename Plot>
void PlotMirrored(const ClipRect& clip, const ArcPen& a, int64_t qx, int64_t qy, Plot plot) {
  constexpr double kEps = 1e-9;
  for (int quadrant = 0; quadrant < 4; ++quadrant) {
    const int64_t dx = (quadrant == 1 || quadrant == 2) ? -qx : qx;
    const int64_t dy = (quadrant >= 2) ? qy : -qy;  // screen y grows downwards
    // A brush wholly outside the clip draws nothing: no need to find its angle.
    if (a.cx + dx + a.hi < clip.left || a.cx + dx + a.lo > clip.right || a.cy + dy + a.hi < clip.top ||
        a.cy + dy + a.lo > clip.bottom)
      continue;
    if (!a.whole) {
      double angle = (dx == 0 && dy == 0)
                         ? a.start
                         : std::atan2(-static_cast<double>(dy) * static_cast<double>(a.rx),
                                      static_cast<double>(dx) * static_cast<double>(a.ry)) * 180.0 / M_PI;
      if (angle < 0) angle += 360;
      if (!((angle >= a.start - kEps && angle <= a.end + kEps) ||
            (angle + 360 >= a.start - kEps && angle + 360 <= a.end + kEps)))
        continue;
    }
    for (int oy = a.lo; oy <= a.hi; ++oy)
      for (int ox = a.lo; ox <= a.hi; ++ox) {
        const int64_t x = a.cx + dx + ox, y = a.cy + dy + oy;
        if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom) continue;
        plot(x, y);
      }
  }
}

// The offsets 0..radius whose point, on either side of the centre, can land
// within [from, to] (widened by the brush): the union of two short runs.
template <typename Visit>
void ForOffsetsNear(int64_t centre, int64_t radius, int64_t from, int64_t to, int brush, Visit visit) {
  int64_t a0 = std::max<int64_t>(from - brush - centre, 0), a1 = std::min<int64_t>(to + brush - centre, radius);
  int64_t b0 = std::max<int64_t>(centre - to - brush, 0), b1 = std::min<int64_t>(centre - from + brush, radius);
  if (a0 > a1) a0 = b0, a1 = b1;
  if (b0 > b1) b0 = a0, b1 = a1;
  if (b0 < a0) std::swap(a0, b0), std::swap(a1, b1);
  if (b0 <= a1 + 1) {  // overlapping or adjacent: one run
    a1 = std::max(a1, b1);
    b0 = 1, b1 = 0;
  }
  for (int64_t v = a0; v <= a1; ++v) visit(v);
  for (int64_t v = b0; v <= b1; ++v) visit(v);
}

}  // namespace

namespace {

// Steps along both axes so that steep and flat parts have no gaps, but only
// where the outline can meet the clip rectangle: a huge circle costs no
// more than the screen it crosses.  plot(x, y) for each pixel in the clip.
template <typename Plot>
void WalkOutline(const ClipRect& clip, const ArcPen& a, int brush, Plot plot) {
  ForOffsetsNear(a.cx, a.rx, clip.left, clip.right, brush, [&](int64_t x) {
    const double f = a.rx ? static_cast<double>(x) / static_cast<double>(a.rx) : 0.0;
    const int64_t y = std::llround(static_cast<double>(a.ry) * std::sqrt(std::max(0.0, 1.0 - f * f)));
    PlotMirrored(clip, a, x, y, plot);
  });
  ForOffsetsNear(a.cy, a.ry, clip.top, clip.bottom, brush, [&](int64_t y) {
    const double f = a.ry ? static_cast<double>(y) / static_cast<double>(a.ry) : 0.0;
    const int64_t x = std::llround(static_cast<double>(a.rx) * std::sqrt(std::max(0.0, 1.0 - f * f)));
    PlotMirrored(clip, a, x, y, plot);
  });
}

// Outlines of small radius are drawn again and again (the marks at pin
// ends, the arcs of parts): their pixels, as offsets from the centre, are
// worked out once for each radius, brush and angle range.  The walk only
// ever drops pixels outside the clip, so the outline clipped afterwards is
// the same.
constexpr int64_t kKeptOutlineRadius = 64;
constexpr size_t kKeptOutlines = 64;

struct KeptOutline {
  int64_t rx, ry;
  int lo, hi;
  bool whole;
  double start, end;
  std::vector<std::pair<int16_t, int16_t>> offsets;  // distinct pixels
};

const KeptOutline& OutlineOf(const ArcPen& a, int brush) {
  static std::vector<KeptOutline> kept;
  for (const KeptOutline& k : kept)
    if (k.rx == a.rx && k.ry == a.ry && k.lo == a.lo && k.hi == a.hi && k.whole == a.whole &&
        (a.whole || (k.start == a.start && k.end == a.end)))
      return k;
  if (kept.size() >= kKeptOutlines) kept.clear();
  KeptOutline k{a.rx, a.ry, a.lo, a.hi, a.whole, a.start, a.end, {}};
  ArcPen at_origin = a;
  at_origin.cx = at_origin.cy = 0;
  constexpr int kFar = 1 << 20;
  WalkOutline(ClipRect{-kFar, -kFar, kFar, kFar}, at_origin, brush, [&k](int64_t x, int64_t y) {
    k.offsets.emplace_back(static_cast<int16_t>(x), static_cast<int16_t>(y));
  });
  std::sort(k.offsets.begin(), k.offsets.end());
  k.offsets.erase(std::unique(k.offsets.begin(), k.offsets.end()), k.offsets.end());
  kept.push_back(std::move(k));
  return kept.back();
}

void EllipseArc(Framebuffer& fb, const ClipRect& clip_in, int cx, int cy, int rx, int ry, int start, int end,
                uint8_t colour, int thickness, bool keep_small) {
  const ClipRect clip = ClipToScreen(fb, clip_in);
  if (clip.left > clip.right || clip.top > clip.bottom) return;
  ArcPen a;
  a.cx = cx;
  a.cy = cy;
  a.rx = std::abs(int64_t{rx});
  a.ry = std::abs(int64_t{ry});
  // BGI draws outlines one or three pixels wide; wider brushes are kept to
  // a size that cannot stall the screen.
  constexpr int kMaxArcThickness = 64;
  const int t = std::clamp(thickness, 1, kMaxArcThickness);
  a.lo = -(t - 1) / 2;
  a.hi = t / 2;
  a.colour = colour;
  a.whole = int64_t{end} - start >= 360 || int64_t{start} - end >= 360;
  a.start = NormaliseDegrees(start);
  a.end = NormaliseDegrees(end);
  if (a.end < a.start || (a.end == a.start && start != end && !a.whole)) a.end += 360;
  if (a.cx + a.rx + t < clip.left || a.cx - a.rx - t > clip.right || a.cy + a.ry + t < clip.top ||
      a.cy - a.ry - t > clip.bottom)
    return;

  bool touched = false;
  if (keep_small && a.rx <= kKeptOutlineRadius && a.ry <= kKeptOutlineRadius) {
    const KeptOutline& outline = OutlineOf(a, t);
    const bool inside = a.cx - a.rx - t >= clip.left && a.cx + a.rx + t <= clip.right &&
                        a.cy - a.ry - t >= clip.top && a.cy + a.ry + t <= clip.bottom;
    for (const auto& [dx, dy] : outline.offsets) {
      const int64_t x = a.cx + dx, y = a.cy + dy;
      if (!inside && (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom)) continue;
      fb.At(static_cast<int>(x), static_cast<int>(y)) = colour;
      touched = true;
    }
  } else {
    WalkOutline(clip, a, t, [&](int64_t x, int64_t y) {
      PutPixel(fb, static_cast<int>(x), static_cast<int>(y), a.colour, RasterOp::kCopy);
      touched = true;
    });
  }
  if (touched) fb.Touch();
}

}  // namespace

void RasterEllipseArc(Framebuffer& fb, const ClipRect& clip, int cx, int cy, int rx, int ry, int start, int end,
                      uint8_t colour, int thickness) {
  EllipseArc(fb, clip, cx, cy, rx, ry, start, end, colour, thickness, true);
}

void RasterEllipseArcWalked(Framebuffer& fb, const ClipRect& clip, int cx, int cy, int rx, int ry, int start,
                            int end, uint8_t colour, int thickness) {
  EllipseArc(fb, clip, cx, cy, rx, ry, start, end, colour, thickness, false);
}

void RasterFillPolygon(Framebuffer& fb, const ClipRect& clip_in, const int* xy, int count, const FillPen& pen) {
  const ClipRect clip = ClipToScreen(fb, clip_in);
  if (count < 3 || clip.left > clip.right || clip.top > clip.bottom) return;
  int ymin = xy[1], ymax = xy[1];
  for (int i = 1; i < count; ++i) {
    ymin = std::min(ymin, xy[2 * i + 1]);
    ymax = std::max(ymax, xy[2 * i + 1]);
  }
  ymin = std::max(ymin, clip.top);
  ymax = std::min(ymax, clip.bottom);
  std::vector<double> crossings;
  bool touched = false;
  for (int y = ymin; y <= ymax; ++y) {
    const double yc = y + 0.5;
    crossings.clear();
    for (int i = 0; i < count; ++i) {
      const int j = (i + 1) % count;
      const double ax = xy[2 * i], ay = xy[2 * i + 1], bx = xy[2 * j], by = xy[2 * j + 1];
      if (ay == by) continue;
      if (yc < std::min(ay, by) || yc >= std::max(ay, by)) continue;
      crossings.push_back(ax + (yc - ay) * (bx - ax) / (by - ay));
    }
    std::sort(crossings.begin(), crossings.end());
    const uint8_t row = pen.pattern.rows[y & 7];
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
      const double from = std::ceil(crossings[k] - 0.5), to = std::ceil(crossings[k + 1] - 0.5) - 1;
      // A span beside the clip is dropped here: its ends may lie outside
      // the range of int, so they are only narrowed once they are clamped.
      if (to < clip.left || from > clip.right) continue;
      const int left = static_cast<int>(std::max<double>(from, clip.left));
      const int right = static_cast<int>(std::min<double>(to, clip.right));
      for (int x = left; x <= right; ++x) {
        fb.At(x, y) = ((row >> (7 - (x & 7))) & 1) ? pen.colour : pen.background;
        touched = true;
      }
    }
  }
  if (touched) fb.Touch();
}
