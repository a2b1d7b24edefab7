// Converting KiCad symbols: geometry, units, pin numbers and names.
#include "zanimport/converter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_set>

#include "schematic/library.h"
#include "zanimport/simulation.h"

namespace {

// Layers of the primitives, as the example libraries use them.
constexpr int kBodyLayer = 2;  // Gate
constexpr int kPinLayer = 12;  // Pin
// The longest chain of parents a symbol may have.
constexpr int kExtendsMax = 64;
// Why a symbol too large is refused.
constexpr const char* kTooLarge = "drawing larger than a part may be (2047 units from the origin)";

// A conversion that cannot be done: its reason.
struct Refused {
  std::string kind;    // the reason without particulars, for counting
  std::string detail;  // the whole reason
};

// Converts millimetres to library units without rounding; callers round. With the 1.27/3 mm unit
// named in the library header, 2.54 mm gives 6.0 and 1.0 mm gives about 2.36.
double Scaled(double mm) { return mm * kUnitsPerGrid / kGridMillimetres; }

// A point in library units, refused when it lies outside what the format holds.
int Coordinate(double mm) {
  // The value is rounded before the range check, so a point that rounds to the limit still passes.
  // The refusal uses the same text as kind and detail, so every oversize refusal counts together.
  double v = std::round(Scaled(mm));
  if (std::fabs(v) > kLibraryCoordinateMax)
    throw Refused{kTooLarge, kTooLarge};
  return static_cast<int>(v);
}

// Each value is written with a blank before it, so the result goes straight after a keyword or
// layer. For example, Join({1, 2}) gives " 1 2".
std::string Join(const std::vector<int>& values) {
  std::string text;
  for (int v : values) text += " " + std::to_string(v);
  return text;
}

// Appends "P layer count points [F]" lines for `points`, as few lines as
// fit in kLibraryLineMax; a filled polygon too long for one line is drawn
// in outline.  True when the fill had to go.
bool PolygonLines(std::vector<std::pair<int, int>> points, bool filled, std::vector<std::string>& out) {
  // Only repeated neighbours are removed. A point that comes back later in the outline stays.
  points.erase(std::unique(points.begin(), points.end()), points.end());
  // A filled outline is closed by repeating its first point. A single point has nothing to close.
  if (filled && points.size() > 1 && points.front() != points.back()) points.push_back(points.front());
  // Builds one "P" line from points [from, to). The count written is to - from.
  auto line_of = [](const std::vector<std::pair<int, int>>& p, size_t from, size_t to, bool fill) {
    std::string text = "P " + std::to_string(kBodyLayer) + " " + std::to_string(to - from);
    for (size_t i = from; i < to; ++i) text += " " + std::to_string(p[i].first) + " " + std::to_string(p[i].second);
    if (fill) text += " F";
    return text;
  };
  // A filled polygon is kept filled only when the whole polygon fits on one line. It then returns
  // false, meaning the fill was kept.
  if (filled) {
    std::string whole = line_of(points, 0, points.size(), true);
    if (whole.size() <= kLibraryLineMax) {
      out.push_back(whole);
      return false;
    }
  }
  // Pieces that share their end points.
  size_t from = 0;
  // Each piece grows while one more point still fits, and the next piece starts on the last point
  // of this one, so the outline stays joined. For example, with 10 points and 4 per line, the
  // pieces are points 0-3, 3-6 and 6-9. A piece always holds at least one point, even if that
  // point alone is too long.
  while (true) {
    size_t to = from + 1;
    while (to < points.size() && line_of(points, from, to + 1, false).size() <= kLibraryLineMax) ++to;
    out.push_back(line_of(points, from, to, false));
    if (to >= points.size()) break;
    from = to - 1;
  }
  // Returns true only for a filled polygon that had to be split. An unfilled polygon always
  // returns false.
  return filled;
}

// KiCad's text markup: "~{X}" is X with a bar, whose braces go; other
// braces ("V_{S+}", a subscript) are kept with their text, the closing one
// too.
std::string TextWord(const std::string& text) {
  std::string word;
  // A stack of open braces, so that each '}' knows whether it closes a bar or a plain group.
  std::vector<bool> bars;  // the braces open at this point: true for a bar's
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Both '~' and '{' are skipped, and the bar's text is kept unmarked. For example, "~{CS}"
    // gives "CS", while "V_{S+}" is kept as it is. A '~' that is not followed by '{' is copied as
    // it is.
    if (c == '~' && i + 1 < text.size() && text[i + 1] == '{') {  // a bar: the text stays
      ++i;
      bars.push_back(true);
      continue;
    }
    if (c == '{') bars.push_back(false);
    // A '}' with no open brace is copied as plain text.
    if (c == '}' && !bars.empty()) {
      bool bar = bars.back();
      bars.pop_back();
      if (bar) continue;
    }
    // A blank or a control character (a NUL would end the line) is a blank.
    word += c == ' ' || static_cast<unsigned char>(c) < 32 ? '~' : c;
  }
  return word;
}

// One pin as it will be written.
struct ImportPin {
  int x1, y1, x2, y2;  // body end, connection point
  bool inverted;
  std::string name;    // ours
  std::string number;  // KiCad's
  std::string type;    // KiCad's electrical type
  std::string kicad_name;
  // Orders pins by connection point first, then body end, name and number. Units with the same
  // pins in the same places therefore sort alike, whatever order KiCad listed them in, and their
  // signatures match.
  bool operator<(const ImportPin& o) const {
    return std::tie(x2, y2, x1, y1, name, number) < std::tie(o.x2, o.y2, o.x1, o.y1, o.name, o.number);
  }
};

// The drawing of one KiCad unit in our terms.
struct ImportUnit {
  int unit = 1;
  std::vector<std::string> draw;  // everything but the pins
  std::vector<ImportPin> pins;    // sorted by place
  // Compared in Build to decide which units share a part. Pin numbers are left out, so units that
  // differ only in numbering can become units of one part.
  std::string signature;          // the drawing without pin numbers
};

