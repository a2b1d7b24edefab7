// The fixture drawing of the editor's end-to-end tests: a wire with a dot
// at its end, a dot, a text and a resistor at known drawing coordinates,
// in a window that keeps the whole drawing area, and the object records of
// a saved drawing.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace fixture {

// The window keeps the whole drawing area: drawing point (2000, 1280) is
// pixel (327, 246), four units a pixel.
const char* const kWholeArea = "key Space\n";

inline std::string At(int x, int y) { return std::to_string(327 + (x - 2000) / 4) + " " + std::to_string(246 + (y - 1280) / 4); }
inline std::string Click(int x, int y) { return "click " + At(x, y) + "\n"; }
inline std::string Move(int x, int y) { return "move " + At(x, y) + "\n"; }

const char* const kSelect = "key Enter\n";
const char* const kAbort = "key Space\n";
const char* const kThird = "key Tab\n";

// The fixture's records, in file order.
const std::vector<std::string> kWire = {"P L 0 2", "1600 1280", "2400 1280"};
const std::vector<std::string> kEndDot = {"C 0 2400 1280"};
const std::vector<std::string> kDot = {"C 0 2000 1600"};
const std::vector<std::string> kText = {"T 10 2000 1000 0", "HELLO"};
// Bound to its library by a "B" line, as every part the editor saves is.
const std::vector<std::string> kPart = {"L R R1 V V 1290 800 1500 800", "1 1400 800 1256 656 1544 944", "1 0 0 -1",
                                        "B parts"};

inline std::vector<std::string> Join(const std::vector<std::vector<std::string>>& records) {
  std::vector<std::string> lines;
  for (const auto& r : records) lines.insert(lines.end(), r.begin(), r.end());
  return lines;
}

inline std::string Dot(int x, int y) { return "C 0 " + std::to_string(x) + " " + std::to_string(y); }

inline std::string Header() {
  std::string layers = ReadFile(ExamplesDir() + "/circuit.ZDL");
  layers = layers.substr(layers.find("ZANLAYER "));
  layers = layers.substr(0, layers.find("ZANLAYER END") + 13);
  return "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:parts\n" + layers;
}

inline void WriteDrawing(const std::string& name, const std::vector<std::string>& records) {
  std::string text = Header();
  for (const std::string& line : records) text += line + "\n";
  WriteFile(name, text);
}

inline void WriteFixture(const std::string& name = "fix.ZDL") { WriteDrawing(name, Join({kWire, kEndDot, kDot, kText, kPart})); }

// The object records of a saved drawing, blanks collapsed.
inline std::vector<std::string> Records(const std::string& name) {
  std::istringstream in(ReadFile(name));
  std::vector<std::string> lines;
  bool body = false;
  for (std::string line; std::getline(in, line);) {
    if (!body) {
      body = line.rfind("ZANLAYER END", 0) == 0;
      continue;
    }
    std::istringstream words(line);
    std::string word, collapsed;
    while (words >> word) collapsed += (collapsed.empty() ? "" : " ") + word;
    lines.push_back(collapsed);
  }
  return lines;
}

}  // namespace fixture
