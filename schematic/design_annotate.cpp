/*
 * Numbers a whole design's parts in memory. It first refuses the design if any child drawing has a
 * part without an identity. Then AnnotateParts numbers the top with the caller's scope and each
 * child drawing with kNeeded, and one step is derived from the largest part number anywhere. Each
 * instance's references are built from its drawing's names and its index, checked against each
 * other and the top's names, and stored as reference lines in the top sheet they fall under.
 * AssignPartIds is the separate step that gives parts the identities these references are keyed
 * on.
 */
#include "schematic/design_annotate.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>
#include <vector>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A part name taken apart: the stem, the number (-1 none, -2 "?") and the
// unit suffix " (2)".
struct SplitName {
  std::string stem;
  long number = -1;
  std::string suffix;
};

// The unit suffix is peeled off first, and only when it is " (" then at least one digit then a
// final ")". After that comes either a trailing "?" or a run of trailing digits: "R12 (2)" gives
// stem "R", number 12, suffix " (2)"; "U?" gives "U" and -2; "GND" keeps number -1.
SplitName Split(const std::string& name) {
  SplitName out;
  std::string base = name;
  const size_t open = name.rfind(" (");
  if (open != std::string::npos && name.size() > open + 3 && name.back() == ')' &&
      std::all_of(name.begin() + static_cast<long>(open) + 2, name.end() - 1, IsDigit)) {
    base = name.substr(0, open);
    out.suffix = name.substr(open);
  }
  if (!base.empty() && base.back() == '?') {
    base.pop_back();
    out.number = -2;
  } else {
    size_t digits = base.size();
    while (digits > 0 && IsDigit(base[digits - 1])) --digits;
    // A run of ten or more trailing digits stays in the stem and leaves number -1, so stol never
    // has to parse more than nine digits.
    if (digits < base.size() && base.size() - digits <= 9) {
      out.number = std::stol(base.substr(digits));
      base.resize(digits);
    }
  }
  out.stem = base;
  return out;
}

// True only when the number part, with any unit suffix ignored, is "?".
bool Unset(const std::string& name) {
  const SplitName s = Split(name);
  return s.number == -2;
}

// Lib items of the list in list order; every other kind of object is passed over.
std::vector<DrawLibItemStruct*> Items(DrawGenericStruct* objects) {
  std::vector<DrawLibItemStruct*> items;
  for (DrawGenericStruct* o = objects; o; o = o->next)
    if (o->kind == kKindLibItem) items.push_back(static_cast<DrawLibItemStruct*>(o));
  return items;
}

}  // namespace

// The first pass gathers every identity already in use so a new one never collides; the second
// hands out the lowest free numbers in list order. With ids {1, 3} and two unnumbered parts, those
// get 2 and 4. Items that already have an identity are left unchanged.
int AssignPartIds(DrawGenericStruct* objects) {
  std::unordered_set<uint32_t> used;
  const std::vector<DrawLibItemStruct*> items = Items(objects);
  for (const DrawLibItemStruct* item : items)
    if (item->id != 0) used.insert(item->id);
  uint32_t next = 1;
  int given = 0;
  for (DrawLibItemStruct* item : items) {
    if (item->id != 0) continue;
    while (used.count(next)) ++next;
    item->id = next;
    used.insert(next);
    ++given;
  }
  return given;
}

