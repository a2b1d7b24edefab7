// Small drawings of real parts for the tests of zannet's outputs: each part
// placed from its library (a "B" line binds it), each pin led out by a short
// wire to a net-name text, the pin ends found by the project's own part
// geometry from the loaded library.  Also where the build put the libraries
// converted from Debian's KiCad symbols, and which part a KiCad symbol
// became (from the maps beside them).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "schematic/library.h"
#include "schematic/part_geometry.h"

namespace converted_parts {

namespace fs = std::filesystem;

// The converted libraries beside the program `program` (bin/../share/zandel/kicad).
inline fs::path ConvertedDirectory(const std::string& program) {
  return fs::path(program).parent_path() / kConvertedLibraryFolder;
}

// A KiCad symbol as converted: the library (file stem) and its first part.
struct ConvertedName {
  std::string library;
  std::string part;
};

// Looks `kicad_name` of the KiCad file `kicad_file` ("Device") up in the
// maps of `dir`: the map's first line names the KiCad file and the library,
// each later line has the KiCad name and the part name(s) tab-separated.
inline std::optional<ConvertedName> FindConverted(const fs::path& dir, const std::string& kicad_file,
                                                  const std::string& kicad_name) {
  if (!fs::is_directory(dir)) return std::nullopt;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".map") continue;
    std::ifstream in(entry.path());
    std::string line;
    if (!std::getline(in, line) || line.find(" map of " + kicad_file + ".kicad_sym:") == std::string::npos) continue;
    while (std::getline(in, line)) {
      const size_t tab = line.find('\t');
      if (tab == std::string::npos || line.compare(0, tab, kicad_name) != 0 || tab != kicad_name.size()) continue;
      const size_t end = line.find_first_of("\t ", tab + 1);
      const std::string part = line.substr(tab + 1, end == std::string::npos ? std::string::npos : end - tab - 1);
      if (part.rfind("refused", 0) == 0) return std::nullopt;
      return ConvertedName{entry.path().stem().string(), part};
    }
  }
  return std::nullopt;
}

// One part of a test drawing.
struct PartPlan {
  std::string library;  // the library's name, as on LIBS
  std::string chip;
  std::string reference;
  std::string value;
  // Pin name (or, for a pin without a name, its number) -> the net it is led to.
  std::map<std::string, std::string> nets;
  std::vector<std::string> fields = {};  // further "NAME VALUE" fields
  bool by_number = false;                // `nets` keyed by pin number alone
};

// Builds drawings of parts from libraries loaded from their files.
class DrawingBuilder {
 public:
  // `files`: library name -> its file.
  explicit DrawingBuilder(const std::map<std::string, fs::path>& files) {
    LibraryHooks hooks;
    hooks.report = [this](const std::string& message) { faults_.push_back(message); };
    hooks.lower_case_names = false;
    for (const auto& [name, path] : files) OpenLibrary(libraries_, path.string(), name, hooks);
  }
  const std::vector<std::string>& faults() const { return faults_; }

  const LibraryEntryStruct* Entry(const std::string& library, const std::string& chip) const {
    const LibraryStruct* found = FindLibrary(libraries_, library);
    return found == nullptr ? nullptr : FindPartIn(*found, chip);
  }

  // The pins of `chip` of `library` placed at (x, y) with the standard transform.
  std::vector<PlacedPinStruct> Pins(const std::string& library, const std::string& chip, int x, int y) const {
    const LibraryEntryStruct* entry = Entry(library, chip);
    if (entry == nullptr) return {};
    DrawLibItemStruct item;
    item.chip_name = chip;
    item.x = static_cast<int16_t>(x);
    item.y = static_cast<int16_t>(y);
    item.transform[1][1] = -1;
    return PlacedPins(*entry, item);
  }

  // The lib item record of `part` at (x, y) with a wire from each pin's end
  // 32 units outward and the pin's net name at the wire's far end; adds a
  // failure for a pin the plan names that the part lacks, or a pin left
  // without a net.
  std::string Place(const PartPlan& part, int x, int y) const {
    const LibraryEntryStruct* entry = Entry(part.library, part.chip);
    EXPECT_NE(entry, nullptr) << part.library << ":" << part.chip;
    if (entry == nullptr) return "";
    std::string text = "L " + part.chip + " " + part.reference + " H H " + std::to_string(x) + " " +
                       std::to_string(y) + " " + std::to_string(x) + " " + std::to_string(y) + "\n\t1 " +
                       std::to_string(x) + " " + std::to_string(y) + " 0 0 0 0\n\t1 0 0 -1\nB " + part.library + "\n";
    std::vector<std::string> fields = part.fields;
    if (!part.value.empty()) fields.insert(fields.begin(), "Value " + part.value);
    for (const std::string& f : fields) text += "F " + std::to_string(x) + " " + std::to_string(y) + " 0 0 " + f + "\n";
    std::map<std::string, int> used;
    for (const PlacedPinStruct& pin : Pins(part.library, part.chip, x, y)) {
      const std::string key = pin.name.empty() || part.by_number ? std::to_string(pin.number) : pin.name;
      auto net = part.nets.find(key);
      if (net == part.nets.end()) {
        ADD_FAILURE() << part.chip << " pin \"" << key << "\" has no net";
        continue;
      }
      ++used[key];
      const int dx = (pin.outer.x > pin.body.x) - (pin.outer.x < pin.body.x);
      const int dy = (pin.outer.y > pin.body.y) - (pin.outer.y < pin.body.y);
      const int ex = pin.outer.x + 32 * (dx == 0 && dy == 0 ? -1 : dx), ey = pin.outer.y + 32 * dy;
      text += "P L 0 2\n\t" + std::to_string(pin.outer.x) + " " + std::to_string(pin.outer.y) + "\n\t" +
              std::to_string(ex) + " " + std::to_string(ey) + "\n";
      text += "T 11 " + std::to_string(ex) + " " + std::to_string(ey) + " 0\n" + net->second + "\n";
    }
    for (const auto& [key, net] : part.nets)
      if (used.count(key) == 0) ADD_FAILURE() << part.chip << " has no pin \"" << key << "\"";
    return text;
  }

  // A whole drawing: `parts` side by side, the notes below them.
  std::string Drawing(const std::vector<PartPlan>& parts, const std::vector<std::string>& notes) const {
    std::vector<std::string> libs;
    for (const PartPlan& p : parts)
      if (std::find(libs.begin(), libs.end(), p.library) == libs.end()) libs.push_back(p.library);
    std::string names;
    for (const std::string& l : libs) names += (names.empty() ? "" : ",") + l;
    std::string d = "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:" + names + "\nZANLAYER 0 0\nZANLAYER END\n";
    int x = 1024;
    for (const PartPlan& p : parts) {
      d += Place(p, x, 2048);
      x += 1024;
    }
    int y = 4096;
    for (const std::string& n : notes) d += "T 10 1024 " + std::to_string(y += 64) + " 0\n" + n + "\n";
    return d;
  }

 private:
  LibraryList libraries_;
  std::vector<std::string> faults_;
};

}  // namespace converted_parts
