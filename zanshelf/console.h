// The console key read of the overwrite question.
#pragma once

// A key read that returned no key (end of input or a read error).
inline constexpr int kNoKey = -1;

// Reads one key without echo: on a terminal, one keystroke with line
// editing and echo turned off (no Enter needed); otherwise one byte of
// standard input.  Returns the key's byte value, or kNoKey.
int ReadKeyWithoutEcho();

// True when standard input is a terminal.
bool InputIsTerminal();
