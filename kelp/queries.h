// Modal question boxes: a message to acknowledge ("Continue"), a yes/no
// question, a one-line text entry, a scrolling list to choose from, and a
// message shown while a routine runs.  Every box saves the screen under it
// and puts it back when it closes.
//
// Colours are logical colours: frame, back, fore (text) and xor (highlight).
// `where` places the box as MenuRun does (kelp/menus.h): 0 the screen's
// centre, -1 the left half, -2 the right half, a window id that window's centre.
#pragma once

#include "kelp/cursor.h"
#include "kelp/menus.h"  // BoxPlacement

// Beeps of a click that the query does not take.
constexpr int kQueryBeepHigh = 1000;
constexpr int kQueryBeepLow = 300;

// Draws an empty box of width x height and returns its corners; with a
// cursor shape, the cursor takes it until QueryBoxClose.
void QueryBoxOpen(int where, int width, int height, const CursorShape* cursor, int frameWidth, int frameColor,
                  int backColor, int* x1, int* y1, int* x2, int* y2, int vBarPos);
void QueryBoxClose(const CursorShape* cursor);

void QueryContinue(const char* text, int frame, int back, int fore, int xorColor, int frameWidth,
                   const CursorShape* cursor, int where);
// 1 yes, 0 no.
int QueryYesNo(const char* text, int frame, int back, int fore, int xorColor, int frameWidth,
               const CursorShape* cursor, int where);
// The buffer (maxLength + 1 characters) holds the initial text and receives the answer.
char* QueryString(const char* prompt, char* buffer, int maxLength, int frame, int back, int fore, int frameWidth,
                  int where);
// The index of the chosen item, or -1.  Items as for menus (MenuItemText).
int QueryList(const char* title, const void* items, int stride, int count, int rows, int frame, int back, int fore,
              int xorColor, int frameWidth, const CursorShape* cursor, int where);
// Lists open with their first item lit, the cursor left where it was;
// only a movement of the mouse over the list (or Up, Down and the page
// keys) moves the highlight, and Enter chooses the lit item.  Off: the
// cursor goes to the list's middle and lights what lies under it.
void QueryListSetFromFirst(bool on);
// Shows the text, calls the routine, closes.
void MessageBoxRun(const char* text, void (*routine)(), int frameColor, int backColor, int textColor, int frameWidth,
                   const CursorShape* cursor, int where);

// Query boxes open now.
int QueryDepth();
