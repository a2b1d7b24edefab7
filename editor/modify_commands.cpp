#include "editor/modify_commands.h"

#include <unordered_set>

#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/options.h"
#include "editor/place_struct.h"
#include "editor/screen_sink.h"
#include "editor/undelete_stack.h"
#include "kelp/cursor.h"
#include "kelp/graphics.h"

namespace {

bool& ModifyIsRunning() {
  static bool running = false;
  return running;
}

void DrawItem(const DrawingWindowStruct& drawing, const DrawGenericStruct* item, int colour) {
  const LibraryList& libraries = Editor().libraries;
  if (IsBox(item))
    DrawListOnScreen(drawing.layers, libraries, item, kScreenCopy, colour);
  else
    DrawStructOnScreen(drawing.layers, libraries, *item, kScreenCopy, colour);
}

// Unlinks the struct, or every struct of the box, from the drawing's list
// in one walk.
void UnlinkItem(DrawingWindowStruct& drawing, DrawGenericStruct* item) {
  std::unordered_set<const DrawGenericStruct*> targets;
  if (IsBox(item)) {
    for (const DrawGenericStruct* e = item; e; e = e->next) targets.insert(static_cast<const DrawBoxRefStruct*>(e)->object);
  } else {
    targets.insert(item);
  }
  size_t left = targets.size();
  for (DrawGenericStruct** link = &drawing.objects; *link && left > 0;) {
    DrawGenericStruct* object = *link;
    if (targets.count(object)) {
      *link = object->next;
      object->next = nullptr;
      --left;
    } else {
      link = &object->next;
    }
  }
}

void LinkOne(DrawingWindowStruct& drawing, DrawGenericStruct* object) {
  object->next = drawing.objects;
  drawing.objects = object;
}

// The box corners that go with a picked item.
BoxCornersStruct CornersOf(const DrawGenericStruct* item) { return IsBox(item) ? LastBoxCorners() : BoxCornersStruct{}; }

CommandResult Changed(bool changed) {
  CommandResult result;
  result.changed = changed;
  return result;
}

DrawingWindowStruct* Current() { return Editor().current; }

}  // namespace

ModifyRunning::ModifyRunning() : first_(!ModifyIsRunning()) { ModifyIsRunning() = true; }

ModifyRunning::~ModifyRunning() {
  if (first_) ModifyIsRunning() = false;
}

void DeleteItem(DrawingWindowStruct& drawing, DrawGenericStruct* item, const BoxCornersStruct& corners) {
  CursorPush();
  UnlinkItem(drawing, item);
  DrawItem(drawing, item, ScreenBackColour());
  UndeletePush(item, corners);
  CursorPop();
}

void LinkItem(DrawingWindowStruct& drawing, DrawGenericStruct* item) {
  DrawItem(drawing, item, ScreenForeColour());
  if (!IsBox(item)) {
    LinkOne(drawing, item);
    return;
  }
  for (DrawGenericStruct* e = item; e; e = e->next)
    if (DrawGenericStruct* object = static_cast<DrawBoxRefStruct*>(e)->object) LinkOne(drawing, object);
  BoxFreeEntries(item);
}

bool UndeleteInto(DrawingWindowStruct& drawing) {
  UndeleteEntryStruct entry;
  if (!UndeletePop(&entry)) return false;
  LinkItem(drawing, entry.item);
  return true;
}

CommandResult ModifyMove() {
  ModifyRunning running;
  if (!running) return {};
  DrawGenericStruct* item = PickStruct(kPickToMove, false);
  if (!item || !Current()) return {};
  const BoxCornersStruct corners = CornersOf(item);
  DeleteItem(*Current(), item, corners);
  const int placed = PlaceStruct(item, corners);
  // A bound command in the placing may have closed every drawing: then the
  // item stays on the stack.
  if (Current()) UndeleteInto(*Current());
  return Changed(placed == 1);
}

CommandResult ModifyCopy() {
  ModifyRunning running;
  if (!running) return {};
  DrawGenericStruct* item = PickStruct(kPickToCopy, false);
  if (!item) return {};
  const BoxCornersStruct corners = CornersOf(item);
  DrawGenericStruct* copy = StructCopy(item);
  if (IsBox(item)) BoxFreeEntries(item);
  const int placed = PlaceStruct(copy, corners);
  if (placed && Current())
    LinkItem(*Current(), copy);
  else
    StructFree(copy);
  return Changed(placed == 1 && Current() != nullptr);
}

CommandResult ModifyDelete() {
  ModifyRunning running;
  if (!running) return {};
  DrawGenericStruct* item = PickStruct(kPickToDelete, false);
  if (!item || !Current()) return {};
  DeleteItem(*Current(), item, CornersOf(item));
  return Changed(true);
}

CommandResult ModifyUnDel() {
  ModifyRunning running;
  if (!running || !Current()) return {};
  if (!UndeleteTop()) {
    EditorInform(kNothingToUndelete);
    return {};
  }
  return Changed(UndeleteInto(*Current()));
}

CommandResult ModifyCut() {
  ModifyRunning running;
  if (!running) return {};
  DrawGenericStruct* item = PickStruct(kPickToCut, false);
  if (!item) return {};
  UndeletePush(StructCopy(item), CornersOf(item));
  if (IsBox(item)) BoxFreeEntries(item);
  return {};
}

CommandResult ModifyPaste() {
  ModifyRunning running;
  if (!running || !Current()) return {};
  const UndeleteEntryStruct* top = UndeleteTop();
  if (!top) {
    EditorInform(kNothingToPaste);
    return {};
  }
  const int s = ZandelOptions().SnapDistance;
  DrawGenericStruct* copy = StructCopy(top->item);
  BoxCornersStruct corners = top->corners;
  corners.x1 += s, corners.x2 += s, corners.y1 += s, corners.y2 += s;
  MoveStruct(copy, s, s);
  PlaceStruct(copy, corners);
  if (!Current()) {
    StructFree(copy);
    return {};
  }
  LinkItem(*Current(), copy);
  return Changed(true);
}

CommandResult ModifyDrop() {
  ModifyRunning running;
  if (!running) return {};
  UndeleteEntryStruct entry;
  if (!UndeletePop(&entry)) {
    EditorInform(kNothingToDrop);
    return {};
  }
  EditorStatusShow(kDroppingTop);
  StructFree(entry.item);
  bgi::delay(kDropMessageMs);
  EditorStatusRemove();
  return {};
}
