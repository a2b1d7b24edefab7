// Window keys to the toolkit's key codes, by the PC keyboard's scan codes.
#include "platform/window_keys.h"

#include <SDL_keyboard.h>

#include <cstddef>
#include <iterator>

#include "platform/input_event.h"

namespace {

constexpr int kExtended = 256;  // extended keys are 256 plus the scan code

enum Modifier { kPlain, kShift, kCtrl, kAlt, kModifiers };

// Keys without a character of their own, whatever the modifiers.
struct KeyRow {
  SDL_Keycode sdl;
  int key;
};
constexpr KeyRow kPlainKeys[] = {
    {SDLK_RETURN, 13},         {SDLK_KP_ENTER, 13},       {SDLK_ESCAPE, 27},          {SDLK_BACKSPACE, 8},
    {SDLK_UP, kKeyUp},         {SDLK_DOWN, kKeyDown},     {SDLK_LEFT, kKeyLeft},      {SDLK_RIGHT, kKeyRight},
    {SDLK_HOME, kKeyHome},     {SDLK_END, kKeyEnd},       {SDLK_PAGEUP, kKeyPgUp},    {SDLK_PAGEDOWN, kKeyPgDn},
    {SDLK_INSERT, kKeyIns},    {SDLK_DELETE, kKeyDel},
};

// The keypad's second meaning, with Num Lock off (on, it types digits).
constexpr KeyRow kKeypadKeys[] = {
    {SDLK_KP_7, kKeyHome}, {SDLK_KP_8, kKeyUp},   {SDLK_KP_9, kKeyPgUp}, {SDLK_KP_4, kKeyLeft},
    {SDLK_KP_6, kKeyRight}, {SDLK_KP_1, kKeyEnd}, {SDLK_KP_2, kKeyDown},  {SDLK_KP_3, kKeyPgDn},
    {SDLK_KP_0, kKeyIns},  {SDLK_KP_PERIOD, kKeyDel},
};

// Scan codes of F1..F10 alone and with Shift, Ctrl and Alt, and of F11, F12.
constexpr int kF1ScanCodes[kModifiers] = {0x3B, 0x54, 0x5E, 0x68};
constexpr int kF11ScanCodes[kModifiers] = {0x85, 0x87, 0x89, 0x8B};

// Alt with a letter or digit gives the key's scan code.
constexpr int kAltLetterScanCodes[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A..M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N..Z
};
constexpr int kAltOneScanCode = 0x78;  // Alt-1 .. Alt-9, then Alt-0
constexpr int kShiftTabScanCode = 0x0F;

int Lookup(const KeyRow* rows, size_t count, SDL_Keycode sdl) {
  for (size_t i = 0; i < count; ++i)
    if (rows[i].sdl == sdl) return rows[i].key;
  return 0;
}

// Which modifier counts, as the BIOS ranked them: Alt, then Ctrl, then
// Shift.  Only the left Alt: the right one is AltGr on many layouts, which
// types characters.
Modifier Held(uint16_t mod) {
  if (mod & KMOD_LALT) return kAlt;
  if (mod & KMOD_CTRL) return kCtrl;
  if (mod & KMOD_SHIFT) return kShift;
  return kPlain;
}

}  // namespace

int WindowKeyCode(int32_t sdl_key, uint16_t sdl_mod) {
  const SDL_Keycode sym = sdl_key;
  const Modifier held = Held(sdl_mod);
  if (int key = Lookup(kPlainKeys, std::size(kPlainKeys), sym)) return key;
  if (!(sdl_mod & KMOD_NUM))
    if (int key = Lookup(kKeypadKeys, std::size(kKeypadKeys), sym)) return key;
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return kExtended + kF1ScanCodes[held] + (sym - SDLK_F1);
  if (sym == SDLK_F11 || sym == SDLK_F12) return kExtended + kF11ScanCodes[held] + (sym - SDLK_F11);
  if (sym == SDLK_TAB) return held == kShift ? kExtended + kShiftTabScanCode : 9;
  if (held == kAlt && sym >= SDLK_a && sym <= SDLK_z) return kExtended + kAltLetterScanCodes[sym - SDLK_a];
  if (held == kAlt && sym >= SDLK_1 && sym <= SDLK_9) return kExtended + kAltOneScanCode + (sym - SDLK_1);
  if (held == kAlt && sym == SDLK_0) return kExtended + kAltOneScanCode + 9;
  // Control with a letter gives the control character.
  if (held == kCtrl && sym >= SDLK_a && sym <= SDLK_z) return static_cast<int>(sym - SDLK_a) + 1;
  return 0;
}
