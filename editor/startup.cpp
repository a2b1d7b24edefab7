#include "editor/startup.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/bindings.h"
#include "editor/drawing_window.h"
#include "editor/editor_alloc.h"
#include "editor/edit_part.h"
#include "editor/editor_state.h"
#include "editor/file_commands.h"
#include "editor/libraries.h"
#include "editor/menus.h"
#include "editor/options.h"
#include "editor/sim_commands.h"
#include "editor/wheel_view.h"
#include "editor/window_title.h"
#include "kelp/cursor.h"
#include "kelp/events.h"
#include "kelp/graphics.h"
#include "kelp/image_save.h"
#include "kelp/keyboard.h"
#include "kelp/line_edit.h"
#include "kelp/menus.h"
#include "kelp/mouse.h"
#include "kelp/queries.h"
#include "kelp/wheel.h"
#include "kelp/windows.h"
#include "platform/input_source.h"
#include "schematic/file_search.h"

namespace {

constexpr const char* kProgramName = "Zandel";
constexpr const char* kCreditLine = "Schematic capture for the PC";
// The second line says what the editor waits for: the corners of the
// windows of the drawings named on the command line, then a menu.
constexpr const char* kPlaceWindowsLine = "Pick two corners for each drawing";
constexpr const char* kPressMenuLine = "Press a menu to begin";

struct StartPicture {
  const char* prompt = kPressMenuLine;
};

StartPicture& Picture() {
  static StartPicture picture;
  return picture;
}
// Character sizes of the name and the credits; shadows of each.
constexpr int kNameSize = 8;
constexpr int kNameShadow = 8;
constexpr int kCreditSize = 2;
constexpr int kCreditShadow = 2;
constexpr int kFirstCreditBelow = 50;
constexpr int kSecondCreditBelow = 100;

// Darker shade first, displaced by `shadow`, then the text in place.
void ShadowedText(int x, int y, int shadow, const char* text) {
  const int fore = ZandelOptions().RootForeColor;
  ColorSet(fore, 1);
  bgi::outtextxy(x + shadow, y + shadow, text);
  ColorSet(fore, 0);
  bgi::outtextxy(x, y, text);
}

// A ScreenSize that is not understood leaves the graphics mode's screen.
constexpr const char* kScreenSizeWarning =
    "Warning: ScreenSize \"%s\" not understood (WIDTHxHEIGHT from 640x480 to 4096x4096, or auto): "
    "the graphics mode's screen is kept.\n";

void HandDeviceSettings(const ZandelOptionsStruct& o) {
  if (!o.SVGANameMode.empty()) GraphSetUserDriver(o.SVGANameMode.c_str());
  if (!o.BGIDriverPath.empty()) GraphSetDriverPath(o.BGIDriverPath.c_str());
  GraphSetDriver(o.GraphDriver);
  int width = 0, height = 0;
  if (!ParseScreenSize(o.ScreenSize, &width, &height))
    std::fprintf(stderr, kScreenSizeWarning, o.ScreenSize.c_str());
  GraphSetScreenSize(width, height);
  SaveBackSetPath(o.SaveBackPath.c_str());
  SaveBackSetMethod(o.SaveBackMethod);
  MouseSetSensitivity(o.MouseSensitivity);
  KeyboardSetAT(o.ATKeyboard != 0);
  ColorSetAllow256(o.Allow256Colors != 0);
  SaveBackSetAsync(o.AllowAsyncEvents != 0);
  if (o.DoubleClickEdit) EventSetDoubleClick(EditPartDoubleClick);
  QueryListSetFromFirst(o.ListFromFirst != 0);
  LineEditSetReplaceOffered(o.ReplaceOffered != 0);
}

// The root window's rectangle on the screen as it is now.
WindowRect RootWindowRect(const ZandelOptionsStruct& o) {
  const int fw = o.FrameWidth;
  return MakeWindowRect(fw, TitleHeight("M", fw) + fw + 2, ScreenMaxX - fw, ScreenMaxY - fw);
}

// The drawing windows' area within the root window's rectangle.
WindowRect DrawingAreaIn(const WindowRect& rect, const ZandelOptionsStruct& o) {
  const int space = WindowScrollBarSpace();
  return MakeWindowRect(rect.X1 + space, rect.Y1 + (o.WindowName ? TitleHeight("M", o.FrameWidth) + 2 : 0), rect.X2,
                        rect.Y2 - space);
}

// A value of `from`'s span [from_lo, from_lo + from_span] at the same
// fraction of `to`'s.
int Scaled(int v, int from_lo, int from_span, int to_lo, int to_span) {
  if (from_span <= 0) return to_lo;
  return to_lo + static_cast<int>((static_cast<long>(v - from_lo) * to_span + from_span / 2) / from_span);
}

void CreateRootWindow(const ZandelOptionsStruct& o) {
  EditorStateStruct& e = Editor();
  MenuBarStruct* bar = MenuBarCreate(MenuTitles(), 0, kMenuCount, MenuCommandHandlers(), o.RootFrameColor,
                                     o.RootBackColor, o.RootForeColor, o.RootXorColor, o.FrameWidth);
  const int fw = o.FrameWidth;
  const WindowRect rect = RootWindowRect(o);
  CursorShape arrow;
  arrow.Kind = CursorArrow;
  e.root_window = WindowCreate(nullptr, fw, rect, o.RootFrameColor, o.RootBackColor, &arrow, bar, RootPainter);
  WindowSetZoom(e.root_window, kZoomNew);
  WindowOpen(e.root_window, true, false);
  WheelSetHandler(SimWheel);

  e.drawing_area = DrawingAreaIn(rect, o);
  WindowSetRootArea(e.drawing_area);
}

// The screen changed its size (the window was resized): the root window
// and the drawing area take the new screen, each drawing window keeps its
// place and size as fractions of the drawing area (and the drawing point
// at its centre), and everything is drawn again.
void RelayOutForTheScreen() {
  EditorStateStruct& e = Editor();
  const ZandelOptionsStruct& o = ZandelOptions();
  const WindowRect old_area = e.drawing_area;
  WindowSetRect(e.root_window, RootWindowRect(o));
  e.drawing_area = DrawingAreaIn(RootWindowRect(o), o);
  WindowSetRootArea(e.drawing_area);
  e.list_height = ScreenMaxY / 20;
  const WindowRect& a = e.drawing_area;
  for (DrawingWindowStruct* d = e.drawings; d; d = d->next) {
    if (d->window < 0) continue;
    const WindowRect r = WindowGetRect(d->window);
    WindowSetRect(d->window, MakeWindowRect(Scaled(r.X1, old_area.X1, old_area.Width, a.X1, a.Width),
                                            Scaled(r.Y1, old_area.Y1, old_area.Height, a.Y1, a.Height),
                                            Scaled(r.X2, old_area.X1, old_area.Width, a.X1, a.Width),
                                            Scaled(r.Y2, old_area.Y1, old_area.Height, a.Y1, a.Height)));
  }
  WindowRedrawAll();
}

}  // namespace

