// The erasure of objects from the screen and the repaint of what they
// covered (ScreenErasure).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "editor/editor_ui.h"
#include "editor/grid.h"
#include "editor/screen_reach.h"
#include "editor/screen_sink.h"
#include "kelp/graphics.h"
#include "schematic/render.h"
#include "schematic/render_bounds.h"

namespace {

// Whether the segment from (x1, y1) to (x2, y2) meets the box (bounds
// included): the segment clipped to the box's slab on each axis.
bool SegmentInBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t bx1, int64_t by1, int64_t bx2,
                  int64_t by2) {
  double t0 = 0, t1 = 1;
  auto clip = [&](double p, double q) {  // p t <= q
    if (p == 0) return q >= 0;
    const double t = q / p;
    if (p < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
    return true;
  };
  const double dx = static_cast<double>(x2 - x1), dy = static_cast<double>(y2 - y1);
  return clip(-dx, static_cast<double>(x1 - bx1)) && clip(dx, static_cast<double>(bx2 - x1)) &&
         clip(-dy, static_cast<double>(y1 - by1)) && clip(dy, static_cast<double>(by2 - y1)) && t0 <= t1;
}

}  // namespace

// The erased areas against an object's box, or against a segment of a
// polyline with the reach (mx, my) of its line.
template <class AreaList>
bool BoxMeetsAreas(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const AreaList& areas) {
  for (const auto& a : areas) {
    if (a.segment) {
      if (SegmentInBox(a.x1, a.y1, a.x2, a.y2, x1 - a.mx, y1 - a.my, x2 + a.mx, y2 + a.my)) return true;
    } else if (x2 >= a.x1 && x1 <= a.x2 && y2 >= a.y1 && y1 <= a.y2) {
      return true;
    }
  }
  return false;
}

template <class AreaList>
bool SegmentMeetsAreas(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t mx, int64_t my, const AreaList& areas) {
  for (const auto& a : areas) {
    if (!a.segment) {
      if (SegmentInBox(x1, y1, x2, y2, a.x1 - mx, a.y1 - my, a.x2 + mx, a.y2 + my)) return true;
      continue;
    }
    // Two segments, each tested against the other's box widened by both
    // reaches: never false when their reaches meet.
    const int64_t wx = mx + a.mx, wy = my + a.my;
    if (SegmentInBox(x1, y1, x2, y2, std::min(a.x1, a.x2) - wx, std::min(a.y1, a.y2) - wy, std::max(a.x1, a.x2) + wx,
                     std::max(a.y1, a.y2) + wy) &&
        SegmentInBox(a.x1, a.y1, a.x2, a.y2, std::min(x1, x2) - wx, std::min(y1, y2) - wy, std::max(x1, x2) + wx,
                     std::max(y1, y2) + wy))
      return true;
  }
  return false;
}

namespace {

// A lib item whose part no loaded library defines.
bool MissingPart(const DrawGenericStruct& object, RenderBoundsCache& bounds) {
  return object.kind == kKindLibItem && !bounds.Definition(static_cast<const DrawLibItemStruct&>(object));
}

}  // namespace

ScreenErasure::ScreenErasure(const LayerTableStruct& layers, const LibraryList& libraries)
    : layers_(layers), libraries_(libraries) {}

ScreenErasure::~ScreenErasure() = default;

void ScreenErasure::Note(const DrawGenericStruct& object) {
  AddAreas(object);
  ForgetErasedPixels();
}

