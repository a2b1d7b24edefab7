// Allocation failures on demand for tests: while a FailingAllocation lives,
// every nothrow allocation of the test binary fails as an exhausted heap's
// does, calling the installed new-handler first, and the handler's calls
// are counted.
#pragma once

#include <new>

class FailingAllocation {
 public:
  FailingAllocation();
  ~FailingAllocation();
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;

  // How often the program's new-handler was called meanwhile.
  int HandlerCalls() const;

 private:
  std::new_handler saved_;
};
