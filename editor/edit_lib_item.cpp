// EditLibItem: the "Modify Lib Item" menu on a placed part, which stays
// highlighted meanwhile: its part name typed again, its chip name shown or
// hidden, either name placed anew, and the part turned or mirrored.
#include <iterator>
#include <string>

#include "editor/edit_fields.h"
#include "editor/editor_state.h"
#include "editor/grid.h"
#include "editor/editor_ui.h"
#include "editor/modify_commands.h"
#include "editor/options.h"
#include "editor/part_placement.h"
#include "editor/pick.h"
#include "editor/place_text.h"
#include "editor/screen_sink.h"
#include "kelp/cursor.h"
#include "kelp/graphics.h"
#include "kelp/menus.h"
#include "schematic/library.h"
#include "schematic/part_render.h"
#include "schematic/render.h"

namespace {

enum EditEntry : int {
  kEditDone = 0,
  kEditNothing = 1,  // the empty line
  kEditPartName = 2,
  kEditChipName = 3,
  kEditReposPartName = 4,
  kEditReposChipName = 5,
  kEditRePosLibItem = 6,
  kEditFields = 7,
};

const char* const kEditEntries[] = {"Done", "", "EditPartName", "Un/DrawChipName", "ReposPartName", "ReposChipName",
                                    "RePosLibItem", "EditFields"};

MenuStruct* EditMenu() {
  static MenuStruct* menu = EditorPopUpMenu(kModifyLibItemTitle, kEditEntries, static_cast<int>(std::size(kEditEntries)));
  return menu;
}

// The part being edited, with where its queries go.
struct EditedItem {
  DrawingWindowStruct& drawing;
  DrawLibItemStruct& item;
  int side;  // a BoxPlacement clear of the item

  // A Window command served in a wait may have made another drawing
  // current: its window and view are then no longer the part's.
  bool StillCurrent() const { return Editor().current == &drawing; }

  void DrawName(const std::string& text, int x, int y, int orientation, int layer, bool erase) const {
    if (orientation < 0 || text.empty()) return;
    ScreenSink sink(drawing.layers, ScreenStyleFor(kScreenCopy, erase ? ScreenBackColour() : ScreenForeColour()));
    RenderContext context{sink, drawing.layers, Editor().libraries, {}};
    sink.UseLayer(layer, LayerModeShown(context, layer));
    DrawStyledText(sink, x, y, text, orientation, 1, kJustHCenter, kJustVCenter);
    if (erase) GridRestoreAfterErase();
  }
  void DrawPartName(bool erase) const {
    DrawName(item.part_name, item.part_name_x, item.part_name_y, item.part_name_orient, kLayerRefDes, erase);
  }
  void DrawChipName(bool erase) const {
    DrawName(item.chip_name, item.chip_name_x, item.chip_name_y, item.chip_name_orient, kLayerDevice, erase);
  }

  bool ChipNameDrawable() const {
    return PartShowsName(Editor().libraries, item,
                         [this](const std::string& message) { EditorInformAt(message, side); });
  }

  // Places `text` again from (*x, *y); true with the new position and
  // orientation when the user put it down.
  bool Place(const std::string& text, int16_t* x, int16_t* y, int16_t* orientation) const {
    int px = *x, py = *y, o = *orientation < 0 ? 0 : *orientation;
    if (!PlaceText(text.c_str(), &o, 1, &px, &py, side) || !StillCurrent()) return false;
    *x = static_cast<int16_t>(px), *y = static_cast<int16_t>(py), *orientation = static_cast<int16_t>(o);
    return true;
  }

  std::string UnitSuffix() const { return " (" + std::to_string(item.unit) + ")"; }

  // A unit of a multi-unit part keeps the " (n)" its name carries; a new
  // name gets one as at placement.  Without its library the name says.
  bool NameTakesUnit(const std::string& old) const {
    const LibraryEntryStruct* entry = FindItemPart(Editor().libraries, item);
    if (entry && entry->unit_count <= 1) return false;
    if (old.empty()) return entry && ZandelOptions().SubName;
    return old.ends_with(UnitSuffix());
  }

