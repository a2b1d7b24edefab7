// The File menu's net list command: writes the current drawing's net list
// to a file the user names, highlighting each net as it is found.
#pragma once

#include "editor/menus.h"

// "No active window to save." without a current drawing; otherwise asks for
// the file name (the drawing's name with ".NET"), shows the progress and
// writes the file whole or not at all.
CommandResult SaveNetList();
