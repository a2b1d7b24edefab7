// The query boxes.
#include "kelp/queries.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/events.h"
#include "kelp/graphics.h"
#include "kelp/image_save.h"
#include "kelp/joystick.h"
#include "kelp/keyboard.h"
#include "kelp/line_edit.h"
#include "kelp/menus.h"
#include "kelp/wheel.h"
#include "kelp/windows.h"
#include "platform/trace.h"

namespace {

// One open box.  Boxes nest when a hot key opens a query while another is
// shown, so each keeps its own record.
struct QueryFrame {
  int colour = 0;           // drawing colour before the box opened
  bool titleSaved = false;  // a title box was saved besides the box
  bool cursorPushed = false;
};

std::vector<QueryFrame> queries;
bool listFromFirst = false;  // QueryListSetFromFirst

// Box sizes: a box is as wide as its text plus a margin, and at least the minimum.
struct BoxSize {
  int minWidth, height;
};
constexpr BoxSize kContinueBox{150, 90}, kYesNoBox{180, 90}, kStringBox{150, 70}, kMessageBox{150, 40};
constexpr int kTextMargin = 10;
// The list sits this far inside its box.
constexpr int kListInset = 8;

constexpr int kButtonHeight = 20;
constexpr int kContinueWidth = 80;
constexpr int kYesNoWidth = 50;

struct Box {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool Contains(int x, int y) const { return x1 <= x && x <= x2 && y1 <= y && y <= y2; }
};

int LetterWidth() { return bgi::textwidth("M"); }
int LetterHeight() { return bgi::textheight("M"); }

// Width of a text in the default font at size 1, measured before the box
// sets that font, so the caller's text settings stay as they were.
int TextWidth(const char* text) {
  bgi::textsettingstype saved{};
  bgi::gettextsettings(&saved);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  const int width = bgi::textwidth(text);
  bgi::settextstyle(saved.font, saved.direction, saved.charsize);
  return width;
}

// Height of a text, measured as its width is.
int TextHeight(const char* text) {
  bgi::textsettingstype saved{};
  bgi::gettextsettings(&saved);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  const int height = bgi::textheight(text);
  bgi::settextstyle(saved.font, saved.direction, saved.charsize);
  return height;
}

void Button(const Box& b, const char* label, int frame, int back, int fore, int fw) {
  FrameBoxDraw(b.x1, b.x2, b.y1, b.y2, fw, frame, false, 0, ScrollBarNone, 0, ScrollBarNone);
  ColorSet(back, 2);
  bgi::bar(b.x1, b.y1, b.x2, b.y2);
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::CENTER_TEXT);
  TextShadowed((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2, ColorSet(fore, 0), label);
}

void ButtonHighlight(const Box& b, int xorColor) {
  ColorSet(xorColor, 0);
  XorBar(b.x1, b.y1, b.x2, b.y2);
}

// A line of text centred horizontally, its top at y.
void CentredText(int x, int y, int colour, const char* text) {
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::TOP_TEXT);
  TextShadowed(x, y, ColorSet(colour, 0), text);
}

void RefuseBeep() {
  Beep(kQueryBeepHigh, 100);
  Beep(kQueryBeepLow, 200);
}

// Space above the text, between text and buttons, and below the buttons.
int ButtonGap(const Box& box, int textHeight) { return (box.y2 - box.y1 - textHeight - kButtonHeight) / 3; }

int BoxWidth(const char* text, const BoxSize& size) { return std::max(TextWidth(text) + kTextMargin, size.minWidth); }

// The text of a message or question as its box shows it: in one row when
// it fits between the screen's edges (the box as it always was), else
// broken into rows that do, at blanks where it has them, otherwise at the
// row's end (after a '/' in it when there is one, so that a path breaks
// between its directories).  A line end in the text ends a row too.  The
// box grows a row height for each row; rows beyond the screen's height are
// left out, the last row shown ending in "...".
struct TextLayout {
  std::vector<std::string> rows;
  int width = 0, height = 0;  // of the box
  int textHeight = 0;         // from the top of the first row to the bottom of the last
};

