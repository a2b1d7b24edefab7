#include "zanplot/cairo_sink.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <tuple>

#include "platform/ega_palette.h"
#include "zanplot/arc_glyphs.h"
#include "zanplot/area_glyphs.h"

using PathStep = CairoSink::PathStep;

namespace {

// Colour numbers on white: light colours (light grey, light green, light
// cyan, light magenta, yellow, white) give way to dark ones.
constexpr int kOnWhite[16] = {0, 1, 2, 3, 4, 5, 6, 8, 8, 9, 2, 3, 12, 5, 6, 0};
// The automatic box's body and pins, as the screen draws them.
constexpr int kAutoBoxColour = 9;
// Rows of a character cell above the baseline: the capitals' height.
constexpr int kCapitalRows = 7;
// The font is measured at this size, where hinting and rounding do not count.
constexpr double kMeasureSize = 1000;

// Texts are drawn as far as the drawing's coordinate range reaches
// (-32768..32767 drawing units, a quarter of that in device units): the
// characters of a long text beyond it, which no view of the editor shows,
// are left out, so that one text costs no more than the part of it that
// can show.
constexpr int64_t kReachLow = -8192, kReachHigh = 8192;

// A device coordinate as the middle of its unit square.
double Mid(int v) { return v + 0.5; }

int WrapColour(int colour) {
  if (colour >= 0 && colour < 16) return colour;
  // As the screen's colour setting wraps colours beyond the device's sixteen.
  return ((colour % 15) + 15) % 15 + 1;
}

// Bytes of the UTF-8 sequence at `s` (at most `left` bytes), or 0 when
// none starts there.
size_t Utf8Sequence(const unsigned char* s, size_t left, unsigned* code) {
  const unsigned char c = s[0];
  size_t n = 0;
  unsigned value = 0, min = 0;
  if (c >= 0xC2 && c <= 0xDF) n = 2, value = c & 0x1F, min = 0x80;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, value = c & 0x0F, min = 0x800;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, value = c & 0x07, min = 0x10000;
  else return 0;
  if (n > left) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (s[i] & 0x3F);
  }
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code = value;
  return n;
}

void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

PlotRgb PlotColourNumber(int colour) {
  const PaletteEntry& e = kEgaColours[WrapColour(colour)];
  return {DacTo8Bit(e.red) / 255.0, DacTo8Bit(e.green) / 255.0, DacTo8Bit(e.blue) / 255.0};
}

PlotRgb PlotBackground(PlotColourMode mode, int editor_back) {
  if (mode != PlotColourMode::kLayers) return {1, 1, 1};
  const int logical = ((editor_back % kLogicalColourCount) + kLogicalColourCount) % kLogicalColourCount;
  // The drawing windows' background is shade 1 of the logical colour.
  return PlotColourNumber(kSixteenColourShades[logical][1]);
}

int PlotColourOnWhite(int colour) { return kOnWhite[WrapColour(colour)]; }

PlotFont::PlotFont() = default;

PlotFont::~PlotFont() {
  if (lookup_) cairo_scaled_font_destroy(lookup_);
  if (options_) cairo_font_options_destroy(options_);
  if (face_) cairo_font_face_destroy(face_);
}

