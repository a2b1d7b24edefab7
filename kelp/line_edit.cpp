// The line editor.
#include "kelp/line_edit.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kelp/events.h"
#include "kelp/graphics.h"
#include "kelp/keyboard.h"

namespace {

// Each history row has one extra byte for the terminator. insertMode survives from one LineEdit
// call to the next.
struct LineEditState {
  char history[kEditHistorySize][kEditHistoryWidth + 1] = {};  // newest first
  int historyCount = 0;
  bool insertMode = true;  // kept between edits
};

LineEditState edit;
// Kept outside LineEditState so that LineEditReset leaves it alone.
bool replaceOffered = false;

struct KeyRow {
  int key, code;
};

// Maps EventGet key codes to edit codes. EditRedraw maps to itself, so a redraw notice passes
// through unchanged.
constexpr KeyRow kKeyTable[] = {
    {KeyLeft, EditCaretLeft},      {KeyRight, EditCaretRight},    {KeyUp, EditHistoryOlder},
    {KeyDown, EditHistoryNewer},   {KeyEnter, EditFinish},        {KeyLineFeed, EditFinish},
    {KeyDel, EditDeleteAtCaret},   {KeyIns, EditToggleInsert},    {KeyBackspace, EditDeleteLeft},
    {KeyEsc, EditClearLine},       {KeyHome, EditCaretHome},      {KeyEnd, EditCaretEnd},
    {EditRedraw, EditRedraw},
};

// Default font at size 1, top-left justified. LineEdit's caret and mark bars are sized for this
// font's 8-pixel cells.
void DefaultTextStyle() {
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::TOP_TEXT);
}

// A key that cannot act here (the caret at an end, no history, the line full).
constexpr int kRefuseBeep = 1000;
// A key the editor does not know: the refusal and a lower tone.
constexpr int kUnknownKeyBeep = 500;

void RefuseBeep() { Beep(kRefuseBeep, 100); }

// The text, caret and scroll of one edit.
struct Edit {
  std::string text;
  int p = 0;  // caret
  int h = -1;  // history position; -1 before the first Up or Down
};

// Recalling a history line puts the caret at its end.
void TakeHistory(Edit* e, int i) {
  e->h = i;
  e->text = edit.history[i];
  e->p = static_cast<int>(e->text.size());
}

void Apply(Edit* e, int code) {
  const int n = static_cast<int>(e->text.size());
  switch (code) {
    case EditCaretLeft:
      if (e->p > 0) --e->p; else RefuseBeep();
      break;
    case EditCaretRight:
      if (e->p < n) ++e->p; else RefuseBeep();
      break;
    // From h = -1 this goes to 0 (the newest), and past the oldest it wraps back to 0. With 3
    // lines: -1, 0, 1, 2, 0.
    case EditHistoryOlder:
      if (edit.historyCount == 0) RefuseBeep();
      else TakeHistory(e, e->h + 1 >= edit.historyCount ? 0 : e->h + 1);
      break;
    // From -1 or 0 this wraps to the oldest line. With 3 lines: -1, 2, 1, 0, 2.
    case EditHistoryNewer:
      if (edit.historyCount == 0) RefuseBeep();
      else TakeHistory(e, e->h <= 0 ? edit.historyCount - 1 : e->h - 1);
      break;
    case EditDeleteAtCaret:
      if (e->p < n) e->text.erase(e->p, 1); else RefuseBeep();
      break;
    case EditToggleInsert:
      edit.insertMode = !edit.insertMode;
      break;
    case EditDeleteLeft:
      // The caret steps left first, then the character it passed over is erased.
      if (e->p > 0) e->text.erase(--e->p, 1); else RefuseBeep();
      break;
    case EditClearLine:
      e->text.clear();
      e->p = 0;
      break;
    case EditCaretHome:
      e->p = 0;
      break;
    case EditCaretEnd:
      e->p = n;
      break;
    case EditRedraw:
      DefaultTextStyle();
      break;
    case EditRefused:
      RefuseBeep();
      Beep(kUnknownKeyBeep, 200);
      break;
    // A printable character is inserted in insert mode. In overwrite mode it replaces the
    // character under the caret, but at the end of the text it is always appended.
    default:
      if (code >= 32 && code <= 126) {
        const char ch = static_cast<char>(code);
        if (edit.insertMode || e->p == n) e->text.insert(e->text.begin() + e->p, ch);
        else e->text[e->p] = ch;
        ++e->p;
      }
      break;
  }
}

// Shifts every row down by one, so the oldest (row 9) is lost. The new line is cut to 80
// characters, and the count is capped at 10.
void RememberLine(const std::string& text) {
  for (int i = kEditHistorySize - 1; i > 0; --i) std::memcpy(edit.history[i], edit.history[i - 1], kEditHistoryWidth + 1);
  std::snprintf(edit.history[0], sizeof edit.history[0], "%.*s", kEditHistoryWidth, text.c_str());
  edit.historyCount = std::min(edit.historyCount + 1, kEditHistorySize);
}

}  // namespace

