// The commands of the Window and Display menus: stacking, moving, sizing
// and naming drawing windows, choosing the active one, panning and zooming.
#pragma once

#include "editor/menus.h"

// Shown when a zoom would pass 1/16 or 16.
constexpr const char* kZoomOutOfRange = "Zoom value is out of range";
// The questions and list titles of these commands.
constexpr const char* kShowNamesQuestion = "Show Window Names";
constexpr const char* kFileNamesTitle = "File Names";
constexpr const char* kHelpTitle = "Help";

CommandResult PopWindow();
CommandResult PushWindow();
CommandResult MoveWindow();
CommandResult ResizeWindow();
CommandResult FullSize();
CommandResult ShowName();
CommandResult MakeActive();
CommandResult NameActive();
CommandResult PanWindowLeft();
CommandResult PanWindowRight();
CommandResult PanWindowUp();
CommandResult PanWindowDown();

CommandResult ZoomOut();
CommandResult ZoomIn();
CommandResult ZoomReset();
CommandResult RedrawAll();

// The file name without its directory: after the last '\', '/' or ':'.
const char* FileNameWithoutDirectory(const char* name);

// Drawing-unit distance between two screen columns (rows) of a window, as
// the inverse view mapping of its zoom gives it.
int WindowDrawingSpanX(int id, int from, int to);
int WindowDrawingSpanY(int id, int from, int to);