// Draws a pin from its body end to its connection point on kPinLayer. " I" is added for an
// inverted pin.
std::string PinLine(const ImportPin& pin) {
  std::string line = "L " + std::to_string(kPinLayer) + Join({pin.x1, pin.y1, pin.x2, pin.y2});
  if (pin.inverted) line += " I";
  return line;
}

// Turns one KiCad symbol into the parts of out_. Run decides the pin-number form, then calls
// Build, which converts each unit and groups units by signature. MakePart then fills each part's
// names, pads, MULTI table and drawing. A Refused thrown anywhere inside leaves the caller to
// discard out_'s parts.
class SymbolConverter {
 public:
  // `drawing` is the symbol whose drawing `out` takes: its own, or its parent's.
  SymbolConverter(const KiSymbol& drawing, ImportedSymbol& out) : k_(drawing), out_(out) {}

  void Run() {
    // Unit 0 drawings are shared by every unit, so they add no unit number of their own.
    std::set<int> units;
    bool alternate = false;
    for (const KiUnitDrawing& d : k_.drawings) {
      if (d.style > 1) alternate = true;
      if (d.unit > 0) units.insert(d.unit);
    }
    if (alternate) Note("alternate body style left out");
    if (k_.pin_names_hidden) Note("KiCad hides the pin names; they are drawn");
    // A symbol drawn only in shared drawings becomes a single unit 1.
    if (units.empty()) units.insert(1);
    // This is decided over every pin of every unit before any pin is converted, because ConvertPin
    // picks the name form from it.
    plain_numbers_ = true;
    for (const KiUnitDrawing& d : k_.drawings) {
      for (const KiPin& pin : d.pins) {
        if (!IsPlainPinNumber(pin.number)) plain_numbers_ = false;
      }
    }
    std::vector<ImportUnit> converted;
    std::vector<std::vector<const ImportUnit*>> classes;
    // The first build groups units by drawing. The second build, if needed, reuses the same
    // vectors and starts again from empty.
    Build(units, false, converted, classes);
    if (std::any_of(out_.parts.begin(), out_.parts.end(), CutsNames)) {
      // The renderer keeps 9 characters of names taken through a MULTI
      // table: each unit becomes a part of its own without a table, its
      // pins numbered in KiCad's order with KiCad's number leading each
      // name, so that no name is cut.
      plain_numbers_ = false;
      // plain_numbers_ is already false at this point, so ConvertUnit gives every pin a name led
      // by its number.
      Build(units, true, converted, classes);
      Note("pin names longer than 9 characters: each unit a part of its own, numbered in the order of KiCad's numbers, each pin name led by KiCad's number");
    }
    if (classes.size() > 1 && !names_apart_) {
      std::string text = "units whose drawings differ became parts of their own:";
      for (const auto& c : classes) text += " " + UnitLetters(c);
      Note(text);
    }
    // Not noted when the units were split apart, because the note above already says the same.
    if (!plain_numbers_ && !names_apart_)
      Note("pin numbers the format cannot hold: pins numbered 1.. in the order of KiCad's numbers, each pin name led by KiCad's number");
  }

 private:
  void Note(const std::string& text) { out_.notes.push_back(text); }

  // Converts `units` into out_.parts; with `apart` each unit is a part.
  void Build(const std::set<int>& units, bool apart, std::vector<ImportUnit>& converted,
             std::vector<std::vector<const ImportUnit*>>& classes) {
    names_apart_ = apart;
    converted.clear();
    classes.clear();
    out_.parts.clear();
    for (int unit : units) converted.push_back(ConvertUnit(unit));
    // Units with the same drawing become units of one part.
    for (const ImportUnit& unit : converted) {
      // Each class is led by the first unit that has its drawing. The pointers point into
      // `converted`, which does not change again in this call.
      auto same = std::find_if(classes.begin(), classes.end(),
                               [&](const auto& c) { return c.front()->signature == unit.signature; });
      // With `apart`, each unit starts its own class, even if its signature matches another.
      if (apart || same == classes.end()) classes.push_back({&unit});
      else same->push_back(&unit);
    }
    // Only the first class keeps the plain KiCad name. Every later class gets a unit-letter suffix
    // in MakePart.
    for (size_t i = 0; i < classes.size(); ++i) out_.parts.push_back(MakePart(classes[i], i == 0));
  }

  // Whether a name taken through the part's MULTI table is longer than the
  // renderer keeps.
  static bool CutsNames(const ImportedPart& part) {
    // A part without a MULTI table takes no names through one.
    if (part.unit_count == 0) return false;
    // MULTI entries are 1-based indexes into pin_names. Entries out of range are passed over.
    for (int n : part.multi) {
      if (n >= 1 && static_cast<size_t>(n) <= part.pin_names.size() &&
          part.pin_names[static_cast<size_t>(n - 1)].size() > kMultiPinNameMax)
        return true;
    }
    return false;
  }

  static std::string UnitLetter(int unit) {
    std::string letters;
    // Bijective base 26: 1 is A, 26 is Z, 27 is AA, 28 is AB. A unit of zero or below gives an
    // empty string.
    for (int u = unit; u > 0; u = (u - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (u - 1) % 26));
    return letters;
  }
  // Joins the letters with commas, for example "A,C" for units 1 and 3.
  static std::string UnitLetters(const std::vector<const ImportUnit*>& units) {
    std::string text;
    for (const ImportUnit* u : units) text += (text.empty() ? "" : ",") + UnitLetter(u->unit);
    return text;
  }

  ImportUnit ConvertUnit(int unit) {
    ImportUnit out;
    out.unit = unit;
    for (const KiUnitDrawing& d : k_.drawings) {
      // Alternate body styles are skipped, and so are drawings of other units. Unit 0 drawings are
      // taken into every unit.
      if (d.style > 1 || (d.unit != 0 && d.unit != unit)) continue;
      for (const KiGraphic& g : d.graphics) ConvertGraphic(g, out.draw);
      for (const KiPin& pin : d.pins) ConvertPin(pin, out);
    }
    // Sorting before the signature is built makes the signature independent of KiCad's order.
    std::sort(out.pins.begin(), out.pins.end());
    // The signature is the drawing lines followed by each pin line and name. When names carry
    // KiCad numbers, units numbered differently get different signatures.
    for (const std::string& line : out.draw) out.signature += line + "\n";
    for (const ImportPin& pin : out.pins) out.signature += PinLine(pin) + " " + pin.name + "\n";
    return out;
  }

