#include "editor/sheet_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/options.h"
#include "editor/pick.h"
#include "editor/place_text.h"
#include "editor/screen_sink.h"
#include "kelp/cursor.h"
#include "kelp/events.h"
#include "schematic/design.h"
#include "schematic/design_annotate.h"
#include "schematic/drawing_file.h"
#include "schematic/part_binding.h"
#include "schematic/same_file.h"
#include "schematic/sheet_lines.h"

namespace {

// A drawing viewed as an instance of a sheet: the drawing it was entered
// from and the instance's path.
struct SheetViewStruct {
  const DrawingWindowStruct* parent = nullptr;
  std::string path;
};

std::unordered_map<const DrawingWindowStruct*, SheetViewStruct>& Views() {
  static std::unordered_map<const DrawingWindowStruct*, SheetViewStruct> views;
  return views;
}

bool IsOpen(const DrawingWindowStruct* drawing) {
  for (const DrawingWindowStruct* d = Editor().drawings; d; d = d->next)
    if (d == drawing) return true;
  return false;
}

DrawingWindowStruct* OpenDrawingOf(const std::string& path) {
  for (DrawingWindowStruct* d = Editor().drawings; d; d = d->next)
    if (d->file_name == path || NamesSameFile(d->file_name, path)) return d;
  return nullptr;
}

std::string FolderOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? "." : file.substr(0, slash == 0 ? 1 : slash);
}

int16_t Coordinate(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// The port names of a list of objects.
std::vector<std::string> PortNames(const DrawGenericStruct* objects) {
  std::vector<std::string> names;
  for (const DrawTextStruct* port : DrawingPorts(objects))
    if (std::find(names.begin(), names.end(), port->text) == names.end()) names.push_back(port->text);
  return names;
}

// Reads a drawing file without its libraries; false when it is no regular
// file or not a drawing.
bool ReadChild(const std::string& path, DrawGenericStruct** objects) {
  *objects = nullptr;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return false;
  LayerTableStruct layers = CreateLayerTable();
  const DrawingReadResult result = ReadDrawing(file, objects, &layers, [](std::string_view) {});
  std::fclose(file);
  if (result.status == DrawingReadStatus::kOk) return true;
  FreeStructList(*objects);
  *objects = nullptr;
  return false;
}

// An empty drawing file made at `path`; never over an existing file.
bool CreateEmptyDrawing(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return false;
  static const char kEmpty[] = "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n";
  const bool written = write(fd, kEmpty, sizeof kEmpty - 1) == static_cast<ssize_t>(sizeof kEmpty - 1);
  return close(fd) == 0 && written;
}

// Two corners picked with a rubber box from the first; false on abort.
bool PickBoxCorners(BoxCornersStruct* box) {
  EditorStatusShow(kPickSheetCornerMessage);
  int x0 = 0, y0 = 0, sx = 0, sy = 0;
  if (PickPoint(&x0, &y0, &sx, &sy) != EventSelect) {
    EditorStatusRemove();
    return false;
  }
  CursorPush();
  CursorShape rubber;
  rubber.Kind = CursorRubberRect;
  rubber.AnchorX = static_cast<int16_t>(sx);
  rubber.AnchorY = static_cast<int16_t>(sy);
  CursorSetShape(&rubber);
  int x = 0, y = 0, ix = 0, iy = 0;
  const int event = PickPoint(&x, &y, &ix, &iy);
  CursorPop();
  EditorStatusRemove();
  if (event != EventSelect || x == x0 || y == y0) return false;
  *box = BoxCornersStruct{std::min(x0, x), std::min(y0, y), std::max(x0, x), std::max(y0, y)};
  return true;
}

// A new text of the NetNam layer with `scope`, asked for and placed.
DrawTextStruct* PlaceScopedName(const char* question, uint8_t scope) {
  const DrawingWindowStruct* const picking_in = Editor().current;
  std::string answer;
  if (!EditorAskString(question, "", static_cast<int>(kPortNameMax), &answer) || answer.empty()) return nullptr;
  if (answer.find_first_of(" \t") != std::string::npos) {
    EditorInform("A net name has no blanks");
    return nullptr;
  }
  const int size = std::max(Editor().text_scale, 1);
  int orientation = 0, x = -1, y = -1;
  if (!PlaceText(answer.c_str(), &orientation, size, &x, &y, 0) || Editor().current != picking_in) return nullptr;
  auto* text = new DrawTextStruct;
  text->size = static_cast<int16_t>(size);
  text->orientation = static_cast<int16_t>(orientation);
  text->x = Coordinate(x);
  text->y = Coordinate(y);
  text->layer = kLayerNetNam;
  text->text = answer;
  text->name_scope = scope;
  DrawStructOnScreen(Editor().current->layers, Editor().libraries, *text, kScreenCopy, ScreenForeColour());
  return text;
}

// The sheet of the current drawing whose box holds the point, or null.
DrawSheetStruct* SheetAt(int x, int y) {
  const int slack = ZandelOptions().SnapDistance;
  for (DrawGenericStruct* o = Editor().current->objects; o; o = o->next) {
    if (o->kind != kKindSheet) continue;
    auto* sheet = static_cast<DrawSheetStruct*>(o);
    const int x1 = std::min(sheet->x1, sheet->x2), x2 = std::max(sheet->x1, sheet->x2);
    const int y1 = std::min(sheet->y1, sheet->y2), y2 = std::max(sheet->y1, sheet->y2);
    if (x >= x1 - slack && x <= x2 + slack && y >= y1 - slack && y <= y2 + slack) return sheet;
  }
  return nullptr;
}

}  // namespace

