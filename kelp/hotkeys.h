// Hot keys: keys whose handler the toolkit calls inside `EventGet`, wherever
// the program waits (the editor's bound keys).
#pragma once

// Entries the table holds.
constexpr int kHotKeyTableSize = 50;
// With "AllowAsyncEvents", hot keys are served while fewer than this many
// screen images are saved.
constexpr int kHotKeyImageLimit = 15;

using HotKeyHandler = void (*)(int key);

// Adds (key, handler); false when the table already holds 50.  A key added
// twice keeps both entries; the first one wins.
bool HotKeyAdd(int key, HotKeyHandler handler);
// Runs the first entry with this key, unless hot keys are suspended.  True
// when an entry was found (even one with a null handler): the key counts as
// handled.
bool HotKeyDispatch(int key);
// True while screen images are saved and "AllowAsyncEvents" is off, or while
// 15 or more are saved: hot keys and menu-bar clicks wait.
bool HotKeysSuspended();
// Empties the table.
void HotKeyClearAll();

// Where the saved-image state comes from (the image save-back connects it):
// the number of saved images, and whether "AllowAsyncEvents" is on.  Unset,
// no image counts as saved.
void HotKeySetImageState(int (*saved_images)(), bool (*allow_async)());