  void ConvertPin(const KiPin& pin, ImportUnit& out) {
    // The grid check is made on the unrounded millimetres, so a pin near the grid but off it is
    // refused rather than moved.
    if (!OnLibraryGrid(pin.at.x) || !OnLibraryGrid(pin.at.y))
      throw Refused{"pin off the 1.27 mm grid", "pin " + pin.number + " lies off the 1.27 mm grid"};
    int length = static_cast<int>(std::round(Scaled(pin.length)));
    if (length < 0 || length > 2 * kLibraryCoordinateMax) throw Refused{"pin with a bad length", "pin " + pin.number + " has a bad length"};
    // The direction runs from the connection point towards the body. An angle other than 0, 90,
    // 180 or 270 gives no direction, and the pin then has no length. For example, angle 0 at (0,0)
    // with 2.54 mm gives x1 = 6, y1 = 0.
    int dx = pin.angle == 0 ? 1 : pin.angle == 180 ? -1 : 0;
    int dy = pin.angle == 90 ? 1 : pin.angle == 270 ? -1 : 0;
    ImportPin p;
    p.x2 = Coordinate(pin.at.x);
    p.y2 = Coordinate(pin.at.y);
    p.x1 = p.x2 + dx * length;
    p.y1 = p.y2 + dy * length;
    // The connection point was checked in Coordinate, but the body end is derived from it, so it
    // is checked here.
    if (std::abs(p.x1) > kLibraryCoordinateMax || std::abs(p.y1) > kLibraryCoordinateMax)
      throw Refused{kTooLarge, kTooLarge};
    p.inverted = pin.shape == "inverted" || pin.shape == "inverted_clock";
    // The name form depends on plain_numbers_, which Run sets before any unit is converted.
    p.name = plain_numbers_ ? ImportPinName(pin.name) : NumberedPinName(pin.number, pin.name);
    p.number = pin.number;
    p.type = pin.type;
    p.kicad_name = pin.name;
    // For angle 0 (dx 1, dy 0), the wedge runs through (x1, y1+1), (x1+1, y1) and (x1, y1-1), a
    // point aimed into the body. A pin with no length gets no wedge.
    if (pin.shape.find("clock") != std::string::npos && length > 0) {
      // The clock wedge inside the body, one unit each way.
      PolygonLines({{p.x1 - dy, p.y1 + dx}, {p.x1 + dx, p.y1 + dy}, {p.x1 + dy, p.y1 - dx}}, false, out.draw);
    }
    out.pins.push_back(p);
  }

