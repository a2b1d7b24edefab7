#include "editor/menus.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "editor/check_commands.h"
#include "editor/directory.h"
#include "editor/drag_command.h"
#include "editor/draw_commands.h"
#include "editor/drawing_window.h"
#include "editor/edit_part.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/file_commands.h"
#include "editor/library_commands.h"
#include "editor/modify_commands.h"
#include "editor/netlist_command.h"
#include "editor/options.h"
#include "editor/part_placement.h"
#include "editor/screen_sink.h"
#include "editor/sim_commands.h"
#include "editor/sheet_commands.h"
#include "editor/status_commands.h"
#include "editor/undo.h"
#include "editor/view_commands.h"
#include "editor/window_title.h"
#include "kelp/cursor.h"
#include "kelp/events.h"
#include "kelp/graphics.h"
#include "kelp/message.h"
#include "kelp/windows.h"

namespace {

// What a menu needs before any of its entries may run.
enum class Guard { kNone, kAnyWindow, kCurrentDrawing };
// The viewport a menu's commands work in.
enum class ViewportKind {
  kScreen,         // the whole screen
  kDrawingWindow,  // the current window with its view, cursor saved and moved inside
  kLeaveAlone,
};
// What the frame does with a command's result.
enum class ResultUse { kNone, kLinkObject, kMarkChanged };

struct EntryRow {
  const char* name;
  EditorCommand command;
  // The entry changes a drawing although its menu leaves drawings alone
  // (the line width is the drawing's own and is saved with it).
  bool changes_drawing = false;
};

struct MenuRow {
  const char* title;
  int width;  // characters of every entry text
  std::vector<EntryRow> entries;
  Guard guard;
  ViewportKind viewport;
  bool in_library_directory;  // the Libs commands run in the library directory
  ResultUse result;
  // The commands change no drawing, object, library, file or option that
  // drawings are drawn from (they move, pan, zoom or redraw windows, or set
  // what the next pick uses), unless an entry says otherwise.  Redraws
  // during them may use the reach of the objects kept from earlier ones,
  // and they alone may run inside the wait of a running command.
  bool leaves_drawings;
};

std::vector<MenuRow>& MenuTable() {
  static std::vector<MenuRow> menus = {
      {"File", 19,
       {{"LoadZDLFile", LoadZDLFile}, {"NewZDLFile", NewZDLFile}, {"SaveAllZDL", SaveAllZDL},
        {"SaveZDLFile", SaveZDLFile}, {"SaveZDLAsOld", SaveZDLAsOld}, {"SaveZDLAsNew", SaveZDLAsNew},
        {"SaveNetList", SaveNetList}, {"CloseZDLFile", CloseZDLFile}, {"ClearAll", ClearAll},
        {"Directory", Directory}, {"ChangeDir", ChangeDir}, {"ShellToDos", ShellToDos},
        {"ExitZandel", ExitZandel}, {"SaveNetListAs", SaveNetListAs},
        {"CheckDrawing", CheckDrawingCommand}, {"Simulate", Simulate}, {"SimulationLog", SimulationLog},
        {"WaveWindow", WaveWindow}},
       Guard::kNone, ViewportKind::kScreen, false, ResultUse::kNone, false},
      {"Window", 21,
       {{"PopWindow", PopWindow}, {"PushWindow", PushWindow}, {"MoveWindow", MoveWindow},
        {"ResizeWindow", ResizeWindow}, {"FullSize", FullSize}, {"ShowName", ShowName},
        {"MakeActive", MakeActive}, {"NameActive", NameActive}, {"PanWindowLeft", PanWindowLeft},
        {"PanWindowRight", PanWindowRight}, {"PanWindowUp", PanWindowUp}, {"PanWindowDown", PanWindowDown}},
       Guard::kAnyWindow, ViewportKind::kScreen, false, ResultUse::kNone, true},
      {"Display", 16,
       {{"ZoomOut", ZoomOut}, {"ZoomIn", ZoomIn}, {"ZoomReset", ZoomReset}, {"RedrawAll", RedrawAll},
        {"ShowOpPoint", ShowOpPoint}},
       Guard::kCurrentDrawing, ViewportKind::kScreen, false, ResultUse::kNone, true},
      {"Libs", 20,
       {{"LoadLibrary", LoadLibrary}, {"LoadLibByName", LoadLibByName}, {"FreeLibrary", FreeLibrary},
        {"ViewLibrary", ViewLibrary}, {"DirLibrary", DirLibrary}, {"ChDirLibrary", ChDirLibrary}},
       Guard::kNone, ViewportKind::kScreen, true, ResultUse::kNone, false},
      {"Draw", 18,
       {{"DrawLine", DrawLine}, {"DrawWire", DrawWire}, {"DrawBus", DrawBus}, {"DrawConnect", DrawConnect},
        {"DrawText", DrawText}, {"DrawLibItem", DrawLibItemCommand}, {"ChangeLayer", ChangeLayer},
        {"TglOneColor", TglOneColor}, {"SetOneColor", SetOneColor}, {"DrawNoConnect", DrawNoConnect},
        {"ProbeNet", ProbeNet},

        {"DrawSheet", DrawSheetCommand}, {"DrawPort", DrawPortCommand}, {"DrawGlobal", DrawGlobalCommand},
        {"EnterSheet", EnterSheetCommand}, {"LeaveSheet", LeaveSheetCommand}},
       Guard::kCurrentDrawing, ViewportKind::kDrawingWindow, false, ResultUse::kLinkObject, false},
      {"Modify", 19,
       {{"ModifyMove", ModifyMove}, {"ModifyCopy", ModifyCopy}, {"EditLibItem", EditLibItem}, {"ModifyDelete", ModifyDelete},
        {"ModifyUnDel", ModifyUnDel}, {"ModifyCut", ModifyCut}, {"ModifyPaste", ModifyPaste}, {"ModifyDrop", ModifyDrop},
        {"Undo", Undo}, {"Redo", Redo}, {"ModifyDrag", ModifyDrag},
        {"AnnotateParts", AnnotatePartsCommand}, {"EditPart", EditPart}},
       Guard::kCurrentDrawing, ViewportKind::kDrawingWindow, false, ResultUse::kMarkChanged, false},
      {"Status", 20,
       {{"Help", Help}, {"GetMemoryFree", GetMemoryFree}, {"GetZoomFactor", GetZoomFactor},
        {"SetDrawText", SetDrawText}, {"SetTextSize", SetTextSize}, {"SetAutoPan", SetAutoPan},
        {"SetHVLines", SetHVLines}, {"SetSnapFactor", SetSnapFactor}, {"SetLineWidth", SetLineWidth, true},
        {"TglShowGrid", TglShowGrid}},
       Guard::kNone, ViewportKind::kLeaveAlone, false, ResultUse::kNone, true},
  };
  return menus;
}

// The padded entry texts of each menu: rows of width + 1 characters, the
// last one the terminating NUL, as the pop-up menus read them.
struct EntryTexts {
  std::vector<char> rows[kMenuCount];
  bool built = false;
};

EntryTexts& Texts() {
  static EntryTexts texts;
  if (!texts.built) {
    for (int m = 0; m < kMenuCount; ++m) {
      const MenuRow& menu = MenuTable()[m];
      const size_t stride = static_cast<size_t>(menu.width) + 1;
      std::vector<char>& rows = texts.rows[m];
      rows.assign(stride * menu.entries.size(), ' ');
      for (size_t e = 0; e < menu.entries.size(); ++e) {
        char* text = rows.data() + e * stride;
        std::memcpy(text, menu.entries[e].name, std::strlen(menu.entries[e].name));
        text[menu.width] = '\0';
      }
    }
    texts.built = true;
  }
  return texts;
}

bool ValidMenu(int menu) { return menu >= 0 && menu < kMenuCount; }
bool ValidEntry(int menu, int entry) { return ValidMenu(menu) && entry >= 0 && entry < MenuEntryCount(menu); }

struct PopUps {
  MenuStruct* menus[kMenuCount] = {};
};

PopUps& Menus() {
  static PopUps popups;
  return popups;
}

bool GuardHolds(Guard guard) {
  const EditorStateStruct& e = Editor();
  switch (guard) {
    case Guard::kNone: return true;
    case Guard::kAnyWindow:
      if (e.current || e.help_window != -1) return true;
      EditorInform(kNoWindows);
      return false;
    case Guard::kCurrentDrawing:
      if (e.current) return true;
      EditorInform(kNoActiveWindow);
      return false;
  }
  return false;
}

// The entry the user picks from the pop-up, or -1.
int ChooseEntry(int menu) {
  MenuStruct* popup = Menus().menus[menu];
  if (!popup) return -1;
  return MenuRun(popup, PlaceBelowBarCell) == 1 ? popup->Chosen : -1;
}

// Failures are silent: a library directory that cannot be entered leaves
// the command where it is.
bool ChangeDirectoryQuietly(const std::string& path) { return !path.empty() && chdir(path.c_str()) == 0; }

CommandResult RunInLibraryDirectory(EditorCommand command) {
  const std::string back = CurrentDirectory();
  ChangeDirectoryQuietly(Editor().library_directory);
  CommandResult result = command();
  ChangeDirectoryQuietly(back);
  return result;
}

// The drawing a command worked on: the one it names, else the one current
// when it started.  Nested commands cannot close a drawing, but a Window
// command may have made another one current meanwhile.
void UseResult(const MenuRow& row, const CommandResult& result, DrawingWindowStruct* started_in) {
  DrawingWindowStruct* drawing = result.drawing ? result.drawing : started_in;
  switch (row.result) {
    case ResultUse::kNone: break;
    case ResultUse::kLinkObject:
      if (result.object && drawing) {
        result.object->next = drawing->objects;
        drawing->objects = result.object;
        drawing->modified = 1;
      } else if (result.object) {
        FreeStruct(result.object);
      }
      if (result.refresh && drawing) DrawingRefresh(*drawing);
      break;
    case ResultUse::kMarkChanged:
      if (result.changed && drawing) drawing->modified = 1;
      break;
  }
}

// The commands running now, outermost first (null: one whose entry is not
// chosen yet, or a stretch that holds drawings across its waits as a
// command does, such as the start-up).
std::vector<EditorCommand>& Running() {
  static std::vector<EditorCommand> running;
  return running;
}

// Running()'s size while its innermost command runs again (0: none does).
size_t& RepeatingDepth() {
  static size_t depth = 0;
  return depth;
}

// The armed ToolSwitchWait (its Running() size, 0: none) and the entry a
// bound key asked for in it (menu -1: none).
struct ToolSwitchState {
  size_t armed_depth = 0;
  int menu = -1, entry = -1;
  // The depth of a repeated command whose pick has just begun with the
  // first press of what may be a double click (0: none).
  size_t double_click_depth = 0;
};
ToolSwitchState& ToolSwitch() {
  static ToolSwitchState state;
  return state;
}

bool EntryLeavesDrawings(const MenuRow& row, int entry) {
  return row.leaves_drawings && !row.entries[static_cast<size_t>(entry)].changes_drawing;
}

bool AnyEntryMayNest(const MenuRow& row) {
  for (int e = 0; e < static_cast<int>(row.entries.size()); ++e)
    if (EntryLeavesDrawings(row, e)) return true;
  return false;
}

// A command that could change what the running one holds (its object, the
// drawing, a library, a file) waits until that one is finished: the beep,
// and for a moment the reason over the running command's own prompt.
void RefuseNested() {
  ErrorBeep();
  const MessageNestStruct outer = MessageNestBegin();
  EditorStatusShow(kFinishCommandFirst);
  bgi::delay(kRefusedMessageMs);
  MessageNestEnd(outer);
}

template <int kMenu>
void MenuBarCell(int cell) {
  MenuCommand(kMenu, cell < 0 ? 0 : cell);
}

}  // namespace

