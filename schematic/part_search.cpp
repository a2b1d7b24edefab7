/*
 * Searches the loaded libraries for part names by wildcard, and reads per-library map files of
 * part descriptions. FindMatchingParts walks each library's index and sorts the matches narrowest
 * first. PartDescriptions::Find reads a library's map on its first request and keeps the result in
 * read_, even when there is no map, so a library is looked up once per object. PartMatchLine
 * formats one result row.
 */
#include "schematic/part_search.h"

#include <algorithm>
#include <cstdio>

#include "schematic/file_search.h"
#include "schematic/line_reader.h"

bool IsPartPattern(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

std::vector<PartMatchStruct> FindMatchingParts(const LibraryList& libraries, std::string_view pattern) {
  std::string wanted(pattern);
  // Text without wildcards is wrapped in "*" so that it matches anywhere in a name; for example,
  // "ab" becomes "*ab*".
  if (!IsPartPattern(wanted)) wanted = "*" + wanted + "*";
  std::vector<PartMatchStruct> matches;
  for (const LibraryStruct* library = libraries.head; library != nullptr; library = library->next) {
    for (const LibraryEntryStruct* entry : library->index.items) {
      if (WildcardMatchCaseless(wanted, entry->name)) matches.push_back(PartMatchStruct{entry, library});
    }
  }
  // Libraries were walked newest first and each in name order: a stable
  // sort by length then name keeps that order among equals.
  std::stable_sort(matches.begin(), matches.end(), [](const PartMatchStruct& a, const PartMatchStruct& b) {
    // Matching ignores case, but this ordering compares names byte by byte.
    if (a.entry->name.size() != b.entry->name.size()) return a.entry->name.size() < b.entry->name.size();
    return a.entry->name < b.entry->name;
  });
  return matches;
}

std::vector<std::pair<std::string, std::string>> ReadMapDescriptions(std::FILE* in) {
  std::vector<std::pair<std::string, std::string>> parts;
  LineReader lines(in);
  std::string_view line;
  while (lines.Next(&line)) {
    if (line.empty() || line[0] == '#') continue;
    std::string_view columns[4];
    // Splits off the first four tab-separated columns. Missing columns stay empty, and text after
    // a fifth tab is dropped; "a\tX Y\tz\tdesc" gives the names "X Y" and the description "desc".
    for (std::string_view& column : columns) {
      size_t tab = line.find('\t');
      column = line.substr(0, tab);
      line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    }
    std::string_view names = columns[1];
    if (names.substr(0, 8) == "refused:") continue;
    // Names are split on single blanks, and empty pieces from doubled blanks are dropped; each
    // name gets the same description.
    while (!names.empty()) {
      size_t blank = names.find(' ');
      std::string_view name = names.substr(0, blank);
      names = blank == std::string_view::npos ? std::string_view() : names.substr(blank + 1);
      if (!name.empty()) parts.emplace_back(std::string(name), std::string(columns[3]));
    }
  }
  // The stable sort keeps file order among duplicate names, so the lower_bound in Find returns the
  // first one listed.
  std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return parts;
}

const std::string& PartDescriptions::Find(const std::string& library, const std::string& part) {
  // A miss returns this static empty string, so the returned reference stays valid.
  static const std::string kNone;
  auto known = std::find_if(read_.begin(), read_.end(), [&](const Library& l) { return l.name == library; });
  if (known == read_.end()) {
    Library read;
    read.name = library;
    // A library with no map file, or one that fails to open, is still recorded with no parts, so
    // it is not searched for again.
    if (auto path = FindLibraryFile(library + ".map")) {
      std::string why;
      if (std::FILE* in = OpenRegularFile(*path, &why)) {
        read.parts = ReadMapDescriptions(in);
        std::fclose(in);
      }
    }
    read_.push_back(std::move(read));
    known = read_.end() - 1;
  }
  // A binary search, which relies on parts being sorted by name.
  auto it = std::lower_bound(known->parts.begin(), known->parts.end(), part,
                             [](const auto& entry, const std::string& key) { return entry.first < key; });
  return it != known->parts.end() && it->first == part ? it->second : kNone;
}

std::string PartMatchLine(const PartMatchStruct& match, const std::string& description, size_t width) {
  std::string line = match.entry->name;
  // The name is padded with blanks to column 16, and the library to column 25, with at least one
  // blank after each; a 20-character name gets a single blank.
  line.resize(std::max<size_t>(line.size() + 1, 16), ' ');
  line += match.library->name;
  line.resize(std::max<size_t>(line.size() + 1, 25), ' ');
  line += description;
  // The width is counted in bytes. The cut backs off UTF-8 continuation bytes (10xxxxxx), so it
  // lands at the start of a character.
  if (line.size() > width) {
    size_t end = width;
    // Not inside a UTF-8 character.
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    line.resize(end);
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}