  void ConvertGraphic(const KiGraphic& g, std::vector<std::string>& draw) {
    std::string layer = std::to_string(kBodyLayer);
    switch (g.kind) {
      case KiGraphic::kRectangle: {
        int x1 = Coordinate(g.points[0].x), y1 = Coordinate(g.points[0].y);
        int x2 = Coordinate(g.points[1].x), y2 = Coordinate(g.points[1].y);
        // A filled rectangle becomes a closed five-point polygon. An unfilled one becomes an "S"
        // line with two corners.
        if (g.filled) PolygonLines({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}}, true, draw);
        else draw.push_back("S " + layer + Join({x1, y1, x2, y2}));
        break;
      }
      case KiGraphic::kPolyline: {
        std::vector<std::pair<int, int>> points;
        for (const KiPoint& p : g.points) points.emplace_back(Coordinate(p.x), Coordinate(p.y));
        // The flag is reported and cleared by MakePart.
        if (PolygonLines(points, g.filled, draw)) fill_dropped_ = true;
        break;
      }
      case KiGraphic::kCircle: {
        // The radius is at least 1, so a tiny circle still gets drawn. The whole circle, not just
        // its centre, must lie within the coordinate limit.
        int r = std::max(1, static_cast<int>(std::round(Scaled(g.radius))));
        int x = Coordinate(g.points[0].x), y = Coordinate(g.points[0].y);
        if (r > kLibraryCoordinateMax || std::abs(x) + r > kLibraryCoordinateMax || std::abs(y) + r > kLibraryCoordinateMax)
          throw Refused{kTooLarge, kTooLarge};
        draw.push_back("C " + layer + Join({x, y, r}));
        break;
      }
      case KiGraphic::kArc:
        ConvertArc(g, draw);
        break;
      case KiGraphic::kText: {
        std::string word = TextWord(g.text);
        // Text that TextWord leaves empty is not drawn.
        if (word.empty()) break;
        // The angle is taken modulo 180, so 90 and 270 both give 90 and become vertical (0), while
        // 0 and 180 stay horizontal (1).
        double a = std::fmod(std::fabs(g.angle), 180.0);
        // Orientation 1 is horizontal in an unrotated part.
        int orientation = a > 45 && a < 135 ? 0 : 1;
        std::string line = "T " + layer + Join({Coordinate(g.points[0].x), Coordinate(g.points[0].y), orientation}) +
                           " " + word;
        // The line is cut to the maximum length, which may cut the end of the word.
        if (line.size() > kLibraryLineMax) line.resize(kLibraryLineMax);
        draw.push_back(line);
        break;
      }
    }
  }

  // KiCad gives an arc by its start, a point on it and its end; ours is a
  // centre, a radius and the angles swept counter-clockwise (y upwards)
  // from the start to the end.
  void ConvertArc(const KiGraphic& g, std::vector<std::string>& draw) {
    double ax = g.points[0].x, ay = g.points[0].y;
    double bx = g.points[1].x, by = g.points[1].y;
    double cx = g.points[2].x, cy = g.points[2].y;
    // Twice the signed area of the triangle a, b, c. It is zero when the three points lie on one
    // line.
    double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    // The tolerance scales with the arc's size. The floor of 1e-9 keeps it above zero when all
    // points coincide.
    double span = std::max({std::fabs(ax - bx), std::fabs(ay - by), std::fabs(cx - bx), std::fabs(cy - by), 1e-9});
    if (std::fabs(d) < 1e-9 * span * span) {  // the three points on a line
      // A straight "arc" is drawn as a line from its start to its end.
      PolygonLines({{Coordinate(ax), Coordinate(ay)}, {Coordinate(cx), Coordinate(cy)}}, false, draw);
      return;
    }
    double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    // The circumcentre of a, b and c, which is the arc's centre.
    double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    double radius = std::hypot(ax - ux, ay - uy);
    // std::atan2 gives degrees in (-180, 180].
    double start = std::atan2(ay - uy, ax - ux) * 180 / M_PI;
    double end = std::atan2(cy - uy, cx - ux) * 180 / M_PI;
    // Counter-clockwise from start through mid to end when the turn is left.
    double turn = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    // The cross product of b-a and c-a is positive when a, b, c turn left, so start to end is
    // already counter-clockwise. For example, a (-1,0), b (0,1), c (1,0) gives -2, so start 180
    // and end 0 swap to 0 and 180.
    if (turn < 0) std::swap(start, end);
    int x = Coordinate(ux), y = Coordinate(uy);
    int r = std::max(1, static_cast<int>(std::round(Scaled(radius))));
    if (r > kLibraryCoordinateMax || std::abs(x) + r > kLibraryCoordinateMax || std::abs(y) + r > kLibraryCoordinateMax)
      throw Refused{kTooLarge, kTooLarge};
    // Both angles are brought into [0, 360), and the end is made larger than the start. For
    // example, s 270 and e 90 become 270 and 450.
    int s = static_cast<int>(std::lround(start)), e = static_cast<int>(std::lround(end));
    if (s < 0) s += 360;
    if (e < 0) e += 360;
    if (e <= s) e += 360;
    draw.push_back("A " + std::to_string(kBodyLayer) + Join({x, y, r, s, e}));
  }

  ImportedPart MakePart(const std::vector<const ImportUnit*>& units, bool first) {
    ImportedPart part;
    // Later parts get the letter of their first unit, for example "NAME_B" for a class led by unit
    // 2.
    part.name_source = first ? out_.kicad_name : out_.kicad_name + "_" + UnitLetter(units.front()->unit);
    for (const ImportUnit* u : units) part.kicad_units.push_back(u->unit);
    const ImportUnit& lead = *units.front();
    // All units of a class share the lead unit's drawing, since their signatures are equal.
    part.draw = lead.draw;
    std::vector<ImportPin> pins = lead.pins;
    // Pins are numbered by position after the sort, and pads keep KiCad's number for each
    // position.
    if (!plain_numbers_) {
      // Numbered in the order of KiCad's numbers, letters before digits
      // as people read them (A1, A2, A10, B1).
      std::vector<size_t> order(pins.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      // A stable sort, so pins whose numbers compare equal keep their place order.
      std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return NaturalLess(pins[a].number, pins[b].number);
      });
      std::vector<ImportPin> sorted;
      for (size_t i : order) sorted.push_back(pins[i]);
      pins = std::move(sorted);
      for (const ImportPin& pin : pins) {
        part.pin_names.push_back(pin.name);
        part.pads.push_back(pin.number);
        part.pin_types.push_back(pin.type);
        part.kicad_pin_names.push_back(pin.kicad_name);
      }
      // Pin lines follow the same order as the names and pads.
      for (const ImportPin& pin : pins) part.draw.push_back(PinLine(pin));
      // Every row is 1..N. Names here carry KiCad's numbers and are part of the signature, so
      // grouped units share numbers too.
      if (units.size() > 1 && !pins.empty()) {
        part.unit_count = static_cast<int>(units.size());
        part.pins_per_unit = static_cast<int>(pins.size());
        for (size_t u = 0; u < units.size(); ++u)
          for (size_t i = 0; i < pins.size(); ++i) part.multi.push_back(static_cast<int>(i + 1));
      }
      // The numbers are already in the names.
      part.show_pin_numbers = false;
    } else {
      // Is the one unit numbered 1..N, each once?  Then an ordinary part.
      std::vector<int> numbers;
      // A plain number is one to four digits with no leading zero, so std::stoi reads it whole.
      for (const ImportPin& pin : pins) numbers.push_back(std::stoi(pin.number));
      std::vector<int> sorted = numbers;
      std::sort(sorted.begin(), sorted.end());
      // Units without pins differ in nothing a number could tell.
      bool ordinary = units.size() == 1 || pins.empty();
      // True only when the lead's numbers are exactly 1..N. For example, 1,2,3 passes, but 1,2,4
      // does not.
      for (size_t i = 0; ordinary && i < sorted.size(); ++i) ordinary = sorted[i] == static_cast<int>(i + 1);
      // The maximum is taken over every unit, so each number used anywhere has a slot.
      int max_number = sorted.empty() ? 0 : sorted.back();
      for (const ImportUnit* u : units)
        for (const ImportPin& pin : u->pins) max_number = std::max(max_number, std::stoi(pin.number));
      // Numbers no pin uses keep the name "~" and an empty pad, so PadLine writes no #PIN for
      // them.
      part.pin_names.assign(static_cast<size_t>(max_number), "~");
      part.pads.assign(static_cast<size_t>(max_number), "");
      part.pin_types.assign(static_cast<size_t>(max_number), "");
      part.kicad_pin_names.assign(static_cast<size_t>(max_number), "");
      std::vector<bool> named(static_cast<size_t>(max_number), false);
      bool conflict = false;
      for (const ImportUnit* u : units) {
        for (const ImportPin& pin : u->pins) {
          size_t n = static_cast<size_t>(std::stoi(pin.number)) - 1;
          // The first unit to use a number gives that number its name, pad and type.
          if (!named[n]) {
            part.pin_names[n] = pin.name;
            part.pads[n] = pin.number;
            part.pin_types[n] = pin.type;
            part.kicad_pin_names[n] = pin.kicad_name;
          } else if (part.pin_names[n] != pin.name) {
            conflict = true;
          }
          named[n] = true;
        }
      }
      if (conflict) Note("pins that share a number but not a name: the first name kept");
      if (ordinary) {
        std::sort(pins.begin(), pins.end(),
                  [](const ImportPin& a, const ImportPin& b) { return std::stoi(a.number) < std::stoi(b.number); });
        for (const ImportPin& pin : pins) part.draw.push_back(PinLine(pin));
      } else {
        // Not ordinary: the lead's pin lines stay in place order. Each MULTI row lists one unit's
        // KiCad numbers in that same order, which lines up because grouped units have their pins
        // in the same places.
        for (const ImportPin& pin : pins) part.draw.push_back(PinLine(pin));
        part.unit_count = static_cast<int>(units.size());
        part.pins_per_unit = static_cast<int>(pins.size());
        for (const ImportUnit* u : units)
          for (const ImportPin& pin : u->pins) part.multi.push_back(std::stoi(pin.number));
      }
      // The numbers are meaningful here, so they are shown unless KiCad hid them.
      part.show_pin_numbers = !k_.pin_numbers_hidden;
    }
    // Each name counts with one extra character, for its line end.
    size_t text = 0;
    for (const std::string& name : part.pin_names) text += name.size() + 1;
    if (text > kPinsTextMax)
      throw Refused{"too many pin names for one part", "pin names need " + std::to_string(text) +
                                                           " characters, a part holds " + std::to_string(kPinsTextMax)};
    // A drawing with nothing in it gets a single one-point polygon at the origin.
    if (part.draw.empty()) part.draw.push_back("P " + std::to_string(kBodyLayer) + " 1 0 0");  // DRAW may not be empty
    double offset = k_.pin_name_offset;
    // Scaled to sixteenths of a unit. For example, 0.508 mm is 1.2 units, which gives 19.
    part.pin_name_offset = static_cast<int>(std::lround(Scaled(offset) * 16));
    // Offsets out of range, including negative ones, fall back to 0.
    if (part.pin_name_offset < 0 || part.pin_name_offset > 32767) part.pin_name_offset = 0;
    // The flag gathers over every unit converted in Build, so the note goes with the first part
    // made afterwards and is then cleared.
    if (fill_dropped_) Note("a filled polygon too long for one line is drawn in outline");
    fill_dropped_ = false;
    return part;
  }

  // Text order with runs of digits compared by value.
  static bool NaturalLess(const std::string& a, const std::string& b) {
    // Runs of digits are compared by value, and everything else byte by byte. For example, "A2" <
    // "A10" and "B1" > "A10".
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
      bool da = std::isdigit(static_cast<unsigned char>(a[i])), db = std::isdigit(static_cast<unsigned char>(b[j]));
      if (da && db) {
        size_t ei = i, ej = j;
        while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
        while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
        std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
        // Leading zeros are dropped, so "007" and "7" compare equal and the loop moves past both.
        na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
        nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
        // Once the zeros are gone, a shorter run is a smaller number. Equal lengths compare digit
        // by digit.
        if (na.size() != nb.size()) return na.size() < nb.size();
        if (na != nb) return na < nb;
        i = ei;
        j = ej;
      } else {
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
      }
    }
    // When one string runs out first, the one with less left over is smaller. For example, "A" <
    // "A1".
    return a.size() - i < b.size() - j;
  }

  // Both are references, so the converter must not outlive the symbol or the output.
  const KiSymbol& k_;
  ImportedSymbol& out_;
  // True when every pin number is plain, so pins keep KiCad's numbers rather than numbered names.
  bool plain_numbers_ = true;
  bool names_apart_ = false;  // units apart so that no name is cut
  bool fill_dropped_ = false;
};

