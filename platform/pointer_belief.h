// Where the program believes the window system's pointer is, from the
// motion the window reports and the warps the program asks for, and which
// of the window's pointer events are news to the program.
#pragma once

#include <cstdint>
#include <deque>

class PointerBelief {
 public:
  // The pointer's framebuffer pixel as last reported or warped to; -1, -1
  // before the first.
  int x() const { return x_; }
  int y() const { return y_; }

  // Whether a warp to (x, y) would move the pointer.
  bool WarpMoves(int x, int y) const { return x != x_ || y != y_; }
  // The program moved the pointer to (x, y) at `when` (milliseconds).
  void Warped(int x, int y, uint32_t when);
  // A motion event to (x, y) at `when`: true when the program must hear of
  // it, false when it is the echo of one of the program's own warps.
  bool Motion(int x, int y, uint32_t when);
  // A press or release at (x, y).  True for a press away from where the
  // program believes the pointer is: the pointer got there without a motion
  // the program heard of (a warp the window system refused, or a motion
  // taken for a warp's echo), and a motion there must be reported before
  // the press, which acts where the program's cursor is.
  bool Button(int x, int y, bool press);
  // A motion reported to the program (a wheel's position included).
  void Reported(int x, int y) { x_ = x, y_ = y; }

 private:
  struct Warp {
    int x, y;
    uint32_t when;
  };
  int x_ = -1, y_ = -1;
  std::deque<Warp> warps_;  // warps whose motion has not come back yet
};