void ScreenErasure::AddAreas(const DrawGenericStruct& object) {
  const DrawGenericStruct* target = &object;
  if (object.kind == kKindBoxRef) target = static_cast<const DrawBoxRefStruct&>(object).object;
  if (!target || all_) return;
  ScreenSink sink(layers_, ScreenStyleFor(kScreenCopy, ScreenBackColour()));
  const ScreenCullWindow window(sink);
  RenderBoundsCache bounds(libraries_, sink.AutoBoxMinWidth());
  if (MissingPart(*target, bounds)) return;  // nothing of it was drawn
  const RenderBounds b = StructRenderBounds(*target, bounds);
  Area a{};
  if (!window.Covers(b, &a.x1, &a.y1, &a.x2, &a.y2)) {
    all_ = true;
    areas_.clear();
    return;
  }
  // A polyline's segments, each with the reach of its line: a long
  // slanting wire covers little of its box.
  if (target->kind == kKindPolyline && !b.always) {
    const std::vector<DrawPoint>& p = static_cast<const DrawPolylineStruct*>(target)->points;
    const int64_t mx = b.x1 - a.x1, my = b.y1 - a.y1;
    for (size_t i = 0; i + 1 < p.size(); ++i) areas_.push_back(Area{p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, mx, my, true});
    if (p.size() >= 2) return;
  }
  areas_.push_back(a);
}

namespace {

// A box of absolute screen pixels.
struct ScreenBox {
  int left = 0, top = 0, right = -1, bottom = -1;
};

// The screen pixels that a box of drawing units maps to, with the slack of
// the view mapping's rounding.
ScreenBox ToScreenBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  auto screen = [](int64_t v, int (*to_screen)(int)) {
    return to_screen(static_cast<int>(std::clamp<int64_t>(v, -(int64_t{1} << 24), int64_t{1} << 24)));
  };
  const int sx1 = screen(x1, ViewToScreenX), sx2 = screen(x2, ViewToScreenX);
  const int sy1 = screen(y1, ViewToScreenY), sy2 = screen(y2, ViewToScreenY);
  return ScreenBox{std::min(sx1, sx2) - kRoundingSlack, std::min(sy1, sy2) - kRoundingSlack,
                   std::max(sx1, sx2) + kRoundingSlack, std::max(sy1, sy2) + kRoundingSlack};
}

}  // namespace

ScreenErasure::ViewStamp ScreenErasure::CurrentView() {
  bgi::viewporttype vp{};
  bgi::getviewsettings(&vp);
  return ViewStamp{ViewMapping().ViewZoom, ViewToScreenX(0), ViewToScreenY(0), vp.left, vp.top,
                   vp.clip ? vp.right : -1, vp.clip ? vp.bottom : -1};
}

bool ScreenErasure::AreasScreenBox(const std::vector<Area>& areas, size_t first, int* left, int* top, int* right,
                                   int* bottom) {
  if (first >= areas.size()) return false;
  int64_t x1 = areas[first].x1, y1 = areas[first].y1, x2 = x1, y2 = y1;
  for (size_t i = first; i < areas.size(); ++i) {
    const Area& a = areas[i];
    x1 = std::min(x1, std::min(a.x1, a.x2) - a.mx), x2 = std::max(x2, std::max(a.x1, a.x2) + a.mx);
    y1 = std::min(y1, std::min(a.y1, a.y2) - a.my), y2 = std::max(y2, std::max(a.y1, a.y2) + a.my);
  }
  const ScreenBox box = ToScreenBox(x1, y1, x2, y2);
  *left = box.left, *top = box.top, *right = box.right, *bottom = box.bottom;
  return true;
}

