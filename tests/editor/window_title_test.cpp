// The title of the program's window: the active drawing's name and its
// modified mark.
#include "editor/window_title.h"

#include <gtest/gtest.h>

#include <string>

#include "schematic/drawing.h"

namespace {

TEST(EditorWindowTitle, NameWithoutDirectoryAndTheMarkWhileModified) {
  struct Case {
    const char* file_name;
    int modified;
    const char* title;
  };
  // The cases expect the directory dropped, a leading '*' while modified is 1, "(no name)" for an
  // empty file name, and blanks and '%' in a name kept as they stand.
  const Case cases[] = {
      {"/home/user/work/circuit.ZDL", 0, "circuit.ZDL - Zandel"},
      {"/home/user/work/circuit.ZDL", 1, "*circuit.ZDL - Zandel"},
      {"amp.ZDL", 1, "*amp.ZDL - Zandel"},
      {"", 0, "(no name) - Zandel"},
      {"", 1, "*(no name) - Zandel"},
      {"/dir with blank/a b%.ZDL", 0, "a b%.ZDL - Zandel"},
  };
  for (const Case& c : cases) {
    DrawingWindowStruct drawing;
    drawing.file_name = c.file_name;
    // The case holds an int; the cast narrows it to the field's int16_t.
    drawing.modified = static_cast<int16_t>(c.modified);
    EXPECT_EQ(EditorWindowTitle(&drawing), c.title) << c.file_name;
  }
  // With no drawing, the title is the program's name alone, with no " - " separator.
  EXPECT_EQ(EditorWindowTitle(nullptr), "Zandel");
}

}  // namespace
