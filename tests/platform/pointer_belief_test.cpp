// Which of the window's pointer events the program hears of, given the
// warps it asked for: sequences of warps, motions and presses, each step
// with what it must answer.
#include "platform/pointer_belief.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Step {
  enum Kind { kWarp, kMotion, kPress, kRelease } kind;
  int x, y;
  uint32_t when;
  bool heard;  // motion: reported; press: a motion reported before it; warp: it moves the pointer
};

struct Sequence {
  const char* what;
  std::vector<Step> steps;
  int x, y;  // the belief at the end
};

TEST(PointerBelief, Sequences) {
  using S = Step;
  const std::vector<Sequence> cases = {
      {"plain motions are heard", {{S::kMotion, 10, 10, 0, true}, {S::kMotion, 11, 10, 5, true}}, 11, 10},
      {"a warp's echo is not heard",
       {{S::kMotion, 300, 100, 0, true}, {S::kWarp, 100, 100, 10, true}, {S::kMotion, 100, 100, 20, false}}, 100, 100},
      {"the hand's motion back to where the pointer was before the warp is heard",
       {{S::kMotion, 300, 100, 0, true}, {S::kWarp, 100, 100, 10, true}, {S::kMotion, 100, 100, 20, false},
        {S::kMotion, 300, 100, 900, true}, {S::kPress, 300, 100, 950, false}},
       300, 100},
      // The window system refused the warp: no echo, the pointer never left
      // (300, 100), and a press there must first say so.
      {"a press after a refused warp reports the pointer first",
       {{S::kMotion, 300, 100, 0, true}, {S::kWarp, 100, 100, 10, true}, {S::kPress, 300, 100, 2000, true},
        {S::kRelease, 300, 100, 2050, false}},
       300, 100},
      // A motion onto the pixel of a warp whose echo has not come yet is
      // taken for that echo; the press there is then the first news of it.
      {"a motion taken for an echo is made good by the press",
       {{S::kMotion, 50, 50, 0, true}, {S::kWarp, 300, 100, 10, true}, {S::kWarp, 100, 100, 20, true},
        {S::kMotion, 300, 100, 30, false}, {S::kPress, 300, 100, 40, true}},
       300, 100},
      {"a press where the pointer was last reported adds nothing",
       {{S::kMotion, 5, 6, 0, true}, {S::kPress, 5, 6, 10, false}, {S::kRelease, 5, 6, 20, false},
        {S::kPress, 5, 6, 30, false}},
       5, 6},
      {"a press where the program warped the pointer adds nothing",
       {{S::kMotion, 5, 6, 0, true}, {S::kWarp, 40, 40, 10, true}, {S::kPress, 40, 40, 2000, false}}, 40, 40},
      // A release never reports a motion, but where it happened is believed.
      {"a release away from the belief", {{S::kMotion, 1, 1, 0, true}, {S::kRelease, 9, 9, 10, false},
        {S::kPress, 9, 9, 20, false}}, 9, 9},
      {"a warp to where the pointer is does not move it",
       {{S::kMotion, 7, 7, 0, true}, {S::kWarp, 7, 7, 10, false}}, 7, 7},
      {"an echo that comes too late is heard as a motion",
       {{S::kWarp, 100, 100, 0, true}, {S::kMotion, 100, 100, 251, true}}, 100, 100},
      // The program heard of (1, 1) last, though the pointer went on to the
      // last warp's pixel: a press there says so first.
      {"of several warps, an echo forgets the ones before it",
       {{S::kWarp, 1, 1, 0, true}, {S::kWarp, 2, 2, 1, true}, {S::kWarp, 3, 3, 2, true},
        {S::kMotion, 2, 2, 3, false}, {S::kMotion, 1, 1, 4, true}, {S::kMotion, 3, 3, 5, false},
        {S::kPress, 3, 3, 6, true}},
       3, 3},
      {"the clock wrapping round keeps echoes apart",
       {{S::kWarp, 8, 8, 0xFFFFFFF0u, true}, {S::kMotion, 8, 8, 0x10u, false}}, 8, 8},
  };
  for (const Sequence& c : cases) {
    SCOPED_TRACE(c.what);
    PointerBelief belief;
    EXPECT_EQ(belief.x(), -1);
    int n = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(n++);
      switch (s.kind) {
        case S::kWarp:
          EXPECT_EQ(belief.WarpMoves(s.x, s.y), s.heard);
          if (belief.WarpMoves(s.x, s.y)) belief.Warped(s.x, s.y, s.when);
          break;
        case S::kMotion: EXPECT_EQ(belief.Motion(s.x, s.y, s.when), s.heard); break;
        case S::kPress: EXPECT_EQ(belief.Button(s.x, s.y, true), s.heard); break;
        case S::kRelease: EXPECT_EQ(belief.Button(s.x, s.y, false), s.heard); break;
      }
    }
    EXPECT_EQ(belief.x(), c.x);
    EXPECT_EQ(belief.y(), c.y);
  }
}

}  // namespace
