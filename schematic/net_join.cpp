#include "schematic/net_join.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <tuple>

#include "schematic/netlist.h"

DotIndex::DotIndex(const DrawGenericStruct* objects, int snap) : snap_(snap) {
  for (const DrawGenericStruct* o = objects; o; o = o->next) {
    if (o->kind != kKindConnection) continue;
    const auto& dot = static_cast<const DrawConnectionStruct&>(*o);
    dots_.emplace_back(dot.x, dot.y);
  }
  std::sort(dots_.begin(), dots_.end());
  dots_.erase(std::unique(dots_.begin(), dots_.end()), dots_.end());
}

bool DotIndex::StandsAt(int x, int y) const {
  if (snap_ <= 0) return false;
  auto it = std::lower_bound(dots_.begin(), dots_.end(), std::make_pair(x - snap_ + 1, INT_MIN));
  while (it != dots_.end() && it->first < x + snap_) {
    const int column = it->first;
    auto near = std::lower_bound(it, dots_.end(), std::make_pair(column, y - snap_ + 1));
    if (near != dots_.end() && near->first == column && near->second < y + snap_) return true;
    it = std::lower_bound(near, dots_.end(), std::make_pair(column, INT_MAX));
  }
  return false;
}

namespace {

// Union-find over polyline numbers; find halves paths as it goes, so
// nothing recurses however long a chain of wires is.
class PolylineSets {
 public:
  explicit PolylineSets(int n) : parent_(n), size_(n, 1) { std::iota(parent_.begin(), parent_.end(), 0); }
  int Find(int a) {
    while (parent_[a] != a) {
      parent_[a] = parent_[parent_[a]];
      a = parent_[a];
    }
    return a;
  }
  void Join(int a, int b) {
    a = Find(a);
    b = Find(b);
    if (a == b) return;
    if (size_[a] < size_[b]) std::swap(a, b);
    parent_[b] = a;
    size_[a] += size_[b];
  }

 private:
  std::vector<int> parent_;
  std::vector<int> size_;
};

// Sorts 64-bit numbers by their digits of 11 bits, least significant
// first, skipping a digit that all share: the net join sorts a few hundred
// thousand packed points at a time, in a few passes over them instead of
// the many comparisons of a sort that compares.
void SortNumbers(std::vector<uint64_t>& numbers) {
  constexpr int kBits = 11;
  constexpr size_t kDigits = size_t{1} << kBits;
  if (numbers.size() < 256) {
    std::sort(numbers.begin(), numbers.end());
    return;
  }
  uint64_t all_or = 0, all_and = ~uint64_t{0};
  for (uint64_t n : numbers) all_or |= n, all_and &= n;
  const uint64_t varying = all_or ^ all_and;  // the bits that are not the same in every number
  std::vector<uint64_t> other(numbers.size());
  std::vector<size_t> start(kDigits);
  for (int shift = 0; shift < 64; shift += kBits) {
    if (((varying >> shift) & (kDigits - 1)) == 0) continue;
    std::fill(start.begin(), start.end(), 0);
    for (uint64_t n : numbers) ++start[(n >> shift) & (kDigits - 1)];
    size_t at = 0;
    for (size_t& s : start) {
      const size_t count = s;
      s = at;
      at += count;
    }
    for (uint64_t n : numbers) other[start[(n >> shift) & (kDigits - 1)]++] = n;
    numbers.swap(other);
  }
}

// A segment of a polyline.  Vertical: x1 == x2; any other is horizontal at y1.
struct Segment {
  int x1, y1, x2, y2;
  int polyline;
  bool bus;
};

// A stretch of collinear segments on one line (`key`: the x of vertical
// segments, the y of horizontal ones) whose ranges overlap in a chain, so
// that all of them are one net; `rep` is one of their polylines.  The runs
// of one line are disjoint and sorted.
struct Run {
  int key, lo, hi, rep;
};

class RunIndex {
 public:
  // Joins the polylines of every run while it builds the runs.
  void Build(std::vector<Run> items, PolylineSets& sets) {
    SortRuns(items);
    for (const Run& item : items) {
      if (!runs_.empty() && runs_.back().key == item.key && item.lo <= runs_.back().hi) {
        sets.Join(runs_.back().rep, item.rep);
        runs_.back().hi = std::max(runs_.back().hi, item.hi);
        continue;
      }
      runs_.push_back(item);
      if (keys_.empty() || keys_.back() != item.key) keys_.push_back(item.key);
    }
    // Where each line starts, when the lines span no more than a table of
    // kMaxLines (drawing coordinates are 16-bit, so they do): a look-up
    // then searches the runs of its own line only.
    if (runs_.empty() || static_cast<long long>(keys_.back()) - keys_.front() + 1 > kMaxLines) return;
    first_line_ = keys_.front();
    line_start_.assign(static_cast<size_t>(keys_.back() - first_line_) + 2, 0);
    for (const Run& r : runs_) ++line_start_[static_cast<size_t>(r.key - first_line_) + 1];
    for (size_t k = 1; k < line_start_.size(); ++k) line_start_[k] += line_start_[k - 1];
  }

