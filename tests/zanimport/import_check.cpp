/*
 * Loads a converter's library text through the library loader and checks each imported part
 * against the `KiCad` symbol it came from. `LoadImported` collects the loader's messages into
 * faults. `CompareImported` takes each part and each `KiCad` unit it carries, and matches every
 * `KiCad` pin to an unused pin primitive by connection point, number, name and pad. It then
 * compares the bounding box of `KiCad`'s shapes and pins, scaled through `Du`, with the box of the
 * loaded primitives. It returns an empty string when all agree, else a description of the first
 * difference.
 */
#include "tests/zanimport/import_check.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

LibraryReadResult LoadImported(const std::string& text, std::vector<std::string>* faults) {
  // `fmemopen` reads the string in place, so text must stay alive until `fclose`; faults is
  // dereferenced on the first message the loader reports.
  std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  LibraryReadResult result = ReadLibraryFile(in, [&](const std::string& m) { faults->push_back(m); });
  std::fclose(in);
  return result;
}

namespace {

// Starts inverted so the first `Add` sets all four sides; x1 still at `INT_MAX` means nothing was
// added.
struct Box {
  int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
  void Add(int x, int y) {
    x1 = std::min(x1, x);
    y1 = std::min(y1, y);
    x2 = std::max(x2, x);
    y2 = std::max(y2, y);
  }
};

// Drawing units of a KiCad length, through the documented mapping.
int Du(double mm) { return ToLibraryUnits(mm) * kLibraryScale; }

// Names a pin in failure messages by part, `KiCad` number, name and source line.
std::string Where(const ImportedPart& part, const KiPin& pin) {
  return "part " + part.name + ", pin " + pin.number + " \"" + pin.name + "\" (line " + std::to_string(pin.line) + ")";
}

}  // namespace

