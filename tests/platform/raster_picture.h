// Framebuffers as pictures: one string per row, '.' for colour 0 and a hex
// digit for any other colour, so expected pixels read like the screen.
#pragma once

#include <string>
#include <vector>

#include "platform/framebuffer.h"

inline std::vector<std::string> Picture(const Framebuffer& fb) {
  std::vector<std::string> rows;
  for (int y = 0; y < fb.height; ++y) {
    std::string row;
    for (int x = 0; x < fb.width; ++x) {
      const int c = fb.At(x, y);
      row += c == 0 ? '.' : "0123456789ABCDEF"[c & 15];
    }
    rows.push_back(row);
  }
  return rows;
}
