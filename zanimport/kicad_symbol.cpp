// Reading KiCad symbols out of the S-expression trees.
#include "zanimport/kicad_symbol.h"

#include <cmath>

namespace {

// Shorthand for the tree's "no node" index, which Find returns when a list has no sub-list with
// the asked head.
constexpr uint32_t kNone = SexprNode::kNone;

// Reads the parts of one symbol; the first fault is kept and ends it.
class SymbolReader {
 public:
  // Holds the tree by reference and writes into the caller's symbol, so both must outlive the
  // reader; ReadKicadSymbol makes a fresh one per symbol, so ok_ starts true for each.
  SymbolReader(const SexprTree& tree, KiSymbol* symbol) : t_(tree), s_(symbol) {}

  // The name must be the second item, as a word or string: in (symbol "R" ...) items[0] is the
  // head "symbol" and items[1] is "R". The line is recorded before any check, so a refused symbol
  // still tells where it began.
  void Read(uint32_t list) {
    s_->line = t_.node(list).line;
    std::vector<uint32_t> items = t_.Items(list);
    if (items.size() < 2 || t_.node(items[1]).kind == SexprNode::kList) {
      Fail(list, "symbol without a name");
      return;
    }
    s_->name = std::string(t_.text(items[1]));
    // Members start at index 2. The loop stops as soon as a helper has called Fail, so the symbol
    // keeps what was read up to the first fault.
    for (size_t i = 2; i < items.size() && ok_; ++i) {
      uint32_t item = items[i];
      std::string_view head = t_.Head(item);
      if (head == "extends") {
        s_->extends = Text(item, 1, "extends");
      } else if (head == "power") {
        s_->power = true;
      } else if (head == "pin_numbers") {
        // HasWord looks only at the list's own bare words, not inside its sub-lists.
        s_->pin_numbers_hidden = t_.HasWord(item, "hide");
      } else if (head == "pin_names") {
        s_->pin_names_hidden = t_.HasWord(item, "hide");
        uint32_t offset = t_.Find(item, "offset");
        // Without an (offset ...) sub-list, pin_name_offset keeps its default of 0.508.
        if (offset != kNone) s_->pin_name_offset = Number(offset, 1);
      } else if (head == "property") {
        std::string key = Text(item, 1, "property");
        std::string value = Text(item, 2, "property");
        // Both texts are read first, so a property lacking either fails without an entry; emplace
        // keeps the first value when a key repeats.
        if (ok_) s_->properties.emplace(key, value);
      } else if (head == "symbol") {
        // Each sub-symbol becomes one KiUnitDrawing, appended in file order.
        ReadUnit(item);
      }
      // Anything else (in_bom, on_board, words of later versions) is skipped.
    }
  }

  bool ok() const { return ok_; }

 private:
  void Fail(uint32_t at, const std::string& what) {
    if (!ok_) return;
    ok_ = false;
    s_->error = "line " + std::to_string(t_.node(at).line) + ": " + what;
  }

  // Item `index` of `list` as text (a word or a string).
  std::string Text(uint32_t list, size_t index, std::string_view what) {
    // A word and a quoted string are both accepted; a nested list or a missing item fails and
    // yields "".
    std::vector<uint32_t> items = t_.Items(list);
    if (index >= items.size() || t_.node(items[index]).kind == SexprNode::kList) {
      Fail(list, std::string(what) + " without its text");
      return {};
    }
    return std::string(t_.text(items[index]));
  }

  // Item `index` of `list` as a number.
  double Number(uint32_t list, size_t index) {
    std::vector<uint32_t> items = t_.Items(list);
    double value = 0;
    // The item must be a bare word, so a quoted "1.5" is refused. Every failure returns 0 and
    // leaves the fault in the symbol's error.
    if (index >= items.size() || t_.node(items[index]).kind != SexprNode::kWord) {
      Fail(list, "(" + std::string(t_.Head(list)) + ") without its numbers");
      return 0;
    }
    // Far beyond any drawing: refused here so that later sums cannot overflow.
    if (!ParseSexprNumber(t_.text(items[index]), &value) || std::fabs(value) > 1e6) {
      // The offending text is cut to 40 characters to keep the message short.
      Fail(items[index], "bad number \"" + std::string(t_.text(items[index]).substr(0, 40)) + "\"");
      return 0;
    }
    return value;
  }

