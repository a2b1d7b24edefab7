// Finding a part by typing part of its name: the list of the matching parts
// of every loaded library, from which one is chosen.
#pragma once

#include <string>

#include "schematic/part_search.h"

// The list's title, the note when nothing matches, and the question that
// View Libs asks for a pattern.
constexpr const char* kFindPartTitle = "Find Part";
constexpr const char* kNoPartMatchesFormat = "No part matches \"%s\"";
constexpr const char* kFindPartPrompt = "Part name or pattern (* ?):";
// The entry of the View Libs list that asks for a pattern; longer than a
// library name may be, so no library is taken for it.
constexpr const char* kFindPartEntry = "(find part)";
// Characters of a line of the list: the part's name, library and description.
constexpr size_t kFindPartLineWidth = 70;

// What became of a search.
enum class PartSearchResult { kChosen, kCancelled, kNoMatch };

// Offers the loaded parts that match `pattern` (see FindMatchingParts),
// narrowest first; the chosen row (its part and the library it is in) goes
// to `chosen`.
PartSearchResult ChoosePartBySearch(const std::string& pattern, PartMatchStruct* chosen);

// The note shown when nothing matches `pattern`.
std::string NoPartMatchesMessage(const std::string& pattern);
