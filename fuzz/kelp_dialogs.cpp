// Fuzz target: the toolkit's pop-ups (menu, the four queries, the line
// editor, the form of several rows) and text-window printing under
// arbitrary mouse and key input.  After every pop-up the state stacks must
// be balanced and the screen must be exactly as it was before the pop-up
// opened; a form keeps every row within what it holds, and a cancelled one
// gives its rows back as they were.
//
// Input: byte 0 picks the pop-up (from 0xF0 the form), bytes 1-2 its size,
// the rest become script lines, two bytes an action; a form takes its rows'
// labels and texts from the input first (a byte 0 ends each, 0x01 a row).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "kelp/cursor.h"
#include "kelp/events.h"
#include "kelp/form.h"
#include "kelp/graphics.h"
#include "kelp/image_save.h"
#include "kelp/keyboard.h"
#include "kelp/menus.h"
#include "kelp/queries.h"
#include "kelp/text_window.h"
#include "kelp/windows.h"
#include "platform/graph_screen.h"
#include "platform/input_script.h"

namespace {

struct ScriptRanOut {};

const char* const kKeyNames[] = {"Left", "Right", "Up", "Down", "Home", "End", "Del", "Ins",
                                 "Backspace", "Esc", "Tab", "PgUp", "PgDn", "F1", "Enter", "Space"};

std::string ScriptFrom(const uint8_t* data, size_t size) {
  std::string script;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const int a = data[i], b = data[i + 1];
    const int x = b * 640 / 256, y = (a * 7 + b) % 480;
    switch (a % 6) {
      case 0: script += "key " + std::string(1, static_cast<char>(33 + b % 94)) + "\n"; break;
      case 1: script += std::string("key ") + kKeyNames[b % 16] + "\n"; break;
      case 2: script += "move " + std::to_string(x) + " " + std::to_string(y) + "\n"; break;
      case 3: script += "click " + std::to_string(x) + " " + std::to_string(y) + "\n"; break;
      case 4: script += "click " + std::to_string(x) + " " + std::to_string(y) + " right\n"; break;
      default: script += "key " + std::to_string(1 + b % 9) + "\n"; break;
    }
  }
  // Whatever is open ends on one of these: Space ends a menu or list, c a
  // message, n a question, Enter a line entry.
  return script + "key Space\nkey c\nkey n\nkey Enter\n";
}

// The form's script: besides the keys of the other pop-ups, bytes above
// DEL, its own keys (Alt-S, Shift-Tab) and Tab.
std::string FormScriptFrom(const uint8_t* data, size_t size) {
  std::string script;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const int a = data[i], b = data[i + 1];
    const int x = b * 640 / 256, y = (a * 7 + b) % 480;
    switch (a % 8) {
      case 0: script += "key " + std::to_string(32 + b % 95) + "\n"; break;
      case 1: script += std::string("key ") + kKeyNames[b % 16] + "\n"; break;
      case 2: script += "move " + std::to_string(x) + " " + std::to_string(y) + "\n"; break;
      case 3: script += "click " + std::to_string(x) + " " + std::to_string(y) + "\n"; break;
      case 4: script += "key " + std::to_string(128 + b % 128) + "\n"; break;
      case 5: script += b % 2 ? "key 287\n" : "key 271\n"; break;
      case 6: script += "key Tab\n"; break;
      default: script += "click " + std::to_string(x) + " " + std::to_string(y) + " right\n"; break;
    }
  }
  return script + "key Esc\n";
}

// Rows from the input's first bytes: a label, 0, a text, 0, for each row
// (a byte 1 in a text starts the next row with the same label); returns
// how many bytes were taken.
size_t FormRowsFrom(const uint8_t* data, size_t size, int count, std::vector<FormRowStruct>* rows) {
  size_t i = 0;
  auto word = [&](std::string* out) {
    while (i < size && data[i] != 0 && data[i] != 1) out->push_back(static_cast<char>(data[i++]));
    if (i < size) ++i;
  };
  for (int r = 0; r < count && i < size; ++r) {
    FormRowStruct row;
    word(&row.Label);
    word(&row.Text);
    row.MaxLength = static_cast<int>(i < size ? data[i++] : 0) - 8;  // a few below 0
    row.Shown = r % 3 - 1;
    rows->push_back(std::move(row));
  }
  return i;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "kelp_dialogs: %s\n", what);
    std::abort();
  }
}

void Open() {
  static bool open = false;
  if (open) return;
  setenv("KELP_DISPLAY", "headless", 1);
  unsetenv("KELP_INPUT");
  unsetenv("KELP_TRACE");
  KelpResume();
  InputSetDevices(InputKeyboard | InputMouse);
  InputScriptHooks hooks;
  hooks.exhausted = [] { throw ScriptRanOut{}; };
  hooks.bad_line = [](const std::string& message) {
    std::fprintf(stderr, "kelp_dialogs: %s\n", message.c_str());
    std::abort();
  };
  hooks.snapshot = [](const std::string&, std::string*) { return true; };
  InputScriptSetHooks(hooks);
  open = true;
}

const char* const kItems[] = {"Open", "Save as", "A longer item", "X", "", "Delete", "Quit"};
char rows[40][9];

