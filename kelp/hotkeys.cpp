// The hot-key table, its dispatch rule and the room that nesting needs.
#include "kelp/hotkeys.h"

#include "kelp/cursor.h"
#include "kelp/events.h"
#include "kelp/graphics.h"
#include "kelp/image_save.h"
#include "kelp/keyboard.h"
#include "kelp/message.h"
#include "platform/input_devices.h"

namespace {

struct HotKeyEntry {
  int key;
  HotKeyHandler handler;  // may be null: the key is still taken
};

struct HotKeyTable {
  HotKeyEntry entries[kHotKeyTableSize];
  int count = 0;
  int (*savedImages)() = nullptr;
  bool (*allowAsync)() = nullptr;
};

HotKeyTable table;

int SavedImages() { return table.savedImages ? table.savedImages() : 0; }

int holds = 0;  // HotKeyHolds alive

// The keys of the innermost HotKeyWaitKeys (none: null).
const int* waitKeys = nullptr;
int waitKeyCount = 0;

bool ServedByTheWait(int key) {
  for (int i = 0; i < waitKeyCount; ++i) {
    if (waitKeys[i] == key) return true;
  }
  return false;
}

// Pop-ups hold saved images and "AllowAsyncEvents" is off, or a window is
// drawing itself: nothing may run inside them, and keys keep their plain
// meaning.
bool WaitingForPopUps() {
  const bool async = table.allowAsync ? table.allowAsync() : false;
  return holds > 0 || (SavedImages() > 0 && !async);
}

const HotKeyEntry* FindEntry(int key) {
  for (int i = 0; i < table.count; ++i) {
    if (table.entries[i].key == key) return &table.entries[i];
  }
  return nullptr;
}

// A key held down repeats faster than the beep of its refusal lasts: the
// repeats already waiting are refused with it, so that the beeping stops
// soon after the key is let go.
void DropWaitingRepeats(int key) {
  const BiosKey same = BiosKeyOfCode(key);
  BiosKey next{};
  while (KeyboardBiosPeek(&next) && next.Ascii == same.Ascii && next.Scan == same.Scan) KeyboardBiosRead();
}

}  // namespace

void HotKeyDropRepeats(int key) { DropWaitingRepeats(key); }

bool HotKeyAdd(int key, HotKeyHandler handler) {
  if (table.count >= kHotKeyTableSize) return false;
  table.entries[table.count++] = {key, handler};
  return true;
}

bool HotKeyRoomToNest() {
  return TextSettingsDepth() + kNestingRoom.TextSettings <= kTextSettingsStackSize &&
         ViewportDepth() + kNestingRoom.Viewports <= kViewportStackSize &&
         CursorDepth() + kNestingRoom.CursorPushes <= kCursorMaxPushes &&
         SavedImages() + kNestingRoom.Images <= kImageStackSize;
}

bool HotKeysSuspended() { return WaitingForPopUps() || !HotKeyRoomToNest(); }

HotKeyHold::HotKeyHold() { ++holds; }
HotKeyHold::~HotKeyHold() { --holds; }

HotKeyWaitKeys::HotKeyWaitKeys(const int* keys, int count) : outer_keys_(waitKeys), outer_count_(waitKeyCount) {
  waitKeys = keys;
  waitKeyCount = keys ? count : 0;
}
HotKeyWaitKeys::~HotKeyWaitKeys() {
  waitKeys = outer_keys_;
  waitKeyCount = outer_count_;
}

bool HotKeyDispatch(int key) {
  if (WaitingForPopUps() || ServedByTheWait(key)) return false;
  const HotKeyEntry* entry = FindEntry(key);
  if (!entry) return false;
  if (!HotKeyRoomToNest()) {
    Beep(kHotKeyRefusedHigh, kHotKeyRefusedMs);
    Beep(kHotKeyRefusedLow, kHotKeyRefusedMs);
    DropWaitingRepeats(key);
    return true;
  }
  if (entry->handler) HotKeyRunNested(entry->handler, key);
  return true;
}

void HotKeyRunNested(void (*handler)(int), int argument) {
  // What the waiting command set up for its own wait: the line editor's raw
  // keys, a picking command's idle hook, its status message.
  const bool raw = KeyboardIsRaw();
  const EventIdleHandler idle = EventGetIdleHandler();
  const MessageNestStruct outer = MessageNestBegin();
  KeyboardSetRaw(false);
  EventSetIdleHandler(nullptr);
  {
    HotKeyWaitKeys whole_table(nullptr, 0);
    handler(argument);
  }
  MessageNestEnd(outer);
  EventSetIdleHandler(idle);
  KeyboardSetRaw(raw);
}

void HotKeyClearAll() { table.count = 0; }

void HotKeySetImageState(int (*saved_images)(), bool (*allow_async)()) {
  table.savedImages = saved_images;
  table.allowAsync = allow_async;
}
