#include "editor/library_commands.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "editor/directory.h"
#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/file_commands.h"
#include "editor/libraries.h"
#include "editor/part_placement.h"
#include "editor/part_search_list.h"
#include "kelp/graphics.h"
#include "kelp/windows.h"
#include "schematic/file_search.h"

namespace {

// The loaded library the user picks from a list titled `title`, or null.
LibraryStruct* ChooseLoadedLibrary(const char* title) {
  const std::vector<LibraryStruct*> libraries = ListLibraries(Editor().libraries);
  const int chosen = EditorChooseFromList(title, EditorLibraryNames());
  return chosen < 0 ? nullptr : libraries[chosen];
}

// The library files of the current directory, sorted.
std::vector<std::string> SortedLibraryFiles() {
  std::vector<std::string> files = DirectoryList("*.lib", ".");
  std::sort(files.begin(), files.end());
  return files;
}

// Browses one library: its parts in a list, each chosen one drawn at the
// preview point; the last one stays on the screen.
void BrowseLibrary(const LibraryStruct& library) {
  if (library.part_count == 0) {
    EditorInform(kLibraryIsEmpty);
    return;
  }
  const std::vector<std::string> names = LibraryPartNames(library);
  const int16_t standard[2][2] = {{1, 0}, {0, -1}};
  for (;;) {
    const int chosen = EditorChooseFromList(kViewLibTitle, names);
    if (chosen < 0) break;
    const LibraryEntryStruct* entry = FindPart(Editor().libraries, names[chosen]);
    LibraryEntryStruct key;
    key.name = names[chosen];
    // The part of this library, even when a newer library has one of the same name.
    if (const LibraryEntryStruct* own = PartTreeFind(library.index, key)) entry = own;
    if (entry) PreviewDraw(*entry, standard, 1);
  }
  PreviewKeep();
}

// Finds parts by a typed pattern and shows each chosen one as browsing does.
void BrowseSearch() {
  std::string pattern;
  if (!EditorAskString(kFindPartPrompt, "", kLibraryAnswerMax, &pattern) || pattern.empty()) return;
  const int16_t standard[2][2] = {{1, 0}, {0, -1}};
  for (;;) {
    PartMatchStruct chosen{};
    const PartSearchResult found = ChoosePartBySearch(pattern, &chosen);
    if (found == PartSearchResult::kNoMatch) EditorInform(NoPartMatchesMessage(pattern));
    if (found != PartSearchResult::kChosen) break;
    PreviewDraw(*chosen.entry, standard, 1);
  }
  PreviewKeep();
}

// The libraries Load Lib offers: those of the library directory, then the
// converted KiCad libraries (shown as "kicad/NAME.lib"), each with its path.
struct LibraryFileChoice {
  std::vector<std::string> shown;
  std::vector<std::string> paths;
};

LibraryFileChoice LibraryFilesToLoad() {
  LibraryFileChoice choice;
  for (const std::string& file : SortedLibraryFiles()) {
    choice.shown.push_back(file);
    choice.paths.push_back(file);
  }
  const std::string converted = ConvertedLibraryDirectory();
  if (!converted.empty()) {
    std::vector<std::string> files = DirectoryList("*.lib", converted.c_str());
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
      choice.shown.push_back(std::string(kConvertedLibraryLabel) + file);
      choice.paths.push_back(converted + "/" + file);
    }
  }
  return choice;
}

// The names of a "New library(ies) to load:" answer, each one holding "*"
// or "?" replaced by the libraries it matches among those Load Lib offers.
std::string ExpandLibraryPatterns(const std::string& answer) {
  std::vector<std::string> names;
  const LibraryFileChoice files = LibraryFilesToLoad();
  for (const std::string& name : LibraryListNames(answer, false)) {
    if (name.find_first_of("*?") == std::string::npos) {
      names.push_back(name);
      continue;
    }
    for (const std::string& path : files.paths) {
      const std::string base = path.substr(path.rfind('/') + 1);
      const std::string library = base.substr(0, base.find('.'));
      if (WildcardMatchCaseless(name, library) &&
          std::find(names.begin(), names.end(), library) == names.end())
        names.push_back(library);
    }
  }
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ",") + name;
  return list;
}

}  // namespace

