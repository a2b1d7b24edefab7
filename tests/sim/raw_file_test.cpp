// The raw file reader against files that the real ngspice wrote (the decks
// beside them in fixtures/: rc.cir holds .op, .ac and .tran, divider.cir a
// .dc sweep; each run once with a binary and once with an ASCII raw file),
// and against damaged files: hand-made headers that lie and every
// truncation of a real file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/raw_file.h"
#include "tests/sim/damaged_raw.h"

namespace {

using sim::RawFile;
using sim::RawPlot;

// Joins the directory named by SIM_FIXTURES with NAME. The error tests below build their expected
// messages from this same string, so both sides must join the path the same way or the comparisons
// fail.
std::string Fixture(const std::string& name) { return std::string(SIM_FIXTURES) + "/" + name; }

// Reads the whole file in binary mode, so the byte offsets and sizes computed from it match what
// the reader sees. A file that cannot be opened gives an empty string and reports nothing.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Records a non-fatal failure when the read fails and still returns whatever FILE holds. On
// success it also requires the error string to stay empty.
RawFile MustRead(const std::string& path) {
  RawFile file;
  std::string error;
  EXPECT_TRUE(sim::ReadRawFile(path, &file, &error)) << error;
  EXPECT_EQ(error, "");
  return file;
}

// The expected layout of one plot: its name, whether it is complex, its point count, and its
// vector names in file order.
struct PlotShape {
  const char* plotname;
  bool complex;
  std::size_t points;
  std::vector<std::string> names;
};

// Each fixture's plots are compared in order. The count read must equal the count declared, no
// plot may be truncated, every vector's real part must have one entry per point, and the imaginary
// part must be filled only for complex plots.
TEST(RawFile, ReadsEveryPlotOfBothFormats) {
  // The operating point has no scale vector, so it lists three names where the AC and transient
  // plots list four.
  const std::vector<PlotShape> rc = {
      {"AC Analysis", true, 21, {"frequency", "v(in)", "v(out)", "i(v1)"}},
      {"Operating Point", false, 1, {"v(in)", "v(out)", "i(v1)"}},
      {"Transient Analysis", false, 77, {"time", "v(in)", "v(out)", "i(v1)"}},
  };
  const std::vector<PlotShape> divider = {
      {"DC transfer characteristic", false, 11, {"v(v-sweep)", "v(in)", "v(mid)", "i(v1)"}},
  };
  // Written by a control block's "write": the measure f3db is a column.
  const std::vector<PlotShape> control = {
      {"Operating Point", false, 1, {"v(in)", "v(out)", "i(v1)"}},
      {"AC Analysis", true, 9, {"frequency", "f3db", "v(in)", "v(out)", "i(v1)"}},
  };
  // The binary and ASCII files of one deck share a single expected layout, so the two formats must
  // read into identical shapes.
  const struct {
    const char* file;
    const std::vector<PlotShape>* plots;
  } cases[] = {{"rc_binary.raw", &rc},           {"rc_ascii.raw", &rc},
               {"divider_binary.raw", &divider}, {"divider_ascii.raw", &divider},
               {"control_binary.raw", &control}, {"control_ascii.raw", &control}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const RawFile file = MustRead(Fixture(c.file));
    // The streamed front() is evaluated only when the expectation fails, that is when warnings is
    // not empty, so it never reads an empty vector.
    EXPECT_TRUE(file.warnings.empty()) << file.warnings.front();
    // Stops this case before the loop indexes past the end of the expected plots.
    ASSERT_EQ(file.plots.size(), c.plots->size());
    for (std::size_t p = 0; p < file.plots.size(); ++p) {
      const RawPlot& plot = file.plots[p];
      const PlotShape& want = (*c.plots)[p];
      EXPECT_EQ(plot.plotname, want.plotname);
      EXPECT_EQ(plot.complex, want.complex);
      EXPECT_EQ(plot.points, want.points);
      EXPECT_EQ(plot.declared_points, want.points);
      EXPECT_FALSE(plot.truncated);
      ASSERT_EQ(plot.vectors.size(), want.names.size());
      for (std::size_t v = 0; v < plot.vectors.size(); ++v) {
        EXPECT_EQ(plot.vectors[v].name, want.names[v]);
        EXPECT_EQ(plot.vectors[v].re.size(), want.points);
        EXPECT_EQ(plot.vectors[v].im.size(), want.complex ? want.points : 0);
        EXPECT_EQ(plot.vectors[v].non_finite, 0u);
      }
    }
  }
}

// A measurement that a control block wrote beside the waveforms is marked
// as a single value: its value first (the low-pass's corner, 1/(2 pi 1k
// 159.155n) = 1000.0 Hz), zeros after; nothing else is.
TEST(RawFile, MeasurementsAreSingleValues) {
  for (const char* name : {"control_binary.raw", "control_ascii.raw"}) {
    SCOPED_TRACE(name);
    const RawFile file = MustRead(Fixture(name));
    // A shortened name is enough here. "AC" finds the "AC Analysis" plot, as "operating" finds
    // "Operating Point" further down.
    const RawPlot* ac = sim::FindRawPlot(file, "AC");
    ASSERT_NE(ac, nullptr);
    // Only the vector named f3db may be marked as a single value; every waveform must not be.
    for (const sim::RawVector& v : ac->vectors) EXPECT_EQ(v.single_value, v.name == "f3db") << v.name;
    const sim::RawVector* f3db = sim::FindRawVector(*ac, "f3db");
    ASSERT_NE(f3db, nullptr);
    EXPECT_NEAR(f3db->re[0], 1000.0, 0.01);
    // The measurement's slots after the first hold zeros, not repeats of the value.
    EXPECT_EQ(f3db->re[1], 0.0);
  }
  // A "dims=1" among other parameters, and one that only looks like it.
  const std::string head = "Title: t\nPlotname: AC Analysis\nFlags: complex\nNo. Variables: 3\nNo. Points: 1\n"
                           "Variables:\n\t0\tfrequency\tfrequency grid=3\n\t1\tm\tnotype grid=2 dims=1\n"
                           "\t2\tn\tnotype dims=12\nValues:\n 0\t1,0\n\t2,0\n\t3,0\n";
  RawFile file;
  std::string error;
  // The header sits in a complex plot, so each point in Values is a point index followed by one
  // "re,im" pair per variable.
  ASSERT_TRUE(sim::ReadRawBytes(head, "h.raw", &file, &error)) << error;
  ASSERT_EQ(file.plots.size(), 1u);
  EXPECT_FALSE(file.plots[0].vectors[0].single_value);
  // Only a separate "dims=1" parameter marks a single value. The "dims=12" on the next variable
  // must not match it as a prefix.
  EXPECT_TRUE(file.plots[0].vectors[1].single_value);
  EXPECT_FALSE(file.plots[0].vectors[2].single_value);
}

// The ASCII file prints 16 significant digits: the two formats agree to
// far better than a part in 10^12 wherever the binary value is not tiny.
TEST(RawFile, BinaryAndAsciiHoldTheSameValues) {
  const RawFile bin = MustRead(Fixture("rc_binary.raw"));
  const RawFile asc = MustRead(Fixture("rc_ascii.raw"));
  ASSERT_EQ(bin.plots.size(), asc.plots.size());
  std::size_t compared = 0;
  for (std::size_t p = 0; p < bin.plots.size(); ++p) {
    for (std::size_t v = 0; v < bin.plots[p].vectors.size(); ++v) {
      const auto& b = bin.plots[p].vectors[v];
      const auto& a = asc.plots[p].vectors[v];
      ASSERT_EQ(b.re.size(), a.re.size());
      for (std::size_t i = 0; i < b.re.size(); ++i) {
        // The 1e-300 term keeps the tolerance above zero when the binary value is exactly 0. In
        // that case the ASCII value must also be zero, or within 1e-300 of it.
        EXPECT_NEAR(a.re[i], b.re[i], 1e-12 * std::fabs(b.re[i]) + 1e-300) << b.name << " " << i;
        // The scale's imaginary part is junk that the ASCII writer prints.
        if (v > 0 && !b.im.empty()) {
          EXPECT_NEAR(a.im[i], b.im[i], 1e-12 * std::fabs(b.im[i]) + 1e-300);
        }
        ++compared;
      }
    }
  }
  // 84 AC values (21 points by 4 vectors), 3 operating-point values and 308 transient values (77
  // by 4) make 395.
  EXPECT_EQ(compared, 21u * 4 + 3 + 77 * 4);
}

// Values worked out by hand: the divider gives 3/4 of the sweep; the
// low-pass's operating point is the source's 1 V on both nodes, and at
// 10 Hz (f/fc = 0.01) v(out) = 1/(1 + j 0.01) = 0.99990 - j 0.0099990.
TEST(RawFile, ValuesMatchTheCircuits) {
  for (const char* name : {"divider_binary.raw", "divider_ascii.raw"}) {
    const RawFile file = MustRead(Fixture(name));
    // "V(V-SWEEP)" finds the vector written as "v(v-sweep)", so vector lookup ignores case.
    const auto* sweep = sim::FindRawVector(file.plots[0], "V(V-SWEEP)");
    const auto* mid = sim::FindRawVector(file.plots[0], "v(mid)");
    ASSERT_TRUE(sweep && mid);
    for (std::size_t i = 0; i < sweep->re.size(); ++i) {
      // The sweep runs 0, 1, ..., 10 in steps of 1 over its 11 points.
      EXPECT_DOUBLE_EQ(sweep->re[i], double(i));
      EXPECT_NEAR(mid->re[i], 0.75 * sweep->re[i], 1e-9);
    }
  }
  const RawFile rc = MustRead(Fixture("rc_binary.raw"));
  const RawPlot* op = sim::FindRawPlot(rc, "operating");
  ASSERT_NE(op, nullptr);
  EXPECT_NEAR(sim::FindRawVector(*op, "v(out)")->re[0], 1.0, 1e-9);
  const RawPlot* ac = sim::FindRawPlot(rc, "AC");
  ASSERT_NE(ac, nullptr);
  const auto* out = sim::FindRawVector(*ac, "v(out)");
  EXPECT_NEAR(ac->vectors[0].re[0], 10.0, 1e-9);
  // 1/(1 + j0.01) = (1 - j0.01)/1.0001. The real part is 1/1.0001, about 0.99990, and the
  // imaginary part is -0.01/1.0001, about -0.0099990.
  EXPECT_NEAR(out->re[0], 1 / (1 + 1e-4), 1e-6);
  EXPECT_NEAR(out->im[0], -0.01 / (1 + 1e-4), 1e-6);
  // Names with no match give nullptr, not the nearest plot or vector.
  EXPECT_EQ(sim::FindRawPlot(rc, "noise"), nullptr);
  EXPECT_EQ(sim::FindRawVector(*ac, "v(nowhere)"), nullptr);
}

// What ngspice leaves when it is stopped: "No. Points: 0" over the rows it
// wrote, the last one cut.
TEST(RawFile, InterruptedRunKeepsTheRowsPresent) {
  const std::string bytes = Bytes(Fixture("interrupted.raw"));
  const std::size_t data = bytes.find("Binary:\n") + 8;
  // A point is taken as 32 bytes here. For example, 1000 data bytes would give 31 whole rows and 8
  // bytes left over.
  const std::size_t rows = (bytes.size() - data) / 32;
  ASSERT_GT(rows, 10u);
  // The fixture must end partway through a row, so the skipped-bytes warning is actually
  // exercised.
  ASSERT_NE((bytes.size() - data) % 32, 0u);
  const RawFile file = MustRead(Fixture("interrupted.raw"));
  ASSERT_EQ(file.plots.size(), 1u);
  EXPECT_EQ(file.plots[0].points, rows);
  // The header's 0 is kept as declared_points, while points counts the rows actually present.
  EXPECT_EQ(file.plots[0].declared_points, 0u);
  const std::string path = Fixture("interrupted.raw");
  // There are two warnings, in this order: the zero declaration first, then the leftover bytes.
  ASSERT_EQ(file.warnings.size(), 2u);
  EXPECT_EQ(file.warnings[0], path + ": plot \"Transient Analysis\" declares 0 points (an interrupted run?); read the " +
                                  std::to_string(rows) + " present");
  EXPECT_EQ(file.warnings[1], path + ": " + std::to_string((bytes.size() - data) % 32) +
                                  " bytes after the last whole point skipped");
  // Time runs forward from 0.
  const auto& time = file.plots[0].vectors[0].re;
  EXPECT_EQ(time[0], 0.0);
  // Time that strictly increases from 0 shows that the rows were read in step and not shifted by a
  // misaligned offset.
  for (std::size_t i = 1; i < time.size(); ++i) EXPECT_GT(time[i], time[i - 1]);
}

// One input the reader must refuse, with the exact message it must give.
struct Bad {
  const char* what;
  std::string bytes;
  const char* error;  // the message after "name: "
};

const std::string kHead = "Title: t\nPlotname: Transient Analysis\nFlags: real\n";

TEST(RawFile, RefusesDamagedHeadersWithAClearMessage) {
  // "points overflow" has 23 digits, beyond a 64-bit count. "huge variables" exceeds the 1048576
  // limit that the message quotes. The messages number lines from 1.
  const std::vector<Bad> cases = {
      {"empty", "", "empty file, not a raw file"},
      {"blank", "\n  \n", "no plot in the file, not a raw file"},
      {"not raw", "hello world\n", "line 1: \"hello world\" is not a raw file header line (\"Name: value\")"},
      {"binary junk", std::string("\x7f" "ELF\0\0:\n", 8), "line 1: not a raw file header line"},
      {"no variables line", kHead + "No. Variables: 1\nNo. Points: 1\n", "the header ends without a \"Variables:\" line"},
      {"no points", kHead + "No. Variables: 1\nVariables:\n", "line 5: no \"No. Points:\" line before \"Variables:\""},
      {"no count", kHead + "No. Points: 1\nVariables:\n", "line 5: no \"No. Variables:\" line before \"Variables:\""},
      {"bad count", kHead + "No. Variables: two\n", "line 4: bad variable count \"two\""},
      {"negative points", kHead + "No. Variables: 1\nNo. Points: -5\n", "line 5: bad point count \"-5\""},
      {"points overflow", kHead + "No. Variables: 1\nNo. Points: 99999999999999999999999\n",
       "line 5: bad point count \"99999999999999999999999\""},
      {"zero variables", kHead + "No. Variables: 0\n", "line 4: a plot of no variables"},
      {"huge variables", kHead + "No. Variables: 4000000000\n",
       "line 4: 4000000000 variables: more than this reader takes (1048576)"},
      {"variables missing", kHead + "No. Variables: 1000\nNo. Points: 1\nVariables:\n\t0\ttime\ttime\n\t1\tv(a)\tvoltage\nBinary:\n",
       "line 8: the header lists 2 of 1000 variables"},
      {"variables cut", kHead + "No. Variables: 3\nNo. Points: 1\nVariables:\n\t0\ttime\ttime\n",
       "line 7: the header lists 1 of 3 variables"},
      {"bad variable", kHead + "No. Variables: 2\nNo. Points: 1\nVariables:\n\t0\ttime\ttime\n\tv(a) voltage\n",
       "line 8: \"v(a) voltage\" is not a variable line (\"index name type\"); the header lists 1 of 2 variables"},
      {"no data", kHead + "No. Variables: 1\nNo. Points: 1\nVariables:\n 0 time time\n", "the file ends before the data"},
      {"unknown data", kHead + "No. Variables: 1\nNo. Points: 1\nVariables:\n 0 time time\nHex:\n",
       "line 8: \"Hex:\" where \"Binary:\" or \"Values:\" belongs"},
      {"data first", kHead + "Binary:\n", "line 4: the data begins before a \"Variables:\" line"},
      {"bad value", kHead + "No. Variables: 2\nNo. Points: 2\nVariables:\n 0 time time\n 1 v(a) voltage\nValues:\n0 0.0\n 1x\n",
       "line 11: \"1x\" is not a value (point 0 of v(a))"},
      {"complex without im", "Plotname: AC\nFlags: complex\nNo. Variables: 1\nNo. Points: 1\nVariables:\n 0 f frequency\nValues:\n0 1.0\n",
       "line 8: \"1.0\" is not a complex value (point 0 of f)"},
      {"second plot damaged",
       kHead + "No. Variables: 1\nNo. Points: 1\nVariables:\n 0 time time\nValues:\n0 1\nTitle: u\nNo. Points 3\n",
       "line 11: \"No. Points 3\" is not a raw file header line (\"Name: value\")"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    RawFile file;
    std::string error;
    EXPECT_FALSE(sim::ReadRawBytes(c.bytes, "bad.raw", &file, &error));
    // Every refusal starts with the name passed in and ": ", then the case's message.
    EXPECT_EQ(error, std::string("bad.raw: ") + c.error);
  }
}

// The read fails on the damaged second plot, yet the first plot stays in FILE with both of its
// values.
TEST(RawFile, KeepsThePlotsBeforeADamagedOne) {
  RawFile file;
  std::string error;
  const std::string bytes =
      kHead + "No. Variables: 1\nNo. Points: 2\nVariables:\n 0 time time\nValues:\n0 1\n1 2\nTitle: u\nrubbish\n";
  EXPECT_FALSE(sim::ReadRawBytes(bytes, "x.raw", &file, &error));
  ASSERT_EQ(file.plots.size(), 1u);
  EXPECT_EQ(file.plots[0].vectors[0].re, (std::vector<double>{1, 2}));
}

// Builds a binary plot with VARS voltage vectors named v0, v1 and so on, then appends each
// double's bytes in the machine's own byte order. Values go point by point, one per vector: for
// two vectors, v0, v1, v0, v1, and so on.
std::string BinaryPlot(std::size_t declared, const std::vector<double>& values, std::size_t vars = 2) {
  std::string s = kHead + "No. Variables: " + std::to_string(vars) + "\nNo. Points: " + std::to_string(declared) +
                  "\nVariables:\n";
  for (std::size_t v = 0; v < vars; ++v) s += "\t" + std::to_string(v) + "\tv" + std::to_string(v) + "\tvoltage\n";
  s += "Binary:\n";
  for (double d : values) s.append(reinterpret_cast<const char*>(&d), sizeof d);
  return s;
}

// A header that claims far more than the file holds gets the points
// present, and no allocation of the claim (AddressSanitizer would stop an
// allocation of 10^12 doubles).
TEST(RawFile, SizesThatLieAreReadByTheBytesPresent) {
  const struct {
    std::size_t declared;
    std::size_t values;  // doubles present, 2 per point
    std::size_t points;  // whole points read
  } cases[] = {{1000000000000ull, 6, 3}, {5, 7, 3}, {4, 8, 4}, {1, 2, 1}, {18446744073709551615ull, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.declared);
    std::vector<double> values;
    // With values 0, 1, 2 and so on, v0 receives 2i and v1 receives 2i + 1 at point i. Point 2 of
    // v1, for example, is value index 5, which is 5.0.
    for (std::size_t i = 0; i < c.values; ++i) values.push_back(double(i));
    RawFile file;
    std::string error;
    ASSERT_TRUE(sim::ReadRawBytes(BinaryPlot(c.declared, values), "lie.raw", &file, &error)) << error;
    ASSERT_EQ(file.plots.size(), 1u);
    EXPECT_EQ(file.plots[0].points, c.points);
    EXPECT_EQ(file.plots[0].vectors[1].re.size(), c.points);
    for (std::size_t i = 0; i < c.points; ++i) EXPECT_EQ(file.plots[0].vectors[1].re[i], double(2 * i + 1));
    const bool short_of_claim = c.points < c.declared;
    // A plot is marked truncated only when fewer points are present than declared. The exact cases
    // must give neither the flag nor a warning.
    EXPECT_EQ(file.plots[0].truncated, short_of_claim);
    if (short_of_claim) {
      ASSERT_EQ(file.warnings.size(), 1u);
      EXPECT_EQ(file.warnings[0], "lie.raw: plot \"Transient Analysis\" truncated after " + std::to_string(c.points) +
                                      " of " + std::to_string(c.declared) + " points");
    } else {
      EXPECT_TRUE(file.warnings.empty());
    }
  }
}

TEST(RawFile, NotFiniteValuesAreKeptCountedAndNamed) {
  // HUGE_VAL is positive infinity for double.
  const double nan = std::nan(""), inf = HUGE_VAL;
  RawFile file;
  std::string error;
  // The pairs are (0, 1), (1, NaN) and (2, -inf), so v1 holds 1, NaN and -inf: 2 of its 3 values
  // are not finite.
  ASSERT_TRUE(sim::ReadRawBytes(BinaryPlot(3, {0, 1, 1, nan, 2, -inf}), "n.raw", &file, &error)) << error;
  EXPECT_EQ(file.plots[0].vectors[1].non_finite, 2u);
  EXPECT_TRUE(std::isnan(file.plots[0].vectors[1].re[1]));
  // Non-finite values stay in their places rather than being dropped, so the indices still line up
  // with time.
  EXPECT_EQ(file.plots[0].vectors[1].re[2], -inf);
  ASSERT_EQ(file.warnings.size(), 1u);
  EXPECT_EQ(file.warnings[0],
            "n.raw: plot \"Transient Analysis\": v1 holds 2 of 3 values that are not numbers (NaN or infinity); "
            "plots skip them");
  // The same in ASCII, as ngspice prints them, and beyond a double's range.
  const std::string ascii = kHead +
                            "No. Variables: 2\nNo. Points: 4\nVariables:\n 0 time time\n 1 v(a) voltage\nValues:\n"
                            "0 0\n nan\n1 1\n -inf\n2 2\n +1e999\n3 3\n 1.5\n";
  // FILE still holds the binary read from above. The expectations below hold only if this read
  // replaces what FILE held.
  ASSERT_TRUE(sim::ReadRawBytes(ascii, "a.raw", &file, &error)) << error;
  // nan, -inf and +1e999 count as three. The 1.5 at point 3 is finite and read as it stands.
  EXPECT_EQ(file.plots[0].vectors[1].non_finite, 3u);
  EXPECT_EQ(file.plots[0].vectors[1].re[3], 1.5);
  // "+1e999" lies beyond a double's range and is read as positive infinity.
  EXPECT_EQ(file.plots[0].vectors[1].re[2], inf);
}

TEST(RawFile, SizeLimitAndFilesThatAreNotThere) {
  RawFile file;
  std::string error;
  sim::RawReadLimits small;
  small.max_bytes = 1000;
  EXPECT_FALSE(sim::ReadRawFile(Fixture("rc_binary.raw"), &file, &error, small));
  // The message gives the file's real size together with the limit that refused it.
  EXPECT_EQ(error, Fixture("rc_binary.raw") + ": " + std::to_string(Bytes(Fixture("rc_binary.raw")).size()) +
                       " bytes: larger than this reader takes (1000)");
  EXPECT_FALSE(sim::ReadRawFile(Fixture("nothing.raw"), &file, &error));
  EXPECT_EQ(error, Fixture("nothing.raw") + ": cannot open: No such file or directory");
  // A directory is refused as not regular before any reading begins.
  EXPECT_FALSE(sim::ReadRawFile(SIM_FIXTURES, &file, &error));
  EXPECT_EQ(error, std::string(SIM_FIXTURES) + ": not a regular file");
}

// Every cut of a real file, binary and ASCII: no crash, and either a
// message naming the file or the plots before the cut with the points
// before it, never more than the whole file has.
TEST(RawFile, EveryTruncationOfRealFiles) {
  for (const char* name : {"rc_binary.raw", "rc_ascii.raw"}) {
    SCOPED_TRACE(name);
    const std::string whole = Bytes(Fixture(name));
    const RawFile full = MustRead(Fixture(name));
    // Files over 5000 bytes are cut every 7 bytes to bound the running time; smaller files are cut
    // at every length. The lengths run from 0 up to, but not including, the whole file.
    const std::size_t step = whole.size() > 5000 ? 7 : 1;
    for (std::size_t len = 0; len < whole.size(); len += step) {
      RawFile file;
      std::string error;
      const bool ok = sim::ReadRawBytes(whole.substr(0, len), "cut.raw", &file, &error);
      if (!ok) {
        // A failed read must still name the file. Whatever plots it kept are checked below just as
        // they would be after a success.
        EXPECT_EQ(error.rfind("cut.raw: ", 0), 0u) << error;
      }
      ASSERT_LE(file.plots.size(), full.plots.size());
      for (std::size_t p = 0; p < file.plots.size(); ++p) {
        EXPECT_LE(file.plots[p].points, full.plots[p].points);
        for (std::size_t v = 0; v < file.plots[p].vectors.size(); ++v) {
          const auto& got = file.plots[p].vectors[v].re;
          // Each vector of a plot read from a cut file must have exactly as many values as the
          // plot has points.
          ASSERT_EQ(got.size(), file.plots[p].points);
          for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], full.plots[p].vectors[v].re[i]);
        }
      }
    }
  }
}

