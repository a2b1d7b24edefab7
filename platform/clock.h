// Time as the program sees it: the system's monotonic clock, or a virtual
// clock in headless mode so that scripted sessions run at full speed.
#pragma once

#include <cstdint>

// Milliseconds since an arbitrary start.
uint64_t ClockMillis();
// True when time is virtual (the headless display was chosen).
bool ClockIsVirtual();
// Waits `ms` milliseconds, keeping the window redrawn and its events
// pumped; in virtual time it returns at once and the clock moves on.
void ClockWait(unsigned ms);