AnnotateResult AnnotateDesign(DesignStruct& design, const LibraryList& libraries, AnnotateScope scope) {
  AnnotateResult result;
  const size_t count = design.instances.size();
  // Marks drawings used by some instance below the top; a drawing used only as the top is neither
  // checked for identities nor numbered as a child.
  std::vector<char> child(design.drawings.size(), 0);
  for (size_t i = 1; i < count; ++i) child[design.instances[i].drawing] = 1;
  for (size_t d = 0; d < design.drawings.size(); ++d) {
    if (!child[d]) continue;
    int missing = 0;
    for (const DrawLibItemStruct* item : Items(design.drawings[d]->objects)) missing += item->id == 0;
    // Refused before any drawing is numbered, since the instance references below are keyed by
    // part identity.
    if (missing > 0) {
      const std::string& name = design.drawings[d]->name;
      result.error = "\"" + name + "\" has " + std::to_string(missing) + " part" + (missing == 1 ? "" : "s") +
                     " without an identity; give them one first (zannet --identify)";
      return result;
    }
  }

  // The top as a drawing; the children's own numbers, in memory only (a
  // child is never written here).
  AnnotateResult top = AnnotateParts(design.drawings[0]->objects, libraries, scope);
  // A failed top numbering is handed back as it is.
  if (!top.done) return top;
  for (size_t d = 1; d < design.drawings.size(); ++d) {
    if (!child[d]) continue;
    // Children are numbered with kNeeded whatever the caller's scope; the numbers they end with
    // are what each instance's reference is built from.
    AnnotateResult own = AnnotateParts(design.drawings[d]->objects, libraries, AnnotateScope::kNeeded);
    if (!own.done) return own;
  }
  // Names without a number give -1 or -2 and so never raise largest above 0.
  long largest = 0;
  for (size_t d = 0; d < design.drawings.size(); ++d)
    for (const DrawLibItemStruct* item : Items(design.drawings[d]->objects))
      largest = std::max(largest, Split(item->part_name).number);
  // The smallest power of ten from 100 that exceeds every part number, so the index part and the
  // own number never overlap: largest 99 keeps 100, and largest 100 or 999 gives 1000.
  long step = 100;
  while (step <= largest) step *= 10;

  // Every instance's reference of every part of its drawing.
  struct Given {
    int instance;
    uint32_t id;
    std::string reference;
  };
  std::vector<Given> given;
  int renamed = top.renamed;
  for (size_t i = 1; i < count; ++i) {
    const auto kept = InstanceReferences(design, static_cast<int>(i));
    for (const DrawLibItemStruct* item : Items(design.drawings[design.instances[i].drawing]->objects)) {
      auto found = kept.find(item->id);
      // A part without a name (a ground symbol placed with its name
      // hidden) has none in any instance either: a made-up one would be
      // the same for each such part of the instance.
      if (item->part_name.empty() && found == kept.end()) continue;
      const std::string before = found != kept.end() ? found->second : item->part_name;
      std::string reference;
      // Under kNeeded a kept reference that is not unset survives; every other part, and every
      // part under kAll, is rebuilt from the child's own name.
      if (scope == AnnotateScope::kNeeded && found != kept.end() && !Unset(found->second)) {
        reference = found->second;
      } else {
        const SplitName own = Split(item->part_name);
        // Numbered names become stem + index*step + number: R7 in instance 2 with step 100 is
        // R207, and "U3 (2)" in instance 1 is "U103 (2)". Names without a number, "?" ones
        // included, get "_" and the index, so "R?" in instance 3 is "R_3".
        reference = own.number >= 0 ? own.stem + std::to_string(static_cast<long>(i) * step + own.number) + own.suffix
                                    : own.stem + "_" + std::to_string(i) + own.suffix;
      }
      // Returns at the first reference that is too long, before any sheet's reference lines are
      // touched.
      if (reference.size() > kPartNameFieldMax) {
        result.error = "Part name " + reference + " would be longer than " + std::to_string(kPartNameFieldMax) +
                       " characters; nothing was numbered";
        return result;
      }
      // Counts references that differ from what the instance showed before (kept or own), on top
      // of the top drawing's own count.
      if (reference != before) ++renamed;
      given.push_back(Given{static_cast<int>(i), item->id, reference});
    }
  }

  // No reference twice among real parts (units of one chip share theirs).
  std::set<std::string> seen;
  // Empty names and names starting with '#' never count as repeats. Every other name, unit suffix
  // included, must be unique across the top's parts and all instance references together.
  auto take = [&](const std::string& name) {
    if (name.empty() || name[0] == '#') return true;
    return seen.insert(name).second;
  };
  for (const DrawLibItemStruct* item : Items(design.drawings[0]->objects))
    if (!take(item->part_name)) {
      result.error = "Part name " + item->part_name + " would be on two parts; nothing was numbered";
      return result;
    }
  for (const Given& g : given)
    if (!take(g.reference)) {
      result.error = "Part name " + g.reference + " would be on two parts of the design (" +
                     design.instances[g.instance].path + "); number it afresh with --annotate-all";
      return result;
    }

  // Into the top's sheets: each instance's under the top sheet it is in.
  std::map<const DrawSheetStruct*, std::vector<DrawSheetRefStruct>> lines;
  for (const Given& g : given) {
    // Climbs to the ancestor directly under the top; that ancestor's sheet in the top drawing
    // carries the lines for its whole subtree.
    int top_child = g.instance;
    while (design.instances[top_child].parent != 0) top_child = design.instances[top_child].parent;
    const std::string& path = design.instances[g.instance].path;
    const std::string& above = design.instances[top_child].path;
    // The path below that sheet: "/ch1/amp" under "/ch1" gives "amp", and the top-level instance
    // itself gives an empty path.
    const std::string below = path.size() > above.size() ? path.substr(above.size() + 1) : "";
    lines[design.instances[top_child].sheet].push_back(DrawSheetRefStruct{below, g.id, g.reference});
  }
  for (DrawGenericStruct* o = design.drawings[0]->objects; o; o = o->next) {
    if (o->kind != kKindSheet) continue;
    auto* sheet = static_cast<DrawSheetStruct*>(o);
    auto found = lines.find(sheet);
    // Only sheets with new lines have them replaced; a top sheet that no instance gave a reference
    // to keeps its old lines.
    if (found != lines.end()) sheet->references = std::move(found->second);
  }
  result.done = true;
  result.renamed = renamed;
  return result;
}
