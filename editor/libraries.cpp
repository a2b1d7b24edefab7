#include "editor/libraries.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <utility>

#include "editor/editor_alloc.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/screen_sink.h"
#include "kelp/graphics.h"

namespace {

// Exit status when a library of the configuration is on no search path and
// ZDLLIB is unset.
constexpr int kLibraryNotFoundExit = 1;

// The names of `names` that are not loaded, each once.
std::vector<std::string> NotLoaded(std::string_view names) {
  std::vector<std::string> missing;
  std::unordered_set<std::string> seen;
  for (std::string& name : LibraryListNames(names, false)) {
    if (FindLibrary(Editor().libraries, name) == nullptr && seen.insert(name).second)
      missing.push_back(std::move(name));
  }
  return missing;
}

std::vector<std::string> LoadWith(std::string_view names, const LibraryHooks& hooks) {
  LoadLibraryList(Editor().libraries, names, hooks);
  ScreenReachChanged();
  EditorStatusRemove();
  return NotLoaded(names);
}

}  // namespace

std::string LibraryNotFoundMessage(const std::string& name) {
  return "Library \"" + name + "\" not found in search path, and ZDLLIB not set";
}

LibraryHooks EditorLibraryHooks() {
  LibraryHooks hooks;
  hooks.report = [](const std::string& message) { EditorInform(message); };
  hooks.warn = [](const std::string& message) { EditorInform(message); };
  // The path stays in the status line while its library is read.
  hooks.reading = [](const std::string& path) { EditorStatusShow(path); };
  hooks.not_found = [](const std::string& name) {
    EditorStatusRemove();
    EditorInform(LibraryNotFoundMessage(name));
  };
  hooks.lower_case_names = false;
  return hooks;
}

std::vector<std::string> EditorLoadLibraries(std::string_view names) {
  return LoadWith(names, EditorLibraryHooks());
}

void EditorLoadStartupLibraries(std::string_view names) {
  LibraryHooks hooks = EditorLibraryHooks();
  hooks.not_found = [](const std::string&) {
    // The screen goes back to text first, so that the message is seen.
    if (GraphDevice().GraphIsOpen) KelpSuspend();
    std::fprintf(stderr, "ZANDEL: %s\n", kLibrariesNotFoundMessage);
    EditorExit(kLibraryNotFoundExit);
  };
  LoadWith(names, hooks);
}

void EditorRememberFreedLibrary(const LibraryStruct& library) {
  auto& freed = Editor().freed_part_libraries;
  PartTreeWalk(library.index, [&freed, &library](const LibraryEntryStruct* entry) {
    freed[entry->name] = library.name;
  });
}

std::vector<std::string> EditorLibraryNames() {
  std::vector<std::string> names;
  for (const LibraryStruct* library : ListLibraries(Editor().libraries)) names.push_back(library->name);
  return names;
}

std::vector<std::string> EditorDrawingLibraryNames(const DrawingWindowStruct& drawing) {
  const EditorStateStruct& e = Editor();
  std::vector<std::string> missing;
  std::unordered_set<std::string> named;
  auto need = [&](const std::string& name) {
    if (FindLibrary(e.libraries, name) == nullptr && named.insert(name).second) missing.push_back(name);
  };
  // The loaded libraries its parts come from.
  std::unordered_set<const LibraryStruct*> used;
  bool part_missing = false;
  for (const DrawGenericStruct* o = drawing.objects; o; o = o->next) {
    if (o->kind != kKindLibItem) continue;
    const auto& item = *static_cast<const DrawLibItemStruct*>(o);
    if (!item.library.empty()) {
      // Bound: its library, loaded or not (freed, it is still the part's).
      if (const LibraryStruct* library = FindLibrary(e.libraries, item.library)) used.insert(library);
      else need(item.library);
      continue;
    }
    if (const LibraryStruct* library = FindPartLibrary(e.libraries, item.chip_name)) {
      used.insert(library);
      continue;
    }
    part_missing = true;
    auto freed = e.freed_part_libraries.find(item.chip_name);
    if (freed != e.freed_part_libraries.end()) need(freed->second);
  }
  // Which of them held a missing part cannot be told: all of them stay.
  if (part_missing)
    for (const std::string& name : drawing.missing_libraries) need(name);
  // Named first, they are loaded first when the file is read and so
  // searched last: they never hide a part of the libraries loaded now.
  // Libraries loaded that none of its parts comes from are not named: the
  // line does not grow with every library loaded to look for parts, nor
  // keep one whose part was placed and taken back.
  std::vector<std::string> names = std::move(missing);
  for (const LibraryStruct* library : ListLibraries(e.libraries))
    if (used.count(library) != 0 && named.insert(library->name).second) names.push_back(library->name);
  return names;
}
