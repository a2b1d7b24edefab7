// Zandel, the schematic editor.
#include <csignal>

#include "editor/startup.h"
#include "schematic/standard_streams.h"

int main(int argc, char** argv) {
  EnsureStandardStreams();  // before anything is opened
  // A save beyond the file size limit (ulimit -f) fails like any other
  // write, reported with the drawing kept, instead of killing the editor
  // with all unsaved work.
  std::signal(SIGXFSZ, SIG_IGN);
  ZandelMain(argc, argv);
}
