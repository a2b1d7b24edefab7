// Zandel, the schematic editor.
#include "editor/startup.h"
#include "schematic/standard_streams.h"

int main(int argc, char** argv) {
  EnsureStandardStreams();  // before anything is opened
  ZandelMain(argc, argv);
}
