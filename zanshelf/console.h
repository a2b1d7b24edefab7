// The console key read of the overwrite question.
#pragma once

// A key read that returned no key (end of input or a read error).
inline constexpr int kNoKey = -1;

// Writes `question` to standard output and reads the answer as one key
// without echo: on a terminal, one keystroke with line editing and echo
// turned off (no Enter needed), the cursor then moving to a fresh line;
// otherwise one byte of standard input.  Returns the key's byte value, or
// kNoKey.
int AskOneKey(const char* question);