bool PlotFont::Load() {
  face_ = cairo_toy_font_face_create("monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  options_ = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options_, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options_, CAIRO_HINT_STYLE_NONE);
  cairo_matrix_t size, identity;
  cairo_matrix_init_scale(&size, kMeasureSize, kMeasureSize);
  cairo_matrix_init_identity(&identity);
  lookup_ = cairo_scaled_font_create(face_, &size, &identity, options_);
  status_ = cairo_scaled_font_status(lookup_);
  if (status_ == CAIRO_STATUS_SUCCESS) status_ = cairo_font_options_status(options_);
  if (status_ != CAIRO_STATUS_SUCCESS) return false;
  cairo_text_extents_t wide, capital;
  cairo_scaled_font_text_extents(lookup_, "M", &wide);
  cairo_scaled_font_text_extents(lookup_, "H", &capital);
  status_ = cairo_scaled_font_status(lookup_);
  if (status_ != CAIRO_STATUS_SUCCESS || wide.x_advance <= 0 || capital.height <= 0) return false;
  em_x_ = kMeasureSize / wide.x_advance;
  em_y_ = kMeasureSize / capital.height;
  return true;
}

cairo_matrix_t PlotFont::Matrix(int size, bool vertical) const {
  cairo_matrix_t matrix;
  // Turned a quarter to the left: read upwards, the glyphs' tops to the left.
  cairo_matrix_init_rotate(&matrix, vertical ? -M_PI / 2 : 0);
  cairo_matrix_scale(&matrix, em_x_ * CairoSink::kFontCell * size, em_y_ * kCapitalRows * size);
  return matrix;
}

unsigned long PlotFont::Glyph(unsigned code) {
  if (code < ascii_.size() && ascii_[code] != 0) return static_cast<unsigned long>(ascii_[code] - 1);
  if (code >= ascii_.size()) {
    const auto found = other_.find(code);
    if (found != other_.end()) return found->second;
  }
  std::string utf8;
  AppendUtf8(utf8, code);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  unsigned long glyph = 0;
  if (cairo_scaled_font_text_to_glyphs(lookup_, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs, &count,
                                       nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
      count == 1)
    glyph = glyphs[0].index;
  cairo_glyph_free(glyphs);
  if (code < ascii_.size()) {
    ascii_[code] = static_cast<long>(glyph) + 1;
  } else {
    other_[code] = glyph;
  }
  return glyph;
}

namespace {

// Calls `shown(code)` for each character of a text as it is drawn.
template <typename Shown>
void ForEachCharacter(const char* text, Shown shown) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  const size_t length = std::strlen(text);
  for (size_t i = 0; i < length;) {
    unsigned code = s[i];
    size_t n = 1;
    if (code >= 0x80) {
      // A byte that starts no UTF-8 sequence is a Latin-1 character.
      if (const size_t bytes = Utf8Sequence(s + i, length - i, &code)) n = bytes;
    }
    // Controls (C0, DEL, C1) are no characters to show.
    shown(code < 0x20 || (code >= 0x7F && code < 0xA0) ? 0x20u : code);
    i += n;
  }
}

}  // namespace

std::string PlotTextUtf8(const char* text) {
  std::string out;
  ForEachCharacter(text, [&out](unsigned code) { AppendUtf8(out, code); });
  return out;
}

size_t PlotTextCells(const char* text) {
  size_t cells = 0;
  ForEachCharacter(text, [&cells](unsigned) { ++cells; });
  return cells;
}

CairoSink::CairoSink(const LayerTableStruct& layers, PlotColourMode mode, PlotFont& font)
    : layers_(layers), mode_(mode), font_(font) {}

CairoSink::~CairoSink() = default;

CairoSink::Ink& CairoSink::Current() {
  int& index = ink_of_[static_cast<size_t>(colour_)];
  if (index == 0) {
    inks_.emplace_back();
    inks_.back().rgb = colour_ >= 16                     ? overrides_[static_cast<size_t>(colour_ - 16)]
                       : mode_ == PlotColourMode::kMono ? PlotRgb{}
                                                        : PlotColourNumber(colour_);
    index = static_cast<int>(inks_.size());
  }
  return inks_[index - 1];
}

CairoSink::TextRun& CairoSink::Run(int size, bool vertical) {
  std::vector<TextRun>& runs = Current().texts;
  for (TextRun& run : runs)
    if (run.size == size && run.vertical == vertical) return run;
  runs.emplace_back();
  runs.back().size = size;
  runs.back().vertical = vertical;
  return runs.back();
}

void CairoSink::UseLayer(int layer, bool /*shown*/) {
  int colour = 0;
  if (mode_ != PlotColourMode::kMono) {
    colour = WrapColour(layer == kAutoBoxColourLayer ? kAutoBoxColour : LayerDrawColour(layers_, layer));
    if (mode_ == PlotColourMode::kWhite) colour = PlotColourOnWhite(colour);
  }
  if (override_ >= 0) colour = 16 + override_;
  if (colour != colour_) at_current_ = false;
  colour_ = colour;
}

void CairoSink::SetOverride(const PlotRgb& rgb) {
  size_t i = 0;
  while (i < overrides_.size() && !(overrides_[i].red == rgb.red && overrides_[i].green == rgb.green &&
                                    overrides_[i].blue == rgb.blue))
    ++i;
  if (i == overrides_.size()) {
    overrides_.push_back(rgb);
    ink_of_.push_back(0);
  }
  override_ = static_cast<int>(i);
  at_current_ = false;
  colour_ = 16 + override_;
}

void CairoSink::ClearOverride() {
  override_ = -1;
  at_current_ = false;
}

void CairoSink::MoveTo(int x, int y) {
  x_ = ToDeviceX(x);
  y_ = ToDeviceY(y);
  at_current_ = false;
}

void CairoSink::LineTo(int x, int y) {
  CairoSink::StepList& outlines = Current().outlines;
  if (!at_current_) outlines.push_back({PathStep::kMove, x_, y_});
  x_ = ToDeviceX(x);
  y_ = ToDeviceY(y);
  outlines.push_back({PathStep::kLine, x_, y_});
  at_current_ = true;
}

void CairoSink::Polygon(int n, const DrawPoint* points, bool fill) {
  if (n < 1) return;
  Ink& ink = Current();
  at_current_ = false;
  for (int i = 0; i < n; ++i)
    ink.outlines.push_back({i == 0 ? PathStep::kMove : PathStep::kLine, ToDeviceX(points[i].x), ToDeviceY(points[i].y)});
  if (!fill) return;
  // Filled as the screen fills: the area and its outline.
  ink.outlines.push_back({PathStep::kClose});
  // All areas of a colour are filled as one path by the nonzero rule, so
  // each goes round the same way: overlapping areas add up, never cancel.
  int64_t twice_area = 0;
  for (int i = 0; i < n; ++i) {
    const DrawPoint& p = points[i];
    const DrawPoint& q = points[(i + 1) % n];
    twice_area += static_cast<int64_t>(ToDeviceX(p.x)) * ToDeviceY(q.y) - static_cast<int64_t>(ToDeviceX(q.x)) * ToDeviceY(p.y);
  }
  for (int i = 0; i < n; ++i) {
    const DrawPoint& p = points[twice_area < 0 ? n - 1 - i : i];
    ink.areas.push_back({i == 0 ? PathStep::kMove : PathStep::kLine, ToDeviceX(p.x), ToDeviceY(p.y)});
  }
  ink.areas.push_back({PathStep::kClose});
}

void CairoSink::Box(int x1, int y1, int x2, int y2) {
  int left = ToDeviceX(x1), top = ToDeviceY(y1), right = ToDeviceX(x2), bottom = ToDeviceY(y2);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  Current().areas.push_back({PathStep::kBox, left, top, right - left + 1, bottom - top + 1});
}

void CairoSink::Circle(int x, int y, int radius) {
  Current().outlines.push_back({PathStep::kArc, ToDeviceX(x), ToDeviceY(y), std::abs(ToDeviceX(radius)), 0, 360});
  at_current_ = false;
}

void CairoSink::Arc(int x, int y, int start, int end, int radius) {
  // Angles turn from +x towards +y in drawing and in Cairo coordinates alike.
  Current().outlines.push_back({PathStep::kArc, ToDeviceX(x), ToDeviceY(y), std::abs(ToDeviceX(radius)), start, end});
  at_current_ = false;
}

void CairoSink::SetTextStyle(int direction, int size, int hjustify, int vjustify) {
  direction_ = direction;
  size_ = size < 1 ? 1 : size;
  hjust_ = hjustify;
  vjust_ = vjustify;
}

int CairoSink::TextWidth(const char* text) {
  // A width beyond any coordinate is held at a bound that sums with a
  // coordinate without overflow.
  const int64_t width = static_cast<int64_t>(PlotTextCells(text)) * kFontCell * size_;
  return static_cast<int>(std::min<int64_t>(width, std::numeric_limits<int>::max() / 4));
}

int CairoSink::TextHeight(const char* /*text*/) { return kFontCell * size_; }

int CairoSink::PinTextGap(int drawing_units) {
  constexpr int kUnitsPerDevice = 4;
  const int device = drawing_units >= 10 ? TextHeight("M") + 2 : drawing_units;
  return device * kUnitsPerDevice;
}

void CairoSink::Text(const char* text) {
  if (*text == '\0') return;
  const bool vertical = direction_ == kTextVertical;
  const std::string shown = PlotTextUtf8(text);
  const int64_t along = static_cast<int64_t>(PlotTextCells(text)) * kFontCell * size_, across = kFontCell * size_;
  // The cell box as the screen places it: justified in x and y whatever
  // the direction, the box turned for vertical text.
  const int64_t w = vertical ? across : along, h = vertical ? along : across;
  int64_t left = x_, top = y_;
  if (hjust_ == kJustHCenter) left = x_ - w / 2;
  if (hjust_ == kJustRight) left = x_ - w + 1;
  if (vjust_ == kJustVCenter) top = y_ - h / 2;
  if (vjust_ == kJustBottom) top = y_ - h + 1;
  TextRun& run = Run(size_, vertical);
  const int64_t cell = kFontCell * size_;
  const int64_t baseline = static_cast<int64_t>(kCapitalRows) * size_;
  // Glyph origins on the baseline, cell after cell: rightwards, or upwards
  // from the bottom for vertical text.
  const int64_t x0 = left, y0 = vertical ? top + h : top;
  const auto* s = reinterpret_cast<const unsigned char*>(shown.data());
  TextRun::Piece piece;
  const size_t first_glyph = run.glyphs.size(), first_byte = run.utf8.size();
  int64_t cells = 0;
  for (size_t i = 0; i < shown.size(); ++cells) {
    unsigned code = s[i];
    size_t bytes = code < 0x80 ? 1 : Utf8Sequence(s + i, shown.size() - i, &code);
    if (bytes == 0) bytes = 1, code = 0xFFFD;  // not reached: PlotTextUtf8 writes only whole sequences
    // The cell's start along the text's direction: only the cells within
    // the coordinate range are drawn (see kReachLow).
    const int64_t start = vertical ? y0 - (cells + 1) * cell : x0 + cells * cell;
    if (start + cell > kReachLow && start < kReachHigh) {
      if (run.glyphs.size() == first_glyph) {
        // Held within 32 bits: beyond any size a drawing can give a text.
        const auto held = [](int64_t v) {
          return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
        };
        piece.x = held((vertical ? x0 : start) + (vertical ? baseline : 0));
        piece.y = held((vertical ? start + cell : y0) + (vertical ? 0 : baseline));
      }
      run.glyphs.push_back(static_cast<uint16_t>(font_.Glyph(code)));
      run.utf8.append(shown, i, bytes);
    }
    i += bytes;
  }
  if (run.glyphs.size() > first_glyph) {
    piece.glyphs = static_cast<uint16_t>(run.glyphs.size() - first_glyph);
    piece.bytes = static_cast<uint16_t>(run.utf8.size() - first_byte);
    run.pieces.push_back(piece);
  }
}

CairoSink::TextRun::Batch CairoSink::TextRun::Next(const Batch& batch, size_t most) const {
  Batch next{batch.end, batch.end, batch.glyph + batch.glyphs, 0, batch.byte + batch.bytes, 0};
  while (next.end < pieces.size() && (next.glyphs == 0 || next.glyphs + pieces[next.end].glyphs <= most)) {
    next.glyphs += pieces[next.end].glyphs;
    next.bytes += pieces[next.end].bytes;
    ++next.end;
  }
  return next;
}

void CairoSink::TextRun::Place(const Batch& batch, int64_t cell, std::vector<cairo_glyph_t>* placed) const {
  placed->clear();
  size_t glyph = batch.glyph;
  for (size_t p = batch.first; p < batch.end; ++p) {
    const Piece& piece = pieces[p];
    for (uint32_t k = 0; k < piece.glyphs; ++k) {
      const double step = static_cast<double>(k * cell);
      const double x = piece.x, y = piece.y;
      placed->push_back({glyphs[glyph++], vertical ? x : x + step, vertical ? y - step : y});
    }
  }
}

CairoSink::PathStep::PathStep(Kind step, int x_at, int y_at, int a_value, int b_value, int c_value)
    : kind(step) {
  const auto held = [](int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32767, 32767)); };
  x = held(x_at);
  y = held(y_at);
  a = held(a_value);
  if (step == kArc) {
    // As drawn: from the start on, the end taken round past it.
    const int64_t start = ((static_cast<int64_t>(b_value) % 360) + 360) % 360;
    int64_t sweep = static_cast<int64_t>(c_value) - b_value;
    sweep = sweep >= 0 ? std::min<int64_t>(sweep, 720) : ((sweep % 360) + 360) % 360;
    b = static_cast<int16_t>(start);
    c = static_cast<int16_t>(start + sweep);
    return;
  }
  b = held(b_value);
  c = held(c_value);
}