std::vector<std::string> LibraryPartNames(const LibraryStruct& library) {
  std::vector<std::string> names;
  const size_t limit = static_cast<size_t>(std::max(library.part_count, 0));
  names.reserve(std::min<size_t>(limit, static_cast<size_t>(PartTreeSize(library.index))));
  PartTreeWalk(library.index, [&names, limit](const LibraryEntryStruct* entry) {
    if (names.size() < limit) names.push_back(entry->name);
  });
  return names;
}

CommandResult LoadLibrary() {
  const LibraryFileChoice files = LibraryFilesToLoad();
  if (files.shown.empty()) {
    EditorInform(kNoLibrariesFound);
    return {};
  }
  const int chosen = EditorChooseFromList(kLoadLibTitle, files.shown);
  if (chosen < 0) return {};
  const std::string& file = files.paths[chosen];
  const std::string base = file.substr(file.rfind('/') + 1);
  const std::string name = base.substr(0, base.find('.'));
  LibraryList& libraries = Editor().libraries;
  LibraryStruct* loaded = FindLibrary(libraries, name);
  if (loaded && !EditorAskYesNo(kOverwriteLibraryQuestion)) return {};

  if (loaded) {
    // The file is read aside first: the loaded library is replaced only by
    // one that reads whole, else it stays and the faults are shown.
    std::FILE* in = std::fopen(file.c_str(), "r");
    if (!in) {
      EditorInform(kFailedToOpenLibrary);
      return {};
    }
    std::vector<std::string> faults;
    const LibraryReadResult trial =
        ReadLibraryFile(in, [&faults](const std::string& message) { faults.push_back(message); });
    std::fclose(in);
    if (!faults.empty() || PartTreeSize(trial.tree) == 0) {
      for (const std::string& fault : faults) EditorInform(fault);
      return {};
    }
    ::FreeLibrary(libraries, loaded);
  }
  OpenLibrary(libraries, file, name, EditorLibraryHooks());
  return {};
}

CommandResult LoadLibByName() {
  std::string answer;
  if (!EditorAskString(kLibrariesToLoadPrompt, "", kLibraryAnswerMax, &answer)) return {};
  // A name on no search path is reported and the others are loaded.
  EditorLoadLibraries(ExpandLibraryPatterns(answer));
  return {};
}

CommandResult FreeLibrary() {
  if (CountLibraries(Editor().libraries) == 0) {
    EditorInform(kNoLibrariesLoaded);
    return {};
  }
  if (LibraryStruct* library = ChooseLoadedLibrary(kFreeLibTitle)) {
    EditorRememberFreedLibrary(*library);
    ::FreeLibrary(Editor().libraries, library);
  }
  return {};
}

CommandResult ViewLibrary() {
  const EditorStateStruct& e = Editor();
  if (CountLibraries(e.libraries) == 0) {
    EditorInform(kNoLibrariesLoaded);
    return {};
  }
  // Parts are shown at the current window's scale, on the whole screen.
  const WindowStruct* window = e.current_window >= 0 ? WindowFind(e.current_window) : nullptr;
  ViewSetZoom(window ? window->Zoom : kZoomNew);
  for (;;) {
    // The entry that finds a part in every library, then the loaded libraries.
    const std::vector<LibraryStruct*> libraries = ListLibraries(e.libraries);
    std::vector<std::string> names = EditorLibraryNames();
    names.insert(names.begin(), kFindPartEntry);
    const int chosen = EditorChooseFromList(kViewLibsTitle, names);
    if (chosen < 0) break;
    if (chosen == 0) BrowseSearch();
    else BrowseLibrary(*libraries[static_cast<size_t>(chosen - 1)]);
  }
  return {};
}

CommandResult DirLibrary() {
  const std::vector<std::string> files = SortedLibraryFiles();
  if (!files.empty()) EditorChooseFromList(kDirectoryTitle, files);
  return {};
}

CommandResult ChDirLibrary() {
  std::string& directory = Editor().library_directory;
  char prompt[kLibraryAnswerMax + 32];
  std::snprintf(prompt, sizeof prompt, kLibraryDirectoryPromptFormat,
                PathForPrompt(directory, kLibraryAnswerMax).c_str());
  std::string answer;
  EditorAskPath(prompt, directory, kLibraryAnswerMax, &answer);
  if (ChangeDirectory(&answer) == kChangeDirectoryDone)
    directory = answer;
  else
    ErrorBeep();
  return {};
}