// A symbol and its parents, nearest first.
using SymbolChain = std::vector<const KiSymbol*>;

// The property `key` of the nearest symbol of `chain` that has it.
std::string Property(const SymbolChain& chain, const std::string& key) {
  // Searches nearest first, so a symbol's own property wins over its parents'. Gives "" when no
  // symbol in the chain has the key.
  for (const KiSymbol* s : chain) {
    auto it = s->properties.find(key);
    if (it != s->properties.end()) return it->second;
  }
  return {};
}

// The 32-bit FNV-1a hash: each byte is xor-ed in, then the hash is multiplied.
uint32_t Fnv1a(const std::string& text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// Upper-cases ASCII letters only, and turns blanks, tabs, commas and control characters into '_'.
// For example, "opamp dual" becomes "OPAMP_DUAL".
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // A part name is one word of a line and never begins a comment or hides its name.
    if (c == ' ' || c == '\t' || c == ',' || static_cast<unsigned char>(c) < 32) c = '_';
  }
  // A leading '~' or '#' is replaced. An empty name becomes "_".
  if (!text.empty() && (text[0] == '~' || text[0] == '#')) text[0] = '_';
  if (text.empty()) text = "_";
  return text;
}

}  // namespace

// std::lround rounds halves away from zero.
int ToLibraryUnits(double millimetres) { return static_cast<int>(std::lround(Scaled(millimetres))); }

bool OnLibraryGrid(double millimetres) {
  // On the grid when within 0.01 of a whole unit. For example, 2.54 mm gives 6.0 and passes, while
  // 1.0 mm gives about 2.36 and fails.
  double v = Scaled(millimetres);
  return std::fabs(v - std::round(v)) < 0.01;
}

