/*
 * Status menu commands that ask the user something, check the answer and store it in the editor's
 * state or options, redrawing the windows only when the change shows. Numeric answers all pass
 * through AskNumber, which uses ParseTypedNumber plus a range check; on refusal the setting stays
 * as it was. Every command returns an empty CommandResult.
 */
#include "editor/status_commands.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "editor/drawing_window.h"
#include "editor/editor_alloc.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/help.h"
#include "editor/options.h"
#include "kelp/graphics.h"
#include "kelp/windows.h"

namespace {

// Asks for a number starting from `current`; the typed value when it
// parses and lies in [low, high], else `refusal` is shown and false.
bool AskNumber(const char* question, int current, int low, int high, const char* refusal, int* value) {
  std::string answer;
  EditorAskString(question, std::to_string(current), kNumberAnswerMax, &answer);
  int typed = 0;
  if (!ParseTypedNumber(answer, &typed) || typed < low || typed > high) {
    EditorInform(refusal);
    return false;
  }
  *value = typed;
  return true;
}

// Writes the text into a 96-character buffer, so snprintf cuts off longer text. The format's
// conversion must match the type passed in.
std::string Formatted(const char* format, auto value) {
  char text[96];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The current drawing, or null after telling the user there is none.
DrawingWindowStruct* CurrentDrawing() {
  DrawingWindowStruct* d = Editor().current;
  if (!d) EditorInform(kNoActiveWindow);
  return d;
}

}  // namespace

bool ParseTypedNumber(const std::string& answer, int* value) {
  const char* text = answer.c_str();
  char* end = nullptr;
  // strtol sets errno only on overflow, so errno is cleared first. A leftover ERANGE from an
  // earlier call would otherwise reject a valid answer.
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  // When end equals text, no digits were read: "abc" gives false, while "12abc" gives 12. The
  // INT_MIN/INT_MAX check catches values that fit a long but not an int.
  if (end == text || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

CommandResult Help() {
  HelpToggle();
  return {};
}

CommandResult GetMemoryFree() {
  EditorInform(Formatted(kCoreLeftFormat, EditorFreeMemory()));
  return {};
}

CommandResult GetZoomFactor() {
  const DrawingWindowStruct* d = CurrentDrawing();
  if (d) EditorInform(Formatted(kZoomFactorFormat, ZoomFactor(WindowGetZoom(d->window))));
  return {};
}

CommandResult SetDrawText() {
  const bool on = EditorAskYesNo(kDrawTextQuestion);
  // The windows are redrawn only when the answer changes the setting.
  if (on != GraphDevice().TextAlwaysShown) {
    GraphDevice().TextAlwaysShown = on;
    WindowRedrawAll();
  }
  return {};
}

CommandResult SetTextSize() {
  int scale = 0;
  if (AskNumber(kTextScaleQuestion, Editor().text_scale, kTextScaleMin, kTextScaleMax, kWrongFormatRange, &scale))
    Editor().text_scale = scale;
  return {};
}

CommandResult SetAutoPan() {
  ZandelOptions().AutoPan = EditorAskYesNo(kAutoPanQuestion) ? 1 : 0;
  return {};
}

CommandResult SetHVLines() {
  ZandelOptions().HVLines = EditorAskYesNo(kHVLinesQuestion) ? 1 : 0;
  return {};
}

CommandResult SetSnapFactor() {
  int step = 0;
  ZandelOptionsStruct& o = ZandelOptions();
  if (AskNumber(kSnapQuestion, o.SnapDistance, kSnapMin, kSnapMax, kWrongFormatRange, &step)) {
    // Without a shown grid, or with an unchanged step, nothing is redrawn.
    const bool changed = step != o.SnapDistance;
    o.SnapDistance = static_cast<int16_t>(step);
    // The grid's dots stand at the step: shown, they move with it.
    if (changed && o.ShowGrid) WindowRedrawAll();
  }
  return {};
}

CommandResult TglShowGrid() {
  ZandelOptionsStruct& o = ZandelOptions();
  o.ShowGrid = o.ShowGrid ? 0 : 1;
  WindowRedrawAll();
  return {};
}

CommandResult SetLineWidth() {
  DrawingWindowStruct* d = CurrentDrawing();
  int width = 0;
  // With no current drawing, the short-circuit skips the question after CurrentDrawing has already
  // told the user.
  if (d && AskNumber(kLineWidthQuestion, d->layers.line_width, kLineWidthMin, kLineWidthMax, kWrongRange, &width)) {
    LayerSetLineWidth(d->layers, width);
    if (width != 1) EditorInform(kWideLinesAreBuses);
  }
  return {};
}
