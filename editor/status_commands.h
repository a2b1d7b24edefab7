// The commands of the Status menu: the help window, free memory, the zoom
// factor, and the settings for texts, panning, polylines, snapping and the
// line width.
#pragma once

#include <string>

#include "editor/menus.h"
#include "schematic/netlist.h"

// The questions and messages of these commands.
constexpr const char* kCoreLeftFormat = "Core left = %ld";
constexpr const char* kZoomFactorFormat = "Current Zoom factor is %2.5lf";
constexpr const char* kDrawTextQuestion = "Draw text?";
constexpr const char* kTextScaleQuestion = "Text Scale size [1..7]:";
constexpr const char* kAutoPanQuestion = "Enable automatic panning?";
constexpr const char* kHVLinesQuestion = "Draw only vertical/horizontal lines?";
constexpr const char* kSnapQuestion = "New snap factor [0..1024]:";
constexpr const char* kLineWidthQuestion = "Set New Line Width [0..50]:";
constexpr const char* kWrongFormatRange = "Wrong format/range, ignored";
constexpr const char* kWrongRange = "Wrong range, ignored";
// Told when a line width other than 1 is chosen: the drawing file keeps
// only plain lines and buses.
constexpr const char* kWideLinesAreBuses = "Lines wider than 1 are saved as buses (width 3)";
// Characters a typed number may have.
constexpr int kNumberAnswerMax = 80;

// Limits of the settings.
constexpr int kTextScaleMin = 1, kTextScaleMax = 7;
constexpr int kSnapMin = kSnapStepMin, kSnapMax = kSnapStepMax;
constexpr int kLineWidthMin = 1, kLineWidthMax = 50;

// A "%d" conversion of a typed answer: blanks, an optional sign and at
// least one digit; what follows the digits is ignored.  False when there is
// no number or it does not fit an int.
bool ParseTypedNumber(const std::string& answer, int* value);

CommandResult Help();
CommandResult GetMemoryFree();
CommandResult GetZoomFactor();
CommandResult SetDrawText();
CommandResult SetTextSize();
CommandResult SetAutoPan();
CommandResult SetHVLines();
CommandResult SetSnapFactor();
CommandResult SetLineWidth();
// Turns the grid of the drawing windows on or off (ShowGrid) and redraws them.
CommandResult TglShowGrid();
