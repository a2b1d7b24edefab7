// Where the picture of a drawing goes on its page: cropped to what the
// drawing puts on the page with a margin, or fitted onto a paper size in
// whichever of landscape and portrait shows it larger.
#pragma once

#include <optional>
#include <string>

enum class PlotFormat { kSvg, kPdf, kPng };
enum class PlotPaper { kNone, kA4, kA3, kLetter };

// The format a name stands for ("svg", "pdf", "png", any case).
std::optional<PlotFormat> PlotFormatNamed(const std::string& name);
// The format an output file's extension stands for; nullopt when the name
// has an extension that is none of them, kSvg when it has none.
std::optional<PlotFormat> PlotFormatOfFile(const std::string& file);
// "A4", "A3", "LETTER" (any case).
std::optional<PlotPaper> PlotPaperNamed(const std::string& name);

// What the drawing puts on the page, in device units (a drawing unit is a
// quarter of one); empty when nothing is drawn.
struct PlotExtent {
  bool empty = true;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The page and how device units map onto it: page = device * scale + offset.
// Pages of PNG pictures are in pixels, those of SVG and PDF in points.
struct PlotPage {
  int width = 0, height = 0;
  double scale = 1;
  double offset_x = 0, offset_y = 0;
  bool landscape = false;  // a paper page turned
  bool reduced = false;    // the picture was made smaller than asked to fit the format's limits
};

// Device units of room around a cropped picture.
constexpr double kPlotCropMargin = 16;
// Side of the blank page of a drawing that draws nothing, device units.
constexpr double kPlotEmptySide = 64;
// The largest side of a PNG picture, pixels, and of an SVG or PDF page, points.
constexpr int kPlotMaxPngSide = 8192;
// The most pixels of a PNG picture (4096 by 4096): its image takes 4 bytes
// a pixel in memory, so a picture stays within 64 MB whatever the extent of
// the drawing.
constexpr double kPlotMaxPngPixels = 4096.0 * 4096.0;
constexpr int kPlotMaxPageSide = 14400;
// Margin of a paper page, points (half an inch).
constexpr double kPlotPaperMargin = 36;
// The default scale: PNG pixels per 16 drawing units (4 drawing units a pixel).
constexpr double kPlotDefaultScale = 4;
// Points per pixel of an SVG or PDF picture at the default scale (a CSS pixel).
constexpr double kPlotPointsPerPixel = 0.75;

// Lays the extent out.  `pixels_per_16` is the PNG scale (-s); SVG and PDF
// take the same scale in CSS pixels.  A paper page for PNG is the paper at
// 96 dots per inch times pixels_per_16 / 4.
PlotPage PlotLayout(const PlotExtent& extent, PlotFormat format, PlotPaper paper, double pixels_per_16);
