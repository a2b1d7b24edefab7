// Fuzz target: a KiCad symbol library read by the S-expression reader,
// converted, and the library it gives read back by the library loader, so
// that the converter never writes what our own reader rejects.
#include <stdio.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "schematic/library.h"
#include "zanimport/converter.h"
#include "zanimport/kicad_symbol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (in == nullptr) return 0;
  SexprLimits limits;
  limits.nodes_max = 100000;
  KiLibrary library = ReadKicadLibrary(in, limits);
  fclose(in);
  std::vector<ImportedSymbol> symbols = ImportSymbols(library);
  std::string text = LibraryText(symbols, "fuzz.kicad_sym");
  std::string map = MapText(symbols, "fuzz.kicad_sym", "fuzz");
  FILE* lib = fmemopen(text.data(), text.size(), "r");
  if (lib == nullptr) return 0;
  bool faulty = false;
  LibraryReadResult read = ReadLibraryFile(lib, [&](const std::string&) { faulty = true; });
  fclose(lib);
  // A library the converter wrote is one the loader takes whole.
  if (faulty) std::abort();
  return static_cast<int>(map.size() & 0) + static_cast<int>(read.part_count & 0);
}
