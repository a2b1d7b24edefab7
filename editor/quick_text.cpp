#include "editor/quick_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "editor/part_placement.h"
#include "editor/screen_colours.h"
#include "editor/screen_sink.h"
#include "kelp/graphics.h"
#include "schematic/fields.h"
#include "schematic/part_geometry.h"
#include "schematic/part_render.h"
#include "schematic/render.h"

namespace {

// A screen sink that draws nothing: it notes the box of every line, shape,
// mark and text the rendering hands it.  The measures of texts and gaps
// are the screen's own, taken at the current view.
class BoxRecordingSink : public ScreenSink {
 public:
  explicit BoxRecordingSink(const LayerTableStruct& layers)
      : ScreenSink(layers, ScreenStyleFor(kScreenCopy, ScreenForeColour())) {}

  void MoveTo(int x, int y) override { x_ = x, y_ = y; }
  void LineTo(int x, int y) override {
    Add(x_, y_, x, y, Pixel());
    x_ = x, y_ = y;
  }
  void Polygon(int n, const DrawPoint* points, bool /*fill*/) override {
    if (n <= 0) return;
    int x1 = points[0].x, y1 = points[0].y, x2 = x1, y2 = y1;
    for (int i = 1; i < n; ++i) {
      x1 = std::min<int>(x1, points[i].x), x2 = std::max<int>(x2, points[i].x);
      y1 = std::min<int>(y1, points[i].y), y2 = std::max<int>(y2, points[i].y);
    }
    Add(x1, y1, x2, y2, Pixel());
  }
  void Box(int x1, int y1, int x2, int y2) override { Add(x1, y1, x2, y2, Pixel()); }
  // The screen's circles follow its aspect ratio: a pixel more either way.
  void Circle(int x, int y, int radius) override { Add(x - radius, y - radius, x + radius, y + radius, 2 * Pixel()); }
  void Arc(int x, int y, int /*start*/, int /*end*/, int radius) override { Circle(x, y, radius); }
  void SetTextStyle(int direction, int size, int hjustify, int vjustify) override {
    ScreenSink::SetTextStyle(direction, size, hjustify, vjustify);
    direction_ = direction, hjustify_ = hjustify, vjustify_ = vjustify;
  }
  // As the graphics layer places a text: its run along x, or along y when
  // vertical, and the justification of each axis.
  void Text(const char* text) override {
    int w = TextWidthUnits(text), h = TextHeightUnits(text);
    if (direction_ == kTextVertical) std::swap(w, h);
    int left = x_, top = y_;
    if (hjustify_ == kJustHCenter) left = x_ - w / 2;
    if (hjustify_ == kJustRight) left = x_ - w;
    if (vjustify_ == kJustVCenter) top = y_ - h / 2;
    if (vjustify_ == kJustBottom) top = y_ - h;
    Add(left, top, left + w, top + h, Pixel());
  }
  void DeviceLine(int x1, int y1, int x2, int y2) override { Add(x1 * 4, y1 * 4, x2 * 4, y2 * 4, Pixel()); }
  void DrawOverbar(int x, int y, int dx, int dy, const char* /*text*/) override {
    Add(x * 4, y * 4, (x + dx) * 4, (y + dy) * 4, Pixel());
  }
  void UseLayer(int /*layer*/, bool /*shown*/) override {}
  bool SetLineThickness(int /*width*/) override { return false; }
  void MarkPinEnd(int x, int y) override {
    const int r = (kPinEndMarkRadius + 1) * Pixel();
    Add(x, y, x, y, r);
  }

  std::vector<DrawnBox> boxes;

 private:
  // Drawing units of one pixel at the current zoom, at least one.
  int Pixel() { return std::max(1, TextUnits(1)); }
  void Add(int x1, int y1, int x2, int y2, int margin) {
    boxes.push_back({std::min(x1, x2) - margin, std::min(y1, y2) - margin, std::max(x1, x2) + margin,
                     std::max(y1, y2) + margin});
  }

