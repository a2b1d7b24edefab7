#include "editor/file_commands.h"

#include <string>
#include <vector>

#include "editor/drawing_window.h"
#include "editor/editor_alloc.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/options.h"
#include "editor/shell_command.h"
#include "kelp/cursor.h"
#include "kelp/events.h"
#include "kelp/graphics.h"
#include "kelp/hotkeys.h"
#include "kelp/windows.h"

namespace {

// The loaded libraries' names in list order: the "LIBS:" line of a save.
std::vector<std::string> LoadedLibraryNames() {
  std::vector<std::string> names;
  for (const LibraryStruct* library : ListLibraries(Editor().libraries)) names.push_back(library->name);
  return names;
}

// With names on, the window shows the drawing's status in its title bar.
void ShowSavedStatus(DrawingWindowStruct& drawing) {
  DrawingStatusRefresh(drawing, true);
  if (ZandelOptions().WindowName && drawing.window >= 0) WindowOpen(drawing.window, true, false);
}

// The current drawing, or null after "No active window to save.".
DrawingWindowStruct* DrawingToSave() {
  DrawingWindowStruct* drawing = Editor().current;
  if (!drawing) EditorInform(kNoWindowToSave);
  return drawing;
}

// Keeps the cursor out of the way of a command that types a text: a bound
// key runs its command while the wait it interrupted shows the cursor, and
// the line editor shows it again for every key.
class CursorPutAway {
 public:
  CursorPutAway() { CursorPush(); }
  ~CursorPutAway() { CursorPop(); }
  CursorPutAway(const CursorPutAway&) = delete;
  CursorPutAway& operator=(const CursorPutAway&) = delete;
};

CommandResult SaveCurrentAs(SaveMode mode) {
  CursorPutAway cursor;
  if (DrawingWindowStruct* drawing = DrawingToSave()) {
    if (EditorSaveDrawing(*drawing, mode)) ShowSavedStatus(*drawing);
  }
  return {};
}

// The drawing of a window the user selects; null for an abort, the root
// window or a window of no drawing.
DrawingWindowStruct* SelectDrawing() {
  const int id = WindowSelect();
  if (id <= 0 || id == Editor().root_window) return nullptr;
  return DrawingOfWindow(id);
}

// Unlinks `drawing` from the open drawings, closes its window and frees it;
// the newest remaining drawing becomes current if it was.
void CloseDrawing(DrawingWindowStruct* drawing) {
  EditorStateStruct& e = Editor();
  for (DrawingWindowStruct** link = &e.drawings; *link; link = &(*link)->next) {
    if (*link == drawing) {
      *link = drawing->next;
      break;
    }
  }
  const bool was_current = e.current == drawing;
  if (drawing->window >= 0) WindowDelete(drawing->window, false);
  delete drawing;
  if (was_current) {
    e.current = nullptr;
    e.current_window = -1;
    if (e.drawings) DrawingWindowActivate(e.drawings, false);
  }
}

// Offers to save every modified drawing first (ShellToDos, ExitZandel).
void OfferToSaveAll() {
  if (AnyDrawingModified() && EditorAskYesNo(kSaveFirstQuestion)) SaveAllZDL();
}

}  // namespace

bool EditorSaveDrawing(DrawingWindowStruct& drawing, SaveMode mode) {
  if (!SaveDrawingFile(mode, drawing, EditorFileQueries(), LoadedLibraryNames())) return false;
  drawing.modified = 0;
  if (mode != SaveMode::kOwnName) {
    // The window references the name, which the assignment may move: it
    // is handed the name again, so that the title follows it.
    drawing.file_name = AbsoluteName(drawing.file_name);
    if (drawing.window >= 0) WindowSetName(drawing.window, DrawingWindowTitle(drawing));
  }
  return true;
}

bool AnyDrawingModified() {
  for (const DrawingWindowStruct* d = Editor().drawings; d; d = d->next)
    if (d->modified) return true;
  return false;
}

CommandResult LoadZDLFile() {
  DrawingWindowOpen("", false);
  return {};
}

CommandResult NewZDLFile() {
  DrawingWindowOpen("", true);
  return {};
}

CommandResult SaveAllZDL() {
  EditorStateStruct& e = Editor();
  for (DrawingWindowStruct* d = e.drawings; d; d = d->next) {
    if (!d->modified) continue;
    EditorStatusShow(d->file_name);
    EditorSaveDrawing(*d, SaveMode::kOwnName);
    EditorStatusRemove();
  }
  if (ZandelOptions().WindowName) {
    for (DrawingWindowStruct* d = e.drawings; d; d = d->next) DrawingStatusRefresh(*d, true);
    WindowRedrawAll();
  }
  return {};
}

CommandResult SaveZDLFile() {
  DrawingWindowStruct* drawing = DrawingToSave();
  if (!drawing) return {};
  if (!drawing->modified) {
    EditorInform(kNotModified);
    return {};
  }
  if (EditorSaveDrawing(*drawing, SaveMode::kOwnName)) ShowSavedStatus(*drawing);
  return {};
}

CommandResult SaveZDLAsOld() { return SaveCurrentAs(SaveMode::kChooseFile); }

CommandResult SaveZDLAsNew() { return SaveCurrentAs(SaveMode::kNewName); }

CommandResult CloseZDLFile() {
  DrawingWindowStruct* drawing = SelectDrawing();
  if (!drawing) return {};
  if (drawing->modified && !EditorAskYesNo(kDeleteModifiedQuestion)) return {};
  CloseDrawing(drawing);
  WindowRedrawAll();
  return {};
}

CommandResult ClearAll() {
  DrawingWindowStruct* drawing = SelectDrawing();
  if (!drawing || !ClearDrawing(*drawing, EditorAskYesNo)) return {};
  drawing->modified = 1;
  DrawingRefresh(*drawing);
  return {};
}

CommandResult ShellToDos() {
  OfferToSaveAll();
  const std::string program = CommandProcessorName();
  if (program.empty()) {
    EditorInform(kNoCommandProcessor);
    return {};
  }
  // The cursor is put away with the screen and comes back where it was.
  ShellRunStatus status;
  {
    CursorPutAway cursor;
    KelpSuspend();
    status = RunCommandProcessor(program);
    KelpResume();
    WindowRedrawAll();
  }
  if (const char* message = ShellFailureMessage(status)) EditorInform(message);
  return {};
}

CommandResult ExitZandel() {
  OfferToSaveAll();
  InputFlush();
  if (EditorAskYesNo(kExitQuestion)) EditorExit(kEditorExitOk);
  return {};
}

void EditorWindowCloseRequested() {
  // Closing the window again while its questions are open changes nothing;
  // so does closing it while pop-ups hold the commands that wait.
  static bool asking = false;
  if (asking) return;
  if (HotKeysSuspended()) {
    Beep(1000, 100);
    return;
  }
  asking = true;
  {
    // Runs as a bound key's command does, inside the wait it interrupted.
    CursorPutAway cursor;
    ViewportPush();
    ViewportSet(0, 0, ScreenMaxX, ScreenMaxY);
    ExitZandel();
    ViewportPop();
  }
  asking = false;
}
