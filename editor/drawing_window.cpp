#include "editor/sheet_commands.h"
#include "editor/drawing_window.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "editor/editor_alloc.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/grid.h"
#include "editor/libraries.h"
#include "editor/options.h"
#include "editor/screen_sink.h"
#include "editor/sim_commands.h"
#include "kelp/cursor.h"
#include "kelp/events.h"
#include "kelp/graphics.h"
#include "kelp/windows.h"
#include "schematic/drawing_file.h"
#include "schematic/part_binding.h"

namespace {

struct AutoPanState {
  bool polyline = false;  // a polyline is being entered
  int window = -1;        // in this window
  int end_x = 0, end_y = 0;
  bool running = false;   // the hook is at work: a wait inside its redraw must not pan again
};

AutoPanState& AutoPan() {
  static AutoPanState state;
  return state;
}

}  // namespace

DrawingFileQueries EditorFileQueries() {
  DrawingFileQueries q;
  q.choose = [](const std::string& title, const std::vector<std::string>& items, std::string* chosen) {
    const int i = EditorChooseFromList(title, items);
    if (i < 0) return false;
    *chosen = items[static_cast<size_t>(i)];
    return true;
  };
  q.yes_no = EditorAskYesNo;
  q.ask_string = EditorAskString;
  q.inform = EditorInform;
  q.status_show = EditorStatusShow;
  q.status_remove = EditorStatusRemove;
  return q;
}

std::string AbsoluteName(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  char* cwd = getcwd(nullptr, 0);
  std::string dir = cwd ? cwd : ".";
  std::free(cwd);
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir + name;
}

namespace {

void SetWindowColours(int id, int frame, int back, int fore) {
  WindowSetFrameColor(id, frame);
  WindowSetBackColor(id, back);
  WindowSetScrollBar(id, true, ScrollBarLeft, fore);
  WindowSetScrollBar(id, false, ScrollBarBottom, fore);
}

// The names the title bars show, by window id: the window references its
// name, so the cut one lives here as long as the window.
std::map<int, std::string>& ShownTitles() {
  static std::map<int, std::string> titles;
  return titles;
}

// A window with names on shows its file name cut to the room between the
// layer label and the status text.  When the frame was just drawn with
// another text, it is drawn again (before the contents are).
void FitWindowTitle(const DrawingWindowStruct& d, WindowStruct* w) {
  if (!w->ShowName || !w->Name || !ZandelOptions().WindowName) return;
  const std::string fitted = TitleCutToRoom(SheetWindowTitle(d), WindowNameRoom(w->Id));
  const bool drawn_so = fitted == w->Name;
  std::string& shown = ShownTitles()[w->Id];
  shown = fitted;
  WindowSetName(w->Id, shown.c_str());
  if (!drawn_so) WindowDrawFrame(w);
}

void DrawSheetBorder(const DrawingWindowStruct& d) {
  const int w = d.sheet_width * 4, h = d.sheet_height * 4;
  bgi::setwritemode(bgi::COPY_PUT);
  ColorSet(ZandelOptions().HighLightColor, 0);
  bgi::setlinestyle(bgi::SOLID_LINE, 0, kSheetBorderThickness);
  ViewMoveTo(0, 0);
  ViewLineTo(0, h);
  ViewLineTo(w, h);
  ViewLineTo(w, 0);
  ViewLineTo(0, 0);
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::NORM_WIDTH);
}

}  // namespace

std::string TitleCutToRoom(const std::string& name, int room) {
  if (TitleTextWidth(name.c_str()) <= room) return name;
  auto tail = [&name](size_t cut) { return kTitleCutMark + name.substr(cut); };
  // The fewest characters cut that leave a tail in the room: the longer the
  // cut, the narrower the tail.
  size_t fits = name.size(), tooWide = 0;
  while (fits - tooWide > 1) {
    const size_t cut = tooWide + (fits - tooWide) / 2;
    (TitleTextWidth(tail(cut).c_str()) <= room ? fits : tooWide) = cut;
  }
  return fits < name.size() ? tail(fits) : "";
}