std::string ImportPinName(const std::string& kicad_name) {
  // No name at all comes out as "~".
  if (kicad_name.empty() || kicad_name == "~") return "~";
  std::string name;
  // A name that is one whole bar, such as "~{RESET}", becomes "~RESET", with the leading '~'
  // marking the bar. The first '}' must be the last character, so "~{A}~{B}" takes the other
  // branch and becomes "AB".
  if (kicad_name.size() > 3 && kicad_name.compare(0, 2, "~{") == 0 && kicad_name.back() == '}' &&
      kicad_name.find('}') == kicad_name.size() - 1) {
    name = "~" + kicad_name.substr(2, kicad_name.size() - 3);
  } else {
    // TextWord's blanks come back as ' '. A literal '~' in the name becomes a blank too, so a
    // leading '~' can only come from the first branch.
    name = TextWord(kicad_name);
    for (char& c : name) {
      if (c == '~') c = ' ';
    }
  }
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  }
  // Names made only of blanks count as having no name.
  if (name.empty() || name.find_first_not_of(' ') == std::string::npos) return "~";
  // A leading blank keeps a name from starting with '#'.
  if (name[0] == '#') name.insert(name.begin(), ' ');
  // The word that would end the PINS section early.
  const size_t first = name.find_first_not_of(' ');
  // Only the word ENDPINS standing alone is changed. For example, "ENDPINS" and "ENDPINS X" get a
  // leading '_', while "ENDPINSX" stays as it is.
  if (name.compare(first, 7, "ENDPINS") == 0 && (name.size() == first + 7 || name[first + 7] == ' '))
    name.insert(first, "_");
  return name;
}

