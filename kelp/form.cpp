// The form of several rows.
#include "kelp/form.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "kelp/events.h"
#include "kelp/graphics.h"
#include "kelp/keyboard.h"
#include "kelp/line_edit.h"
#include "kelp/queries.h"
#include "kelp/windows.h"
#include "platform/bgi.h"
#include "platform/trace.h"

namespace {

constexpr int kInset = 10;
constexpr int kLetter = 8;        // the default font's cell
constexpr int kMarkColumns = 3;   // "[x]"
constexpr int kBeepHigh = 1000;   // a key that cannot act

// A byte a row keeps as typed: the printable ASCII characters and the
// bytes above DEL (letters of other alphabets as their one-byte codes).
bool Typable(int key) { return (key >= 32 && key <= 126) || (key >= 128 && key <= 255); }

// A null text counts as zero columns, and each byte counts as one column.
int Columns(const char* text) { return static_cast<int>(std::string(text ? text : "").size()); }

int LabelColumns(const std::vector<FormRowStruct>& rows) {
  int widest = 0;
  for (const FormRowStruct& row : rows) widest = std::max(widest, Columns(row.Label.c_str()));
  // The widest label plus one column of gap. For labels "Name" and "Password" this gives 8 + 1 = 9
  // columns, so the text starts 72 pixels right of the label.
  return widest + 1;
}

// Rows the screen has room for at once.
int RowsFitting(int count) {
  // The room left after four insets and three row heights (title, the gap under it, and the hint).
  // For ScreenMaxY 479 this is (479 - 40 - 42) / 14 = 28 rows, and at least one row is always
  // shown.
  const int room = (ScreenMaxY - 4 * kInset - 3 * kFormRowHeight) / kFormRowHeight;
  return std::max(1, std::min(count, room));
}

// Where everything of the open form is.
struct FormLayout {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the box
  int labelX = 0, textX = 0, markX = 0;
  int firstRowY = 0, hintY = 0;
  int shownRows = 0;
  int first = 0;  // the row shown at the top

  int RowY(int row) const { return firstRowY + (row - first) * kFormRowHeight; }
  int RowAt(int y, int count) const {
    // This test comes first because integer division would round a slightly negative offset up to
    // row 0.
    if (y < firstRowY - 2) return -1;
    // Two pixels above each row still count as that row. With firstRowY 100 and first 0, y 113
    // gives (113 - 100 + 2) / 14 = 1.
    const int r = first + (y - firstRowY + 2) / kFormRowHeight;
    return r < count && r < first + shownRows ? r : -1;
  }
};

// The part of `text` the row shows: from where the caret stays in view.
int ScrollStart(int caret) { return kFormColumns - 2 >= caret ? 0 : caret - kFormColumns + 2; }

// Repaints the row's background and then draws the label, the visible slice of text, the underline
// and the mark. On the current row it also XORs the label, the offered text and a one-cell caret
// bar.
void DrawRow(const FormLayout& l, const FormRowStruct& row, int index, bool current, int caret, bool marked, int back,
             int fore, int xorColor) {
  const int y = l.RowY(index);
  ColorSet(back, 1);
  bgi::bar(l.labelX - 2, y - 2, l.x2 - kInset + 2, y + kLetter + 3);
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::TOP_TEXT);
  TextShadowed(l.labelX, y, ColorSet(fore, 0), row.Label.c_str());
  // Only the current row scrolls to follow its caret; the other rows show their text from the
  // start.
  const int start = current ? ScrollStart(caret) : 0;
  const std::string shown = row.Text.substr(std::min<size_t>(start, row.Text.size()), kFormColumns);
  SetColor(ColorSet(fore, 0));
  bgi::outtextxy(l.textX, y, shown.c_str());
  bgi::line(l.textX, y + kLetter + 2, l.textX + kFormColumns * kLetter, y + kLetter + 2);
  if (row.Shown >= 0) bgi::outtextxy(l.markX, y, row.Shown ? "[x]" : "[ ]");
  if (current) {
    ColorSet(xorColor, 0);
    XorBar(l.labelX - 2, y - 1, l.textX - 4, y + kLetter);
    if (marked && !shown.empty()) XorBar(l.textX, y - 1, l.textX + static_cast<int>(shown.size()) * kLetter - 1, y + kLetter);
    // The caret's column within the slice. A caret at 40 scrolls the text by 40 - 36 + 2 = 6, so
    // the caret is drawn in column 34.
    const int caretX = l.textX + (caret - start) * kLetter;
    XorBar(caretX, y + kLetter - 1, caretX + kLetter - 1, y + kLetter);
  }
}