int SnapToGridStep(int v, int step) {
  if (step <= 0) return v;
  return ((v + step / 2) / step) * step;
}

int SnapToGrid(int v) { return SnapToGridStep(v, ZandelOptions().SnapDistance); }

double ZoomFactor(int zoom) { return std::ldexp(1.0, zoom + 2); }

float VisibleFraction(int pixels, int sheet, int zoom) {
  return static_cast<float>(pixels / (sheet * ZoomFactor(zoom) + kSheetMarginPixels));
}

int PanFromScrollClick(double p, float visible, int sheet) {
  if (visible > 1) return sheet * 4 / 2;
  double m = p + visible / 2;
  if (m > 1 - visible / 2) m = 1 - visible / 2;
  return static_cast<int>(sheet * 4 * m);
}

ThumbStruct ScrollThumb(int pan, int sheet, float visible) {
  if (visible >= 1) return ThumbStruct{0, 1};
  return ThumbStruct{static_cast<double>(pan) / (sheet * 4) - visible / 2.0, visible};
}

DrawingWindowStruct* DrawingOfWindow(int id) {
  EditorStateStruct& e = Editor();
  if (e.current && e.current->window == id) return e.current;
  for (DrawingWindowStruct* d = e.drawings; d; d = d->next)
    if (d->window == id) return d;
  return nullptr;
}

const char* DrawingWindowTitle(const DrawingWindowStruct& drawing) {
  return ZandelOptions().WindowName ? drawing.file_name.c_str() : nullptr;
}

DrawingWindowStruct* DrawingWindowOpen(const std::string& file_name, bool empty) {
  EditorStateStruct& e = Editor();
  const ZandelOptionsStruct& o = ZandelOptions();
  auto* d = new DrawingWindowStruct;
  EditorCheckLowMemory(EditorLowMemoryWarning());
  d->file_name = file_name;
  d->layers = CreateLayerTable(ZandelLayerColours(o));
  d->layer_label = LayerGetName(d->layers, d->layers.active_layer);
  if (!empty) {
    DrawingReadHooks hooks;
    hooks.load_libraries = [d](std::string_view names) { d->missing_libraries = EditorLoadLibraries(names); };
    if (!ReadDrawingFile(*d, EditorFileQueries(), hooks)) {
      delete d;
      return nullptr;
    }
    // Parts read without their library keep the one they are found in now.
    BindLibItems(d->objects, e.libraries);
  }
  ScreenReachChanged();
  if (d->file_name.empty()) d->file_name = kNoName;
  d->file_name = AbsoluteName(d->file_name);
  d->sheet_width = kSheetWidth / 4;
  d->sheet_height = kSheetHeight / 4;
  d->full_size = 0;

  CursorShape arrow;
  arrow.Kind = CursorArrow;
  d->window = static_cast<int16_t>(WindowCreate(DrawingWindowTitle(*d), o.FrameWidth, e.drawing_area,
                                                o.ActvFrameColor, o.ActvBackColor, &arrow, nullptr, DrawingRedraw));
  SetWindowColours(d->window, o.ActvFrameColor, o.ActvBackColor, o.ActvForeColor);
  WindowSetZoom(d->window, kZoomNew);
  WindowSetPan(d->window, d->sheet_width * 4 / 2, d->sheet_height * 4 / 2);
  d->next = e.drawings;
  e.drawings = d;

  // An aborted placing leaves the window on the whole drawing area.
  WindowResizeInteractive(d->window, false);
  DrawingWindowActivate(d, false);
  DrawingStatusRefresh(*d, false);
  return d;
}

void DrawingWindowActivate(DrawingWindowStruct* drawing, bool redraw) {
  EditorStateStruct& e = Editor();
  const ZandelOptionsStruct& o = ZandelOptions();
  if (!drawing || drawing == e.current) return;
  if (e.current && e.current->window >= 0) {
    const int old = e.current->window;
    SetWindowColours(old, o.PsvFrameColor, o.PsvBackColor, o.PsvForeColor);
    if (redraw) WindowRedraw(WindowFind(old));
  }
  e.current = drawing;
  e.current_window = drawing->window;
  e.current_rect = WindowGetRect(drawing->window);
  SetWindowColours(drawing->window, o.ActvFrameColor, o.ActvBackColor, o.ActvForeColor);
  if (redraw) WindowOpen(drawing->window, true, false);
}

