// The real zanplot binary: its pictures read back by independent tools (the
// PDF by poppler, the SVG by an XML parser and librsvg, the PNG by the
// snapshot decoder), the pixels of each kind of object in a fixture, the
// colour modes, paper pages, and the statuses of bad input.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../common/run_program.h"
#include "../common/unprivileged.h"
#include "platform/png_image.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
  }
};

// Colours of the fixture's layers, as the screen's palette shows them.
constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255};
constexpr Rgb kYellow{255, 255, 85};        // 14, Wire
constexpr Rgb kLightRed{255, 85, 85};       // 12, Bus
constexpr Rgb kLightGreen{85, 255, 85};     // 10, Gate
constexpr Rgb kLightCyan{85, 255, 255};     // 11, Notes
constexpr Rgb kBrown{170, 85, 0};           // 6, Attr
constexpr Rgb kLightMagenta{255, 85, 255};  // 13, a layer in mode N/A
constexpr Rgb kLightBlue{85, 85, 255};      // 9, a layer Off
constexpr Rgb kRed{170, 0, 0};              // the editor's background "Red" (shade 1)

const std::string kLayers =
    "ZANLAYER 14  0\n"
    "    Wire   14  2  0\n     Bus   12  1  1\n    Gate   10  1  2\n    IEEE   15  1  3\n"
    "  PinFun   15  1  4\n  PinNum   15  1  5\n  PinNam   15  1  6\n  RefDes   15  1  7\n"
    "    Attr    6  1  8\n  Device   15  1  9\n   Notes   11  1 10\n  NetNam   15  1 11\n"
    "     Pin   15  1 12\n   Spare   13  4 13\n     Off    9  0 14\n"
    "ZANLAYER END\n";

std::string Drawing(const std::string& libs, const std::string& records) {
  return "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:" + libs + "\n" + kLayers + records;
}

// An arc from 0 to 90 degrees of radius 4 (64 drawing units), and a pin
// inverted at its body end.
const std::string kLibrary =
    "ZANDEL-LIB Version 1\n"
    "DEF ARC ~ 0 0 0 0\nDRAW\nA 2 0 0 4 0 90\nENDDRAW\nENDDEF\n"
    "DEF INV ~ 1 0 0 0\nPINS\n~\nENDPINS\nDRAW\nL 2 0 0 -8 0 I\nENDDRAW\nENDDEF\n";

std::string LibItem(const std::string& chip, int x, int y, const std::string& transform = "1 0 0 -1") {
  // The names below the part, inside the frame.
  const std::string names = std::to_string(x) + " " + std::to_string(y + 200) + " " + std::to_string(x) + " " +
                            std::to_string(y + 300);
  return "L " + chip + " U1 H H " + names + "\n\t1 " + std::to_string(x) + " " + std::to_string(y) +
         " 0 0 0 0\n\t" + transform + "\n";
}

// The fixture: a frame from (0, 0) to (4000, 2400) on Wire puts device
// point (0, 0) at pixel (16, 16) of a cropped PNG at the default scale.
const std::string kFrame = "P L 0 5\n\t0 0\n\t4000 0\n\t4000 2400\n\t0 2400\n\t0 0\n";
const std::string kFixture = Drawing(
    "fix", kFrame +
               "P B 1 2\n\t400 200\n\t400 600\n"         // a bus: device x 99..101
               "C 0 800 800\n"                           // a dot: device 198..202
               "P L 14 2\n\t1200 200\n\t1200 600\n"      // on a layer Off
               "P L 13 2\n\t1400 200\n\t1400 600\n"      // on a layer N/A: drawn
               "T 10 2000 400 0\nHELLO\n"                // horizontal text
               "T 8 2000 1600 1\nVERTICAL\n" +           // vertical text
               LibItem("ARC", 3200, 1000) +              // arc up and right of (800, 250)
               LibItem("ARC", 3600, 1000, "-1 0 0 1") +  // mirrored: down and left of (900, 250)
               LibItem("INV", 2800, 2000));              // bubble centred at device (696, 500)

int PixelOf(int device) { return device + 16; }

struct Image {
  RgbImage png;
  Rgb At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * png.width + x) * 3;
    return {png.rgb[i], png.rgb[i + 1], png.rgb[i + 2]};
  }
  // Pixels whose colour is nearer `colour` than `back` (antialiased edges count).
  bool Near(int x, int y, Rgb colour, Rgb back) const {
    const Rgb p = At(x, y);
    auto d = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); };
    return d(p, colour) < d(p, back);
  }
  // Whether any pixel within `reach` of (x, y) is near `colour`.
  bool NearAround(int x, int y, int reach, Rgb colour, Rgb back) const {
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx)
        if (Near(x + dx, y + dy, colour, back)) return true;
    return false;
  }
  int Count(Rgb colour) const {
    int n = 0;
    for (int y = 0; y < png.height; ++y)
      for (int x = 0; x < png.width; ++x) n += At(x, y) == colour;
    return n;
  }
};

// Of the pixels of `a` in a colour of the palette (not the shades at
// edges) other than the background, the share with no pixel of nearly that
// colour within a pixel in `b`; 1 when `a` has none.
double Unmatched(const Image& a, const Image& b) {
  auto d = [](Rgb p, Rgb q) { return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b); };
  auto solid = [](Rgb p) {
    auto level = [](int c) { return c == 0 || c == 85 || c == 170 || c == 255; };
    return level(p.r) && level(p.g) && level(p.b);
  };
  int ink = 0, alone = 0;
  const int w = std::min(a.png.width, b.png.width), h = std::min(a.png.height, b.png.height);
  for (int y = 1; y + 1 < h; ++y)
    for (int x = 1; x + 1 < w; ++x) {
      const Rgb p = a.At(x, y);
      if (p == kRed || !solid(p)) continue;
      ++ink;
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) found = d(b.At(x + dx, y + dy), p) <= 120;
      alone += !found;
    }
  return ink == 0 ? 1.0 : static_cast<double>(alone) / ink;
}

// Pixels wholly of `colour` in one picture and wholly of the background
// (the top left pixel's) in the other: where shapes meet at a slant the
// shades of their edges may add up differently, and texts are shaded by
// each rasteriser its own way; neither counts.  `inked`: the pixels wholly
// of `colour` in `a`.
int SolidlyDiffering(const Image& a, const Image& b, Rgb colour, int* inked) {
  const Rgb back = a.At(0, 0);
  int differ = 0;
  *inked = 0;
  for (int y = 0; y < a.png.height; ++y)
    for (int x = 0; x < a.png.width; ++x) {
      const Rgb p = a.At(x, y), q = b.At(x, y);
      *inked += p == colour;
      differ += (p == colour && q == back) || (p == back && q == colour);
    }
  return differ;
}

std::string Missing(const char* tool) {
  const std::string path = tool;
  return path.empty() || path.find("NOTFOUND") != std::string::npos ? path + " (not installed)" : "";
}

class ZanplotRun : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zanplot_test_XXXXXX";
    dir_ = ::mkdtemp(pattern);
    // The editor's background, red, so that it tells from black and white.
    Write("Zandel.cfg", "ActvBackColor 2\n");
    // A configuration that names no colours keeps the editor's.
    Write("zanplot.cfg", "; no options\n");
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  void CopyExamples() {
    for (const auto& entry : fs::directory_iterator(EXAMPLES_DIR)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".ZDL" || ext == ".lib") fs::copy(entry.path(), dir_ / entry.path().filename());
    }
  }
  ProgramRun Run(const std::string& program, const std::vector<std::string>& args) {
    return RunProgramIn(dir_, program, args);
  }
  ProgramRun Zanplot(const std::vector<std::string>& args) { return Run(ZANPLOT_BIN, args); }
  Image Png(const std::string& name) {
    Image image;
    std::string error;
    EXPECT_TRUE(PngRead((dir_ / name).string(), &image.png, &error)) << error;
    return image;
  }
  // The fixture drawn as a PNG with `options`.
  Image Fixture(const std::vector<std::string>& options = {}) {
    Write("fix.lib", kLibrary);
    Write("fix.ZDL", kFixture);
    std::vector<std::string> args = options;
    args.insert(args.end(), {"-o", "fix.png", "fix.ZDL"});
    const ProgramRun run = Zanplot(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return Png("fix.png");
  }
  fs::path dir_;
};

