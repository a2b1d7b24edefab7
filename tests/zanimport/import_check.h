// Checking a converted symbol against its KiCad source after the library
// text has been read back by the drawing programs' own loader.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "schematic/library.h"
#include "zanimport/converter.h"
#include "zanimport/kicad_symbol.h"

// The library text of `symbols` read by the loader; faults go to `faults`.
LibraryReadResult LoadImported(const std::string& text, std::vector<std::string>* faults);

// The first difference between the KiCad symbol `source` (whose drawing
// is `drawing`: itself or its parent) and the parts `imported` became, as
// found in `tree`; empty when every pin's connection point, name and number
// and the drawing's box agree.
std::string CompareImported(const KiSymbol& drawing, const ImportedSymbol& imported, const PartTree& tree);
