// Keys pressed in the window become the codes the PC keyboard gave them.
#include "platform/window_keys.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

namespace {

TEST(WindowKeyCode, PcCodesOfKeysAndCombinations) {
  struct Case {
    SDL_Keycode key;
    uint16_t mod;
    int code;  // 0: no code of its own, the key's text counts
  };
  const Case cases[] = {
      {SDLK_RETURN, KMOD_NONE, 13},        {SDLK_ESCAPE, KMOD_NONE, 27},      {SDLK_BACKSPACE, KMOD_NONE, 8},
      {SDLK_TAB, KMOD_NONE, 9},            {SDLK_TAB, KMOD_LSHIFT, 256 + 15},  // Shift-Tab
      {SDLK_UP, KMOD_NONE, 328},           {SDLK_UP, KMOD_LSHIFT, 328},       {SDLK_DELETE, KMOD_NONE, 339},
      // Function keys: alone, with Shift, Ctrl and Alt.
      {SDLK_F1, KMOD_NONE, 315},           {SDLK_F10, KMOD_NONE, 324},        {SDLK_F1, KMOD_RSHIFT, 256 + 0x54},
      {SDLK_F10, KMOD_LSHIFT, 256 + 0x5D}, {SDLK_F1, KMOD_LCTRL, 256 + 0x5E}, {SDLK_F10, KMOD_RCTRL, 256 + 0x67},
      {SDLK_F1, KMOD_LALT, 256 + 0x68},    {SDLK_F10, KMOD_LALT, 256 + 0x71}, {SDLK_F11, KMOD_NONE, 256 + 0x85},
      {SDLK_F12, KMOD_NONE, 256 + 0x86},   {SDLK_F12, KMOD_LSHIFT, 256 + 0x88}, {SDLK_F11, KMOD_LALT, 256 + 0x8B},
      // Alt with letters and digits; the right Alt is AltGr on many layouts and types.
      {SDLK_x, KMOD_LALT, 256 + 0x2D},     {SDLK_a, KMOD_LALT, 256 + 0x1E},   {SDLK_q, KMOD_LALT, 256 + 0x10},
      {SDLK_m, KMOD_LALT, 256 + 0x32},     {SDLK_1, KMOD_LALT, 256 + 0x78},   {SDLK_0, KMOD_LALT, 256 + 0x81},
      {SDLK_q, KMOD_RALT, 0},
      // Control letters; plain and shifted letters are text.
      {SDLK_a, KMOD_LCTRL, 1},             {SDLK_z, KMOD_RCTRL, 26},          {SDLK_a, KMOD_NONE, 0},
      {SDLK_a, KMOD_LSHIFT, 0},            {SDLK_SPACE, KMOD_NONE, 0},
      // The keypad: cursor keys with Num Lock off, digits (text) with it on.
      {SDLK_KP_8, KMOD_NONE, 328},         {SDLK_KP_7, KMOD_NONE, 327},       {SDLK_KP_3, KMOD_NONE, 337},
      {SDLK_KP_0, KMOD_NONE, 338},         {SDLK_KP_PERIOD, KMOD_NONE, 339},  {SDLK_KP_8, KMOD_NUM, 0},
      {SDLK_KP_ENTER, KMOD_NUM, 13},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowKeyCode(c.key, c.mod), c.code) << SDL_GetKeyName(c.key) << " with modifiers " << c.mod;
}

}  // namespace
