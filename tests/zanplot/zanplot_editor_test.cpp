// The pictures agree with the editor: each example drawing drawn by the real
// zanplot as a PNG at its default scale (the editor's zoom factor 1) and by
// the editor's own screen drawing on the headless screen at zoom factor 1,
// each layer in a colour of its own, and every pixel of a colour in one
// found within a pixel in the other.  Copies of the drawing with a layer
// hidden or a part mirrored must fail the same comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../common/run_program.h"
#include "../common/temp_dir.h"
#include "../editor/headless_screen.h"
#include "editor/screen_sink.h"
#include "kelp/graphics.h"
#include "platform/ega_palette.h"
#include "platform/png_image.h"
#include "schematic/drawing.h"
#include "schematic/drawing_file.h"
#include "schematic/layers.h"
#include "schematic/library.h"
#include "schematic/render.h"
#include "zanplot/cairo_sink.h"
#include "zanplot/layout.h"

namespace {

namespace fs = std::filesystem;

// The zoom of the editor's zoom factor 1: 4 drawing units a pixel.
constexpr int kZoomFactorOne = -2;
constexpr int kScreenWidth = 640, kScreenHeight = 480;
// No pixel of a layer's colour: the background or another colour.
constexpr int kNone = -1;
// Colours the layers are given in the copies, each its own: all but the
// background (blue, 1) and the automatic box's light blue (9).
constexpr int kLayerColours[] = {15, 14, 12, 10, 11, 13, 6, 2, 3, 4, 5, 7, 8, 0};

// A picture as colour numbers, one per pixel of zanplot's PNG.
struct ColourMap {
  int width = 0, height = 0;
  std::vector<int> colour;
  int At(int x, int y) const { return colour[static_cast<size_t>(y) * width + x]; }
};

// The drawing `text` made comparable.  Layer i gets colour kLayerColours[i]
// (cycling), so that every layer is told by its colour.  The rest leaves
// out what the editor's screen shows otherwise by design: the Pin layer is
// Off, since the marks at pins' ends are an editing aid, not part of a
// picture; a layer in mode N/A (drawn by the output programs only) is On;
// texts larger than size 2 are size 2, since the screen's font grows in
// steps of two at the zoom factor 1 (a size 3 text takes cells of 32
// pixels where its measure, and the picture, gives it 24).
std::string Comparable(const std::string& text) {
  std::istringstream in(text);
  std::string out, line;
  bool in_layers = false;
  int index = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    if (line.rfind("ZANLAYER", 0) == 0) {
      in_layers = line != "ZANLAYER END";
    } else if (in_layers) {
      std::string name;
      int colour = 0, mode = 0, number = 0;
      fields >> name >> colour >> mode >> number;
      colour = kLayerColours[index++ % std::size(kLayerColours)];
      if (number == kLayerPin) mode = kLayerModeOff;
      if (mode == kLayerModeNA) mode = kLayerModeOn;
      line = name + " " + std::to_string(colour) + " " + std::to_string(mode) + " " + std::to_string(number);
    } else if (line.rfind("T ", 0) == 0) {
      std::string kind, layer, x, y, orientation;
      int size = 1;
      if (fields >> kind >> layer >> x >> y >> orientation >> size && size > 2)
        line = "T " + layer + " " + x + " " + y + " " + orientation + " 2";
    }
    out += line + "\n";
  }
  return out;
}

struct LoadedDrawing {
  LoadedDrawing() : layers(CreateLayerTable()) {}
  ~LoadedDrawing() { FreeStructList(objects); }
  LoadedDrawing(const LoadedDrawing&) = delete;
  LoadedDrawing& operator=(const LoadedDrawing&) = delete;
  DrawGenericStruct* objects = nullptr;
  LayerTableStruct layers;
  LibraryList libraries;
};

// Reads the drawing and its libraries (from the current directory) as the
// output programs read them.
bool Load(const std::string& path, LoadedDrawing* drawing) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return false;
  LibraryHooks hooks;
  hooks.report = [](const std::string& message) { ADD_FAILURE() << message; };
  const DrawingReadResult result = ReadDrawing(file, &drawing->objects, &drawing->layers, [&](std::string_view names) {
    LoadLibraryList(drawing->libraries, names, hooks);
  });
  std::fclose(file);
  return result.status == DrawingReadStatus::kOk;
}

// Where zanplot puts the drawing on its PNG at the default scale: its own
// gathering and layout, the routines the program runs.
PlotPage ZanplotPage(const LoadedDrawing& drawing) {
  PlotFont font;
  EXPECT_TRUE(font.Load());
  CairoSink sink(drawing.layers, PlotColourMode::kLayers, font);
  const RenderContext context{sink, drawing.layers, drawing.libraries,
                              [](const std::string& message) { ADD_FAILURE() << message; }};
  DrawStructList(context, drawing.objects);
  return PlotLayout(sink.Extent(), PlotFormat::kPng, PlotPaper::kNone, kPlotDefaultScale);
}