std::string SheetFileNameProblem(const std::string& file) {
  const std::string problem = SheetNamesProblem("x", file);
  if (!problem.empty()) return problem;
  bool dots = false;
  size_t start = 0;
  while (start <= file.size()) {
    size_t end = file.find('/', start);
    if (end == std::string::npos) end = file.size();
    if (file.compare(start, end - start, "..") == 0) dots = true;
    start = end + 1;
  }
  if (file[0] == '/' || dots) return "Sheet file name \"" + file + "\" must stay in the drawing's folder";
  return "";
}

std::string SheetChildPath(const std::string& parent_file, const std::string& file) {
  return FolderOf(parent_file) + "/" + file;
}

bool SheetChildPorts(const std::string& path, std::vector<std::string>* ports) {
  ports->clear();
  if (const DrawingWindowStruct* open = OpenDrawingOf(path)) {
    *ports = PortNames(open->objects);
    return true;
  }
  DrawGenericStruct* objects = nullptr;
  if (!ReadChild(path, &objects)) return false;
  *ports = PortNames(objects);
  FreeStructList(objects);
  return true;
}

std::vector<std::string> SheetPinsFollowChildren(DrawingWindowStruct& drawing) {
  std::vector<std::string> messages;
  bool added_any = false, changed_any = false;
  for (DrawGenericStruct* o = drawing.objects; o; o = o->next) {
    if (o->kind != kKindSheet) continue;
    auto& sheet = static_cast<DrawSheetStruct&>(*o);
    if (!SheetFileNameProblem(sheet.file).empty()) continue;
    std::vector<std::string> ports;
    if (!SheetChildPorts(SheetChildPath(drawing.file_name, sheet.file), &ports)) continue;
    std::string added, gone;
    for (DrawSheetPinStruct& pin : sheet.pins) {
      const bool now_gone = std::find(ports.begin(), ports.end(), pin.name) == ports.end();
      if (now_gone && !pin.port_gone) gone += (gone.empty() ? "" : ", ") + pin.name;
      if (now_gone != pin.port_gone) changed_any = true;
      pin.port_gone = now_gone;
    }
    // A new port gets a pin below the lowest pin of the box's left edge.
    const int left = std::min(sheet.x1, sheet.x2), top = std::min(sheet.y1, sheet.y2);
    for (const std::string& port : ports) {
      const bool has = std::any_of(sheet.pins.begin(), sheet.pins.end(),
                                   [&](const DrawSheetPinStruct& p) { return p.name == port; });
      if (has) continue;
      int y = top;
      for (const DrawSheetPinStruct& p : sheet.pins)
        if (p.x == left) y = std::max<int>(y, p.y);
      y += kSheetPinPitch;
      const int bottom = std::max(sheet.y1, sheet.y2);
      if (y >= bottom) {
        // The box grows to hold the pin.
        if (sheet.y1 > sheet.y2)
          sheet.y1 = Coordinate(y + kSheetPinPitch);
        else
          sheet.y2 = Coordinate(y + kSheetPinPitch);
      }
      sheet.pins.push_back(DrawSheetPinStruct{port, static_cast<int16_t>(left), Coordinate(y), false});
      added += (added.empty() ? "" : ", ") + port;
      added_any = true;
    }
    if (added.empty() && gone.empty()) continue;
    std::string message = "Sheet " + sheet.instance + ":";
    if (!added.empty()) message += " pin " + added + " added";
    if (!gone.empty()) message += std::string(added.empty() ? "" : ";") + " port " + gone + " gone, its pin flagged";
    messages.push_back(message);
  }
  if (added_any) drawing.modified = 1;
  if (added_any || changed_any) ScreenReachChanged();
  return messages;
}

