// Guarded allocation for the toolkit's records: allocation never fails to
// its caller, and a release that is not of a live block ends the program.
#pragma once

#include <cstddef>

// A new block of `size` bytes; out of memory ends the program with
// "Not enough memory, exit.".
void* KelpMalloc(size_t size);
// Releases a block from KelpMalloc.  A pointer that KelpMalloc never gave,
// one already released, or a block whose end was overwritten ends the
// program with the diagnostic and the block's address.
void KelpFree(void* block);

// Diagnostics of KelpFree.
constexpr const char* kFreeBogus = "Attempt to free a bogus pointer";
constexpr const char* kFreeTwice = "Attempt to free an already freed pointer";
constexpr const char* kHeapCorrupted = "Heap is corrupted";
