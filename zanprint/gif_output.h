// The canvas as a 1024 by 640 one-bit GIF image: ink white on black.
#pragma once

#include "zanprint/canvas.h"

// How writing the image ended; each failure has its own message.
enum class GifDumpStatus {
  kOk,
  kOpenFailed,   // "Failed to open gif file.\n"
  kWriteFailed,  // "Failed to write to gif file.\n"
  kCloseFailed,  // "Failed to close gif file.\n"
};

// Writes the image to the open handle, which the writer closes at the end.
GifDumpStatus GifDump(const CanvasStruct& canvas, int handle);