std::string SheetInstancePath(const DrawingWindowStruct& drawing) {
  const auto found = Views().find(&drawing);
  return found == Views().end() ? "" : found->second.path;
}

std::string SheetWindowTitle(const DrawingWindowStruct& drawing) {
  const std::string path = SheetInstancePath(drawing);
  return path.empty() ? drawing.file_name : path + " " + drawing.file_name;
}

void SheetViewForget(const DrawingWindowStruct* drawing) {
  Views().erase(drawing);
  for (auto& [child, view] : Views())
    if (view.parent == drawing) view.parent = nullptr;
}

CommandResult DrawSheetCommand() {
  DrawingWindowStruct* const drawing = Editor().current;
  BoxCornersStruct box;
  if (!PickBoxCorners(&box) || Editor().current != drawing) return {};
  std::string file, instance;
  if (!EditorAskString(kSheetFileQuestion, "", static_cast<int>(kSheetFileMax), &file) || file.empty()) return {};
  if (const std::string problem = SheetFileNameProblem(file); !problem.empty()) {
    EditorInform(problem);
    return {};
  }
  const std::string path = SheetChildPath(drawing->file_name, file);
  if (NamesSameFile(path, drawing->file_name)) {
    EditorInform("A sheet cannot hold its own drawing");
    return {};
  }
  std::vector<std::string> ports;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (!CreateEmptyDrawing(path)) {
      EditorInform("Failed to create \"" + file + "\"");
      return {};
    }
  } else if (!SheetChildPorts(path, &ports)) {
    EditorInform("\"" + file + "\" is not a drawing file");
    return {};
  }
  if (!EditorAskString(kSheetInstanceQuestion, "", static_cast<int>(kSheetInstanceMax), &instance)) return {};
  if (const std::string problem = SheetNamesProblem(instance, file); !problem.empty()) {
    EditorInform(problem);
    return {};
  }
  for (const DrawGenericStruct* o = drawing->objects; o; o = o->next)
    if (o->kind == kKindSheet && static_cast<const DrawSheetStruct*>(o)->instance == instance) {
      EditorInform("Instance name \"" + instance + "\" is used by another sheet");
      return {};
    }
  auto* sheet = new DrawSheetStruct;
  sheet->x1 = Coordinate(box.x1), sheet->y1 = Coordinate(box.y1);
  sheet->x2 = Coordinate(box.x2), sheet->y2 = Coordinate(box.y2);
  sheet->instance = instance;
  sheet->file = file;
  int y = box.y1;
  for (const std::string& port : ports) {
    y += kSheetPinPitch;
    if (y >= sheet->y2) sheet->y2 = Coordinate(y + kSheetPinPitch);
    sheet->pins.push_back(DrawSheetPinStruct{port, sheet->x1, Coordinate(y), false});
  }
  DrawStructOnScreen(drawing->layers, Editor().libraries, *sheet, kScreenCopy, ScreenForeColour());
  CommandResult result;
  result.object = sheet;
  result.drawing = drawing;
  return result;
}

