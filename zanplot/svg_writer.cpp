// The SVG picture, written directly from the gathered drawing: the paths in
// device units (a point is the middle of its unit square, so most
// coordinates are a whole number and a half), the texts as <text>
// elements in UTF-8.  Written here rather than through Cairo, whose SVG has
// every glyph as an outline (nothing to search or select) and every
// colour's lines as one path however long, which XML parsers refuse past
// ten million characters.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include "zanplot/cairo_sink.h"

using PathStep = CairoSink::PathStep;

namespace {

// A path element is closed and another begun past this many characters of
// its data, well below what an XML parser takes in one attribute.
constexpr size_t kMaxPathData = 16384;
// Rows of a character cell above the baseline: the capitals' height.
constexpr int kCapitalRows = 7;

void AppendInt(std::string& out, int64_t v) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, result.ptr);
}

// A device coordinate's middle: v + 0.5.
void AppendMid(std::string& out, int v) {
  if (v < 0) {
    // -3 + 0.5 = -2.5
    if (v == -1) {
      out += "-0.5";
      return;
    }
    AppendInt(out, v + 1);
    out += ".5";
    return;
  }
  AppendInt(out, v);
  out += ".5";
}

// A number with at most `decimals` decimals (by default two: a hundredth
// of a device unit), without trailing zeros.
void AppendReal(std::string& out, double v, int decimals = 2) {
  // As printf's "%.*f" writes it (the same digits, correctly rounded),
  // many times faster.
  char buffer[48];
  const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
  int n = written.ec == std::errc() ? static_cast<int>(written.ptr - buffer)
                                    : std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  while (n > 0 && buffer[n - 1] == '0') --n;
  if (n > 0 && buffer[n - 1] == '.') --n;
  if (n == 2 && buffer[0] == '-' && buffer[1] == '0') {
    out += '0';
    return;
  }
  out.append(buffer, static_cast<size_t>(n));
}

