// The drawings of the scale benchmarks (zanpost and zanplot at 10,000 and
// 100,000 placed parts, the electrical diff of two large ones): placed
// parts of a library of twenty, each with a wire, at random places.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace bench {

// Twenty parts: drawn ones of each primitive kind, a multi-unit gate and
// automatic boxes.
inline void WriteScaleLibrary(const std::filesystem::path& path) {
  std::ofstream out(path);
  out << "ZANDEL-LIB Version 1\n";
  for (int i = 0; i < 20; ++i) {
    if (i % 5 == 4) {
      out << "DEF BOX" << i << " U 8 " << (i % 2 ? 40 : 0) << " 1 0\nPINS\nA\nB\n~C\nD\nE\nF\nG\nH\nENDPINS\nENDDEF\n";
      continue;
    }
    out << "DEF PART" << i << " U 4 0 1 2 2\nPINS\n1A\n~1Y\n2A\n2Y\nENDPINS\nMULTI\n1 2\n3 4\nENDMULTI\n"
        << "DRAW\nP 2 4 0 4 -4 4 -4 -4 0 -4\nA 2 0 0 4 -90 90\nC 3 0 6 1\nL 12 -4 0 -8 0\nL 12 4 0 8 0 I\n"
        << "P 2 4 1 1 2 1 2 2 1 1 F\nT 4 0 -6 1 G\nENDDRAW\nENDDEF\n";
  }
}

// `edited`: the same drawing with every 97th part moved 64 units right and
// every 89th wire left out.
inline void WriteScaleDrawing(const std::filesystem::path& path, int parts, bool edited = false) {
  std::mt19937 random(3);
  std::ofstream out(path);
  out << "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:scale\nZANLAYER 12  0\n";
  const char* names[] = {"Wire", "Bus", "Gate", "IEEE", "PinFun", "PinNum", "PinNam",
                         "RefDes", "Attr", "Device", "Notes", "NetNam", "Pin"};
  for (int i = 0; i < 13; ++i) out << names[i] << " 15 " << (i == 0 ? 2 : 1) << " " << i << "\n";
  out << "ZANLAYER END\n";
  for (int i = 0; i < parts; ++i) {
    int x = static_cast<int>(random() % 3800) + 100, y = static_cast<int>(random() % 2400) + 80;
    int kind = static_cast<int>(random() % 20);
    std::string chip = kind % 5 == 4 ? "BOX" + std::to_string(kind) : "PART" + std::to_string(kind);
    if (edited && i % 97 == 0) x += 64;
    out << "L " << chip << " U" << i << " H H " << x << " " << y + 120 << " " << x << " " << y - 120 << "\n\t"
        << 1 + i % 2 << " " << x << " " << y << " 0 0 0 0\n\t1 0 0 -1\n";
    if (edited && i % 89 == 0) continue;
    out << "P L 0 3\n\t" << x + 128 << " " << y << "\n\t" << x + 256 << " " << y << "\n\t" << x + 256 << " "
        << y + 64 << "\n";
  }
}

}  // namespace bench