  // The run on line `key` that holds `v`, or null.
  const Run* Containing(int key, int v) const {
    const auto [begin, end] = Line(key);
    auto it = std::upper_bound(begin, end, std::make_pair(key, v), [](const std::pair<int, int>& p, const Run& r) {
      return p < std::make_pair(r.key, r.lo);
    });
    if (it == begin) return nullptr;
    --it;
    return it->key == key && it->lo <= v && v <= it->hi ? &*it : nullptr;
  }

  // Calls `visit` with each run on line `key` that overlaps lo..hi.
  template <typename Visit>
  void Overlapping(int key, int lo, int hi, Visit visit) const {
    const auto [begin, end] = Line(key);
    auto it = std::lower_bound(begin, end, std::make_pair(key, lo), [](const Run& r, const std::pair<int, int>& p) {
      return std::make_pair(r.key, r.hi) < p;
    });
    for (; it != end && it->key == key && it->lo <= hi; ++it) visit(*it);
  }

  // Calls `visit` with every line between lo and hi (bounds included).
  template <typename Visit>
  void KeysBetween(int lo, int hi, Visit visit) const {
    for (auto it = std::lower_bound(keys_.begin(), keys_.end(), lo); it != keys_.end() && *it <= hi; ++it)
      visit(*it);
  }

 private:
  // Sorts runs by line, then start.  With 16-bit lines and starts (drawing
  // coordinates) each run is sorted as one number: line and start shifted
  // to be unsigned, above its place in `items`.
  static void SortRuns(std::vector<Run>& items) {
    auto fits = [](int v) { return v >= INT16_MIN && v <= INT16_MAX; };
    const bool packable = items.size() <= UINT32_MAX && std::all_of(items.begin(), items.end(), [&](const Run& r) {
                            return fits(r.key) && fits(r.lo);
                          });
    if (!packable) {
      std::sort(items.begin(), items.end(),
                [](const Run& a, const Run& b) { return std::tie(a.key, a.lo) < std::tie(b.key, b.lo); });
      return;
    }
    std::vector<uint64_t> keys(items.size());
    for (size_t k = 0; k < items.size(); ++k)
      keys[k] = static_cast<uint64_t>(items[k].key - INT16_MIN) << 48 |
                static_cast<uint64_t>(items[k].lo - INT16_MIN) << 32 | k;
    SortNumbers(keys);
    std::vector<Run> sorted(items.size());
    for (size_t k = 0; k < keys.size(); ++k) sorted[k] = items[keys[k] & 0xffffffffu];
    items.swap(sorted);
  }

  using RunIterator = std::vector<Run>::const_iterator;
  // The runs a look-up on line `key` searches: those of the line, or all.
  std::pair<RunIterator, RunIterator> Line(int key) const {
    if (line_start_.empty()) return {runs_.begin(), runs_.end()};
    const long long line = static_cast<long long>(key) - first_line_;
    if (line < 0 || line + 1 >= static_cast<long long>(line_start_.size())) return {runs_.end(), runs_.end()};
    return {runs_.begin() + line_start_[static_cast<size_t>(line)],
            runs_.begin() + line_start_[static_cast<size_t>(line) + 1]};
  }

  static constexpr long long kMaxLines = 1 << 20;
  std::vector<Run> runs_;
  std::vector<int> keys_;
  std::vector<int> line_start_;  // where each line from first_line_ on starts in runs_, and the end
  int first_line_ = 0;
};

// Points with the polyline they belong to, sorted for lookups along one
// line: (a, b) is (x, y) or (y, x) as the index needs.
struct KeyedPoint {
  int a, b, polyline;
  bool operator<(const KeyedPoint& o) const { return std::tie(a, b, polyline) < std::tie(o.a, o.b, o.polyline); }
};

class PointIndex {
 public:
  void Add(int a, int b, int polyline) { points_.push_back(KeyedPoint{a, b, polyline}); }
  // Sorts the points and, when their lines span no more than a table of
  // kMaxLines, notes where each line starts, so that a look-up searches
  // its own line only (drawing coordinates are 16-bit, so they always do).
  void Sort() {
    SortPoints();
    line_start_.clear();
    if (points_.empty()) return;
    first_line_ = points_.front().a;
    const long long span = static_cast<long long>(points_.back().a) - first_line_ + 1;
    if (span > kMaxLines) return;
    line_start_.assign(static_cast<size_t>(span) + 1, 0);
    for (const KeyedPoint& p : points_) ++line_start_[static_cast<size_t>(p.a - first_line_) + 1];
    for (size_t k = 1; k < line_start_.size(); ++k) line_start_[k] += line_start_[k - 1];
  }
  const std::vector<KeyedPoint>& Points() const { return points_; }

