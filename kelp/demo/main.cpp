// kelpdemo: the toolkit on its own.  A root window with a menu bar, a log
// (a text window with a scroll bar) and a canvas window with a horizontal
// scroll bar; the menus run every kind of query and the interactive window
// operations, and report what happened in the log.
//
//   kelpdemo [-s METHOD] [-p PATH] [-a]
//
//   -s METHOD  image save-back method: 0 memory (default), 1 EMS, 2 XMS, 3 disk
//   -p PATH    directory prefix of the disk method's files (ends with "/")
//   -a         hot keys and menu-bar clicks only while no pop-up is open
//
// Keys: m opens the Queries menu at the screen's centre, F1 (any time) shows
// a help box, Esc asks whether to quit.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kelp/events.h"
#include "kelp/graphics.h"
#include "kelp/hotkeys.h"
#include "kelp/image_save.h"
#include "kelp/menus.h"
#include "kelp/queries.h"
#include "kelp/text_window.h"
#include "kelp/windows.h"

namespace {

// The demonstration's colours (logical colours) and frame widths.
constexpr int kFrame = ColorBlue, kBack = ColorWhite, kFore = ColorYellow, kXor = ColorCyan;
constexpr int kFrameWidth = 4;
// The log's text buffer: 100 lines of 60 columns, as passed to WindowTextInit.
constexpr int kLogLines = 100, kLogColumns = 60;
// The list query shows 10 of its 30 entries at a time.
constexpr int kListRows = 10;

// Window ids and menus, filled in by BuildScreen.
struct DemoState {
  int root = 0, log = 0, canvas = 0;
  int canvasOffset = 0;  // where the canvas's ball sits, set by its scroll bar
  // The cursor shape given to every window, menu and query; main sets its kind to the arrow before
  // anything uses it.
  CursorShape arrow;
  MenuStruct* fileMenu = nullptr;
  MenuStruct* queryMenu = nullptr;
  MenuStruct* windowMenu = nullptr;
  MenuStruct* textMenu = nullptr;
};

DemoState demo;

// The four cells pair with kBarHandlers by position.
const char* const kBarCells[] = {"File", "Queries", "Windows", "Text"};
const char* const kFileItems[] = {"About", "Quit"};
const char* const kQueryItems[] = {"Continue", "Yes or no", "Name", "List", "Message box"};
const char* const kWindowItems[] = {"Select", "Move canvas", "Resize canvas", "Canvas to back", "Raise canvas"};
// Rows of a fixed-width block: the other layout of menu items.
const char kTextItems[] = "Print a line\0Print 30\0\0\0\0\0Clear\0\0\0\0\0\0\0";
// Each item takes 13 bytes: "Print a line" is 12 characters plus NUL; "Print 30" is 8 plus 5 NULs;
// "Clear" is 5 plus 7 NULs and the literal's own terminator.
constexpr int kTextItemStride = 13;

// Filled by BuildScreen with "Item 01" to "Item 30".
char listItems[30][12];

void Log(const char* format, const char* text) { WindowPrintf(demo.log, true, format, text); }

// The root draws nothing of its own.
void RootRedraw(int) {}

void LogRedraw(int id) { WindowTextRedraw(id); }

// A pending horizontal scroll request moves the ball: a fraction of 0.5 on a 180-pixel-wide window
// puts it at x 90; the thumb is then set from the ball's position, so both stay in step.
void CanvasRedraw(int id) {
  bool vertical = false;
  double fraction = 0;
  const WindowStruct* w = WindowFind(id);
  if (WindowScrollRequest(id, &vertical, &fraction) && !vertical) demo.canvasOffset = static_cast<int>(fraction * w->Width);
  ColorSet(ColorGreen, 0);
  bgi::circle(demo.canvasOffset, w->Height / 2, 20);
  ColorSet(ColorRed, 0);
  bgi::line(0, 0, w->Width, w->Height);
  // A zero width would divide by zero, so the thumb goes to 0 instead.
  WindowSetScrollThumb(id, false, w->Width > 0 ? static_cast<double>(demo.canvasOffset) / w->Width : 0, 0.1);
}

// item follows the order of kQueryItems; where is handed on to every query.
void RunQuery(int item, int where) {
  switch (item) {
    case 0:
      QueryContinue("The toolkit says hello.", kFrame, kBack, kFore, kXor, kFrameWidth, &demo.arrow, where);
      Log("Continued%s", "");
      break;
    case 1: {
      const int yes = QueryYesNo("Do you like it?", kFrame, kBack, kFore, kXor, kFrameWidth, &demo.arrow, where);
      Log("Answer: %s", yes ? "yes" : "no");
      break;
    }
    case 2: {
      // 31 bytes hold the 30 characters allowed plus the NUL.
      char name[31] = "";
      QueryString("Your name:", name, 30, kFrame, kBack, kFore, kFrameWidth, where);
      Log("Name: %s", name);
      break;
    }
    case 3: {
      // Entries are 12 bytes apart (sizeof listItems[0]) and there are 30 of them; a negative
      // result means none was picked.
      const int chosen = QueryList("Pick one", listItems, sizeof listItems[0], 30, kListRows, kFrame, kBack, kFore,
                                   kXor, kFrameWidth, &demo.arrow, where);
      Log("Picked: %s", chosen >= 0 ? listItems[chosen] : "nothing");
      break;
    }
    case 4:
      // The work handed over is a lambda that waits 500 ms.
      MessageBoxRun("Working...", [] { bgi::delay(500); }, kFrame, kBack, kFore, kFrameWidth, &demo.arrow, where);
      Log("Worked%s", "");
      break;
    default:
      break;
  }
}

// KelpSuspend runs before exit, whatever menu or query called this.
[[noreturn]] void Quit() {
  KelpSuspend();
  std::exit(0);
}

// Returns to its caller unless the answer is yes.
void AskQuit() {
  if (QueryYesNo("Quit the demonstration?", kFrame, kBack, kFore, kXor, kFrameWidth, &demo.arrow, PlaceScreenCentre))
    Quit();
}

// MenuRun gives false when nothing was chosen; item 0 is About, any other item asks about
// quitting.
void FileCell(int) {
  if (!MenuRun(demo.fileMenu, PlaceBelowBarCell)) return;
  if (demo.fileMenu->Chosen == 0) {
    QueryContinue("Kelp toolkit demonstration", kFrame, kBack, kFore, kXor, kFrameWidth, &demo.arrow,
                  PlaceScreenCentre);
  } else {
    AskQuit();
  }
}

void QueryCell(int) {
  if (MenuRun(demo.queryMenu, PlaceBelowBarCell)) RunQuery(demo.queryMenu->Chosen, PlaceScreenCentre);
}

void WindowCell(int) {
  if (!MenuRun(demo.windowMenu, PlaceBelowBarCell)) return;
  switch (demo.windowMenu->Chosen) {
    case 0: {
      const int id = WindowSelect();
      WindowPrintf(demo.log, true, "Selected window %d", id);
      break;
    }
    case 1:
      Log("Moved: %s", WindowMoveInteractive(demo.canvas, true) ? "yes" : "no");
      break;
    case 2:
      Log("Resized: %s", WindowResizeInteractive(demo.canvas, true) ? "yes" : "no");
      break;
    case 3:
      // Both go to the back in turn, the root last; only the second call passes true.
      WindowToBack(demo.canvas, false);
      WindowToBack(demo.root, true);
      break;
    case 4:
      // Raises the canvas by opening it again.
      WindowOpen(demo.canvas, true, false);
      break;
    default:
      break;
  }
}

void TextCell(int) {
  if (!MenuRun(demo.textMenu, PlaceBelowBarCell)) return;
  // Lasts across calls, so line numbers keep rising, even after Clear.
  static int printed = 0;
  switch (demo.textMenu->Chosen) {
    case 0:
      WindowPrintf(demo.log, true, "Line %d\tafter a tab", ++printed);
      break;
    case 1:
      // Of the thirty lines, only the last passes true.
      for (int i = 0; i < 30; ++i) WindowPrintf(demo.log, i == 29, "Line %d of many", ++printed);
      break;
    case 2:
      // Clear sets the text up again with the arguments BuildScreen used, then reopens the log.
      WindowTextInit(demo.log, false, ColorYellow, 0, ScrollBarNone, ScrollBarLeft, kLogLines, kLogColumns);
      WindowOpen(demo.log, true, false);
      break;
    default:
      break;
  }
}

// Same order as kBarCells: File, Queries, Windows, Text.
const MenuBarHandler kBarHandlers[] = {FileCell, QueryCell, WindowCell, TextCell};

void HelpKey(int) {
  QueryContinue("F1: help. m: queries menu. Esc: quit.", kFrame, kBack, kFore, kXor, kFrameWidth, &demo.arrow,
                PlaceRightHalf);
}

// An unknown argument, or -s or -p with nothing after it, prints the usage line and gives false,
// and main then returns 2; a non-numeric method reaches SaveBackSetMethod as atoi's 0.
bool ReadArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-s") && i + 1 < argc) {
      SaveBackSetMethod(std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "-p") && i + 1 < argc) {
      SaveBackSetPath(argv[++i]);
    } else if (!std::strcmp(argv[i], "-a")) {
      SaveBackSetAsync(false);
    } else {
      std::fprintf(stderr, "usage: kelpdemo [-s METHOD] [-p PATH] [-a]\n");
      return false;
    }
  }
  return true;
}