void BreakParagraph(std::string_view text, size_t columns, std::vector<std::string>* rows) {
  constexpr size_t npos = std::string_view::npos;
  while (text.size() > columns) {
    const size_t blank = text.rfind(' ', columns);
    size_t cut = blank, next = blank + 1;
    // A word after the blank that no row could hold starts on this row.
    if (blank != npos && std::min(text.find(' ', blank + 1), text.size()) - (blank + 1) > columns) cut = npos;
    if (cut == npos || cut == 0) {
      const size_t slash = text.rfind('/', columns - 1);
      cut = next = slash != npos && slash > 0 && (blank == npos || slash > blank) ? slash + 1 : columns;
    }
    rows->emplace_back(text.substr(0, cut));
    text.remove_prefix(next);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  rows->emplace_back(text);
}

TextLayout LayOutText(const char* text, int frameWidth, const BoxSize& size) {
  TextLayout layout;
  const int widest = ScreenMaxX - 2 * frameWidth;  // the box's width within the screen
  const std::string_view whole(text);
  if (whole.find('\n') == std::string_view::npos && TextWidth(text) + kTextMargin <= widest) {
    layout.rows.emplace_back(whole);
  } else {
    const size_t columns = static_cast<size_t>(std::max((widest - kTextMargin) / TextWidth("M"), 1));
    size_t start = 0;
    for (size_t end; (end = whole.find('\n', start)) != std::string_view::npos; start = end + 1)
      BreakParagraph(whole.substr(start, end - start), columns, &layout.rows);
    BreakParagraph(whole.substr(start), columns, &layout.rows);
    const size_t fitting = static_cast<size_t>(std::max((ScreenMaxY - 2 * frameWidth - size.height) / kMenuRowHeight + 1, 1));
    if (layout.rows.size() > fitting) {
      layout.rows.resize(fitting);
      std::string& last = layout.rows.back();
      last = last.substr(0, std::min(last.size(), columns - std::min<size_t>(columns, 3))) + "...";
    }
  }
  int widestRow = 0;
  for (const std::string& row : layout.rows) widestRow = std::max(widestRow, TextWidth(row.c_str()));
  const int extraRows = static_cast<int>(layout.rows.size()) - 1;
  layout.width = std::max(widestRow + kTextMargin, size.minWidth);
  layout.height = size.height + extraRows * kMenuRowHeight;
  layout.textHeight = extraRows * kMenuRowHeight + TextHeight(layout.rows.front().c_str());
  return layout;
}

// The rows centred on x, the first one's top at y.
void CentredRows(int x, int y, int colour, const TextLayout& layout) {
  for (size_t i = 0; i < layout.rows.size(); ++i)
    CentredText(x, y + static_cast<int>(i) * kMenuRowHeight, colour, layout.rows[i].c_str());
}

Box OpenBox(int where, int width, int height, const CursorShape* cursor, int fw, int frame, int back, int vBarPos) {
  Box b;
  QueryBoxOpen(where, width, height, cursor, fw, frame, back, &b.x1, &b.y1, &b.x2, &b.y2, vBarPos);
  return b;
}

// The list of QueryList: its items, the rows shown and the first of them.
struct ListView {
  const void* items;
  int stride, count, rows;
  int left, top, right, bottom;
  int back, fore;
  int first = 0;
};

void ListDraw(const ListView& v) {
  ColorSet(v.back, 1);
  bgi::bar(v.left - 2, v.top, v.right, v.bottom + 1);
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::TOP_TEXT);
  for (int i = v.first; i < std::min(v.first + v.rows, v.count); ++i) {
    const std::string text(MenuItemText(v.items, v.stride, i));
    TextShadowed(v.left, v.top + kMenuRowHeight * (i - v.first), ColorSet(v.fore, 0), text.c_str());
  }
}

