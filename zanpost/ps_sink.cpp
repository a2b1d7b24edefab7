/*
 * Turns each drawing operation into PostScript text written straight to the output file. MoveTo
 * only records a current point, which LineTo and Text then use. SetTextStyle only stores
 * direction, size and justification, which take effect at the next Text. The output uses the
 * prolog's "line" procedure and "stringheight", so it is valid only inside the frame that page.cpp
 * writes.
 */
#include "zanpost/ps_sink.h"

#include <cstring>

#include "zanpost/page.h"

std::string PostScriptEscape(const char* text) {
  std::string escaped;
  for (const char* c = text; *c != '\0'; ++c) {
    // A backslash goes before each "(", ")" and "\", so "a(b)" becomes "a\(b\)" and the string
    // ends only at the ")" the caller writes.
    if (*c == '(' || *c == ')' || *c == '\\') escaped += '\\';
    escaped += *c;
  }
  return escaped;
}

void PostScriptSink::WriteString(const char* text) {
  std::string escaped = PostScriptEscape(text);
  std::fwrite(escaped.data(), 1, escaped.size(), out_);
}

void PostScriptSink::MoveTo(int x, int y) {
  // Nothing is written here; the point is kept for the next LineTo or Text.
  x_ = ToDeviceX(x);
  y_ = ToDeviceY(y);
}

void PostScriptSink::LineTo(int x, int y) {
  int nx = ToDeviceX(x), ny = ToDeviceY(y);
  std::fprintf(out_, "%d %d %d %d line\n\n", x_, y_, nx, ny);
  // The current point moves to the line's end, so successive LineTo calls join into a chain.
  x_ = nx;
  y_ = ny;
}

void PostScriptSink::Polygon(int n, const DrawPoint* points, bool fill) {
  // A polygon with no points writes nothing; one point gives a path holding only a moveto.
  if (n < 1) return;
  std::fputs("newpath\n", out_);
  std::fprintf(out_, "%d %d moveto\n", ToDeviceX(points[0].x), ToDeviceY(points[0].y));
  for (int i = 1; i < n; ++i) std::fprintf(out_, "%d %d lineto\n", ToDeviceX(points[i].x), ToDeviceY(points[i].y));
  std::fputs(fill ? "closepath fill\n\n" : "stroke\n\n", out_);
}

void PostScriptSink::Box(int x1, int y1, int x2, int y2) {
  int dx1 = ToDeviceX(x1), dy1 = ToDeviceY(y1), dx2 = ToDeviceX(x2), dy2 = ToDeviceY(y2);
  std::fprintf(out_, "newpath\n%d %d moveto\n", dx1, dy1);
  // The path visits the four corners in turn and ends where it began before it is filled.
  std::fprintf(out_, "%d %d lineto\n%d %d lineto\n%d %d lineto\n%d %d lineto\n", dx1, dy2, dx2, dy2, dx2,
               dy1, dx1, dy1);
  std::fputs("closepath fill\n\n", out_);
}

void PostScriptSink::Circle(int x, int y, int radius) {
  std::fprintf(out_, "newpath %d %d %d 0 360 arc stroke\n\n", ToDeviceX(x), ToDeviceY(y), ToDeviceX(radius));
}

void PostScriptSink::Arc(int x, int y, int start, int end, int radius) {
  // Angles pass through unchanged, in degrees, as PostScript's arc expects.
  std::fprintf(out_, "newpath %d %d %d %d %d arc stroke\n\n", ToDeviceX(x), ToDeviceY(y), ToDeviceX(radius),
               start, end);
}

void PostScriptSink::SetTextStyle(int direction, int size, int hjustify, int vjustify) {
  direction_ = direction;
  size_ = size;
  hjust_ = hjustify;
  vjust_ = vjustify;
}

void PostScriptSink::SelectFont(int height) { PostSelectFont(out_, font_name_, height); }

namespace {

// Adjustments before a text is shown, by justification (rows) and
// direction (columns: horizontal, vertical); null writes nothing.
constexpr const char* kHorizontalAdjust[3][2] = {
    {nullptr, "stringheight 2 add 0 rmoveto\n"},
    {"dup stringwidth pop 2 div neg 0 rmoveto\n", "stringheight 2 div 0 rmoveto\n"},
    {"dup stringwidth pop neg -2 add 0 rmoveto\n", nullptr},
};
constexpr const char* kVerticalAdjust[3][2] = {
    {"0 -2 rmoveto\n", nullptr},
    {"0 stringheight 2 div rmoveto\n", "dup stringwidth pop 2 div 0 exch rmoveto\n"},
    {"0 stringheight 2 add rmoveto\n", "dup stringwidth pop 0 exch rmoveto\n"},
};

const char* Adjustment(const char* const (&table)[3][2], int justify, int direction) {
  // A justification or direction code outside the tables writes no adjustment.
  if (justify < 0 || justify > 2 || direction < 0 || direction > 1) return nullptr;
  return table[justify][direction];
}

}  // namespace

void PostScriptSink::Text(const char* text) {
  // The string is pushed before the adjustments, because they read its width with "dup
  // stringwidth" and leave it on the stack for show.
  std::fprintf(out_, "\n%d %d moveto (", x_, y_);
  WriteString(text);
  std::fputs(")\n", out_);
  // Text larger than size 1 gets the font at size times 12 (size 2 gives 24) for this text only;
  // the font is reset to 12 afterwards.
  if (size_ > 1) SelectFont(size_ * kFontHeight);
  if (const char* adjust = Adjustment(kHorizontalAdjust, hjust_, direction_)) std::fputs(adjust, out_);
  if (const char* adjust = Adjustment(kVerticalAdjust, vjust_, direction_)) std::fputs(adjust, out_);
  // Vertical text is rotated inside gsave/grestore, so later drawing is not rotated.
  if (direction_ == kTextHorizontal)
    std::fputs("show\n", out_);
  else if (direction_ == kTextVertical)
    std::fputs("gsave -90 rotate show grestore\n", out_);
  if (size_ > 1) SelectFont(kFontHeight);
  std::fputs("\n", out_);
}

// For example, "ABC" at size 2 is 3 × 2 × 6 = 36 units wide.
int PostScriptSink::TextWidth(const char* text) { return static_cast<int>(std::strlen(text)) * size_ * 6; }

int PostScriptSink::TextHeight(const char* /*text*/) { return size_ * 8; }

// The coordinates are already device units and are written without conversion.
void PostScriptSink::DeviceLine(int x1, int y1, int x2, int y2) {
  std::fprintf(out_, "%d %d %d %d line\n\n", x1, y1, x2, y2);
}

void PostScriptSink::DrawOverbar(int x, int y, int dx, int dy, const char* text) {
  // A bar running left along a row starts 3 units further left.
  if (dy == 0 && dx < 0) x -= 3;
  std::fprintf(out_, "%d %d (", x, y);
  WriteString(text);
  std::fputs(") stringwidth pop ", out_);
  if (dx == 0) {
    // The stack holds x y width; for dy < 0 this leaves x y x (y - width), a line from (x, y) up
    // by the string's width.
    std::fprintf(out_, dy < 0 ? "neg %d add %d exch line\n" : "%d add %d exch line\n", y, x);
  } else {
    // For dx < 0 the stack becomes x y (x - width) y, so the bar runs left from (x, y).
    std::fprintf(out_, dx < 0 ? "neg %d add %d line\n" : "%d add %d line\n", x, y);
  }
}