void RootPainter(int id) {
  const WindowStruct* w = WindowFind(id);
  TextSettingsPush();
  const int saved = GetColor();
  const int x = w->Width / 2, y = w->Height / 3;
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::CENTER_TEXT);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, kNameSize);
  ShadowedText(x, y, kNameShadow, kProgramName);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, kCreditSize);
  ShadowedText(x, y + kFirstCreditBelow, kCreditShadow, kCreditLine);
  ShadowedText(x, 2 * y + kSecondCreditBelow, kCreditShadow, Picture().prompt);
  SetColor(saved);
  TextSettingsPop();
  // Only the first drawing of the root window shows the name.
  WindowSetRedraw(id, nullptr);
}

void EditorMainLoop() {
  for (;;) {
    ViewportSet(0, 0, ScreenMaxX, ScreenMaxY);
    EditorWindowTitleRefresh();
    // Only here, between commands: a resize during a rubber band, a
    // placement or a pop-up waits for it to end, the window meanwhile
    // showing the screen as it was, scaled.
    if (GraphApplyResize()) RelayOutForTheScreen();
    int a = 0, b = 0;
    const unsigned keys = KeyTranslateCount();
    const int old_x = CursorX, old_y = CursorY;
    const int code = EventGet(&a, &b);
    if (code == EventThird) SameAgain();
    SimMainLoopEvent(code, keys != KeyTranslateCount(), old_x, old_y);
  }
}

