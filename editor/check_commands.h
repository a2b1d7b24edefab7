// The drawing check and the numbering of parts in the editor: CheckDrawing
// (File menu) lists what the check finds in the current drawing and shows
// the chosen finding; AnnotateParts (Modify menu) numbers its parts.
#pragma once

#include <string>

#include "editor/menus.h"
#include "schematic/drawing_check.h"

// The messages and questions of these commands.
constexpr const char* kNoWindowToCheck = "No active window to check.";
constexpr const char* kNoFindings = "Check: no findings";
constexpr const char* kFindingsTitleFormat = "Check: %d findings";
constexpr const char* kRenumberAllQuestion = "Renumber all parts?";
// Pixels from the centre to each end of the cross that marks a finding.
constexpr int kFindingCrossArm = 10;
// Characters of a finding as the list shows it: the list box, with its
// frame and scroll bar, then fits the 640-pixel screen.
constexpr size_t kFindingTextMax = 70;

// Runs the check on the current drawing: "Check: no findings" when there is
// nothing, else the findings in a list titled "Check: %d findings" (one
// "X,Y SEVERITY: CODE: message" each, the codes that CheckSeverity of
// Zandel.cfg turns off left out); the one chosen is brought to the centre of the
// drawing's window and marked with a cross in HighLightColor, which the
// next redraw takes away.
CommandResult CheckDrawingCommand();

// Asks "Renumber all parts?" (yes: every numbered part; no: only those that
// need a number) and numbers the parts of the current drawing (annotate.h);
// a name too long for its field is refused with a message and nothing
// changes.  Reports a change when a name changed.
CommandResult AnnotatePartsCommand();

// A finding's line in the list: "X,Y SEVERITY: CODE: message", cut to
// kFindingTextMax.
std::string FindingListText(const CheckFindingStruct& finding);

// The check's settings from CheckSeverity and PinConflicts of Zandel.cfg;
// false with `error` set ("CheckSeverity of Zandel.cfg: ...") when one
// holds a word the check does not know.
bool EditorCheckSettings(CheckSettingsStruct* settings, std::string* error);
