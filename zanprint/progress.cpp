/*
 * Writes the progress counter to standard error, each number overwriting the previous four
 * characters.
 */
#include "zanprint/progress.h"

#include <cstdio>

void ProgressStart(int units) { std::fprintf(stderr, "Dumping line [%d]:     ", units); }

void ProgressStep(int unit) { std::fprintf(stderr, "\b\b\b\b%-4d", unit); }
