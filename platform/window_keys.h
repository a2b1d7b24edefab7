// The toolkit's key codes for keys pressed in the SDL2 window: what the PC
// keyboard BIOS reported for the same keys.
#pragma once

#include <cstdint>

// The key code of a key pressed in the window, from SDL's key symbol and
// modifier state (SDL_Keycode, SDL_Keymod): a control character, or 256 plus
// the PC scan code of an extended key (F1, Shift-F1, Alt-X, the keypad's
// arrows with Num Lock off ...).  0 when the key has no code of its own;
// printable characters arrive as text instead.
int WindowKeyCode(int32_t sdl_key, uint16_t sdl_mod);