// Every example drawing in every format, read back by independent tools:
// the PDF's texts found by pdftotext and the page rendered by pdftoppm, the
// SVG parsed as XML and rendered by rsvg-convert, the PNG decoded.
TEST_F(ZanplotRun, ExamplesReadBackByIndependentTools) {
  for (const char* tool : {PDFTOTEXT_BIN, PDFTOPPM_BIN, RSVG_BIN, XMLLINT_BIN})
    if (!Missing(tool).empty()) GTEST_SKIP() << Missing(tool);
  CopyExamples();
  struct Case {
    const char* drawing;
    std::vector<std::string> texts;  // some of its texts, with part and pin names
  };
  const Case cases[] = {
      {"circuit", {"Astable clock", "NE555", "Driver", "74HC595", "RESET", "MCU28"}},
      {"demo", {"RC low-pass filter", "IN", "OUT", "GND", "DATA[0..7]"}},
      {"transforms", {"Every transform of five parts", "f(x) = (a) \\ b)", "7474"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawing);
    const std::string base = c.drawing;
    for (const char* ext : {"svg", "pdf", "png"}) {
      const ProgramRun run = Zanplot({"-o", base + "." + ext, base});
      ASSERT_EQ(run.status, 0) << ext << ": " << run.err;
    }
    ProgramRun text = Run(PDFTOTEXT_BIN, {"-layout", base + ".pdf", base + ".txt"});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::string found = ReadProgramOutput(dir_ / (base + ".txt"));
    for (const std::string& t : c.texts) EXPECT_NE(found.find(t), std::string::npos) << t << " in\n" << found;
    EXPECT_EQ(Run(PDFTOPPM_BIN, {"-r", "36", "-png", base + ".pdf", base + "-pdf"}).status, 0);
    const ProgramRun lint = Run(XMLLINT_BIN, {"--noout", base + ".svg"});
    EXPECT_EQ(lint.status, 0) << lint.err;
    const ProgramRun rsvg = Run(RSVG_BIN, {"-o", base + "-svg.png", base + ".svg"});
    ASSERT_EQ(rsvg.status, 0) << rsvg.err;
    const Image own = Png(base + ".png"), svg = Png(base + "-svg.png");
    // The SVG shows as large as the PNG at the default scale (0.75 points,
    // a CSS pixel, for each pixel), less a pixel of rounding.
    EXPECT_NEAR(svg.png.width, own.png.width, 1);
    EXPECT_NEAR(svg.png.height, own.png.height, 1);
    // The SVG's pixels agree with the PNG's within a pixel (the glyphs'
    // edges, which the two rasterisers shade differently, aside).
    EXPECT_LT(Unmatched(own, svg), 0.01);
    EXPECT_LT(Unmatched(svg, own), 0.01);
    // The background is the editor's, and the drawing's white shows on it.
    EXPECT_EQ(own.At(0, 0), kRed);
    EXPECT_GT(own.Count(kWhite), 100);
  }
  // Standard output carries the same SVG as the file.
  const ProgramRun out = Zanplot({"demo"});
  ASSERT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out, ReadProgramOutput(dir_ / "demo.svg"));
}

// A PDF draws its arcs as glyphs of a font of its own: every kind of arc,
// turned and mirrored, lands on the PNG's pixels at two pixels a unit
// (pdftoppm at 192 dots per inch shows a unit's 0.75 points as two pixels;
// at one pixel a unit poppler draws a stroke as a hairline of whole pixels
// and the glyphs' outlines shaded), and the glyphs read back as no text.
TEST_F(ZanplotRun, PdfArcsOnThePngsPixels) {
  for (const char* tool : {PDFTOTEXT_BIN, PDFTOPPM_BIN})
    if (!Missing(tool).empty()) GTEST_SKIP() << Missing(tool);
  // Circles of radius 1 and 4, a half turn, a narrow arc, an arc whose end
  // is before its start (drawn on round), one of radius 0.
  Write("arcs.lib", "ZANDEL-LIB Version 1\nDEF ARCS ~ 0 0 0 0\nDRAW\n"
                    "C 2 0 0 1\nC 2 12 0 4\nA 2 24 0 4 -90 90\nA 2 36 0 6 50 130\n"
                    "A 2 48 0 3 300 60\nA 2 60 0 0 0 90\nENDDRAW\nENDDEF\n");
  const char* transforms[] = {"1 0 0 -1", "-1 0 0 -1", "0 1 1 0", "0 -1 -1 0"};
  std::string records = "T 10 200 2300 0\nARCS AS GLYPHS\n";
  for (int i = 0; i < 4; ++i) records += LibItem("ARCS", 800 + 600 * (i % 2), 400 + 1000 * (i / 2), transforms[i]);
  Write("arcs.ZDL", Drawing("arcs", records));
  ASSERT_EQ(Zanplot({"-s", "8", "-o", "arcs.png", "arcs"}).status, 0);
  ASSERT_EQ(Zanplot({"-o", "arcs.pdf", "arcs"}).status, 0);
  ASSERT_EQ(Run(PDFTOPPM_BIN, {"-r", "192", "-png", "-singlefile", "arcs.pdf", "arcs-pdf"}).status, 0);
  const Image own = Png("arcs.png"), pdf = Png("arcs-pdf.png");
  // The page's whole points, rounded up, at two pixels each less one.
  EXPECT_NEAR(pdf.png.width, own.png.width, 2);
  EXPECT_NEAR(pdf.png.height, own.png.height, 2);
  EXPECT_LT(Unmatched(own, pdf), 0.01);
  EXPECT_LT(Unmatched(pdf, own), 0.01);
  ASSERT_EQ(Run(PDFTOTEXT_BIN, {"arcs.pdf", "arcs.txt"}).status, 0);
  // The characters of the texts, whatever their order: each part's name
  // and reference, and the note.
  std::string text = ReadProgramOutput(dir_ / "arcs.txt"), expected = "ARCSASGLYPHS";
  for (int i = 0; i < 4; ++i) expected += "ARCSU1";
  std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\f'; });
  std::sort(text.begin(), text.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(text, expected);
}

// A PDF joins a line to the one that goes on from its end where the
// picture stays the same.  Pairs of wires that meet, each pair drawn as the
// PNG draws lines apart, at four pixels a unit, where a line's edges and
// square ends fall on whole pixels: on to the same way, at a right angle,
// into a wire given end first, back over itself, on at a slant, from a
// corner of a closed outline, and a pair that only touches mid-wire; once,
// and sixteen times over, where a shape drawn often is a glyph.
TEST_F(ZanplotRun, PdfJoinedLinesOnThePngsPixels) {
  if (!Missing(PDFTOPPM_BIN).empty()) GTEST_SKIP() << Missing(PDFTOPPM_BIN);
  struct Pair {
    const char* name;
    std::vector<std::vector<int>> wires;  // points x y x y ..., drawing units
  } pairs[] = {
      {"on", {{0, 0, 100, 0}, {100, 0, 200, 0}}},
      {"corner", {{0, 0, 100, 0}, {100, 0, 100, 100}}},
      {"end first", {{0, 0, 100, 0, 100, 50}, {0, 100, 100, 100, 100, 50}}},
      {"back", {{0, 0, 100, 0}, {100, 0, 50, 0}}},
      {"back end first", {{0, 0, 100, 0}, {50, 0, 100, 0}}},
      {"back in one wire", {{0, 0, 100, 0, 50, 0}, {0, 50, 0, 100, 0, 80}}},
      {"slant", {{0, 0, 100, 0}, {100, 0, 150, 50}}},
      {"outline", {{0, 0, 100, 0, 100, 100, 0, 100, 0, 0}, {0, 100, 0, 150}}},
      {"mid-wire", {{0, 0, 100, 0}, {50, 0, 50, 80}}},
  };
  for (const int copies : {1, 16})
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(std::string(pair.name) + " x" + std::to_string(copies));
    std::string records;
    for (int copy = 0; copy < copies; ++copy)
      for (const auto& wire : pair.wires) {
        records += "P L 0 " + std::to_string(wire.size() / 2) + "\n";
        for (size_t i = 0; i < wire.size(); i += 2)
          records += "\t" + std::to_string(wire[i] + 100 + 300 * (copy % 4)) + " " +
                     std::to_string(wire[i + 1] + 100 + 300 * (copy / 4)) + "\n";
      }
    Write("lines.lib", "ZANDEL-LIB Version 1\n");
    Write("lines.ZDL", Drawing("lines", records));
    const ProgramRun png = Zanplot({"-s", "16", "-o", "lines.png", "lines"});
    ASSERT_EQ(png.status, 0) << png.err;
    ASSERT_EQ(Zanplot({"-s", "16", "-o", "lines.pdf", "lines"}).status, 0);
    ASSERT_EQ(Run(PDFTOPPM_BIN, {"-r", "96", "-png", "-singlefile", "lines.pdf", "lines-pdf"}).status, 0);
    const Image own = Png("lines.png"), pdf = Png("lines-pdf.png");
    ASSERT_EQ(pdf.png.width, own.png.width);
    ASSERT_EQ(pdf.png.height, own.png.height);
    int inked = 0;
    EXPECT_EQ(SolidlyDiffering(own, pdf, kYellow, &inked), 0);
    EXPECT_GT(inked, 0);
  }
}