int ListRowAt(const ListView& v, int x, int y) {
  if (x < v.left || x > v.right || y < v.top || y > v.bottom) return -1;
  const int r = (y - v.top) / kMenuRowHeight;
  return r < v.rows && v.first + r < v.count ? r : -1;
}

// The first item to show after a key moved the cursor by `key` (0: not a
// key), or -1 when the move is an ordinary one.  PgDn and PgUp turn a page of
// rows, Home and End go to the start and the end; Up and Down (and their
// keypad digits 8 and 2) scroll by one row when the highlight stood at the
// first or last row shown and the move left that row (`row`: the row under
// the cursor after the move).
int ScrolledFirst(const ListView& v, int key, int lit, int row) {
  const int lastPage = std::max(v.count - v.rows, 0);
  switch (key) {
    case KeyPgDn: return std::max(v.first, std::min(v.first + v.rows, lastPage));
    case KeyPgUp: return std::max(v.first - v.rows, 0);
    case KeyHome: return 0;
    case KeyEnd: return lastPage;
    case KeyUp:
    case '8':
      return lit == 0 && row != lit && v.first > 0 ? v.first - 1 : -1;
    case KeyDown:
    case '2':
      return lit >= 0 && lit == v.rows - 1 && row != lit && v.first + v.rows < v.count ? v.first + 1 : -1;
    default: return -1;
  }
}

// The joystick's calibration talks to the user through these boxes.
void CalibrationMessage(const char* text, void (*routine)()) {
  CursorShape arrow;
  arrow.Kind = CursorArrow;
  MessageBoxRun(text, routine, ColorRed, ColorBlue, ColorYellow, 8, &arrow, PlaceScreenCentre);
}

void CalibrationFailed(const char* text) {
  CursorShape arrow;
  arrow.Kind = CursorArrow;
  QueryContinue(text, ColorRed, ColorBlue, ColorYellow, ColorMagenta, 8, &arrow, PlaceScreenCentre);
}

// Connected when the program starts, so that the calibration that switching
// the joystick on runs can already show its boxes.
const bool calibrationConnected = [] {
  JoystickSetCalibrationUi({CalibrationMessage, CalibrationFailed});
  return true;
}();

}  // namespace

void QueryBoxOpen(int where, int width, int height, const CursorShape* cursor, int frameWidth, int frameColor,
                  int backColor, int* x1, int* y1, int* x2, int* y2, int vBarPos) {
  QueryFrame frame;
  if (cursor) {
    CursorPush();
    CursorSetShape(cursor);
    frame.cursorPushed = true;
  }
  ViewportPush();
  ViewportSet(0, 0, ScreenMaxX, ScreenMaxY);
  TextSettingsPush();
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::BOTTOM_TEXT);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  frame.colour = GetColor();
  queries.push_back(frame);
  int cx = ScreenMaxX / 2, cy = ScreenMaxY / 2;
  if (where == PlaceLeftHalf) cx = ScreenMaxX / 4;
  if (where == PlaceRightHalf) cx = ScreenMaxX / 2 + ScreenMaxX / 4;
  if (where > 0) {
    const WindowRect r = WindowGetRect(where);
    cx = (r.X1 + r.X2) / 2;
    cy = (r.Y1 + r.Y2) / 2;
  }
  *x1 = cx - width / 2;
  *y1 = cy - height / 2;
  *x2 = *x1 + width;
  *y2 = *y1 + height;
  ClampBox(x1, y1, x2, y2, frameWidth);
  FrameBoxDraw(*x1, *x2, *y1, *y2, frameWidth, frameColor, true, frameColor, ScrollBarNone, frameColor, vBarPos);
  ColorSet(backColor, 1);
  bgi::bar(*x1, *y1, *x2, *y2);
}

void QueryBoxClose(const CursorShape*) {
  if (queries.empty()) KelpFatal("Save image stack underflow.");
  const QueryFrame frame = queries.back();
  queries.pop_back();
  ImageRestore();
  if (frame.titleSaved) ImageRestore();
  ViewportPop();
  TextSettingsPop();
  SetColor(frame.colour);
  if (frame.cursorPushed) CursorPop();
}

