// KiCad net lists read back for comparisons: each net's name and its nodes
// as "REF.PIN", and the components' references with their sheet paths.
#pragma once

#include <map>
#include <set>
#include <sstream>
#include <string>

struct KicadNets {
  std::map<std::string, std::set<std::string>> nets;  // name -> nodes
  std::map<std::string, std::string> sheet_of;        // reference -> sheet path
  // The nets as sets of nodes, without their names.
  std::set<std::set<std::string>> Connectivity() const {
    std::set<std::set<std::string>> out;
    for (const auto& [name, nodes] : nets) out.insert(nodes);
    return out;
  }
};

// The quoted text after `key` in `line`, or "".
inline std::string KicadQuoted(const std::string& line, const std::string& key) {
  const size_t at = line.find(key);
  if (at == std::string::npos) return "";
  const size_t open = line.find('"', at + key.size());
  const size_t close = line.find('"', open + 1);
  return line.substr(open + 1, close - open - 1);
}

inline KicadNets ReadKicadNets(const std::string& text) {
  KicadNets out;
  std::istringstream in(text);
  std::string line, net, ref;
  for (std::string l; std::getline(in, l);) {
    if (l.find("(comp (ref ") != std::string::npos) ref = KicadQuoted(l, "(comp (ref ");
    if (l.find("(sheetpath (names ") != std::string::npos) out.sheet_of[ref] = KicadQuoted(l, "(names ");
    if (l.find("(net (code ") != std::string::npos) {
      net = KicadQuoted(l, "(name ");
      out.nets[net];
    }
    if (l.find("(node (ref ") != std::string::npos)
      out.nets[net].insert(KicadQuoted(l, "(node (ref ") + "." + KicadQuoted(l, "(pin "));
  }
  return out;
}
