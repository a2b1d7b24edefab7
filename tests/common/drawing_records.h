// The records of a drawing file as text, for tests that write small
// drawings by hand: a placed part (with its fields and the library it is
// bound to), a wire and a text.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace drawing_records {

// A part at (x, y) with a zero box, as hand-written drawings have it.
inline std::string Part(const std::string& chip, const std::string& reference, int x, int y,
                        const std::vector<std::string>& fields, const std::string& library = "sim") {
  std::string record = "L " + chip + " " + (reference.empty() ? "_NONAME_" : reference) + " H H 0 0 0 0\n\t1 " +
                       std::to_string(x) + " " + std::to_string(y) + " 0 0 0 0\n\t1 0 0 -1\nB " + library + "\n";
  for (const std::string& f : fields) record += "F " + std::to_string(x) + " " + std::to_string(y) + " 0 0 " + f + "\n";
  return record;
}

inline std::string Wire(std::initializer_list<std::pair<int, int>> points) {
  std::string record = "P L 0 " + std::to_string(points.size()) + "\n";
  for (const auto& [x, y] : points) record += "\t" + std::to_string(x) + " " + std::to_string(y) + "\n";
  return record;
}

inline std::string Text(int layer, int x, int y, const std::string& text) {
  return "T " + std::to_string(layer) + " " + std::to_string(x) + " " + std::to_string(y) + " 0\n" + text + "\n";
}

}  // namespace drawing_records