  int x_ = 0, y_ = 0;
  int direction_ = kTextHorizontal, hjustify_ = kJustHCenter, vjustify_ = kJustVCenter;
};

// Keeps the text settings of the graphics layer, which the sink's
// measures set, as they were.
class TextSettingsScope {
 public:
  TextSettingsScope() { TextSettingsPush(); }
  ~TextSettingsScope() { TextSettingsPop(); }
  TextSettingsScope(const TextSettingsScope&) = delete;
  TextSettingsScope& operator=(const TextSettingsScope&) = delete;
};

// The sides of a part, as the screen shows them.
enum Side : int { kSideLeft = 1, kSideRight = 2, kSideTop = 4, kSideBottom = 8 };

int SideOf(const PartPlacement& at, int body_u, int body_v, int outer_u, int outer_v) {
  const PlacedPoint body = PlacePoint(at, body_u, body_v), outer = PlacePoint(at, outer_u, outer_v);
  const int dx = outer.x - body.x, dy = outer.y - body.y;
  if (std::abs(dx) >= std::abs(dy)) return dx < 0 ? kSideLeft : dx > 0 ? kSideRight : 0;
  return dy < 0 ? kSideTop : kSideBottom;
}

// The sides the part's pins point to.
int PinSides(const LibraryEntryStruct& entry, const PartPlacement& at) {
  int sides = 0;
  if (entry.draw_list.empty()) {
    const AutoBoxStruct box = AutoBoxSize(entry, DrawingSink::kAutoBoxMinWidth);
    for (const AutoBoxPin& pin : AutoBoxPins(entry, box))
      sides |= SideOf(at, pin.body_u, pin.body_v, pin.outer_u, pin.outer_v);
    return sides;
  }
  for (const LibraryDrawStruct& d : entry.draw_list)
    if (d.kind == kDrawPin) sides |= SideOf(at, d.x1, d.y1, d.x2, d.y2);
  return sides;
}

// The box of the part's shapes, its pins and texts left out (the whole
// part's position when it has no shapes).
DrawnBox ShapesBox(const LibraryEntryStruct& entry, const PartPlacement& at) {
  bool any = false;
  DrawnBox b;
  auto take = [&](int u, int v, int reach) {
    const PlacedPoint p = PlacePoint(at, u, v);
    if (!any) b = {p.x, p.y, p.x, p.y}, any = true;
    b.x1 = std::min(b.x1, p.x - reach), b.x2 = std::max(b.x2, p.x + reach);
    b.y1 = std::min(b.y1, p.y - reach), b.y2 = std::max(b.y2, p.y + reach);
  };
  if (entry.draw_list.empty()) {
    const AutoBoxStruct box = AutoBoxSize(entry, DrawingSink::kAutoBoxMinWidth);
    take(-box.width / 2, -box.height / 2, 0), take(box.width / 2, box.height / 2, 0);
  }
  for (const LibraryDrawStruct& d : entry.draw_list) {
    switch (d.kind) {
      case kDrawRect: take(d.x1, d.y1, 0), take(d.x2, d.y2, 0); break;
      case kDrawPolygon:
        for (const DrawPoint& p : d.points) take(p.x, p.y, 0);
        break;
      case kDrawCircle:
      case kDrawArc: take(d.x1, d.y1, std::abs(d.radius)); break;
      default: break;
    }
  }
  if (!any) take(0, 0, 0);
  return b;
}

// Drawing units between the part's shapes and the texts at the start,
// between a text and anything the part draws, and of each step outward.
constexpr int kQuickGap = 16;
constexpr int kQuickClear = 8;
constexpr int kQuickStep = 8;
// Steps outward at most: far beyond any part's own texts.
constexpr int kQuickMaxSteps = 2048;

// One text line of the block: its width, its middle, and the group it
// moves with (the name and the value go apart above and below a wide part).
struct QuickLine {
  int width = 0;
  int x = 0, y = 0;
  int group = 0;
};

struct QuickGroup {
  int dx = 0, dy = 0;  // the way outward
};

DrawnBox LineBox(const QuickLine& line, int height, int pixel) {
  return {line.x - line.width / 2 - pixel, line.y - height / 2 - pixel, line.x + (line.width + 1) / 2 + pixel,
          line.y + (height + 1) / 2 + pixel};
}

}  // namespace