const char* const* MenuTitles() {
  static const char* titles[kMenuCount] = {};
  for (int m = 0; m < kMenuCount; ++m) titles[m] = MenuTable()[m].title;
  return titles;
}

int MenuEntryCount(int menu) { return ValidMenu(menu) ? static_cast<int>(MenuTable()[menu].entries.size()) : 0; }
int MenuEntryWidth(int menu) { return ValidMenu(menu) ? MenuTable()[menu].width : 0; }

const char* MenuEntryName(int menu, int entry) {
  return ValidEntry(menu, entry) ? MenuTable()[menu].entries[entry].name : "";
}

std::string_view MenuEntryText(int menu, int entry) {
  if (!ValidEntry(menu, entry)) return {};
  const size_t stride = static_cast<size_t>(MenuEntryWidth(menu)) + 1;
  const char* row = Texts().rows[menu].data() + entry * stride;
  return std::string_view(row, std::strlen(row));
}

void MenuEntrySetLabel(int menu, int entry, std::string_view label) {
  if (!ValidEntry(menu, entry)) return;
  if (label.size() > 4) label = label.substr(0, 4);
  const int width = MenuEntryWidth(menu);
  const size_t stride = static_cast<size_t>(width) + 1;
  char* row = Texts().rows[menu].data() + entry * stride;
  const int at = width - static_cast<int>(label.size()) - 2;
  row[at] = '[';
  std::memcpy(row + at + 1, label.data(), label.size());
  row[width - 1] = ']';
  row[width] = '\0';
}

