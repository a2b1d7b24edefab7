#include "editor/edit_part.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/menus.h"
#include "editor/options.h"
#include "editor/part_placement.h"
#include "editor/pick.h"
#include "editor/pick_body.h"
#include "editor/screen_sink.h"
#include "kelp/graphics.h"
#include "kelp/menus.h"
#include "kelp/queries.h"
#include "schematic/fields.h"
#include "schematic/library.h"

namespace {

// How far below the part (or the field above) a field newly shown stands,
// drawing units.
constexpr int kFieldRowBelow = 48;

// The screen point of a double click that EditPart serves instead of
// asking for a pick.
std::optional<std::pair<int, int>>& DoubleClickPoint() {
  static std::optional<std::pair<int, int>> point;
  return point;
}

bool IsStandardField(const std::string& name) {
  for (const char* standard : kEditPartStandardFields)
    if (name == standard) return true;
  return false;
}

int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// The " (n)" a multi-unit part's name carries, as EditLibItem keeps it.
std::string UnitSuffixOf(const DrawLibItemStruct& item) {
  const std::string suffix = " (" + std::to_string(item.unit) + ")";
  const LibraryEntryStruct* entry = FindItemPart(Editor().libraries, item);
  if (entry && entry->unit_count <= 1) return "";
  if (item.part_name.empty()) return entry && ZandelOptions().SubName ? suffix : "";
  return item.part_name.ends_with(suffix) ? suffix : "";
}

}  // namespace

std::vector<FormRowStruct> EditPartRows(const DrawLibItemStruct& item, const std::string& unit_suffix) {
  std::vector<FormRowStruct> rows;
  std::string name = item.part_name;
  if (!unit_suffix.empty() && name.ends_with(unit_suffix)) name.resize(name.size() - unit_suffix.size());
  const int name_room = kReferenceNameMax - static_cast<int>(unit_suffix.size());
  rows.push_back({kReferenceRow, name, name_room, item.part_name_orient != -1 && !item.part_name.empty()});
  auto add = [&](const std::string& field_name) {
    const LibItemFieldStruct* field = FindField(item, field_name);
    // A part without a Value gets one shown, as the Value a placement asks
    // for is: a value typed in is seen on the sheet unless the mark is
    // turned off.  The other fields are shown only when asked for.
    const bool shown = field ? field->shown : field_name == kFieldValue;
    rows.push_back({field_name, field ? field->value : "", static_cast<int>(kFieldValueMax), shown ? 1 : 0});
  };
  for (const char* standard : kEditPartStandardFields) add(standard);
  for (const LibItemFieldStruct& field : item.fields)
    if (!IsStandardField(field.name)) add(field.name);
  return rows;
}

bool EditPartApply(DrawLibItemStruct& item, const std::vector<FormRowStruct>& rows, const std::string& unit_suffix,
                   std::vector<std::pair<std::string, size_t>>* cut) {
  if (rows.empty()) return false;
  const DrawLibItemStruct before = item;
  const FormRowStruct& reference = rows[0];
  if (reference.Text.empty()) {
    item.part_name.clear();
    item.part_name_orient = -1;
  } else {
    if (item.part_name.empty()) item.part_name_x = item.x, item.part_name_y = item.y;
    item.part_name = reference.Text.ends_with(unit_suffix) ? reference.Text : reference.Text + unit_suffix;
    if (item.part_name.size() > static_cast<size_t>(kReferenceNameMax)) {
      item.part_name.resize(static_cast<size_t>(kReferenceNameMax));
      if (cut) cut->emplace_back(reference.Label, item.part_name.size());
    }
    if (reference.Shown == 1 && item.part_name_orient == -1) item.part_name_orient = 0;
    if (reference.Shown == 0) item.part_name_orient = -1;
  }
  // Fields shown for the first time line up under the part, or under the
  // part name when that is shown.
  int below = item.part_name_orient != -1 ? std::max<int>(item.part_name_y, item.bbox_y2) : item.bbox_y2;
  for (const LibItemFieldStruct& field : item.fields)
    if (field.shown) below = std::max<int>(below, field.y);
  for (size_t i = 1; i < rows.size(); ++i) {
    const FormRowStruct& row = rows[i];
    bool was_cut = false;
    const std::string value = FieldValueFitted(row.Label, row.Text, &was_cut);
    if (was_cut && cut) cut->emplace_back(row.Label, value.size());
    LibItemFieldStruct* field = FindField(item, row.Label);
    if (!field && value.empty()) continue;
    const bool placed_before = field && (field->shown || field->x != item.x || field->y != item.y);
    if (!field || field->value != value) field = &SetField(item, row.Label, value);
    const bool show = row.Shown == 1;
    if (show && !field->shown && !placed_before) {
      below += kFieldRowBelow;
      field->x = item.x, field->y = Clamp16(below);
    }
    field->shown = show;
  }
  return !(item == before);
}