namespace {

// The screen pixels (absolute) that drawing can reach: the box, within
// the viewport when it clips (a viewport always lies on the screen), else
// within the screen.  False when none.
bool DrawablePart(int* left, int* top, int* right, int* bottom) {
  bgi::viewporttype vp{};
  bgi::getviewsettings(&vp);
  int l = 0, t = 0, r = bgi::getmaxx(), b = bgi::getmaxy();
  if (vp.clip) l = vp.left, t = vp.top, r = vp.right, b = vp.bottom;
  *left = std::max(*left, l), *top = std::max(*top, t), *right = std::min(*right, r), *bottom = std::min(*bottom, b);
  return *left <= *right && *top <= *bottom;
}

// A rectangle of screen pixels (absolute), taken as an image when made,
// and put back.
class ScreenPatch {
 public:
  ScreenPatch(int left, int top, int right, int bottom)
      : left_(left), top_(top), right_(right), bottom_(bottom), image_(bgi::imagesize_bytes(left, top, right, bottom)) {
    bgi::viewporttype vp{};
    bgi::getviewsettings(&vp);
    vp_left_ = vp.left, vp_top_ = vp.top;
    pixels_ = image_.size() - static_cast<size_t>(right - left + 1) * static_cast<size_t>(bottom - top + 1);
    Take();
  }
  void Take() { bgi::getimage(left_ - vp_left_, top_ - vp_top_, right_ - vp_left_, bottom_ - vp_top_, image_.data()); }
  void Put() const { bgi::putimage(left_ - vp_left_, top_ - vp_top_, image_.data(), bgi::COPY_PUT); }
  void Fill(uint8_t value) { std::fill(image_.begin() + static_cast<std::ptrdiff_t>(pixels_), image_.end(), value); }
  bool Contains(int x, int y) const { return x >= left_ && x <= right_ && y >= top_ && y <= bottom_; }
  uint8_t& At(int x, int y) {
    return image_[pixels_ + static_cast<size_t>(y - top_) * static_cast<size_t>(right_ - left_ + 1) +
                  static_cast<size_t>(x - left_)];
  }
  // The pixel on the screen now.
  unsigned OnScreen(int x, int y) const { return bgi::getpixel(x - vp_left_, y - vp_top_); }

 private:
  int left_, top_, right_, bottom_;
  int vp_left_ = 0, vp_top_ = 0;
  std::vector<uint8_t> image_;
  size_t pixels_ = 0;  // where the pixels start, after the image's header
};

}  // namespace

void ScreenErasure::FindErasedPixels(const DrawGenericStruct& object, size_t first_area) {
  const ViewStamp view = CurrentView();
  int left = 0, top = 0, right = 0, bottom = 0;
  if (!AreasScreenBox(areas_, first_area, &left, &top, &right, &bottom) || (!erased_pixels_.empty() && !(view == view_))) {
    ForgetErasedPixels();
    return;
  }
  view_ = view;
  if (!DrawablePart(&left, &top, &right, &bottom)) return;  // off the screen: the erase writes nothing
  // The object drawn alone in one colour over a cleared patch, kept to
  // the patch as a repaint is; the patch is then put back as it was.
  const ScreenPatch before(left, top, right, bottom);
  ScreenPatch drawn = before;
  drawn.Fill(0);
  drawn.Put();
  bool message = false;
  {
    ScreenStyle style = ScreenStyleFor(kScreenCopy, 1);
    style.back_colour = 1;  // every shape in that colour, as an erase draws it
    ScreenSink sink(layers_, style);
    RenderContext context{sink, layers_, libraries_, [&message](const std::string&) { message = true; }};
    bgi::setdrawlimit(left, top, right, bottom);
    DrawStruct(context, object);
    bgi::cleardrawlimit();
  }
  drawn.Take();
  before.Put();
  if (message) {
    ForgetErasedPixels();
    return;
  }
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (drawn.At(x, y) != 0) erased_pixels_.insert(erased_pixels_.end(), {x, y});
}

void ScreenErasure::Erase(const DrawGenericStruct* item) {
  if (!item) return;
  const int back = ScreenBackColour();
  if (item->kind == kKindBoxRef) {
    for (const DrawGenericStruct* e = item; e; e = e->next) {
      Note(*e);
      erased_objects_.push_back(static_cast<const DrawBoxRefStruct*>(e)->object);
    }
    DrawListOnScreen(layers_, libraries_, item, kScreenCopy, back);
    return;
  }
  erased_objects_.push_back(item);
  const size_t first = areas_.size();
  AddAreas(*item);
  if (pixels_known_ && !all_) FindErasedPixels(*item, first);
  DrawStructOnScreen(layers_, libraries_, *item, kScreenCopy, back);
}

