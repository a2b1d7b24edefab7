// The keyboard: reading keys as the runtime's getch or the extended BIOS
// service did, and translating them into events and cursor moves.
#pragma once

// Pixels a digit key moves the cursor.
constexpr int kDigitMove = 12;

// A translated key: the event code and, for event 4, the move.
struct KeyTranslation {
  int Code = 0;  // EventCode
  int Dx = 0, Dy = 0;
};

// "ATKeyboard": read keys through the extended keyboard service, which also
// reports the keys the standard service leaves out (F11, F12).
void KeyboardSetAT(bool on);
bool KeyboardIsAT();

// "RawKeys": every key comes back as event 5 (set by the line editor).
void KeyboardSetRaw(bool on);
bool KeyboardIsRaw();
// Esc is the abort event, as Space is, unless keys are raw (a line being
// typed keeps it as a key); off, it is an ordinary key.  Off by default.
void KeyboardSetEscAborts(bool on);
bool KeyboardEscAborts();

// True when a key (or the second half of an extended key) waits.
bool KeyWaiting();
// Reads a key: its character, or 0 and then the scan code at the next read.
// Returns 0 when nothing waits.
int KeyRead();
// Drops every waiting key.
void KeyFlush();
// Reads one key and translates it (hot keys dispatched, `LastKey` set).
KeyTranslation KeyTranslate();
// The code of the last key read (256 + scan code for extended keys).
int KeyLast();
// How many keys KeyTranslate has read.  Compared before and after EventGet,
// it tells a move made by a key (the key is then KeyLast) from one made by
// the mouse or the joystick.
unsigned KeyTranslateCount();

// The key `EventPushKey` pushed back; -1 when none.
int KeyPushedBack();
void KeySetPushedBack(int code);

// Back to the start state: nothing pending, flags off.
void KeyboardReset();