CommandResult EditPart() {
  DrawingWindowStruct* drawing = Editor().current;
  if (!drawing) return {};
  DrawGenericStruct* picked = nullptr;
  if (DoubleClickPoint()) {
    DrawingViewInstall();
    const auto [sx, sy] = *DoubleClickPoint();
    DoubleClickPoint().reset();
    picked = PartAt(ScreenToViewX(sx), ScreenToViewY(sy), CurrentPickScope());
  } else {
    picked = PickStruct(kPickPartToEdit, true);
  }
  if (IsBox(picked)) {
    BoxFreeEntries(picked);
    return {};
  }
  if (!picked || picked->kind != kKindLibItem || Editor().current != drawing) return {};
  auto& item = *static_cast<DrawLibItemStruct*>(picked);
  const int side = ViewToScreenX(item.x) >= (ScreenMaxX + 1) / 2 ? PlaceLeftHalf : PlaceRightHalf;
  const LibraryList& libraries = Editor().libraries;
  SetMarkedStruct(&item);
  DrawStructOnScreen(drawing->layers, libraries, item, kScreenCopy, ScreenForeColour());
  const std::string suffix = UnitSuffixOf(item);
  std::vector<FormRowStruct> rows = EditPartRows(item, suffix);
  const ZandelOptionsStruct& o = ZandelOptions();
  CursorShape arrow;
  arrow.Kind = CursorArrow;
  const bool accepted = QueryForm(kEditPartTitle, rows, o.PopUpFrameColor, o.PopUpBackColor, o.PopUpForeColor,
                                  o.PopUpXorColor, o.FrameWidth, &arrow, side);
  SetMarkedStruct(nullptr);
  CommandResult result;
  result.drawing = drawing;
  // A Window command served in the form's wait may have made another
  // drawing current: the part is then left as it was.
  if (Editor().current != drawing) return result;
  std::vector<std::pair<std::string, size_t>> cut;
  result.changed = accepted && EditPartApply(item, rows, suffix, &cut);
  if (result.changed)
    DrawingRefresh(*drawing);
  else
    DrawStructOnScreen(drawing->layers, libraries, item, kScreenCopy, ScreenForeColour());
  for (const auto& [label, kept] : cut) {
    char message[96];
    std::snprintf(message, sizeof message, kEditPartCutFormat, label.c_str(), kept);
    EditorInformAt(message, side);
  }
  return result;
}

void EditPartDoubleClick(int x, int y) {
  const EditorStateStruct& e = Editor();
  // Over a pop-up the clicks were the pop-up's; inside a running command
  // they were its picks (a wire ended by clicking its last point twice on a
  // pin), not a request for the form that the command would refuse.
  // A wire command kept on (WireRepeats) whose next wire has just begun
  // with the first of the two clicks is left for the form instead, as a
  // bound key leaves it (KeysSwitchTools): the wire, one point long, goes.
  const bool running = MenuCommandRunning();
  if (!e.current || QueryDepth() > 0 || MenuDepth() > 0 || (running && !ToolSwitchDoubleClickHeld())) return;
  const WindowRect& r = e.current_rect;
  if (x < r.X1 || x > r.X2 || y < r.Y1 || y > r.Y2) return;
  ViewportPush();
  DrawingViewInstall();
  const bool on_part = PartAt(ScreenToViewX(x), ScreenToViewY(y), CurrentPickScope()) != nullptr;
  ViewportPop();
  int menu = 0, entry = 0;
  if (!on_part || !MenuFindEntry("EditPart", &menu, &entry)) return;
  if (running) {
    // The point stays for the form, which runs once the wire command is over.
    if (ToolSwitchToEntry(menu, entry)) DoubleClickPoint() = std::make_pair(x, y);
    return;
  }
  DoubleClickPoint() = std::make_pair(x, y);
  MenuCommand(menu, entry - kBoundEntryOffset);
  DoubleClickPoint().reset();
}
