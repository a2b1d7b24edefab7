// The File menu's net list command: writes the current drawing's net list
// to a file the user names, highlighting each net as it is found.
#pragma once

#include "editor/menus.h"
#include "schematic/netlist_formats.h"

// "No active window to save." without a current drawing; otherwise asks for
// the file name (the drawing's name with ".NET"), shows the progress and
// writes the file whole or not at all.
CommandResult SaveNetList();

// As SaveNetList in a format chosen from a list ("zandel", "spice",
// "kicad", "bom"); the file offered gets the format's extension, and the
// warnings of the format are shown before the file is written.
CommandResult SaveNetListAs();

// The net list of the current drawing in `format`, asking the format first
// when `ask_format` is set.
CommandResult SaveNetListIn(NetListFormat format, bool ask_format);
