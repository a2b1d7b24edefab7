// A generator of damaged raw files: from a good file and a case number, one
// kind of damage chosen and placed by a small fixed-seed generator, so that
// case N is the same file on every run.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace simtest {

class CaseRandom {
 public:
  explicit CaseRandom(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  std::size_t Below(std::size_t n) { return n == 0 ? 0 : Next() % n; }

 private:
  std::uint64_t state_;
};

// Replaces the value after the Nth (counted from 0) occurrence of KEY up to
// the line's end.
inline std::string ReplaceHeaderValue(std::string bytes, const std::string& key, std::size_t nth,
                                      const std::string& value) {
  std::size_t at = 0;
  for (std::size_t i = 0; i <= nth; ++i) {
    at = bytes.find(key, i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return bytes;
  }
  const std::size_t start = at + key.size();
  const std::size_t end = bytes.find('\n', start);
  return bytes.replace(start, end == std::string::npos ? std::string::npos : end - start, value);
}

inline std::string DamageRaw(const std::string& good, unsigned n) {
  CaseRandom random(n);
  std::string bytes = good;
  static const char* const kCounts[] = {"0", "1", "2", "3", "7", "1000000", "18446744073709551615", "-1", "x", ""};
  switch (n % 8) {
    case 0:  // cut anywhere
      bytes.resize(random.Below(bytes.size()));
      break;
    case 1:  // point count that lies
      bytes = ReplaceHeaderValue(bytes, "No. Points:", random.Below(3), std::string(" ") + kCounts[random.Below(10)]);
      break;
    case 2:  // variable count that lies
      bytes = ReplaceHeaderValue(bytes, "No. Variables:", random.Below(3), std::string(" ") + kCounts[random.Below(10)]);
      break;
    case 3:  // bytes overwritten
      for (int i = 0; i < 8; ++i)
        if (!bytes.empty()) bytes[random.Below(bytes.size())] = static_cast<char>(random.Next());
      break;
    case 4: {  // a run of NaN and infinity patterns in the middle
      const double odd[] = {__builtin_nan(""), __builtin_inf(), -__builtin_inf()};
      std::size_t at = random.Below(bytes.size());
      for (int i = 0; i < 6 && at + 8 <= bytes.size(); ++i, at += 8) std::memcpy(&bytes[at], &odd[i % 3], 8);
      break;
    }
    case 5: {  // a line removed
      const std::size_t start = bytes.find('\n', random.Below(bytes.size()));
      if (start != std::string::npos) {
        const std::size_t end = bytes.find('\n', start + 1);
        bytes.erase(start, end == std::string::npos ? std::string::npos : end - start);
      }
      break;
    }
    case 6:  // flags swapped between real and complex
      bytes = ReplaceHeaderValue(bytes, "Flags:", random.Below(3), random.Below(2) ? " complex" : " real");
      break;
    case 7:  // a cut, then the file again
      bytes = bytes.substr(0, random.Below(bytes.size())) + good;
      break;
  }
  return bytes;
}

}  // namespace simtest