bool IsPlainPinNumber(const std::string& number) {
  // Accepts decimal numbers 1 to 9999. "0", "01", "10000" and "A1" all fail.
  if (number.empty() || number.size() > 4 || number[0] == '0') return false;
  return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string NumberedPinName(const std::string& number, const std::string& kicad_name) {
  // The number goes through the same markup handling as a name, with its blanks put back.
  std::string num = TextWord(number);
  for (char& c : num) {
    if (c == '~') c = ' ';
  }
  if (num.empty()) num = "?";
  std::string name = ImportPinName(kicad_name);
  // With no name, the pin is known only by its number. A leading '#' is guarded with a blank.
  if (name == "~") return num[0] == '#' ? " " + num : num;
  // The bar marker stays in front. For example, number "A3" with name "~{CS}" gives "~A3:CS".
  if (name[0] == '~') return "~" + num + ":" + name.substr(1);
  // The guard blank ImportPinName put before a '#' is dropped, since the number now leads. For
  // example, "5" and "GND" give "5:GND".
  if (name[0] == ' ') name.erase(0, 1);
  return (num[0] == '#' ? " " : "") + num + ":" + name;
}

std::string ShortPartName(const std::string& source, int attempt) {
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Attempt 0 hashes the source alone. Each later attempt hashes "source#n", giving a new suffix.
  uint32_t h = Fnv1a(attempt == 0 ? source : source + "#" + std::to_string(attempt));
  // At most 11 characters, an underscore and 3 base-36 digits: 15 in all, the same limit
  // AssignPartNames allows.
  std::string name = Upper(source).substr(0, 11) + "_";
  for (int i = 0; i < 3; ++i) {
    name += kDigits[h % 36];
    h /= 36;
  }
  return name;
}

void AssignPartNames(std::vector<ImportedSymbol>& symbols) {
  std::unordered_set<std::string> taken;
  // Names that fit are given first, so that no shortened name takes one.
  for (ImportedSymbol& symbol : symbols) {
    for (ImportedPart& part : symbol.parts) {
      std::string name = Upper(part.name_source);
      // A name over 15 characters, or one already taken, is left empty for the second pass. The
      // first symbol in order keeps a contested name.
      if (name.size() <= 15 && taken.insert(name).second) part.name = name;
    }
  }
  for (ImportedSymbol& symbol : symbols) {
    for (ImportedPart& part : symbol.parts) {
      if (!part.name.empty()) continue;
      // Attempts continue until a free name turns up.
      for (int attempt = 0;; ++attempt) {
        std::string name = ShortPartName(part.name_source, attempt);
        if (taken.insert(name).second) {
          part.name = name;
          break;
        }
      }
    }
  }
}

namespace {

// The symbol's properties over those of its parents.
std::map<std::string, std::string> MergedProperties(const SymbolChain& chain) {
  std::map<std::string, std::string> merged;
  // std::map::insert skips keys already present. Since the chain runs nearest first, the symbol's
  // own values win.
  for (const KiSymbol* s : chain) merged.insert(s->properties.begin(), s->properties.end());
  return merged;
}

// Gives each part of `out` its "#SPICE" words.
void SetSpice(ImportedSymbol& out, const SymbolChain& chain, bool power,
              const std::string& kind) {
  SimulationSubject subject;
  subject.library = kind;
  subject.reference = out.reference;
  subject.text = out.description + " " + out.keywords;
  for (const KiSymbol* s : chain) subject.text += " " + s->name;
  subject.power = power;
  subject.properties = MergedProperties(chain);
  // A symbol is whole when it made one part without a MULTI table.
  subject.whole = out.parts.size() == 1 && out.parts.front().unit_count == 0;
  for (ImportedPart& part : out.parts) {
    subject.pins.clear();
    // Only numbers with a pad become simulation pins, each under our number i + 1.
    for (size_t i = 0; i < part.pads.size(); ++i) {
      if (!part.pads[i].empty())
        subject.pins.push_back(SimulationPin{static_cast<int>(i + 1), part.pads[i], part.kicad_pin_names[i]});
    }
    part.spice = SpiceWords(subject);
  }
  // Fields are taken from the merged properties of the whole chain, not from a single part.
  out.fields = SimulationFields(subject.properties);
}

}  // namespace

std::vector<ImportedSymbol> ImportSymbols(const KiLibrary& library, const std::string& kind) {
  std::map<std::string, const KiSymbol*> by_name;
  // emplace keeps the first symbol of any repeated name.
  for (const KiSymbol& symbol : library.symbols) by_name.emplace(symbol.name, &symbol);
  std::vector<ImportedSymbol> result;
  for (const KiSymbol& symbol : library.symbols) {
    ImportedSymbol out;
    out.kicad_name = symbol.name;
    out.line = symbol.line;
    // The drawing comes from the end of the chain of parents.
    const KiSymbol* drawing = &symbol;
    SymbolChain chain = {&symbol};
    // A symbol that failed to parse starts with its error, so the parent loop does not run.
    std::string error = symbol.error;
    std::set<const KiSymbol*> visited = {&symbol};
    // Each step follows the current drawing's extends. The loop stops at an error or at a symbol
    // that extends nothing.
    for (int depth = 0; error.empty() && !drawing->extends.empty(); ++depth) {
      auto it = by_name.find(drawing->extends);
      std::string at = "line " + std::to_string(symbol.line) + ": ";
      if (it == by_name.end()) {
        error = at + "extends \"" + drawing->extends + "\", which the file does not define";
      } else if (it->second == &symbol) {
        error = at + "extends itself through its parents";
      } else if (!visited.insert(it->second).second) {
        error = at + "extends \"" + symbol.extends + "\", whose parents extend each other in a circle";
      } else if (depth >= kExtendsMax) {
        error = at + "extends through more than " + std::to_string(kExtendsMax) + " parents";
      } else if (!it->second->error.empty()) {
        // A parent that failed to parse makes its child unreadable too.
        error = "line " + std::to_string(symbol.line) + ": extends \"" + drawing->extends + "\", which is unreadable";
      } else {
        drawing = it->second;
        chain.push_back(drawing);
      }
    }
    // Properties are looked up through the chain even for a refused symbol, so the map still shows
    // them.
    out.reference = Property(chain, "Reference");
    out.value = Property(chain, "Value");
    out.description = Property(chain, "ki_description");
    out.footprint = Property(chain, "Footprint");
    out.datasheet = Property(chain, "Datasheet");
    out.keywords = Property(chain, "ki_keywords");
    if (!error.empty()) {
      out.refusal = "unreadable: " + error;
      out.refusal_kind = "unreadable";
      out.malformed = true;
      result.push_back(std::move(out));
      continue;
    }
    for (const KiUnitDrawing& d : drawing->drawings) {
      if (d.style > 1) continue;
      for (const KiPin& pin : d.pins) {
        // Listed over all units, skipping alternate styles. For example, "1:input
        // 2:output/inverted"; a shape of "line" or none adds nothing.
        std::string type = pin.type + (pin.shape.empty() || pin.shape == "line" ? "" : "/" + pin.shape);
        out.pin_types += (out.pin_types.empty() ? "" : " ") + pin.number + ":" + type;
        if (pin.hidden) out.hidden_pins += (out.hidden_pins.empty() ? "" : " ") + pin.number;
      }
    }
    // A Refused thrown partway leaves parts and notes half built, so both are cleared.
    try {
      SymbolConverter(*drawing, out).Run();
    } catch (const Refused& refused) {
      out.parts.clear();
      out.notes.clear();
      out.refusal = refused.detail;
      out.refusal_kind = refused.kind;
    }
    if (out.refusal.empty()) {
      std::string prefix = out.reference;
      // A missing reference, one starting with '#', or a power symbol all give the prefix "~".
      if (prefix.empty() || prefix[0] == '#' || drawing->power) prefix = "~";
      for (char& c : prefix) {
        if (c == ' ' || c == '\t' || static_cast<unsigned char>(c) < 32) c = '_';
      }
      // Cut to 5 characters, with a note. For example, "SWITCH" becomes "SWITC".
      if (prefix.size() > 5) {
        out.notes.push_back("reference prefix " + prefix + " cut to 5 characters");
        prefix.resize(5);
      }
      for (ImportedPart& part : out.parts) part.prefix = prefix;
      if (!out.hidden_pins.empty()) out.notes.push_back("hidden pins are drawn");
      // A power flag on either the symbol or the symbol whose drawing it uses counts.
      SetSpice(out, chain, drawing->power || symbol.power, kind);
    } else {
      // A refused symbol has no part: its pins would only swell the map.
      out.pin_types.clear();
      out.hidden_pins.clear();
    }
    result.push_back(std::move(out));
  }
  // Names are given only after every symbol is known, so that names can be kept distinct across
  // the whole library.
  AssignPartNames(result);
  for (ImportedSymbol& symbol : result) {
    if (symbol.parts.size() < 2) continue;
    // Every part, the first included, points at the first part's name.
    for (ImportedPart& part : symbol.parts) part.unit_of = symbol.parts.front().name;
  }
  return result;
}

std::string LibraryNameFor(const std::string& base_name) {
  // Splits on '_', '-', '.' and blanks into lower-case words. Characters other than ASCII letters
  // and digits are dropped.
  std::vector<std::string> words(1);
  for (char c : base_name) {
    if (c == '_' || c == '-' || c == '.' || c == ' ') {
      if (!words.back().empty()) words.emplace_back();
      continue;
    }
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) words.back() += c;
  }
  if (words.back().empty()) words.pop_back();
  // A name with no letters or digits gives "kicad".
  if (words.empty()) return "kicad";
  std::vector<std::string> taken(words.size());
  size_t total = 0;
  // Takes one character from each word per round until 8 are taken. For example,
  // "Device_Amplifier" gives "devi" and "ampl", so "deviampl".
  for (size_t round = 0; total < 8; ++round) {
    bool any = false;
    for (size_t w = 0; w < words.size() && total < 8; ++w) {
      if (round < words[w].size()) {
        taken[w] += words[w][round];
        ++total;
        any = true;
      }
    }
    // Stops early when every word is used up, so short names stay short.
    if (!any) break;
  }
  std::string name;
  for (const std::string& t : taken) name += t;
  return name;
}

