#include "zanplot/cairo_sink.h"

#include <cmath>
#include <cstring>

#include "platform/ega_palette.h"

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

bool PlotMeasureFont(cairo_t* cr, PlotFont* font) {
  cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_font_options_t* options = cairo_font_options_create();
  // Advances that scale with the size, so that every cell is 8 units wide.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_font_size(cr, kMeasureSize);
  cairo_text_extents_t wide, capital;
  cairo_text_extents(cr, "M", &wide);
  cairo_text_extents(cr, "H", &capital);
  cairo_restore(cr);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS || wide.x_advance <= 0 || capital.height <= 0) return false;
  font->em_x = kMeasureSize / wide.x_advance;
  font->em_y = kMeasureSize / capital.height;
  return true;
}

std::string PlotTextUtf8(const char* text) {
  std::string out;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  const size_t length = std::strlen(text);
  for (size_t i = 0; i < length;) {
    const unsigned char c = s[i];
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += ' ';
      ++i;
      continue;
    }
    unsigned code = 0;
    if (const size_t n = Utf8Sequence(s + i, length - i, &code)) {
      // C1 controls are no characters to show.
      AppendUtf8(out, code < 0xA0 ? 0x20 : code);
      out.append(n - 1, ' ');
      i += n;
      continue;
    }
    AppendUtf8(out, 0xFFFD);
    ++i;
  }
  return out;
}

CairoSink::CairoSink(cairo_t* cr, const LayerTableStruct& layers, PlotColourMode mode, const PlotFont& font,
                     bool crisp)
    : cr_(cr), layers_(layers), mode_(mode), font_(font) {
  cairo_set_line_width(cr_, 1);
  // Square ends cover the end points' squares, as the screen's lines do.
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
  if (crisp) {
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_get_font_options(cr_, options);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr_, options);
    cairo_font_options_destroy(options);
  }
  cairo_set_source_rgb(cr_, 0, 0, 0);
}

CairoSink::~CairoSink() = default;

void CairoSink::Stroke() {
  if (path_open_) cairo_stroke(cr_);
  cairo_new_path(cr_);
  path_open_ = at_current_ = false;
}

void CairoSink::Flush() { Stroke(); }

void CairoSink::UseLayer(int layer, bool /*shown*/) {
  Stroke();
  PlotRgb rgb;
  if (mode_ != PlotColourMode::kMono) {
    int colour = layer == kAutoBoxColourLayer ? kAutoBoxColour : LayerDrawColour(layers_, layer);
    if (mode_ == PlotColourMode::kWhite) colour = PlotColourOnWhite(colour);
    rgb = PlotColourNumber(colour);
  }
  cairo_set_source_rgb(cr_, rgb.red, rgb.green, rgb.blue);
}

void CairoSink::MoveTo(int x, int y) {
  x_ = ToDeviceX(x);
  y_ = ToDeviceY(y);
  at_current_ = false;
}

void CairoSink::LineTo(int x, int y) {
  if (!at_current_) cairo_move_to(cr_, Mid(x_), Mid(y_));
  x_ = ToDeviceX(x);
  y_ = ToDeviceY(y);
  cairo_line_to(cr_, Mid(x_), Mid(y_));
  path_open_ = at_current_ = true;
}

void CairoSink::Polygon(int n, const DrawPoint* points, bool fill) {
  if (n < 1) return;
  if (fill) Stroke();
  cairo_move_to(cr_, Mid(ToDeviceX(points[0].x)), Mid(ToDeviceY(points[0].y)));
  for (int i = 1; i < n; ++i) cairo_line_to(cr_, Mid(ToDeviceX(points[i].x)), Mid(ToDeviceY(points[i].y)));
  path_open_ = true;
  at_current_ = false;
  if (fill) {
    // Filled as the screen fills: the area and its outline.
    cairo_close_path(cr_);
    cairo_fill_preserve(cr_);
    Stroke();
  }
}

void CairoSink::Box(int x1, int y1, int x2, int y2) {
  Stroke();
  int left = ToDeviceX(x1), top = ToDeviceY(y1), right = ToDeviceX(x2), bottom = ToDeviceY(y2);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, left, top, right - left + 1, bottom - top + 1);
  cairo_fill(cr_);
}

void CairoSink::Circle(int x, int y, int radius) {
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, Mid(ToDeviceX(x)), Mid(ToDeviceY(y)), std::abs(ToDeviceX(radius)), 0, 2 * M_PI);
  path_open_ = true;
  at_current_ = false;
}

void CairoSink::Arc(int x, int y, int start, int end, int radius) {
  // Angles turn from +x towards +y in drawing and in Cairo coordinates alike.
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, Mid(ToDeviceX(x)), Mid(ToDeviceY(y)), std::abs(ToDeviceX(radius)), start * M_PI / 180,
            end * M_PI / 180);
  path_open_ = true;
  at_current_ = false;
}

void CairoSink::SetTextStyle(int direction, int size, int hjustify, int vjustify) {
  direction_ = direction;
  size_ = size < 1 ? 1 : size;
  hjust_ = hjustify;
  vjust_ = vjustify;
}

int CairoSink::TextWidth(const char* text) { return static_cast<int>(std::strlen(text)) * kFontCell * size_; }

int CairoSink::TextHeight(const char* /*text*/) { return kFontCell * size_; }

void CairoSink::Text(const char* text) {
  Stroke();
  if (*text == '\0') return;
  const bool vertical = direction_ == kTextVertical;
  const int along = TextWidth(text), across = TextHeight(text);
  // The cell box as the screen places it: justified in x and y whatever
  // the direction, the box turned for vertical text.
  const int w = vertical ? across : along, h = vertical ? along : across;
  int left = x_, top = y_;
  if (hjust_ == kJustHCenter) left = x_ - w / 2;
  if (hjust_ == kJustRight) left = x_ - w + 1;
  if (vjust_ == kJustVCenter) top = y_ - h / 2;
  if (vjust_ == kJustBottom) top = y_ - h + 1;
  const std::string shown = PlotTextUtf8(text);
  cairo_save(cr_);
  const double baseline = kCapitalRows * size_;
  if (vertical) {
    // Reads upwards, the glyphs' tops to the left, the first character at the bottom.
    cairo_translate(cr_, left + baseline, top + h);
    cairo_rotate(cr_, -M_PI / 2);
  } else {
    cairo_translate(cr_, left, top + baseline);
  }
  cairo_matrix_t matrix;
  cairo_matrix_init_scale(&matrix, font_.em_x * kFontCell * size_, font_.em_y * kCapitalRows * size_);
  cairo_set_font_matrix(cr_, &matrix);
  cairo_move_to(cr_, 0, 0);
  cairo_show_text(cr_, shown.c_str());
  cairo_new_path(cr_);
  cairo_restore(cr_);
}

void CairoSink::DeviceLine(int x1, int y1, int x2, int y2) {
  cairo_move_to(cr_, Mid(x1), Mid(y1));
  cairo_line_to(cr_, Mid(x2), Mid(y2));
  path_open_ = true;
  at_current_ = false;
}

void CairoSink::DrawOverbar(int x, int y, int dx, int dy, const char* /*text*/) { DeviceLine(x, y, x + dx, y + dy); }
