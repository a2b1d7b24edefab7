#include "editor/editor_ui.h"

#include <algorithm>
#include <vector>

#include "editor/editor_state.h"
#include "editor/options.h"
#include "kelp/cursor.h"
#include "kelp/graphics.h"
#include "kelp/menus.h"
#include "kelp/message.h"
#include "kelp/queries.h"

namespace {

CursorShape ArrowCursor() {
  CursorShape shape;
  shape.Kind = CursorArrow;
  return shape;
}

// Rows a list shows: the list height, no more than the items, at least one.
int ListHeight(int count) { return std::max(1, std::min(count, Editor().list_height)); }

}  // namespace

void EditorInform(const std::string& text) { EditorInformAt(text, PlaceScreenCentre); }

void EditorInformAt(const std::string& text, int where) {
  const ZandelOptionsStruct& o = ZandelOptions();
  const CursorShape arrow = ArrowCursor();
  QueryContinue(text.c_str(), o.PopUpFrameColor, o.PopUpBackColor, o.PopUpForeColor, o.PopUpXorColor, o.FrameWidth,
                &arrow, where);
}

bool EditorAskYesNo(const std::string& question) { return EditorAskYesNoAt(question, PlaceScreenCentre); }

bool EditorAskYesNoAt(const std::string& question, int where) {
  const ZandelOptionsStruct& o = ZandelOptions();
  const CursorShape arrow = ArrowCursor();
  return QueryYesNo(question.c_str(), o.PopUpFrameColor, o.PopUpBackColor, o.PopUpForeColor, o.PopUpXorColor,
                    o.FrameWidth, &arrow, where) == 1;
}

int EditorChooseFromList(const std::string& title, const std::vector<std::string>& items) {
  if (items.empty()) return -1;
  const ZandelOptionsStruct& o = ZandelOptions();
  const CursorShape arrow = ArrowCursor();
  std::vector<const char*> texts;
  texts.reserve(items.size());
  for (const std::string& item : items) texts.push_back(item.c_str());
  const int count = static_cast<int>(texts.size());
  return QueryList(title.empty() ? nullptr : title.c_str(), texts.data(), 0, count, ListHeight(count),
                   o.PopUpFrameColor, o.PopUpBackColor, o.PopUpForeColor, o.PopUpXorColor, o.FrameWidth, &arrow,
                   PlaceScreenCentre);
}

bool EditorAskString(const std::string& prompt, const std::string& initial, int max_length, std::string* answer) {
  return EditorAskStringAt(prompt, initial, max_length, answer, PlaceScreenCentre);
}

bool EditorAskStringAt(const std::string& prompt, const std::string& initial, int max_length, std::string* answer,
                       int where) {
  const ZandelOptionsStruct& o = ZandelOptions();
  std::vector<char> buffer(static_cast<size_t>(std::max(max_length, 1)) + 2, '\0');
  std::copy_n(initial.begin(), std::min<size_t>(initial.size(), static_cast<size_t>(max_length)), buffer.begin());
  // The line edit shows the cursor while it waits for each key: it waits in
  // the screen's corner, away from the entry line, and comes back where it
  // was afterwards.
  CursorPush();
  CursorX = ScreenMaxX;
  CursorY = ScreenMaxY;
  QueryString(prompt.c_str(), buffer.data(), max_length, o.PopUpFrameColor, o.PopUpBackColor, o.PopUpForeColor,
              o.FrameWidth, where);
  CursorPop();
  *answer = buffer.data();
  return !answer->empty();
}

MenuStruct* EditorPopUpMenu(const char* title, const char* const* items, int count) {
  const ZandelOptionsStruct& o = ZandelOptions();
  const CursorShape arrow = ArrowCursor();
  return MenuCreate(title, items, 0, count, o.PopUpFrameColor, o.PopUpBackColor, o.PopUpForeColor, o.PopUpXorColor,
                    o.FrameWidth, &arrow);
}

void EditorStatusShow(const std::string& text) {
  const ZandelOptionsStruct& o = ZandelOptions();
  if (MessageShown()) MessageErase();
  MessageDraw(text.c_str(), o.PopUpForeColor, o.PopUpBackColor);
}

void EditorStatusRemove() {
  if (MessageShown()) MessageErase();
}
