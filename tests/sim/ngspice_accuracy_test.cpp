// The real ngspice's results read through our raw file reader agree with
// the values worked out by hand: the RC low-pass's corner frequency and its
// step response's time constant, from binary and ASCII raw files, from a
// deck of dot commands and from one whose control block runs the analyses.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "sim/ngspice_run.h"
#include "sim/raw_file.h"

namespace {

using sim::SimulationRun;

// R1 1k, C1 159.155n: RC = 159.155 us, and the corner
// f = 1 / (2 pi R C) = 1 / (2 pi x 1e3 x 159.155e-9) = 1 / 1.0000001e-3 = 1000.0 Hz.
constexpr double kR = 1e3, kC = 159.155e-9;
constexpr double kPi = 3.14159265358979323846;
const double kCorner = 1 / (2 * kPi * kR * kC);
const double kTau = kR * kC;

const std::string kCircuit =
    "RC low-pass\nV1 in 0 DC 0 AC 1 PULSE(0 1 0 1n 1n 10m 20m)\nR1 in out 1k\nC1 out 0 159.155n\n";
// The AC sweep at 100 points a decade; the transient to 1 ms (about 6.3
// time constants) with steps of at most 1 us.
const char* const kAc = "ac dec 100 10 100k";
const char* const kTran = "tran 1u 1m 0 1u";

std::string DotDeck() { return kCircuit + "." + kAc + "\n." + kTran + "\n.end\n"; }
std::string ControlDeck() {
  return kCircuit + ".control\n" + kAc + "\n" + kTran + "\nquit\n.endc\n.end\n";
}

sim::RawFile Simulate(const std::string& deck, bool ascii) {
  SimulationRun run;
  run.SetAsciiRaw(ascii);
  std::string error;
  EXPECT_TRUE(run.Start(deck, &error)) << error;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (run.Poll() == SimulationRun::State::Running && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(run.Poll(), SimulationRun::State::Finished) << run.Log();
  sim::RawFile raw;
  EXPECT_TRUE(sim::ReadRawFile(run.RawPath(), &raw, &error)) << error;
  EXPECT_TRUE(raw.warnings.empty());
  return raw;
}

// Where Y (against X) first crosses LEVEL upwards or downwards, linearly
// interpolated in X (or in log X); NaN when it never does.
double Crossing(const std::vector<double>& x, const std::vector<double>& y, double level, bool log_x) {
  for (std::size_t i = 1; i < x.size() && i < y.size(); ++i) {
    if ((y[i - 1] - level) * (y[i] - level) > 0 || y[i] == y[i - 1]) continue;
    const double t = (level - y[i - 1]) / (y[i] - y[i - 1]);
    if (!log_x) return x[i - 1] + t * (x[i] - x[i - 1]);
    return std::exp(std::log(x[i - 1]) + t * (std::log(x[i]) - std::log(x[i - 1])));
  }
  return std::nan("");
}

struct RunCase {
  const char* what;
  std::string deck;
  bool ascii;
};

std::vector<RunCase> Cases() {
  return {{"dot commands, binary", DotDeck(), false},
          {"dot commands, ASCII", DotDeck(), true},
          {"control block, binary", ControlDeck(), false},
          {"control block, ASCII", ControlDeck(), true}};
}

TEST(NgspiceAccuracy, LowPassCornerAndTimeConstantWithinOnePercent) {
  ASSERT_NEAR(kCorner, 1000.0, 0.01);
  for (const RunCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    const sim::RawFile raw = Simulate(c.deck, c.ascii);

    const sim::RawPlot* ac = sim::FindRawPlot(raw, "AC Analysis");
    ASSERT_NE(ac, nullptr);
    ASSERT_TRUE(ac->complex);
    const sim::RawVector* out = sim::FindRawVector(*ac, "v(out)");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->im.size(), out->re.size());
    std::vector<double> gain_db;
    for (std::size_t i = 0; i < out->re.size(); ++i)
      gain_db.push_back(20 * std::log10(std::hypot(out->re[i], out->im[i])));
    // -3.0103 dB is a gain of 1/sqrt(2); the phase there is -45 degrees.
    const double corner = Crossing(ac->vectors[0].re, gain_db, -10 * std::log10(2.0), true);
    EXPECT_NEAR(corner, kCorner, 0.01 * kCorner);
    std::vector<double> phase;
    for (std::size_t i = 0; i < out->re.size(); ++i) phase.push_back(std::atan2(out->im[i], out->re[i]) * 180 / kPi);
    EXPECT_NEAR(Crossing(ac->vectors[0].re, phase, -45, true), kCorner, 0.01 * kCorner);

    const sim::RawPlot* tran = sim::FindRawPlot(raw, "Transient Analysis");
    ASSERT_NE(tran, nullptr);
    const sim::RawVector* v = sim::FindRawVector(*tran, "v(out)");
    ASSERT_NE(v, nullptr);
    // The step reaches 1 - 1/e of its height after one time constant and
    // 1 - 1/e^2 after two.
    const double one = Crossing(tran->vectors[0].re, v->re, 1 - std::exp(-1.0), false);
    const double two = Crossing(tran->vectors[0].re, v->re, 1 - std::exp(-2.0), false);
    EXPECT_NEAR(one, kTau, 0.01 * kTau);
    EXPECT_NEAR(two / 2, kTau, 0.01 * kTau);
    // Settled at the end: within 1% of the step's height.
    EXPECT_NEAR(v->re.back(), 1.0, 0.01);
  }
}

}  // namespace
