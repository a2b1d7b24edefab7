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
// The same placed at `where`, as EditorAskYesNoAt.  An initial text longer
// than the answer may be is not offered cut short (it could name something
// else): nothing is offered, and a status message says so while the
// question is open.
bool EditorAskStringAt(const std::string& prompt, const std::string& initial, int max_length, std::string* answer,
                       int where);
// A one-line answer that starts from a file or directory path.  A path too
// long for the answer is offered relative to the current directory when it
// lies inside it and that fits, else not at all; a status message says which
// while the question is open.
bool EditorAskPath(const std::string& prompt, const std::string& path, int max_length, std::string* answer);
// A path as a prompt shows it in at most `room` characters: whole when it
// fits, else "..." and its end.
std::string PathForPrompt(const std::string& path, int room);
// What EditorAskPath offers for `path` with the current directory `cwd`,
// and the note it shows (empty when the path is offered as it is).
std::string OfferedPath(const std::string& path, const std::string& cwd, int max_length, std::string* note);
// A pop-up menu of `count` entries in the pop-up colours with the arrow
// cursor, titled `title` (none when null); the caller keeps it.
MenuStruct* EditorPopUpMenu(const char* title, const char* const* items, int count);
// The one-line status message in the screen's top-left corner, and its removal.
void EditorStatusShow(const std::string& text);
void EditorStatusRemove();
