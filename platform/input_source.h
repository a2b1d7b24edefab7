// Connects the devices of input_devices.h to where input comes from: the
// input script that KELP_INPUT names, or else the window's own events.
#pragma once

#include <string>

// The variable that names the input script.
constexpr const char* kInputScriptVariable = "KELP_INPUT";
// How long the window source sleeps when the user gave it nothing, so that a
// waiting program does not spin.
constexpr unsigned kInputIdleMs = 10;

// Installs the source for the open display (snapshots write its screen).
// The script is opened the first time only, so that it goes on after the
// graphics device was closed and opened again.  False with a message when
// the script cannot be read.
bool InputSourceStart(std::string* error);
// Removes the source; the script, if any, is closed.
void InputSourceStop();

// What closing the window does: `handler` runs (it may end the program);
// null, the default, ignores it.
void InputSetQuitHandler(void (*handler)());
