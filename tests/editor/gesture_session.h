// The session of the tests of the placing and wiring gestures: the
// fixture drawing in a window that keeps the whole drawing area, the
// function keys and Ctrl keys they press, and a configuration of the
// options under test.
#pragma once

#include <string>
#include <vector>

#include "fixture_drawing.h"
#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace gesture {

constexpr int kScriptExhausted = 3;

const char* const kBindings =
    "DrawWire F4 318\nDrawLibItem F5 319\nRedrawAll F10 324\nSaveZDLFile ^S 19\nUndo ^Z 26\n";
// Ctrl-S, and "y" to the question of saving over the fixture.
const char* const kSave = "key 19\nkey y\n";
const char* const kUndo = "key 26\n";
// Off the drawing, so that a snapshot shows no cursor over it.
const char* const kPointerAway = "move 633 470\n";

// The fixture with `options` added to the configuration, and `script`.
inline ZandelRun RunWith(const std::string& options, const std::string& script) {
  WriteFile("Zandel.cfg", "Mouse TRUE\nLibraries \"parts\"\n" + options);
  WriteFile("Zandel.BND", kBindings);
  fixture::WriteFixture();
  return RunZandel({"fix.ZDL"}, ZandelSetup{std::string(fixture::kWholeArea) + script});
}

// The saved records a line each, for a failure's message.
inline std::string Lines(const std::vector<std::string>& records) {
  std::string text;
  for (const std::string& r : records) text += r + "\n";
  return text;
}

}  // namespace gesture
