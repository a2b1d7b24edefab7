#include "editor/layer_dialog.h"

#include <cstdio>
#include <string>
#include <vector>

#include "editor/editor_ui.h"
#include "editor/options.h"
#include "kelp/cursor.h"
#include "kelp/menus.h"

namespace {

// Entries of the layer data menu, in menu order.
enum LayerDataEntry { kChangeName, kChangeMode, kChangeColour, kSetActive };
const char* const kLayerDataItems[] = {"Change Name      ", "Change Mode      ", "Change Colour    ",
                                       "Set Active Layer "};
// Entries of the mode menu: the stored modes, then "Use and Active".
const char* const kLayerModeItems[] = {"Off", "On", "Use", "Use and Active       "};
const int kModeOfEntry[] = {kLayerModeOff, kLayerModeOn, kLayerModeUse, kLayerModeUse};
constexpr int kUseAndActiveEntry = 3;

// Typed names may be longer than a layer name, so that a long one is
// refused with a message instead of being cut silently.
constexpr int kNameAnswerMax = 80;

// The entry chosen from a menu, or -1 when dismissed.
int RunPopUp(MenuStruct* menu) { return MenuRun(menu, PlaceScreenCentre) == 1 ? menu->Chosen : -1; }

int ChooseLayerData() {
  static MenuStruct* menu = EditorPopUpMenu(kLayerDataTitle, kLayerDataItems, 4);
  return RunPopUp(menu);
}

int ChooseLayerMode() {
  static MenuStruct* menu = EditorPopUpMenu(kLayerModeTitle, kLayerModeItems, 4);
  return RunPopUp(menu);
}

// Asks for a name starting from `initial`; a name the file could not hold
// is refused and the layer keeps its name.
void AskLayerName(LayerTableStruct& table, int index, const std::string& initial) {
  std::string answer;
  EditorAskString(kLayerNameQuestion, initial, kNameAnswerMax, &answer);
  if (!LayerNameValid(answer)) {
    EditorInform(kLayerNameRefused);
    return;
  }
  LayerSetName(table, index, answer);
}

void NewLayer(LayerTableStruct& table) {
  const int index = table.last_layer + 1;
  if (!LayerIndexValid(index)) {
    EditorInform(kNoLayerLeft);
    return;
  }
  // Cancelled at the colour menu, the layer is not made: the table is as
  // it was, name and mode of the unused layer included.
  const int previous = table.last_layer;
  const std::string name = LayerGetName(table, index);
  const uint8_t mode = LayerGetMode(table, index);
  LayerSetLast(table, index);
  LayerSetMode(table, index, kLayerModeUse);
  char initial[16];
  std::snprintf(initial, sizeof initial, "User%02d", index);
  AskLayerName(table, index, initial);
  const int colour = ChooseLayerColour();
  if (colour < 0) {
    LayerSetLast(table, previous);
    LayerSetName(table, index, name);
    LayerSetMode(table, index, mode);
  } else {
    LayerSetColour(table, index, static_cast<int16_t>(colour));
  }
}

void ChangeLayerData(LayerTableStruct& table, int index) {
  switch (ChooseLayerData()) {
    case kChangeName: AskLayerName(table, index, LayerGetName(table, index)); break;
    case kChangeMode: {
      const int entry = ChooseLayerMode();
      if (entry >= 0) LayerChangeMode(table, index, kModeOfEntry[entry], entry == kUseAndActiveEntry);
      break;
    }
    case kChangeColour: {
      const int colour = ChooseLayerColour();
      if (colour >= 0) LayerSetColour(table, index, static_cast<int16_t>(colour));
      break;
    }
    case kSetActive:
      LayerSetActive(table, index);
      LayerSetMode(table, index, kLayerModeUse);
      break;
    default: break;
  }
}

}  // namespace

std::string LayerListLine(const LayerTableStruct& table, int index) {
  char line[32];
  std::snprintf(line, sizeof line, "%8s %4s %c", LayerGetName(table, index), LayerModeWord(LayerGetMode(table, index)),
                index == table.active_layer ? 'A' : ' ');
  return line;
}

bool LayerNameValid(const std::string& name) {
  if (name.empty() || name.size() > static_cast<size_t>(kLayerNameMax)) return false;
  for (const char c : name)
    if (static_cast<unsigned char>(c) <= ' ' || c == 127) return false;
  return true;
}

void LayerChangeMode(LayerTableStruct& table, int index, int mode, bool and_active) {
  if (and_active) {
    LayerSetActive(table, index);
  } else if (index == table.active_layer && mode != kLayerModeUse) {
    LayerSetActive(table, LayerNextUse(table, index));
  }
  LayerSetMode(table, index, static_cast<uint8_t>(mode));
}

void LayerDialog(LayerTableStruct& table) {
  for (;;) {
    std::vector<std::string> lines = {kLayersQuit, kLayersNew};
    for (int i = 0; i <= table.last_layer; ++i) lines.push_back(LayerListLine(table, i));
    const int chosen = EditorChooseFromList(kLayersTitle, lines);
    if (chosen <= 0) return;
    if (chosen == 1)
      NewLayer(table);
    else
      ChangeLayerData(table, chosen - 2);
  }
}

int ChooseLayerColour() {
  static const std::vector<const char*> labels = [] {
    std::vector<const char*> l;
    for (const LayerColourChoice& c : kLayerColourChoices) l.push_back(c.label);
    return l;
  }();
  static MenuStruct* menu = EditorPopUpMenu(kColourDataTitle, labels.data(), kLayerColourChoiceCount);
  const int entry = RunPopUp(menu);
  return entry < 0 ? -1 : kLayerColourChoices[entry].colour;
}