// A PDF fills an area drawn sixteen times or more as a glyph of its shape:
// a triangle with a slanting side, a square, and two squares that overlap,
// sixteen parts of them on the PNG's pixels at four pixels a unit.
TEST_F(ZanplotRun, PdfRepeatedAreasOnThePngsPixels) {
  if (!Missing(PDFTOPPM_BIN).empty()) GTEST_SKIP() << Missing(PDFTOPPM_BIN);
  Write("fill.lib", "ZANDEL-LIB Version 1\nDEF FILL ~ 0 0 0 0\nDRAW\n"
                    "P 2 4 0 0 4 0 0 3 0 0 F\nP 2 5 8 0 10 0 10 2 8 2 8 0 F\n"
                    "P 2 5 12 0 16 0 16 4 12 4 12 0 F\nP 2 5 14 2 14 6 18 6 18 2 14 2 F\nENDDRAW\nENDDEF\n");
  std::string records;
  for (int copy = 0; copy < 16; ++copy) records += LibItem("FILL", 200 + 400 * (copy % 4), 200 + 200 * (copy / 4));
  Write("fill.ZDL", Drawing("fill", records));
  ASSERT_EQ(Zanplot({"-s", "16", "-o", "fill.png", "fill"}).status, 0);
  ASSERT_EQ(Zanplot({"-s", "16", "-o", "fill.pdf", "fill"}).status, 0);
  ASSERT_EQ(Run(PDFTOPPM_BIN, {"-r", "96", "-png", "-singlefile", "fill.pdf", "fill-pdf"}).status, 0);
  const Image own = Png("fill.png"), pdf = Png("fill-pdf.png");
  ASSERT_EQ(pdf.png.width, own.png.width);
  ASSERT_EQ(pdf.png.height, own.png.height);
  int inked = 0;
  EXPECT_EQ(SolidlyDiffering(own, pdf, kLightGreen, &inked), 0);
  // The squares' insides, beyond their outlines.
  EXPECT_GT(inked, 16 * 3 * 16 * 16);
}

// Each kind of object lands on its pixels in its layer's colour, lines one
// pixel wide without blur, hidden layers leave nothing, N/A layers draw.
TEST_F(ZanplotRun, ObjectsInTheirPlacesAndColours) {
  const Image image = Fixture();
  ASSERT_GT(image.png.width, PixelOf(1000));
  const Rgb back = kRed;
  // The frame's top edge: one crisp row.
  EXPECT_EQ(image.At(PixelOf(500), PixelOf(0)), kYellow);
  EXPECT_EQ(image.At(PixelOf(500), PixelOf(-1)), back);
  EXPECT_EQ(image.At(PixelOf(500), PixelOf(1)), back);
  // The bus: three columns, nothing beside them.
  for (int x = 99; x <= 101; ++x) EXPECT_EQ(image.At(PixelOf(x), PixelOf(100)), kLightRed) << x;
  EXPECT_EQ(image.At(PixelOf(98), PixelOf(100)), back);
  EXPECT_EQ(image.At(PixelOf(102), PixelOf(100)), back);
  // The dot: a filled square of five.
  for (int x = 198; x <= 202; ++x) EXPECT_EQ(image.At(PixelOf(x), PixelOf(200)), kYellow) << x;
  EXPECT_EQ(image.At(PixelOf(197), PixelOf(200)), back);
  EXPECT_EQ(image.At(PixelOf(203), PixelOf(200)), back);
  // The layer Off leaves nothing; the one in mode N/A draws.
  EXPECT_EQ(image.Count(kLightBlue), 0);
  EXPECT_EQ(image.At(PixelOf(300), PixelOf(100)), back);
  EXPECT_EQ(image.At(PixelOf(350), PixelOf(100)), kLightMagenta);
  // The arc: up and to the right of its centre; mirrored, down and left.
  EXPECT_TRUE(image.NearAround(PixelOf(800 + 11), PixelOf(250 - 11), 1, kLightGreen, back));
  EXPECT_FALSE(image.NearAround(PixelOf(800 - 11), PixelOf(250 + 11), 2, kLightGreen, back));
  EXPECT_TRUE(image.NearAround(PixelOf(900 - 11), PixelOf(250 + 11), 1, kLightGreen, back));
  EXPECT_FALSE(image.NearAround(PixelOf(900 + 11), PixelOf(250 - 11), 2, kLightGreen, back));
  // The inverted pin: a bubble of radius 4 left of the body end, the line
  // starting beyond it, so the bubble's middle stays empty.
  EXPECT_TRUE(image.NearAround(PixelOf(696), PixelOf(496), 1, kLightGreen, back));
  EXPECT_TRUE(image.NearAround(PixelOf(690), PixelOf(500), 0, kLightGreen, back));
  EXPECT_FALSE(image.NearAround(PixelOf(696), PixelOf(500), 1, kLightGreen, back));
  // Texts: HELLO across, VERTICAL upwards, each in its cells of 8 units.
  // The box of the text's pixels within 60 device units around its anchor.
  auto box = [&](Rgb colour, int ax, int ay) {
    int x1 = image.png.width, y1 = image.png.height, x2 = -1, y2 = -1;
    for (int y = PixelOf(ay - 60); y <= PixelOf(ay + 60); ++y)
      for (int x = PixelOf(ax - 60); x <= PixelOf(ax + 60); ++x)
        if (image.Near(x, y, colour, back)) x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
    return std::vector<int>{x1, y1, x2, y2};
  };
  const std::vector<int> hello = box(kLightCyan, 500, 100), vertical = box(kBrown, 500, 400);
  ASSERT_GE(hello[2], 0);
  ASSERT_GE(vertical[2], 0);
  // HELLO is 40 units wide centred on device (500, 100).
  EXPECT_NEAR(hello[0], PixelOf(480), 2);
  EXPECT_NEAR(hello[2], PixelOf(519), 2);
  EXPECT_LE(hello[3] - hello[1], 10);
  // VERTICAL is 64 units tall centred on device (500, 400), 8 across.
  EXPECT_NEAR(vertical[1], PixelOf(368), 2);
  EXPECT_NEAR(vertical[3], PixelOf(431), 2);
  EXPECT_LE(vertical[2] - vertical[0], 10);
}