namespace {

bool FileExists(const std::string& name) {
  struct stat st {};
  return stat(name.c_str(), &st) == 0 || errno != ENOENT;
}

bool IsDirectory(const std::string& name) {
  struct stat st {};
  return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string NewDrawingName(const std::string& argument) {
  if (argument.empty() || argument.back() == '/' || FileExists(argument)) return {};
  // A bare name is a drawing's name: "amp" stands for amp.ZDL, the file
  // that is opened when it exists.
  const std::string name = CutExtension(argument) == argument ? argument + kDrawingFileExtension : argument;
  if (name != argument && FileExists(name)) return name;
  const size_t slash = name.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  return IsDirectory(directory) ? name : std::string();
}

void ZandelMain(int argc, char** argv) {
  EditorSaveStartDirectory();
  EditorStateStruct& e = Editor();
  e.library_directory.assign(1, '.');
  if (argc > 1 && std::strcmp(argv[1], "-z") == 0) {
    std::fputs(kZandelUsage, stderr);
    std::fputs(kZandelBanner, stderr);
    EditorExit(kEditorExitUsage);
  }
  EditorBreakInstall();
  EditorInstallNewHandler();

  ZandelOptionsStruct& o = ZandelOptions();
  std::vector<ConfigOptionStruct> table = ZandelConfigTable(o);
  ConfigReadFile(kProgramName, table.data(), static_cast<int>(table.size()));
  if (!o.LibrariesPath.empty()) {
    e.library_directory.swap(o.LibrariesPath);
    o.LibrariesPath.clear();
  }
  if (!BindingsRead(kProgramName)) EditorExit(kEditorExitUsage);

  CursorShape arrow;
  arrow.Kind = CursorArrow;
  CursorSetShape(&arrow);
  HandDeviceSettings(o);
  InputSetQuitHandler(EditorWindowCloseRequested);
  KelpResume();
  InputSetDevices(InputKeyboard | (o.Mouse ? InputMouse : 0) | (o.Joystick ? InputJoystick : 0));
  // Esc leaves a pick, a menu or a list as the abort button does, and
  // acknowledges a message.
  KeyboardSetEscAborts(true);
  e.list_height = ScreenMaxY / 20;

  const bool drawings_named = argc > 1;
  if (drawings_named) Picture().prompt = kPlaceWindowsLine;
  CreateRootWindow(o);
  MenusCreate();
  if (!o.Libraries.empty()) {
    const std::string names = o.Libraries;
    o.Libraries.clear();
    EditorLoadStartupLibraries(names);
  }
  {
    // Placing the windows of the drawings named is one command: keys and
    // clicks meanwhile start only what leaves drawings alone.
    CommandScope opening;
    for (int i = 1; i < argc; ++i) {
      // NewFileByName: a drawing that does not exist yet opens empty under
      // its name, and the first save writes it there.
      const std::string fresh = o.NewFileByName ? NewDrawingName(argv[i]) : std::string();
      if (fresh.empty()) {
        DrawingWindowOpen(argv[i], false);
      } else if (FileExists(fresh)) {
        DrawingWindowOpen(fresh, false);
      } else {
        DrawingWindowOpen(fresh, true);
      }
    }
  }
  if (drawings_named) {
    // The picture shows through beside small windows: from now on it asks
    // for a menu, under the windows just placed.
    Picture().prompt = kPressMenuLine;
    WindowSetRedraw(e.root_window, RootPainter);
    WindowRedrawAll();
  }
  EditorMainLoop();
}
