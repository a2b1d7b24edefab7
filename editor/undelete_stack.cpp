/*
 * A bounded stack of deleted items, kept in a function-local static, owns what it holds. Push
 * drops the oldest entry when the stack is full. Pop hands the entry and its ownership to the
 * caller. StructCopy and StructFree treat a box as a chain of entries, each owning a copy of its
 * struct. The destructor releases whatever is left at program exit.
 */
#include "editor/undelete_stack.h"

namespace {

struct UndeleteStackStruct {
  UndeleteEntryStruct entries[kUndeleteStackSize];
  int count = 0;
  ~UndeleteStackStruct() { Clear(); }
  void Clear() {
    for (int i = 0; i < count; ++i) StructFree(entries[i].item);
    count = 0;
  }
};

UndeleteStackStruct& Stack() {
  static UndeleteStackStruct stack;
  return stack;
}

}  // namespace

DrawGenericStruct* StructCopy(const DrawGenericStruct* item) {
  if (!item) return nullptr;
  if (!IsBox(item)) return CopyStruct(*item);
  DrawGenericStruct* head = nullptr;
  DrawGenericStruct** tail = &head;
  // The tail pointer appends each new entry at the end, so the copy keeps the source's order.
  for (const DrawGenericStruct* e = item; e; e = e->next) {
    const DrawGenericStruct* object = static_cast<const DrawBoxRefStruct*>(e)->object;
    *tail = new DrawBoxRefStruct(object ? CopyStruct(*object) : nullptr);
    tail = &(*tail)->next;
  }
  return head;
}

void StructFree(DrawGenericStruct* item) {
  if (!IsBox(item)) {
    FreeStruct(item);
    return;
  }
  // Each entry's struct is freed first; BoxFreeEntries then releases the chain's entries
  // themselves.
  for (DrawGenericStruct* e = item; e; e = e->next) FreeStruct(static_cast<DrawBoxRefStruct*>(e)->object);
  BoxFreeEntries(item);
}

void UndeletePush(DrawGenericStruct* item, const BoxCornersStruct& corners) {
  // A null item is ignored and never takes a slot.
  if (!item) return;
  UndeleteStackStruct& s = Stack();
  // When full, entry 0 is released and entries 1..8 move down to 0..7, so the new item lands in
  // the last slot.
  if (s.count == kUndeleteStackSize) {
    StructFree(s.entries[0].item);
    for (int i = 1; i < kUndeleteStackSize; ++i) s.entries[i - 1] = s.entries[i];
    --s.count;
  }
  s.entries[s.count++] = UndeleteEntryStruct{item, corners};
}

bool UndeletePop(UndeleteEntryStruct* entry) {
  UndeleteStackStruct& s = Stack();
  if (s.count == 0) return false;
  *entry = s.entries[--s.count];
  // The vacated slot is reset, so the stack no longer points at the item the caller now owns.
  s.entries[s.count] = UndeleteEntryStruct{};
  return true;
}

const UndeleteEntryStruct* UndeleteTop() {
  const UndeleteStackStruct& s = Stack();
  return s.count ? &s.entries[s.count - 1] : nullptr;
}

int UndeleteCount() { return Stack().count; }

void UndeleteClear() { Stack().Clear(); }
