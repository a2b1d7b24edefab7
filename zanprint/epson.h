// The canvas as an Epson 8-pin bit-image stream: 128 passes of 8 canvas
// columns each, the canvas's rows running across the paper.
#pragma once

#include <string>

#include "zanprint/canvas.h"

// Where the stream goes.
enum EpsonPort : int {
  kEpsonStdout = 0,  // standard output
  kEpsonLpt1 = 1,    // printer ports LPT1..LPT3
  kEpsonLpt2 = 2,
  kEpsonLpt3 = 3,
};

// The device of printer port 1..3: the environment variable LPT1..LPT3 when
// set and not empty, else /dev/lp0../dev/lp2.
std::string EpsonPortDevice(int port);

// Writes the whole stream for `canvas` to the open handle, in single or
// double density.  False, with `error` naming what failed, when a write fails;
// `destination` names the handle in that message.
bool EpsonWrite(const CanvasStruct& canvas, int handle, bool double_density,
                const std::string& destination, std::string& error);

// Writes the stream to standard output (port 0) or to printer port 1..3.
// False, with `error` set, when the port cannot be opened or a write fails.
bool EpsonDump(const CanvasStruct& canvas, int port, bool double_density, std::string& error);
