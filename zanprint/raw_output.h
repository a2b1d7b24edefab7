// The canvas as raw bytes: one 80-byte record per column, no header.
#pragma once

#include <string>

#include "zanprint/canvas.h"

// Writes every column from 0 to width - 1, its rows from the top packed
// eight to a byte (the upper row in bit 7), to the open handle.  False, with
// `error` naming the failure, when a write fails.
bool RawDump(const CanvasStruct& canvas, int handle, std::string& error);
