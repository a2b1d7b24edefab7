/*
 * Wraps the toolkit's pop-up queries, menus and status message so that each one gets the
 * configured pop-up colours, the frame width and an arrow cursor, and is centred on the screen
 * unless a placement is given. The string questions copy the initial text into a zero-filled
 * buffer for QueryString. When the initial text is too long for the answer, nothing is offered and
 * a note is shown as the status message while the question is open, nested inside any message
 * already on screen. OfferedPath and PathForPrompt shorten long paths for answers and prompts.
 */
#include "editor/editor_ui.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "editor/directory.h"
#include "editor/editor_state.h"
#include "editor/options.h"
#include "kelp/cursor.h"
#include "kelp/graphics.h"
#include "kelp/menus.h"
#include "kelp/message.h"
#include "kelp/queries.h"

namespace {

// Only Kind is set; the other fields keep whatever CursorShape's default construction gives them.
CursorShape ArrowCursor() {
  CursorShape shape;
  shape.Kind = CursorArrow;
  return shape;
}

// Rows a list shows: the list height, no more than the items, at least one.
int ListHeight(int count) { return std::max(1, std::min(count, Editor().list_height)); }

}  // namespace

void EditorInform(const std::string& text) { EditorInformAt(text, PlaceScreenCentre); }

void EditorInformAt(const std::string& text, int where) {
  const ZandelOptionsStruct& o = ZandelOptions();
  const CursorShape arrow = ArrowCursor();
  QueryContinue(text.c_str(), o.PopUpFrameColor, o.PopUpBackColor, o.PopUpForeColor, o.PopUpXorColor, o.FrameWidth,
                &arrow, where);
}

bool EditorAskYesNo(const std::string& question) { return EditorAskYesNoAt(question, PlaceScreenCentre); }

bool EditorAskYesNoAt(const std::string& question, int where) {
  const ZandelOptionsStruct& o = ZandelOptions();
  const CursorShape arrow = ArrowCursor();
  // Only a return of 1 counts as yes; any other value from QueryYesNo gives false.
  return QueryYesNo(question.c_str(), o.PopUpFrameColor, o.PopUpBackColor, o.PopUpForeColor, o.PopUpXorColor,
                    o.FrameWidth, &arrow, where) == 1;
}

int EditorChooseFromList(const std::string& title, const std::vector<std::string>& items) {
  // An empty list returns -1 at once, so ListHeight never sees zero items.
  if (items.empty()) return -1;
  const ZandelOptionsStruct& o = ZandelOptions();
  const CursorShape arrow = ArrowCursor();
  // These pointers point into the strings of `items`, so `items` must not change while the query
  // is open.
  std::vector<const char*> texts;
  texts.reserve(items.size());
  for (const std::string& item : items) texts.push_back(item.c_str());
  const int count = static_cast<int>(texts.size());
  // An empty title is passed as null, and the list starts at item 0; with 3 items and a
  // list_height of 10, ListHeight gives 3 rows.
  return QueryList(title.empty() ? nullptr : title.c_str(), texts.data(), 0, count, ListHeight(count),
                   o.PopUpFrameColor, o.PopUpBackColor, o.PopUpForeColor, o.PopUpXorColor, o.FrameWidth, &arrow,
                   PlaceScreenCentre);
}

bool EditorAskString(const std::string& prompt, const std::string& initial, int max_length, std::string* answer) {
  return EditorAskStringAt(prompt, initial, max_length, answer, PlaceScreenCentre);
}

namespace {

std::string TooLongNote(size_t length, int max_length) {
  char note[96];
  // For a length of 300 and a maximum of 254 this gives "Nothing offered: 300 characters, more
  // than 254".
  std::snprintf(note, sizeof note, "Nothing offered: %zu characters, more than %d", length, max_length);
  return note;
}

// The query with `note` as the status message while it is open; a message
// shown already is set aside and comes back afterwards.
bool AskWithNote(const std::string& prompt, const std::string& initial, int max_length, std::string* answer,
                 int where, const std::string& note) {
  // Without a note, the question is asked with no message nesting at all.
  if (note.empty()) return EditorAskStringAt(prompt, initial, max_length, answer, where);
  const MessageNestStruct outer = MessageNestBegin();
  EditorStatusShow(note);
  const bool given = EditorAskStringAt(prompt, initial, max_length, answer, where);
  MessageNestEnd(outer);
  return given;
}

}  // namespace