void DrawHint(const FormLayout& l, const std::string& text, int back, int fore) {
  ColorSet(back, 1);
  bgi::bar(l.x1 + 2, l.hintY - 2, l.x2 - 2, l.hintY + kLetter + 2);
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::TOP_TEXT);
  TextShadowed((l.x1 + l.x2) / 2, l.hintY, ColorSet(fore, 0), text.c_str());
  // The hint is centred, and left justification is put back for the row drawing that follows.
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::TOP_TEXT);
}

void MoveTo(std::vector<FormRowStruct>& rows, FormStateStruct& s, int row) {
  const int count = static_cast<int>(rows.size());
  if (count == 0) return;
  // Moving wraps around in both directions. With three rows, -1 becomes (-1 % 3 + 3) % 3 = 2 and 3
  // becomes 0.
  s.Row = (row % count + count) % count;
  s.Caret = static_cast<int>(rows[s.Row].Text.size());
  // A row entered offers its text as a line edit does (ReplaceOffered).
  s.Marked = LineEditReplaceOffered() && !rows[s.Row].Text.empty();
}

}  // namespace

void FormApplyKey(std::vector<FormRowStruct>& rows, FormStateStruct& s, int key) {
  s.Refused.clear();
  // A form with no rows only reacts to Enter and Esc. Every other key leaves the state unchanged.
  if (rows.empty()) {
    s.Done = key == KeyEsc ? FormStateStruct::Cancelled : key == KeyEnter ? FormStateStruct::Accepted : s.Done;
    return;
  }
  FormRowStruct& row = rows[s.Row];
  const int n = static_cast<int>(row.Text.size());
  // The caret is clamped because the caller may have changed the text between keys.
  s.Caret = std::clamp(s.Caret, 0, n);
  // The first key on an offered text decides its fate: a character typed
  // replaces it, any other key keeps it (Alt-S only turns the mark over).
  if (s.Marked && key != kFormKeyShowHide) {
    s.Marked = false;
    if (Typable(key) && row.MaxLength > 0) {
      row.Text.clear();
      s.Caret = 0;
      // Marked is false by now, so this second call inserts the key into the emptied row. A row
      // with MaxLength 0 keeps its offered text, since the key would be refused anyway.
      FormApplyKey(rows, s, key);
      return;
    }
  }
  switch (key) {
    case KeyEnter:
    case KeyLineFeed: s.Done = FormStateStruct::Accepted; return;
    case KeyEsc: s.Done = FormStateStruct::Cancelled; return;
    case KeyTab:
    case KeyDown: MoveTo(rows, s, s.Row + 1); return;
    case kFormKeyBackTab:
    case KeyUp: MoveTo(rows, s, s.Row - 1); return;
    case kFormKeyShowHide:
      if (row.Shown >= 0) row.Shown = !row.Shown; else Beep(kBeepHigh, 100);
      return;
    case KeyLeft: if (s.Caret > 0) --s.Caret; return;
    case KeyRight: if (s.Caret < n) ++s.Caret; return;
    case KeyHome: s.Caret = 0; return;
    case KeyEnd: s.Caret = n; return;
    case KeyBackspace:
      // Backspace removes the character before the caret, so the caret moves back first.
      if (s.Caret > 0) row.Text.erase(static_cast<size_t>(--s.Caret), 1); else Beep(kBeepHigh, 100);
      return;
    case KeyDel:
      if (s.Caret < n) row.Text.erase(static_cast<size_t>(s.Caret), 1); else Beep(kBeepHigh, 100);
      return;
    default: break;
  }
  // Other extended keys, such as F1, are ignored without a beep.
  if (!Typable(key)) return;
  if (n >= row.MaxLength) {
    // Nothing typed is ever cut off afterwards: a full row takes no more.
    Beep(kBeepHigh, 100);
    char note[96];
    std::snprintf(note, sizeof note, kFormFullFormat, row.Label.c_str(), row.MaxLength);
    // The hint line shows this message until the next key comes in.
    s.Refused = note;
    return;
  }
  row.Text.insert(row.Text.begin() + s.Caret, static_cast<char>(key));
  ++s.Caret;
}

void FormBoxSize(const char* title, const std::vector<FormRowStruct>& rows, int* width, int* height) {
  // Label columns, text columns, a one-column gap and the mark, in pixels. With 9 label columns
  // this is (9 + 36 + 1 + 3) * 8 = 392. The height adds three row heights for the title, the gap
  // and the hint.
  const int inner = (LabelColumns(rows) + kFormColumns + 1 + kMarkColumns) * kLetter;
  const int words = std::max(Columns(title), Columns(kFormHint)) * kLetter;
  *width = std::max(inner, words) + 2 * kInset;
  *height = (RowsFitting(static_cast<int>(rows.size())) + 3) * kFormRowHeight + 2 * kInset;
}