int QueryDepth() { return static_cast<int>(queries.size()); }

void QueryListSetFromFirst(bool on) { listFromFirst = on; }

void QueryContinue(const char* text, int frame, int back, int fore, int xorColor, int frameWidth,
                   const CursorShape* cursor, int where) {
  const TextLayout layout = LayOutText(text, frameWidth, kContinueBox);
  const Box box = OpenBox(where, layout.width, layout.height, cursor, frameWidth, frame, back, ScrollBarNone);
  const int gap = ButtonGap(box, layout.textHeight);
  const int mid = box.x1 + box.x2;
  const Box button{(mid - kContinueWidth) / 2, box.y2 - gap - kButtonHeight, (mid + kContinueWidth) / 2, box.y2 - gap};
  Button(button, "Continue", frame, back, fore, frameWidth);
  CentredRows(mid / 2, box.y1 + gap, fore, layout);
  CursorX = (button.x1 + button.x2) / 2;
  CursorY = (button.y1 + button.y2) / 2;
  bool lit = false, done = false, byEsc = false;
  int event = EventMoved, a = CursorX, b = CursorY;
  while (!done) {
    if (event == EventMoved) {
      if (button.Contains(CursorX, CursorY) != lit) {
        ButtonHighlight(button, xorColor);
        lit = !lit;
      }
    } else if (event == EventSelect && button.Contains(a, b)) {
      done = true;
    } else if (event == EventAbort && byEsc) {
      done = true;  // Esc acknowledges, where it aborts (KeyboardSetEscAborts)
    } else if (event == EventSelect || event == EventAbort) {
      RefuseBeep();
    } else if (event == EventKey && (a == 'c' || a == 'C')) {
      done = true;
    }
    if (!done) {
      const unsigned keys = KeyTranslateCount();
      event = EventGet(&a, &b);
      byEsc = KeyTranslateCount() != keys && KeyLast() == KeyEsc;
    }
  }
  QueryBoxClose(cursor);
  TraceQuery(text, "Continue");
}

int QueryYesNo(const char* text, int frame, int back, int fore, int xorColor, int frameWidth,
               const CursorShape* cursor, int where) {
  const TextLayout layout = LayOutText(text, frameWidth, kYesNoBox);
  const Box box = OpenBox(where, layout.width, layout.height, cursor, frameWidth, frame, back, ScrollBarNone);
  const int gap = ButtonGap(box, layout.textHeight);
  const int q = (box.x2 - box.x1) / 4;
  const int top = box.y2 - gap - kButtonHeight, bottom = box.y2 - gap;
  const Box buttons[2] = {{box.x2 - q - kYesNoWidth / 2, top, box.x2 - q + kYesNoWidth / 2, bottom},   // 0: No
                          {box.x1 + q - kYesNoWidth / 2, top, box.x1 + q + kYesNoWidth / 2, bottom}};  // 1: Yes
  Button(buttons[1], "Yes", frame, back, fore, frameWidth);
  Button(buttons[0], "No", frame, back, fore, frameWidth);
  CentredRows((box.x1 + box.x2) / 2, box.y1 + gap, fore, layout);
  CursorX = (buttons[1].x1 + buttons[1].x2) / 2;
  CursorY = (top + bottom) / 2;
  int lit = -1, answer = -1;
  int event = EventMoved, a = CursorX, b = CursorY;
  while (answer < 0) {
    if (event == EventMoved) {
      const int under = buttons[1].Contains(CursorX, CursorY) ? 1 : buttons[0].Contains(CursorX, CursorY) ? 0 : -1;
      if (under != lit) {
        if (lit >= 0) ButtonHighlight(buttons[lit], xorColor);
        if (under >= 0) ButtonHighlight(buttons[under], xorColor);
        lit = under;
      }
    } else if (event == EventSelect && lit >= 0) {
      answer = lit;
    } else if (event == EventSelect || event == EventAbort) {
      RefuseBeep();
    } else if (event == EventKey && (a == 'y' || a == 'Y')) {
      answer = 1;
    } else if (event == EventKey && (a == 'n' || a == 'N')) {
      answer = 0;
    }
    if (answer < 0) event = EventGet(&a, &b);
  }
  QueryBoxClose(cursor);
  TraceQuery(text, answer ? "Yes" : "No");
  return answer;
}

