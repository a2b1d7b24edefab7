// The check of a design: every drawing it uses checked once as the drawing
// check does (leaving out what only looks wrong in a drawing alone: a wire
// that ends on a sheet pin, a port's net with one pin inside its drawing,
// a child's part names that every instance renames), then what belongs to
// the design: sheet pins without ports (SHEETPIN), ports without sheet pins
// (PORTPIN), sheets whose files cannot be followed (SHEETFILE), sheets
// that contain themselves or a design too deep or too large (SHEETLOOP),
// global names used as port names (GLOBALPORT), repeated instance names
// (SHEETNAME) or port names (PORTTWICE), and references repeated across
// instances (DUPNAME).
#pragma once

#include <string>
#include <vector>

#include "schematic/design.h"
#include "schematic/drawing_check.h"

struct DesignFindingStruct {
  std::string file;  // the drawing the finding is in, as a path to open
  CheckFindingStruct finding;
};

// Every finding of the design, drawing by drawing (the top first), each
// drawing's by position.
std::vector<DesignFindingStruct> CheckDesign(const DesignStruct& design, const LibraryList& libraries, int snap,
                                             const CheckSettingsStruct* settings = nullptr);