void CairoSink::DeviceLine(int x1, int y1, int x2, int y2) {
  CairoSink::StepList& outlines = Current().outlines;
  outlines.push_back({PathStep::kMove, x1, y1});
  outlines.push_back({PathStep::kLine, x2, y2});
  at_current_ = false;
}

void CairoSink::DrawOverbar(int x, int y, int dx, int dy, const char* /*text*/) {
  CairoSink::StepList& overbars = Current().overbars;
  overbars.push_back({PathStep::kMove, x, y});
  overbars.push_back({PathStep::kLine, x + dx, y + dy});
}

namespace {

// Degrees to radians; an arc whose end is before its start goes on round,
// as Cairo draws it.
void ArcRadians(int start, int end, double* from, double* to) {
  *from = start * M_PI / 180;
  *to = end * M_PI / 180;
  while (*to < *from) *to += 2 * M_PI;
}

// Device units onto whole pixels.  At a scale of a fraction of pixels a
// unit, a one-unit line would cover one pixel here and two there, or blur
// over both; instead every one-unit line is `width` whole pixels (the
// scale rounded, at least one) wide, its edges on pixel edges, and box
// corners fall on pixel edges too.  At whole scales and offsets this is
// the plain mapping.
struct PixelSnap {
  double scale = 1, x0 = 0, y0 = 0;
  double width = 1;
  explicit PixelSnap(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    scale = m.xx, x0 = m.x0, y0 = m.y0;
    width = std::max(1.0, std::round(scale));
  }
  // The middle of a one-unit line through the device square at v.
  double Middle(int v, double offset) const {
    return std::round(v * scale + offset + (scale - width) / 2) + width / 2;
  }
  double X(int v) const { return Middle(v, x0); }
  double Y(int v) const { return Middle(v, y0); }
  // A square's edge.
  double EdgeX(int v) const { return std::round(v * scale + x0); }
  double EdgeY(int v) const { return std::round(v * scale + y0); }
};

// Adds the steps to the path: in device units, or, with `snap`, in pixels
// (the context's matrix then the identity).
void AddPath(cairo_t* cr, const CairoSink::StepList& steps, size_t first, size_t end,
             const PixelSnap* snap = nullptr) {
  auto x = [snap](int v) { return snap ? snap->X(v) : Mid(v); };
  auto y = [snap](int v) { return snap ? snap->Y(v) : Mid(v); };
  for (size_t at = first; at != end; ++at) {
    const PathStep& step = steps[at];
    switch (step.kind) {
      case PathStep::kMove:
        cairo_move_to(cr, x(step.x), y(step.y));
        break;
      case PathStep::kLine:
        cairo_line_to(cr, x(step.x), y(step.y));
        break;
      case PathStep::kClose:
        cairo_close_path(cr);
        break;
      case PathStep::kArc: {
        double from = 0, to = 0;
        ArcRadians(step.b, step.c, &from, &to);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x(step.x), y(step.y), snap ? step.a * snap->scale : step.a, from, to);
        break;
      }
      case PathStep::kBox:
        if (snap) {
          const double left = snap->EdgeX(step.x), top = snap->EdgeY(step.y);
          cairo_rectangle(cr, left, top, snap->EdgeX(step.x + step.a) - left, snap->EdgeY(step.y + step.b) - top);
        } else {
          cairo_rectangle(cr, step.x, step.y, step.a, step.b);
        }
        break;
    }
  }
}

