#include "platform/pointer_belief.h"

namespace {

// How long the motion event of a pointer warp may take to come back.
constexpr uint32_t kWarpEchoMs = 250;

}  // namespace

void PointerBelief::Warped(int x, int y, uint32_t when) {
  warps_.push_back({x, y, when});
  x_ = x, y_ = y;
}

// The movement a warp causes arrives as an ordinary motion event to the
// warp's pixel; one that comes too late, or never, is forgotten after a
// while.
bool PointerBelief::Motion(int x, int y, uint32_t when) {
  while (!warps_.empty() && when - warps_.front().when > kWarpEchoMs) warps_.pop_front();
  for (auto it = warps_.begin(); it != warps_.end(); ++it) {
    if (it->x == x && it->y == y) {
      warps_.erase(warps_.begin(), it + 1);
      return false;
    }
  }
  x_ = x, y_ = y;
  return true;
}

bool PointerBelief::Button(int x, int y, bool press) {
  const bool unseen = press && (x != x_ || y != y_);
  x_ = x, y_ = y;
  return unseen;
}