void DrawingRedraw(int id) {
  DrawingWindowStruct* d = DrawingOfWindow(id);
  if (!d) KelpFatal("Wrong Window ID.");
  WindowStruct* w = WindowFind(id);
  FitWindowTitle(*d, w);
  const float fx = VisibleFraction(w->Width, d->sheet_width, w->Zoom);
  const float fy = VisibleFraction(w->Height, d->sheet_height, w->Zoom);

  bool vertical = false;
  double p = 0;
  if (WindowScrollRequest(id, &vertical, &p)) {
    int px = w->PanX, py = w->PanY;
    if (vertical)
      py = PanFromScrollClick(p, fy, d->sheet_height);
    else
      px = PanFromScrollClick(p, fx, d->sheet_width);
    WindowSetPan(id, px, py);
    ViewSetPan(px, py);
  }
  const ThumbStruct h = ScrollThumb(w->PanX, d->sheet_width, fx);
  const ThumbStruct v = ScrollThumb(w->PanY, d->sheet_height, fy);
  WindowSetScrollThumb(id, false, h.start, h.size);
  WindowSetScrollThumb(id, true, v.start, v.size);

  EditorStateStruct& e = Editor();
  // A sheet shows its child's ports as they are now.
  for (const std::string& message : SheetPinsFollowChildren(*d)) EditorInform(message);
  DrawingWindowStruct* before = e.current;
  e.current = d;
  // Bound keys wait while a window draws itself (a message in the middle
  // cannot start a command that changes the list or closes the drawing).
  DrawListOnScreen(d->layers, e.libraries, d->objects, kScreenCopy, ScreenForeColour(), ScreenCulling::kSkipOutsideKept);
  e.current = before;
  DrawSheetBorder(*d);
  GridDraw(*d, w->X1, w->Y1, w->X2, w->Y2);
  SimDrawOverlay(*d);
}

void DrawingViewInstall() {
  EditorStateStruct& e = Editor();
  if (e.current_window < 0) return;
  const WindowStruct* w = WindowFind(e.current_window);
  e.current_rect = WindowGetRect(e.current_window);
  ViewSetZoom(w->Zoom);
  ViewSetPan(w->PanX, w->PanY);
  ViewportSet(w->X1, w->Y1, w->X2, w->Y2);
}

void CenterCursorInWindow() {
  const EditorStateStruct& e = Editor();
  if (e.current_window < 0) return;
  const WindowRect r = WindowGetRect(e.current_window);
  if (CursorX >= r.X1 && CursorX <= r.X2 && CursorY >= r.Y1 && CursorY <= r.Y2) return;
  const int x = (r.X1 + r.X2) / 2, y = (r.Y1 + r.Y2) / 2;
  if (CursorIsVisible())
    CursorMove(x, y);
  else
    CursorX = x, CursorY = y;
}

void DrawingWindowPanBy(int id, int dx, int dy) {
  int px = 0, py = 0;
  WindowGetPan(id, &px, &py);
  WindowSetPan(id, std::clamp(px + dx, INT16_MIN, INT16_MAX), std::clamp(py + dy, INT16_MIN, INT16_MAX));
}

void AutoPanSetPolylineEnd(const int* xy) {
  AutoPanState& s = AutoPan();
  s.polyline = xy != nullptr;
  s.window = Editor().current_window;
  if (xy) s.end_x = xy[0], s.end_y = xy[1];
}

