// Key bindings: the Zandel.BND file that binds keys to menu entries, the
// table it fills, the handler the toolkit calls for a bound key, and the
// repeat of the last bound command.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Entries the binding table holds.
constexpr int kBindingTableSize = 100;
// Characters of a label shown in a menu entry.
constexpr int kBindingLabelMax = 4;
// Characters of one read from the file (a buffer of 80 with its NUL).
constexpr int kBindingLineBuffer = 80;

// A key and the menu entry it runs.
struct KeyBinding {
  int16_t key = 0;    // character code, or 256 + scan code of an extended key
  int16_t menu = 0;   // 0..6
  int16_t entry = 0;  // from 0 within the menu
};

struct BindingTable {
  std::vector<KeyBinding> entries;  // at most kBindingTableSize, in file order
  int last_bound_key = -1;          // -1 until a bound key was pressed
};

// The program's bindings.
BindingTable& Bindings();

// Reads PROGRAM.BND (the name cut at its last '.'), searched in the current
// directory, along PATH and beside the program.  A missing or unreadable
// file is no error (one that is not a regular file gets a warning).  A
// malformed line or an unknown function name writes its message to
// standard error and gives false.
bool BindingsRead(const std::string& program_name);

// Reads bindings from an open file; `path` names it in the messages, which
// go to `errors`.
bool BindingsReadStream(std::FILE* file, const std::string& path, std::FILE* errors);

// The handler of every bound key: remembers the key and runs the first
// binding's entry.
void BoundKeyHandler(int key);

// Runs the last bound key's command again; nothing before the first.
void SameAgain();

// Forgets every binding (the menu labels stay).
void BindingsReset();
