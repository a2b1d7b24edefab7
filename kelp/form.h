// A form: one box of several labelled rows of text, each row optionally
// with a shown/hidden mark, filled in at once.  Tab (or Down) goes to the
// next row, Shift-Tab (or Up) to the one before; Alt-S or a click on the
// mark turns a row's mark over; Enter accepts the whole form, Esc or the
// second button cancels it.  The box saves the screen under it as every
// query does.
#pragma once

#include <string>
#include <vector>

#include "kelp/cursor.h"

struct FormRowStruct {
  std::string Label;
  std::string Text;
  int MaxLength = 0;  // characters the row holds; a longer starting text raises it
  int Shown = -1;     // -1 no mark; 0 hidden; 1 shown
};

// Keys of the form besides the editing keys of a line.
constexpr int kFormKeyShowHide = 256 + 0x1F;  // Alt-S
constexpr int kFormKeyBackTab = 256 + 0x0F;   // Shift-Tab

// Characters of a row's text the box shows at once.
constexpr int kFormColumns = 36;
// Pixels from one row to the next.
constexpr int kFormRowHeight = 14;

// The hint line under the rows, and what it says after a refused character.
constexpr const char* kFormHint = "Tab: next  Alt-S: show  Enter: OK  Esc: cancel";
constexpr const char* kFormFullFormat = "%s holds at most %d characters";

// Runs the form titled `title` over `rows` (their texts and marks change as
// the user types) at `where` (as the queries).  True when accepted; on
// cancel the rows are as they were given.
bool QueryForm(const char* title, std::vector<FormRowStruct>& rows, int frame, int back, int fore, int xorColor,
               int frameWidth, const CursorShape* cursor, int where);

// Pixels of the form's box for these rows (width, height), as QueryForm
// lays it out.
void FormBoxSize(const char* title, const std::vector<FormRowStruct>& rows, int* width, int* height);

// What the form did with the last key it was given (tests of the keys
// without a screen): the row the caret is in after it.
struct FormStateStruct {
  int Row = 0;
  int Caret = 0;
  enum Outcome { Going, Accepted, Cancelled } Done = Going;
  bool Marked = false;  // the row's text is offered: the first character typed replaces it
  std::string Refused;  // the message of a character refused for a full row; empty otherwise
};
// Applies one key code (as EventGet gives it with keys raw) to the rows.
void FormApplyKey(std::vector<FormRowStruct>& rows, FormStateStruct& state, int key);