namespace {

int16_t ScreenCoordinate(int v) { return static_cast<int16_t>(std::clamp(v, INT16_MIN, INT16_MAX)); }

// The rubber band of a polyline being entered starts at the screen position
// of its last point in the window's present view, and is orthogonal while
// HVLines is on: a bound command served in the last wait may have zoomed or
// panned the window, or changed the setting.  Only the rubber line itself
// is touched, not the cursor of a message shown in a redraw.
void RubberBandFollowView() {
  const AutoPanState& s = AutoPan();
  CursorShape shape = *CursorGetShape();
  if (!s.polyline || s.window != Editor().current_window || shape.Kind != CursorRubberLine) return;
  DrawingViewInstall();
  shape.AnchorX = ScreenCoordinate(ViewToScreenX(s.end_x));
  shape.AnchorY = ScreenCoordinate(ViewToScreenY(s.end_y));
  shape.Orthogonal = ZandelOptions().HVLines ? 1 : 0;
  const CursorShape& now = *CursorGetShape();
  if (shape.AnchorX == now.AnchorX && shape.AnchorY == now.AnchorY && shape.Orthogonal == now.Orthogonal) return;
  const bool shown = CursorIsVisible();
  if (shown) CursorHide();
  CursorSetShape(&shape);
  if (shown) CursorShow(CursorX, CursorY);
}

// Pans the current window by half of it when the cursor has left it, with
// the cursor put back in its middle first: a redraw may wait for the user
// (a part no library defines is reported), and that wait must find the
// cursor where the pan leaves it.
void PanAtWindowEdge() {
  const EditorStateStruct& e = Editor();
  const WindowRect r = WindowGetRect(e.current_window);
  const int L = r.X1, T = r.Y1, R = r.X2, B = r.Y2;
  int cx = CursorX, cy = CursorY, dx = 0, dy = 0;
  if (cx > R) {
    dx = (ScreenToViewX(R) - ScreenToViewX(L)) / 2, cx = (L + R) / 2;
  } else if (cx < L) {
    dx = -(ScreenToViewX(R) - ScreenToViewX(L)) / 2, cx = (L + R) / 2;
  } else if (cy > B) {
    dy = (ScreenToViewY(B) - ScreenToViewY(T)) / 2, cy = (T + B) / 2;
  } else if (cy < T) {
    dy = -(ScreenToViewY(B) - ScreenToViewY(T)) / 2, cy = (T + B) / 2;
  } else {
    return;
  }
  const bool shown = CursorIsVisible();
  if (shown) CursorHide();
  CursorX = cx, CursorY = cy;
  DrawingWindowPanBy(e.current_window, dx, dy);
  WindowRedraw(WindowFind(e.current_window));
  DrawingViewInstall();
  RubberBandFollowView();
  if (shown) CursorShow(CursorX, CursorY);
  InputFlush();
}

}  // namespace

void AutoPanHook() {
  AutoPanState& s = AutoPan();
  if (s.running || Editor().current_window < 0) return;
  s.running = true;
  RubberBandFollowView();
  if (ZandelOptions().AutoPan) PanAtWindowEdge();
  s.running = false;
}

void DrawingStatusRefresh(DrawingWindowStruct& drawing, bool no_redraw) {
  const ZandelOptionsStruct& o = ZandelOptions();
  char status[64];
  std::snprintf(status, sizeof status, "%c %c %d %d %c", drawing.modified ? 'M' : 'O', o.HVLines ? 'O' : 'A',
                o.SnapDistance, drawing.layers.line_width, drawing.layers.single_colour_mode ? 'S' : 'N');
  drawing.status_text = std::string(status).substr(0, kStatusTextMax);
  drawing.layer_label = std::string(LayerGetName(drawing.layers, drawing.layers.active_layer)).substr(0, kLayerLabelMax);
  if (drawing.window < 0) return;
  WindowSetTitleTexts(drawing.window, drawing.layer_label.c_str(), drawing.status_text.c_str(), false);
  if (!no_redraw) WindowOpen(drawing.window, true, false);
}

void DrawingRefresh(DrawingWindowStruct& drawing) { DrawingStatusRefresh(drawing, false); }

void DrawingModifiedMarksFollow() {
  for (DrawingWindowStruct* d = Editor().drawings; d; d = d->next) {
    const char mark = d->modified ? 'M' : 'O';
    if (d->status_text.empty() || d->status_text[0] == mark) continue;
    d->status_text[0] = mark;
    if (d->window >= 0) WindowUpdateTitleTexts(d->window, d->layer_label.c_str(), d->status_text.c_str());
  }
}