namespace {

// Below this many objects meeting the erased pixels they are drawn in
// list order: taking and putting back the patch would cost more.
constexpr size_t kFromTopMinObjects = 16;

// The erased pixels that no object has written yet, counted in cells of
// 8 by 8 pixels over a patch: an object whose box holds none of them
// cannot change what the repaint finds, and is not drawn.
class OpenPixels {
 public:
  explicit OpenPixels(const ScreenBox& patch)
      : patch_(patch),
        columns_((patch.right - patch.left) / kCell + 1),
        counts_(static_cast<size_t>(columns_) * static_cast<size_t>((patch.bottom - patch.top) / kCell + 1), 0) {}
  void Add(int x, int y) { ++counts_[Cell(x, y)]; }
  void Remove(int x, int y) { --counts_[Cell(x, y)]; }
  bool AnyIn(const ScreenBox& b) const {
    const int x1 = std::max(b.left, patch_.left), x2 = std::min(b.right, patch_.right);
    const int y1 = std::max(b.top, patch_.top), y2 = std::min(b.bottom, patch_.bottom);
    if (x1 > x2 || y1 > y2) return false;
    for (int cy = (y1 - patch_.top) / kCell; cy <= (y2 - patch_.top) / kCell; ++cy)
      for (int cx = (x1 - patch_.left) / kCell; cx <= (x2 - patch_.left) / kCell; ++cx)
        if (counts_[static_cast<size_t>(cy) * static_cast<size_t>(columns_) + static_cast<size_t>(cx)] != 0) return true;
    return false;
  }

 private:
  static constexpr int kCell = 8;
  size_t Cell(int x, int y) const {
    return static_cast<size_t>((y - patch_.top) / kCell) * static_cast<size_t>(columns_) +
           static_cast<size_t>((x - patch_.left) / kCell);
  }
  ScreenBox patch_;
  int columns_;
  std::vector<uint32_t> counts_;
};

// Draws the candidates (in list order) from the last back over the erased
// pixels, which hold `unset` meanwhile, in runs that double in length,
// each run in list order: a pixel that a run writes first takes the value
// of the run's topmost object there, which is then kept.  A candidate for
// which meets(k, &box) is false, or whose box holds no pixel still
// without a value, is passed over.  Stops after the run that leaves no
// erased pixel without a value.  Then the patch is put back as it was
// with the values kept, the pixels that no object writes keeping what the
// erase left.  False, with the patch put back untouched, when drawing an
// object wanted to show a message: the caller then draws them all in list
// order.
template <typename Meets>
bool DrawFromTop(const std::vector<const DrawGenericStruct*>& candidates, Meets meets, const std::vector<int>& erased,
                 const ScreenBox& box, uint8_t unset, ScreenSink& sink, const LayerTableStruct& layers,
                 const LibraryList& libraries, const ScreenCullWindow& window, RenderBoundsCache& bounds,
                 size_t* drawn) {
  const ScreenPatch after_erase(box.left, box.top, box.right, box.bottom);
  ScreenPatch result = after_erase;
  OpenPixels counts(box);
  std::vector<size_t> open;  // indices into `erased` of the pixels still without a value
  open.reserve(erased.size() / 2);
  for (size_t i = 0; i + 1 < erased.size(); i += 2) {
    if (!result.Contains(erased[i], erased[i + 1])) continue;
    result.At(erased[i], erased[i + 1]) = unset;
    counts.Add(erased[i], erased[i + 1]);
    open.push_back(i);
  }
  result.Put();
  result = after_erase;  // the values found are written into it
  bool message = false;
  RenderContext context{sink, layers, libraries, [&message](const std::string&) { message = true; }};
  *drawn = 0;
  for (size_t end = candidates.size(), run = 1; end > 0 && !open.empty() && !message; run *= 2) {
    const size_t begin = end - std::min(run, end);
    for (size_t k = begin; k < end && !message; ++k) {
      ScreenBox reach;
      if (!meets(k, &reach) || !counts.AnyIn(reach)) continue;
      DrawOneOnScreen(sink, context, *candidates[k], &window, bounds);
      ++*drawn;
    }
    end = begin;
    for (size_t j = 0; j < open.size();) {
      const int x = erased[open[j]], y = erased[open[j] + 1];
      const unsigned value = result.OnScreen(x, y);
      if (value == unset) {
        ++j;
        continue;
      }
      result.At(x, y) = static_cast<uint8_t>(value);
      counts.Remove(x, y);
      open[j] = open.back();
      open.pop_back();
    }
  }
  if (message) {
    after_erase.Put();
    return false;
  }
  result.Put();
  return true;
}

}  // namespace

