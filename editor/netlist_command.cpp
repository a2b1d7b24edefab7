#include "editor/netlist_command.h"

#include <cstdio>
#include <string>

#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/options.h"
#include "editor/screen_sink.h"
#include "kelp/graphics.h"
#include "kelp/windows.h"
#include "schematic/atomic_file.h"
#include "schematic/file_search.h"
#include "schematic/netlist.h"
#include "schematic/netlist_formats.h"
#include "schematic/render.h"
#include "schematic/same_file.h"

namespace {

constexpr const char* kNoDrawingToSave = "No active window to save.";
constexpr const char* kFileNamePrompt = "File name to save NET LIST:";
constexpr const char* kOpenFailed = "Failed to open file";
constexpr int kNetFileNameMax = 254;
constexpr const char* kFormatTitle = "Net list format";
constexpr size_t kWarningsShown = 5;

// The net list never takes the place of a drawing: not of the one it comes
// from, and not of another one open here, whose window would go on showing
// what the disk no longer holds.  Returns the refusal, or empty.
std::string DrawingInTheWay(const DrawingWindowStruct& drawing, const std::string& name) {
  for (const DrawingWindowStruct* open = Editor().drawings; open; open = open->next) {
    if (!NamesSameFile(open->file_name, name)) continue;
    return "\"" + name + (open == &drawing ? "\" is the drawing itself" : "\" is an open drawing") +
           "; the net list goes to another file";
  }
  return {};
}

std::string ProgressText(int percent) {
  char text[40];
  std::snprintf(text, sizeof text, "Net List - %d%% done.", percent);
  return text;
}

}  // namespace

CommandResult SaveNetList() { return SaveNetListIn(NetListFormat::kZandel, false); }

CommandResult SaveNetListAs() { return SaveNetListIn(NetListFormat::kZandel, true); }

CommandResult SaveNetListIn(NetListFormat format, bool ask_format) {
  EditorStateStruct& e = Editor();
  DrawingWindowStruct* drawing = e.current;
  if (!drawing) {
    EditorInform(kNoDrawingToSave);
    return {};
  }
  if (drawing->window >= 0) WindowOpen(drawing->window, true, false);
  if (ask_format) {
    const int chosen = EditorChooseFromList(kFormatTitle, NetListFormatNames());
    if (chosen < 0 || e.current != drawing) return {};
    format = static_cast<NetListFormat>(chosen);
  }

  std::string name;
  const std::string offered = CutExtension(drawing->file_name) + NetListFormatExtension(format);
  if (!EditorAskPath(kFileNamePrompt, offered, kNetFileNameMax, &name)) return {};
  if (const std::string refusal = DrawingInTheWay(*drawing, name); !refusal.empty()) {
    EditorInform(refusal);
    return {};
  }
  AtomicFile file;
  if (!file.Open(name)) {
    EditorInform(kOpenFailed);
    return {};
  }

  // Each net is drawn in the highlight colour as it is found, in the
  // drawing's window; the next redraw takes the highlight away.  A part no
  // library defines has no pins; the window's redraw has reported it.
  ViewportPush();
  DrawingViewInstall();
  std::string text;
  std::vector<std::string> warnings;
  {
    ScreenStyle style = ScreenStyleFor(kScreenCopy, ScreenForeColour());
    style.colour = style.highlight_colour;
    ScreenSink sink(drawing->layers, style);
    sink.SetHighlighted(true);
    RenderContext context{sink, drawing->layers, e.libraries, {}};
    NetListHooks hooks;
    hooks.progress = [](int percent) { EditorStatusShow(ProgressText(percent)); };
    hooks.wire = [&](const DrawPolylineStruct& polyline) { DrawStruct(context, polyline); };
    hooks.pin = [&](PlacedPoint body, PlacedPoint outer) {
      sink.UseLayer(kLayerPin, true);
      sink.MoveTo(body.x, body.y);
      sink.LineTo(outer.x, outer.y);
    };
    NetListProduct product =
        BuildNetListAs(format, drawing->objects, e.libraries, ZandelOptions().SnapDistance, drawing->file_name, hooks);
    text = std::move(product.text);
    warnings = std::move(product.warnings);
  }
  EditorStatusRemove();
  ViewportPop();
  // The first few warnings are shown; a long list would only be clicked away.
  for (size_t i = 0; i < warnings.size() && i < kWarningsShown; ++i) EditorInform("Warning: " + warnings[i]);
  if (warnings.size() > kWarningsShown)
    EditorInform("... and " + std::to_string(warnings.size() - kWarningsShown) + " more warnings");

  std::string error;
  if (!file.Commit(text, &error)) EditorInform("Failed to write " + name + ": " + error);
  return {};
}