bool QueryForm(const char* title, std::vector<FormRowStruct>& rows, int frame, int back, int fore, int xorColor,
               int frameWidth, const CursorShape* cursor, int where) {
  // This copy restores everything on cancel, and restores the row limits on accept.
  const std::vector<FormRowStruct> given = rows;
  // Each limit is raised to the length of the starting text, so that text can be edited without
  // being refused.
  for (FormRowStruct& row : rows) row.MaxLength = std::max(row.MaxLength, static_cast<int>(row.Text.size()));
  int width = 0, height = 0;
  FormBoxSize(title, rows, &width, &height);
  FormLayout l;
  QueryBoxOpen(where, width, height, cursor, frameWidth, frame, back, &l.x1, &l.y1, &l.x2, &l.y2, ScrollBarNone);
  const int count = static_cast<int>(rows.size());
  l.shownRows = RowsFitting(count);
  l.labelX = l.x1 + kInset;
  l.textX = l.labelX + LabelColumns(rows) * kLetter;
  l.markX = l.textX + (kFormColumns + 1) * kLetter;
  // The rows start two row heights below the title.
  l.firstRowY = l.y1 + kInset + 2 * kFormRowHeight;
  l.hintY = l.y2 - kInset - kLetter;
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::TOP_TEXT);
  TextShadowed((l.x1 + l.x2) / 2, l.y1 + kInset, ColorSet(fore, 0), title ? title : "");
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::TOP_TEXT);

  FormStateStruct s;
  MoveTo(rows, s, 0);
  auto drawAll = [&] {
    for (int r = l.first; r < std::min(count, l.first + l.shownRows); ++r)
      DrawRow(l, rows[r], r, r == s.Row, s.Caret, r == s.Row && s.Marked, back, fore, xorColor);
  };
  // Scrolls the view so that the current row is shown. A true result means every row moved, so all
  // of them are redrawn.
  auto follow = [&] {
    const int before = l.first;
    if (s.Row < l.first) l.first = s.Row;
    if (s.Row >= l.first + l.shownRows) l.first = s.Row - l.shownRows + 1;
    return before != l.first;
  };
  drawAll();
  DrawHint(l, kFormHint, back, fore);
  bool hinted = false;
  while (s.Done == FormStateStruct::Going) {
    const int oldRow = s.Row;
    int a = 0, b = 0;
    // Raw only while waiting. Enter, Tab, Esc and Space then come back as EventKey codes for
    // FormApplyKey rather than as button events.
    KeyboardSetRaw(true);
    const int event = EventGet(&a, &b);
    KeyboardSetRaw(false);
    if (event == EventKey && a == EditRedraw) {
      // A window was drawn over by a bound command: the box stays, its
      // text style comes back.
      bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
      bgi::settextjustify(bgi::LEFT_TEXT, bgi::TOP_TEXT);
      continue;
    }
    if (event == EventKey) {
      FormApplyKey(rows, s, a);
    } else if (event == EventAbort) {
      s.Done = FormStateStruct::Cancelled;
    } else if (event == EventSelect) {
      // A click counts only inside the rows' horizontal span and on a row that is shown.
      const int r = a >= l.labelX && a < l.x2 - kInset ? l.RowAt(b, count) : -1;
      if (r < 0) {
        Beep(kBeepHigh, 100);
      } else if (a >= l.markX) {
        MoveTo(rows, s, r);
        // A click on the mark column toggles the mark. On a row without a mark this beeps through
        // FormApplyKey.
        FormApplyKey(rows, s, kFormKeyShowHide);
      } else {
        MoveTo(rows, s, r);
      }
    } else {
      // Movement, the third button and other events change nothing, so nothing is redrawn.
      continue;
    }
    // The box is about to close, so the last state is not drawn.
    if (s.Done != FormStateStruct::Going) break;
    if (follow()) {
      drawAll();
    } else {
      // The previous row is redrawn as not current, which removes its highlight and caret.
      if (oldRow != s.Row) DrawRow(l, rows[oldRow], oldRow, false, 0, false, back, fore, xorColor);
      DrawRow(l, rows[s.Row], s.Row, true, s.Caret, s.Marked, back, fore, xorColor);
    }
    // A refusal puts its message in the hint line. The next event after it puts the normal hint
    // back once.
    if (!s.Refused.empty() || hinted) DrawHint(l, s.Refused.empty() ? kFormHint : s.Refused, back, fore);
    hinted = !s.Refused.empty();
  }
  QueryBoxClose(cursor);
  if (s.Done == FormStateStruct::Accepted) {
    for (const FormRowStruct& row : rows) TraceQuery(row.Label, row.Shown == 1 ? row.Text + " (shown)" : row.Text);
    // The rows still line up with the copy by index, because the form never adds or removes rows.
    for (size_t i = 0; i < rows.size(); ++i) rows[i].MaxLength = given[i].MaxLength;
    return true;
  }
  TraceQuery(title ? title : "", "cancelled");
  // Restores the texts, marks and limits as they were given.
  rows = given;
  return false;
}
