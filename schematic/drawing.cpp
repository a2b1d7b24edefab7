/*
 * Frees, deep-copies and compares single drawing objects by dispatching on their kind field to the
 * concrete type, and frees, reverses and counts whole singly linked object lists. It also builds,
 * destroys and clears an open drawing, which owns its object list. Unknown kinds copy to null and
 * compare unequal.
 */
#include "schematic/drawing.h"

void FreeStruct(DrawGenericStruct* object) { delete object; }

namespace {

template <class Kind>
DrawGenericStruct* CopyOf(const DrawGenericStruct& object) {
  // The derived copy constructor copies every member, including the head it may use though the
  // head's own copy is protected.
  auto* copy = new Kind(static_cast<const Kind&>(object));
  // The copy must not share its source's successor, or freeing both lists would free that
  // successor twice.
  copy->next = nullptr;
  return copy;
}

}  // namespace

DrawGenericStruct* CopyStruct(const DrawGenericStruct& object) {
  switch (object.kind) {
    case kKindPolyline: return CopyOf<DrawPolylineStruct>(object);
    case kKindConnection: return CopyOf<DrawConnectionStruct>(object);
    case kKindText: return CopyOf<DrawTextStruct>(object);
    case kKindLibItem: return CopyOf<DrawLibItemStruct>(object);
    case kKindBoxRef: return CopyOf<DrawBoxRefStruct>(object);
    case kKindNoConnect: return CopyOf<DrawNoConnectStruct>(object);
    case kKindSheet: return CopyOf<DrawSheetStruct>(object);
    default: return nullptr;
  }
}

bool SameStruct(const DrawGenericStruct& a, const DrawGenericStruct& b) {
  if (a.kind != b.kind) return false;
  // A selection entry has no case here, so it falls to the default and never compares equal.
  switch (a.kind) {
    case kKindPolyline: return static_cast<const DrawPolylineStruct&>(a) == static_cast<const DrawPolylineStruct&>(b);
    case kKindConnection:
      return static_cast<const DrawConnectionStruct&>(a) == static_cast<const DrawConnectionStruct&>(b);
    case kKindText: return static_cast<const DrawTextStruct&>(a) == static_cast<const DrawTextStruct&>(b);
    case kKindLibItem: return static_cast<const DrawLibItemStruct&>(a) == static_cast<const DrawLibItemStruct&>(b);
    case kKindNoConnect:
      return static_cast<const DrawNoConnectStruct&>(a) == static_cast<const DrawNoConnectStruct&>(b);
    case kKindSheet: return static_cast<const DrawSheetStruct&>(a) == static_cast<const DrawSheetStruct&>(b);
    default: return false;
  }
}

void FreeStructList(DrawGenericStruct* head) {
  while (head != nullptr) {
    // The link is read before the delete, since the object is gone afterwards.
    DrawGenericStruct* next = head->next;
    delete head;
    head = next;
  }
}

DrawGenericStruct* ReverseStructList(DrawGenericStruct* head) {
  DrawGenericStruct* reversed = nullptr;
  while (head != nullptr) {
    DrawGenericStruct* next = head->next;
    // Each object is relinked in front of those already moved: A→B→C becomes C→B→A.
    head->next = reversed;
    reversed = head;
    head = next;
  }
  return reversed;
}

int CountStructs(const DrawGenericStruct* head) {
  int n = 0;
  for (; head != nullptr; head = head->next) ++n;
  return n;
}

DrawingWindowStruct::DrawingWindowStruct() : layers(CreateLayerTable()) {}

DrawingWindowStruct::~DrawingWindowStruct() { FreeStructList(objects); }

bool ClearDrawing(DrawingWindowStruct& drawing, const std::function<bool(const std::string&)>& ask) {
  // On a refusal the drawing is left untouched.
  if (!ask("Clear old data?")) return false;
  FreeStructList(drawing.objects);
  // The head is reset so that the destructor does not free the list a second time.
  drawing.objects = nullptr;
  drawing.probes.clear();
  return true;
}
