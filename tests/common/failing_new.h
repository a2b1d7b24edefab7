// Allocation that fails on demand, for the out-of-memory tests.  Linking
// failing_new.cpp into a test binary replaces the global operator new: once
// failing, every `new` calls the installed new handler (the program's
// out-of-memory path) instead of returning memory.
#pragma once

// From now on every allocation through `new` fails.
void FailAllAllocations();
