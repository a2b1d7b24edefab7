/*
 * Parses format and paper names and works out where a drawing's device-unit extent lands on its
 * page. PlotLayout takes one of two paths. With no paper, it crops the extent to whole units plus
 * a margin and scales it, lowering the scale to meet the format's side limit and PNG's pixel
 * limit. With a paper, it picks the orientation that shows the extent larger, centres it within
 * the margins, then shrinks the whole page if it passes those limits. Either path sets reduced
 * whenever the scale was lowered.
 */
#include "zanplot/layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

std::string Lower(const std::string& text) {
  std::string lower = text;
  // Goes through unsigned char so that bytes above 127 never reach tolower as negative values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

struct PaperSize {
  double width, height;  // portrait, points
};

// PlotLayout calls this only for a real paper, because kNone returns earlier, so the default case
// serves kA4.
PaperSize PaperPoints(PlotPaper paper) {
  switch (paper) {
    case PlotPaper::kA3:
      return {841.89, 1190.55};
    case PlotPaper::kLetter:
      return {612, 792};
    default:
      return {595.28, 841.89};
  }
}

// The largest page side the format takes, in its own units.
double MaxSide(PlotFormat format) { return format == PlotFormat::kPng ? kPlotMaxPngSide : kPlotMaxPageSide; }

}  // namespace

std::optional<PlotFormat> PlotFormatNamed(const std::string& name) {
  const std::string lower = Lower(name);
  if (lower == "svg") return PlotFormat::kSvg;
  if (lower == "pdf") return PlotFormat::kPdf;
  if (lower == "png") return PlotFormat::kPng;
  return std::nullopt;
}

std::optional<PlotFormat> PlotFormatOfFile(const std::string& file) {
  const size_t slash = file.find_last_of('/');
  const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  const size_t dot = base.find_last_of('.');
  // No dot, or a dot that starts the name (".svg"), means no extension and gives kSvg. "out.PDF"
  // gives kPdf, and "out.txt" gives nullopt.
  if (dot == std::string::npos || dot == 0) return PlotFormat::kSvg;
  return PlotFormatNamed(base.substr(dot + 1));
}

std::optional<PlotPaper> PlotPaperNamed(const std::string& name) {
  const std::string lower = Lower(name);
  if (lower == "a4") return PlotPaper::kA4;
  if (lower == "a3") return PlotPaper::kA3;
  if (lower == "letter") return PlotPaper::kLetter;
  return std::nullopt;
}

PlotPage PlotLayout(const PlotExtent& given, PlotFormat format, PlotPaper paper, double pixels_per_16) {
  PlotExtent extent = given;
  // A drawing that draws nothing still gets a fixed kPlotEmptySide square page.
  if (extent.empty) extent = {false, 0, 0, kPlotEmptySide, kPlotEmptySide};
  // At least one unit each way, so the paper fit below never divides by zero.
  const double width = std::max(extent.x2 - extent.x1, 1.0), height = std::max(extent.y2 - extent.y1, 1.0);
  // Pixels per device unit (4 drawing units).
  const double pixels_per_unit = pixels_per_16 / 4;
  PlotPage page;
  if (paper == PlotPaper::kNone) {
    // SVG and PDF pages are in points: at the default scale of 4, one device unit is 1 pixel, or
    // 0.75 points.
    double scale = format == PlotFormat::kPng ? pixels_per_unit : pixels_per_unit * kPlotPointsPerPixel;
    // Whole device units in and out, so that a scale of whole pixels keeps
    // every one-unit line on one row or column of pixels.
    const double x1 = std::floor(extent.x1) - kPlotCropMargin, y1 = std::floor(extent.y1) - kPlotCropMargin;
    const double x2 = std::ceil(extent.x2) + kPlotCropMargin, y2 = std::ceil(extent.y2) + kPlotCropMargin;
    const double longest = std::max(x2 - x1, y2 - y1);
    if (longest * scale > MaxSide(format)) {
      // For example, a PNG extent 20032 units long at 1 pixel a unit passes 8192, so the scale
      // becomes 8192 / 20032.
      scale = MaxSide(format) / longest;
      page.reduced = true;
    }
    const double area = (x2 - x1) * (y2 - y1);
    if (format == PlotFormat::kPng && area * scale * scale > kPlotMaxPngPixels) {
      scale = std::sqrt(kPlotMaxPngPixels / area);
      page.reduced = true;
    }
    // Rounding the sides up may pass the bounds by a row or a column.
    for (;;) {
      page.width = std::max(1, static_cast<int>(std::ceil((x2 - x1) * scale)));
      page.height = std::max(1, static_cast<int>(std::ceil((y2 - y1) * scale)));
      const bool sides = std::max(page.width, page.height) <= MaxSide(format);
      if (sides && (format != PlotFormat::kPng || static_cast<double>(page.width) * page.height <= kPlotMaxPngPixels))
        break;
      // Each pass lowers the scale by 0.1%, so the rounded-up sides keep falling until both limits
      // hold.
      scale *= 0.999;
    }
    page.scale = scale;
    // Puts the cropped corner (x1, y1) at the page's origin.
    page.offset_x = -x1 * scale;
    page.offset_y = -y1 * scale;
    return page;
  }
  const PaperSize size = PaperPoints(paper);
  const double room = 2 * kPlotPaperMargin;
  // The fit scale for each orientation. For a 1000 by 500 extent on A4, portrait gives about 0.523
  // and landscape about 0.770, so the page turns.
  const double portrait = std::min((size.width - room) / width, (size.height - room) / height);
  const double landscape = std::min((size.height - room) / width, (size.width - room) / height);
  page.landscape = landscape > portrait;
  const double page_w = page.landscape ? size.height : size.width;
  const double page_h = page.landscape ? size.width : size.height;
  // Paper for PNG at 96 dots per inch times the scale's factor.
  const double unit = format == PlotFormat::kPng ? pixels_per_unit / kPlotPointsPerPixel : 1;
  page.scale = std::max(portrait, landscape) * unit;
  page.width = std::max(1, static_cast<int>(std::lround(page_w * unit)));
  page.height = std::max(1, static_cast<int>(std::lround(page_h * unit)));
  double shrink = 1;
  if (std::max(page.width, page.height) > MaxSide(format))
    shrink = MaxSide(format) / std::max(page.width, page.height);
  const double area = static_cast<double>(page.width) * page.height;
  if (format == PlotFormat::kPng && area * shrink * shrink > kPlotMaxPngPixels)
    shrink = std::sqrt(kPlotMaxPngPixels / area);
  if (shrink < 1) {
    page.scale *= shrink;
    // Truncates rather than rounds, so the shrunk sides never pass the limits.
    page.width = std::max(1, static_cast<int>(page.width * shrink));
    page.height = std::max(1, static_cast<int>(page.height * shrink));
    page.reduced = true;
  }
  // Centres the scaled extent on the page, each way.
  page.offset_x = (page.width - width * page.scale) / 2 - extent.x1 * page.scale;
  page.offset_y = (page.height - height * page.scale) / 2 - extent.y1 * page.scale;
  return page;
}