  // The point of sub-list `head` of `list`: (head x y).
  KiPoint Point(uint32_t list, std::string_view head) {
    // Find takes the first direct sub-list with that head; a missing one fails and gives the point
    // (0, 0).
    uint32_t sub = t_.Find(list, head);
    if (sub == kNone) {
      Fail(list, "(" + std::string(t_.Head(list)) + ") without (" + std::string(head) + ")");
      return {};
    }
    return KiPoint{Number(sub, 1), Number(sub, 2)};
  }

  // Only fill type "outline" counts as filled; no (fill) sub-list, no (type) in it, or any other
  // type word gives false, and none of these is a fault.
  bool Filled(uint32_t list) {
    uint32_t fill = t_.Find(list, "fill");
    if (fill == kNone) return false;
    uint32_t type = t_.Find(fill, "type");
    if (type == kNone) return false;
    std::vector<uint32_t> items = t_.Items(type);
    return items.size() > 1 && t_.text(items[1]) == "outline";
  }

  // A unit's sub-symbol: its name ends in "_UNIT_STYLE".
  void ReadUnit(uint32_t list) {
    // For "R_2_1" the last "_" is at index 3 and the one before it at index 1, so the unit text is
    // "2" and the style text is "1".
    std::string name = Text(list, 1, "unit symbol");
    if (!ok_) return;
    KiUnitDrawing drawing;
    size_t second = name.rfind('_');
    // The second == 0 check keeps second - 1 from wrapping round; a name with fewer than two
    // underscores gets npos and is refused.
    size_t first = second == std::string::npos || second == 0 ? std::string::npos : name.rfind('_', second - 1);
    double unit = -1, style = -1;
    // Both parts must parse as whole, non-negative numbers: "R__1" (empty unit text), "R_1.5_1"
    // and "R_-1_0" are all refused.
    if (first == std::string::npos ||
        !ParseSexprNumber(std::string_view(name).substr(first + 1, second - first - 1), &unit) ||
        !ParseSexprNumber(std::string_view(name).substr(second + 1), &style) || unit < 0 || style < 0 ||
        unit != std::floor(unit) || style != std::floor(style)) {
      Fail(list, "unit symbol \"" + name.substr(0, 60) + "\" does not end in _UNIT_STYLE");
      return;
    }
    // Bounding the values before the casts keeps them in int range.
    if (unit > kUnitMax || style > kUnitMax) {
      Fail(list, "unit symbol \"" + name.substr(0, 60) + "\": " + (unit > kUnitMax ? "unit" : "body style") +
                     " beyond " + std::to_string(kUnitMax));
      return;
    }
    drawing.unit = static_cast<int>(unit);
    drawing.style = static_cast<int>(style);
    std::vector<uint32_t> items = t_.Items(list);
    // Even after a fault the drawing read so far is still appended below; the symbol's error marks
    // it.
    for (size_t i = 2; i < items.size() && ok_; ++i) {
      uint32_t item = items[i];
      std::string_view head = t_.Head(item);
      KiGraphic g;
      g.line = t_.node(item).line;
      // Pins go to their own list rather than the graphics, so the shared push at the loop's end
      // is skipped.
      if (head == "pin") {
        drawing.pins.push_back(ReadPin(item));
        continue;
      } else if (head == "rectangle") {
        g.kind = KiGraphic::kRectangle;
        g.points = {Point(item, "start"), Point(item, "end")};
        g.filled = Filled(item);
      } else if (head == "polyline") {
        g.kind = KiGraphic::kPolyline;
        uint32_t pts = t_.Find(item, "pts");
        if (pts == kNone) {
          Fail(item, "(polyline) without (pts)");
          // Fail has already ended the loop; break also keeps this half-read graphic out of the
          // list.
          break;
        }
        for (uint32_t p : t_.Items(pts)) {
          // Only (xy x y) sub-lists count as points; other items in (pts) are skipped.
          if (t_.Head(p) == "xy") g.points.push_back(KiPoint{Number(p, 1), Number(p, 2)});
        }
        // A polyline such as (pts (xy 0 0)) with a single point is refused.
        if (g.points.size() < 2) Fail(item, "(polyline) with fewer than two points");
        g.filled = Filled(item);
      } else if (head == "circle") {
        g.kind = KiGraphic::kCircle;
        g.points = {Point(item, "center")};
        uint32_t radius = t_.Find(item, "radius");
        if (radius == kNone) Fail(item, "(circle) without (radius)");
        else g.radius = Number(radius, 1);
        g.filled = Filled(item);
      } else if (head == "arc") {
        g.kind = KiGraphic::kArc;
        g.points = {Point(item, "start"), Point(item, "mid"), Point(item, "end")};
      } else if (head == "text") {
        g.kind = KiGraphic::kText;
        g.text = Text(item, 1, "text");
        uint32_t at = t_.Find(item, "at");
        if (at == kNone) {
          Fail(item, "(text) without (at)");
          break;
        }
        // The position comes from the first two numbers; without a third number the angle stays 0.
        g.points = {KiPoint{Number(at, 1), Number(at, 2)}};
        // Text angles are written in tenths of a degree.
        if (t_.Items(at).size() > 3) g.angle = Number(at, 3) / 10;
      } else {
        // Unknown shapes are skipped without a fault.
        continue;  // a shape of a later version
      }
      drawing.graphics.push_back(std::move(g));
    }
    s_->drawings.push_back(std::move(drawing));
  }