std::string CompareImported(const KiSymbol& drawing, const ImportedSymbol& imported, const PartTree& tree) {
  // plain holds only if every pin number passes `IsPlainPinNumber` and no note mentions a name
  // longer than 9; then numbers must equal `KiCad`'s and names go through `ImportPinName`,
  // otherwise names are built by `NumberedPinName`.
  bool plain = true;
  for (const KiUnitDrawing& d : drawing.drawings)
    for (const KiPin& pin : d.pins) plain = plain && IsPlainPinNumber(pin.number);
  // Units set apart so that no name is cut are numbered as letters are.
  for (const std::string& note : imported.notes) plain = plain && note.find("longer than 9") == std::string::npos;
  for (const ImportedPart& part : imported.parts) {
    LibraryEntryStruct key;
    key.name = part.name;
    const LibraryEntryStruct* entry = PartTreeFind(tree, key);
    if (entry == nullptr) return "part " + part.name + " is not in the library";
    // The pin primitives in drawing order.
    std::vector<const LibraryDrawStruct*> pins;
    // ours spans every primitive of the loaded entry and is compared with each unit's box below.
    Box ours;
    for (const LibraryDrawStruct& prim : entry->draw_list) {
      switch (prim.kind) {
        case kDrawPin:
          pins.push_back(&prim);
          ours.Add(prim.x1, prim.y1);
          ours.Add(prim.x2, prim.y2);
          break;
        case kDrawRect:
          ours.Add(prim.x1, prim.y1);
          ours.Add(prim.x2, prim.y2);
          break;
        case kDrawPolygon:
          for (const DrawPoint& p : prim.points) ours.Add(p.x, p.y);
          break;
        case kDrawCircle:
          ours.Add(prim.x1 - prim.radius, prim.y1 - prim.radius);
          ours.Add(prim.x1 + prim.radius, prim.y1 + prim.radius);
          break;
        case kDrawArc:
          // Its ends and middle (the loader keeps the angles a degree in).
          for (double a : {prim.start - 1.0, (prim.start + prim.end) / 2.0, prim.end + 1.0}) {
            // For start 1, end 89, radius 96 at the origin the angles 0, 45 and 90 give (96,0),
            // (68,68) and (0,96).
            ours.Add(prim.x1 + static_cast<int>(std::lround(prim.radius * std::cos(a * M_PI / 180))),
                     prim.y1 + static_cast<int>(std::lround(prim.radius * std::sin(a * M_PI / 180))));
          }
          break;
        default:
          break;
      }
    }
    // u is the position in `kicad_units`; u+1 is the unit number used with the MULTI table.
    for (size_t u = 0; u < part.kicad_units.size(); ++u) {
      int unit = part.kicad_units[u];
      Box theirs;
      std::vector<bool> used(pins.size(), false);
      for (const KiUnitDrawing& d : drawing.drawings) {
        // Skips body styles above 1 and other units' drawings; unit 0 drawings belong to every
        // unit.
        if (d.style > 1 || (d.unit != 0 && d.unit != unit)) continue;
        for (const KiGraphic& g : d.graphics) {
          if (g.kind == KiGraphic::kText) continue;
          for (const KiPoint& p : g.points) theirs.Add(Du(p.x), Du(p.y));
          if (g.kind == KiGraphic::kCircle) {
            theirs.Add(Du(g.points[0].x - g.radius), Du(g.points[0].y - g.radius));
            theirs.Add(Du(g.points[0].x + g.radius), Du(g.points[0].y + g.radius));
          }
        }
        for (const KiPin& pin : d.pins) {
          int x = Du(pin.at.x), y = Du(pin.at.y);
          // Angle 0 points +x, 180 −x, 90 +y, 270 −y; any other angle leaves the far end on the
          // connection point.
          int dx = pin.angle == 0 ? 1 : pin.angle == 180 ? -1 : 0;
          int dy = pin.angle == 90 ? 1 : pin.angle == 270 ? -1 : 0;
          theirs.Add(x, y);
          theirs.Add(x + dx * Du(pin.length), y + dy * Du(pin.length));
          std::string name = plain ? ImportPinName(pin.name) : NumberedPinName(pin.number, pin.name);
          // KiCad lets pins share a number under different names; our pins
          // take their names by number, and the map notes that the first stays.
          bool shared = false;
          // The same notes are scanned for every pin, so shared is equal for all pins of the
          // symbol.
          for (const std::string& note : imported.notes) shared = shared || note.find("share a number") != std::string::npos;
          bool found = false;
          for (size_t k = 0; k < pins.size() && !found; ++k) {
            // Only an unused primitive whose second point equals `KiCad`'s connection point is a
            // candidate.
            if (used[k] || pins[k]->x2 != x || pins[k]->y2 != y) continue;
            // In a MULTI part the number comes from the table for unit u+1 at pin slot k;
            // otherwise the k-th pin primitive is number k+1.
            int number = entry->unit_count > 0 ? MultiPinNumber(*entry, static_cast<int>(u + 1), static_cast<int>(k))
                                               : static_cast<int>(k + 1);
            if (plain && number != std::stoi(pin.number)) continue;
            if (PinName(*entry, number) != name && !shared) continue;
            // The pad is KiCad's own number, unless that is not one word.
            bool one_word = !pin.number.empty() && pin.number.find_first_of(" \t") == std::string::npos;
            // A one-word number must equal the pad at index number−1, and a number outside the
            // pads list rejects the candidate.
            if (one_word && !shared &&
                (number < 1 || static_cast<size_t>(number) > entry->pads.size() ||
                 entry->pads[static_cast<size_t>(number - 1)] != pin.number))
              continue;
            // Marking used keeps one primitive from matching two `KiCad` pins of the same unit.
            found = used[k] = true;
            if (entry->unit_count > 0 && PinName(*entry, number).size() > kMultiPinNameMax)
              return Where(part, pin) + ": its name is cut by the MULTI table";
          }
          if (!found) return Where(part, pin) + ": no pin of that place, name, number and pad";
        }
      }
      // Rounding moves a shape's edge by at most half a unit, and an arc
      // by up to two (its centre and radius are rounded apart).
      const int slack = 2 * kLibraryScale;
      // A unit with no shapes or pins leaves theirs empty, and its box is not compared.
      if (theirs.x1 != INT_MAX && (std::abs(theirs.x1 - ours.x1) > slack || std::abs(theirs.x2 - ours.x2) > slack ||
                                   std::abs(theirs.y1 - ours.y1) > slack || std::abs(theirs.y2 - ours.y2) > slack)) {
        return "part " + part.name + " unit " + std::to_string(unit) + ": box " + std::to_string(ours.x1) + "," +
               std::to_string(ours.y1) + " " + std::to_string(ours.x2) + "," + std::to_string(ours.y2) +
               " where KiCad's is " + std::to_string(theirs.x1) + "," + std::to_string(theirs.y1) + " " +
               std::to_string(theirs.x2) + "," + std::to_string(theirs.y2);
      }
    }
  }
  // An empty string means every part and unit agreed.
  return {};
}
