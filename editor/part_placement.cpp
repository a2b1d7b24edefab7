#include "editor/part_placement.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/options.h"
#include "editor/part_search_list.h"
#include "editor/place_text.h"
#include "editor/quick_text.h"
#include "editor/screen_sink.h"
#include "kelp/cursor.h"
#include "kelp/events.h"
#include "kelp/graphics.h"
#include "kelp/hotkeys.h"
#include "kelp/image_save.h"
#include "kelp/menus.h"
#include "kelp/windows.h"
#include "schematic/annotate.h"
#include "schematic/fields.h"
#include "schematic/part_render.h"
#include "schematic/part_search.h"

namespace {

// The transform every part starts with: the library's y turned upward.
constexpr int16_t kStandardTransform[2][2] = {{1, 0}, {0, -1}};

// Coefficients p q r s of each entry, while placing and on a placed item.
struct Coefficients {
  int p, q, r, s;
};
constexpr Coefficients kPlacing[] = {{1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, -1, 0}, {0, -1, 1, 0}, {-1, 0, 0, 1}, {1, 0, 0, -1}};
constexpr Coefficients kPlaced[] = {{1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, -1, 0}, {0, -1, 1, 0}, {1, 0, 0, -1}, {-1, 0, 0, 1}};

const char* const kTransformItems[] = {"PlaceIt", "", "RotateR", "RotateL", "MirrorX", "MirrorY"};

// The "Transform" menu, made on first use and kept.
MenuStruct* TransformMenu() {
  static MenuStruct* menu = EditorPopUpMenu(kTransformTitle, kTransformItems, static_cast<int>(std::size(kTransformItems)));
  return menu;
}

// The layers parts are drawn with: the current drawing's, else the standard ones.
const LayerTableStruct& DrawingLayers() {
  static const LayerTableStruct standard = CreateLayerTable(ZandelLayerColours(ZandelOptions()));
  const DrawingWindowStruct* d = Editor().current;
  return d ? d->layers : standard;
}

void DrawItem(const DrawLibItemStruct& item, int colour) {
  DrawStructOnScreen(DrawingLayers(), Editor().libraries, item, kScreenCopy, colour);
}

// Takes `item` out of the drawing's list, wherever it stands.
void Unlink(DrawingWindowStruct& drawing, DrawLibItemStruct* item) {
  for (DrawGenericStruct** link = &drawing.objects; *link; link = &(*link)->next) {
    if (*link == item) {
      *link = item->next;
      break;
    }
  }
  item->next = nullptr;
}

int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// ---- The preview ----

struct PreviewState {
  bool shown = false;
  const LibraryEntryStruct* entry = nullptr;
  int16_t t[2][2] = {{1, 0}, {0, -1}};
  int unit = 1;
};

PreviewState& Preview() {
  static PreviewState state;
  return state;
}

void DrawPreviewPart() {
  const PreviewState& p = Preview();
  ViewportPush();
  ViewportSet(0, 0, ScreenMaxX, ScreenMaxY);
  int x = 0, y = 0;
  PreviewPoint(&x, &y);
  ScreenSink sink(DrawingLayers(), ScreenStyleFor(kScreenCopy, ScreenForeColour()));
  RenderContext context{sink, DrawingLayers(), Editor().libraries, {}};
  PartPlacement at;
  at.x = x, at.y = y;
  at.t11 = p.t[0][0], at.t12 = p.t[0][1], at.t21 = p.t[1][0], at.t22 = p.t[1][1];
  at.unit = p.unit;
  DrawLibraryEntry(context, *p.entry, at);
  ViewportPop();
}

// ---- The outline cursor ----

struct OutlineState {
  std::vector<OutlineSegment> outline;
  int16_t t[2][2] = {{1, 0}, {0, -1}};
};

OutlineState& Outline() {
  static OutlineState state;
  return state;
}

// The cursor of placement: the part's outline at the snapped point under
// the cursor, in the highlight colour, clipped to the current window.
void DrawOutlineCursor(int x, int y) {
  ViewportPush();
  DrawingViewInstall();
  const int px = SnapToGrid(ScreenToViewX(x)), py = SnapToGrid(ScreenToViewY(y));
  SetColor(ColorLookup(ZandelOptions().HighLightColor, 0));
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::NORM_WIDTH);
  DrawPartOutline(Outline().outline, px, py, Outline().t);
  ViewportPop();
}