// The palette colour a PNG pixel shows, kNone for the background.  Cairo
// shades the edges of lines and glyphs between the ink and the background,
// so a pixel is taken as a blend of the background and one palette colour:
// the colour whose blend comes nearest; the pixel counts as that colour
// when it holds a quarter of it or more (the thin strokes of small glyphs
// fall between two rows of pixels, and each holds less than half).
constexpr double kInkShare = 0.25;

int ColourOfPixel(const uint8_t* rgb, int back) {
  auto channels = [](int colour) {
    const PaletteEntry& e = kEgaColours[colour];
    return std::array<double, 3>{static_cast<double>(DacTo8Bit(e.red)), static_cast<double>(DacTo8Bit(e.green)),
                                 static_cast<double>(DacTo8Bit(e.blue))};
  };
  const std::array<double, 3> b = channels(back);
  int best = kNone;
  double best_residual = 0, best_share = 0;
  for (int colour = 0; colour < 16; ++colour) {
    if (colour == back) continue;
    const std::array<double, 3> c = channels(colour);
    double along = 0, length = 0;
    for (int i = 0; i < 3; ++i) along += (rgb[i] - b[i]) * (c[i] - b[i]), length += (c[i] - b[i]) * (c[i] - b[i]);
    const double t = std::clamp(along / length, 0.0, 1.0);
    double residual = 0;
    for (int i = 0; i < 3; ++i) residual += (rgb[i] - b[i] - t * (c[i] - b[i])) * (rgb[i] - b[i] - t * (c[i] - b[i]));
    if (best == kNone || residual < best_residual) best = colour, best_residual = residual, best_share = t;
  }
  return best_share < kInkShare ? kNone : best;
}

ColourMap ZanplotColours(const RgbImage& png, int back) {
  ColourMap map{png.width, png.height, {}};
  map.colour.resize(static_cast<size_t>(png.width) * png.height);
  for (size_t i = 0; i < map.colour.size(); ++i) map.colour[i] = ColourOfPixel(&png.rgb[i * 3], back);
  return map;
}

// The editor's screen drawing of the same area: the headless screen at
// zoom factor 1, panned over the picture a screenful at a time.  Screen
// pixel s of a viewport from 0 shows view units ScreenToView(s) up to the
// next pixel's, so its device unit (a quarter of a view unit, as the
// drawing sinks take them) is ScreenToView(s) >> 2, and zanplot puts that
// device unit at PNG pixel device + offset.  Only the middle of each
// screenful is taken: the screen leaves out a character that crosses the
// viewport's edge.
ColourMap EditorColours(const LoadedDrawing& drawing, const PlotPage& page) {
  constexpr int kEdge = 32;  // wider than a character of size 2
  constexpr int kTakenWidth = kScreenWidth - 2 * kEdge, kTakenHeight = kScreenHeight - 2 * kEdge;
  ColourMap map{page.width, page.height, std::vector<int>(static_cast<size_t>(page.width) * page.height, kNone)};
  const int left = static_cast<int>(-page.offset_x), top = static_cast<int>(-page.offset_y);  // device units
  const int back = ScreenBackColour();
  for (int ty = 0; ty < page.height; ty += kTakenHeight) {
    for (int tx = 0; tx < page.width; tx += kTakenWidth) {
      ViewportSet(0, 0, kScreenWidth - 1, kScreenHeight - 1);
      ViewSetZoom(kZoomFactorOne);
      // The taken part's top left device unit kEdge pixels in from the screen's.
      const ViewMappingStruct& m = ViewMapping();
      ViewSetPan((left + tx - kEdge + m.ViewCentreX) * 4, (top + ty - kEdge + m.ViewCentreY) * 4);
      bgi::setfillstyle(bgi::SOLID_FILL, back);
      bgi::bar(0, 0, kScreenWidth - 1, kScreenHeight - 1);
      DrawListOnScreen(drawing.layers, drawing.libraries, drawing.objects, kScreenCopy, ScreenForeColour(),
                       ScreenCulling::kDrawAll);
      for (int sy = kEdge; sy < kScreenHeight - kEdge; ++sy) {
        const int py = (ScreenToViewY(sy) >> 2) - top;
        if (py < 0 || py >= page.height) continue;
        for (int sx = kEdge; sx < kScreenWidth - kEdge; ++sx) {
          const int px = (ScreenToViewX(sx) >> 2) - left;
          if (px < 0 || px >= page.width) continue;
          const int colour = static_cast<int>(bgi::getpixel(sx, sy));
          map.colour[static_cast<size_t>(py) * page.width + px] = colour == back ? kNone : colour;
        }
      }
    }
  }
  return map;
}

