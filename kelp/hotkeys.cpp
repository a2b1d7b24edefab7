// The hot-key table and its dispatch rule.
#include "kelp/hotkeys.h"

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

}  // namespace

bool HotKeyAdd(int key, HotKeyHandler handler) {
  if (table.count >= kHotKeyTableSize) return false;
  table.entries[table.count++] = {key, handler};
  return true;
}

bool HotKeysSuspended() {
  int saved = table.savedImages ? table.savedImages() : 0;
  bool async = table.allowAsync ? table.allowAsync() : false;
  if (saved == 0) return false;
  return !async || saved >= kHotKeyImageLimit;
}

bool HotKeyDispatch(int key) {
  if (HotKeysSuspended()) return false;
  for (int i = 0; i < table.count; ++i) {
    if (table.entries[i].key == key) {
      if (table.entries[i].handler) table.entries[i].handler(key);
      return true;
    }
  }
  return false;
}

void HotKeyClearAll() { table.count = 0; }

void HotKeySetImageState(int (*saved_images)(), bool (*allow_async)()) {
  table.savedImages = saved_images;
  table.allowAsync = allow_async;
}
