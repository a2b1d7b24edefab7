// Text windows.
#include "kelp/text_window.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kelp/events.h"
#include "kelp/graphics.h"
#include "kelp/memory.h"
#include "kelp/window_state.h"
#include "kelp/windows.h"

namespace {

// Row i of the flat buffer: each row takes Columns + 1 bytes, so it always has room for its
// terminating NUL.
char* Line(TextBufferStruct* t, int i) { return t->Lines + static_cast<size_t>(i) * (t->Columns + 1); }

TextBufferStruct* TextOf(WindowStruct* w) {
  // Every text routine gets its buffer through here, so any call on a window that WindowTextInit
  // has not set up stops the program.
  if (w->Flags != WindowTextual || !w->TextRecord) KelpFatal("Window is not initialized to support text.");
  return w->TextRecord;
}

// Copies a formatted line: tabs to the next multiple of 8 columns, other
// control characters dropped, at most `columns` characters.
void CopyLine(char* out, const char* in, int columns) {
  int col = 0;
  for (const char* c = in; *c && col < columns; ++c) {
    const unsigned char ch = static_cast<unsigned char>(*c);
    if (ch == '\t') {
      // A tab fills with spaces up to the next stop but never past `columns`: at col 3 the stop is
      // 8, and at col 8 it is 16.
      const int stop = std::min(columns, (col / kTextTabWidth + 1) * kTextTabWidth);
      while (col < stop) out[col++] = ' ';
    } else if (ch >= 0x20 && ch != 0x7F) {
      out[col++] = static_cast<char>(ch);
    }
  }
  // col is at most `columns`, and the row holds columns + 1 bytes, so the terminator always fits.
  out[col] = '\0';
}

// The last text row used (rows 0..n): one row fewer for an input line.
int LastRow(const WindowStruct* w, const TextBufferStruct* t) {
  // Example: a window 116 pixels high leaves 100 pixels inside the inset, which is 10 rows; minus
  // 3 gives 7, or 8 when there is no input line.
  return std::max(0, (w->Y2 - w->Y1 - 2 * kTextInset) / kTextRowHeight - 3 + (t->InputLine ? 0 : 1));
}

void TextRedraw(WindowStruct* w, bool newest) {
  TextBufferStruct* t = TextOf(w);
  const int n = LastRow(w, t);
  ViewportPush();
  ViewportSet(w->X1 + kTextInset, w->Y1 + kTextInset, w->X2 - kTextInset, w->Y2 - kTextInset);
  TextSettingsPush();
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::TOP_TEXT);
  ColorSet(t->TextColor, 0);
  double start = 0, size = 1;
  int offset = 0;
  if (n >= t->Used) {
    for (int i = 1; i <= t->Used; ++i) bgi::outtextxy(0, (n + i - t->Used) * kTextRowHeight, Line(t, t->Used - i));
  } else {
    // size is the share of lines that fit, and start = 1 - size puts the newest at the bottom.
    // With newest set, offset stays 0 and any kept Start is ignored.
    size = static_cast<double>(n) / t->Used;
    start = 1 - size;
    if (!newest) {
      // Only a click in the vertical bar is taken: one in a horizontal bar
      // stays for the owner's redraw routine.
      const ScrollRequestState& pending = WindowManager().scroll;
      bool vertical = false;
      double fraction = 0;
      if (w->VBarPos != ScrollBarNone && pending.state == ScrollRequestVertical &&
          WindowScrollRequest(w->Id, &vertical, &fraction) && fraction <= 1 - size) {
        start = fraction;
        t->Start = start;
      } else if (t->Start >= 0) {
        start = std::min(t->Start, 1 - size);
      }
      // A start set in whole lines (a scroll) gives a whole offset, not
      // one less by the rounding of the division.
      offset = static_cast<int>(t->Used * (1 - size - start) + 1e-9);
    }
    for (int i = 0; i <= n; ++i) {
      const int line = n + offset - i;
      // Rows whose line falls outside 0..Used-1 are left blank.
      if (line >= 0 && line < t->Used) bgi::outtextxy(0, i * kTextRowHeight, Line(t, line));
    }
  }
  t->FirstShown = static_cast<int16_t>(offset);
  if (w->VBarPos == ScrollBarLeft || w->VBarPos == ScrollBarRight) WindowSetScrollThumb(w->Id, true, start, size);
  EventPushKey(kTextRedrawKey);
  TextSettingsPop();
  ViewportPop();
}

}  // namespace