void MenuEntriesReset() { Texts().built = false; }

bool MenuFindEntry(std::string_view name, int* menu, int* entry) {
  for (int m = 0; m < kMenuCount; ++m) {
    for (int e = 0; e < MenuEntryCount(m); ++e) {
      if (std::string_view(MenuEntryName(m, e)).substr(0, name.size()) == name &&
          name.size() <= std::strlen(MenuEntryName(m, e))) {
        *menu = m;
        *entry = e;
        return true;
      }
    }
  }
  return false;
}

void MenuSetCommand(int menu, int entry, EditorCommand command) {
  if (ValidEntry(menu, entry)) MenuTable()[menu].entries[entry].command = command;
}

bool MenuCommandRunning() { return !Running().empty(); }

bool MenuEntryMayNest(int menu, int entry) {
  return ValidEntry(menu, entry) && EntryLeavesDrawings(MenuTable()[menu], entry);
}

bool MenuCommandRefused(int menu, int entry) {
  if (!MenuCommandRunning() || !ValidEntry(menu, entry) || MenuEntryMayNest(menu, entry)) return false;
  // A repeating command waiting with nothing begun is left for the key's
  // command instead (the wait sees ToolSwitchPending and ends).
  ToolSwitchState& tool = ToolSwitch();
  if (tool.armed_depth != 0 && tool.armed_depth == Running().size() && tool.menu < 0) {
    tool.menu = menu, tool.entry = entry;
    return true;
  }
  RefuseNested();
  return true;
}