  // Calls `visit` with the polyline of each point on line `a` between b_lo and b_hi.
  template <typename Visit>
  void Between(int a, int b_lo, int b_hi, Visit visit) const {
    auto begin = points_.begin(), end = points_.end();
    if (!line_start_.empty()) {
      const long long line = static_cast<long long>(a) - first_line_;
      if (line < 0 || line + 1 >= static_cast<long long>(line_start_.size())) return;
      begin = points_.begin() + line_start_[static_cast<size_t>(line)];
      end = points_.begin() + line_start_[static_cast<size_t>(line) + 1];
    }
    auto it = std::lower_bound(begin, end, KeyedPoint{a, b_lo, INT_MIN});
    for (; it != end && it->a == a && it->b <= b_hi; ++it) visit(it->polyline);
  }

 private:
  // Drawing coordinates are 16-bit: each point is then sorted as one
  // 64-bit number (a and b shifted to be unsigned, above the polyline),
  // whose order is the points' order, instead of through comparisons of
  // three fields.
  void SortPoints() {
    auto fits = [](int v) { return v >= INT16_MIN && v <= INT16_MAX; };
    const bool packable = std::all_of(points_.begin(), points_.end(), [&](const KeyedPoint& p) {
      return fits(p.a) && fits(p.b) && p.polyline >= 0;
    });
    if (!packable) {
      std::sort(points_.begin(), points_.end());
      return;
    }
    std::vector<uint64_t> keys(points_.size());
    for (size_t k = 0; k < points_.size(); ++k) {
      const KeyedPoint& p = points_[k];
      keys[k] = static_cast<uint64_t>(p.a - INT16_MIN) << 48 | static_cast<uint64_t>(p.b - INT16_MIN) << 32 |
                static_cast<uint32_t>(p.polyline);
    }
    SortNumbers(keys);
    for (size_t k = 0; k < points_.size(); ++k) {
      points_[k] = KeyedPoint{static_cast<int>(keys[k] >> 48) + INT16_MIN,
                              static_cast<int>((keys[k] >> 32) & 0xffff) + INT16_MIN,
                              static_cast<int>(keys[k] & 0xffffffffu)};
    }
  }