// The bar over an inverted pin's name stays on top where it runs along the
// automatic box's edge, as the screen draws it after the box.
TEST_F(ZanplotRun, BarOverAnInvertedNameOnTheBoxEdge) {
  Write("box.lib", "ZANDEL-LIB Version 1\nDEF BOX U 2 40 1 0\nPINS\n~RST\nB\nENDPINS\nENDDEF\n");
  // A white text first, so that white is not the last colour drawn in.
  Write("box.ZDL", Drawing("box", "T 7 0 0 0\nFIRST\n" + LibItem("BOX", 400, 400)));
  ASSERT_EQ(Zanplot({"-o", "box.png", "box"}).status, 0);
  const Image image = Png("box.png");
  constexpr Rgb kAutoBox{85, 85, 255};
  int edge = -1;  // the box's top edge: the first row with its colour
  for (int y = 0; y < image.png.height && edge < 0; ++y)
    for (int x = 0; x < image.png.width; ++x)
      if (image.At(x, y) == kAutoBox) edge = y;
  ASSERT_GE(edge, 0);
  int bar = 0, box = 0;
  for (int x = 0; x < image.png.width; ++x) bar += image.At(x, edge) == kWhite, box += image.At(x, edge) == kAutoBox;
  // "RST" is 24 units wide; the rest of the edge is the box's.
  EXPECT_GE(bar, 24);
  EXPECT_GT(box, 24);
}

// Filled shapes of one colour drawn round opposite ways both fill where
// they overlap.
TEST_F(ZanplotRun, OverlappingFilledShapes) {
  // Squares of 4 library units (16 device units), one clockwise, one not,
  // overlapping over a quarter.
  Write("fill.lib", "ZANDEL-LIB Version 1\nDEF FILL ~ 0 0 0 0\nDRAW\n"
                    "P 2 5 0 0 4 0 4 4 0 4 0 0 F\nP 2 5 2 2 2 6 6 6 6 2 2 2 F\nENDDRAW\nENDDEF\n");
  Write("fill.ZDL", Drawing("fill", kFrame + LibItem("FILL", 2000, 1200)));
  ASSERT_EQ(Zanplot({"-o", "fill.png", "fill"}).status, 0);
  const Image image = Png("fill.png");
  // The part at device (500, 300), library y upwards: the overlap's middle
  // at (512, 288), each square's own part beside it.
  EXPECT_EQ(image.At(PixelOf(512), PixelOf(288)), kLightGreen);
  EXPECT_EQ(image.At(PixelOf(504), PixelOf(296)), kLightGreen);
  EXPECT_EQ(image.At(PixelOf(520), PixelOf(280)), kLightGreen);
}

// -m: black on white only, no shades; -w: white background, white layers
// darkened; a larger -s scales the picture.
TEST_F(ZanplotRun, ColourModesAndScale) {
  const Image mono = Fixture({"-m"});
  int other = 0;
  for (int y = 0; y < mono.png.height; ++y)
    for (int x = 0; x < mono.png.width; ++x) other += !(mono.At(x, y) == kBlack) && !(mono.At(x, y) == kWhite);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(mono.At(0, 0), kWhite);
  EXPECT_EQ(mono.At(PixelOf(500), PixelOf(0)), kBlack);
  EXPECT_EQ(mono.Count(kLightBlue), 0);

  const Image white = Fixture({"-w"});
  EXPECT_EQ(white.At(0, 0), kWhite);
  // Yellow and light cyan give way to brown and cyan on white.
  EXPECT_EQ(white.At(PixelOf(500), PixelOf(0)), kBrown);
  EXPECT_EQ(white.Count(kYellow), 0);

  const Image normal = Fixture();
  const Image twice = Fixture({"-s", "8"});
  EXPECT_EQ(twice.png.width, normal.png.width * 2);
  EXPECT_EQ(twice.png.height, normal.png.height * 2);
  // The frame's top edge is two rows at twice the scale.
  EXPECT_EQ(twice.At(2 * PixelOf(500), 2 * PixelOf(0)), kYellow);
  EXPECT_EQ(twice.At(2 * PixelOf(500), 2 * PixelOf(0) + 1), kYellow);
  EXPECT_EQ(twice.At(2 * PixelOf(500), 2 * PixelOf(0) + 2), kRed);
}

