/*
 * Editor commands that check the current drawing and that annotate its parts. The check takes its
 * settings from the defaults and two options of Zandel.cfg, collects findings, lists those not
 * switched off, and on a choice pans the drawing's window to the finding and draws a cross over it
 * on screen. Annotation asks whether to renumber every part, tries the design-wide path first, and
 * otherwise annotates the one drawing, marking it modified and redrawing only when a part was
 * renamed.
 */
#include "editor/sheet_commands.h"
#include "editor/check_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/options.h"
#include "editor/part_placement.h"
#include "kelp/graphics.h"
#include "kelp/windows.h"
#include "schematic/annotate.h"

static_assert(kPartNameFieldMax == static_cast<size_t>(kReferenceNameMax),
              "annotation fills the same field that placement asks for");

namespace {

// Saturates rather than wraps: 40000 becomes 32767 and -40000 becomes -32768, so a far finding
// pans to the edge of the range.
int16_t Clamped(int v) { return static_cast<int16_t>(std::clamp<int>(v, INT16_MIN, INT16_MAX)); }

// The cross over a finding at (x, y), drawn on the screen only.
void MarkFinding(int x, int y) {
  ViewportPush();
  DrawingViewInstall();
  const ViewMappingStruct& view = ViewMapping();
  // The drawing coordinates go to screen coordinates, less the viewport's corner, since BGI draws
  // relative to the installed viewport.
  const int cx = ViewToScreenX(x) - view.ViewLeft, cy = ViewToScreenY(y) - view.ViewTop;
  bgi::setwritemode(bgi::COPY_PUT);
  ColorSet(ZandelOptions().HighLightColor, 0);
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::THICK_WIDTH);
  bgi::line(cx - kFindingCrossArm, cy - kFindingCrossArm, cx + kFindingCrossArm, cy + kFindingCrossArm);
  bgi::line(cx - kFindingCrossArm, cy + kFindingCrossArm, cx + kFindingCrossArm, cy - kFindingCrossArm);
  // Width goes back to normal so later drawing is not thick.
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::NORM_WIDTH);
  ViewportPop();
}

}  // namespace

std::string FindingListText(const CheckFindingStruct& finding) {
  std::string text = std::to_string(finding.x) + "," + std::to_string(finding.y) + " " +
                     CheckSeverityText(finding.severity) + ": " + CheckCodeText(finding.code) + ": " + finding.message;
  // A long message loses its tail; the position and code at the front always stay.
  if (text.size() > kFindingTextMax) text.resize(kFindingTextMax);
  return text;
}

// Each option is parsed onto the defaults; the first that fails stops the rest and names itself in
// the error.
bool EditorCheckSettings(CheckSettingsStruct* settings, std::string* error) {
  *settings = DefaultCheckSettings();
  std::string why;
  if (!ParseCheckSeverities(ZandelOptions().CheckSeverity, *settings, &why)) {
    *error = "CheckSeverity of Zandel.cfg: " + why;
    return false;
  }
  if (!ParsePinConflicts(ZandelOptions().PinConflicts, *settings, &why)) {
    *error = "PinConflicts of Zandel.cfg: " + why;
    return false;
  }
  return true;
}

CommandResult CheckDrawingCommand() {
  EditorStateStruct& e = Editor();
  DrawingWindowStruct* drawing = e.current;
  if (!drawing) {
    EditorInform(kNoWindowToCheck);
    return {};
  }
  CheckSettingsStruct settings;
  std::string error;
  if (!EditorCheckSettings(&settings, &error)) {
    EditorInform(error);
    return {};
  }
  std::vector<CheckFindingStruct> findings =
      CheckDrawing(drawing->objects, e.libraries, ZandelOptions().SnapDistance, &settings);
  // Findings switched off are dropped before counting, so a drawing whose findings are all off
  // reports no findings.
  std::erase_if(findings, [](const CheckFindingStruct& f) { return f.severity == CheckSeverity::kOff; });
  if (findings.empty()) {
    EditorInform(kNoFindings);
    return {};
  }
  std::vector<std::string> items;
  for (const CheckFindingStruct& finding : findings) items.push_back(FindingListText(finding));
  char title[40];
  std::snprintf(title, sizeof title, kFindingsTitleFormat, static_cast<int>(findings.size()));
  const int chosen = EditorChooseFromList(title, items);
  // A negative choice is a cancelled list; a drawing without a window has nothing to pan.
  if (chosen < 0 || drawing->window < 0) return {};
  const CheckFindingStruct& finding = findings[static_cast<size_t>(chosen)];
  WindowSetPan(drawing->window, Clamped(finding.x), Clamped(finding.y));
  WindowOpen(drawing->window, true, false);
  MarkFinding(finding.x, finding.y);
  return {};
}

CommandResult AnnotatePartsCommand() {
  EditorStateStruct& e = Editor();
  DrawingWindowStruct* drawing = e.current;
  if (!drawing) return {};
  const bool all = EditorAskYesNo(kRenumberAllQuestion);
  // When the design-wide annotation handles the drawing, its result is returned and the single
  // drawing is not annotated again.
  if (CommandResult design; AnnotateDesignInEditor(*drawing, all, &design)) return design;
  const AnnotateResult result =
      AnnotateParts(drawing->objects, e.libraries, all ? AnnotateScope::kAll : AnnotateScope::kNeeded);
  if (!result.done) {
    EditorInform(result.error);
    return {};
  }
  CommandResult changed;
  // Nothing renamed leaves the drawing unmodified and not redrawn.
  if (result.renamed == 0) return changed;
  changed.changed = true;
  changed.drawing = drawing;
  drawing->modified = 1;
  DrawingRefresh(*drawing);
  return changed;
}