CommandResult DrawPortCommand() {
  CommandResult result;
  result.object = PlaceScopedName(kPortNameQuestion, kNamePort);
  return result;
}

CommandResult DrawGlobalCommand() {
  CommandResult result;
  result.object = PlaceScopedName(kGlobalNameQuestion, kNameGlobal);
  return result;
}

CommandResult EnterSheetCommand() {
  DrawingWindowStruct* const parent = Editor().current;
  EditorStatusShow(kPickSheetMessage);
  int x = 0, y = 0, sx = 0, sy = 0;
  const int event = PickPoint(&x, &y, &sx, &sy);
  EditorStatusRemove();
  if (event != EventSelect || Editor().current != parent) return {};
  const DrawSheetStruct* sheet = SheetAt(x, y);
  if (!sheet) {
    EditorInform(kNoSheetThere);
    return {};
  }
  if (const std::string problem = SheetFileNameProblem(sheet->file); !problem.empty()) {
    EditorInform(problem);
    return {};
  }
  const std::string path = SheetChildPath(parent->file_name, sheet->file);
  std::string parent_path = SheetInstancePath(*parent);
  if (parent_path == "/") parent_path.clear();
  const std::string instance_path = parent_path + "/" + sheet->instance;
  DrawingWindowStruct* child = OpenDrawingOf(path);
  if (!child) child = DrawingWindowOpen(path, false);
  if (!child) return {};
  Views()[child] = SheetViewStruct{parent, instance_path};
  DrawingWindowActivate(child, true);
  DrawingStatusRefresh(*child, false);
  return {};
}

CommandResult LeaveSheetCommand() {
  const auto found = Views().find(Editor().current);
  if (found == Views().end() || !found->second.parent || !IsOpen(found->second.parent)) {
    EditorInform(kNotInSheet);
    return {};
  }
  auto* parent = const_cast<DrawingWindowStruct*>(found->second.parent);
  DrawingWindowActivate(parent, true);
  DrawingStatusRefresh(*parent, false);
  return {};
}

bool AnnotateDesignInEditor(DrawingWindowStruct& drawing, bool all, CommandResult* result) {
  bool has_sheets = false;
  for (const DrawGenericStruct* o = drawing.objects; o && !has_sheets; o = o->next) has_sheets = o->kind == kKindSheet;
  if (!has_sheets) return false;
  const LibraryList& libraries = Editor().libraries;
  DesignStruct design = LoadDesign(
      drawing.file_name, drawing.objects, {},
      [&](std::FILE* file, const std::string& path, DrawGenericStruct** objects, LayerTableStruct* layers) {
        // An open child is taken as it stands in the editor, its parts
        // given identities where they have none.
        if (DrawingWindowStruct* open = OpenDrawingOf(path); open && open != &drawing) {
          if (AssignPartIds(open->objects) > 0) open->modified = 1;
          DrawGenericStruct* copy = nullptr;
          DrawGenericStruct** tail = &copy;
          for (const DrawGenericStruct* o = open->objects; o; o = o->next) {
            *tail = CopyStruct(*o);
            tail = &(*tail)->next;
          }
          *objects = copy;
          *layers = open->layers;
          return DrawingReadResult{};
        }
        DrawingReadResult read = ReadDrawing(file, objects, layers, [](std::string_view) {});
        BindLibItems(*objects, libraries);
        return read;
      });
  for (const DesignProblemStruct& problem : design.problems)
    if (problem.error) {
      EditorInform(problem.message);
      return true;
    }
  const AnnotateResult annotated = AnnotateDesign(design, libraries, all ? AnnotateScope::kAll : AnnotateScope::kNeeded);
  if (!annotated.done) {
    EditorInform(annotated.error);
    return true;
  }
  result->changed = true;
  result->drawing = &drawing;
  drawing.modified = 1;
  DrawingRefresh(drawing);
  return true;
}