  bool EditPartName() {
    const std::string old = std::move(item.part_name);
    item.part_name.clear();
    // The name is edited without its unit, which it gets back, within the
    // length placement allows.
    const std::string suffix = NameTakesUnit(old) ? UnitSuffix() : "";
    const std::string start = old.ends_with(suffix) ? old.substr(0, old.size() - suffix.size()) : old;
    std::string answer;
    EditorAskStringAt(kNewPartNamePrompt, start, kReferenceNameMax - static_cast<int>(suffix.size()), &answer, side);
    if (!StillCurrent()) {
      item.part_name = old;
      return false;
    }
    if (!old.empty()) DrawName(old, item.part_name_x, item.part_name_y, item.part_name_orient, kLayerRefDes, true);
    if (answer.empty()) {
      item.part_name_orient = -1;
      return true;
    }
    if (!answer.ends_with(suffix)) answer += suffix;
    item.part_name = answer;
    if (old.empty()) item.part_name_x = item.x, item.part_name_y = item.y;
    if (item.part_name_orient == -1) Place(answer, &item.part_name_x, &item.part_name_y, &item.part_name_orient);
    DrawPartName(false);
    return true;
  }

  bool ToggleChipName() {
    if (item.chip_name.empty() || !ChipNameDrawable()) {
      EditorInformAt(kChipNameNotDrawable, side);
      return false;
    }
    if (!StillCurrent()) return false;
    if (item.chip_name_orient == -1) {
      item.chip_name_x = item.x, item.chip_name_y = item.y;
      if (Place(item.chip_name, &item.chip_name_x, &item.chip_name_y, &item.chip_name_orient)) DrawChipName(false);
    } else {
      DrawChipName(true);
      item.chip_name_orient = -1;
    }
    return true;
  }

  // Erases a shown name, lets the user place it again, and shows it where
  // it now stands (where it stood when the placing was aborted).
  bool Reposition(const std::string& text, int16_t* x, int16_t* y, int16_t* orientation, int layer) {
    DrawName(text, *x, *y, *orientation, layer, true);
    const int16_t old = *orientation;
    *orientation = -1;
    int16_t chosen = old;
    const bool placed = Place(text, x, y, &chosen);
    if (!StillCurrent()) return false;
    *orientation = placed ? chosen : old;
    DrawName(text, *x, *y, *orientation, layer, false);
    return placed;
  }

  bool RepositionPartName() {
    if (item.part_name_orient == -1 || item.part_name.empty()) {
      EditorInformAt(kNoPartName, side);
      return false;
    }
    return Reposition(item.part_name, &item.part_name_x, &item.part_name_y, &item.part_name_orient, kLayerRefDes);
  }

  bool RepositionChipName() {
    if (item.chip_name_orient == -1 || item.chip_name.empty() || !ChipNameDrawable()) {
      EditorInformAt(kNoChipName, side);
      return false;
    }
    if (!StillCurrent()) return false;
    return Reposition(item.chip_name, &item.chip_name_x, &item.chip_name_y, &item.chip_name_orient, kLayerDevice);
  }

  bool Run(int entry) {
    switch (entry) {
      case kEditPartName: return EditPartName();
      case kEditChipName: return ToggleChipName();
      case kEditReposPartName: return RepositionPartName();
      case kEditReposChipName: return RepositionChipName();
      case kEditRePosLibItem: return LibItemTransform(&item, side);
      case kEditFields: return EditLibItemFields(drawing, item, side, [this] { return StillCurrent(); });
      default: return false;
    }
  }
};

}  // namespace

CommandResult EditLibItem() {
  MenuStruct* menu = EditMenu();
  DrawGenericStruct* picked = PickStruct(kPickLibItemToEdit, true);
  if (IsBox(picked)) {
    BoxFreeEntries(picked);
    return {};
  }
  DrawingWindowStruct* drawing = Editor().current;
  if (!picked || picked->kind != kKindLibItem || !drawing) return {};

  auto& item = *static_cast<DrawLibItemStruct*>(picked);
  EditedItem edited{*drawing, item, ViewToScreenX(item.x) >= (ScreenMaxX + 1) / 2 ? PlaceLeftHalf : PlaceRightHalf};
  const LibraryList& libraries = Editor().libraries;
  SetMarkedStruct(&item);
  DrawStructOnScreen(drawing->layers, libraries, item, kScreenCopy, ScreenForeColour());
  // Any step that changed the part counts, not only the last one chosen:
  // a rename followed by a transform left alone is still a change to save.
  bool changed = false;
  CommandResult result;
  result.drawing = drawing;
  while (MenuRun(menu, edited.side) == 1 && menu->Chosen != kEditDone) {
    changed = edited.Run(menu->Chosen) || changed;
    // Another drawing made current meanwhile ends the editing; what was
    // changed stays changed.
    if (!edited.StillCurrent()) {
      SetMarkedStruct(nullptr);
      result.changed = changed;
      return result;
    }
  }
  SetMarkedStruct(nullptr);
  DrawStructOnScreen(drawing->layers, libraries, item, kScreenCopy, ScreenForeColour());
  result.changed = changed;
  return result;
}
