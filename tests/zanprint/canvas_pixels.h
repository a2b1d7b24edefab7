// The inked pixels of a canvas as a set, for comparing drawings in tests.
#pragma once

#include <set>
#include <utility>

#include "zanprint/canvas.h"

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

inline PixelSet InkedPixels(const CanvasStruct& canvas) {
  PixelSet inked;
  for (int x = 0; x < canvas.width; ++x) {
    for (int y = 0; y < canvas.height; ++y) {
      if (CanvasGetPixel(canvas, x, y)) inked.insert({x, y});
    }
  }
  return inked;
}
