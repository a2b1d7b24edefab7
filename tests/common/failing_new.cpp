/*
 * Replaces the global operator new and delete: before FailAllAllocations sets the flag, new
 * returns malloc'd memory; after it, every attempt calls the new handler, or throws bad_alloc when
 * none is installed.
 */
#include "tests/common/failing_new.h"

#include <cstdlib>
#include <new>

namespace {

bool fail_allocations = false;

}  // namespace

void FailAllAllocations() { fail_allocations = true; }

void* operator new(std::size_t size) {
  for (;;) {
    if (!fail_allocations)
      if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    // If the handler returns, the loop tries again; once allocations fail, malloc is skipped, so a
    // returning handler is simply called again.
    handler();
  }
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
