// Fuzz target of the configuration reader: any file, against a table with
// every value type.
#include <cstdint>
#include <cstdio>
#include <string>

#include "schematic/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::FILE* in = ::fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (in == nullptr) return 0;
  int16_t flag = 0, number = 0;
  float real = 0;
  std::string text;
  ConfigOptionStruct table[] = {
      {"Flag", &flag, CONFIG_BOOLEAN},
      {"Number", &number, CONFIG_INTEGER},
      {"Real", &real, CONFIG_REAL},
      {"Text", &text, CONFIG_STRING},
      {"Unknown", &number, 0},
  };
  ConfigProblem problem = ConfigReadStream(in, table, 5);
  std::fclose(in);
  if (problem.error != kConfigOk && problem.line < 1) __builtin_trap();
  return 0;
}