// The colours without a zanplot.cfg (white paper, no warning), with one
// that names none (the editor's, as before), with its Colours option, and
// the options that override it.
TEST_F(ZanplotRun, ColoursFromTheConfigurationAndOptions) {
  const std::string examples_config = ReadProgramOutput(fs::path(EXAMPLES_DIR) / "zanplot.cfg");
  ASSERT_FALSE(examples_config.empty());
  struct Case {
    const char* config;  // nullptr: no zanplot.cfg
    std::vector<std::string> options;
    Rgb back, frame;  // the frame is on the yellow Wire layer
  };
  const Case cases[] = {
      {nullptr, {}, kWhite, kBrown},
      {nullptr, {"-e"}, kRed, kYellow},
      {nullptr, {"-m"}, kWhite, kBlack},
      {examples_config.c_str(), {}, kRed, kYellow},
      {"Colours 0\n", {}, kRed, kYellow},
      {"Colours 1\n", {}, kWhite, kBrown},
      {"Colours 2\n", {}, kWhite, kBlack},
      {"Colours 2\n", {"-w"}, kWhite, kBrown},
      {"Colours 2\n", {"-e"}, kRed, kYellow},
      {"Colours 0\n", {"-e", "-m"}, kWhite, kBlack},
  };
  for (const Case& c : cases) {
    std::string shown = c.config ? c.config : "no zanplot.cfg ";
    for (const std::string& o : c.options) shown += o + " ";
    SCOPED_TRACE(shown);
    fs::remove(dir_ / "zanplot.cfg");
    if (c.config) Write("zanplot.cfg", c.config);
    Write("fix.lib", kLibrary);
    Write("fix.ZDL", kFixture);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-o", "fix.png", "fix.ZDL"});
    const ProgramRun run = Zanplot(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Image image = Png("fix.png");
    EXPECT_EQ(image.At(0, 0), c.back);
    EXPECT_EQ(image.At(PixelOf(500), PixelOf(0)), c.frame);
  }
  // A Colours value out of range is the configuration's error.
  Write("zanplot.cfg", "; colours\nColours 3\n");
  const ProgramRun bad = Zanplot({"-o", "fix.png", "fix.ZDL"});
  EXPECT_EQ(bad.status, 99);
  EXPECT_EQ(bad.err, "Config. file error [" + (dir_ / "zanplot.cfg").string() + " line 2]: Integer from 0 to 2 expected.\n");
}

// Characters special in XML and bytes that are not UTF-8 keep the SVG
// well-formed and the PDF readable.
TEST_F(ZanplotRun, SpecialCharactersInTexts) {
  for (const char* tool : {PDFTOTEXT_BIN, RSVG_BIN, XMLLINT_BIN})
    if (!Missing(tool).empty()) GTEST_SKIP() << Missing(tool);
  Write("odd.ZDL", Drawing("", kFrame + "T 10 1000 400 0\na<b & \"c\" 'd' ]]> \xff\xfe\x01 \xc3\xa9t\xc3\n"));
  ASSERT_EQ(Zanplot({"-o", "odd.svg", "odd"}).status, 0);
  ASSERT_EQ(Zanplot({"-o", "odd.pdf", "odd"}).status, 0);
  const ProgramRun lint = Run(XMLLINT_BIN, {"--noout", "odd.svg"});
  EXPECT_EQ(lint.status, 0) << lint.err;
  EXPECT_EQ(Run(RSVG_BIN, {"-o", "odd.png", "odd.svg"}).status, 0);
  ASSERT_EQ(Run(PDFTOTEXT_BIN, {"odd.pdf", "odd.txt"}).status, 0);
  const std::string found = ReadProgramOutput(dir_ / "odd.txt");
  EXPECT_NE(found.find("a<b & \"c\" 'd' ]]>"), std::string::npos) << found;
  EXPECT_NE(found.find("\xc3\xa9"), std::string::npos) << found;
}

// A text of multi-byte UTF-8 characters takes one cell a character, in
// every format, and the PDF's text reads back whole; a byte that starts no
// UTF-8 sequence is its Latin-1 character.  Each text is centred on its
// point and begins and ends with an M, whose ink reaches near the edges of
// its cell, so the ink's extent tells the number of cells.
TEST_F(ZanplotRun, MultiByteCharactersTakeOneCellEach) {
  for (const char* tool : {PDFTOTEXT_BIN, PDFTOPPM_BIN, RSVG_BIN})
    if (!Missing(tool).empty()) GTEST_SKIP() << Missing(tool);
  struct Row {
    const char* text;   // as written in the drawing
    const char* shown;  // as the PDF's text reads back
    int cells;
    int y;  // device units: the text's middle
  };
  const Row rows[] = {
      {"M10\xc2\xb5" "FM", "M10\xc2\xb5" "FM", 6, 100},              // 10µF
      {"M25\xc2\xb0" "CM", "M25\xc2\xb0" "CM", 6, 200},              // 25°C
      {"M\xe2\x82\xac\xe2\x84\xa6M", "M\xe2\x82\xac\xe2\x84\xa6M", 4, 300},  // €Ω: three bytes each
      {"M\xb5\xe9M", "M\xc2\xb5\xc3\xa9M", 4, 400},                // Latin-1 µé
  };
  std::string records = kFrame;
  for (const Row& row : rows) records += "T 10 2000 " + std::to_string(4 * row.y) + " 0\n" + row.text + "\n";
  Write("utf8.ZDL", Drawing("", records));
  for (const char* ext : {"png", "svg", "pdf"}) {
    const ProgramRun run = Zanplot({"-o", std::string("utf8.") + ext, "utf8"});
    ASSERT_EQ(run.status, 0) << ext << ": " << run.err;
  }
  ASSERT_EQ(Run(RSVG_BIN, {"-o", "utf8-svg.png", "utf8.svg"}).status, 0);
  ASSERT_EQ(Run(PDFTOPPM_BIN, {"-r", "96", "-png", "-singlefile", "utf8.pdf", "utf8-pdf"}).status, 0);
  const ProgramRun text = Run(PDFTOTEXT_BIN, {"utf8.pdf", "-"});
  ASSERT_EQ(text.status, 0) << text.err;
  for (const Row& row : rows) EXPECT_NE(text.out.find(row.shown), std::string::npos) << row.shown << " in\n" << text.out;
  for (const char* picture : {"utf8.png", "utf8-svg.png", "utf8-pdf.png"}) {
    SCOPED_TRACE(picture);
    const Image image = Png(picture);
    ASSERT_GT(image.png.width, PixelOf(600));
    for (const Row& row : rows) {
      SCOPED_TRACE(row.shown);
      int x1 = image.png.width, x2 = -1;
      for (int y = PixelOf(row.y - 6); y <= PixelOf(row.y + 6); ++y)
        for (int x = PixelOf(400); x <= PixelOf(600); ++x)
          if (image.Near(x, y, kLightCyan, kRed)) x1 = std::min(x1, x), x2 = std::max(x2, x);
      // The cells run from 500 - 4 * cells to 500 + 4 * cells - 1.
      EXPECT_NEAR(x1, PixelOf(500 - 4 * row.cells), 2);
      EXPECT_NEAR(x2, PixelOf(500 + 4 * row.cells - 1), 2);
    }
  }
}

// At scales of a fraction of pixels a unit (-s 3, 5, 6, 7, paper pages)
// every one-unit line is the same whole number of pixels wide, without
// shaded edges: twenty upright lines and twenty level ones, 13 device units
// apart so that they fall at every fraction of a pixel, crossed by a row
// and a column; each crossing is a run of ink of one width, nothing but ink
// and background.
TEST_F(ZanplotRun, LinesOfOneWidthKeepOnePixelWidth) {
  std::string records;
  for (int i = 0; i < 20; ++i) {
    const std::string x = std::to_string(52 * i), y = std::to_string(1000 + 52 * i);
    records += "P L 0 2\n\t" + x + " 0\n\t" + x + " 800\n";
    records += "P L 0 2\n\t1200 " + y + "\n\t2000 " + y + "\n";
  }
  Write("lines.ZDL", Drawing("", records));
  const std::vector<std::string> option_sets[] = {{"-s", "3"}, {"-s", "5"},      {"-s", "6"},      {"-s", "7"},
                                                  {"-p", "A4"}, {"-p", "A3", "-m"}, {"-s", "5", "-m"}};
  for (const std::vector<std::string>& options : option_sets) {
    std::string shown;
    for (const std::string& o : options) shown += o + " ";
    SCOPED_TRACE(shown);
    std::vector<std::string> args = options;
    args.insert(args.end(), {"-o", "lines.png", "lines"});
    const ProgramRun run = Zanplot(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const Image image = Png("lines.png");
    const Rgb back = image.At(0, 0), ink = options.back() == "-m" ? kBlack : kYellow;
    int x1 = image.png.width, y1 = image.png.height, x2 = -1, y2 = -1;
    for (int y = 0; y < image.png.height; ++y)
      for (int x = 0; x < image.png.width; ++x)
        if (!(image.At(x, y) == back)) x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
    ASSERT_GT(x2, x1);
    // The upright lines fill the first half of the width, the top two
    // fifths of the height; the level ones the rest.
    struct Cut {
      bool across;  // along a row
      int at;
    };
    for (const Cut cut : {Cut{true, y1 + (y2 - y1) / 5}, Cut{false, x1 + (x2 - x1) * 4 / 5}}) {
      std::vector<int> runs;
      int length = 0;
      const int end = cut.across ? image.png.width : image.png.height;
      for (int i = 0; i <= end; ++i) {
        const Rgb p = i == end ? back : cut.across ? image.At(i, cut.at) : image.At(cut.at, i);
        if (p == back) {
          if (length > 0) runs.push_back(length);
          length = 0;
          continue;
        }
        EXPECT_EQ(p, ink) << (cut.across ? "column " : "row ") << i;
        ++length;
      }
      ASSERT_EQ(runs.size(), 20u) << (cut.across ? "across" : "down");
      for (const int r : runs) EXPECT_EQ(r, runs[0]) << (cut.across ? "across" : "down");
    }
  }
}

// The SVG's texts are <text> elements of their characters, XML-escaped,
// that a search finds; the lines of a colour are split into paths of
// bounded length, so that a parser without its huge-input option and
// librsvg read a drawing of many wires.
TEST_F(ZanplotRun, SvgTextsAreTextAndPathsAreBounded) {
  for (const char* tool : {RSVG_BIN, XMLLINT_BIN})
    if (!Missing(tool).empty()) GTEST_SKIP() << Missing(tool);
  Write("fix.lib", kLibrary);
  std::string records = kFrame + "T 10 400 1600 0\n10\xc2\xb5" "F\nT 10 400 2000 1\na<b & \"c\" \xb0\n";
  // 20,000 wires of one colour, in a grid of 100 by 200.
  for (int i = 0; i < 20000; ++i) {
    const int x = 5000 + (i % 100) * 40, y = (i / 100) * 40;
    records += "P L 0 2\n\t" + std::to_string(x) + " " + std::to_string(y) + "\n\t" + std::to_string(x + 20) + " " +
               std::to_string(y) + "\n";
  }
  Write("many.ZDL", Drawing("fix", records + LibItem("INV", 2800, 2000)));
  const ProgramRun run = Zanplot({"-o", "many.svg", "many"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string svg = ReadProgramOutput(dir_ / "many.svg");
  for (const char* text : {">U1</text>", ">10\xc2\xb5" "F</text>", ">a&lt;b &amp; &quot;c&quot; \xc2\xb0</text>"})
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  // No path's data longer than the bound and one subpath more.
  size_t longest = 0, paths = 0;
  for (size_t at = svg.find(" d=\""); at != std::string::npos; at = svg.find(" d=\"", at + 1)) {
    longest = std::max(longest, svg.find('"', at + 4) - (at + 4));
    ++paths;
  }
  EXPECT_GT(paths, 20u);
  EXPECT_LT(longest, 17000u);
  const ProgramRun lint = Run(XMLLINT_BIN, {"--noout", "many.svg"});
  EXPECT_EQ(lint.status, 0) << lint.err;
  const ProgramRun rsvg = Run(RSVG_BIN, {"-o", "many-svg.png", "many.svg"});
  ASSERT_EQ(rsvg.status, 0) << rsvg.err;
  // The wires show in rsvg's picture as in the PNG: the grid's first and
  // last wire.
  ASSERT_EQ(Zanplot({"-o", "many.png", "many"}).status, 0);
  const Image own = Png("many.png"), drawn = Png("many-svg.png");
  ASSERT_NEAR(drawn.png.width, own.png.width, 1);
  ASSERT_NEAR(drawn.png.height, own.png.height, 1);
  for (const auto& [x, y] : {std::pair{1250 + 2, 0}, std::pair{1250 + 99 * 10 + 2, 199 * 10}}) {
    EXPECT_EQ(own.At(PixelOf(x), PixelOf(y)), kYellow);
    EXPECT_TRUE(drawn.Near(PixelOf(x), PixelOf(y), kYellow, kRed));
  }
}

// Paper pages: landscape for a wide drawing, portrait for a tall one.
TEST_F(ZanplotRun, PaperPages) {
  Write("wide.ZDL", Drawing("", kFrame));
  Write("tall.ZDL", Drawing("", "P L 0 5\n\t0 0\n\t2400 0\n\t2400 4000\n\t0 4000\n\t0 0\n"));
  ASSERT_EQ(Zanplot({"-p", "A4", "-o", "wide.png", "wide"}).status, 0);
  ASSERT_EQ(Zanplot({"-p", "a4", "-o", "tall.png", "tall"}).status, 0);
  const Image wide = Png("wide.png"), tall = Png("tall.png");
  EXPECT_EQ(wide.png.width, 1123);
  EXPECT_EQ(wide.png.height, 794);
  EXPECT_EQ(tall.png.width, 794);
  EXPECT_EQ(tall.png.height, 1123);
  // The frame fits within the half-inch margins (48 pixels at 96 dpi), and
  // reaches one pair of them.
  EXPECT_EQ(wide.At(47, wide.png.height / 2), kRed);
  EXPECT_EQ(wide.At(wide.png.width - 48, wide.png.height / 2), kRed);
  EXPECT_TRUE(wide.NearAround(48, wide.png.height / 2, 2, kYellow, kRed));
  if (!Missing(PDFINFO_BIN).empty()) GTEST_SKIP() << Missing(PDFINFO_BIN);
  ASSERT_EQ(Zanplot({"-p", "LETTER", "-o", "wide.pdf", "wide"}).status, 0);
  const ProgramRun info = Run(PDFINFO_BIN, {"wide.pdf"});
  EXPECT_NE(info.out.find("792 x 612 pts"), std::string::npos) << info.out;
}

// An empty drawing gives a small blank page and a note; a drawing at the
// 16-bit limits a picture made smaller to fit, with a note.
TEST_F(ZanplotRun, EmptyAndExtremeDrawings) {
  Write("empty.ZDL", Drawing("", ""));
  ProgramRun run = Zanplot({"-o", "empty.png", "empty"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("ZANDEL: Note: the drawing draws nothing"), std::string::npos) << run.err;
  const Image empty = Png("empty.png");
  EXPECT_EQ(empty.png.width, 96);
  EXPECT_EQ(empty.Count(kRed), 96 * 96);

  Write("huge.ZDL", Drawing("", "P L 0 2\n\t-32768 -32768\n\t32767 32767\nT 10 32767 32767 0\nEDGE\n"));
  run = Zanplot({"-o", "huge.png", "huge"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("smaller than asked"), std::string::npos) << run.err;
  const Image huge = Png("huge.png");
  EXPECT_LE(std::max(huge.png.width, huge.png.height), 8192);
  // Every fourth row: the diagonal crosses each once, a line of a quarter
  // pixel at this scale, so any pixel off the background counts.
  int drawn = 0;
  for (int y = 0; y < huge.png.height; y += 4)
    for (int x = 0; x < huge.png.width; ++x) drawn += huge.At(x, y) != kRed;
  EXPECT_GT(drawn, 100);
  run = Zanplot({"-o", "huge.pdf", "huge"});
  EXPECT_EQ(run.status, 0) << run.err;
}

// A dot, a circle and an arc alone at each corner of the 16-bit coordinate
// range, reaching beyond it (the circle's and the arc's centres lie 16
// units outside, where the part's transform takes them): the picture is
// cropped to the object, and the object is drawn there, neither filling the
// picture (a dot's square brought back to the other side of the range
// spanned it all) nor missing from it.
TEST_F(ZanplotRun, ObjectsAtTheCoordinateLimitsAreDrawnWhereTheyAre) {
  Write("lim.lib",
        "ZANDEL-LIB Version 1\nDEF CIRC ~ 0 0 0 0\nDRAW\nC 2 1 -1 4\nENDDRAW\nENDDEF\n"
        "DEF ARC ~ 0 0 0 0\nDRAW\nA 2 1 -1 4 0 90\nENDDRAW\nENDDEF\n");
  // The names sit on the object, in colours of their own.
  // The transform takes the library's (1, -1) outwards.
  auto item = [](const char* chip, const std::string& at, const std::string& transform) {
    return std::string("L ") + chip + " U1 H H " + at + " " + at + "\n\t1 " + at + " 0 0 0 0\n\t" + transform + "\n";
  };
  const std::pair<const char*, const char*> corners[] = {{"32767 32767", "1 0 0 -1"},
                                                          {"-32768 -32768", "-1 0 0 1"},
                                                          {"32767 -32768", "1 0 0 1"},
                                                          {"-32768 32767", "-1 0 0 -1"}};
  for (const auto& [at, transform] : corners) {
    struct Row {
      const char* what;
      std::string records;
      Rgb colour;
    };
    const Row rows[] = {
        {"dot", std::string("C 0 ") + at + "\n", kYellow},
        {"circle", item("CIRC", at, transform), kLightGreen},
        {"arc", item("ARC", at, transform), kLightGreen},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.what) + " at " + at);
      Write("lim.ZDL", Drawing("lim", row.records));
      const ProgramRun run = Zanplot({"-o", "lim.png", "lim"});
      ASSERT_EQ(run.status, 0) << run.err;
      const Image image = Png("lim.png");
      int drawn = 0;
      for (int y = 0; y < image.png.height; ++y)
        for (int x = 0; x < image.png.width; ++x) drawn += image.Near(x, y, row.colour, kRed);
      EXPECT_GT(drawn, 0);
      EXPECT_LT(drawn, image.png.width * image.png.height / 4);
    }
  }
}

// What a picture costs is bounded by what it can show, not by the
// coordinates or the length of a text: two dots at opposite corners of the
// coordinate range give a PNG of at most 4096 by 4096 pixels (on paper as
// well, at the largest scale), and a text of a million characters is drawn
// only as far as the coordinate range reaches, 2048 cells of 8 device
// units (or 2049 where a cell straddles its end).
TEST_F(ZanplotRun, PictureBoundedByWhatCanShow) {
  Write("two.ZDL", Drawing("", "C 0 -32768 -32768\nC 0 32767 32767\n"));
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, std::vector<std::string>{"-s", "64"}, std::vector<std::string>{"-p", "A3", "-s", "64"}}) {
    std::vector<std::string> args = options;
    args.insert(args.end(), {"-o", "two.png", "two"});
    const ProgramRun run = Zanplot(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("ZANDEL: Note: the picture is drawn smaller than asked to fit in "), std::string::npos)
        << run.err;
    const Image image = Png("two.png");
    EXPECT_LE(static_cast<double>(image.png.width) * image.png.height, 4096.0 * 4096.0);
    EXPECT_GT(image.png.width, 1000);
  }
  // Cropped to the two dots: one in each corner.
  const ProgramRun cropped = Zanplot({"-o", "two.png", "two"});
  ASSERT_EQ(cropped.status, 0) << cropped.err;
  const Image dots = Png("two.png");
  EXPECT_EQ(dots.png.width, 4096);
  EXPECT_EQ(dots.png.height, 4096);
  EXPECT_TRUE(dots.NearAround(8, 8, 8, kYellow, kRed));
  EXPECT_TRUE(dots.NearAround(4087, 4087, 8, kYellow, kRed));

  const std::string many(1000000, 'A');
  Write("long.ZDL", Drawing("", "T 10 100 100 0\n" + many + "\nT 10 300 100 1\n" + std::string(1000000, 'V') + "\n"));
  ProgramRun run = Zanplot({"-o", "long.svg", "long"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_LT(fs::file_size(dir_ / "long.svg"), 1000000u);
  run = Zanplot({"-o", "long.pdf", "long"});
  ASSERT_EQ(run.status, 0) << run.err;
  if (!Missing(PDFTOTEXT_BIN).empty()) GTEST_SKIP() << Missing(PDFTOTEXT_BIN);
  const ProgramRun text = Run(PDFTOTEXT_BIN, {"long.pdf", "-"});
  ASSERT_EQ(text.status, 0) << text.err;
  const auto a = std::count(text.out.begin(), text.out.end(), 'A');
  const auto v = std::count(text.out.begin(), text.out.end(), 'V');
  EXPECT_GE(a, 2048);
  EXPECT_LE(a, 2049);
  EXPECT_GE(v, 2048);
  EXPECT_LE(v, 2049);
}

// Bad usage and bad input: the status and message of the other output
// programs, and no output file left behind or changed.
TEST_F(ZanplotRun, BadInputStatuses) {
  Write("fix.lib", kLibrary);
  Write("fix.ZDL", kFixture);
  Write("nopart.ZDL", Drawing("fix", LibItem("NOSUCH", 100, 100)));
  Write("nolib.ZDL", Drawing("absent", kFrame));
  Write("kept.svg", "old");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{}, 70, "ZANDEL: No ZDL file specified."},
      {{"-T", "gif", "fix"}, 70, "Unknown picture format \"gif\""},
      {{"-T", "png", "fix"}, 70, "A PNG picture needs a file"},
      {{"-o", "fix.jpg", "fix"}, 70, "No picture format for \"fix.jpg\""},
      {{"-p", "B5", "fix"}, 70, "Unknown paper size \"B5\""},
      {{"-s", "0", "fix"}, 70, "Bad scale \"0\""},
      {{"-s"}, 70, "Option -s needs a value."},
      {{"-x", "fix"}, 70, "Unknown option \"-x\"."},
      {{"fix", "fix"}, 70, "Only one ZDL file at a time."},
      {{"nofile"}, 70, "ZANDEL: Failed to open ZDL file"},
      {{"-o", "kept.svg", "nopart"}, 70, "ZANDEL: Failed to find part \"NOSUCH\" in library"},
      {{"-o", "kept.svg", "nolib"}, 1, "ZANDEL: "},
      {{"-T", "svg", "-o", "./fix.ZDL", "fix"}, 70, "\"./fix.ZDL\" is the drawing itself; the picture goes to another file"},
      {{"-T", "svg", "--diff", "fix", "-o", "fix.ZDL", "nopart"}, 70, "\"fix.ZDL\" is the drawing itself"},
      {{"-z"}, 255,
       "Usage: zanplot [-T svg|pdf|png] [-o File] [-m] [-w] [-e] [-p A4|A3|LETTER] [-s Scale] [--diff Old.ZDL] [-z] "
       "[--] ZandelFile.ZDL\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Zanplot(c.args);
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(run.status, c.status) << shown << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << shown << run.err;
    EXPECT_TRUE(run.out.empty()) << shown;
  }
  EXPECT_EQ(ReadProgramOutput(dir_ / "kept.svg"), "old");
  EXPECT_EQ(ReadProgramOutput(dir_ / "fix.ZDL").rfind("Zandel ZANDEL PROGRAM", 0), 0u) << "the drawing was written over";
  EXPECT_FALSE(fs::exists(dir_ / "fix.jpg"));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  const std::vector<std::string> expected = {".stderr",   ".stdout",   "Zandel.cfg", "fix.ZDL",    "fix.lib",
                                             "kept.svg", "nolib.ZDL", "nopart.ZDL", "zanplot.cfg"};
  EXPECT_EQ(left, expected);
}

}  // namespace

// The picture of the changes between two drawings, read back from a PNG on
// white: unchanged objects grey, removed ones red, added ones green, a
// moved part, text or wire red at its old place and green at its new, a
// part whose value changed orange, the legend above the drawing.
TEST_F(ZanplotRun, DiffPictureColoursEachChange) {
  constexpr Rgb kGrey{153, 153, 153}, kRemoved{217, 0, 0}, kAdded{0, 153, 0}, kChanged{230, 115, 0};
  const std::string wire = "P L 0 2\n\t400 200\n\t400 600\n";  // device x 100, y 50..150
  const std::string text = "T 10 2000 400 0\nHELLO\n";        // around device (500, 100)
  const std::string base = kFrame + wire + text;
  // Which of the picture's colours a pixel is (antialiased edges count).
  const auto nearest = [&](Rgb p, const std::vector<Rgb>& inks) {
    auto d = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); };
    Rgb best = kWhite;
    for (const Rgb& ink : inks)
      if (d(p, ink) < d(p, best)) best = ink;
    return best;
  };
  const auto ink_of = [&](Rgb p) { return nearest(p, {kGrey, kRemoved, kAdded, kChanged}); };
  const auto near_around = [&](const Image& image, int x0, int y0, Rgb ink) {
    for (int y = y0 - 4; y <= y0 + 4; ++y)
      for (int x = x0 - 4; x <= x0 + 4; ++x)
        if (ink_of(image.At(x, y)) == ink) return true;
    return false;
  };
  struct Case {
    const char* name;
    std::string old_records, new_records;
    std::vector<std::pair<int, int>> removed, added;  // device points near which the colour shows
    bool no_changes;
    std::vector<std::pair<int, int>> changed = {};
  };
  const std::string part = LibItem("INV", 2800, 2000);
  const auto valued = [&](const std::string& value) {
    return part + "F 2800 2100 0 1 Value " + value + "\n";  // shown below the part, device (700, 525)
  };
  const std::vector<Case> cases = {
      {"nothing changed", base + part, base + part, {}, {}, true},
      {"the same value", base + valued("1k"), base + valued("1k"), {}, {}, true},
      {"a wire added", base, base + "P L 0 2\n\t1200 200\n\t1200 600\n", {}, {{300, 100}}, false},
      {"a part moved", base + part, base + LibItem("INV", 2000, 2000), {{696, 500}}, {{496, 500}}, false},
      {"a text removed", base, kFrame + wire, {{500, 100}}, {}, false},
      {"a text moved", base, kFrame + wire + "T 10 2000 1200 0\nHELLO\n", {{500, 100}}, {{500, 300}}, false},
      {"a wire moved", base + "P L 0 2\n\t1200 200\n\t1200 600\n", base + "P L 0 2\n\t1600 200\n\t1600 600\n",
       {{300, 100}}, {{400, 100}}, false},
      {"a value changed", base + valued("1k"), base + valued("2k"), {}, {}, false, {{700, 525}, {696, 500}}},
  };
  Write("fix.lib", kLibrary);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("old.ZDL", Drawing("fix", c.old_records));
    Write("new.ZDL", Drawing("fix", c.new_records));
    const ProgramRun run = Zanplot({"-w", "--diff", "old.ZDL", "-o", "diff.png", "new.ZDL"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Image image = Png("diff.png");
    // The frame's top left corner: the first row mostly grey.
    int corner_x = -1, corner_y = -1;
    for (int y = 0; y < image.png.height && corner_y < 0; ++y) {
      int grey = 0, first = -1;
      for (int x = 0; x < image.png.width; ++x)
        if (image.At(x, y) == kGrey) grey++, first = first < 0 ? x : first;
      if (grey > 900) corner_x = first, corner_y = y;
    }
    ASSERT_GE(corner_y, 0);
    // The unchanged wire stays grey in every case.
    EXPECT_TRUE(image.At(corner_x + 100, corner_y + 100) == kGrey);
    int red = 0, green = 0, orange = 0, legend_red = 0, legend_green = 0, legend_orange = 0;
    for (int y = 0; y < image.png.height; ++y)
      for (int x = 0; x < image.png.width; ++x) {
        const Rgb p = image.At(x, y);
        // Orange only where drawn so: red's shaded edges on white lie nearer
        // orange than red.
        const bool r = ink_of(p) == kRemoved, g = ink_of(p) == kAdded,
                   o = std::abs(p.r - kChanged.r) + std::abs(p.g - kChanged.g) + std::abs(p.b - kChanged.b) < 40;
        (y < corner_y - 2 ? legend_red : red) += r;
        (y < corner_y - 2 ? legend_green : green) += g;
        (y < corner_y - 2 ? legend_orange : orange) += o;
      }
    EXPECT_EQ(red > 0, !c.removed.empty());
    EXPECT_EQ(green > 0, !c.added.empty());
    EXPECT_EQ(orange > 0, !c.changed.empty());
    // The legend names the colours, or says that nothing changed.
    EXPECT_EQ(legend_red > 0, !c.no_changes);
    EXPECT_EQ(legend_green > 0, !c.no_changes);
    EXPECT_EQ(legend_orange > 0, !c.no_changes);
    for (const auto& [x, y] : c.changed)
      EXPECT_TRUE(near_around(image, corner_x + x, corner_y + y, kChanged)) << x << "," << y;
    for (const auto& [x, y] : c.removed)
      EXPECT_TRUE(near_around(image, corner_x + x, corner_y + y, kRemoved)) << x << "," << y;
    for (const auto& [x, y] : c.added)
      EXPECT_TRUE(near_around(image, corner_x + x, corner_y + y, kAdded)) << x << "," << y;
    const ProgramRun svg = Zanplot({"-w", "--diff", "old.ZDL", "-o", "diff.svg", "new.ZDL"});
    ASSERT_EQ(svg.status, 0) << svg.err;
    std::ifstream in(dir_ / "diff.svg");
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(">no changes</text>") != std::string::npos, c.no_changes);
    EXPECT_EQ(bytes.find(">removed</text>") != std::string::npos, !c.no_changes);
    EXPECT_EQ(bytes.find(">moved: old</text>") != std::string::npos, !c.no_changes);
    EXPECT_EQ(bytes.find(">new</text>") != std::string::npos, !c.no_changes);
    EXPECT_EQ(bytes.find(">changed</text>") != std::string::npos, !c.no_changes);
  }
}