// The unnamed int is the reserved parameter. A window that is already textual keeps its record and
// only gets a new line buffer.
void WindowTextInit(int id, bool inputLine, int textColor, int, int hBarPos, int vBarPos, int lineCount,
                    int columns) {
  WindowStruct* w = WindowFind(id);
  if (w->Flags == WindowTextual && w->TextRecord) {
    KelpFree(w->TextRecord->Lines);
  } else {
    w->TextRecord = new TextBufferStruct;
  }
  TextBufferStruct* t = w->TextRecord;
  t->InputLine = inputLine;
  t->TextColor = static_cast<int16_t>(textColor);
  t->LineCount = static_cast<int16_t>(std::max(lineCount, 1));
  t->Columns = static_cast<int16_t>(std::max(columns, 0));
  const size_t bytes = static_cast<size_t>(t->LineCount) * (t->Columns + 1);
  t->Lines = static_cast<char*>(KelpMalloc(bytes));
  // Zeroing makes every line an empty string before it is written.
  std::memset(t->Lines, 0, bytes);
  t->Used = 0;
  t->FirstShown = 0;
  t->Rows = 0;
  t->Start = -1;
  w->HBarPos = static_cast<int16_t>(hBarPos);
  w->VBarPos = static_cast<int16_t>(vBarPos);
  w->HBarColor = w->VBarColor = t->TextColor;
  // The flag is set last, and TextOf accepts the window only once it is set.
  w->Flags = WindowTextual;
}

void WindowPrintf(int id, bool show, const char* format, ...) {
  WindowStruct* w = WindowFind(id);
  TextBufferStruct* t = TextOf(w);
  const size_t stride = static_cast<size_t>(t->Columns) + 1;
  // Every line moves one row older. When the buffer is full, the oldest line is overwritten.
  std::memmove(t->Lines + stride, t->Lines, stride * (t->LineCount - 1));
  char formatted[kTextFormatBuffer];
  va_list args;
  va_start(args, format);
  // Output longer than the buffer is truncated, and CopyLine then cuts it to Columns.
  std::vsnprintf(formatted, sizeof formatted, format, args);
  va_end(args);
  CopyLine(Line(t, 0), formatted, t->Columns);
  t->Used = static_cast<int16_t>(std::min(t->Used + 1, static_cast<int>(t->LineCount)));
  if (show) {
    WindowTextShow(w);
  } else {
    t->FirstShown = -1;
  }
}

void WindowTextShow(WindowStruct* w) {
  TextBufferStruct* t = TextOf(w);
  t->Rows = static_cast<int16_t>(
      std::max(0, (w->Y2 - w->Y1 - 2 * kTextInset) / kTextRowHeight - 2 - (t->InputLine ? 1 : 0)));
  // A window that is covered is reopened on top instead of being drawn here.
  if (!WindowIsOnTop(w)) {
    WindowOpen(w->Id, true, false);
    return;
  }
  t->FirstShown = 0;
  // Showing a new line drops any scroll position, so the newest line is at the bottom.
  t->Start = -1;
  ViewportPush();
  ViewportSet(0, 0, ScreenMaxX, ScreenMaxY);
  ColorSet(w->BackColor, 1);
  bgi::bar(w->X1, w->Y1, w->X2, w->Y2);
  ViewportPop();
  TextRedraw(w, true);
}

void WindowTextRedraw(int id) { TextRedraw(WindowFind(id), false); }

void WindowTextShowFrom(int id, double start) { TextOf(WindowFind(id))->Start = std::clamp(start, 0.0, 1.0); }

void WindowTextScroll(int id, int lines) {
  WindowStruct* w = WindowFind(id);
  TextBufferStruct* t = TextOf(w);
  const int n = LastRow(w, t);
  if (n >= t->Used || lines == 0) return;
  // The first line shown at the top, counted from the oldest.
  const double size = static_cast<double>(n) / t->Used;
  const double start = t->Start >= 0 ? std::min(t->Start, 1 - size) : 1 - size;
  // Example: Used 100 with n 8 and no kept Start gives start 0.92 and top 92. Scrolling by -3
  // gives next 89.
  const int top = static_cast<int>(start * t->Used + 0.5);
  const int next = std::clamp(top + lines, 0, t->Used - n);
  // When no Start is kept, it is still stored even if top does not change, which pins the view.
  if (next == top && t->Start >= 0) return;
  t->Start = static_cast<double>(next) / t->Used;
  WindowOpen(id, true, false);
}

const char* WindowTextLine(int id, int i) {
  TextBufferStruct* t = TextOf(WindowFind(id));
  // Any index outside the written lines returns an empty string rather than stale bytes.
  return i >= 0 && i < t->Used ? Line(t, i) : "";
}

void WindowTextRelease(WindowStruct* w) {
  if (!w->TextRecord) return;
  KelpFree(w->TextRecord->Lines);
  delete w->TextRecord;
  // Clearing the pointer makes a second release return at once.
  w->TextRecord = nullptr;
}
