/*
 * Returns the one editor state, built on the first call.
 */
#include "editor/editor_state.h"

EditorStateStruct& Editor() {
  static EditorStateStruct state;
  return state;
}
