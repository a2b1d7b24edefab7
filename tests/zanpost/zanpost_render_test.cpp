// The real zanpost binary on small fixture drawings and libraries, on the
// bundled examples against golden pages, and every example page through
// Ghostscript.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/run_program.h"

namespace {

namespace fs = std::filesystem;

using RunResult = ProgramRun;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs `program` with `args` in `dir` and the environment `env` (PATH
// points nowhere unless given, so no configuration file along the real PATH
// takes part); collects its status and both outputs.
RunResult RunProgram(const fs::path& dir, const std::string& program, const std::vector<std::string>& args,
              std::map<std::string, std::string> env = {}) {
  env.emplace("PATH", (dir / "no-such-dir").string());
  ProgramRunOptions options;
  options.env.emplace();
  for (const auto& [name, value] : env) options.env->push_back(name + "=" + value);
  return RunProgramIn(dir, program, args, options);
}

// The page without its volatile creation date.
std::string WithoutDate(const std::string& page) {
  std::istringstream in(page);
  std::string line, kept;
  while (std::getline(in, line)) {
    if (line.rfind("%%CreationDate:", 0) == 0) line = "%%CreationDate: (normalised)";
    kept += line + "\n";
  }
  return kept;
}

// Copies the example drawings and libraries (not their configuration, so
// that a change of the shipped settings does not change the pages) to `dir`.
void CopyExamples(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(EXAMPLES_DIR)) {
    std::string ext = entry.path().extension().string();
    if (ext == ".ZDL" || ext == ".lib") fs::copy(entry.path(), dir / entry.path().filename());
  }
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

const std::string kLayers =
    "ZANLAYER 14  0\n"
    "    Wire   15  2  0\n     Bus   15  1  1\n    Gate   15  1  2\n    IEEE   15  1  3\n"
    "  PinFun   15  1  4\n  PinNum   15  1  5\n  PinNam   15  1  6\n  RefDes   15  1  7\n"
    "    Attr   15  1  8\n  Device   15  1  9\n   Notes   15  1 10\n  NetNam   15  1 11\n"
    "     Pin   15  1 12\n    Spare    1  4 13\n     Off    1  0 14\n"
    "ZANLAYER END\n";

std::string Drawing(const std::string& libs, const std::string& records) {
  return "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:" + libs + "\n" + kLayers + records;
}

// Pins named "~RST": one with the name inside the body (offset 40), one
// with the name beside the pin (offset 0).  An arc from 0 to 90 degrees, an
// inverted pin, a multi-unit part and a part drawn as an automatic box.
const std::string kFixtureLibrary =
    "ZANDEL-LIB Version 1\n"
    "DEF OFS ~ 1 40 1 0\nPINS\n~RST\nENDPINS\nDRAW\nL 2 0 0 4 0\nENDDRAW\nENDDEF\n"
    "DEF MID ~ 1 0 1 0\nPINS\n~RST\nENDPINS\nDRAW\nL 2 0 0 4 0\nENDDRAW\nENDDEF\n"
    "DEF ARC ~ 0 0 0 0\nDRAW\nA 2 0 0 4 0 90\nENDDRAW\nENDDEF\n"
    "DEF INV ~ 1 0 0 0\nPINS\n~\nENDPINS\nDRAW\nL 2 0 0 -32 0 I\nENDDRAW\nENDDEF\n"
    "DEF QUAD U 6 0 1 2 3\nPINS\nA\nB\nC\nDATA4\nE\nF\nENDPINS\nMULTI\n1 2 3\n4 5 6\nENDMULTI\n"
    "DRAW\nL 2 0 0 4 0\nL 2 0 2 4 2\nL 2 0 4 4 4\nENDDRAW\nENDDEF\n"
    "DEF BOX14 U 14 0 1 0\nENDDEF\n";

std::string LibItem(const std::string& chip, int x, int y, int unit = 1) {
  return "L " + chip + " U1 H H 0 0 0 0\n\t" + std::to_string(unit) + " " + std::to_string(x) + " " +
         std::to_string(y) + " 0 0 0 0\n\t1 0 0 -1\n";
}

class ZanpostRender : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zanpost_render_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  RunResult Zanpost(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    return RunProgram(dir_, ZANPOST_BIN, args, env);
  }
  fs::path dir_;
};

// What each kind of object turns into on the page.
TEST_F(ZanpostRender, ObjectsOnThePage) {
  Write("fix.lib", kFixtureLibrary);
  Write("page.ZDL", Drawing("fix",
                            "P B  1 3\n\t100 100\n\t100 300\n\t300 300\n"
                            "C  0 400 400\n"
                            "T 10 800 800 0\nf(x) = a) \\ b\n"
                            "T 14 900 900 0\nnot on the page\n"
                            "T 13 900 1000 0\non an unused layer\n" +
                                LibItem("OFS", 1000, 1000) + LibItem("MID", 2000, 1000) +
                                LibItem("ARC", 400, 800) + LibItem("INV", 1200, 1600) +
                                LibItem("QUAD", 3000, 400, 2) + LibItem("BOX14", 2000, 2000)));
  RunResult run = Zanpost({"page"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> expected = {
      // a bus: three strokes across x for the vertical segment, across y for the other
      "24 25 24 75 line\n\n25 25 25 75 line\n\n26 25 26 75 line\n\n"
      "25 74 75 74 line\n\n25 75 75 75 line\n\n25 76 75 76 line\n\n",
      // the junction dot: a filled square from (98, 98) to (102, 102)
      "newpath\n98 98 moveto\n98 102 lineto\n102 102 lineto\n102 98 lineto\n98 98 lineto\nclosepath fill\n\n",
      // parentheses and backslashes escaped
      "\n200 200 moveto (f\\(x\\) = a\\) \\\\ b)\n",
      // a text on a layer in mode N/A is drawn by the output programs
      "(on an unused layer)",
      // the overbar inside the body, drawn leftwards from three units before the name's end
      "237 244 (RST) stringwidth pop neg 237 add 244 line\n",
      // the overbar above a name beside the pin's middle
      "499 239 (RST) stringwidth pop 499 add 239 line\n",
      // the arc of 0 to 90 library degrees under the standard transform
      "newpath 100 200 16 271 361 arc stroke\n",
      // an inverted pin: the bubble 16 units out from the body end, the line from 32 units out
      "newpath 296 400 4 0 360 arc stroke\n\n292 400 172 400 line\n",
      // unit 2 of the multi-unit part: its first pin is number 4 with the fourth name
      "\n758 99 moveto (DATA4)\n", "\n758 102 moveto (4)\n",
      // the automatic box numbers pin 1 at the top left and pin 8 at the bottom right
      "\n428 430 moveto (1)\n", "\n572 574 moveto (8)\n",
  };
  for (const std::string& text : expected) EXPECT_NE(run.out.find(text), std::string::npos) << text;
  EXPECT_EQ(run.out.find("not on the page"), std::string::npos);
  EXPECT_TRUE(EndsWith(run.out, "showpage\ngrestore\n"));
}

struct FailureCase {
  const char* what;
  std::string library;  // written as fix.lib when not empty
  std::string records;
  std::map<std::string, std::string> env;
  int status;
  std::string message;
};

// Library and part failures end the program, the page closed all the same.
TEST_F(ZanpostRender, FailuresCloseThePage) {
  const std::vector<FailureCase> cases = {
      {"missing part", kFixtureLibrary, LibItem("NOPE", 100, 100), {}, 70,
       "ZANDEL: Failed to find part \"NOPE\" in library\n"},
      {"malformed library", "ZANDEL-LIB\nDEF X U 1 0\n", "", {}, 70,
       "ZANDEL: Wrong DEF format in line 2, aborted.\n"},
      {"not a library", "something else\n", "", {}, 70, "ZANDEL: File is NOT ZANDEL library!\n"},
      {"library nowhere", "", "", {}, 1,
       "ZANDEL: Libraries not found in search path, and ZDLLIB not set\n"},
      {"ZDLLIB without the library", "", "", {{"ZDLLIB", "/nonexistent"}}, 70,
       "ZANDEL: Failed to open library\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_ / "fix.lib");
    if (!c.library.empty()) Write("fix.lib", c.library);
    Write("page.ZDL", Drawing("FIX", c.records));  // names are lower-cased before the search
    RunResult run = Zanpost({"page.ZDL"}, c.env);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(EndsWith(run.err, c.message)) << run.err;
    EXPECT_EQ(run.out.rfind("%!PS-Adobe-2.0 EPSF-1.2\n", 0), 0u);
    EXPECT_TRUE(EndsWith(run.out, "showpage\ngrestore\n"));
  }
}

// The bundled examples against their golden pages (date line normalised).
// ZANPOST_UPDATE_GOLDEN=1 rewrites the golden files.
TEST_F(ZanpostRender, ExamplesMatchGoldenPages) {
  int compared = 0;
  CopyExamples(dir_);
  for (const auto& entry : fs::directory_iterator(GOLDEN_DIR)) {
    std::string base = entry.path().stem().string();
    SCOPED_TRACE(base);
    RunResult run = Zanpost({base + ".ZDL"});
    ASSERT_EQ(run.status, 0) << run.err;
    if (std::getenv("ZANPOST_UPDATE_GOLDEN") != nullptr) std::ofstream(entry.path()) << WithoutDate(run.out);
    EXPECT_EQ(WithoutDate(run.out), ReadFile(entry.path()));
    ++compared;
  }
  EXPECT_GE(compared, 2);
}

// The share of black pixels in a raw PBM picture ("P4", width, height, then
// rows of bits, 1 black; "#" comment lines between); -1 when it is no such
// picture.
double InkShare(const std::string& pbm) {
  std::istringstream in(pbm);
  auto word = [&in] {
    std::string w;
    while (in >> w && w[0] == '#') std::getline(in, w);
    return w;
  };
  const std::string magic = word(), w = word(), h = word();
  if (magic != "P4" || w.empty() || h.empty()) return -1;
  const int width = std::atoi(w.c_str()), height = std::atoi(h.c_str());
  if (width <= 0 || height <= 0) return -1;
  in.get();
  const size_t row = (static_cast<size_t>(width) + 7) / 8;
  std::string bits(row * height, '\0');
  if (!in.read(bits.data(), static_cast<std::streamsize>(bits.size()))) return -1;
  size_t ink = 0;
  for (size_t y = 0; y < static_cast<size_t>(height); ++y)
    for (size_t x = 0; x < static_cast<size_t>(width); ++x) ink += (bits[y * row + x / 8] >> (7 - x % 8)) & 1;
  return static_cast<double>(ink) / (static_cast<double>(width) * height);
}

// A dot, a circle and an arc at each corner of the 16-bit coordinate range,
// reaching beyond it (the circle's and the arc's centres lie 16 units
// outside, where the part's transform takes them), are drawn where they
// are, far off the sheet: never brought back to the other side of the
// range, where the dot's square would span the whole page.  Ghostscript's
// page stays blank.
TEST_F(ZanpostRender, ObjectsAtTheCoordinateLimitsStayThere) {
  Write("lim.lib",
        "ZANDEL-LIB Version 1\nDEF CIRC ~ 0 0 0 0\nDRAW\nC 2 1 -1 4\nENDDRAW\nENDDEF\n"
        "DEF ARC ~ 0 0 0 0\nDRAW\nA 2 1 -1 4 0 90\nENDDRAW\nENDDEF\n");
  const bool have_gs = !std::string(GS_BIN).empty() && std::string(GS_BIN).find("NOTFOUND") == std::string::npos;
  struct Corner {
    int x, y;  // drawing units
    int sx, sy;  // outwards
  };
  for (const Corner c : {Corner{32767, 32767, 1, 1}, Corner{-32768, -32768, -1, -1}, Corner{32767, -32768, 1, -1},
                         Corner{-32768, 32767, -1, 1}}) {
    const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
    SCOPED_TRACE(at);
    // The transform takes the library's (1, -1) outwards.
    const std::string transform = std::to_string(c.sx) + " 0 0 " + std::to_string(-c.sy);
    auto item = [&](const char* chip) {
      return std::string("L ") + chip + " U1 H H " + at + " " + at + "\n\t1 " + at + " 0 0 0 0\n\t" + transform + "\n";
    };
    Write("lim.ZDL", Drawing("lim", "C 0 " + at + "\n" + item("CIRC") + item("ARC")));
    const RunResult run = Zanpost({"lim"});
    ASSERT_EQ(run.status, 0) << run.err;
    auto text = [](int v) { return std::to_string(v); };
    // The dot: a square of 16 drawing units about its centre, shifted whole.
    const std::string x1 = text((c.x - 8) >> 2), y1 = text((c.y - 8) >> 2), x2 = text((c.x + 8) >> 2),
                      y2 = text((c.y + 8) >> 2);
    EXPECT_NE(run.out.find("newpath\n" + x1 + " " + y1 + " moveto\n" + x1 + " " + y2 + " lineto\n" + x2 + " " + y2 +
                           " lineto\n" + x2 + " " + y1 + " lineto\n"),
              std::string::npos)
        << run.out;
    // The circle and the arc: centred 16 units beyond the corner.
    const std::string centre =
        "newpath " + text((c.x + 16 * c.sx) >> 2) + " " + text((c.y + 16 * c.sy) >> 2) + " 16 ";
    const size_t circle = run.out.find(centre + "0 360 arc stroke\n");
    EXPECT_NE(circle, std::string::npos) << run.out;
    EXPECT_NE(run.out.find(centre, circle + 1), std::string::npos) << run.out;
    if (!have_gs) continue;
    Write("page.eps", run.out);
    const RunResult gs = RunProgram(dir_, GS_BIN,
                                    {"-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=pbmraw", "-r20",
                                     "-sOutputFile=page.pbm", "page.eps"});
    ASSERT_EQ(gs.status, 0) << gs.out << gs.err;
    const double ink = InkShare(ReadFile(dir_ / "page.pbm"));
    EXPECT_GE(ink, 0);
    EXPECT_LT(ink, 0.01);
  }
}

// Every example drawing converts, and Ghostscript renders the page without
// an error.
TEST_F(ZanpostRender, GhostscriptRendersEveryExample) {
  if (std::string(GS_BIN).empty() || std::string(GS_BIN).find("NOTFOUND") != std::string::npos)
    GTEST_SKIP() << "Ghostscript is not installed";
  CopyExamples(dir_);
  int rendered = 0;
  for (const auto& entry : fs::directory_iterator(EXAMPLES_DIR)) {
    std::string ext = entry.path().extension().string();
    if (ext != ".ZDL" && ext != ".zdl") continue;
    std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    RunResult run = Zanpost({name});
    ASSERT_EQ(run.status, 0) << run.err;
    Write("page.eps", run.out);
    RunResult gs = RunProgram(dir_, GS_BIN,
                       {"-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=png16m", "-dEPSCrop", "-r50",
                        "-sOutputFile=page.png", "page.eps"});
    EXPECT_EQ(gs.status, 0) << gs.out << gs.err;
    EXPECT_EQ(gs.out.find("Error"), std::string::npos) << gs.out;
    EXPECT_EQ(gs.err.find("Error"), std::string::npos) << gs.err;
    EXPECT_GT(fs::file_size(dir_ / "page.png"), 1000u);
    ++rendered;
  }
  EXPECT_GE(rendered, 2);
}

}  // namespace
