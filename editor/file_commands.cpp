#include "editor/sheet_commands.h"
#include "editor/file_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/directory.h"
#include "editor/drawing_window.h"
#include "editor/editor_alloc.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/libraries.h"
#include "editor/menus.h"
#include "editor/options.h"
#include "editor/shell_command.h"
#include "editor/undo.h"
#include "kelp/events.h"
#include "kelp/graphics.h"
#include "kelp/hotkeys.h"
#include "kelp/windows.h"
#include "platform/input_script.h"
#include "schematic/file_search.h"

namespace {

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

CommandResult SaveCurrentAs(SaveMode mode) {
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
  UndoForget(drawing);
  SheetViewForget(drawing);
  delete drawing;
  if (was_current) {
    e.current = nullptr;
    e.current_window = -1;
    if (e.drawings) DrawingWindowActivate(e.drawings, false);
  }
}

bool& ExitQuestionsOpen() {
  static bool open = false;
  return open;
}

// Offers to save every modified drawing first (ShellToDos, ExitZandel).
void OfferToSaveAll() {
  if (AnyDrawingModified() && EditorAskYesNo(kSaveFirstQuestion)) SaveAllZDL();
}

}  // namespace

bool EditorSaveDrawing(DrawingWindowStruct& drawing, SaveMode mode, bool own_name_confirmed) {
  DrawingFileQueries queries = EditorFileQueries();
  if (own_name_confirmed && mode == SaveMode::kOwnName && !drawing.file_name.empty()) {
    // The question of the own name alone is answered: a file changed by
    // another program since is still asked about.
    queries.yes_no = [yes_no = queries.yes_no, own = "Save as \"" + drawing.file_name + "\"?"](
                         const std::string& question) { return question == own || (yes_no && yes_no(question)); };
  }
  // An answer that is only an extension (the offered ".ZDL" taken as it
  // stands) names no drawing: it would be saved as the hidden file ".ZDL".
  // It is taken as no answer, as an empty one is.  A name that is taken
  // already is asked about as a save over it is, instead of being replaced
  // unseen (a new name keeps no backup).
  queries.ask_string = [ask = queries.ask_string, yes_no = queries.yes_no](
                           const std::string& prompt, const std::string& initial, int max_length,
                           std::string* answer) {
    if (!ask(prompt, initial, max_length, answer)) return false;
    const std::string name = CutExtension(*answer);
    if (name.empty()) return false;
    const std::string target = name + kDrawingFileExtension;
    return access(target.c_str(), F_OK) != 0 || yes_no("Save as \"" + target + "\"?");
  };
  {
    // A drawing viewed as an instance keeps its own part names in its file.
    SheetOwnNamesScope own_names(drawing);
    if (!SaveDrawingFile(mode, drawing, queries, EditorDrawingLibraryNames(drawing))) return false;
  }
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
  if (EditorSaveDrawing(*drawing, SaveMode::kOwnName, ZandelOptions().SaveWithoutAsking != 0))
    ShowSavedStatus(*drawing);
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

CommandResult Directory() {
  // Every file, as "*.*" took them on DOS, names without an extension too.
  std::vector<std::string> names = DirectoryList("*", ".");
  if (names.empty()) return {};
  std::sort(names.begin(), names.end());
  EditorChooseFromList(kDirectoryTitle, names);
  return {};
}

CommandResult ChangeDir() {
  const std::string now = CurrentDirectory();
  const std::string shown = PathForPrompt(now, kDirectoryMax);
  std::vector<char> prompt(shown.size() + 32);
  std::snprintf(prompt.data(), prompt.size(), kNewDirPrompt, shown.c_str());
  std::string answer;
  if (!EditorAskPath(prompt.data(), now, kDirectoryMax, &answer)) return {};
  if (ChangeDirectory(&answer) != kChangeDirectoryDone) ErrorBeep();
  return {};
}

CommandResult ShellToDos() {
  OfferToSaveAll();
  const std::string program = CommandProcessorName();
  if (program.empty()) {
    EditorInform(kNoCommandProcessor);
    return {};
  }
  KelpSuspend();
  const ShellRunStatus status = RunCommandProcessor(program);
  KelpResume();
  WindowRedrawAll();
  if (const char* message = ShellFailureMessage(status)) EditorInform(message);
  return {};
}

CommandResult ExitZandel() {
  // Set while the exit questions are open: a close of the window meanwhile
  // would only ask them again.
  ExitQuestionsOpen() = true;
  OfferToSaveAll();
  InputFlush();
  if (EditorAskYesNo(kExitQuestion)) EditorExit(kEditorExitOk);
  ExitQuestionsOpen() = false;
  return {};
}

void EditorWindowCloseRequested() {
  if (ExitQuestionsOpen()) return;
  // While a script plays the user's keys are left out and could answer
  // nothing: with nothing to lose, the watcher's close ends the session.
  if (InputScriptActive() && !AnyDrawingModified()) EditorExit(kEditorExitOk);
  // Pop-ups that hold back bound keys hold back the close as well.
  if (HotKeysSuspended()) {
    Beep(1000, 100);
    return;
  }
  // Runs as a bound key's command does, inside the wait it interrupted.
  int menu = 0, entry = 0;
  if (!MenuFindEntry("ExitZandel", &menu, &entry)) return;
  ViewportPush();
  MenuCommand(menu, entry - kBoundEntryOffset);
  ViewportPop();
}