// The menu bar must exist before the root window that holds it; the windows open back to front and
// are drawn once together, and only then is anything logged.
void BuildScreen() {
  for (int i = 0; i < 30; ++i) std::snprintf(listItems[i], sizeof listItems[i], "Item %02d", i + 1);
  MenuBarStruct* bar = MenuBarCreate(kBarCells, 0, 4, kBarHandlers, kFrame, kBack, kFore, kXor, kFrameWidth);
  // Frame, name box and menu bar above the root's content.
  const int top = kFrameWidth + 2 * TitleHeight("M", kFrameWidth) + kFrameWidth + 2;
  // The root keeps one frame width clear on the left, right and bottom, and starts below the title
  // and menu bar.
  const WindowRect root = MakeWindowRect(kFrameWidth, top, ScreenMaxX - kFrameWidth, ScreenMaxY - kFrameWidth);
  demo.root = WindowCreate("Kelp toolkit", kFrameWidth, root, kFrame, ColorCyan, &demo.arrow, bar, RootRedraw);
  WindowSetRootArea(root);
  demo.log = WindowCreate("Log", kFrameWidth, MakeWindowRect(40, top + 40, 380, top + 280), ColorGreen, ColorBlack,
                          &demo.arrow, nullptr, LogRedraw);
  WindowTextInit(demo.log, false, ColorYellow, 0, ScrollBarNone, ScrollBarLeft, kLogLines, kLogColumns);
  demo.canvas = WindowCreate("Canvas", kFrameWidth, MakeWindowRect(420, top + 40, 600, top + 200), ColorMagenta,
                             ColorWhite, &demo.arrow, nullptr, CanvasRedraw);
  // The canvas's scroll bar is horizontal, at the bottom; CanvasRedraw reads its requests.
  WindowSetScrollBar(demo.canvas, false, ScrollBarBottom, ColorMagenta);
  WindowSetTitleTexts(demo.canvas, "<", ">", false);
  WindowSetTitleTexts(demo.log, "", "newest last", false);
  WindowOpen(demo.root, false, false);
  WindowOpen(demo.log, false, false);
  WindowOpen(demo.canvas, false, false);
  WindowRedrawAll();
  Log("Welcome to the %s.", "toolkit demonstration");

  // A stride of 0 passes an array of item strings; the Text menu passes 13 for its fixed-width
  // block.
  demo.fileMenu = MenuCreate(nullptr, kFileItems, 0, 2, kFrame, kBack, kFore, kXor, kFrameWidth, &demo.arrow);
  demo.queryMenu = MenuCreate("Queries", kQueryItems, 0, 5, kFrame, kBack, kFore, kXor, kFrameWidth, &demo.arrow);
  demo.windowMenu = MenuCreate(nullptr, kWindowItems, 0, 5, kFrame, kBack, kFore, kXor, kFrameWidth, &demo.arrow);
  demo.textMenu = MenuCreate(nullptr, kTextItems, kTextItemStride, 3, kFrame, kBack, kFore, kXor, kFrameWidth,
                             &demo.arrow);
  // F1 reaches HelpKey at any time, pop-ups open or not.
  HotKeyAdd(KeyF1, HelpKey);
}

}  // namespace

// Arguments are read before the toolkit starts, so a bad command line exits with 2 without opening
// the screen.
int main(int argc, char** argv) {
  if (!ReadArguments(argc, argv)) return 2;
  demo.arrow.Kind = CursorArrow;
  KelpResume();
  InputSetDevices(InputKeyboard | InputMouse);
  // The first stack entry takes the arrow shape before any window exists.
  CursorSetShape(&demo.arrow);
  BuildScreen();
  // The cursor starts at the screen's centre, set after the screen is built.
  CursorX = ScreenMaxX / 2;
  CursorY = ScreenMaxY / 2;
  for (;;) {
    int a = 0, b = 0;
    // EventGet has already handed each event to the window filter, if one is set; only keys are
    // acted on here.
    if (EventGet(&a, &b) != EventKey) continue;
    if (a == 'm') {
      if (MenuRun(demo.queryMenu, PlaceScreenCentre)) RunQuery(demo.queryMenu->Chosen, PlaceScreenCentre);
    } else if (a == KeyEsc) {
      AskQuit();
    }
  }
}
