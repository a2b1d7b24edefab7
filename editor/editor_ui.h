// The editor's own way of asking and telling the user: the toolkit's
// queries and status message in the configured pop-up colours, so that
// every command speaks in one voice.
#pragma once

#include <string>
#include <vector>

#include "kelp/menus.h"

// A message the user acknowledges with "Continue".
void EditorInform(const std::string& text);
// The same placed at `where`, as EditorAskYesNoAt.
void EditorInformAt(const std::string& text, int where);
// A yes/no question; true for yes.
bool EditorAskYesNo(const std::string& question);
// The same placed at `where` (0 the screen's centre, -1 / -2 its left or
// right half, a window id that window's centre).
bool EditorAskYesNoAt(const std::string& question, int where);
// A list selection titled `title`; the index chosen, or -1.
int EditorChooseFromList(const std::string& title, const std::vector<std::string>& items);
// A one-line answer of up to `max_length` characters starting from
// `initial`; false when the answer is empty.
bool EditorAskString(const std::string& prompt, const std::string& initial, int max_length, std::string* answer);
// The same placed at `where`, as EditorAskYesNoAt.
bool EditorAskStringAt(const std::string& prompt, const std::string& initial, int max_length, std::string* answer,
                       int where);
// A pop-up menu of `count` entries in the pop-up colours with the arrow
// cursor, titled `title` (none when null); the caller keeps it.
MenuStruct* EditorPopUpMenu(const char* title, const char* const* items, int count);
// The one-line status message in the screen's top-left corner, and its removal.
void EditorStatusShow(const std::string& text);
void EditorStatusRemove();
