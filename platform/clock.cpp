// The program's clock: real, or virtual in headless mode.
#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/display.h"

namespace {

uint64_t& VirtualMillis() {
  static uint64_t ms = 0;
  return ms;
}

// Longest sleep between two looks at the window, so that it stays responsive.
constexpr unsigned kWaitSliceMs = 10;

}  // namespace

bool ClockIsVirtual() { return DisplayKindFromEnvironment() == DisplayKind::kHeadless; }

uint64_t ClockMillis() {
  if (ClockIsVirtual()) return VirtualMillis();
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

void ClockWait(unsigned ms) {
  if (ClockIsVirtual()) {
    VirtualMillis() += ms;
    return;
  }
  const uint64_t until = ClockMillis() + ms;
  for (;;) {
    DisplayRefresh();
    const uint64_t now = ClockMillis();
    if (now >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint64_t>(until - now, kWaitSliceMs)));
  }
}