char* QueryString(const char* prompt, char* buffer, int maxLength, int frame, int back, int fore, int frameWidth,
                  int where) {
  const Box box = OpenBox(where, BoxWidth(prompt, kStringBox), kStringBox.height, nullptr, frameWidth, frame, back,
                          ScrollBarNone);
  const int quarter = (box.y2 - box.y1) / 4;
  CentredText((box.x1 + box.x2) / 2, box.y1 + quarter, fore, prompt);
  const int columns = (box.x2 - box.x1 - 40) / LetterWidth();
  const int x = box.x1 + 20, y = box.y2 - quarter - 10;
  const int underline = y + LetterHeight() + 3;
  ColorSet(fore, 0);
  bgi::line(x, underline, x + columns * LetterWidth(), underline);
  const int textColour = ColorSet(fore, 0);
  const int backColour = ColorSet(back, 1);
  LineEdit(x, y, buffer, maxLength, columns, textColour, backColour);
  QueryBoxClose(nullptr);
  TraceQuery(prompt, buffer);
  return buffer;
}

int QueryList(const char* title, const void* items, int stride, int count, int rows, int frame, int back, int fore,
              int xorColor, int frameWidth, const CursorShape* cursor, int where) {
  const int width = MenuItemColumns(items, stride, count) * TextWidth("M") + 2 * kListInset;
  const Box box = OpenBox(where, width, rows * kMenuRowHeight + 2 * kListInset, cursor, frameWidth, frame, back,
                          ScrollBarLeft);
  ListView v{items, stride, count, rows, box.x1 + kListInset, box.y1 + kListInset, box.x2 - kListInset,
             box.y2 - kListInset, back, fore};
  ListDraw(v);
  if (title) {
    TitleBoxDraw(box.x1 - frameWidth - kScrollBarWidth, box.x2 + frameWidth, box.y1 - frameWidth - 2, frameWidth,
                 title, true, frame, fore, back);
    queries.back().titleSaved = true;
  }
  const double thumb = count > rows ? static_cast<double>(rows) / count : 1.0;
  auto thumbDraw = [&](double start) {
    ScrollBarDraw(box.x1 - kScrollBarWidth, box.y1, box.x1 - 1, box.y2, start, thumb, true, fore);
  };
  thumbDraw(0);
  if (!listFromFirst) {
    CursorX = (box.x1 + box.x2) / 2;
    CursorY = (box.y1 + box.y2) / 2;
  }
  const int letterHeight = LetterHeight();
  auto highlight = [&](int r) {
    if (r < 0) return;
    ColorSet(xorColor, 0);
    XorBar(box.x1 + 7, v.top + kMenuRowHeight * r - 1, box.x2 - 7, v.top + kMenuRowHeight * r + letterHeight + 1);
  };
  int lit = -1, result = -2;
  int event = EventMoved, a = CursorX, b = CursorY;
  int fromX = CursorX, fromY = CursorY;  // the cursor before the event
  bool byKey = false;                    // the event is a key's move
  bool fromKeyboard = false;             // the event came from a key
  if (listFromFirst && count > 0) {
    highlight(0);
    lit = 0;
    event = EventNone;
  }
  while (result == -2) {
    if (listFromFirst && event == EventMoved && EventWheelTurn().Steps == 0) {
      // The lit row follows the mouse over the rows and the keys, and
      // stays lit when the cursor leaves the list.
      int row = lit;
      if (byKey) {
        CursorX = fromX;
        CursorY = fromY;
        const int key = KeyLast();
        int target = v.first + std::max(lit, 0);
        if (key == KeyUp || key == '8') target -= 1;
        if (key == KeyDown || key == '2') target += 1;
        if (key == KeyPgUp) target -= v.rows;
        if (key == KeyPgDn) target += v.rows;
        if (key == KeyHome) target = 0;
        if (key == KeyEnd) target = v.count - 1;
        target = std::clamp(target, 0, std::max(v.count - 1, 0));
        int first = v.first;
        if (target < first) first = target;
        if (target >= first + v.rows) first = target - v.rows + 1;
        if (first != v.first) {
          highlight(lit);
          lit = -1;
          v.first = first;
          ListDraw(v);
          thumbDraw(static_cast<double>(v.first) / count);
        }
        row = target - v.first;
      } else if (const int under = ListRowAt(v, CursorX, CursorY); under >= 0) {
        row = under;
      }
      if (row != lit) {
        highlight(lit);
        highlight(row);
        lit = row;
      }
    } else if (listFromFirst && event == EventSelect && !fromKeyboard && ListRowAt(v, a, b) >= 0) {
      result = v.first + ListRowAt(v, a, b);
    } else if (event == EventNone) {
    } else if (event == EventMoved) {
      int next = byKey ? ScrolledFirst(v, KeyLast(), lit, ListRowAt(v, CursorX, CursorY)) : -1;
      // The wheel over the box or its bar scrolls by rows.
      const WheelTurnStruct& turn = EventWheelTurn();
      if (turn.Steps != 0 && box.x1 - kScrollBarWidth <= turn.X && turn.X <= box.x2 && box.y1 <= turn.Y &&
          turn.Y <= box.y2) {
        const int lastPage = std::max(v.count - v.rows, 0);
        next = std::clamp(v.first - turn.Steps * kWheelLinesPerNotch, 0, lastPage);
      } else if (next >= 0) {
        // A key that scrolls leaves the cursor, and so the highlighted row, where it was.
        CursorX = fromX;
        CursorY = fromY;
      }
      if (next >= 0 && next != v.first) {
        highlight(lit);
        lit = -1;
        v.first = next;
        ListDraw(v);
        thumbDraw(static_cast<double>(v.first) / count);
      }
      const int r = ListRowAt(v, CursorX, CursorY);
      if (r != lit) {
        highlight(lit);
        highlight(r);
        lit = r;
      }
    } else if (event == EventSelect && lit >= 0) {
      result = v.first + lit;
    } else if (event == EventSelect && box.x1 - 14 <= a && a <= box.x1 && box.y1 <= b && b <= box.y2) {
      const double f = static_cast<double>(b - box.y1) / (box.y2 - box.y1);
      thumbDraw(f);
      // A click at the very bottom still leaves one item to see.
      v.first = std::min(static_cast<int>(count * f), std::max(count - 1, 0));
      ListDraw(v);
    } else if (event == EventAbort) {
      result = -1;
    }
    if (result == -2) {
      fromX = CursorX;
      fromY = CursorY;
      const unsigned keys = KeyTranslateCount();
      event = EventGet(&a, &b);
      fromKeyboard = KeyTranslateCount() != keys;
      byKey = event == EventMoved && fromKeyboard;
    }
  }
  QueryBoxClose(cursor);
  const std::string heading(title ? title : "");
  if (result >= 0) {
    const std::string choice(MenuItemText(items, stride, result));
    TraceList(heading, &choice);
  } else {
    TraceList(heading, nullptr);
  }
  return result;
}

void MessageBoxRun(const char* text, void (*routine)(), int frameColor, int backColor, int textColor, int frameWidth,
                   const CursorShape* cursor, int where) {
  const Box box = OpenBox(where, BoxWidth(text, kMessageBox), kMessageBox.height, cursor, frameWidth, frameColor, backColor,
                          ScrollBarNone);
  bgi::settextjustify(bgi::CENTER_TEXT, bgi::CENTER_TEXT);
  TextShadowed((box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2, ColorSet(textColor, 0), text);
  TraceMessageShown(text);
  if (routine) routine();
  QueryBoxClose(cursor);
  TraceMessageErased(text);
}
