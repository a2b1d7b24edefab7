// KiCad net lists read back for comparisons: each net's name and its nodes
// as "REF.PIN", and the components' references with their sheet paths.
#pragma once

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

struct KicadNets {
  std::map<std::string, std::set<std::string>> nets;  // name -> nodes
  std::vector<std::set<std::string>> by_code;         // every net's nodes, in code order
  std::map<std::string, std::string> sheet_of;        // reference -> sheet path
  // The nets as sets of nodes, without their names (two nets of one name
  // stay two).
  std::multiset<std::set<std::string>> Connectivity() const {
    return std::multiset<std::set<std::string>>(by_code.begin(), by_code.end());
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
      out.by_code.emplace_back();
    }
    if (l.find("(node (ref ") != std::string::npos) {
      const std::string node = KicadQuoted(l, "(node (ref ") + "." + KicadQuoted(l, "(pin ");
      out.nets[net].insert(node);
      out.by_code.back().insert(node);
    }
  }
  return out;
}