  // Type and shape are taken only when they are bare words; otherwise they stay empty without a
  // fault.
  KiPin ReadPin(uint32_t list) {
    KiPin pin;
    pin.line = t_.node(list).line;
    std::vector<uint32_t> items = t_.Items(list);
    // (pin TYPE SHAPE (at x y angle) (length l) [hide] (name ...) (number ...))
    if (items.size() > 1 && t_.node(items[1]).kind == SexprNode::kWord) pin.type = t_.text(items[1]);
    if (items.size() > 2 && t_.node(items[2]).kind == SexprNode::kWord) pin.shape = t_.text(items[2]);
    pin.hidden = t_.HasWord(list, "hide");
    uint32_t at = t_.Find(list, "at");
    if (at == kNone) {
      Fail(list, "(pin) without (at)");
      return pin;
    }
    pin.at = KiPoint{Number(at, 1), Number(at, 2)};
    // (at x y) without a third number reads as angle 0. The comparisons are exact, so 45, 360 or
    // 90.5 are refused, and the int cast that follows is exact.
    double angle = t_.Items(at).size() > 3 ? Number(at, 3) : 0;
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270) {
      Fail(at, "pin direction is not 0, 90, 180 or 270");
      return pin;
    }
    pin.angle = static_cast<int>(angle);
    uint32_t length = t_.Find(list, "length");
    // A missing length is a fault, but reading goes on to name and number; their faults cannot
    // overwrite the first one.
    if (length == kNone) Fail(list, "(pin) without (length)");
    else pin.length = Number(length, 1);
    uint32_t name = t_.Find(list, "name");
    uint32_t number = t_.Find(list, "number");
    if (name == kNone || number == kNone) {
      Fail(list, "(pin) without (name) or (number)");
      return pin;
    }
    pin.name = Text(name, 1, "pin name");
    pin.number = Text(number, 1, "pin number");
    return pin;
  }

  const SexprTree& t_;
  KiSymbol* s_;
  // Cleared by the first Fail and never set again; ok() reports it.
  bool ok_ = true;
};

}  // namespace

void ReadKicadSymbol(const SexprTree& tree, uint32_t list, KiSymbol* symbol) {
  SymbolReader(tree, symbol).Read(list);
}

// Begin consumes the opening "(" and its head word, so that Next then returns the library's
// members one at a time into one reused tree. A reader error stops the loop with the symbols read
// so far kept.
KiLibrary ReadKicadLibrary(std::FILE* in, const SexprLimits& limits) {
  KiLibrary library;
  SexprReader reader(in, limits);
  std::string head;
  if (!reader.Begin(&head)) {
    library.error = reader.error();
    return library;
  }
  if (head != "kicad_symbol_lib") {
    // The head is cut to 40 characters in the message.
    library.error = "line 1: not a KiCad symbol library (it begins with \"" + head.substr(0, 40) + "\")";
    return library;
  }
  // Next clears this tree on each call, so memory is bounded by a single top-level element.
  SexprTree tree;
  while (true) {
    SexprReader::Result result = reader.Next(&tree);
    if (result == SexprReader::kEnd) break;
    if (result == SexprReader::kError) {
      library.error = reader.error();
      break;
    }
    // Node 0 is the element's outermost node; a bare word element has no head and is skipped here.
    if (tree.Head(0) != "symbol") continue;  // version, generator, and what later versions add
    // A symbol that fails is still appended with its error set, so callers see every symbol in
    // file order.
    KiSymbol symbol;
    ReadKicadSymbol(tree, 0, &symbol);
    library.symbols.push_back(std::move(symbol));
  }
  return library;
}