// The placement hint of the yes/no questions: the screen half away from the item.
int SideAwayFrom(const DrawLibItemStruct& item) {
  return ViewToScreenX(item.x) > ScreenMaxX / 2 ? PlaceLeftHalf : PlaceRightHalf;
}

// Places one of the item's names from the item's position; false when the
// user cancelled.
bool PlaceName(const std::string& text, const DrawLibItemStruct& item, int16_t* orient, int16_t* nx, int16_t* ny) {
  int orientation = 0, x = item.x, y = item.y;
  if (!PlaceText(text.c_str(), &orientation, 1, &x, &y, SideAwayFrom(item))) return false;
  *orient = static_cast<int16_t>(orientation);
  *nx = Clamp16(x);
  *ny = Clamp16(y);
  return true;
}

// The unit of a multi-unit chip: asked until the answer is 1..count; an
// empty answer gives 0 (cancel).
int AskUnit(int count, int offered) {
  char prompt[96];
  std::snprintf(prompt, sizeof prompt, kUnitPromptFormat, count, count);
  for (;;) {
    std::string answer;
    if (!EditorAskString(prompt, std::to_string(offered), 10, &answer)) return 0;
    const char* text = answer.c_str();
    char* end = nullptr;
    errno = 0;
    const long unit = std::strtol(text, &end, 10);
    if (end != text && errno == 0 && unit >= 1 && unit <= count) return static_cast<int>(unit);
  }
}

// The last part name typed, offered again by the next placement.
std::string& LastPartName() {
  static std::string name;
  return name;
}

// The part a repeated placement hangs on the pointer: the one placed last,
// by its library and name (looked up again: the libraries are the same
// unless a command changed them in between) and its transform.
struct RepeatedPart {
  std::string library, name;
  int16_t transform[2][2];
};
std::optional<RepeatedPart>& PartToRepeat() {
  static std::optional<RepeatedPart> part;
  return part;
}

}  // namespace

void TransformApply(int16_t t[2][2], int entry, bool placed) {
  if (entry < 0 || entry >= static_cast<int>(std::size(kPlacing))) return;
  const Coefficients& c = placed ? kPlaced[entry] : kPlacing[entry];
  const int t11 = t[0][0], t12 = t[0][1], t21 = t[1][0], t22 = t[1][1];
  t[0][0] = static_cast<int16_t>(t11 * c.p + t12 * c.r);
  t[0][1] = static_cast<int16_t>(t11 * c.q + t12 * c.s);
  t[1][0] = static_cast<int16_t>(t21 * c.p + t22 * c.r);
  t[1][1] = static_cast<int16_t>(t21 * c.q + t22 * c.s);
}

std::string ReferenceName(const std::string& answer, int unit, bool with_unit) {
  std::string suffix;
  if (with_unit) suffix = " (" + std::to_string(unit) + ")";
  const size_t room = kReferenceNameMax - std::min<size_t>(suffix.size(), kReferenceNameMax);
  return answer.substr(0, room) + suffix;
}

void PreviewPoint(int* x, int* y) {
  *x = ScreenToViewX(ScreenMaxX * 3 / 4);
  *y = ScreenToViewY(ScreenMaxY / 2);
}

void PreviewDraw(const LibraryEntryStruct& entry, const int16_t t[2][2], int unit) {
  PreviewState& p = Preview();
  if (p.shown) PreviewErase();
  p.entry = &entry;
  std::copy(&t[0][0], &t[0][0] + 4, &p.t[0][0]);
  p.unit = unit;
  // The whole screen goes back when the preview is erased: the part may
  // stand over any window, and names may reach beyond its box.
  ImageSave(0, 0, ScreenMaxX, ScreenMaxY);
  p.shown = true;
  DrawPreviewPart();
}

void PreviewErase() {
  PreviewState& p = Preview();
  if (!p.shown) return;
  ImageRestore();
  p.shown = false;
}

void PreviewKeep() {
  PreviewState& p = Preview();
  if (!p.shown) return;
  PreviewErase();
  DrawPreviewPart();
}

bool PreviewShown() { return Preview().shown; }