bool MenuCommandRepeating() { return RepeatingDepth() != 0 && RepeatingDepth() == Running().size(); }

ToolSwitchWait::ToolSwitchWait(bool armed) : outer_depth_(ToolSwitch().armed_depth) { Arm(armed); }
ToolSwitchWait::~ToolSwitchWait() { ToolSwitch().armed_depth = outer_depth_; }

// The depth a switch may be asked for at: the running command's, when it
// is armed, a repeat of a command not nested in another, and the option
// is on; else 0.
size_t SwitchableDepth(bool armed) {
  const bool may = armed && ZandelOptions().KeysSwitchTools && Running().size() == 1 && MenuCommandRepeating();
  return may ? Running().size() : 0;
}

void ToolSwitchWait::Arm(bool armed) { ToolSwitch().armed_depth = SwitchableDepth(armed); }

bool ToolSwitchPending() {
  const ToolSwitchState& tool = ToolSwitch();
  return (tool.armed_depth != 0 || tool.double_click_depth != 0) && tool.menu >= 0;
}

ToolSwitchDoubleClick::ToolSwitchDoubleClick(bool armed) : outer_depth_(ToolSwitch().double_click_depth) {
  ToolSwitch().double_click_depth = SwitchableDepth(armed);
}

bool ToolSwitchDoubleClickHeld() {
  const ToolSwitchState& tool = ToolSwitch();
  return tool.double_click_depth != 0 && tool.double_click_depth == Running().size() && tool.menu < 0;
}
ToolSwitchDoubleClick::~ToolSwitchDoubleClick() { ToolSwitch().double_click_depth = outer_depth_; }

bool ToolSwitchToEntry(int menu, int entry) {
  if (!ToolSwitchDoubleClickHeld()) return false;
  ToolSwitch().menu = menu, ToolSwitch().entry = entry;
  return true;
}

CommandScope::CommandScope() { Running().push_back(nullptr); }
CommandScope::~CommandScope() { Running().pop_back(); }

