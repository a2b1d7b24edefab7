#include "editor/draw_commands.h"

#include <memory>

#include "editor/draw_pick.h"
#include "editor/editor_state.h"

namespace {

// Width of a bus, whatever the line width.
constexpr int kBusWidth = 3;

CommandResult EnterPolyline(int width, bool wire) {
  auto polyline = std::make_unique<DrawPolylineStruct>();
  polyline->width = static_cast<int16_t>(width);
  CommandResult result;
  if (PickPolyline(*polyline, wire)) result.object = polyline.release();
  return result;
}

}  // namespace

CommandResult DrawLine() { return EnterPolyline(Editor().current->layers.line_width, false); }
CommandResult DrawWire() { return EnterPolyline(Editor().current->layers.line_width, true); }
CommandResult DrawBus() { return EnterPolyline(kBusWidth, false); }

CommandResult DrawConnect() {
  CommandResult result;
  result.object = PickConnection();
  return result;
}

CommandResult DrawText() {
  CommandResult result;
  result.object = PickText();
  return result;
}
