#include "editor/libraries.h"

#include <cstdio>
#include <cstdlib>

#include "editor/editor_alloc.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/screen_sink.h"
#include "kelp/graphics.h"

namespace {

// Exit status when a library is on no search path and ZDLLIB is unset.
constexpr int kLibraryNotFoundExit = 1;

}  // namespace

LibraryHooks EditorLibraryHooks() {
  LibraryHooks hooks;
  hooks.report = [](const std::string& message) { EditorInform(message); };
  // The path stays in the status line while its library is read.
  hooks.reading = [](const std::string& path) { EditorStatusShow(path); };
  hooks.not_found = [](const std::string& message) {
    // The screen goes back to text first, so that the message is seen.
    if (GraphDevice().GraphIsOpen) KelpSuspend();
    std::fprintf(stderr, "ZANDEL: %s\n", message.c_str());
    EditorExit(kLibraryNotFoundExit);
  };
  hooks.lower_case_names = false;
  return hooks;
}

void EditorLoadLibraries(std::string_view names) {
  LoadLibraryList(Editor().libraries, names, EditorLibraryHooks());
  ScreenReachChanged();
  EditorStatusRemove();
}

std::vector<std::string> EditorLibraryNames() {
  std::vector<std::string> names;
  for (const LibraryStruct* library : ListLibraries(Editor().libraries)) names.push_back(library->name);
  return names;
}
