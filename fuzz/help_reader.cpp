// Fuzz target: the help file reader.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/help.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (!in) return 0;
  std::vector<std::string> lines;
  int announced = 0;
  // A successful read must announce between 1 and kHelpLinesMax lines and hold no more than it
  // announced; otherwise the trap makes the fuzzer report the input.
  if (ReadHelpStream(in, &lines, &announced) &&
      (announced < 1 || announced > kHelpLinesMax || lines.size() > static_cast<size_t>(announced)))
    __builtin_trap();
  // The length check runs even after a failed read, so lines kept by a rejected file must also
  // stay within kHelpLineMax.
  for (const std::string& line : lines)
    if (line.size() > static_cast<size_t>(kHelpLineMax)) __builtin_trap();
  std::fclose(in);
  return 0;
}
