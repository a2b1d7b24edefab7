// The help window: the text of Zandel.hlp in a text window that the user
// places over the drawing area and scrolls with its bar.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "kelp/windows.h"

// The help file's name, found like the key bindings.
constexpr const char* kHelpFileName = "Zandel.hlp";
// Free memory below which the help is not popped up.
constexpr long kHelpMemoryNeeded = 30000;
// Characters kept of each help line, and columns of the help window.
constexpr int kHelpLineMax = 252;
constexpr int kHelpColumns = 80;
// The most lines a help window holds.
constexpr int kHelpLinesMax = 32767;

constexpr const char* kHelpNoMemory = "Not enough memory to pop help";
constexpr const char* kHelpCannotOpen = "Can not open help file";
constexpr const char* kHelpLoading = "Loading Help...";

// Reads a help file: its first line is the number of lines n ("%d"),
// then come the lines.  False when it cannot be opened, is empty or its
// first line holds no positive number; else at most n lines (fewer when the
// file ends early), each cut to 252 characters.
bool ReadHelpFile(const std::string& path, std::vector<std::string>* lines, int* announced);
// The same from an open file.
bool ReadHelpStream(std::FILE* file, std::vector<std::string>* lines, int* announced);

// Where the help window lives: the drawing area with its bottom lowered by
// the room a horizontal scroll bar takes, since the help window has none.
WindowRect HelpWindowArea();

// Opens the help window, or closes it when it is open.
void HelpToggle();
