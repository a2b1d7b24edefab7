#include "editor/modify_commands.h"

#include <unordered_set>
#include <vector>

#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/options.h"
#include "editor/place_struct.h"
#include "editor/screen_sink.h"
#include "editor/undelete_stack.h"
#include "kelp/cursor.h"
#include "kelp/graphics.h"
#include "schematic/junctions.h"

namespace {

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
  if (!IsBox(item)) {
    for (DrawGenericStruct** link = &drawing.objects; *link; link = &(*link)->next) {
      if (*link == item) {
        *link = item->next;
        item->next = nullptr;
        return;
      }
    }
    return;
  }
  std::unordered_set<const DrawGenericStruct*> targets;
  for (const DrawGenericStruct* e = item; e; e = e->next) targets.insert(static_cast<const DrawBoxRefStruct*>(e)->object);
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

// The change, in the drawing the command worked on.
CommandResult Changed(bool changed, DrawingWindowStruct* drawing) {
  CommandResult result;
  result.changed = changed;
  result.drawing = drawing;
  return result;
}

DrawingWindowStruct* Current() { return Editor().current; }

}  // namespace

void DeleteItem(DrawingWindowStruct& drawing, DrawGenericStruct* item, const BoxCornersStruct& corners) {
  CursorPush();
  UnlinkItem(drawing, item);
  // What lay under it is drawn again, so that no holes stay in it.  The
  // callers delete at their command's start: apart from the unlinking,
  // the list is as the last command's end left it.
  ScreenErasure erasure(drawing.layers, Editor().libraries);
  erasure.Erase(item);
  erasure.RepaintAfterUnlink(drawing.objects);
  UndeletePush(item, corners);
  CursorPop();
}

void DeleteWireAndLoneDots(DrawingWindowStruct& drawing, DrawPolylineStruct* wire) {
  CursorPush();
  UnlinkItem(drawing, wire);
  const std::vector<DrawConnectionStruct*> dots = DotsLeftByWire(drawing.objects, *wire);
  for (DrawConnectionStruct* dot : dots) UnlinkItem(drawing, dot);
  // One erasure for all, as a delete at the command's start.
  ScreenErasure erasure(drawing.layers, Editor().libraries);
  erasure.Erase(wire);
  for (DrawConnectionStruct* dot : dots) erasure.Erase(dot);
  erasure.RepaintAfterUnlink(drawing.objects);
  UndeletePush(wire, BoxCornersStruct{});
  for (DrawConnectionStruct* dot : dots) FreeStruct(dot);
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

// The Modify commands run only at the top, never inside another command's
// wait, so the drawing they pick in stays open until they are done.  A
// Window command in one of their waits may make another drawing current:
// they keep working on the one they picked in.

CommandResult ModifyMove() {
  DrawGenericStruct* item = PickStruct(kPickToMove, false);
  DrawingWindowStruct* drawing = Current();
  if (!item || !drawing) return {};
  const BoxCornersStruct corners = CornersOf(item);
  DeleteItem(*drawing, item, corners);
  const int placed = PlaceStruct(item, corners);
  UndeleteInto(*drawing);
  return Changed(placed == 1, drawing);
}

// A copied or pasted part is a new part: it gets an identity of its own
// when one is needed, instead of sharing the original's (which would lose
// one of the two its references in the sheets that use the drawing).
static void ClearPartIds(DrawGenericStruct* copy) {
  auto clear = [](DrawGenericStruct* o) {
    if (o && o->kind == kKindLibItem) static_cast<DrawLibItemStruct*>(o)->id = 0;
  };
  if (!IsBox(copy)) {
    clear(copy);
    return;
  }
  for (DrawGenericStruct* e = copy; e; e = e->next) clear(static_cast<DrawBoxRefStruct*>(e)->object);
}

CommandResult ModifyCopy() {
  DrawGenericStruct* item = PickStruct(kPickToCopy, false);
  DrawingWindowStruct* drawing = Current();
  if (!item || !drawing) return {};
  const BoxCornersStruct corners = CornersOf(item);
  DrawGenericStruct* copy = StructCopy(item);
  ClearPartIds(copy);
  if (IsBox(item)) BoxFreeEntries(item);
  const int placed = PlaceStruct(copy, corners);
  if (placed)
    LinkItem(*drawing, copy);
  else
    StructFree(copy);
  return Changed(placed == 1, drawing);
}

CommandResult ModifyDelete() {
  DrawGenericStruct* item = PickStruct(kPickToDelete, false);
  DrawingWindowStruct* drawing = Current();
  if (!item || !drawing) return {};
  if (ZandelOptions().AutoJunctions && IsWire(*item))
    DeleteWireAndLoneDots(*drawing, static_cast<DrawPolylineStruct*>(item));
  else
    DeleteItem(*drawing, item, CornersOf(item));
  return Changed(true, drawing);
}

CommandResult ModifyUnDel() {
  DrawingWindowStruct* drawing = Current();
  if (!drawing) return {};
  if (!UndeleteTop()) {
    EditorInform(kNothingToUndelete);
    return {};
  }
  return Changed(UndeleteInto(*drawing), drawing);
}

CommandResult ModifyCut() {
  DrawGenericStruct* item = PickStruct(kPickToCut, false);
  if (!item) return {};
  UndeletePush(StructCopy(item), CornersOf(item));
  if (IsBox(item)) BoxFreeEntries(item);
  return {};
}

CommandResult ModifyPaste() {
  DrawingWindowStruct* drawing = Current();
  if (!drawing) return {};
  const UndeleteEntryStruct* top = UndeleteTop();
  if (!top) {
    EditorInform(kNothingToPaste);
    return {};
  }
  const int s = ZandelOptions().SnapDistance;
  DrawGenericStruct* copy = StructCopy(top->item);
  ClearPartIds(copy);
  BoxCornersStruct corners = top->corners;
  corners.x1 += s, corners.x2 += s, corners.y1 += s, corners.y2 += s;
  MoveStruct(copy, s, s);
  PlaceStruct(copy, corners);
  LinkItem(*drawing, copy);
  return Changed(true, drawing);
}

CommandResult ModifyDrop() {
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