struct Bounds {
  double x1 = std::numeric_limits<double>::infinity(), y1 = x1;
  double x2 = -x1, y2 = -x1;
  void Add(double x, double y) {
    x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
  }
  // A point of a line of width 1 with square ends: its unit square.
  void AddSquare(double x, double y) {
    Add(x - 0.5, y - 0.5);
    Add(x + 0.5, y + 0.5);
  }
};

void AddPathBounds(const CairoSink::StepList& steps, Bounds* bounds) {
  // A move counts once a line or a close follows it: a lone move draws nothing.
  const PathStep* move = nullptr;
  for (const auto& step : steps) {
    switch (step.kind) {
      case PathStep::kMove:
        move = &step;
        break;
      case PathStep::kLine:
      case PathStep::kClose:
        if (move) bounds->AddSquare(Mid(move->x), Mid(move->y));
        move = nullptr;
        if (step.kind == PathStep::kLine) bounds->AddSquare(Mid(step.x), Mid(step.y));
        break;
      case PathStep::kArc: {
        move = nullptr;
        double from = 0, to = 0;
        ArcRadians(step.b, step.c, &from, &to);
        const double cx = Mid(step.x), cy = Mid(step.y), r = step.a;
        auto at = [&](double angle) { bounds->AddSquare(cx + r * std::cos(angle), cy + r * std::sin(angle)); };
        at(from);
        at(to);
        // The arc's extremes: the quarter turns it passes.
        for (double q = std::ceil(from / (M_PI / 2)) * (M_PI / 2); q < to; q += M_PI / 2) at(q);
        break;
      }
      case PathStep::kBox:
        move = nullptr;
        bounds->Add(step.x, step.y);
        bounds->Add(step.x + step.a, step.y + step.b);
        break;
    }
  }
}

