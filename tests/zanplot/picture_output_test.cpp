// The steps from a gathered drawing to a picture's bytes, through the
// library: the pixels a PNG gets in each colour mode, a PDF of pages of
// different sizes read back by poppler, pages handed on as they are
// painted, and a destination whose writes fail at any point.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/png_image.h"
#include "schematic/layers.h"
#include "tests/common/run_program.h"
#include "tests/common/temp_dir.h"
#include "zanplot/picture_output.h"

namespace {

namespace fs = std::filesystem;

// A slanting line, a box and a text: edges between pixels at any scale.
void Gather(CairoSink& sink) {
  sink.UseLayer(0, true);
  sink.MoveTo(0, 0);
  sink.LineTo(400, 130);
  sink.Box(40, 200, 360, 260);
  sink.SetTextStyle(kTextHorizontal, 1, kJustLeft, kJustBottom);
  sink.MoveTo(60, 380);
  sink.Text("R12 Wide");
}

PlotPage PageOf(const CairoSink& sink, PlotFormat format, double scale = 2.6) {
  return PlotLayout(sink.Extent(), format, PlotPaper::kNone, scale);
}

struct Collected {
  std::string bytes;
  int pieces = 0;
};

CairoSink::PutPiece Collect(Collected& into) {
  return [&into](std::string_view piece) {
    into.bytes.append(piece);
    ++into.pieces;
    return true;
  };
}

RgbImage ReadPng(const std::string& bytes) {
  const std::string file = "picture.png";
  std::FILE* f = std::fopen(file.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  if (f == nullptr) return {};
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  RgbImage image;
  std::string error;
  EXPECT_TRUE(PngRead(file, &image, &error)) << error;
  return image;
}

class PictureOutput : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(font_.Load()); }
  TempDir dir_;
  PlotFont font_;
  LayerTableStruct layers_ = CreateLayerTable();
};

// The PNG's corner is the background of its mode; black on white is only
// black and white (no shades at the edges), while the other modes shade
// the slanting line's edges.
TEST_F(PictureOutput, PngPixelsInEachMode) {
  constexpr int kEditorBack = 4;
  struct Case {
    PlotColourMode mode;
    bool shaded;  // some pixel is neither the background nor the ink
  };
  const Case cases[] = {{PlotColourMode::kMono, false}, {PlotColourMode::kWhite, true}, {PlotColourMode::kLayers, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    CairoSink sink(layers_, c.mode, font_);
    Gather(sink);
    const PlotPage page = PageOf(sink, PlotFormat::kPng);
    const PictureLook look{PlotFormat::kPng, c.mode, PlotBackground(c.mode, kEditorBack), "t"};
    Collected png;
    ASSERT_TRUE(WritePicture(sink, page, look, Collect(png)));
    const RgbImage image = ReadPng(png.bytes);
    ASSERT_EQ(image.width, page.width);
    ASSERT_EQ(image.height, page.height);
    const auto channel = [](double v) { return static_cast<uint8_t>(v * 255 + 0.5); };
    const std::vector<uint8_t> back{channel(look.back.red), channel(look.back.green), channel(look.back.blue)};
    EXPECT_EQ(std::vector<uint8_t>(image.rgb.begin(), image.rgb.begin() + 3), back);
    std::set<std::tuple<uint8_t, uint8_t, uint8_t>> colours;
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3)
      colours.emplace(image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]);
    EXPECT_GE(colours.size(), 2u);  // something is drawn
    EXPECT_EQ(colours.size() > 2, c.shaded) << colours.size() << " colours";
  }
}

