// Zandel, the schematic editor.
#include "editor/startup.h"

int main(int argc, char** argv) { ZandelMain(argc, argv); }
