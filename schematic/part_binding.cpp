/*
 * Binds each lib item of a drawing's object list to a loaded library and reports items whose chip
 * two libraries offered. BindLibItems walks the list once: an item that already names a library
 * only has that name matched to a loaded one without regard to case, while an unnamed item is
 * bound by chip search and keeps the first other library holding the chip as its rival.
 * PartBindingWarning turns that rival into text; PartBindingWarnings and AddPartBindingFindings
 * both read it, so they give nothing until BindLibItems has run.
 */
#include "schematic/part_binding.h"

#include <cctype>
#include <unordered_map>
#include <unordered_set>

namespace {

// The cast to unsigned char keeps bytes above 127 inside the range std::tolower accepts.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

void BindLibItems(DrawGenericStruct* objects, const LibraryList& libraries) {
  // Loaded names by their lower-case form, made only when an item needs it.
  std::unordered_map<std::string, const LibraryStruct*> by_lower;
  bool by_lower_made = false;
  for (DrawGenericStruct* o = objects; o != nullptr; o = o->next) {
    if (o->kind != kKindLibItem) continue;
    auto& item = *static_cast<DrawLibItemStruct*>(o);
    if (!item.library.empty()) {
      // An exact match leaves the item untouched and the map unbuilt.
      if (FindLibrary(libraries, item.library) != nullptr) continue;
      if (!by_lower_made) {
        // Newest last, so that of two names of one spelling the newest wins, as FindLibrary does.
        for (const LibraryStruct* lib : ListLibraries(libraries)) by_lower.emplace(Lower(lib->name), lib);
        by_lower_made = true;
      }
      // An item naming "Power" while "power" is loaded takes "power"; with no match in any case
      // the name stays as read.
      auto found = by_lower.find(Lower(item.library));
      if (found != by_lower.end()) item.library = found->second->name;
      continue;
    }
    const LibraryStruct* used = FindPartLibrary(libraries, item.chip_name);
    if (used == nullptr) continue;
    item.library = used->name;
    // Only libraries after the chosen one are searched, and one of the same name is skipped, so
    // the rival always differs in name; the first found is kept.
    for (const LibraryStruct* lib = used->next; lib != nullptr; lib = lib->next) {
      if (lib->name != used->name && FindPartIn(*lib, item.chip_name) != nullptr) {
        item.library_rival = lib->name;
        break;
      }
    }
  }
}

std::string PartBindingWarning(const DrawLibItemStruct& item) {
  if (item.library_rival.empty()) return "";
  std::string part = item.part_name.empty() ? "Part (" + item.chip_name + ")"
                                            : "Part \"" + item.part_name + "\" (" + item.chip_name + ")";
  return part + " is found in libraries \"" + item.library + "\" and \"" + item.library_rival + "\"; \"" +
         item.library + "\" is used";
}

std::vector<std::string> PartBindingWarnings(const DrawGenericStruct* objects) {
  std::vector<std::string> warnings;
  std::unordered_set<std::string> given;
  for (const DrawGenericStruct* o = objects; o != nullptr; o = o->next) {
    if (o->kind != kKindLibItem) continue;
    std::string warning = PartBindingWarning(*static_cast<const DrawLibItemStruct*>(o));
    // Items with the same part, chip and pair of libraries give the same text, which the set lets
    // through once.
    if (!warning.empty() && given.insert(warning).second) warnings.push_back(std::move(warning));
  }
  return warnings;
}

void AddPartBindingFindings(const DrawGenericStruct* objects, std::vector<CheckFindingStruct>& findings) {
  for (const DrawGenericStruct* o = objects; o != nullptr; o = o->next) {
    if (o->kind != kKindLibItem) continue;
    const auto& item = *static_cast<const DrawLibItemStruct*>(o);
    std::string warning = PartBindingWarning(item);
    if (!warning.empty())
      findings.push_back(
          CheckFindingStruct{CheckCode::kPartTwice, item.x, item.y, std::move(warning), {&item}, 0, {}, {}});
  }
}