// The damaged-file generator's files: each read gives an answer, and a
// reader that succeeds keeps every vector as long as its points.
TEST(RawFile, GeneratedDamageNeverBreaksTheReader) {
  const std::string seed = Bytes(Fixture("rc_binary.raw"));
  const std::string seed_ascii = Bytes(Fixture("rc_ascii.raw"));
  std::size_t failed = 0, read = 0;
  for (unsigned n = 0; n < 600; ++n) {
    // Odd N damages the binary fixture and even N the ASCII one. N also goes to the generator as
    // its second argument.
    const std::string bytes = simtest::DamageRaw(n % 2 ? seed : seed_ascii, n);
    RawFile file;
    std::string error;
    if (sim::ReadRawBytes(bytes, "g.raw", &file, &error)) {
      ++read;
      for (const RawPlot& plot : file.plots)
        for (const auto& v : plot.vectors) {
          ASSERT_EQ(v.re.size(), plot.points);
          ASSERT_EQ(v.im.size(), plot.complex ? plot.points : 0);
          // Even a damaged read that succeeds must keep each vector at the plot's length and count
          // no more non-finite values than there are points.
          ASSERT_LE(v.non_finite, plot.points);
        }
    } else {
      ++failed;
      // Each refusal must begin with the name that was passed in.
      ASSERT_EQ(error.rfind("g.raw: ", 0), 0u);
    }
  }
  // The generator makes both kinds: damage the reader takes and damage it refuses.
  EXPECT_GT(failed, 0u);
  // Both counts must be above zero, so the 600 inputs reach both the accepting and the refusing
  // paths of the reader.
  EXPECT_GT(read, 0u);
}

}  // namespace
