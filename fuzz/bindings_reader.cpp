// Fuzz target: the key bindings file, with the labels it writes into the
// menu entries.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "editor/bindings.h"
#include "editor/menus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BindingsReset();
  MenuEntriesReset();
  std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (!in) return 0;
  // Messages about bad lines are expected; they go nowhere, while the
  // fuzzer's own reports keep standard error.
  static std::FILE* const errors = std::fopen("/dev/null", "w");
  BindingsReadStream(in, "fuzz.BND", errors ? errors : stderr);
  std::fclose(in);
  for (int m = 0; m < kMenuCount; ++m)
    for (int e = 0; e < MenuEntryCount(m); ++e) (void)MenuEntryText(m, e);
  return 0;
}
