// The editor with one addition for tests: when the program ends (the input
// script is exhausted, or the editor exits), the current drawing is written
// to "saved.ZDL" as the drawing file stores it, so that a test sees what a
// session made without going through the File menu.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "editor/startup.h"
#include "schematic/drawing_file.h"

namespace {

void SaveCurrentDrawing() {
  const EditorStateStruct& e = Editor();
  if (!e.current) return;
  std::vector<std::string> names;  // oldest first, as they were loaded
  for (const LibraryStruct* library : ListLibraries(e.libraries)) names.insert(names.begin(), library->name);
  std::FILE* file = std::fopen("saved.ZDL", "w");
  if (!file) return;
  WriteDrawing(file, e.current->objects, e.current->layers, names);
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  // The editor state is made first, so that it outlives the handler.
  Editor();
  std::atexit(SaveCurrentDrawing);
  ZandelMain(argc, argv);
}
