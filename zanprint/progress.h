// The progress counter that every output of the printer program shows on
// standard error: a header with the number of units to come, then each
// unit's starting number written in place over the previous one.
#pragma once

// Writes "Dumping line [units]:     ".
void ProgressStart(int units);

// Backs up over the previous number and writes `unit`, left-aligned in 4.
void ProgressStep(int unit);