bool BoxesMeet(const DrawnBox& a, const DrawnBox& b, int gap) {
  return a.x1 - gap <= b.x2 && b.x1 <= a.x2 + gap && a.y1 - gap <= b.y2 && b.y1 <= a.y2 + gap;
}

std::vector<DrawnBox> PartDrawnBoxes(const LayerTableStruct& layers, const LibraryList& libraries,
                                     const LibraryEntryStruct& entry, const DrawLibItemStruct& item) {
  TextSettingsScope keep;
  BoxRecordingSink sink(layers);
  const RenderContext context{sink, layers, libraries, {}};
  DrawLibraryEntry(context, entry, PlacementOf(item));
  return std::move(sink.boxes);
}

std::vector<DrawnBox> ItemNameBoxes(const LayerTableStruct& layers, const LibraryList& libraries,
                                    const LibraryEntryStruct& entry, const DrawLibItemStruct& item) {
  TextSettingsScope keep;
  BoxRecordingSink sink(layers);
  const RenderContext context{sink, layers, libraries, {}};
  DrawLibItemNames(context, item, entry);
  return std::move(sink.boxes);
}

void QuickPlaceTexts(const LayerTableStruct& layers, const LibraryList& libraries, const LibraryEntryStruct& entry,
                     DrawLibItemStruct& item) {
  // The part name, then the Value; a part left without a shown Value shows
  // its chip name there instead (when its library lets it show), so that
  // the reader still sees what the part is.
  LibItemFieldStruct* field = FindField(item, kFieldValue);
  const bool value_shown = field && field->shown && !field->value.empty();
  const bool chip_shown = !value_shown && entry.show_name;
  const bool name_shown = item.part_name_orient != -1 && !item.part_name.empty();
  const std::string second = value_shown ? field->value : chip_shown ? item.chip_name : std::string();
  if (!name_shown && second.empty()) return;

  const std::vector<DrawnBox> drawn = PartDrawnBoxes(layers, libraries, entry, item);
  int height = 0, pixel = 1;
  std::vector<QuickLine> lines;
  {
    TextSettingsScope keep;
    BoxRecordingSink measure(layers);
    measure.SetTextStyle(kTextHorizontal, 1, kJustHCenter, kJustVCenter);
    height = measure.TextHeightUnits("M");
    pixel = std::max(1, measure.TextUnits(1));
    if (name_shown) lines.push_back({measure.TextWidthUnits(item.part_name.c_str())});
    if (!second.empty()) lines.push_back({measure.TextWidthUnits(second.c_str())});
  }
  const int pitch = height + 2 * pixel;  // middle to middle of the two lines
  const int gap = std::max(kQuickGap, 2 * pixel), clear = std::max(kQuickClear, 2 * pixel);

  const PartPlacement at = PlacementOf(item);
  const DrawnBox s = ShapesBox(entry, at);
  const int pins = PinSides(entry, at);
  // The outline that follows the cursor, pins and all: wide or tall by
  // it, and the texts beside it at the start.
  DrawnBox o = s;
  bool outline_any = false;
  for (const OutlineSegment& segment : PartOutline(entry))
    for (const PlacedPoint& p : {PlacePoint(at, segment.u1, segment.v1), PlacePoint(at, segment.u2, segment.v2)}) {
      if (!outline_any) o = {p.x, p.y, p.x, p.y}, outline_any = true;
      o.x1 = std::min(o.x1, p.x), o.x2 = std::max(o.x2, p.x), o.y1 = std::min(o.y1, p.y), o.y2 = std::max(o.y2, p.y);
    }
  const bool wide = o.x2 - o.x1 >= o.y2 - o.y1;
  const int n = static_cast<int>(lines.size());
  std::vector<QuickGroup> groups(1);

  // The block's lines, one under the other, beside a side of the outline.
  auto beside = [&](bool right) {
    const int middle = (o.y1 + o.y2) / 2;
    for (int i = 0; i < n; ++i) {
      QuickLine& line = lines[static_cast<size_t>(i)];
      line.x = right ? o.x2 + gap + line.width / 2 : o.x1 - gap - (line.width + 1) / 2;
      line.y = middle + (2 * i - (n - 1)) * pitch / 2;
    }
    groups[0] = {right ? 1 : -1, 0};
  };
  // The block above the outline (its last line nearest), or below it (its first).
  auto over = [&](bool above) {
    const int middle = (o.x1 + o.x2) / 2;
    for (int i = 0; i < n; ++i) {
      QuickLine& line = lines[static_cast<size_t>(i)];
      line.x = middle;
      line.y = above ? o.y1 - gap - height / 2 - (n - 1 - i) * pitch : o.y2 + gap + height / 2 + i * pitch;
    }
    groups[0] = {0, above ? -1 : 1};
  };
  // The name above and the second text below.
  auto apart = [&]() {
    const int middle = (o.x1 + o.x2) / 2;
    for (QuickLine& line : lines) line.x = middle;
    if (name_shown) lines[0].y = o.y1 - gap - height / 2;
    if (!second.empty()) {
      QuickLine& below = lines.back();
      below.y = o.y2 + gap + height / 2;
      below.group = name_shown ? 1 : 0;
    }
    groups = {{0, -1}, {0, 1}};
    if (!name_shown) groups[0] = {0, 1};
  };
  // At the top right corner of the shapes, away from it diagonally.
  auto corner = [&]() {
    for (int i = 0; i < n; ++i) {
      QuickLine& line = lines[static_cast<size_t>(i)];
      line.x = s.x2 + gap + line.width / 2;
      line.y = s.y1 - gap - height / 2 - (n - 1 - i) * pitch;
    }
    groups[0] = {1, -1};
  };

  const bool left_free = !(pins & kSideLeft), right_free = !(pins & kSideRight);
  const bool top_free = !(pins & kSideTop), bottom_free = !(pins & kSideBottom);
  if (wide && top_free && bottom_free) apart();
  else if (wide && top_free) over(true);
  else if (wide && bottom_free) over(false);
  else if (right_free) beside(true);
  else if (left_free) beside(false);
  else if (top_free) over(true);
  else if (bottom_free) over(false);
  else corner();

  // Each group steps outward until none of its lines meets the drawing.
  for (size_t g = 0; g < groups.size(); ++g) {
    auto meets = [&]() {
      for (const QuickLine& line : lines) {
        if (static_cast<size_t>(line.group) != g) continue;
        const DrawnBox box = LineBox(line, height, pixel);
        for (const DrawnBox& d : drawn)
          if (BoxesMeet(box, d, clear)) return true;
      }
      return false;
    };
    for (int step = 0; step < kQuickMaxSteps && meets(); ++step)
      for (QuickLine& line : lines)
        if (static_cast<size_t>(line.group) == g) line.x += groups[g].dx * kQuickStep, line.y += groups[g].dy * kQuickStep;
  }

  auto clamp16 = [](int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
  const QuickLine* next = lines.data();
  if (name_shown) {
    item.part_name_x = clamp16(next->x), item.part_name_y = clamp16(next->y);
    ++next;
  }
  if (second.empty()) return;
  if (value_shown) {
    field->x = clamp16(next->x), field->y = clamp16(next->y), field->orientation = 0;
  } else {
    item.chip_name_orient = 0;
    item.chip_name_x = clamp16(next->x), item.chip_name_y = clamp16(next->y);
  }
}