// Pages of a document keep their own sizes and marks, and every page is
// handed on once painted, before the document ends.
TEST_F(PictureOutput, PdfPagesOfTheirOwnSizesHandedOnAsPainted) {
  if (std::string(PDFINFO_BIN).empty() || std::string(PDFINFO_BIN).find("NOTFOUND") != std::string::npos)
    GTEST_SKIP() << "pdfinfo is not installed";
  const PictureLook look{PlotFormat::kPdf, PlotColourMode::kWhite, {1, 1, 1}, "Pages"};
  Collected pdf;
  const CairoSink::PutPiece put = Collect(pdf);
  PdfPictureDocument document(put, look);
  const double scales[] = {1, 2.5, 0.5};
  std::vector<PlotPage> pages;
  std::vector<size_t> sizes{0};
  for (int i = 0; i < 3; ++i) {
    CairoSink sink(layers_, look.colours, font_);
    Gather(sink);
    pages.push_back(PageOf(sink, PlotFormat::kPdf, scales[i]));
    const std::string dest = "name='page" + std::to_string(i + 1) + "' x=0 y=0";
    ASSERT_TRUE(document.AddPage(sink, pages.back(), [&dest](cairo_t* cr) {
      cairo_tag_begin(cr, CAIRO_TAG_DEST, dest.c_str());
      cairo_tag_end(cr, CAIRO_TAG_DEST);
    }));
    sizes.push_back(pdf.bytes.size());
    EXPECT_GT(sizes[i + 1], sizes[i]) << "page " << i + 1 << " was kept back";
  }
  ASSERT_TRUE(document.Finish());
  WriteFile("pages.pdf", pdf.bytes);
  ProgramRunOptions options;
  options.env = std::vector<std::string>{"PATH=/usr/bin:/bin"};
  const ProgramRun info = RunProgramIn(fs::current_path(), PDFINFO_BIN, {"-f", "1", "-l", "3", "pages.pdf"}, options);
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("Title:           Pages"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Creator:         Zanplot"), std::string::npos) << info.out;
  for (int i = 0; i < 3; ++i) {
    const std::regex size("Page +" + std::to_string(i + 1) + R"re( size: +(\d+) x (\d+) pts)re");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info.out, m, size)) << info.out;
    EXPECT_EQ(std::stoi(m[1]), pages[i].width);
    EXPECT_EQ(std::stoi(m[2]), pages[i].height);
  }
  EXPECT_NE(pages[0].width, pages[1].width);
  const ProgramRun dests = RunProgramIn(fs::current_path(), PDFINFO_BIN, {"-dests", "pages.pdf"}, options);
  ASSERT_EQ(dests.status, 0) << dests.err;
  for (int i = 1; i <= 3; ++i)
    EXPECT_TRUE(std::regex_search(dests.out, std::regex(std::to_string(i) + R"re(\s+\[.*\]\s+"page)re" +
                                                        std::to_string(i) + "\"")))
        << dests.out;
}

// A destination that fails after some pieces: the picture reports the
// failure (it is not fatal here: the caller names the file) and nothing
// more is handed to it, in every format and wherever the failure falls.
TEST_F(PictureOutput, FailedWriteStopsThePicture) {
  for (const PlotFormat format : {PlotFormat::kSvg, PlotFormat::kPng, PlotFormat::kPdf}) {
    const PictureLook look{format, PlotColourMode::kWhite, {1, 1, 1}, "t"};
    Collected whole;
    {
      CairoSink sink(layers_, look.colours, font_);
      Gather(sink);
      ASSERT_TRUE(WritePicture(sink, PageOf(sink, format), look, Collect(whole)));
    }
    ASSERT_GE(whole.pieces, 1);
    // The first piece, the second, one midway and the last.
    for (const int accepted : std::set<int>{0, 1, whole.pieces / 2, whole.pieces - 1}) {
      if (accepted >= whole.pieces) continue;
      SCOPED_TRACE("format " + std::to_string(static_cast<int>(format)) + " accepted " + std::to_string(accepted));
      int calls = 0;
      const CairoSink::PutPiece failing = [&calls, accepted](std::string_view) { return calls++ < accepted; };
      CairoSink sink(layers_, look.colours, font_);
      Gather(sink);
      EXPECT_FALSE(WritePicture(sink, PageOf(sink, format), look, failing));
      EXPECT_EQ(calls, accepted + 1);
    }
  }
}

// A document of marked pages whose destination fails on the second page:
// the document reports it and is given up without a fault.
TEST_F(PictureOutput, FailedWriteStopsTheDocument) {
  const PictureLook look{PlotFormat::kPdf, PlotColourMode::kWhite, {1, 1, 1}, "t"};
  size_t written = 0;
  bool open = true;
  int after_failure = 0;
  const CairoSink::PutPiece put = [&](std::string_view piece) {
    if (!open) ++after_failure;
    written += piece.size();
    return open;
  };
  PdfPictureDocument document(put, look);
  CairoSink first(layers_, look.colours, font_);
  Gather(first);
  ASSERT_TRUE(document.AddPage(first, PageOf(first, PlotFormat::kPdf), [](cairo_t* cr) {
    cairo_tag_begin(cr, CAIRO_TAG_DEST, "name='one' x=0 y=0");
    cairo_tag_end(cr, CAIRO_TAG_DEST);
  }));
  ASSERT_GT(written, 0u);
  open = false;
  CairoSink second(layers_, look.colours, font_);
  Gather(second);
  // The page marked as a design's pages are: its destination and a link
  // to the first page's.
  const auto mark = [](cairo_t* cr) {
    cairo_tag_begin(cr, CAIRO_TAG_DEST, "name='two' x=0 y=0");
    cairo_tag_end(cr, CAIRO_TAG_DEST);
    cairo_tag_begin(cr, CAIRO_TAG_LINK, "dest='one' rect=[1 1 10 10]");
    cairo_tag_end(cr, CAIRO_TAG_LINK);
  };
  EXPECT_FALSE(document.AddPage(second, PageOf(second, PlotFormat::kPdf), mark) && document.Finish());
  EXPECT_EQ(after_failure, 1);  // the write that failed, and none after it
}

}  // namespace

// Fontconfig keeps the patterns of the fonts it found until the process
// ends; those are not this program's leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
