/*
 * Loads the help file found by SearchProgramFile into a scrolling text window over the drawing
 * area, and closes that window on the next toggle. Reading takes the first line as the announced
 * line count, caps it, and then keeps up to that many lines, each cut short. HelpToggle first
 * checks free memory, shows a loading note while it fills the window, and lets the user size the
 * window within an area widened by the room of a scroll bar. It then resets the root area to the
 * drawing area.
 */
#include "editor/help.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "editor/editor_alloc.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/options.h"
#include "editor/view_commands.h"
#include "kelp/cursor.h"
#include "kelp/text_window.h"
#include "kelp/windows.h"
#include "schematic/file_search.h"
#include "schematic/line_reader.h"

namespace {

void HelpRedraw(int id) { WindowTextRedraw(id); }

}  // namespace

WindowRect HelpWindowArea() {
  const WindowRect& a = Editor().drawing_area;
  return MakeWindowRect(a.X1, a.Y1, a.X2, a.Y2 + WindowScrollBarSpace());
}

bool ReadHelpFile(const std::string& path, std::vector<std::string>* lines, int* announced) {
  std::string why;
  // The reason for a failure is dropped; any file that cannot be opened simply gives false.
  std::FILE* file = OpenRegularFile(path, &why);
  if (!file) return false;
  const bool ok = ReadHelpStream(file, lines, announced);
  std::fclose(file);
  return ok;
}

bool ReadHelpStream(std::FILE* file, std::vector<std::string>* lines, int* announced) {
  LineReader reader(file);
  std::string_view first;
  if (!reader.Next(&first)) return false;
  const std::string text(first);
  char* end = nullptr;
  errno = 0;
  // Text after the number is ignored; "abc", "0", "-5" and an overflow (errno set) all give false.
  long n = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || errno != 0 || n <= 0) return false;
  if (n > kHelpLinesMax) n = kHelpLinesMax;
  *announced = static_cast<int>(n);
  lines->clear();
  std::string_view line;
  while (static_cast<long>(lines->size()) < n && reader.Next(&line)) lines->emplace_back(line.substr(0, kHelpLineMax));
  return true;
}

void HelpToggle() {
  EditorStateStruct& e = Editor();
  if (e.help_window != -1) {
    WindowDelete(e.help_window, true);
    e.help_window = -1;
    return;
  }
  if (EditorFreeMemory() < kHelpMemoryNeeded) {
    EditorInform(kHelpNoMemory);
    return;
  }
  const std::optional<std::string> path = SearchProgramFile(kHelpFileName);
  std::vector<std::string> lines;
  int announced = 0;
  if (!path || !ReadHelpFile(*path, &lines, &announced)) {
    EditorInform(kHelpCannotOpen);
    return;
  }
  const ZandelOptionsStruct& o = ZandelOptions();
  EditorStatusShow(kHelpLoading);
  const WindowRect area = HelpWindowArea();
  CursorShape arrow;
  arrow.Kind = CursorArrow;
  const int id = WindowCreate(o.WindowName ? kHelpTitle : nullptr, o.FrameWidth, area, o.RootFrameColor,
                              o.RootBackColor, &arrow, nullptr, HelpRedraw);
  e.help_window = id;
  // The window is sized by the announced count, not by the number of lines actually read.
  WindowTextInit(id, false, o.RootForeColor, 0, ScrollBarNone, ScrollBarLeft, announced, kHelpColumns);
  for (const std::string& line : lines) WindowPrintf(id, false, "%s", line.c_str());
  // It opens at its first line, the quick start.
  WindowTextShowFrom(id, 0);
  EditorStatusRemove();
  // The root area is widened only during the interactive resize, so the window can reach the
  // scroll-bar room, and is then reset.
  WindowSetRootArea(area);
  WindowResizeInteractive(id, false);
  WindowSetRootArea(e.drawing_area);
  WindowOpen(id, true, false);
}