void AppendColour(std::string& out, const PlotRgb& rgb) {
  char buffer[8];
  auto byte = [](double c) { return static_cast<int>(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", byte(rgb.red), byte(rgb.green), byte(rgb.blue));
  out += buffer;
}

// The characters of a text as XML character data: the markup characters as
// references, code points XML does not allow (U+FFFE, U+FFFF) as U+FFFD.
void AppendXmlText(std::string& out, const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
        if (c == '\xEF' && i + 2 < length && text[i + 1] == '\xBF' && (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
          out += "\xEF\xBF\xBD";
          i += 2;
          break;
        }
        out += c;
    }
  }
}

// The document's text, handed on in pieces of about kPiece bytes between
// elements, so that a large picture is never whole in memory.
class SvgOut {
 public:
  explicit SvgOut(const CairoSink::PutPiece& put) : put_(put) { text.reserve(kPiece + kMaxPathData * 2); }
  // Hands on what is gathered once it is a piece's worth.
  void ElementEnd() {
    if (text.size() >= kPiece) Flush();
  }
  bool Flush() {
    if (ok_ && !text.empty()) ok_ = put_(text);
    text.clear();
    return ok_;
  }
  std::string text;

 private:
  static constexpr size_t kPiece = 1 << 20;
  const CairoSink::PutPiece& put_;
  bool ok_ = true;
};

// Writes paths of steps, each a <path> element of at most about
// kMaxPathData characters of data, split only between subpaths.
class PathWriter {
 public:
  explicit PathWriter(SvgOut& svg) : svg_(svg), out_(svg.text) {}
  ~PathWriter() { End(); }
  PathWriter(const PathWriter&) = delete;
  PathWriter& operator=(const PathWriter&) = delete;

  void Add(const CairoSink::StepList& steps) {
    for (const PathStep& step : steps) {
      if (step.kind == PathStep::kMove || step.kind == PathStep::kArc || step.kind == PathStep::kBox) SubpathStart();
      switch (step.kind) {
        case PathStep::kMove:
          Command('M');
          Point(step.x, step.y);
          at_ = {step.x, step.y}, start_ = at_, known_ = true;
          break;
        case PathStep::kLine:
          // Along a row or a column: the short relative form.
          if (known_ && step.y == at_.second) {
            Command('h');
            AppendInt(out_, static_cast<int64_t>(step.x) - at_.first);
          } else if (known_ && step.x == at_.first) {
            Command('v');
            AppendInt(out_, static_cast<int64_t>(step.y) - at_.second);
          } else {
            Command('L');
            Point(step.x, step.y);
          }
          at_ = {step.x, step.y}, known_ = true;
          break;
        case PathStep::kClose:
          Command('Z');
          at_ = start_;
          break;
        case PathStep::kArc:
          ArcSteps(step);
          known_ = false;
          break;
        case PathStep::kBox:
          // Corners of squares, not their middles.
          Command('M');
          AppendInt(out_, step.x);
          out_ += ' ';
          AppendInt(out_, step.y);
          Command('h');
          AppendInt(out_, step.a);
          Command('v');
          AppendInt(out_, step.b);
          Command('h');
          AppendInt(out_, -static_cast<int64_t>(step.a));
          Command('Z');
          known_ = false;
          break;
      }
    }
  }

  void End() {
    if (!open_) return;
    out_ += "\"/>\n";
    open_ = false;
    svg_.ElementEnd();
  }

 private:
  void SubpathStart() {
    if (open_ && out_.size() - data_start_ > kMaxPathData) End();
    if (open_) return;
    out_ += "<path d=\"";
    data_start_ = out_.size();
    open_ = true;
  }
  void Command(char c) {
    if (out_.size() > data_start_) out_ += ' ';
    out_ += c;
  }
  void Point(int x, int y) {
    AppendMid(out_, x);
    out_ += ' ';
    AppendMid(out_, y);
  }
  void RealPoint(double x, double y) {
    AppendReal(out_, x);
    out_ += ' ';
    AppendReal(out_, y);
  }
  // An arc as Cairo draws it: from the start angle on with the angle
  // growing (clockwise on the page) to the end; once round at most.
  void ArcSteps(const PathStep& step) {
    const double cx = step.x + 0.5, cy = step.y + 0.5, r = step.a;
    double from = step.b * M_PI / 180, to = step.c * M_PI / 180;
    while (to < from) to += 2 * M_PI;
    const bool whole = to - from >= 2 * M_PI - 1e-9;
    Command('M');
    RealPoint(cx + r * std::cos(from), cy + r * std::sin(from));
    if (r <= 0) return;
    // A whole circle in two halves: one arc command cannot end where it starts.
    const double ends[2] = {whole ? from + M_PI : to, whole ? from + 2 * M_PI : to};
    for (int i = 0; i < (whole ? 2 : 1); ++i) {
      const double start = i == 0 ? from : ends[0];
      Command('A');
      AppendReal(out_, r);
      out_ += ' ';
      AppendReal(out_, r);
      out_ += (ends[i] - start > M_PI) ? " 0 1 1 " : " 0 0 1 ";
      RealPoint(cx + r * std::cos(ends[i]), cy + r * std::sin(ends[i]));
    }
  }

  SvgOut& svg_;
  std::string& out_;
  // The current point, device units, when it is a point of the steps.
  std::pair<int, int> at_, start_;
  bool known_ = false;
  bool open_ = false;
  size_t data_start_ = 0;
};

}  // namespace