// Bytes of the UTF-8 sequence that `lead` begins (the runs hold only whole ones).
int Utf8Length(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

// Where the subpath starting at `first` ends (the index after it).
size_t SubpathEnd(const CairoSink::StepList& steps, size_t first) {
  size_t i = first + 1;
  if (steps[first].kind == PathStep::kArc || steps[first].kind == PathStep::kBox) return i;
  while (i < steps.size() && (steps[i].kind == PathStep::kLine || steps[i].kind == PathStep::kClose)) ++i;
  return i;
}

// Whether every segment of the subpath runs along a row or a column.
bool Rectilinear(const CairoSink::StepList& steps, size_t first, size_t end) {
  if (steps[first].kind != PathStep::kMove) return false;
  for (size_t i = first + 1; i < end; ++i) {
    const PathStep& from = steps[i - 1].kind == PathStep::kClose ? steps[first] : steps[i - 1];
    const PathStep& to = steps[i].kind == PathStep::kClose ? steps[first] : steps[i];
    if (from.x != to.x && from.y != to.y) return false;
  }
  return true;
}

// Steps of lines stroked at once at most (a little more to end a
// subpath): Cairo keeps a copy of each stroked path (a PDF's page record
// holds every one until the page ends, a raster stroke turns its path
// into boxes), so a colour's lines go in pieces of bounded size.  Lines of
// one colour painted over each other look as painted at once.
constexpr size_t kStrokeSteps = 4096;

// Strokes the steps [first, end) in pieces of kStrokeSteps, split between
// subpaths; on pixels with `snap`, only the subpaths that are (`rows`) or
// are not rectilinear.
void StrokeInPieces(cairo_t* cr, const CairoSink::StepList& steps, const PixelSnap* snap = nullptr,
                    bool rows = true) {
  size_t added = 0;
  for (size_t first = 0; first < steps.size();) {
    const size_t end = SubpathEnd(steps, first);
    if (snap == nullptr || Rectilinear(steps, first, end) == rows) {
      AddPath(cr, steps, first, end, snap);
      added += end - first;
      if (added >= kStrokeSteps) {
        cairo_stroke(cr);
        added = 0;
      }
    }
    first = end;
  }
  if (added > 0) cairo_stroke(cr);
}

// Adds the subpaths [first, end) of a vector page's lines to the path,
// each open one followed by those that go on from its end: where a line
// ends, another often starts (a wire at the end of a pin), and a PDF
// writer prints each point of a path, a move as much as a line, so one
// point less is printed for each subpath joined on, and Cairo merges the
// two segments of a joined line that run on in one direction into one.
// Joined only where the picture stays the same: the segments that meet run
// along rows or columns, the same way or at a right angle, where the
// square ends of two lines cover what the corner of one line covers; never
// a closed outline, nor a line doubling back on itself.
class LineJoiner {
 public:
  explicit LineJoiner(const CairoSink::StepList& steps) : steps_(steps) {}

  void Add(cairo_t* cr, const std::vector<std::pair<size_t, size_t>>& subpaths) {
    ends_.clear();
    used_.assign(subpaths.size(), false);
    for (size_t i = 0; i < subpaths.size(); ++i) {
      const auto [first, end] = subpaths[i];
      if (!Open(first, end)) continue;
      ends_.push_back({Key(steps_[first]), static_cast<uint32_t>(2 * i)});
      ends_.push_back({Key(steps_[end - 1]), static_cast<uint32_t>(2 * i + 1)});
    }
    std::sort(ends_.begin(), ends_.end());
    for (size_t i = 0; i < subpaths.size(); ++i) {
      if (used_[i]) continue;
      used_[i] = true;
      const auto [first, end] = subpaths[i];
      AddPath(cr, steps_, first, end);
      if (!Open(first, end)) continue;
      const PathStep* before = &steps_[end - 2];
      const PathStep* tail = &steps_[end - 1];
      for (;;) {
        // A subpath that starts or ends at the tail and goes on from it.
        const uint32_t key = Key(*tail);
        auto at = std::lower_bound(ends_.begin(), ends_.end(), std::make_pair(key, uint32_t{0}));
        bool joined = false;
        for (; at != ends_.end() && at->first == key; ++at) {
          const size_t other = at->second / 2;
          if (used_[other]) continue;
          const bool reversed = (at->second & 1) != 0;
          const auto [from, to] = subpaths[other];
          const PathStep& next = reversed ? steps_[to - 2] : steps_[from + 1];
          if (!GoesOn(*before, *tail, next)) continue;
          used_[other] = true;
          if (reversed) {
            for (size_t k = to - 1; k-- > from;) cairo_line_to(cr, Mid(steps_[k].x), Mid(steps_[k].y));
            before = &steps_[from + 1];
            tail = &steps_[from];
          } else {
            for (size_t k = from + 1; k < to; ++k) cairo_line_to(cr, Mid(steps_[k].x), Mid(steps_[k].y));
            before = &steps_[to - 2];
            tail = &steps_[to - 1];
          }
          joined = true;
          break;
        }
        if (!joined) break;
      }
    }
  }

 private:
  static uint32_t Key(const PathStep& step) {
    return static_cast<uint32_t>(static_cast<uint16_t>(step.x)) << 16 | static_cast<uint16_t>(step.y);
  }
  // A subpath of a move and lines only (no close, no arc or box).
  bool Open(size_t first, size_t end) const {
    if (end - first < 2 || steps_[first].kind != PathStep::kMove) return false;
    for (size_t k = first + 1; k < end; ++k)
      if (steps_[k].kind != PathStep::kLine) return false;
    return true;
  }
  // Whether a line from `before` to `tail` may go on to `next` as one
  // line: both segments along a row or a column, not of no length, and the
  // second not back along the first.
  static bool GoesOn(const PathStep& before, const PathStep& tail, const PathStep& next) {
    const int dx1 = tail.x - before.x, dy1 = tail.y - before.y;
    const int dx2 = next.x - tail.x, dy2 = next.y - tail.y;
    if ((dx1 == 0) == (dy1 == 0) || (dx2 == 0) == (dy2 == 0)) return false;
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    return !(sign(dx1) == -sign(dx2) && sign(dy1) == -sign(dy2));
  }

  const CairoSink::StepList& steps_;
  std::vector<std::pair<uint32_t, uint32_t>> ends_;  // point, subpath * 2 + (1 at its end)
  std::vector<bool> used_;
};

// Counts the shapes of the filled polygons of `steps` that glyphs may draw.
void CountAreaShapes(const CairoSink::StepList& steps, AreaGlyphs& area_glyphs) {
  AreaGlyphs::Shape shape;
  for (size_t first = 0; first < steps.size();) {
    const size_t end = SubpathEnd(steps, first);
    if (AreaGlyphs::AreaOf(steps, first, end, &shape)) area_glyphs.Count(shape);
    first = end;
  }
}

// Fills the areas of a vector page: each polygon of a shape used often as
// a glyph placed at its first point, the others as one path.
void FillWithGlyphs(cairo_t* cr, const CairoSink::StepList& steps, AreaGlyphs& area_glyphs, size_t batch) {
  std::vector<cairo_glyph_t> glyphs;
  AreaGlyphs::Shape shape;
  for (size_t first = 0; first < steps.size();) {
    const size_t end = SubpathEnd(steps, first);
    cairo_glyph_t glyph;
    if (AreaGlyphs::AreaOf(steps, first, end, &shape) &&
        area_glyphs.Place(shape, Mid(steps[first].x), Mid(steps[first].y), &glyph)) {
      glyphs.push_back(glyph);
      if (glyphs.size() >= batch) {
        area_glyphs.Show(cr, glyphs);
        glyphs.clear();
      }
    } else {
      AddPath(cr, steps, first, end);
    }
    first = end;
  }
  cairo_fill(cr);
  area_glyphs.Show(cr, glyphs);
}

// Strokes the outlines of a vector page: each arc as a glyph placed at
// its centre (ArcGlyphs), the lines in pieces (joined where they meet,
// LineJoiner); the glyphs are shown in batches between the pieces.  Lines
// and arcs of one colour look the same painted in any order.
void StrokeWithGlyphs(cairo_t* cr, const CairoSink::StepList& steps, ArcGlyphs& arc_glyphs, size_t batch) {
  std::vector<cairo_glyph_t> arcs;
  std::vector<std::pair<size_t, size_t>> subpaths;
  LineJoiner joiner(steps);
  size_t added = 0;
  auto stroke = [&] {
    if (added == 0) return;
    joiner.Add(cr, subpaths);
    cairo_stroke(cr);
    subpaths.clear();
    added = 0;
  };
  auto flush = [&] {
    stroke();
    arc_glyphs.Show(cr, arcs);
    arcs.clear();
  };
  for (size_t first = 0; first < steps.size();) {
    const size_t end = SubpathEnd(steps, first);
    const PathStep& step = steps[first];
    if (step.kind == PathStep::kArc && ArcGlyphs::Takes(step.a)) {
      arcs.push_back(ArcGlyphs::Place(step.a, step.b, step.c, Mid(step.x), Mid(step.y)));
      if (arcs.size() >= batch) flush();
    } else {
      subpaths.emplace_back(first, end);
      added += end - first;
      if (added >= kStrokeSteps) stroke();
    }
    first = end;
  }
  flush();
}

// Arcs on pixels, each stroked once into a stamp of its coverage and the
// stamp painted wherever an arc of the same radius and angles stands: a
// drawing repeats a few arcs (circles of pins, arcs of gates) many times,
// and a stamp costs a fraction of a stroke.  Snapped, every arc's centre
// stands at the same place within its pixel, so the stamp's pixels are
// those the arc's own stroke would give.
class ArcStamps {
 public:
  explicit ArcStamps(cairo_t* cr, const PixelSnap& snap) : cr_(cr), snap_(snap) {}
  ~ArcStamps() {
    for (auto& [key, stamp] : stamps_) cairo_surface_destroy(stamp.surface);
  }
  ArcStamps(const ArcStamps&) = delete;
  ArcStamps& operator=(const ArcStamps&) = delete;

  // Paints the arc `step` (a kArc step) in the source of `cr`; false when
  // it has no stamp (too large), to be stroked as any other path.
  bool Paint(const PathStep& step) {
    const double radius = step.a * snap_.scale;
    if (radius > kMaxRadius) return false;
    const auto key = std::make_tuple(step.a, step.b, step.c);
    auto found = stamps_.find(key);
    if (found == stamps_.end()) {
      if (stamps_.size() >= kMaxStamps) return false;
      found = stamps_.emplace(key, Make(step, radius)).first;
    }
    const Stamp& stamp = found->second;
    if (stamp.surface == nullptr) return false;
    // The arc's centre less the stamp's: whole pixels.
    cairo_mask_surface(cr_, stamp.surface, snap_.X(step.x) - stamp.centre, snap_.Y(step.y) - stamp.centre);
    return true;
  }

 private:
  static constexpr double kMaxRadius = 128;  // pixels
  static constexpr size_t kMaxStamps = 64;
  struct Stamp {
    cairo_surface_t* surface = nullptr;
    double centre = 0;  // the arc's centre in the stamp, both ways
  };

  Stamp Make(const PathStep& step, double radius) const {
    // Room for the radius, the line's half width and its square ends; the
    // centre at a whole pixel plus the snapped centre's part of one.
    const int reach = static_cast<int>(std::ceil(radius + snap_.width)) + 2;
    Stamp stamp;
    stamp.centre = reach + (snap_.X(0) - std::floor(snap_.X(0)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 2 * reach + 2, 2 * reach + 2);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface);
      return stamp;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, cairo_get_antialias(cr_));
    cairo_set_tolerance(cr, cairo_get_tolerance(cr_));
    cairo_set_line_width(cr, cairo_get_line_width(cr_));
    cairo_set_line_cap(cr, cairo_get_line_cap(cr_));
    cairo_set_line_join(cr, cairo_get_line_join(cr_));
    double from = 0, to = 0;
    ArcRadians(step.b, step.c, &from, &to);
    cairo_new_sub_path(cr);
    cairo_arc(cr, stamp.centre, stamp.centre, radius, from, to);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    stamp.surface = surface;
    return stamp;
  }

  cairo_t* cr_;
  const PixelSnap& snap_;
  std::map<std::tuple<int16_t, int16_t, int16_t>, Stamp> stamps_;
};