std::vector<OutlineSegment> PartOutline(const LibraryEntryStruct& entry) {
  std::vector<OutlineSegment> out;
  auto add = [&out](int u1, int v1, int u2, int v2) {
    out.push_back({Clamp16(u1), Clamp16(v1), Clamp16(u2), Clamp16(v2)});
  };
  if (entry.draw_list.empty()) {
    const AutoBoxStruct box = AutoBoxSize(entry, DrawingSink::kAutoBoxMinWidth);
    const int w = box.width / 2, h = box.height / 2;
    add(-w, -h, -w, h), add(-w, h, w, h), add(w, h, w, -h), add(w, -h, -w, -h);
    for (const AutoBoxPin& pin : AutoBoxPins(entry, box)) add(pin.body_u, pin.body_v, pin.outer_u, pin.outer_v);
    return out;
  }
  for (const LibraryDrawStruct& d : entry.draw_list) {
    switch (d.kind) {
      case kDrawRect:
        add(d.x1, d.y1, d.x1, d.y2), add(d.x1, d.y2, d.x2, d.y2), add(d.x2, d.y2, d.x2, d.y1),
            add(d.x2, d.y1, d.x1, d.y1);
        break;
      case kDrawPin: add(d.x1, d.y1, d.x2, d.y2); break;
      case kDrawPolygon:
        for (size_t i = 1; i < d.points.size(); ++i)
          add(d.points[i - 1].x, d.points[i - 1].y, d.points[i].x, d.points[i].y);
        break;
      default: break;  // arcs, circles and texts are left out
    }
  }
  return out;
}

void DrawPartOutline(const std::vector<OutlineSegment>& outline, int x, int y, const int16_t t[2][2]) {
  const int t11 = t[0][0], t12 = t[0][1], t21 = t[1][0], t22 = t[1][1];
  for (const OutlineSegment& s : outline) {
    ViewMoveTo(x + t11 * s.u1 + t12 * s.v1, y + t21 * s.u1 + t22 * s.v1);
    ViewLineTo(x + t11 * s.u2 + t12 * s.v2, y + t21 * s.u2 + t22 * s.v2);
  }
}

CursorShape PlacementCursor(const LibraryEntryStruct* entry, const int16_t t[2][2]) {
  OutlineState& o = Outline();
  o.outline = entry ? PartOutline(*entry) : std::vector<OutlineSegment>();
  std::copy(&t[0][0], &t[0][0] + 4, &o.t[0][0]);
  CursorShape shape;
  shape.Kind = CursorUserDrawn;
  shape.DrawProc = DrawOutlineCursor;
  return shape;
}

