#include "editor/bindings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "editor/menus.h"
#include "kelp/hotkeys.h"
#include "schematic/file_search.h"

namespace {

constexpr const char* kWordSeparators = " \t\r\n";
constexpr const char* kSameAgainName = "SameAgain";

void SameAgainKey(int /*key*/) { SameAgain(); }

// The file name: the program name cut at its last '.', then ".BND".
std::string BindingsFileName(const std::string& program_name) {
  std::string base = program_name;
  const size_t slash = base.find_last_of('/');
  if (slash != std::string::npos) base = base.substr(slash + 1);
  const size_t dot = base.find_last_of('.');
  if (dot != std::string::npos) base.resize(dot);
  return base + ".BND";
}

// A "%d" conversion: blanks, an optional sign, at least one digit.
bool ParseKeyCode(const char* word, int* key) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(word, &end, 10);
  if (end == word) return false;
  *key = static_cast<int16_t>(value);
  return true;
}

// Drops what a read left of the current line, up to and with its line end.
void SkipRestOfLine(std::FILE* file) {
  for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file)) {
  }
}

// Applies one line; false after writing the line's error message.
bool ApplyLine(char* line, const std::string& path, int number, std::FILE* errors) {
  char* save = nullptr;
  const char* name = strtok_r(line, kWordSeparators, &save);
  const char* label = name ? strtok_r(nullptr, kWordSeparators, &save) : nullptr;
  const char* code = label ? strtok_r(nullptr, kWordSeparators, &save) : nullptr;
  int key = 0;
  if (!code || !ParseKeyCode(code, &key)) {
    std::fprintf(errors, "Wrong format, binding file \"%s\", line %d.\n", path.c_str(), number);
    return false;
  }
  const std::string_view function(name);
  if (std::string_view(kSameAgainName).substr(0, function.size()) == function &&
      function.size() <= std::strlen(kSameAgainName)) {
    HotKeyAdd(key, SameAgainKey);
    return true;
  }
  BindingTable& table = Bindings();
  int menu = 0, entry = 0;
  if (static_cast<int>(table.entries.size()) >= kBindingTableSize || !MenuFindEntry(function, &menu, &entry)) {
    std::fprintf(errors, "No such function as \"%s\", binding file \"%s\", line %d.\n", name, path.c_str(), number);
    return false;
  }
  table.entries.push_back(KeyBinding{static_cast<int16_t>(key), static_cast<int16_t>(menu),
                                     static_cast<int16_t>(entry)});
  // The toolkit keeps 50 keys; a binding beyond that stays in the table unused.
  HotKeyAdd(key, BoundKeyHandler);
  MenuEntrySetLabel(menu, entry, label);
  return true;
}

}  // namespace

BindingTable& Bindings() {
  static BindingTable table;
  return table;
}

bool BindingsRead(const std::string& program_name) {
  const std::optional<std::string> found = SearchProgramFile(BindingsFileName(program_name));
  if (!found) return true;
  std::string why;
  std::FILE* file = OpenRegularFile(*found, &why);
  if (!file) {
    std::fprintf(stderr, "Warning: Binding file \"%s\" not read: %s.\n", found->c_str(), why.c_str());
    return true;
  }
  const bool ok = BindingsReadStream(file, *found, stderr);
  std::fclose(file);
  return ok;
}

bool BindingsReadStream(std::FILE* file, const std::string& path, std::FILE* errors) {
  char buffer[kBindingLineBuffer];
  int number = 0;
  while (std::fgets(buffer, sizeof buffer, file)) {
    ++number;
    // A line longer than one read stays one line: its tail is not read as
    // a binding of its own, and the line numbers of the messages stay true.
    if (!std::strchr(buffer, '\n')) SkipRestOfLine(file);
    if (buffer[0] == ';' || buffer[0] == '\n' || buffer[0] == '\r') continue;
    if (!ApplyLine(buffer, path, number, errors)) return false;
  }
  return true;
}

void BoundKeyHandler(int key) {
  BindingTable& table = Bindings();
  for (const KeyBinding& binding : table.entries) {
    if (binding.key != static_cast<int16_t>(key)) continue;
    // A key refused inside a running command is not one to repeat, and
    // the repeats of a key held down go with it; one that leaves a
    // repeating command for its own (KeysSwitchTools) is the key pressed.
    if (MenuCommandRefused(binding.menu, binding.entry)) {
      if (ToolSwitchPending())
        table.last_bound_key = key;
      else
        HotKeyDropRepeats(key);
      return;
    }
    table.last_bound_key = key;
    MenuCommand(binding.menu, binding.entry - kBoundEntryOffset);
    return;
  }
  table.last_bound_key = key;
}

void SameAgain() {
  const int key = Bindings().last_bound_key;
  if (key != -1) BoundKeyHandler(key);
}

void BindingsReset() {
  Bindings() = BindingTable{};
  HotKeyClearAll();
}