// Strokes outlines on pixels.  Cairo strokes a path of only rows and
// columns as boxes, fast, and, the lines snapped to whole pixels, each
// pixel wholly or not at all; it scan-converts any other path whole, at a
// cost growing with the edges that cross each row, so those go after the
// rectilinear ones: arcs by their stamps, the rest in small groups.
void StrokeOnPixels(cairo_t* cr, const CairoSink::StepList& steps, const PixelSnap& snap) {
  StrokeInPieces(cr, steps, &snap, true);
  ArcStamps stamps(cr, snap);
  constexpr int kGroup = 32;  // subpaths of slanting lines and arcs stroked together
  int subpaths = 0;
  for (size_t first = 0; first < steps.size();) {
    const size_t end = SubpathEnd(steps, first);
    if (!Rectilinear(steps, first, end) && !(steps[first].kind == PathStep::kArc && stamps.Paint(steps[first]))) {
      AddPath(cr, steps, first, end, &snap);
      if (++subpaths == kGroup) {
        cairo_stroke(cr);
        subpaths = 0;
      }
    }
    first = end;
  }
  if (subpaths > 0) cairo_stroke(cr);
}

}  // namespace

PlotExtent CairoSink::Extent() const {
  Bounds bounds;
  for (const Ink& ink : inks_) {
    AddPathBounds(ink.outlines, &bounds);
    AddPathBounds(ink.areas, &bounds);
    AddPathBounds(ink.overbars, &bounds);
    for (const TextRun& run : ink.texts) {
      if (run.glyphs.empty()) continue;
      const cairo_matrix_t matrix = font_.Matrix(run.size, run.vertical);
      cairo_matrix_t identity;
      cairo_matrix_init_identity(&identity);
      cairo_scaled_font_t* scaled = cairo_scaled_font_create(font_.face(), &matrix, &identity, font_.options());
      std::vector<cairo_glyph_t> placed;
      for (TextRun::Batch batch = run.Next({}, kGlyphBatch); batch.first < batch.end;
           batch = run.Next(batch, kGlyphBatch)) {
        run.Place(batch, static_cast<int64_t>(kFontCell) * run.size, &placed);
        cairo_text_extents_t extents;
        cairo_scaled_font_glyph_extents(scaled, placed.data(), static_cast<int>(placed.size()), &extents);
        if (cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS && extents.width > 0 && extents.height > 0) {
          // The bearings count from the first glyph's origin.
          const double x = placed[0].x + extents.x_bearing, y = placed[0].y + extents.y_bearing;
          bounds.Add(x, y);
          bounds.Add(x + extents.width, y + extents.height);
        }
      }
      cairo_scaled_font_destroy(scaled);
    }
  }
  PlotExtent extent;
  if (bounds.x2 > bounds.x1 && bounds.y2 > bounds.y1) extent = {false, bounds.x1, bounds.y1, bounds.x2, bounds.y2};
  return extent;
}