CursorShape StoredBoxCursor(const DrawLibItemStruct& item) {
  OutlineState& o = Outline();
  o.outline.clear();
  // The box in drawing units around the item's position; it turns with
  // nothing, so the identity goes with it.
  const int x1 = item.bbox_x1 - item.x, x2 = item.bbox_x2 - item.x;
  const int y1 = item.bbox_y1 - item.y, y2 = item.bbox_y2 - item.y;
  const int corners[5][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
  for (int i = 0; i + 1 < 5; ++i)
    o.outline.push_back({Clamp16(corners[i][0]), Clamp16(corners[i][1]), Clamp16(corners[i + 1][0]),
                         Clamp16(corners[i + 1][1])});
  const int16_t identity[2][2] = {{1, 0}, {0, 1}};
  std::copy(&identity[0][0], &identity[0][0] + 4, &o.t[0][0]);
  CursorShape shape;
  shape.Kind = CursorUserDrawn;
  shape.DrawProc = DrawOutlineCursor;
  return shape;
}

int PlacingKeyEntry(int key) {
  switch (key) {
    case kPlaceKeyRotateR: return kTransformRotateR;
    case kPlaceKeyRotateL: return kTransformRotateL;
    case kPlaceKeyMirrorX: return kTransformMirrorX;
    case kPlaceKeyMirrorY: return kTransformMirrorY;
    default: return -1;
  }
}

namespace {

constexpr int kPlacingKeys[] = {kPlaceKeyRotateR, kPlaceKeyRotateL, kPlaceKeyMirrorX, kPlaceKeyMirrorY};

// How the wait tells the user what it does.
enum class PlaceWait { kPlain, kTurning, kRepeat };

int PlacePosition(DrawLibItemStruct* item, PlaceWait wait) {
  const bool turning = wait != PlaceWait::kPlain;
  EditorStateStruct& e = Editor();
  if (!item || e.current_window < 0) return 0;
  const DrawingWindowStruct* const placing_in = e.current;
  const LibraryEntryStruct* entry = FindItemPart(e.libraries, *item);
  DrawingViewInstall();
  int start_x = item->x, start_y = item->y;
  if (item->x == kNotPlaced) {
    const WindowRect r = WindowGetRect(e.current_window);
    start_x = SnapToGrid(ScreenToViewX((r.X1 + r.X2) / 2));
    start_y = SnapToGrid(ScreenToViewY((r.Y1 + r.Y2) / 2));
  }
  CursorPush();
  const CursorShape shape = entry || item->x == kNotPlaced ? PlacementCursor(entry, item->transform)
                                                           : StoredBoxCursor(*item);
  CursorSetShape(&shape);
  CursorX = std::clamp(ViewToScreenX(start_x), 0, static_cast<int>(ScreenMaxX));
  CursorY = std::clamp(ViewToScreenY(start_y), 0, static_cast<int>(ScreenMaxY));
  char message[160];
  const char* format = wait == PlaceWait::kRepeat ? kPlaceRepeatFormat
                       : turning                  ? kPlaceAtPointerFormat
                                                  : kPlacePartFormat;
  std::snprintf(message, sizeof message, format, item->chip_name.c_str());
  EditorStatusShow(message);
  CenterCursorInWindow();
  EventSetIdleHandler(AutoPanHook);
  // The turning keys are this wait's own, before any binding of theirs; a
  // command nested here (a bound key) may place a part of its own, whose
  // outline takes the cursor's: ours is put back after every key.
  const HotKeyWaitKeys own_keys(turning ? kPlacingKeys : nullptr, static_cast<int>(std::size(kPlacingKeys)));
  int16_t t[2][2];
  std::copy(&item->transform[0][0], &item->transform[0][0] + 4, &t[0][0]);
  // The next copy hangs with nothing of its own begun: a bound key may
  // leave it for its own command, as an abort would.
  const ToolSwitchWait switchable(wait == PlaceWait::kRepeat);
  int event = EventNone, a = 0, b = 0;
  do {
    event = EventGet(&a, &b);
    if (ToolSwitchPending()) {
      event = EventAbort;
      break;
    }
    if (turning && event == EventKey) {
      const int entry_of_key = PlacingKeyEntry(a);
      if (entry_of_key >= 0) TransformApply(t, entry_of_key, false);
      const CursorShape turned = PlacementCursor(entry, t);
      CursorSetShape(&turned);
    }
  } while (event != EventSelect && event != EventAbort && event != EventThird);
  const int pick_x = CursorX, pick_y = CursorY;
  EventSetIdleHandler(nullptr);
  EditorStatusRemove();
  CursorPop();
  // Given up when a Window command made another drawing current meanwhile,
  // as a pick is: the point was chosen through the other window's view.
  if (e.current != placing_in) return 0;
  DrawingViewInstall();
  if (event != EventSelect) return 0;

  const int x = SnapToGrid(ScreenToViewX(pick_x)), y = SnapToGrid(ScreenToViewY(pick_y));
  if (item->x != kNotPlaced) {
    // The names go with the part.
    const int dx = x - item->x, dy = y - item->y;
    item->chip_name_x = Clamp16(item->chip_name_x + dx), item->chip_name_y = Clamp16(item->chip_name_y + dy);
    item->part_name_x = Clamp16(item->part_name_x + dx), item->part_name_y = Clamp16(item->part_name_y + dy);
    for (LibItemFieldStruct& f : item->fields) f.x = Clamp16(f.x + dx), f.y = Clamp16(f.y + dy);
  }
  if (entry) {
    item->bbox_x1 = Clamp16(x + entry->bbox_x1), item->bbox_x2 = Clamp16(x + entry->bbox_x2);
    item->bbox_y1 = Clamp16(y + entry->bbox_y1), item->bbox_y2 = Clamp16(y + entry->bbox_y2);
  } else if (item->x != kNotPlaced) {
    const int dx = x - item->x, dy = y - item->y;
    item->bbox_x1 = Clamp16(item->bbox_x1 + dx), item->bbox_x2 = Clamp16(item->bbox_x2 + dx);
    item->bbox_y1 = Clamp16(item->bbox_y1 + dy), item->bbox_y2 = Clamp16(item->bbox_y2 + dy);
  }
  item->x = Clamp16(x);
  item->y = Clamp16(y);
  std::copy(&t[0][0], &t[0][0] + 4, &item->transform[0][0]);
  return 1;
}

}  // namespace

int LibItemPlacePosition(DrawLibItemStruct* item) { return PlacePosition(item, PlaceWait::kPlain); }

int LibItemPlaceTurning(DrawLibItemStruct* item) { return PlacePosition(item, PlaceWait::kTurning); }

bool LibItemTransform(DrawLibItemStruct* item, int where) {
  if (!item) return false;
  MenuStruct* menu = TransformMenu();
  bool changed = false;
  while (MenuRun(menu, where) == 1 && menu->Chosen != kTransformPlaceIt) {
    if (menu->Chosen < kTransformRotateR) continue;
    DrawItem(*item, ScreenBackColour());
    TransformApply(item->transform, menu->Chosen, true);
    DrawItem(*item, ScreenForeColour());
    changed = true;
  }
  return changed;
}

// How far below the part name (or the part) a new value stands, drawing units.
constexpr int kValueBelowName = 48;

CommandResult DrawLibItemCommand() {
  EditorStateStruct& e = Editor();
  const bool quick = ZandelOptions().QuickPlace != 0;
  const bool at_pointer = ZandelOptions().PlaceAtPointer != 0;
  // A run asked for by the last placement places its part again; any
  // other run forgets it.
  std::optional<RepeatedPart> repeat;
  if (MenuCommandRepeating()) repeat.swap(PartToRepeat());
  PartToRepeat().reset();

  std::string answer;
  const LibraryStruct* library = nullptr;
  const LibraryEntryStruct* entry = nullptr;
  int unit = 1;
  int16_t t[2][2] = {{kStandardTransform[0][0], kStandardTransform[0][1]},
                     {kStandardTransform[1][0], kStandardTransform[1][1]}};
  if (repeat) {
    answer = repeat->name;
    library = FindLibrary(e.libraries, repeat->library);
    entry = library ? FindPartIn(*library, answer) : nullptr;
    if (!entry) return {};
    if (entry->unit_count > 1 && quick && e.current)
      unit = NextFreeUnit(e.current->objects, entry->prefix, answer, entry->unit_count);
    std::copy(&repeat->transform[0][0], &repeat->transform[0][0] + 4, &t[0][0]);
  } else {
    if (!EditorAskString(kPartNamePrompt, LastPartName(), kLibraryPartNameMax, &answer)) return {};
    LastPartName() = answer;
    for (char& c : answer) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool pattern = IsPartPattern(answer);
    // The part is placed from the library it is found in, and stays bound to it.
    library = pattern ? nullptr : FindPartLibrary(e.libraries, answer);
    entry = library ? FindPartIn(*library, answer) : nullptr;
    if (!entry) {
      // A pattern, or a name no library has: the parts that match, to choose
      // from; the chosen row's part is placed, from the row's library.
      PartMatchStruct chosen{};
      const PartSearchResult found = ChoosePartBySearch(answer, &chosen);
      if (found == PartSearchResult::kCancelled) return {};
      if (found == PartSearchResult::kNoMatch) {
        EditorInform(pattern ? NoPartMatchesMessage(answer) : MissingPartMessage(answer));
        return {};
      }
      entry = chosen.entry;
      library = chosen.library;
      LastPartName() = entry->name;
      answer = entry->name;
    }

    if (entry->unit_count > 1) {
      // Quick placement offers the unit that fills the drawing's chips of
      // this part, as annotation would fill them.
      const int offered =
          quick && e.current ? NextFreeUnit(e.current->objects, entry->prefix, answer, entry->unit_count) : 1;
      unit = AskUnit(entry->unit_count, offered);
      if (unit == 0) return {};
    }

    MenuStruct* menu = TransformMenu();
    while (!at_pointer) {
      PreviewDraw(*entry, t, unit);
      // The menu stands on the left half, clear of the preview on the right.
      const int run = MenuRun(menu, PlaceLeftHalf);
      PreviewErase();
      if (run != 1) return {};
      if (menu->Chosen == kTransformPlaceIt) break;
      TransformApply(t, menu->Chosen, false);
    }
  }

  auto* item = new DrawLibItemStruct;
  item->unit = static_cast<int16_t>(unit);
  item->chip_name = answer;
  item->library = library->name;
  item->chip_name_orient = item->part_name_orient = -1;
  std::copy(&t[0][0], &t[0][0] + 4, &item->transform[0][0]);
  item->x = item->y = kNotPlaced;
  const PlaceWait wait = repeat ? PlaceWait::kRepeat : at_pointer ? PlaceWait::kTurning : PlaceWait::kPlain;
  if (!PlacePosition(item, wait)) {
    FreeStruct(item);
    return {};
  }
  // The names start at the part, also those left unshown: a drawing file
  // cannot say that an existing name is hidden, so a name read back from it
  // shows at the part instead of at the sheet's corner.
  item->chip_name_x = item->part_name_x = item->x;
  item->chip_name_y = item->part_name_y = item->y;

  // While its names are placed the item belongs to the drawing, so that a
  // redraw shows it.  Nothing that could close the drawing or take the item
  // runs inside this command's waits; a Window command may make another
  // drawing current, so the item stays with this one.
  DrawingWindowStruct* drawing = e.current;
  DrawItem(*item, ScreenForeColour());
  item->next = drawing->objects;
  drawing->objects = item;
  auto cancel = [&]() {
    Unlink(*drawing, item);
    DrawItem(*item, ScreenBackColour());
    FreeStruct(item);
    return CommandResult{};
  };

  // Quick placement: the part name numbered, nothing asked of the names.
  // A prefix that starts with "#" marks a symbol whose name nobody reads
  // (a power flag): like a supply, it gets none.
  if (quick && !entry->prefix.empty() && entry->prefix[0] != '#') {
    const bool multi = entry->unit_count > 1;
    const std::string base = NextPartBase(drawing->objects, entry->prefix, item->chip_name, unit, multi);
    if (!base.empty()) {
      item->part_name = ReferenceName(base, unit, ZandelOptions().SubName && multi);
      item->part_name_orient = 0;
    }
  }
  if (!quick && entry->show_name && EditorAskYesNoAt(kShowChipNameQuestion, SideAwayFrom(*item))) {
    if (!PlaceName(item->chip_name, *item, &item->chip_name_orient, &item->chip_name_x, &item->chip_name_y))
      return cancel();
  }
  if (!quick && !entry->prefix.empty() && EditorAskYesNoAt(kShowPartNameQuestion, SideAwayFrom(*item))) {
    std::string reference;
    if (EditorAskString(kReferencePrompt, entry->prefix, kReferenceNameMax, &reference)) {
      item->part_name = ReferenceName(reference, unit, ZandelOptions().SubName && entry->unit_count > 1);
      if (!PlaceName(item->part_name, *item, &item->part_name_orient, &item->part_name_x, &item->part_name_y))
        return cancel();
    }
  }

  CopyDefaultFields(*item, *entry);
  // "AskValue": a part whose library gives no Value is asked for one too,
  // offered the library's "#VALUE" text; an empty answer with nothing
  // offered adds no field.  A symbol without a part name (a ground, a
  // supply) is not asked unless its library offers a value: it has none to
  // give, and the question would cost an Enter at every ground placed.
  const bool has_value = FindField(*item, kFieldValue) != nullptr;
  const bool ask_value =
      ZandelOptions().AskValue && (!entry->prefix.empty() || !entry->offered_value.empty());
  std::string value;
  if (has_value || ask_value) {
    const std::string offered = has_value ? FieldValue(*item, kFieldValue) : entry->offered_value;
    EditorAskStringAt(kValuePrompt, offered, static_cast<int>(kFieldValueMax), &value, SideAwayFrom(*item));
    if (!value.empty() && value.find_first_not_of(' ') == std::string::npos) return cancel();
    if (value.empty()) value = offered;
  }
  if (has_value || !value.empty()) {
    LibItemFieldStruct& field = SetField(*item, kFieldValue, value);
    field.shown = !field.value.empty();
    // Under the part name when it is shown, else under the part.
    if (item->part_name_orient != -1)
      field.x = item->part_name_x, field.y = Clamp16(item->part_name_y + kValueBelowName);
    else
      field.x = item->x, field.y = Clamp16(item->bbox_y2 + kValueBelowName);
  }
  if (quick) {
    // The texts' extents follow the zoom of the view they are placed in.
    DrawingViewInstall();
    QuickPlaceTexts(DrawingLayers(), e.libraries, *entry, *item);
  }

  DrawItem(*item, ScreenForeColour());
  Unlink(*drawing, item);
  CommandResult placed{item};
  placed.drawing = drawing;
  // PlaceRepeats: the next copy hangs on the pointer at once.
  if (at_pointer && ZandelOptions().PlaceRepeats) {
    RepeatedPart next{library->name, answer, {}};
    std::copy(&item->transform[0][0], &item->transform[0][0] + 4, &next.transform[0][0]);
    PartToRepeat() = next;
    placed.again = true;
  }
  return placed;
}