// How far two pictures agree in one colour.  A pixel of the colour in one
// matches when the other has the colour within a pixel (antialiased edges
// and rounding move a line by at most that); the pictures are cut into
// blocks, and each block's unmatched pixels are counted, so that one part
// drawn wrong shows however large the drawing is.
struct Agreement {
  int pixels = 0;          // of the colour, in both pictures together
  int unmatched = 0;       // of those, without a match
  double worst_block = 0;  // the largest share of unmatched pixels in a block with ink
  int worst_x = 0, worst_y = 0;
};

constexpr int kBlock = 24;
// A block with fewer pixels of the colour than this is not judged alone.
constexpr int kBlockMinPixels = 12;

bool HasNear(const ColourMap& map, int x, int y, int colour) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int nx = x + dx, ny = y + dy;
      if (nx >= 0 && ny >= 0 && nx < map.width && ny < map.height && map.At(nx, ny) == colour) return true;
    }
  return false;
}

Agreement Compare(const ColourMap& a, const ColourMap& b, int colour) {
  Agreement agreement;
  const int bw = (a.width + kBlock - 1) / kBlock, bh = (a.height + kBlock - 1) / kBlock;
  std::vector<int> block_pixels(static_cast<size_t>(bw) * bh), block_unmatched(block_pixels.size());
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const size_t block = static_cast<size_t>(y / kBlock) * bw + x / kBlock;
      for (const auto& [one, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        if (one->At(x, y) != colour) continue;
        ++agreement.pixels;
        ++block_pixels[block];
        if (!HasNear(*other, x, y, colour)) ++agreement.unmatched, ++block_unmatched[block];
      }
    }
  for (size_t i = 0; i < block_pixels.size(); ++i) {
    if (block_pixels[i] < kBlockMinPixels) continue;
    const double share = static_cast<double>(block_unmatched[i]) / block_pixels[i];
    if (share > agreement.worst_block)
      agreement.worst_block = share, agreement.worst_x = static_cast<int>(i % bw) * kBlock,
      agreement.worst_y = static_cast<int>(i / bw) * kBlock;
  }
  return agreement;
}

// Writes a colour map as a PPM picture (for looking at a failed comparison).
void WritePpm(const ColourMap& map, int back, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << map.width << " " << map.height << "\n255\n";
  for (const int colour : map.colour) {
    const PaletteEntry& e = kEgaColours[colour == kNone ? back : colour];
    out << static_cast<char>(DacTo8Bit(e.red)) << static_cast<char>(DacTo8Bit(e.green))
        << static_cast<char>(DacTo8Bit(e.blue));
  }
}

class ZanplotEditorTest : public HeadlessScreenTest {
 protected:
  // Compares zanplot's picture of `plotted` with the editor's of `shown`
  // (both in the current directory); "" when they agree, else what differs.
  std::string Differences(const std::string& plotted, const std::string& shown) {
    const ProgramRun run = RunProgramIn(fs::current_path(), ZANPLOT_BIN, {"-e", "-o", "plot.png", plotted});
    if (run.status != 0) return "zanplot failed: " + run.err;
    RgbImage png;
    std::string error;
    if (!PngRead("plot.png", &png, &error)) return "PNG not read: " + error;
    LoadedDrawing plot_drawing, shown_drawing;
    if (!Load(plotted, &plot_drawing) || !Load(shown, &shown_drawing)) return "drawing not read";
    const PlotPage page = ZanplotPage(plot_drawing);
    if (page.width != png.width || page.height != png.height)
      return "the layout is not the program's: " + std::to_string(png.width) + "x" + std::to_string(png.height);
    const int back = ScreenBackColour();
    const ColourMap plot = ZanplotColours(png, back), editor = EditorColours(shown_drawing, page);
    if (const char* keep = std::getenv("ZANPLOT_EDITOR_PICTURES")) {
      // Both pictures as compared, for a person to look at.
      WritePpm(plot, back, std::string(keep) + "/" + plotted + ".zanplot.ppm");
      WritePpm(editor, back, std::string(keep) + "/" + plotted + ".editor.ppm");
    }
    std::string differences;
    for (int colour = 0; colour < 16; ++colour) {
      const Agreement agreement = Compare(plot, editor, colour);
      // A few pixels where two colours touch take a blend of both.
      if (agreement.pixels < kMinPixels) continue;
      const double share = static_cast<double>(agreement.unmatched) / agreement.pixels;
      char line[200];
      std::snprintf(line, sizeof line, "colour %2d: %6d pixels, %5.1f%% unmatched, worst block %5.1f%% at (%d, %d)\n",
                    colour, agreement.pixels, 100 * share, 100 * agreement.worst_block, agreement.worst_x,
                    agreement.worst_y);
      if (std::getenv("ZANPLOT_EDITOR_PICTURES")) std::fputs(line, stderr);
      if (share > kMaxUnmatched || agreement.worst_block > kMaxUnmatchedInBlock) differences += line;
    }
    return differences;
  }

