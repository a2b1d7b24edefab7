#include "editor/draw_commands.h"

#include <cstring>
#include <memory>

#include "editor/draw_pick.h"
#include "editor/editor_state.h"
#include "editor/layer_dialog.h"
#include "editor/options.h"
#include "editor/screen_sink.h"
#include "schematic/junctions.h"

namespace {

// Width of a bus, whatever the line width.
constexpr int kBusWidth = 3;

CommandResult EnterPolyline(int width, bool wire) {
  auto polyline = std::make_unique<DrawPolylineStruct>();
  polyline->width = static_cast<int16_t>(width);
  CommandResult result;
  if (PickPolyline(*polyline, wire) == 1) result.object = polyline.release();
  return result;
}

}  // namespace

CommandResult DrawLine() { return EnterPolyline(Editor().current->layers.line_width, false); }
CommandResult DrawWire() {
  CommandResult result = EnterPolyline(Editor().current->layers.line_width, true);
  // The dots go in with the wire: one command, one undo step.
  if (result.object && ZandelOptions().AutoJunctions) {
    DrawingWindowStruct& drawing = *Editor().current;
    for (const DrawPoint at : JunctionsForWire(drawing.objects, static_cast<DrawPolylineStruct&>(*result.object))) {
      auto* dot = new DrawConnectionStruct;
      dot->x = at.x, dot->y = at.y;
      dot->next = drawing.objects;
      drawing.objects = dot;
      DrawStructOnScreen(drawing.layers, Editor().libraries, *dot, kScreenCopy, ScreenForeColour());
    }
  }
  // WireRepeats: a wire entered waits for the next; an entry left with no
  // wire (an abort with no point, a drawing changed in a wait) ends it.
  result.again = result.object && ZandelOptions().WireRepeats;
  return result;
}
CommandResult DrawBus() { return EnterPolyline(kBusWidth, false); }

CommandResult DrawConnect() {
  CommandResult result;
  result.object = PickConnection();
  return result;
}

CommandResult DrawNoConnect() {
  CommandResult result;
  result.object = PickNoConnect();
  return result;
}

CommandResult DrawText() {
  CommandResult result;
  result.object = PickText();
  return result;
}

namespace {

// True when two tables would be saved differently (names, colours, modes,
// the last and the active layer), or hold different layer colours: in
// one-colour mode the section carries the one colour for every layer, and
// the layers' own colours come back into it when the mode is left.
bool LayerSectionsDiffer(const LayerTableStruct& a, const LayerTableStruct& b) {
  if (a.last_layer != b.last_layer || a.active_layer != b.active_layer) return true;
  for (int i = 0; i < kMaxLayers; ++i) {
    if (std::strcmp(a.names[i], b.names[i]) != 0 || a.colours[i] != b.colours[i] || a.modes[i] != b.modes[i])
      return true;
  }
  for (int i = 0; i <= a.last_layer; ++i)
    if (LayerDrawColour(a, i) != LayerDrawColour(b, i)) return true;
  return false;
}

// Runs a change of the current drawing's layer table; the table is saved
// with the drawing, so a change must not be lost for want of a modified mark.
template <typename Change>
void ChangeLayerTable(Change change) {
  DrawingWindowStruct& drawing = *Editor().current;
  const LayerTableStruct before = drawing.layers;
  change(drawing.layers);
  if (LayerSectionsDiffer(before, drawing.layers)) drawing.modified = 1;
}

}  // namespace

CommandResult ChangeLayer() {
  ChangeLayerTable(LayerDialog);
  CommandResult result;
  result.refresh = true;
  return result;
}

CommandResult TglOneColor() {
  ChangeLayerTable(LayerToggleSingleColour);
  CommandResult result;
  result.refresh = true;
  return result;
}

CommandResult SetOneColor() {
  CommandResult result;
  const int colour = ChooseLayerColour();
  if (colour >= 0) {
    ChangeLayerTable([colour](LayerTableStruct& table) { LayerSetSingleColour(table, static_cast<int16_t>(colour)); });
    result.refresh = true;
  }
  return result;
}