namespace {

// Shows the glyphs of pieces [first, end) of `run`, placed in `placed`.
// With `characters`, the characters go with the glyphs, so that a PDF's
// texts are found and copied as written (one cluster a character); glyphs
// of ASCII characters only go alone, as the font's own map from glyphs to
// characters gives them back the same, and a page's record keeps no
// characters and clusters beside them.
void ShowPieces(cairo_t* cr, const CairoSink::TextRun& run, const CairoSink::TextRun::Batch& batch,
                const std::vector<cairo_glyph_t>& placed, bool characters,
                std::vector<cairo_text_cluster_t>* clusters) {
  const size_t byte = batch.byte, bytes = batch.bytes;
  if (!characters || bytes == placed.size()) {
    cairo_show_glyphs(cr, placed.data(), static_cast<int>(placed.size()));
    return;
  }
  clusters->clear();
  for (size_t i = byte; i < byte + bytes;) {
    const int length = Utf8Length(static_cast<unsigned char>(run.utf8[i]));
    clusters->push_back({length, 1});
    i += static_cast<size_t>(length);
  }
  cairo_show_text_glyphs(cr, run.utf8.data() + byte, static_cast<int>(bytes), placed.data(),
                         static_cast<int>(placed.size()), clusters->data(), static_cast<int>(clusters->size()),
                         cairo_text_cluster_flags_t{});
}

// Gives up the memory of a list.
template <typename T>
void Release(BlockList<T>& list) {
  list.clear();
}
void Release(std::string& text) { std::string().swap(text); }

}  // namespace

