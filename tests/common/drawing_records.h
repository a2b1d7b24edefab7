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

// The simulation tests' circuit: V1 (DC 10, AC 1) drives R1 1k over R2 3k
// (MID is 7.5 V) and R3 1k into C1 (OUT; with 159.155n it falls 3 dB at
// 1000 Hz), C1 with `c1_fields`, the notes as texts on the notes layer.
// `part` writes each part's record (Part, or a test's own with boxes).
template <typename PartRecord>
std::string DividerDrawing(const std::vector<std::string>& c1_fields, const std::vector<std::string>& notes,
                           PartRecord&& part) {
  std::string d = "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:sim\nZANLAYER 0 0\nZANLAYER END\n";
  d += part("VSOURCE", "V1", 1600, 1200, {"Value DC 10 AC 1", "Spice_Node_Sequence 1 2"});
  d += Wire({{1600, 1344}, {1600, 1392}}) + part("GND", "", 1600, 1440, {});
  d += Wire({{1600, 1056}, {1600, 928}, {2400, 928}}) + "C 0 2000 928\n" + Text(11, 1800, 928, "IN");
  d += part("R", "R1", 2000, 1072, {"Value 1k"});
  d += Wire({{2000, 1216}, {2000, 1280}}) + Text(11, 2000, 1248, "MID");
  d += part("R", "R2", 2000, 1424, {"Value 3k"});
  d += Wire({{2000, 1568}, {2000, 1616}}) + part("GND", "", 2000, 1664, {});
  d += part("R", "R3", 2400, 1072, {"Value 1k"});
  d += Wire({{2400, 1216}, {2400, 1280}}) + Text(11, 2400, 1248, "OUT");
  d += part("C", "C1", 2400, 1376, c1_fields);
  d += Wire({{2400, 1472}, {2400, 1520}}) + part("GND", "", 2400, 1568, {});
  int y = 900;
  for (const std::string& n : notes) d += Text(10, 3000, y += 64, n);
  return d;
}

inline std::string DividerDrawing(const std::vector<std::string>& c1_fields, const std::vector<std::string>& notes) {
  return DividerDrawing(c1_fields, notes,
                        [](const std::string& chip, const std::string& reference, int x, int y,
                           const std::vector<std::string>& fields) { return Part(chip, reference, x, y, fields); });
}

}  // namespace drawing_records