// Printable characters stand for themselves; any other key not in the table is EditRefused.
int LineEditTranslate(int key) {
  for (const KeyRow& row : kKeyTable)
    if (row.key == key) return row.code;
  if (key >= 32 && key <= 126) return key;
  return EditRefused;
}

// Raw mode makes every key arrive as EventKey; events that are not keys (moves, buttons) are
// thrown away while waiting.
int LineEditKey() {
  KeyboardSetRaw(true);
  int key = 0, y = 0;
  while (EventGet(&key, &y) != EventKey) {
  }
  KeyboardSetRaw(false);
  return LineEditTranslate(key);
}

char* LineEdit(int x, int y, char* buffer, int maxLength, int columns, int textColor, int backColor) {
  Edit e;
  e.text = buffer;
  e.p = static_cast<int>(e.text.size());
  TextSettingsPush();
  DefaultTextStyle();
  const int cw = bgi::textwidth("M");
  // A negative maxLength counts as 0.
  const int limit = std::max(maxLength, 0);
  // The offered text stays marked until the first key decides its fate.
  bool marked = replaceOffered && !e.text.empty();
  bool finished = false;
  for (int pass = 0; !finished; ++pass) {
    // Scrolls so the caret stays within the first columns - 1 cells. Example: columns 10, caret
    // 15: 8 < 15, so s = 15 - 10 + 2 = 7 and the caret sits in cell 8.
    const int s = columns - 2 >= e.p ? 0 : e.p - columns + 2;
    const std::string shown = e.text.substr(std::min<size_t>(s, e.text.size()), std::min(columns, kEditShownMax));
    SetColor(textColor);
    bgi::outtextxy(x, y, shown.c_str());
    // In insert mode the caret is a thin bar on the cell's bottom rows; in overwrite mode it fills
    // the whole cell.
    const int caretX = x + (e.p - s) * cw;
    const int caretTop = edit.insertMode ? y + 7 : y;
    const int markRight = x + static_cast<int>(shown.size()) * cw - 1;
    // Drawn with XOR, so drawing the same bar again erases it.
    if (marked) XorBar(x, y - 1, markRight, y + 8);
    XorBar(caretX, caretTop, caretX + 7, y + 8);
    const int code = LineEditKey();
    // Erases the caret and mark by XORing them again, then wipes the text in the back colour.
    // After the first pass a redraw skips this, because the window below has just been repainted.
    if (code != EditRedraw || pass == 0) {
      SetColor(textColor);
      XorBar(caretX, caretTop, caretX + 7, y + 8);
      if (marked) XorBar(x, y - 1, markRight, y + 8);
      SetColor(backColor);
      bgi::outtextxy(x, y, shown.c_str());
    }
    // The first key that is not a redraw unmarks the text; if that key is a printable character,
    // the old text is cleared so the character replaces it.
    if (marked && code != EditRedraw) {
      marked = false;
      if (code >= 32 && code <= 126) {
        e.text.clear();
        e.p = 0;
      }
    }
    // Where Esc aborts (KeyboardSetEscAborts), a second Esc on a line it
    // emptied ends the question with the empty answer, which cancels it.
    const bool cancelled = code == EditClearLine && e.text.empty() && KeyboardEscAborts();
    // cancelled has to be computed before Apply, because EditClearLine always leaves the text
    // empty.
    Apply(&e, code);
    finished = code == EditFinish || cancelled;
    // A key that takes the text past the limit cuts it to limit - 1 characters and beeps. Example:
    // limit 5, a sixth character inserted leaves 4.
    if (static_cast<int>(e.text.size()) > limit) {
      const int keep = std::max(limit - 1, 0);
      e.text.resize(keep);
      e.p = std::min(e.p, keep);
      RefuseBeep();
    }
  }
  // Every finished line goes into the history, including an empty or cancelled one.
  RememberLine(e.text);
  TextSettingsPop();
  // Copies the text with its terminator; the buffer must hold maxLength + 1 bytes.
  std::memcpy(buffer, e.text.c_str(), e.text.size() + 1);
  return buffer;
}

int EditHistoryCount() { return edit.historyCount; }
// An index out of range gives an empty string.
const char* EditHistoryEntry(int i) { return i >= 0 && i < edit.historyCount ? edit.history[i] : ""; }
bool EditInsertMode() { return edit.insertMode; }
void LineEditReset() { edit = LineEditState{}; }
void LineEditSetReplaceOffered(bool on) { replaceOffered = on; }
bool LineEditReplaceOffered() { return replaceOffered; }
