// The one-line editor of the text queries: a caret, insert and overwrite
// modes, a history of the last ten lines entered shared by every edit, and
// a length limit.
#pragma once

// What LineEditKey makes of a key; the printable characters 32..126 stand
// for themselves.
enum LineEditCode : int {
  EditCaretLeft = 256,
  EditCaretRight = 257,
  EditHistoryOlder = 258,
  EditHistoryNewer = 259,
  EditFinish = 260,
  EditDeleteAtCaret = 261,
  EditToggleInsert = 262,
  EditDeleteLeft = 263,
  EditClearLine = 264,
  EditCaretHome = 265,
  EditCaretEnd = 266,
  EditRedraw = 510,  // a window was redrawn under the edit: the text style is set again
  EditRefused = 511,
};

// Lines the history keeps, and the characters kept of each.
constexpr int kEditHistorySize = 10;
constexpr int kEditHistoryWidth = 80;
// Characters shown at most, whatever the columns.
constexpr int kEditShownMax = 79;

// Waits for a key (every key comes back as a key while it waits) and translates it.
int LineEditKey();
// The code for a key code of EventGet.
int LineEditTranslate(int key);
// Edits the text in `buffer` at (x, y) in `columns` characters until Enter;
// the buffer (maxLength + 1 characters) receives the result.  The colours
// are device colours.
char* LineEdit(int x, int y, char* buffer, int maxLength, int columns, int textColor, int backColor);

// The history, newest first.
int EditHistoryCount();
const char* EditHistoryEntry(int i);
bool EditInsertMode();
// Empties the history and goes back to insert mode (the replace setting
// below is kept).
void LineEditReset();
// Off by default.  On: a line edit that starts with a text shows it marked,
// and a character typed first replaces it; any other key first (a caret
// key, Backspace, Del, Ins, the history, Esc) unmarks it and the text is
// edited as usual.
void LineEditSetReplaceOffered(bool on);
bool LineEditReplaceOffered();
