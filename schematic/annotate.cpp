#include "schematic/annotate.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A part name taken apart: stem, number and unit suffix.
struct NameParts {
  std::string base;    // the name without its suffix ("U12")
  std::string suffix;  // " (2)", or empty
  std::string stem;    // the base without its "?" or number ("U")
  bool numbered = false;  // the base ends in digits
  bool question = false;  // the base ends in "?"
};

NameParts SplitName(const std::string& name) {
  NameParts n;
  n.base = name;
  const size_t open = name.rfind(" (");
  if (open != std::string::npos && name.size() > open + 3 && name.back() == ')' &&
      std::all_of(name.begin() + static_cast<long>(open) + 2, name.end() - 1, IsDigit)) {
    n.base = name.substr(0, open);
    n.suffix = name.substr(open);
  }
  n.stem = n.base;
  if (!n.stem.empty() && n.stem.back() == '?') {
    n.question = true;
    n.stem.pop_back();
  } else {
    while (!n.stem.empty() && IsDigit(n.stem.back())) {
      n.stem.pop_back();
      n.numbered = true;
    }
  }
  return n;
}

struct Part {
  DrawLibItemStruct* item;
  int order;  // in the object list
  NameParts name;
  const LibraryEntryStruct* definition;
  bool renumber = false;
};

// A chip to be numbered: the parts (units) that share its number.
struct Chip {
  std::string stem;
  std::vector<Part*> units;  // in position order; the first gives the chip's place
};

bool Earlier(const Part* a, const Part* b) {
  return std::tie(a->item->y, a->item->x, a->order) < std::tie(b->item->y, b->item->x, b->order);
}

bool HasUnit(const Chip& chip, int unit) {
  return std::any_of(chip.units.begin(), chip.units.end(), [&](const Part* p) { return p->item->unit == unit; });
}

std::string Shown(const std::string& name) { return name.size() <= 24 ? name : name.substr(0, 24) + "..."; }

}  // namespace

AnnotateResult AnnotateParts(DrawGenericStruct* objects, const LibraryList& libraries, AnnotateScope scope) {
  std::vector<Part> parts;
  int order = 0;
  for (DrawGenericStruct* o = objects; o; o = o->next, ++order) {
    if (o->kind != kKindLibItem) continue;
    auto* item = static_cast<DrawLibItemStruct*>(o);
    if (item->part_name.empty()) continue;
    parts.push_back(Part{item, order, SplitName(item->part_name), FindItemPart(libraries, *item)});
  }
  std::vector<Part*> by_place;
  for (Part& p : parts) by_place.push_back(&p);
  std::sort(by_place.begin(), by_place.end(), Earlier);

  // Which parts get a number.  A name without a stem of its own ("?",
  // "12") takes the part's prefix as its stem, for a number it needs; a
  // name that is only a number is no numbered name, so it is kept unless
  // it repeats another.
  for (Part* p : by_place) {
    NameParts& n = p->name;
    const bool bare = p->definition && !p->definition->prefix.empty() && n.base == p->definition->prefix;
    const bool own_stem = !n.stem.empty();
    if (!own_stem && p->definition) n.stem = p->definition->prefix;
    if (n.stem.empty()) continue;
    const bool numberable = n.question || (n.numbered && own_stem) || bare;
    p->renumber = n.question || bare || (scope == AnnotateScope::kAll && numberable);
  }
  // After the first of a name and unit among the kept parts, the others
  // need a number as well.
  std::set<std::pair<std::string, int>> kept_names;
  for (Part* p : by_place) {
    if (p->renumber || p->name.stem.empty()) continue;
    if (!kept_names.emplace(p->item->part_name, p->item->unit).second) p->renumber = true;
  }
  // Renumbered parts that shared a numbered name stay one chip (a unit met
  // twice starts over as a fresh part); the others are fresh.
  std::set<std::string> used;  // bases of the names kept
  for (Part* p : by_place)
    if (!p->renumber) used.insert(p->name.base);

  std::vector<Chip> chips;
  std::map<std::string, size_t> chip_of_name;                          // old numbered base -> chip
  std::map<std::pair<std::string, std::string>, std::vector<size_t>> fresh;  // (stem, chip name) -> chips
  for (Part* p : by_place) {
    if (!p->renumber) continue;
    const int unit = p->item->unit;
    if (p->name.numbered) {
      auto it = chip_of_name.find(p->name.base);
      if (it != chip_of_name.end() && !HasUnit(chips[it->second], unit)) {
        chips[it->second].units.push_back(p);
        continue;
      }
      if (it == chip_of_name.end()) {
        chip_of_name[p->name.base] = chips.size();
        chips.push_back(Chip{p->name.stem, {p}});
        continue;
      }
    }
    const bool multi = p->definition && p->definition->unit_count > 1;
    if (multi) {
      std::vector<size_t>& open = fresh[{p->name.stem, p->item->chip_name}];
      auto fits = std::find_if(open.begin(), open.end(), [&](size_t c) { return !HasUnit(chips[c], unit); });
      if (fits != open.end()) {
        chips[*fits].units.push_back(p);
        continue;
      }
      open.push_back(chips.size());
    }
    chips.push_back(Chip{p->name.stem, {p}});
  }
  // Chips were made in the position order of their first units: number
  // them in that order, each stem from its lowest free number.
  std::map<std::string, int> next;
  std::vector<std::pair<Part*, std::string>> renames;
  for (const Chip& chip : chips) {
    int& n = next.try_emplace(chip.stem, 1).first->second;
    while (used.count(chip.stem + std::to_string(n))) ++n;
    const std::string base = chip.stem + std::to_string(n);
    used.insert(base);
    for (Part* p : chip.units) {
      std::string name = base + p->name.suffix;
      if (name.size() > kPartNameFieldMax) {
        AnnotateResult refused;
        refused.error = "Part name \"" + Shown(name) + "\" would be longer than " +
                        std::to_string(kPartNameFieldMax) + " characters; nothing renumbered";
        return refused;
      }
      renames.emplace_back(p, std::move(name));
    }
  }
  AnnotateResult result;
  result.done = true;
  for (auto& [p, name] : renames) {
    if (p->item->part_name == name) continue;
    p->item->part_name = std::move(name);
    ++result.renamed;
  }
  return result;
}