  static constexpr long long kMaxLines = 1 << 20;
  std::vector<KeyedPoint> points_;
  std::vector<int> line_start_;  // where each line from first_line_ on starts in points_, and the end
  int first_line_ = 0;
};

// Everything the builder knows about the drawing's conductors.
struct Conductors {
  explicit Conductors(int n) : sets(n) {}
  PolylineSets sets;
  PointIndex ends;      // real end points of every segment, (x, y)
  RunIndex vertical;    // runs of vertical segments by x
  RunIndex horizontal;  // runs of horizontal segments by y
  RunIndex vertical_bus, horizontal_bus;  // the same of bus segments alone
  PointIndex vertical_bus_ends;           // end points of vertical bus segments, (y, x)
  PointIndex horizontal_bus_ends;         // end points of horizontal bus segments, (x, y)
};

std::vector<Segment> SegmentsOf(const std::vector<const DrawPolylineStruct*>& polylines) {
  std::vector<Segment> segments;
  for (size_t i = 0; i < polylines.size(); ++i) {
    const DrawPolylineStruct& p = *polylines[i];
    const bool bus = p.width == kBusWidth;
    for (size_t j = 0; j + 1 < p.points.size(); ++j) {
      segments.push_back(Segment{p.points[j].x, p.points[j].y, p.points[j + 1].x, p.points[j + 1].y,
                                 static_cast<int>(i), bus});
    }
  }
  return segments;
}

// Joins the polylines whose segments touch.
void JoinTouchingWires(const std::vector<Segment>& segments, const DotIndex& dots, int snap, Conductors& c) {
  // Shared end points.
  for (const Segment& s : segments) {
    c.ends.Add(s.x1, s.y1, s.polyline);
    c.ends.Add(s.x2, s.y2, s.polyline);
  }
  c.ends.Sort();
  const auto& ends = c.ends.Points();
  for (size_t i = 1; i < ends.size(); ++i) {
    if (ends[i].a == ends[i - 1].a && ends[i].b == ends[i - 1].b) c.sets.Join(ends[i].polyline, ends[i - 1].polyline);
  }

  // Overlapping collinear segments.
  std::vector<Run> vertical, horizontal, vertical_bus, horizontal_bus;
  for (const Segment& s : segments) {
    if (s.x1 == s.x2) {
      Run r{s.x1, std::min(s.y1, s.y2), std::max(s.y1, s.y2), s.polyline};
      vertical.push_back(r);
      if (s.bus) {
        vertical_bus.push_back(r);
        c.vertical_bus_ends.Add(s.y1, s.x1, s.polyline);
        c.vertical_bus_ends.Add(s.y2, s.x2, s.polyline);
      }
    } else {
      Run r{s.y1, std::min(s.x1, s.x2), std::max(s.x1, s.x2), s.polyline};
      horizontal.push_back(r);
      if (s.bus) {
        horizontal_bus.push_back(r);
        c.horizontal_bus_ends.Add(s.x1, s.y1, s.polyline);
        c.horizontal_bus_ends.Add(s.x2, s.y1, s.polyline);
      }
    }
  }
  c.vertical.Build(std::move(vertical), c.sets);
  c.horizontal.Build(std::move(horizontal), c.sets);
  c.vertical_bus.Build(std::move(vertical_bus), c.sets);
  c.horizontal_bus.Build(std::move(horizontal_bus), c.sets);
  c.vertical_bus_ends.Sort();
  c.horizontal_bus_ends.Sort();

  // T-junctions and corners where a bus takes part: the end of one segment
  // on a perpendicular one.  Every segment through that point lies in one
  // run, so joining the run joins them all; a plain wire needs a bus there.
  for (const Segment& s : segments) {
    if (s.x1 == s.x2) {
      for (int y : {s.y1, s.y2}) {
        const Run* r = s.bus ? c.horizontal.Containing(y, s.x1) : c.horizontal_bus.Containing(y, s.x1);
        if (r) c.sets.Join(s.polyline, r->rep);
      }
    } else {
      for (int x : {s.x1, s.x2}) {
        const Run* r = s.bus ? c.vertical.Containing(x, s.y1) : c.vertical_bus.Containing(x, s.y1);
        if (r) c.sets.Join(s.polyline, r->rep);
      }
    }
  }

  // Crossings, T-junctions and corners under a dot: every crossing point of
  // a vertical and a horizontal line less than the snap step from a dot.
  if (snap <= 0) return;
  std::vector<int> rows;
  for (const auto& [dx, dy] : dots.Dots()) {
    rows.clear();
    c.horizontal.KeysBetween(dy - snap + 1, dy + snap - 1, [&](int y) { rows.push_back(y); });
    if (rows.empty()) continue;
    c.vertical.KeysBetween(dx - snap + 1, dx + snap - 1, [&](int x) {
      for (int y : rows) {
        const Run* v = c.vertical.Containing(x, y);
        if (!v) continue;
        if (const Run* h = c.horizontal.Containing(y, x)) c.sets.Join(v->rep, h->rep);
      }
    });
  }
}

// The polylines that touch one pin (never a bus), as polyline numbers; one
// may come more than once.  Lines crossing the pin are looked at only when
// the drawing has dots.
void PolylinesOnPin(const NetPinStruct& pin, const Conductors& c, const DotIndex& dots,
                    std::vector<int>& found) {
  const PlacedPoint b = pin.body, e = pin.outer;
  auto add = [&](int polyline) { found.push_back(polyline); };
  auto add_run = [&](const Run* r) {
    if (r) found.push_back(r->rep);
  };
  for (PlacedPoint p : {b, e}) c.ends.Between(p.x, p.y, p.y, add);
  if (b.x == e.x) {
    const int x = b.x, lo = std::min(b.y, e.y), hi = std::max(b.y, e.y);
    c.vertical.Overlapping(x, lo, hi, [&](const Run& r) { add(r.rep); });
    add_run(c.horizontal_bus.Containing(b.y, x));
    add_run(c.horizontal_bus.Containing(e.y, x));
    c.horizontal_bus_ends.Between(x, lo, hi, add);
    if (!dots.Dots().empty()) c.horizontal.KeysBetween(lo, hi, [&](int y) {
      if (dots.StandsAt(x, y)) add_run(c.horizontal.Containing(y, x));
    });
  } else {
    const int y = b.y, lo = std::min(b.x, e.x), hi = std::max(b.x, e.x);
    c.horizontal.Overlapping(y, lo, hi, [&](const Run& r) { add(r.rep); });
    add_run(c.vertical_bus.Containing(b.x, y));
    add_run(c.vertical_bus.Containing(e.x, y));
    c.vertical_bus_ends.Between(y, lo, hi, add);
    if (!dots.Dots().empty()) c.vertical.KeysBetween(lo, hi, [&](int x) {
      if (dots.StandsAt(x, y)) add_run(c.vertical.Containing(x, y));
    });
  }
}

}  // namespace

