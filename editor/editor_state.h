// The editor's program-wide state besides its configured settings: where
// the program started, the library directory, the screen layout, the open
// drawings and which one is current, and the loaded libraries.
#pragma once

#include <string>
#include <unordered_map>

#include "kelp/windows.h"
#include "schematic/drawing.h"
#include "schematic/library.h"

struct EditorStateStruct {
  std::string library_directory = ".";  // where the Libs commands work; "LibrariesPath" sets it
  int list_height = 1;                  // rows of list selections: largest screen y / 20
  int root_window = -1;                 // the root window's id
  WindowRect drawing_area;              // where drawing windows live, inside the root window
  DrawingWindowStruct* drawings = nullptr;  // every open drawing, newest first
  DrawingWindowStruct* current = nullptr;   // the active drawing, or none
  int current_window = -1;                  // its window id; -1 when none
  WindowRect current_rect;                  // its window's content rectangle
  int help_window = -1;                     // the help window's id; -1 when none
  int text_scale = 1;                       // size of new texts
  LibraryList libraries;                    // loaded libraries, shared by every drawing
  // Part name -> the library it was freed with: a drawing whose parts came
  // from a freed library keeps naming it on its "LIBS:" line.
  std::unordered_map<std::string, std::string> freed_part_libraries;
};

// The one editor state of the program.
EditorStateStruct& Editor();
