// Text windows: an ordinary window that keeps a scroll-back buffer of lines,
// shows the newest at its bottom and scrolls back with a vertical bar.
#pragma once

#include <cstdint>

struct WindowStruct;

// Text rows are this many pixels apart, inside the content inset by kTextInset.
constexpr int kTextRowHeight = 10;
constexpr int kTextInset = 8;
// Characters WindowPrintf formats before a line is cut to the window's columns.
constexpr int kTextFormatBuffer = 256;
// Tabs stop at every multiple of this column.
constexpr int kTextTabWidth = 8;
// The key a text window's redraw pushes, so that a line edit in progress redraws its line.
constexpr int kTextRedrawKey = 510;

struct TextBufferStruct {
  char* Lines = nullptr;      // LineCount x (Columns + 1) characters; line 0 is the newest
  int16_t InputLine = 0;      // the bottom row is kept for an input line
  int16_t TextColor = 0;
  int16_t LineCount = 0;      // capacity in lines
  int16_t Columns = 0;        // characters per line
  int16_t Used = 0;           // lines written, at most LineCount
  int16_t FirstShown = 0;     // offset of the newest line shown; -1: the window must be redrawn
  int16_t Rows = 0;           // text rows that fit, computed when the text is shown
  // Where the shown rows begin, as a share of the lines (0: the oldest at
  // the top), kept from a scroll or WindowTextShowFrom for the redraws that
  // follow; -1: the newest at the bottom.
  double Start = -1;
};

// Makes window `id` a text window (again: its lines are dropped).
void WindowTextInit(int id, bool inputLine, int textColor, int reserved, int hBarPos, int vBarPos, int lineCount,
                    int columns);
// Adds one formatted line; `show` shows it at once.
void WindowPrintf(int id, bool show, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Shows a newly added line: the newest lines at the bottom.
void WindowTextShow(WindowStruct* w);
// Draws the text; the window's redraw routine calls it.  A pending click
// in the vertical bar scrolls.
void WindowTextRedraw(int id);
// The next redraws show the text from `start`, a share of its lines (0:
// from the oldest line at the top), until it is scrolled or a new line is
// shown.
void WindowTextShowFrom(int id, double start);
// Scrolls the text by `lines` (negative: towards its first lines) and
// redraws the window, brought to the top; nothing when all lines fit.
void WindowTextScroll(int id, int lines);
// Line `i` of the window's text (0 the newest); empty beyond the lines written.
const char* WindowTextLine(int id, int i);
// Releases the text buffer of a window that is being deleted.
void WindowTextRelease(WindowStruct* w);