void JoinNets(NetJoinStruct& join, const DrawGenericStruct* objects, const LibraryList& libraries, int snap,
              const std::function<void(const std::string& chip_name)>& missing_part) {
  for (const DrawGenericStruct* o = objects; o; o = o->next) {
    if (o->kind == kKindPolyline) join.polylines.push_back(static_cast<const DrawPolylineStruct*>(o));
    if (o->kind == kKindLibItem) join.items.push_back(static_cast<const DrawLibItemStruct*>(o));
  }
  const int count = static_cast<int>(join.polylines.size());

  // The pins of every placed part; a part that no library defines has none.
  // The definitions are found first, so that the pins are counted (a
  // drawing uses few definitions, each counted once) and stored without
  // a vector growing past them.
  std::vector<std::string> missing;
  join.parts.reserve(join.items.size());
  size_t pin_count = 0;
  const LibraryEntryStruct* counted = nullptr;
  int counted_pins = 0;
  std::vector<std::pair<const LibraryEntryStruct*, int>> pin_counts;  // sorted by definition
  // Definitions by the library an item names (empty: any) and its chip
  // name, each looked up in the libraries once; the views are of the
  // items' own strings.
  struct NamesHash {
    size_t operator()(const std::pair<std::string_view, std::string_view>& names) const {
      const std::hash<std::string_view> hash;
      return hash(names.first) * 31 + hash(names.second);
    }
  };
  std::unordered_map<std::pair<std::string_view, std::string_view>, const LibraryEntryStruct*, NamesHash> definitions;
  for (const DrawLibItemStruct* item : join.items) {
    auto [known, added] = definitions.try_emplace({item->library, item->chip_name}, nullptr);
    if (added) known->second = FindItemPart(libraries, *item);
    const LibraryEntryStruct* entry = known->second;
    join.parts.push_back(entry);
    if (!entry) {
      if (std::find(missing.begin(), missing.end(), item->chip_name) == missing.end()) {
        missing.push_back(item->chip_name);
        if (missing_part) missing_part(item->chip_name);
      }
      continue;
    }
    if (entry != counted) {
      auto at = std::lower_bound(pin_counts.begin(), pin_counts.end(), std::make_pair(entry, INT_MIN));
      if (at == pin_counts.end() || at->first != entry) at = pin_counts.insert(at, {entry, PlacedPinCount(*entry)});
      counted = entry, counted_pins = at->second;
    }
    pin_count += static_cast<size_t>(counted_pins);
  }
  join.pins.reserve(pin_count);
  join.pin_item.reserve(pin_count);
  for (size_t i = 0; i < join.items.size(); ++i) {
    if (join.parts[i] == nullptr) continue;
    AppendNetPins(*join.parts[i], *join.items[i], join.pins);
    join.pin_item.resize(join.pins.size(), static_cast<int>(i));
  }

  Conductors conductors(count);
  JoinTouchingWires(SegmentsOf(join.polylines), join.dots, snap, conductors);

  std::vector<int> found;
  for (size_t p = 0; p < join.pins.size(); ++p) {
    found.clear();
    PolylinesOnPin(join.pins[p], conductors, join.dots, found);
    for (int polyline : found) join.pin_nets.emplace_back(conductors.sets.Find(polyline), static_cast<int>(p));
  }
  // (net, pin), both from 0, sorted as one 64-bit number each.
  {
    std::vector<uint64_t> keys(join.pin_nets.size());
    for (size_t k = 0; k < keys.size(); ++k)
      keys[k] = static_cast<uint64_t>(join.pin_nets[k].first) << 32 | static_cast<uint32_t>(join.pin_nets[k].second);
    SortNumbers(keys);
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    join.pin_nets.resize(keys.size());
    for (size_t k = 0; k < keys.size(); ++k)
      join.pin_nets[k] = {static_cast<int>(keys[k] >> 32), static_cast<int>(keys[k] & 0xffffffffu)};
  }

  join.net.resize(count);
  for (int i = 0; i < count; ++i) join.net[i] = conductors.sets.Find(i);
}
