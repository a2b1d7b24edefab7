#include "failing_allocation.h"

#include <cstddef>

namespace {

bool failing = false;
int handler_calls = 0;

// Stands for the program's out-of-memory handler, which would end the run.
void CountingHandler() { ++handler_calls; }

// A failed allocation calls the installed handler, if any, before it gives
// up; a real allocator would retry after a handler that returns, this one
// gives up at once.
void* Fail() noexcept {
  if (std::new_handler handler = std::get_new_handler()) handler();
  return nullptr;
}

}  // namespace

FailingAllocation::FailingAllocation() : saved_(std::set_new_handler(CountingHandler)) {
  handler_calls = 0;
  failing = true;
}

FailingAllocation::~FailingAllocation() {
  failing = false;
  std::set_new_handler(saved_);
}

int FailingAllocation::HandlerCalls() const { return handler_calls; }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (failing) return Fail();
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (failing) return Fail();
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}
