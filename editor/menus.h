// The seven menus of the editor, their entries, and the common frame in
// which every command runs: the menu's precondition, the viewport, the
// library directory, and what happens with a command's result.
#pragma once

#include <cstddef>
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
  DrawGenericStruct* object = nullptr;  // Draw: a new object, linked into the drawing
  bool changed = false;                 // Modify: the drawing was changed
  bool refresh = false;                 // Draw: status text and window to be refreshed
  // The drawing the object or the change belongs to; null: the one current
  // when the command started.
  DrawingWindowStruct* drawing = nullptr;
  // The command runs again at once, as a step of its own (the wire command
  // under WireRepeats after a wire that ended normally, a part placed under
  // PlaceRepeats).
  bool again = false;
};

// A command; null in the table: not connected yet, choosing it does nothing.
using EditorCommand = CommandResult (*)();

// The refusals of the preconditions.
constexpr const char* kNoWindows = "No windows to work on.";
constexpr const char* kNoActiveWindow = "No active window to work on.";
// A command started inside a running one that could change what that one
// holds is refused with this, shown for kRefusedMessageMs.
constexpr const char* kFinishCommandFirst = "Finish or abort the running command first.";
constexpr unsigned kRefusedMessageMs = 1200;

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

// True while a command runs, from the moment its menu's frame starts (its
// precondition's message and its pop-up menu count): a bound key or a
// menu-bar click then starts its command inside that command's wait.
bool MenuCommandRunning();
// Whether the entry may run inside a running command: it changes no
// drawing, object, library or file (the Window and Display commands, Help,
// GetMemoryFree, GetZoomFactor and the settings of the next pick).
bool MenuEntryMayNest(int menu, int entry);
// While a command runs, refuses an entry that may not nest (the error beep
// and kFinishCommandFirst); true when it was refused.
bool MenuCommandRefused(int menu, int entry);

// True while the innermost running command runs again after a run that
// asked for it (`again`): its second run and those after it.
bool MenuCommandRepeating();

// Held by a repeating command over a wait in which nothing of its own is
// begun (the next wire's first point, the next copy of a part).  While it
// is armed and KeysSwitchTools is on, a bound key whose command may not
// nest is not refused: the key is kept, the wait is to end as an abort
// would (ToolSwitchPending), and once the outermost command has returned
// the key's command runs as a command of its own.  Only a command that is
// not itself nested in another is left this way.
class ToolSwitchWait {
 public:
  explicit ToolSwitchWait(bool armed);
  ~ToolSwitchWait();
  ToolSwitchWait(const ToolSwitchWait&) = delete;
  ToolSwitchWait& operator=(const ToolSwitchWait&) = delete;
  // Armed again or not: the wait has begun something (a wire's first
  // point), or given it back.
  void Arm(bool armed);

 private:
  size_t outer_depth_;
};
// True when a bound key asked the armed wait to end.
bool ToolSwitchPending();

// Held by a repeated command's pick between the first press of its next
// object and the next event: a double click there (on a part, with
// DoubleClickEdit) leaves the command for the part's form as a bound key
// leaves it for its own command (ToolSwitchToEntry).
class ToolSwitchDoubleClick {
 public:
  explicit ToolSwitchDoubleClick(bool armed);
  ~ToolSwitchDoubleClick();
  ToolSwitchDoubleClick(const ToolSwitchDoubleClick&) = delete;
  ToolSwitchDoubleClick& operator=(const ToolSwitchDoubleClick&) = delete;

 private:
  size_t outer_depth_;
};

// True while a ToolSwitchDoubleClick is held and no switch is asked for.
bool ToolSwitchDoubleClickHeld();
// Asks for the entry's command once the repeated command held in a
// ToolSwitchDoubleClick has ended; false when none is held.
bool ToolSwitchToEntry(int menu, int entry);

// Held over a stretch that keeps drawings across its waits outside any
// menu command (the start-up opening the drawings named): commands started
// meanwhile are nested in it.
class CommandScope {
 public:
  CommandScope();
  ~CommandScope();
  CommandScope(const CommandScope&) = delete;
  CommandScope& operator=(const CommandScope&) = delete;
};

// The common frame of the seven MenuCommands.  An argument of 0 or more
// pops the menu up below its bar cell; a negative one runs entry
// argument + 100 without a menu.  Inside a running command, what may not
// nest is refused (a menu with no such entry before it shows).
void MenuCommand(int menu, int argument);

// The seven routines the menu-bar cells call, in menu order.
const MenuBarHandler* MenuCommandHandlers();

// Creates the seven pop-up menus in the root colours (start-up).
void MenusCreate();