namespace {

// A value on one line of the map or a field: no tabs or line ends.
std::string OneLine(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

// Cuts `text` to `size` bytes without splitting a UTF-8 character.
std::string CutUtf8(const std::string& text, size_t size) {
  if (text.size() <= size) return text;
  // Steps back over UTF-8 continuation bytes (10xxxxxx), so the cut falls before a character
  // starts rather than inside it.
  size_t end = size;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string FieldLine(const std::string& name, const std::string& value) {
  std::string head = "#FIELD " + name;
  std::string v = OneLine(value);
  // Blanks are trimmed from both ends. A value that is all blanks gives the field name alone.
  size_t a = v.find_first_not_of(' ');
  size_t b = v.find_last_not_of(' ');
  if (a == std::string::npos) return head;
  // The value is cut so that the whole line, head and separating blank included, fits
  // kLibraryLineMax.
  return head + " " + CutUtf8(v.substr(a, b - a + 1), kLibraryLineMax - head.size() - 1);
}

// A field name as one word: blanks become "~", which the loader turns back.
std::string FieldName(const std::string& name) {
  std::string word = OneLine(name);
  for (char& c : word) {
    // Control characters also become '~', so the name stays one word.
    if (c == ' ' || static_cast<unsigned char>(c) < 32) c = '~';
  }
  return word.empty() ? "~" : word;
}

// "#PIN N PAD TYPE", the type left out when it is no word of the format;
// "" for a number no pin has, or a KiCad number that is not one word or
// would make the line too long for every reader.
std::string PadLine(int number, const std::string& pad, const std::string& type) {
  // An empty pad means no pin has the number. A pad with whitespace would not be one word.
  if (pad.empty() || pad.find_first_of(" \t\r\n") != std::string::npos) return {};
  std::string line = "#PIN " + std::to_string(number) + " " + pad;
  // The type is written only when PinTypeFromWord accepts it.
  if (PinTypeFromWord(type)) line += " " + type;
  // A line that is too long is dropped whole, not cut.
  return line.size() <= kLibraryLineMax ? line : std::string();
}

}  // namespace

std::string LibraryText(const std::vector<ImportedSymbol>& symbols, const std::string& source_file) {
  std::string text = "ZANDEL-LIB Version 1\n";
  text += "# Converted by zanimport from " + OneLine(source_file) + ", a KiCad symbol library.\n";
  text += "# One library unit is 1.27/3 mm; y upwards.  Fields, footprints and\n";
  text += "# what else the format cannot hold are in the map beside this file.\n";
  for (const ImportedSymbol& symbol : symbols) {
    for (const ImportedPart& part : symbol.parts) {
      // Name, prefix, pin count, name offset, number flag and unit count. Pins per unit follow
      // only when there are units.
      text += "DEF " + part.name + " " + part.prefix + " " + std::to_string(part.pin_names.size()) + " " +
              std::to_string(part.pin_name_offset) + " " + (part.show_pin_numbers ? "1" : "0") + " " +
              std::to_string(part.unit_count);
      if (part.unit_count > 0) text += " " + std::to_string(part.pins_per_unit);
      text += "\n";
      text += FieldLine("Value", symbol.value) + "\n";
      text += FieldLine("Footprint", symbol.footprint) + "\n";
      // KiCad's "~" datasheet means none, so it is written as an empty field.
      text += FieldLine("Datasheet", symbol.datasheet == "~" ? "" : symbol.datasheet) + "\n";
      text += FieldLine("Description", symbol.description) + "\n";
      for (const auto& [name, value] : symbol.fields) text += FieldLine(FieldName(name), value) + "\n";
      // #PIN N is written for each number that has a pad, giving KiCad's pad and type.
      for (size_t i = 0; i < part.pads.size(); ++i) {
        std::string line = PadLine(static_cast<int>(i + 1), part.pads[i], part.pin_types[i]);
        if (!line.empty()) text += line + "\n";
      }
      if (!part.spice.empty()) text += "#SPICE " + part.spice + "\n";
      if (!part.unit_of.empty()) text += "#UNITOF " + part.unit_of + "\n";
      // A part without pins has no PINS section at all.
      if (!part.pin_names.empty()) {
        text += "PINS\n";
        for (const std::string& name : part.pin_names) text += name + "\n";
        text += "ENDPINS\n";
      }
      // unit_count rows of pins_per_unit numbers, read row by row out of multi. MakePart fills
      // multi with exactly that many entries.
      if (part.unit_count > 0) {
        text += "MULTI\n";
        for (int u = 0; u < part.unit_count; ++u) {
          std::string row;
          for (int i = 0; i < part.pins_per_unit; ++i)
            row += (i ? " " : "") + std::to_string(part.multi[static_cast<size_t>(u * part.pins_per_unit + i)]);
          text += row + "\n";
        }
        text += "ENDMULTI\n";
      }
      // DRAW always has at least one line, because MakePart adds a placeholder.
      text += "DRAW\n";
      for (const std::string& line : part.draw) text += line + "\n";
      text += "ENDDRAW\nENDDEF\n";
    }
  }
  return text;
}

std::string MapText(const std::vector<ImportedSymbol>& symbols, const std::string& source_file,
                    const std::string& library_name) {
  // The header names the library file the map belongs to.
  std::string text = "# zanimport map of " + OneLine(source_file) + ": library " + library_name + " (" +
                     library_name + ".lib)\n";
  text +=
      "# KiCad name\tpart(s) or refused: reason\treference\tdescription\tfootprint\tdatasheet\tkeywords\t"
      "hidden pins\tpin types\tnotes\n";
  for (const ImportedSymbol& symbol : symbols) {
    std::string result;
    // A refused symbol has no parts, so its column shows the reason instead.
    if (symbol.parts.empty()) {
      result = "refused: " + symbol.refusal;
    } else {
      for (const ImportedPart& part : symbol.parts) result += (result.empty() ? "" : " ") + part.name;
    }
    std::string notes;
    for (const std::string& note : symbol.notes) notes += (notes.empty() ? "" : "; ") + note;
    const std::string columns[] = {symbol.kicad_name, result,           symbol.reference,   symbol.description,
                                   symbol.footprint,  symbol.datasheet, symbol.keywords,    symbol.hidden_pins,
                                   symbol.pin_types,  notes};
    std::string line;
    // OneLine keeps tabs and line ends out of the values, so every row keeps its ten columns.
    for (size_t i = 0; i < std::size(columns); ++i) line += (i ? "\t" : "") + OneLine(columns[i]);
    text += line + "\n";
  }
  return text;
}
