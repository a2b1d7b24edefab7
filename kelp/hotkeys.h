// Hot keys: keys whose handler the toolkit calls inside `EventGet`, wherever
// the program waits (the editor's bound keys).
#pragma once

// Entries the table holds.
constexpr int kHotKeyTableSize = 50;
// With "AllowAsyncEvents", hot keys are served while fewer than this many
// screen images are saved.
constexpr int kHotKeyImageLimit = 15;

// A hot key or a menu-bar click runs a command inside the wait of whatever
// is open, and that command's pop-ups, status message, cursor changes and
// redraws push onto the same stacks as the ones below it.  A command is
// therefore started only while every stack has this many entries free: the
// most that the pop-ups of one command hold at once (a query over a status
// message with a rubber-band cursor, a redraw of a window on top of it).
// Otherwise the key is refused with the two-tone beep and nothing nests, so
// no run of keys or clicks can fill a stack, however long a key is held.
struct NestingRoom {
  int TextSettings;  // of the 10 text settings
  int Viewports;     // of the 20 viewports
  int CursorPushes;  // of the 18 cursor pushes
  int Images;        // of the 20 saved images: 6 free means fewer than 15 saved
};
constexpr NestingRoom kNestingRoom{4, 6, 6, 20 - kHotKeyImageLimit + 1};
// The beep of a refused hot key: high, then low.
constexpr int kHotKeyRefusedHigh = 1400, kHotKeyRefusedLow = 400, kHotKeyRefusedMs = 100;

using HotKeyHandler = void (*)(int key);

// Adds (key, handler); false when the table already holds 50.  A key added
// twice keeps both entries; the first one wins.
bool HotKeyAdd(int key, HotKeyHandler handler);
// Runs the first entry with this key.  True when an entry was found (even
// one with a null handler): the key counts as handled.  While screen images
// are saved and "AllowAsyncEvents" is off, nothing runs and the key is not
// handled (it comes back as a plain key), and so while a HotKeyHold lives;
// while the stacks lack the room of
// `kNestingRoom`, the key is handled by refusing it with the beep, and its
// repeats that wait in the keyboard buffer go with it.
bool HotKeyDispatch(int key);
// True while screen images are saved and "AllowAsyncEvents" is off, while a
// HotKeyHold lives, or while the stacks lack room for one more command: hot
// keys and menu-bar clicks wait.
bool HotKeysSuspended();
// Held while a window draws itself: a command run from a key at a message
// in the middle (a part missing from the libraries) could close the window
// or change what it shows under the drawing, so keys keep their plain
// meaning until the drawing is done.
class HotKeyHold {
 public:
  HotKeyHold();
  ~HotKeyHold();
  HotKeyHold(const HotKeyHold&) = delete;
  HotKeyHold& operator=(const HotKeyHold&) = delete;
};
// Keys that the wait under way serves itself before the table (a part that
// hangs on the pointer turns with letters): while a HotKeyWaitKeys lives,
// HotKeyDispatch leaves its keys alone and they come back as plain keys.
// A command nested in that wait sees the whole table again.
class HotKeyWaitKeys {
 public:
  HotKeyWaitKeys(const int* keys, int count);
  ~HotKeyWaitKeys();
  HotKeyWaitKeys(const HotKeyWaitKeys&) = delete;
  HotKeyWaitKeys& operator=(const HotKeyWaitKeys&) = delete;

 private:
  const int* outer_keys_;
  int outer_count_;
};
// True while every stack keeps the room of `kNestingRoom`.
bool HotKeyRoomToNest();
// Runs `handler`(argument) as a command nested in the current wait.  What
// the command below set up for its wait is set aside meanwhile: its status
// message (the nested command may show its own; one it leaves is erased),
// the raw keys of a line being edited and the idle hook of picking.
void HotKeyRunNested(void (*handler)(int), int argument);
// Drops the repeats of `key` that wait in the keyboard buffer: a key held
// down that the program refuses (with a beep and a message that lasts
// longer than a repeat) is refused once, not once per repeat.
void HotKeyDropRepeats(int key);
// Empties the table.
void HotKeyClearAll();

// Where the saved-image state comes from (the image save-back connects it):
// the number of saved images, and whether "AllowAsyncEvents" is on.  Unset,
// no image counts as saved.
void HotKeySetImageState(int (*saved_images)(), bool (*allow_async)());