bool ScreenErasure::Repaint(const DrawGenericStruct* head) { return RepaintList(head, false); }

bool ScreenErasure::RepaintAfterUnlink(const DrawGenericStruct* head) { return RepaintList(head, true); }

namespace {

// The reach kept for a list that is as the undo module last reported it,
// less the objects `unlinked` (sorted) since: null when there is none.
KeptReach* KeptAfterUnlink(const DrawGenericStruct* head, const std::vector<const DrawGenericStruct*>& unlinked,
                           const LibraryList& libraries) {
  auto gone = [&unlinked](const DrawGenericStruct* o) {
    return std::binary_search(unlinked.begin(), unlinked.end(), o);
  };
  for (KeptReach& k : Kept().lists) {
    if (!KeptIsCurrent(k, libraries) || (k.head != head && !gone(k.head))) continue;
    // Its first object still listed is the list's head.
    size_t first = 0;
    while (first < k.objects.size() && gone(k.objects[first])) ++first;
    if ((first < k.objects.size() ? k.objects[first] : nullptr) == head) return &k;
  }
  return nullptr;
}

}  // namespace

bool ScreenErasure::RepaintList(const DrawGenericStruct* head, bool after_unlink) {
  std::vector<const DrawGenericStruct*> skip = std::move(skip_);
  skip_.clear();
  std::sort(skip.begin(), skip.end());
  redrawn_ = 0;
  const bool all = all_;
  all_ = false;
  const std::vector<int> erased = std::move(erased_pixels_);
  erased_pixels_.clear();
  const bool pixels_known = pixels_known_ && !all && CurrentView() == view_;
  pixels_known_ = true;
  std::vector<const DrawGenericStruct*> unlinked = std::move(erased_objects_);
  erased_objects_.clear();
  std::sort(unlinked.begin(), unlinked.end());
  if (areas_.empty() && !all) return true;
  const std::vector<Area> areas = std::move(areas_);
  areas_.clear();
  ScreenSink sink(layers_, ScreenStyleFor(kScreenCopy, ScreenForeColour()));
  ScreenCullWindow window(sink);
  RenderBoundsCache bounds(libraries_, sink.AutoBoxMinWidth());
  RenderContext context{sink, layers_, libraries_, [&bounds](const std::string& message) {
                          // A message box is drawn whole, and what follows it too.
                          bgi::cleardrawlimit();
                          EditorInform(message);
                          bounds.Clear();
                        }};
  // Only the erased spots are drawn again: a long wire or a large text
  // that crosses one costs the pixels of the spot, not its own.  The
  // objects that cannot reach the spots' box are skipped as those outside
  // the viewport are, the pins of a part among them too.
  // The pixels that can change: the box of the spots on the screen.
  int left = 0, top = 0, right = -1, bottom = -1;
  if (!all) {
    AreasScreenBox(areas, 0, &left, &top, &right, &bottom);
    bgi::setdrawlimit(left, top, right, bottom);
    window.Narrow(left, top, right, bottom);
    if (!DrawablePart(&left, &top, &right, &bottom)) {
      bgi::cleardrawlimit();
      return true;
    }
  }
  struct LimitClear {
    ~LimitClear() { bgi::cleardrawlimit(); }
  } clear_limit;
  // The objects are chosen before any is drawn: a message of the drawing
  // may let a bound command change the list.  Whether an object meets the
  // spots, and (when `box` is given) the screen box it can write:
  // everything for an object without bounds.
  auto meets = [&](const DrawGenericStruct* object, ScreenBox* box) {
    if (!skip.empty() && std::binary_search(skip.begin(), skip.end(), object)) return false;
    const RenderBounds b = StructRenderBounds(*object, bounds);
    int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const bool bounded = window.Covers(b, &x1, &y1, &x2, &y2);
    // Outside the viewport or the spots' box (an object without bounds
    // may show anywhere).
    if (bounded && !window.MeetsBox(x1, y1, x2, y2, 0, 0)) return false;
    // A part that no library defines is not drawn, only reported: a
    // repaint leaves it out rather than repeat its message.
    if (!bounded && MissingPart(*object, bounds)) return false;
    bool met = !bounded || all;
    if (!met && object->kind == kKindPolyline && !b.always) {
      const std::vector<DrawPoint>& p = static_cast<const DrawPolylineStruct*>(object)->points;
      const int64_t mx = b.x1 - x1, my = b.y1 - y1;
      for (size_t i = 0; !met && i + 1 < p.size(); ++i)
        met = SegmentMeetsAreas(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, mx, my, areas);
      if (p.size() < 2) met = BoxMeetsAreas(x1, y1, x2, y2, areas);
    } else if (!met) {
      met = BoxMeetsAreas(x1, y1, x2, y2, areas);
    }
    if (met && box) *box = bounded ? ToScreenBox(x1, y1, x2, y2) : ScreenBox{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    return met;
  };
  // The candidates, in list order.  For a list as the last command left
  // it, less what was unlinked since, its kept reach picks them out and
  // each is tested when it is needed; else every object is visited and
  // tested at once.
  std::vector<const DrawGenericStruct*> candidates;
  std::vector<ScreenBox> boxes;  // of the candidates tested at once, with the erased pixels known
  // Only a command at the top deletes so (none runs inside another's wait).
  KeptReach* kept = after_unlink && Kept().editing == 1 ? KeptAfterUnlink(head, unlinked, libraries_) : nullptr;
  const bool from_kept = kept && kept->aspect_num == window.Measures().aspect_num &&
                         kept->aspect_den == window.Measures().aspect_den;
  if (from_kept) {
#ifndef NDEBUG
    CheckKept(*kept, head, unlinked, window, bounds);
#endif
    MeasureKept(*kept, window);
    for (size_t i = 0; i < kept->at_zoom.size(); ++i)
      if (window.Meets(kept->at_zoom[i]) && !std::binary_search(unlinked.begin(), unlinked.end(), kept->objects[i]))
        candidates.push_back(kept->objects[i]);
  } else {
    for (const DrawGenericStruct* object = head; object; object = object->next) {
      ScreenBox box;
      if (!meets(object, pixels_known ? &box : nullptr)) continue;
      candidates.push_back(object);
      if (pixels_known) boxes.push_back(box);
    }
  }
  // Only the erased pixels can be wrong: when they are known, the objects
  // are drawn from the top down until each has its object.  The pixel
  // value `unset` is one that no colour of the device is stored as.
  if (pixels_known && candidates.size() >= kFromTopMinObjects && bgi::getmaxcolor() < 255) {
    if (erased.empty()) return true;  // the erase wrote nothing
    auto test = [&](size_t k, ScreenBox* box) {
      if (!from_kept) *box = boxes[k];
      return !from_kept || meets(candidates[k], box);
    };
    if (DrawFromTop(candidates, test, erased, ScreenBox{left, top, right, bottom}, 255, sink, layers_, libraries_,
                    window, bounds, &redrawn_)) {
      GridRestoreIn(left, top, right, bottom);
      return true;
    }
  }
  std::vector<const DrawGenericStruct*> meeting;
  for (const DrawGenericStruct* object : candidates)
    if (!from_kept || meets(object, nullptr)) meeting.push_back(object);
  redrawn_ = meeting.size();
  const uint64_t generation = Kept().generation;
  for (const DrawGenericStruct* object : meeting) {
    DrawOneOnScreen(sink, context, *object, &window, bounds);
    if (Kept().generation != generation) return false;
  }
  // The grid's dots where the objects drawn again left the background, as
  // a whole redraw puts them.
  if (all)
    GridRestoreAfterErase();
  else
    GridRestoreIn(left, top, right, bottom);
  return true;
}
