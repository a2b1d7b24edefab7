#include "editor/draw_commands.h"

#include <memory>

#include "editor/draw_pick.h"
#include "editor/editor_state.h"
#include "editor/layer_dialog.h"

namespace {

// Width of a bus, whatever the line width.
constexpr int kBusWidth = 3;

CommandResult EnterPolyline(int width, bool wire) {
  auto polyline = std::make_unique<DrawPolylineStruct>();
  polyline->width = static_cast<int16_t>(width);
  CommandResult result;
  switch (PickPolyline(*polyline, wire)) {
    case 1: result.object = polyline.release(); break;
    case kPolylineTaken: polyline.release(); break;  // gone with its drawing, or owned elsewhere
    default: break;
  }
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

CommandResult ChangeLayer() {
  LayerDialog(Editor().current->layers);
  CommandResult result;
  result.refresh = true;
  return result;
}

CommandResult TglOneColor() {
  LayerToggleSingleColour(Editor().current->layers);
  CommandResult result;
  result.refresh = true;
  return result;
}

CommandResult SetOneColor() {
  CommandResult result;
  const int colour = ChooseLayerColour();
  if (colour >= 0) {
    LayerSetSingleColour(Editor().current->layers, static_cast<int16_t>(colour));
    result.refresh = true;
  }
  return result;
}
