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
#include "editor/undo.h"
#include "kelp/cursor.h"
#include "kelp/events.h"
#include "schematic/design.h"
#include "schematic/design_annotate.h"
#include "schematic/drawing_file.h"
#include "schematic/file_stamp.h"
#include "schematic/part_binding.h"
#include "schematic/same_file.h"
#include "schematic/sheet_lines.h"

namespace {

// A drawing viewed as an instance of a sheet: the drawing it was entered
// from and the instance's path.
struct SheetViewStruct {
  const DrawingWindowStruct* parent = nullptr;
  std::string path;
  // By identity: the child's own part names, and the names the view put in
  // their place (the instance's references, else the own names).  A shown
  // name that differs from the one put there was edited by the user.
  std::unordered_map<uint32_t, std::string> own;
  std::unordered_map<uint32_t, std::string> shown;
  // The child's objects, with their own names, when a command began with
  // the child unchanged; null otherwise.
  struct ListFree {
    void operator()(DrawGenericStruct* list) const { FreeStructList(list); }
  };
  std::unique_ptr<DrawGenericStruct, ListFree> unchanged;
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

// The parts of a drawing that have an identity.
template <typename F>
void ForEachIdentifiedPart(DrawGenericStruct* objects, F&& f) {
  for (DrawGenericStruct* o = objects; o; o = o->next)
    if (o->kind == kKindLibItem && static_cast<DrawLibItemStruct*>(o)->id != 0) f(static_cast<DrawLibItemStruct&>(*o));
}

std::string LastStep(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The sheet a view was entered through: in its parent, by the last step of
// its path; null when the parent is closed or the sheet gone.
DrawSheetStruct* ViewSheet(const SheetViewStruct& view) {
  if (!view.parent || !IsOpen(view.parent)) return nullptr;
  const std::string instance = LastStep(view.path);
  for (DrawGenericStruct* o = view.parent->objects; o; o = o->next)
    if (o->kind == kKindSheet && static_cast<DrawSheetStruct*>(o)->instance == instance)
      return static_cast<DrawSheetStruct*>(o);
  return nullptr;
}

// Calls f(sheet, path below it) for each sheet from the view's own up to
// the outermost drawing entered, as far as the chain of open parents goes.
template <typename F>
void ForEachSheetAbove(const DrawingWindowStruct* child, F&& f) {
  std::string below;
  // A chain is never longer than the views there are; the bound keeps a
  // loop of views (a drawing re-entered below itself) from running on.
  for (size_t steps = 0; steps <= Views().size(); ++steps) {
    const auto found = Views().find(child);
    if (found == Views().end()) return;
    DrawSheetStruct* sheet = ViewSheet(found->second);
    if (!sheet) return;
    f(*sheet, below);
    below = below.empty() ? sheet->instance : sheet->instance + "/" + below;
    child = found->second.parent;
  }
}

// The references the instance a drawing is viewed as gives its parts, the
// sheet nearest the top winning, as the design's own rule has it.
std::unordered_map<uint32_t, std::string> ViewReferences(const DrawingWindowStruct* child) {
  std::unordered_map<uint32_t, std::string> references;
  ForEachSheetAbove(child, [&](DrawSheetStruct& sheet, const std::string& below) {
    for (const DrawSheetRefStruct& ref : sheet.references)
      if (ref.path == below) references[ref.id] = ref.reference;
  });
  return references;
}

// The reference of part `id` in the instance a drawing is viewed as
// becomes `name`: in the r line that gives it now (the one nearest the
// top), else in a new line of the view's own sheet; an empty name removes
// the lines, and the part shows its own name again.  The drawings whose
// sheets changed are marked modified.
void SetViewReference(const DrawingWindowStruct* child, uint32_t id, const std::string& name) {
  DrawSheetStruct* nearest = nullptr;
  DrawSheetRefStruct* giving = nullptr;
  std::vector<std::pair<DrawSheetStruct*, std::string>> chain;
  ForEachSheetAbove(child, [&](DrawSheetStruct& sheet, const std::string& below) {
    if (!nearest) nearest = &sheet;
    chain.emplace_back(&sheet, below);
    for (DrawSheetRefStruct& ref : sheet.references)
      if (ref.path == below && ref.id == id) giving = &ref;
  });
  if (!nearest) return;
  auto mark = [](const DrawSheetStruct* sheet) {
    for (DrawingWindowStruct* d = Editor().drawings; d; d = d->next)
      for (const DrawGenericStruct* o = d->objects; o; o = o->next)
        if (o == sheet) d->modified = 1;
  };
  if (name.empty()) {
    for (auto& [sheet, below] : chain) {
      auto& refs = sheet->references;
      const auto gone = std::remove_if(refs.begin(), refs.end(), [&, &below = below](const DrawSheetRefStruct& r) {
        return r.path == below && r.id == id;
      });
      if (gone != refs.end()) mark(sheet);
      refs.erase(gone, refs.end());
    }
    return;
  }
  if (giving) {
    giving->reference = name;
    for (auto& [sheet, below] : chain)
      for (const DrawSheetRefStruct& ref : sheet->references)
        if (&ref == giving) mark(sheet);
    return;
  }
  nearest->references.push_back(DrawSheetRefStruct{"", id, name});
  mark(nearest);
}

// Puts the child's own names back in its parts.
void ShowOwnNames(DrawingWindowStruct* child, const SheetViewStruct& view) {
  ForEachIdentifiedPart(child->objects, [&](DrawLibItemStruct& item) {
    const auto own = view.own.find(item.id);
    if (own != view.own.end()) item.part_name = own->second;
  });
}

// Puts the names the view shows back in the child's parts.
void ShowViewNames(DrawingWindowStruct* child, const SheetViewStruct& view) {
  ForEachIdentifiedPart(child->objects, [&](DrawLibItemStruct& item) {
    const auto shown = view.shown.find(item.id);
    if (shown != view.shown.end()) item.part_name = shown->second;
  });
}

// Brings a viewed child and the sheets above it in step: a name the user
// edited in the child becomes the instance's reference; a reference
// changed above (undone, numbered) is shown; a part new to the view keeps
// its own name as such.  True when a shown name changed.
bool ViewFollow(DrawingWindowStruct* child, SheetViewStruct& view) {
  bool changed = false;
  bool unnamed = false;
  for (DrawGenericStruct* o = child->objects; o && !unnamed; o = o->next)
    unnamed = o->kind == kKindLibItem && static_cast<DrawLibItemStruct*>(o)->id == 0;
  // Each part needs an identity for the instance to keep a reference of
  // its own; the identities are kept in the child's file.
  if (unnamed && AssignPartIds(child->objects) > 0) child->modified = 1;
  const std::unordered_map<uint32_t, std::string> references = ViewReferences(child);
  ForEachIdentifiedPart(child->objects, [&](DrawLibItemStruct& item) {
    if (!view.own.contains(item.id)) {
      view.own[item.id] = item.part_name;
      view.shown[item.id] = item.part_name;
    } else if (item.part_name != view.shown[item.id]) {
      SetViewReference(child, item.id, item.part_name);
      view.shown[item.id] = item.part_name;
      return;
    }
    const auto ref = references.find(item.id);
    const std::string& wanted = ref != references.end() ? ref->second : view.own[item.id];
    if (item.part_name != wanted) {
      item.part_name = wanted;
      view.shown[item.id] = wanted;
      changed = true;
    }
  });
  return changed;
}

bool SameLists(const DrawGenericStruct* a, const DrawGenericStruct* b) {
  for (; a && b; a = a->next, b = b->next)
    if (!SameStruct(*a, *b)) return false;
  return !a && !b;
}

DrawGenericStruct* CopyList(const DrawGenericStruct* objects) {
  DrawGenericStruct* copy = nullptr;
  DrawGenericStruct** tail = &copy;
  for (const DrawGenericStruct* o = objects; o; o = o->next) {
    *tail = CopyStruct(*o);
    tail = &(*tail)->next;
  }
  return copy;
}

// `child` is viewed from now on as the instance at `path` of `parent`'s
// sheet: its parts show that instance's references.
void StartView(DrawingWindowStruct* child, const DrawingWindowStruct* parent, const std::string& path,
               bool was_open) {
  std::string before_path;
  if (const auto old = Views().find(child); old != Views().end()) {
    before_path = old->second.path;
    ShowOwnNames(child, old->second);
  }
  std::vector<std::string> names_before;
  ForEachIdentifiedPart(child->objects, [&](DrawLibItemStruct& item) { names_before.push_back(item.part_name); });
  SheetViewStruct& view = Views()[child];
  view = SheetViewStruct{parent, path, {}, {}, {}};
  ViewFollow(child, view);
  std::vector<std::string> names_after;
  ForEachIdentifiedPart(child->objects, [&](DrawLibItemStruct& item) { names_after.push_back(item.part_name); });
  // Taking back the names the view put in place would hand the previous
  // instance's references, or the own names, to this one: an open child
  // whose names changed starts its history here.
  if (was_open && (before_path != path || names_before != names_after)) UndoForget(child);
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
  // A child on disk is read again only when it changed: every redraw of a
  // drawing asks for the ports of each of its sheets, and a design uses
  // one child for many sheets.
  struct KnownPorts {
    FileStampStruct stamp;
    std::vector<std::string> ports;
  };
  static std::unordered_map<std::string, KnownPorts> known;
  const FileStampStruct stamp = FileStampOf(path);
  if (const auto found = known.find(path);
      found != known.end() && stamp.exists && SameFileVersion(found->second.stamp, stamp)) {
    *ports = found->second.ports;
    return true;
  }
  DrawGenericStruct* objects = nullptr;
  if (!ReadChild(path, &objects)) {
    known.erase(path);
    return false;
  }
  *ports = PortNames(objects);
  FreeStructList(objects);
  if (stamp.exists) known[path] = KnownPorts{stamp, *ports};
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
  // A child whose parent is closed is seen as itself again: its own names,
  // and a history that starts there.  So are the drawings entered from it.
  std::vector<const DrawingWindowStruct*> ended{drawing};
  while (!ended.empty()) {
    const DrawingWindowStruct* gone = ended.back();
    ended.pop_back();
    for (auto it = Views().begin(); it != Views().end();) {
      if (it->second.parent != gone || !IsOpen(it->first)) {
        ++it;
        continue;
      }
      auto* child = const_cast<DrawingWindowStruct*>(it->first);
      ShowOwnNames(child, it->second);
      UndoForget(child);
      ended.push_back(child);
      it = Views().erase(it);
      if (child->window >= 0) DrawingRefresh(*child);
    }
  }
}

void SheetViewsCommandBegin() {
  for (auto& [child, view] : Views()) {
    view.unchanged.reset();
    if (child->modified || !IsOpen(child)) continue;
    auto* open = const_cast<DrawingWindowStruct*>(child);
    ShowOwnNames(open, view);
    view.unchanged.reset(CopyList(open->objects));
    ShowViewNames(open, view);
  }
}

void SheetViewsCommandEnd() {
  for (auto& [key, view] : Views()) {
    if (!IsOpen(key)) continue;
    auto* child = const_cast<DrawingWindowStruct*>(key);
    if (ViewFollow(child, view) && child->window >= 0 && child != Editor().current) DrawingRefresh(*child);
  }
}

void SheetViewsCommandSettled() {
  for (auto& [key, view] : Views()) {
    if (!IsOpen(key) || !view.unchanged) continue;
    auto* child = const_cast<DrawingWindowStruct*>(key);
    // A reference edited in the child went to the sheets above: when that
    // was all the command changed there, the child is as its file is.
    if (child->modified) {
      ShowOwnNames(child, view);
      if (SameLists(view.unchanged.get(), child->objects)) child->modified = 0;
      ShowViewNames(child, view);
    }
    view.unchanged.reset();
  }
}

SheetOwnNamesScope::SheetOwnNamesScope(DrawingWindowStruct& drawing) : drawing_(drawing) {
  const auto found = Views().find(&drawing);
  if (found != Views().end()) ShowOwnNames(&drawing, found->second);
}

SheetOwnNamesScope::~SheetOwnNamesScope() {
  const auto found = Views().find(&drawing_);
  if (found != Views().end()) ShowViewNames(&drawing_, found->second);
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
  const bool was_open = child != nullptr;
  if (!child) child = DrawingWindowOpen(path, false);
  if (!child) return {};
  StartView(child, parent, instance_path, was_open);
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

bool LoadDesignInEditor(DrawingWindowStruct& drawing, DesignStruct* design) {
  bool has_sheets = false;
  for (const DrawGenericStruct* o = drawing.objects; o && !has_sheets; o = o->next) has_sheets = o->kind == kKindSheet;
  if (!has_sheets) return false;
  const LibraryList& libraries = Editor().libraries;
  *design = LoadDesign(
      drawing.file_name, drawing.objects, {},
      [&](std::FILE* file, const std::string& path, DrawGenericStruct** objects, LayerTableStruct* layers) {
        // An open child is taken as it stands in the editor, its parts
        // given identities where they have none.
        if (DrawingWindowStruct* open = OpenDrawingOf(path); open && open != &drawing) {
          // A child viewed as an instance is taken with its own names.
          SheetOwnNamesScope own_names(*open);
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
  return true;
}

bool AnnotateDesignInEditor(DrawingWindowStruct& drawing, bool all, CommandResult* result) {
  DesignStruct design;
  if (!LoadDesignInEditor(drawing, &design)) return false;
  const LibraryList& libraries = Editor().libraries;
  for (const DesignProblemStruct& problem : design.problems)
    if (problem.error) {
      EditorInform(problem.message);
      return true;
    }
  const AnnotateResult annotated = AnnotateDesign(design, libraries, all ? AnnotateScope::kAll : AnnotateScope::kNeeded);
  if (!annotated.done) {
    // The numbering's advice names zannet's option; here the same is the
    // answer to the editor's own question.
    std::string error = annotated.error;
    const std::string option = "with --annotate-all";
    if (const size_t at = error.find(option); at != std::string::npos)
      error.replace(at, option.size(), "by answering yes to \"Renumber all parts?\"");
    EditorInform(error);
    return true;
  }
  result->changed = true;
  result->drawing = &drawing;
  drawing.modified = 1;
  DrawingRefresh(drawing);
  return true;
}
