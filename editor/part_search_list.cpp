/*
 * Offers the loaded parts matching a typed pattern as a list to choose from, and words the note
 * shown when none match; each line joins the part's name, library and a description from a map
 * kept for the program's life.
 */
#include "editor/part_search_list.h"

#include <cstdio>
#include <vector>

#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "schematic/part_search.h"

namespace {

// The maps beside the loaded libraries, read once each.
PartDescriptions& Descriptions() {
  static PartDescriptions descriptions;
  return descriptions;
}

}  // namespace

PartSearchResult ChoosePartBySearch(const std::string& pattern, PartMatchStruct* chosen) {
  const std::vector<PartMatchStruct> matches = FindMatchingParts(Editor().libraries, pattern);
  if (matches.empty()) return PartSearchResult::kNoMatch;
  std::vector<std::string> lines;
  lines.reserve(matches.size());
  for (const PartMatchStruct& match : matches)
    lines.push_back(PartMatchLine(match, Descriptions().Find(match.library->name, match.entry->name),
                                  kFindPartLineWidth));
  const int row = EditorChooseFromList(kFindPartTitle, lines);
  if (row < 0) return PartSearchResult::kCancelled;
  *chosen = matches[static_cast<size_t>(row)];
  return PartSearchResult::kChosen;
}

std::string NoPartMatchesMessage(const std::string& pattern) {
  char text[160];
  // The pattern is cut to 100 characters so that the note fits the 160-character buffer.
  std::snprintf(text, sizeof text, kNoPartMatchesFormat, pattern.substr(0, 100).c_str());
  return text;
}