bool CairoSink::Svg(const PlotPage& page, const PlotRgb& back, const PutPiece& put) const {
  SvgOut svg(put);
  std::string& out = svg.text;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" xml:space=\"preserve\" width=\"";
  AppendInt(out, page.width);
  out += "pt\" height=\"";
  AppendInt(out, page.height);
  out += "pt\" viewBox=\"0 0 ";
  AppendInt(out, page.width);
  out += ' ';
  AppendInt(out, page.height);
  out += "\">\n<rect width=\"100%\" height=\"100%\" fill=\"";
  AppendColour(out, back);
  // Device units onto the page's points.
  out += "\"/>\n<g transform=\"matrix(";
  AppendReal(out, page.scale, 6);
  out += " 0 0 ";
  AppendReal(out, page.scale, 6);
  out += ' ';
  AppendReal(out, page.offset_x);
  out += ' ';
  AppendReal(out, page.offset_y);
  out += ")\" stroke-width=\"1\" stroke-linecap=\"square\" stroke-linejoin=\"miter\" fill-rule=\"nonzero\">\n";

  // Lines first, areas over them, then each colour's bars and texts, as
  // the other formats paint them.
  auto group = [&out](const PlotRgb& rgb, bool fill) {
    out += fill ? "<g fill=\"" : "<g fill=\"none\" stroke=\"";
    AppendColour(out, rgb);
    out += "\">\n";
  };
  for (const Ink& ink : inks_) {
    if (ink.outlines.empty()) continue;
    group(ink.rgb, false);
    PathWriter(svg).Add(ink.outlines);
    out += "</g>\n";
  }
  for (const Ink& ink : inks_) {
    if (ink.areas.empty()) continue;
    group(ink.rgb, true);
    PathWriter(svg).Add(ink.areas);
    out += "</g>\n";
  }
  for (const Ink& ink : inks_) {
    if (ink.overbars.empty() && ink.texts.empty()) continue;
    if (!ink.overbars.empty()) {
      group(ink.rgb, false);
      PathWriter(svg).Add(ink.overbars);
      out += "</g>\n";
    }
    bool any = false;
    for (const TextRun& run : ink.texts) any = any || !run.pieces.empty();
    if (!any) continue;
    group(ink.rgb, true);
    for (const TextRun& run : ink.texts) {
      if (run.pieces.empty()) continue;
      // The font size that makes the capitals kCapitalRows units high, and
      // the glyphs stretched across so that each advances by a cell as the
      // other formats draw them (the font's own advance is narrower); the
      // texts' length as well, for viewers whose monospace font is not
      // this one.
      const cairo_matrix_t matrix = font_.Matrix(run.size, false);
      const double font_size = matrix.yy, stretch = matrix.xx / matrix.yy;
      const int64_t cell = static_cast<int64_t>(kFontCell) * run.size;
      out += "<g font-family=\"monospace\" font-size=\"";
      AppendReal(out, font_size);
      // Horizontal texts are stretched by their group, each placed by its
      // x (in stretched units, within a hundredth of a unit) and y: the
      // shortest form of a text element, as most texts are horizontal.
      // Stretch precise enough for the longest text that shows (2048 cells).
      if (!run.vertical) {
        out += "\" transform=\"scale(";
        AppendReal(out, stretch, 6);
        out += " 1)";
      }
      out += "\">\n";
      size_t byte = 0;
      for (const TextRun::Piece& piece : run.pieces) {
        // From the first glyph's origin, read upwards when vertical.
        if (run.vertical) {
          out += "<text transform=\"translate(";
          AppendReal(out, piece.x);
          out += ' ';
          AppendReal(out, piece.y);
          out += ") rotate(-90) scale(";
          AppendReal(out, stretch, 6);
          out += " 1)\" textLength=\"";
        } else {
          out += "<text x=\"";
          AppendReal(out, piece.x / stretch);
          out += "\" y=\"";
          AppendReal(out, piece.y);
          out += "\" textLength=\"";
        }
        AppendReal(out, static_cast<double>(piece.glyphs) * cell / stretch);
        out += "\">";
        AppendXmlText(out, run.utf8.data() + byte, piece.bytes);
        byte += piece.bytes;
        out += "</text>\n";
        svg.ElementEnd();
      }
      out += "</g>\n";
    }
    out += "</g>\n";
  }
  out += "</g>\n</svg>\n";
  return svg.Flush();
}
