// The File menu: opening, starting, saving, closing and clearing drawings,
// listing and changing the current directory, stepping out to a shell, and
// the way out of the editor, which closing the window takes as well.
#pragma once

#include "editor/menus.h"
#include "schematic/drawing_file.h"

// The messages and questions of these commands.
constexpr const char* kNoWindowToSave = "No active window to save.";
constexpr const char* kNotModified = "Active file has not been modified";
constexpr const char* kSaveFirstQuestion = "Not all files are saved, save first?";
constexpr const char* kExitQuestion = "Exit ZANDEL";
constexpr const char* kDeleteModifiedQuestion = "Window modified - delete?";
constexpr const char* kDirectoryTitle = "Directory";
constexpr const char* kNewDirPrompt = "New dir (%s):";
// Longest directory the directory commands take.
constexpr int kDirectoryMax = 254;
// What a save under a new name puts after the name typed.
constexpr const char* kDrawingFileExtension = ".ZDL";

CommandResult LoadZDLFile();
CommandResult NewZDLFile();
CommandResult SaveAllZDL();
CommandResult SaveZDLFile();
CommandResult SaveZDLAsOld();
CommandResult SaveZDLAsNew();
CommandResult CloseZDLFile();
CommandResult ClearAll();
CommandResult Directory();
CommandResult ChangeDir();
CommandResult ShellToDos();
CommandResult ExitZandel();

// Saves `drawing` in `mode` (the questions of the drawing file); on success
// clears `modified` and, for a save under another name, makes the name
// absolute and gives the window its new title.  A failed save has been
// reported to the user and leaves `modified` set.
// With `own_name_confirmed`, a save under the drawing's own name does not
// ask "Save as ...?" first (SaveWithoutAsking).
bool EditorSaveDrawing(DrawingWindowStruct& drawing, SaveMode mode, bool own_name_confirmed = false);

// True when any open drawing differs from its file.
bool AnyDrawingModified();

// What closing the editor's window does: ExitZandel's questions, so that
// unsaved drawings are never dropped without asking.
void EditorWindowCloseRequested();