void CairoSink::Paint(cairo_t* cr, bool crisp, bool raster) {
  cairo_save(cr);
  cairo_set_line_width(cr, 1);
  // Square ends cover the end points' squares, as the screen's lines do.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_font_options_t* options = cairo_font_options_copy(font_.options());
  if (crisp) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  }
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_set_font_face(cr, font_.face());
  cairo_new_path(cr);
  // On pixels, lines and areas go in snapped pixel coordinates, texts in
  // device units.
  cairo_matrix_t device;
  cairo_get_matrix(cr, &device);
  const PixelSnap snap(cr);
  const PixelSnap* pixels = raster ? &snap : nullptr;
  auto on_pixels = [&] {
    if (!raster) return;
    cairo_identity_matrix(cr);
    cairo_set_line_width(cr, snap.width);
  };
  on_pixels();
  std::vector<cairo_glyph_t> placed;
  std::vector<cairo_text_cluster_t> clusters;
  ArcGlyphs arc_glyphs;
  AreaGlyphs area_glyphs;
  if (!raster)
    for (const Ink& ink : inks_) CountAreaShapes(ink.areas, area_glyphs);
  // Each list is given up once painted: a vector surface keeps its own
  // copy of the page until the page ends.
  for (Ink& ink : inks_) {
    if (ink.outlines.empty()) continue;
    cairo_set_source_rgb(cr, ink.rgb.red, ink.rgb.green, ink.rgb.blue);
    if (raster) {
      StrokeOnPixels(cr, ink.outlines, snap);
    } else {
      StrokeWithGlyphs(cr, ink.outlines, arc_glyphs, glyph_batch_);
    }
    Release(ink.outlines);
  }
  // Areas over the lines: junction dots stay whole where a wire meets a bus.
  for (Ink& ink : inks_) {
    if (ink.areas.empty()) continue;
    cairo_set_source_rgb(cr, ink.rgb.red, ink.rgb.green, ink.rgb.blue);
    if (raster) {
      AddPath(cr, ink.areas, 0, ink.areas.size(), pixels);
      cairo_fill(cr);
    } else {
      FillWithGlyphs(cr, ink.areas, area_glyphs, glyph_batch_);
    }
    Release(ink.areas);
  }
  for (Ink& ink : inks_) {
    cairo_set_source_rgb(cr, ink.rgb.red, ink.rgb.green, ink.rgb.blue);
    if (!ink.overbars.empty()) {
      on_pixels();
      AddPath(cr, ink.overbars, 0, ink.overbars.size(), pixels);
      cairo_stroke(cr);
      Release(ink.overbars);
    }
    cairo_set_matrix(cr, &device);
    for (TextRun& run : ink.texts) {
      if (run.glyphs.empty()) continue;
      const cairo_matrix_t matrix = font_.Matrix(run.size, run.vertical);
      cairo_set_font_matrix(cr, &matrix);
      const int64_t cell = static_cast<int64_t>(kFontCell) * run.size;
      const TextRun::Batch whole = run.Next({}, glyph_batch_);
      if (whole.end == run.pieces.size()) {
        run.Place(whole, cell, &placed);
        ShowPieces(cr, run, whole, placed, !raster, &clusters);
      } else {
        // On pixels, glyphs shown at once are added up into one coverage
        // and painted once, so that where they overlap the edges blend as
        // they do among glyphs shown together, never twice: the run's
        // coverage is added up batch by batch and painted once, the
        // pixels those of the whole run shown at once.
        if (raster) {
          cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
          cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
          cairo_set_source_rgb(cr, 0, 0, 0);
        }
        for (TextRun::Batch batch = whole; batch.first < batch.end; batch = run.Next(batch, glyph_batch_)) {
          run.Place(batch, cell, &placed);
          ShowPieces(cr, run, batch, placed, !raster, &clusters);
          run.pieces.ReleaseBefore(batch.end);
          run.glyphs.ReleaseBefore(batch.glyph + batch.glyphs);
        }
        if (raster) {
          cairo_pattern_t* coverage = cairo_pop_group(cr);
          cairo_set_source_rgb(cr, ink.rgb.red, ink.rgb.green, ink.rgb.blue);
          cairo_mask(cr, coverage);
          cairo_pattern_destroy(coverage);
        }
      }
      Release(run.glyphs);
      Release(run.utf8);
      Release(run.pieces);
    }
  }
  cairo_restore(cr);
}