namespace {

void RunMenuCommand(int menu, int argument) {
  if (!ValidMenu(menu)) return;
  const MenuRow& row = MenuTable()[menu];
  const bool nested = MenuCommandRunning();
  // A menu of which nothing may run now is not even shown.
  if (nested && !AnyEntryMayNest(row)) {
    RefuseNested();
    return;
  }
  // The command runs from here on: what keys and clicks start in the waits
  // of its refusal message, its menu and its own steps nests in it.
  CommandScope frame;
  if (!GuardHolds(row.guard)) return;
  const int entry = argument >= 0 ? ChooseEntry(menu) : argument + kBoundEntryOffset;
  if (nested && ValidEntry(menu, entry) && !MenuEntryMayNest(menu, entry)) {
    RefuseNested();
    return;
  }

  const bool in_window = row.viewport == ViewportKind::kDrawingWindow;
  // A bound key runs its command inside the wait it interrupted, with the
  // cursor shown; every command's own waits, queries and drawing want it put
  // away, so it is hidden here for the command and shown again as it was.
  // The Draw and Modify commands always start from the window's centre.
  const bool put_away = in_window || CursorIsVisible();
  if (row.viewport == ViewportKind::kScreen) ViewportSet(0, 0, ScreenMaxX, ScreenMaxY);
  if (in_window) DrawingViewInstall();
  if (put_away) CursorPush();
  if (in_window) CenterCursorInWindow();
  if (ValidEntry(menu, entry) && row.entries[entry].command) {
    // Of the commands that may nest, one with waits of its own (F1 while
    // the help window is being placed) never runs inside itself: the inner
    // run would pull the state of the outer one away under it.
    std::vector<EditorCommand>& running = Running();
    EditorCommand command = row.entries[entry].command;
    if (std::find(running.begin(), running.end() - 1, command) != running.end() - 1) {
      ErrorBeep();
    } else {
      bool first_run = true;
      for (bool again = true; again;) {
        std::optional<ScreenEditScope> editing;
        const bool may_change = !EntryLeavesDrawings(row, entry);
        if (may_change) editing.emplace();
        // What the command changes in any drawing becomes one undo step.
        if (may_change) UndoCommandBegin();
        if (may_change) SheetViewsCommandBegin();
        DrawingWindowStruct* started_in = Editor().current;
        running.back() = command;
        const size_t outer_repeating = RepeatingDepth();
        if (!first_run) RepeatingDepth() = running.size();
        const CommandResult result = row.in_library_directory ? RunInLibraryDirectory(command) : command();
        RepeatingDepth() = outer_repeating;
        first_run = false;
        UseResult(row, result, started_in);
        if (may_change) SheetViewsCommandEnd();
        if (may_change) UndoCommandEnd();
        if (may_change) SheetViewsCommandSettled();
        // Run again only in the drawing it ran in; the next run starts
        // where the pointer was last, not back where this one began.
        again = result.again && Editor().current == started_in;
        if (again) {
          DrawingModifiedMarksFollow();
          EditorWindowTitleRefresh();
          EventLastPoint(&CursorX, &CursorY);
        }
      }
    }
  }
  // The mark follows every change as it is made, not only the refreshes.
  DrawingModifiedMarksFollow();
  // "CursorStays": the cursor's shape comes back, its place stays where
  // the user left it.
  // The command's own pops put it back at each step's start: the place
  // is the last one the user pointed at.
  if (put_away && in_window && ZandelOptions().CursorStays) {
    EventLastPoint(&CursorX, &CursorY);
    CursorPopKeepPlace();
  } else if (put_away) {
    CursorPop();
  }
}

}  // namespace

void MenuCommand(int menu, int argument) {
  RunMenuCommand(menu, argument);
  // A key that left a repeating command runs its own once that one is
  // over, as though it had been pressed with no command running.
  ToolSwitchState& tool = ToolSwitch();
  while (!MenuCommandRunning() && tool.menu >= 0) {
    const int next_menu = tool.menu, next_entry = tool.entry;
    tool.menu = tool.entry = -1;
    RunMenuCommand(next_menu, next_entry - kBoundEntryOffset);
  }
}

const MenuBarHandler* MenuCommandHandlers() {
  static const MenuBarHandler handlers[kMenuCount] = {
      MenuBarCell<kMenuFile>,  MenuBarCell<kMenuWindow>, MenuBarCell<kMenuDisplay>, MenuBarCell<kMenuLibs>,
      MenuBarCell<kMenuDraw>, MenuBarCell<kMenuModify>, MenuBarCell<kMenuStatus>,
  };
  return handlers;
}

void MenusCreate() {
  const ZandelOptionsStruct& o = ZandelOptions();
  CursorShape arrow;
  arrow.Kind = CursorArrow;
  for (int m = 0; m < kMenuCount; ++m) {
    if (Menus().menus[m]) continue;
    Menus().menus[m] = MenuCreate(nullptr, Texts().rows[m].data(), MenuEntryWidth(m) + 1, MenuEntryCount(m),
                                  o.RootFrameColor, o.RootBackColor, o.RootForeColor, o.RootXorColor, o.FrameWidth,
                                  &arrow);
  }
}
