// Builds drawings of a given size for the drawing file benchmark.
#pragma once

#include "schematic/drawing.h"

// A list of `count` objects cycling through every kind and variant:
// wires and buses of 2 to 5 points, dots, texts of size 1 and 3, lib items
// with and without names.  The caller frees it with FreeStructList.
DrawGenericStruct* GenerateDrawing(long count);