  // The glyphs differ in shape: the screen's are bitmaps (bold at size 2),
  // the picture's outlines of a monospace font in the same cells.  Lines
  // match to a few percent.
  static constexpr double kMaxUnmatched = 0.12;
  static constexpr double kMaxUnmatchedInBlock = 0.35;
  static constexpr int kMinPixels = 40;
};

// The lines of `text` with the first line starting with `start` and the
// `later`th line after it replaced by `replacement`.
std::string Replaced(const std::string& text, const std::string& start, int later, const std::string& replacement) {
  std::istringstream in(text);
  std::string out, line;
  int countdown = -1;
  while (std::getline(in, line)) {
    if (countdown < 0 && line.rfind(start, 0) == 0) countdown = later;
    if (countdown == 0) line = replacement;
    if (countdown >= 0) --countdown;
    out += line + "\n";
  }
  return out;
}

TEST_F(ZanplotEditorTest, ExamplesAgreeWithTheEditorsScreen) {
  TempDir dir;
  for (const auto& entry : fs::directory_iterator(EXAMPLES_DIR)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".lib") fs::copy(entry.path(), entry.path().filename());
  }
  for (const char* name : {"circuit", "demo", "transforms"}) {
    SCOPED_TRACE(name);
    const std::string drawing = std::string(name) + ".ZDL";
    WriteFile(drawing, Comparable(ReadFile(std::string(EXAMPLES_DIR) + "/" + drawing)));
    EXPECT_EQ(Differences(drawing, drawing), "");
  }
}

// The comparison catches a picture that leaves out a layer or draws a part
// mirrored: zanplot draws a changed copy, the editor the drawing.
TEST_F(ZanplotEditorTest, CatchesAMissingLayerAndAMirroredPart) {
  TempDir dir;
  for (const auto& entry : fs::directory_iterator(EXAMPLES_DIR))
    if (entry.path().extension() == ".lib") fs::copy(entry.path(), entry.path().filename());
  const std::string circuit = Comparable(ReadFile(EXAMPLES_DIR "/circuit.ZDL"));
  WriteFile("circuit.ZDL", circuit);
  ASSERT_EQ(Differences("circuit.ZDL", "circuit.ZDL"), "");
  // The Gate layer (the parts' bodies; colour kLayerColours[2]) Off.
  WriteFile("hidden.ZDL", Replaced(circuit, "Gate ", 0, "Gate 12 0 2"));
  EXPECT_NE(Differences("hidden.ZDL", "circuit.ZDL").find("colour 12:"), std::string::npos);
  // A part turned over left to right: the transistor, and the timer, whose
  // box stays where it was while its pins' texts change sides.
  for (const char* part : {"L NPN", "L NE555"}) {
    WriteFile("mirrored.ZDL", Replaced(circuit, part, 2, "\t-1 0 0 -1"));
    EXPECT_NE(Differences("mirrored.ZDL", "circuit.ZDL"), "") << part;
  }
}

// Every net name text of `text` placed above its point ("J above" after
// its two lines).
std::string NamesAbove(const std::string& text) {
  std::istringstream in(text);
  std::string out, line;
  int after_name = -1;
  while (std::getline(in, line)) {
    out += line + "\n";
    if (line.rfind("T 11 ", 0) == 0) after_name = 1;
    else if (after_name > 0 && --after_name == 0) out += "J above\n", after_name = -1;
  }
  return out;
}

// Net names above their wires, horizontal and vertical, agree as every
// text does; drawn centred instead, they do not.
TEST_F(ZanplotEditorTest, NamesAboveTheirWiresAgreeWithTheEditorsScreen) {
  TempDir dir;
  for (const auto& entry : fs::directory_iterator(EXAMPLES_DIR))
    if (entry.path().extension() == ".lib") fs::copy(entry.path(), entry.path().filename());
  // One name turned vertical, so that one reads beside its point.
  std::string circuit = Comparable(ReadFile(EXAMPLES_DIR "/circuit.ZDL"));
  const size_t turned = circuit.find("T 11 1610 500  0");
  ASSERT_NE(turned, std::string::npos);
  circuit[turned + 15] = '1';
  const std::string above = NamesAbove(circuit);
  ASSERT_NE(above.find("D2\nJ above\n"), std::string::npos);
  WriteFile("circuit.ZDL", circuit);
  WriteFile("above.ZDL", above);
  EXPECT_EQ(Differences("above.ZDL", "above.ZDL"), "");
  EXPECT_NE(Differences("above.ZDL", "circuit.ZDL"), "");
}

}  // namespace

// Fontconfig keeps the patterns of the fonts it found until the process
// ends; those are not leaks of the code under test.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