bool EditorAskStringAt(const std::string& prompt, const std::string& initial, int max_length, std::string* answer,
                       int where) {
  // A negative max_length counts as 0, so any non-empty initial text is too long; the retry offers
  // "", which always fits, so it cannot recurse again.
  if (initial.size() > static_cast<size_t>(std::max(max_length, 0)))
    return AskWithNote(prompt, "", max_length, answer, where, TooLongNote(initial.size(), max_length));
  const ZandelOptionsStruct& o = ZandelOptions();
  // The buffer holds at least max_length + 2 bytes and always at least 3; the copy fits because
  // the check above bounds the initial size, and the zero fill terminates it.
  std::vector<char> buffer(static_cast<size_t>(std::max(max_length, 1)) + 2, '\0');
  std::copy(initial.begin(), initial.end(), buffer.begin());
  // The line edit shows the cursor while it waits for each key: it waits in
  // the screen's corner, away from the entry line, and comes back where it
  // was afterwards.
  CursorPush();
  CursorX = ScreenMaxX;
  CursorY = ScreenMaxY;
  QueryString(prompt.c_str(), buffer.data(), max_length, o.PopUpFrameColor, o.PopUpBackColor, o.PopUpForeColor,
              o.FrameWidth, where);
  CursorPop();
  *answer = buffer.data();
  // An empty answer gives false even when the user confirmed the line.
  return !answer->empty();
}

std::string OfferedPath(const std::string& path, const std::string& cwd, int max_length, std::string* note) {
  note->clear();
  const size_t room = static_cast<size_t>(std::max(max_length, 0));
  if (path.size() <= room) return path;
  // For cwd "/home/a" and path "/home/a/docs/x.zdl" (18 characters) with max 10, inside is
  // "/home/a/" (8 characters), and the 10 characters left, "docs/x.zdl", fit.
  const std::string inside = cwd.empty() || cwd.back() != '/' ? cwd + "/" : cwd;
  if (!cwd.empty() && path.size() > inside.size() && path.compare(0, inside.size(), inside) == 0 &&
      path.size() - inside.size() <= room) {
    char text[96];
    std::snprintf(text, sizeof text, "Full name has %zu characters: offered relative to the current directory",
                  path.size());
    *note = text;
    return path.substr(inside.size());
  }
  *note = TooLongNote(path.size(), max_length);
  return "";
}

std::string PathForPrompt(const std::string& path, int room) {
  static constexpr std::string_view kCutMark = "...";
  // A room below 3 is raised to 3; with room 10, "/usr/local/share" keeps its last 7 characters
  // and becomes "...l/share".
  const size_t fits = static_cast<size_t>(std::max(room, static_cast<int>(kCutMark.size())));
  if (path.size() <= fits) return path;
  return std::string(kCutMark) + path.substr(path.size() - (fits - kCutMark.size()));
}

bool EditorAskPath(const std::string& prompt, const std::string& path, int max_length, std::string* answer) {
  std::string note;
  const std::string offered = OfferedPath(path, CurrentDirectory(), max_length, &note);
  return AskWithNote(prompt, offered, max_length, answer, PlaceScreenCentre, note);
}

MenuStruct* EditorPopUpMenu(const char* title, const char* const* items, int count) {
  const ZandelOptionsStruct& o = ZandelOptions();
  const CursorShape arrow = ArrowCursor();
  return MenuCreate(title, items, 0, count, o.PopUpFrameColor, o.PopUpBackColor, o.PopUpForeColor, o.PopUpXorColor,
                    o.FrameWidth, &arrow);
}

void EditorStatusShow(const std::string& text) {
  const ZandelOptionsStruct& o = ZandelOptions();
  // The old message is erased first, so only one status message is ever drawn.
  if (MessageShown()) MessageErase();
  MessageDraw(text.c_str(), o.PopUpForeColor, o.PopUpBackColor);
}

void EditorStatusRemove() {
  if (MessageShown()) MessageErase();
}
