// Writes a drawing of N objects of every kind to standard output:
//   drawing_io_gen N > big.ZDL
#include <cstdio>
#include <cstdlib>

#include "generate.h"
#include "schematic/drawing_file.h"

int main(int argc, char** argv) {
  long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
  if (count < 0) {
    std::fputs("usage: drawing_io_gen N\n", stderr);
    return 2;
  }
  DrawGenericStruct* objects = GenerateDrawing(count);
  bool ok = WriteDrawing(stdout, objects, CreateLayerTable(), {"ttl", "cmos"});
  FreeStructList(objects);
  if (!ok) {
    std::fputs("drawing_io_gen: write failed\n", stderr);
    return 1;
  }
  return 0;
}