namespace {

std::string StemOfPrefix(const std::string& prefix) {
  std::string stem = prefix;
  if (!stem.empty() && stem.back() == '?') stem.pop_back();
  return stem;
}

// The drawing's names without their unit suffixes, and for each the units
// used under it and whether every part that carries it is `chip_name`.
struct NamesInUse {
  std::map<std::string, std::set<int>> units;
  std::set<std::string> other_part;  // names some other part carries as well
};

NamesInUse CollectNames(const DrawGenericStruct* objects, const std::string& chip_name) {
  NamesInUse names;
  for (const DrawGenericStruct* o = objects; o; o = o->next) {
    if (o->kind != kKindLibItem) continue;
    const auto* item = static_cast<const DrawLibItemStruct*>(o);
    if (item->part_name.empty()) continue;
    const std::string base = SplitName(item->part_name).base;
    names.units[base].insert(item->unit);
    if (item->chip_name != chip_name) names.other_part.insert(base);
  }
  return names;
}

// The numbered names of the stem that are one chip of this part with a
// unit free, lowest number first: calls `open` until it returns true.
template <typename Open>
void ForOpenChips(const NamesInUse& names, const std::string& stem, int unit_count, Open open) {
  std::vector<std::pair<long, std::string>> chips;
  for (const auto& [base, units] : names.units) {
    if (base.size() <= stem.size() || base.compare(0, stem.size(), stem) != 0) continue;
    if (!std::all_of(base.begin() + static_cast<long>(stem.size()), base.end(), IsDigit)) continue;
    if (base.size() - stem.size() > 9 || names.other_part.count(base)) continue;
    if (static_cast<int>(units.size()) >= unit_count) continue;
    chips.emplace_back(std::stol(base.substr(stem.size())), base);
  }
  std::sort(chips.begin(), chips.end());
  for (const auto& chip : chips)
    if (open(chip.second, names.units.at(chip.second))) return;
}

}  // namespace

std::string NextPartBase(const DrawGenericStruct* objects, const std::string& prefix, const std::string& chip_name,
                         int unit, bool multi_unit) {
  const std::string stem = StemOfPrefix(prefix);
  if (stem.empty()) return "";
  const NamesInUse names = CollectNames(objects, chip_name);
  std::string joined;
  if (multi_unit) {
    ForOpenChips(names, stem, 1 << 15, [&](const std::string& base, const std::set<int>& units) {
      if (units.count(unit)) return false;
      joined = base;
      return true;
    });
  }
  if (!joined.empty()) return joined;
  // One more number than there are names is always enough.
  for (size_t n = 1; n <= names.units.size() + 1; ++n) {
    std::string base = stem + std::to_string(n);
    if (!names.units.count(base)) return base;
  }
  return stem + std::to_string(names.units.size() + 1);
}

int NextFreeUnit(const DrawGenericStruct* objects, const std::string& prefix, const std::string& chip_name,
                 int unit_count) {
  const std::string stem = StemOfPrefix(prefix);
  int free_unit = 1;
  if (stem.empty() || unit_count <= 1) return free_unit;
  ForOpenChips(CollectNames(objects, chip_name), stem, unit_count, [&](const std::string&, const std::set<int>& units) {
    for (int u = 1; u <= unit_count; ++u)
      if (!units.count(u)) {
        free_unit = u;
        return true;
      }
    return false;
  });
  return free_unit;
}
