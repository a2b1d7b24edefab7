// The seven menus of the editor, their entries, and the common frame in
// which every command runs: the menu's precondition, the viewport, the
// library directory, and what happens with a command's result.
#pragma once

#include <string_view>

#include "kelp/menus.h"
#include "schematic/drawing.h"

// Menu numbers, in menu-bar order.
enum EditorMenu : int {
  kMenuFile = 0,
  kMenuWindow = 1,
  kMenuDisplay = 2,
  kMenuLibs = 3,
  kMenuDraw = 4,
  kMenuModify = 5,
  kMenuStatus = 6,
};
constexpr int kMenuCount = 7;

// A MenuCommand argument below 0 is a bound key's entry number minus this.
constexpr int kBoundEntryOffset = 100;

// What a command hands back to its menu's frame.
struct CommandResult {
  DrawGenericStruct* object = nullptr;  // Draw: a new object, linked into the current drawing
  bool changed = false;                 // Modify: the drawing was changed
  bool refresh = false;                 // Draw: status text and window to be refreshed
};

// A command; null in the table: not connected yet, choosing it does nothing.
using EditorCommand = CommandResult (*)();

// The refusals of the preconditions.
constexpr const char* kNoWindows = "No windows to work on.";
constexpr const char* kNoActiveWindow = "No active window to work on.";

// The seven menu-bar titles in menu order, entry counts and entry widths.
const char* const* MenuTitles();
int MenuEntryCount(int menu);
int MenuEntryWidth(int menu);
// The entry's command name ("ZoomOut").
const char* MenuEntryName(int menu, int entry);
// The entry's text as the menu shows it: the name padded with blanks to the
// menu's width, with a key label in brackets at its end once one is bound.
std::string_view MenuEntryText(int menu, int entry);
// Writes "[LABEL]" (LABEL cut to 4 characters) so that its closing bracket
// is the entry's last character.
void MenuEntrySetLabel(int menu, int entry, std::string_view label);
// Back to the bare padded names (the texts are built on first use).
void MenuEntriesReset();

// The first entry, menus 0..6 in order, whose name begins with `name`;
// false when there is none.
bool MenuFindEntry(std::string_view name, int* menu, int* entry);

// Connects a command to an entry (the later command sets plug in here).
void MenuSetCommand(int menu, int entry, EditorCommand command);

// The common frame of the seven MenuCommands.  An argument of 0 or more
// pops the menu up below its bar cell; a negative one runs entry
// argument + 100 without a menu.
void MenuCommand(int menu, int argument);

// The seven routines the menu-bar cells call, in menu order.
const MenuBarHandler* MenuCommandHandlers();

// Creates the seven pop-up menus in the root colours (start-up).
void MenusCreate();
