/*
 * Edits the named fields of a placed library item through a list and a pop-up menu. Each round
 * rebuilds the list from the item's fields and puts an add entry after them. Choosing a field runs
 * the field menu on it until Done, and the add entry asks for a new name and value. After every
 * wait for the user, `still_current` is checked, and a false answer ends all editing at once with
 * what changed so far. Before a shown field is changed its text is erased by drawing it in the
 * back colour, and afterwards it is drawn again.
 */
#include "editor/edit_fields.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/place_text.h"
#include "editor/screen_sink.h"
#include "kelp/menus.h"
#include "schematic/fields.h"
#include "schematic/render.h"

namespace {

// Each value is the position of its entry in kFieldEntries, so the two must stay in the same
// order.
enum FieldEntry : int {
  kFieldDone = 0,
  kFieldNothing = 1,  // the empty line
  kFieldChangeValue = 2,
  kFieldShowHide = 3,
  kFieldPlace = 4,
  kFieldRemove = 5,
};

const char* const kFieldEntries[] = {"Done", "", "ChangeValue", "ShowHide", "PlaceField", "RemoveField"};

// The menu is built on the first call and then kept for every later one.
MenuStruct* FieldMenu() {
  static MenuStruct* menu =
      EditorPopUpMenu(kFieldMenuTitle, kFieldEntries, static_cast<int>(std::size(kFieldEntries)));
  return menu;
}

// Holds references only, so it must not outlive the EditLibItemFields call that makes it.
struct FieldEditor {
  DrawingWindowStruct& drawing;
  DrawLibItemStruct& item;
  int side;
  const std::function<bool()>& still_current;

  // Hidden or empty fields draw nothing, so erasing one is a no-op; `erase` draws the same centred
  // text in the back colour over the old text.
  void Draw(const LibItemFieldStruct& field, bool erase) const {
    if (!field.shown || field.value.empty()) return;
    ScreenSink sink(drawing.layers, ScreenStyleFor(kScreenCopy, erase ? ScreenBackColour() : ScreenForeColour()));
    RenderContext context{sink, drawing.layers, Editor().libraries, {}};
    sink.UseLayer(kLayerAttr, LayerModeShown(context, kLayerAttr));
    DrawStyledText(sink, field.x, field.y, field.value, field.orientation, 1, kJustHCenter, kJustVCenter);
  }

  // The value typed for `name`, fitted to what a field holds (saying so
  // when it was cut).
  std::string AskValue(const std::string& name, const std::string& initial) const {
    std::string answer;
    EditorAskStringAt(kFieldValuePrompt, initial, static_cast<int>(kFieldValueMax), &answer, side);
    bool cut = false;
    std::string value = FieldValueFitted(name, answer, &cut);
    if (cut) {
      char message[64];
      std::snprintf(message, sizeof message, kFieldValueCutFormat, value.size());
      EditorInformAt(message, side);
    }
    return value;
  }

  // Lets the user put the field down; true when placed.
  bool Place(LibItemFieldStruct& field) const {
    // Works on copies so an aborted placing, or one after which the drawing is no longer current,
    // leaves the field as it was.
    int x = field.x, y = field.y, o = field.orientation;
    const std::string text = field.value;
    if (!PlaceText(text.c_str(), &o, 1, &x, &y, side) || !still_current()) return false;
    field.x = static_cast<int16_t>(x), field.y = static_cast<int16_t>(y), field.orientation = static_cast<int16_t>(o);
    return true;
  }

  // Runs the field menu on field `index` until Done; true when it changed.
  bool EditOne(size_t index) {
    bool changed = false;
    MenuStruct* menu = FieldMenu();
    // Stops when the index no longer names a field, when MenuRun returns anything but 1, or when
    // Done is chosen.
    while (index < item.fields.size() && MenuRun(menu, side) == 1 && menu->Chosen != kFieldDone) {
      LibItemFieldStruct& field = item.fields[index];
      switch (menu->Chosen) {
        case kFieldChangeValue: {
          const std::string value = AskValue(field.name, field.value);
          if (!still_current()) return changed;
          Draw(field, true);
          // Retyping the same value redraws the field but does not count as a change.
          changed = changed || value != field.value;
          field.value = value;
          Draw(field, false);
          break;
        }
        case kFieldShowHide:
          if (field.shown) {
            Draw(field, true);
            field.shown = false;
            changed = true;
          } else if (!field.value.empty() && Place(field)) {
            field.shown = true;
            Draw(field, false);
            changed = true;
          }
          break;
        case kFieldPlace:
          if (!field.shown) {
            EditorInformAt(kFieldNotShown, side);
            break;
          }
          // The old text is erased first; after an aborted placing it is drawn again at its
          // unchanged spot.
          Draw(field, true);
          if (Place(field)) changed = true;
          if (!still_current()) return changed;
          Draw(field, false);
          break;
        case kFieldRemove:
          Draw(field, true);
          item.fields.erase(item.fields.begin() + static_cast<long>(index));
          // The index is stale after the erase, so the menu ends here.
          return true;
        default:
          break;
      }
      if (!still_current()) return changed;
    }
    return changed;
  }

  bool AddOne() {
    std::string typed;
    if (!EditorAskStringAt(kFieldNamePrompt, "", static_cast<int>(kFieldNameMax), &typed, side)) return false;
    const std::string name = FieldNameFitted(typed);
    // Rejects a name that is empty or all spaces.
    if (!still_current() || name.find_first_not_of(' ') == std::string::npos) return false;
    // An existing name opens that field's menu rather than adding a second field with the same
    // name.
    if (FindField(item, name) != nullptr) return EditOne(static_cast<size_t>(FindField(item, name) - item.fields.data()));
    const std::string value = AskValue(name, "");
    if (!still_current()) return false;
    SetField(item, name, value);
    return true;
  }
};

std::string ListEntry(const LibItemFieldStruct& field) {
  return field.name + ": " + field.value + (field.shown ? " (shown)" : "");
}

}  // namespace

bool EditLibItemFields(DrawingWindowStruct& drawing, DrawLibItemStruct& item, int side,
                       const std::function<bool()>& still_current) {
  FieldEditor editor{drawing, item, side, still_current};
  bool changed = false;
  for (;;) {
    std::vector<std::string> entries;
    for (const LibItemFieldStruct& field : item.fields) entries.push_back(ListEntry(field));
    entries.push_back(kAddFieldEntry);
    const int chosen = EditorChooseFromList(kFieldsTitle, entries);
    if (chosen < 0 || !still_current()) return changed;
    // The add entry is last: with 3 fields, choices 0 to 2 edit a field and 3 adds one.
    const bool step = static_cast<size_t>(chosen) == item.fields.size() ? editor.AddOne()
                                                                         : editor.EditOne(static_cast<size_t>(chosen));
    changed = step || changed;
    if (!still_current()) return changed;
  }
}
