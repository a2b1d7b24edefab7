// Key reading and translation.
#include "kelp/keyboard.h"

#include "kelp/events.h"
#include "kelp/hotkeys.h"
#include "platform/input_devices.h"

namespace {

struct KeyboardState {
  bool at = false;         // "ATKeyboard"
  bool raw = false;        // "RawKeys"
  int pendingScan = -1;    // scan code of an extended key whose 0 was read; -1 none
  int pushedBack = -1;     // `KeyPushedBack`; -1 none
  int lastKey = 0;         // `LastKey`
  unsigned translated = 0; // keys KeyTranslate has read
};

KeyboardState keyboard;
// The program's choice, kept over a reset of the keyboard state.
bool escAborts = false;

// Characters the grey cursor block reports in place of 0 on an extended keyboard.
constexpr int kGreyKeyPrefix = 0xE0;
// Scan codes above this exist only on the extended keyboard service (F11, F12
// and the extended shift combinations); the standard service drops them.
constexpr int kLastStandardScan = 0x84;

// The standard service never reports the extended-only keystrokes: it drops
// them from the buffer when it looks at it.
void DropExtendedOnlyKeys() {
  BiosKey front;
  while (KeyboardBiosPeek(&front) && front.Ascii == 0 && front.Scan > kLastStandardScan) KeyboardBiosRead();
}

struct Move {
  int key;  // scan code for extended keys, character for digits
  int dx, dy;
};

// Home, Up, PgUp, Left, Right, End, Down, PgDn move the cursor one pixel.
const Move kScanMoves[] = {
    {ScanHome, -1, -1}, {ScanUp, 0, -1},  {ScanPgUp, +1, -1}, {ScanLeft, -1, 0},
    {ScanRight, +1, 0}, {ScanEnd, -1, +1}, {ScanDown, 0, +1}, {ScanPgDn, +1, +1},
};

// The digits move it twelve, as laid out on the numeric keypad.
const Move kDigitMoves[] = {
    {'1', -kDigitMove, +kDigitMove}, {'2', 0, +kDigitMove},           {'3', +kDigitMove, +kDigitMove},
    {'4', -kDigitMove, 0},           {'6', +kDigitMove, 0},           {'7', -kDigitMove, -kDigitMove},
    {'8', 0, -kDigitMove},           {'9', +kDigitMove, -kDigitMove},
};

template <size_t N>
const Move* FindMove(const Move (&table)[N], int key) {
  for (const Move& m : table) {
    if (m.key == key) return &m;
  }
  return nullptr;
}

// A key that a hot key handled, or any key while `RawKeys` is set, is event 5.
bool KeyTakenAsIs(int key) { return HotKeyDispatch(key) || keyboard.raw; }

}  // namespace

void KeyboardSetAT(bool on) { keyboard.at = on; }
bool KeyboardIsAT() { return keyboard.at; }
void KeyboardSetRaw(bool on) { keyboard.raw = on; }
void KeyboardSetEscAborts(bool on) { escAborts = on; }
bool KeyboardEscAborts() { return escAborts; }
bool KeyboardIsRaw() { return keyboard.raw; }

bool KeyWaiting() {
  if (keyboard.pendingScan >= 0) return true;
  if (!keyboard.at) DropExtendedOnlyKeys();
  return KeyboardBiosWaiting();
}

int KeyRead() {
  if (keyboard.pendingScan >= 0) {
    int scan = keyboard.pendingScan;
    keyboard.pendingScan = -1;
    return scan;
  }
  if (!KeyWaiting()) return 0;
  BiosKey key = KeyboardBiosRead();
  // An extended key is 0 and then its scan code.  The grey cursor block says
  // 0xE0 in place of the 0; both services give such a key as 0 and its scan
  // code, so that the grey arrows move the cursor as the keypad's do.  0xE0
  // with no scan code is the character 224 itself.
  if (key.Ascii == 0 || (key.Ascii == kGreyKeyPrefix && key.Scan != 0)) {
    keyboard.pendingScan = key.Scan;
    return 0;
  }
  return key.Ascii;
}

void KeyFlush() {
  while (KeyWaiting()) {
    if (KeyRead() == 0) KeyRead();
  }
}

KeyTranslation KeyTranslate() {
  KeyTranslation t;
  ++keyboard.translated;
  int key = KeyRead();
  keyboard.lastKey = key;
  if (key == 0) {
    int scan = KeyRead();
    keyboard.lastKey = KeyExtended + scan;
    if (KeyTakenAsIs(keyboard.lastKey)) {
      t.Code = EventKey;
    } else if (const Move* m = FindMove(kScanMoves, scan)) {
      t = {EventMoved, m->dx, m->dy};
    } else {
      t.Code = EventKey;
    }
    return t;
  }
  if (KeyTakenAsIs(key)) {
    t.Code = EventKey;
  } else if (key == KeyTab) {
    t.Code = EventThird;
  } else if (key == KeyEnter || key == KeyLineFeed) {
    t.Code = EventSelect;
  } else if (key == KeySpace || (key == KeyEsc && escAborts)) {
    t.Code = EventAbort;
  } else if (const Move* m = FindMove(kDigitMoves, key)) {
    t = {EventMoved, m->dx, m->dy};
  } else {
    t.Code = EventKey;
  }
  return t;
}

int KeyLast() { return keyboard.lastKey; }
unsigned KeyTranslateCount() { return keyboard.translated; }

int KeyPushedBack() { return keyboard.pushedBack; }
void KeySetPushedBack(int code) { keyboard.pushedBack = code; }

void KeyboardReset() { keyboard = KeyboardState{}; }