void RunPopUp(int kind, int p, int q) {
  const int where = (p % 4) - 2 == -2 ? PlaceRightHalf : (p % 4) - 2 == -1 ? PlaceLeftHalf : PlaceScreenCentre;
  CursorShape arrow;
  arrow.Kind = CursorArrow;
  switch (kind % 5) {
    case 0: {
      MenuStruct* menu = MenuCreate(q % 2 ? "Title" : nullptr, kItems, 0, 1 + q % 7, ColorBlue, ColorWhite,
                                    ColorBlack, ColorYellow, p % 9, &arrow);
      const int chosen = MenuRun(menu, where);
      Check(chosen == 0 || (menu->Chosen >= 0 && menu->Chosen < menu->ItemCount), "menu choice out of range");
      MenuFree(menu);
      break;
    }
    case 1:
      QueryContinue("A message to acknowledge", ColorBlue, ColorWhite, ColorBlack, ColorYellow, p % 9, &arrow, where);
      break;
    case 2:
      QueryYesNo("A question?", ColorBlue, ColorWhite, ColorBlack, ColorYellow, p % 9, &arrow, where);
      break;
    case 3: {
      char buffer[100] = "initial text";
      const int maxLength = q % 99;
      QueryString("Entry:", buffer, maxLength, ColorBlue, ColorWhite, ColorBlack, p % 9, where);
      Check(static_cast<int>(std::string(buffer).size()) <= maxLength, "entry longer than its limit");
      break;
    }
    default: {
      const int count = q % 40, shown = 1 + p % 12;
      for (int i = 0; i < 40; ++i) std::snprintf(rows[i], sizeof rows[i], "Row %d", i);
      const int chosen = QueryList(q % 3 ? "List" : nullptr, rows, sizeof rows[0], count, shown, ColorBlue,
                                   ColorWhite, ColorBlack, ColorYellow, p % 9, &arrow, where);
      Check(chosen >= -1 && chosen < count, "list choice out of range");
      break;
    }
  }
}

void PrintText(const uint8_t* data, size_t size, int p, int q) {
  WindowReset();
  const int id = WindowCreate("Text", 4, MakeWindowRect(40, 40 + p % 100, 600, 300 + q), ColorGreen, ColorBlack,
                              nullptr, nullptr, [](int w) { WindowTextRedraw(w); });
  WindowTextInit(id, p % 2, ColorYellow, 0, ScrollBarNone, 1 + q % 2, 1 + p % 50, q % 90);
  WindowOpen(id, true, false);
  std::string line;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n' || line.size() > 300) {
      WindowPrintf(id, i % 3 != 0, "%s", line.c_str());
      line.clear();
    } else {
      line += static_cast<char>(data[i] ? data[i] : '\t');
    }
  }
  WindowPrintf(id, true, "%s|", line.c_str());
  WindowSetScrollThumb(id, true, (p % 11) / 10.0, (q % 11) / 10.0);
  WindowReset();
}

}  // namespace

void RunForm(const uint8_t* data, size_t size, int p, int q) {
  std::vector<FormRowStruct> rows;
  const size_t taken = FormRowsFrom(data, size, p % 40, &rows);
  const std::vector<FormRowStruct> given = rows;
  InputScriptOpenText(FormScriptFrom(data + taken, size - taken), "fuzz");
  CursorShape arrow;
  arrow.Kind = CursorArrow;
  const int where = q % 3 == 0 ? PlaceRightHalf : q % 3 == 1 ? PlaceLeftHalf : PlaceScreenCentre;
  bool accepted = false;
  try {
    accepted = QueryForm(q % 5 ? "Form" : nullptr, rows, ColorBlue, ColorWhite, ColorBlack, ColorYellow, p % 9, &arrow,
                         where);
  } catch (const ScriptRanOut&) {
    Check(false, "the form did not end on Esc");
  }
  Check(rows.size() == given.size(), "the form changed its number of rows");
  for (size_t i = 0; i < rows.size(); ++i) {
    Check(rows[i].Label == given[i].Label && rows[i].MaxLength == given[i].MaxLength, "a row's label or size changed");
    const size_t room = std::max<size_t>(static_cast<size_t>(std::max(given[i].MaxLength, 0)), given[i].Text.size());
    Check(rows[i].Text.size() <= room, "a row holds more than its size");
    Check(given[i].Shown >= 0 ? rows[i].Shown == 0 || rows[i].Shown == 1 : rows[i].Shown == -1,
          "a row's mark came or went");
    if (!accepted) Check(rows[i].Text == given[i].Text && rows[i].Shown == given[i].Shown, "a cancelled form kept a change");
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  Open();
  const int kind = data[0], p = data[1], q = data[2];
  if (kind < 0xF0 && kind % 6 == 5) {
    PrintText(data + 3, size - 3, p, q);
  } else {
    // Every input starts alike: buttons up, no key pushed back, the cursor centred.
    InputSetDevices(0);
    InputSetDevices(InputKeyboard | InputMouse);
    KeySetPushedBack(-1);
    CursorX = ScreenMaxX / 2;
    CursorY = ScreenMaxY / 2;
    const std::vector<uint8_t> before = GraphScreen()->pixels;
    if (kind >= 0xF0) {
      RunForm(data + 3, size - 3, p, q);
    } else {
      InputScriptOpenText(ScriptFrom(data + 3, size - 3), "fuzz");
      try {
        RunPopUp(kind, p, q);
      } catch (const ScriptRanOut&) {
        Check(false, "the pop-up did not end on Space, c, n and Enter");
      }
    }
    // The rest of the script (a release, the keys left over) is dropped.
    InputScriptClose();
    InputFlush();
    Check(GraphScreen()->pixels == before, "the screen under the pop-up was not put back");
  }
  Check(ImageDepth() == 0 && CursorDepth() == 0 && ViewportDepth() == 0 && TextSettingsDepth() == 0 &&
            QueryDepth() == 0,
        "a state stack is not balanced");
  return 0;
}