// The picture of changes written as every picture is: a directory or a file
// the user may not write is refused and left as it was (the read-only file
// written by an ordinary user, as root may write any file), a link is
// followed and the file it names replaced, a FIFO is written to the reader
// waiting on it and stays a FIFO, and neither drawing is written over,
// whatever name reaches it.
TEST_F(ZanplotRun, DiffOutputFileRules) {
  Write("fix.lib", kLibrary);
  Write("old.ZDL", Drawing("fix", kFrame));
  Write("new.ZDL", Drawing("fix", kFrame + "P L 0 2\n\t1200 200\n\t1200 600\n"));
  fs::create_directories(dir_ / "adir");
  Write("readonly.png", "kept");
  fs::permissions(dir_ / "readonly.png", fs::perms::owner_read);
  Write("target.png", "old");
  fs::create_symlink("target.png", dir_ / "link.png");
  fs::create_symlink("old.ZDL", dir_ / "old_link.png");
  ASSERT_EQ(mkfifo((dir_ / "pipe.png").c_str(), 0600), 0);
  const std::string zanplot = ProgramForUnprivileged(ZANPLOT_BIN, dir_.string());
  ShareWithUnprivileged(dir_.string());
  struct Case {
    const char* output;
    int status;
    const char* message;  // empty: success
    const char* file;     // what the picture must (or must not) end up in
  };
  const Case cases[] = {
      {"adir", 70, "Failed to open file adir", nullptr},
      {"readonly.png", 70, "Failed to open file readonly.png", "readonly.png"},
      {"old_link.png", 70, "is the drawing itself", "old.ZDL"},
      {"link.png", 0, "", "target.png"},
      {"pipe.png", 0, "", "pipe.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const bool fifo = std::string(c.output) == "pipe.png";
    const std::string before = c.file && !fifo ? ReadProgramOutput(dir_ / c.file) : "";
    std::string read_back;
    std::thread reader;
    if (fifo) reader = std::thread([&] { read_back = ReadProgramOutput(dir_ / c.file); });
    ProgramRunOptions options;
    options.prepare = [] {
      alarm(30);
      BecomeUnprivileged();
    };
    const ProgramRun run =
        RunProgramIn(dir_, zanplot, {"-T", "png", "--diff", "old.ZDL", "-o", c.output, "new.ZDL"}, options);
    if (fifo) {
      // A reader still waiting (the run never opened the FIFO) is let go.
      const int writer = open((dir_ / c.file).c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) close(writer);
      reader.join();
    }
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status != 0) {
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
      if (c.file) {
        EXPECT_EQ(ReadProgramOutput(dir_ / c.file), before);
      }
      continue;
    }
    if (fifo) {
      EXPECT_EQ(fs::status(dir_ / c.output).type(), fs::file_type::fifo);
      EXPECT_EQ(read_back.substr(0, 4), "\x89PNG");
      continue;
    }
    EXPECT_TRUE(fs::is_symlink(dir_ / c.output));
    EXPECT_EQ(ReadProgramOutput(dir_ / c.file).substr(0, 4), "\x89PNG");
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "adir"));
}
