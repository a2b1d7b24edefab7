/*
 * Builds the main window's title from the current drawing: a mark when modified, the file name
 * after the last '/', and the program's name. The refresh passes the title to the display only
 * when it has changed.
 */
#include "editor/window_title.h"

#include "editor/editor_state.h"
#include "platform/display.h"
#include "schematic/drawing.h"

namespace {

constexpr const char* kTitleProgram = "Zandel";
constexpr const char* kTitleNoName = "(no name)";
constexpr const char* kTitleModifiedMark = "*";

}  // namespace

std::string EditorWindowTitle(const DrawingWindowStruct* current) {
  if (!current) return kTitleProgram;
  const std::string& path = current->file_name;
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) name = kTitleNoName;
  // For example, a modified /x/amp.sch gives *amp.sch followed by " - " and the program's name.
  return (current->modified ? kTitleModifiedMark : "") + name + " - " + kTitleProgram;
}

void EditorWindowTitleRefresh() {
  static std::string shown;
  const std::string title = EditorWindowTitle(Editor().current);
  if (title == shown) return;
  shown = title;
  DisplaySetTitle(title);
}
