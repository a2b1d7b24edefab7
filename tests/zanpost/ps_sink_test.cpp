/*
 * Checks PostScriptSink by capturing everything it writes to an in-memory stream and comparing
 * that with exact PostScript text. Output builds a sink on an open_memstream FILE, lets a callback
 * draw, and returns the bytes. A table of cases covers lines, polygons, boxes, circles, arcs, text
 * placement, font changes, string escaping and overbars, and a second test reads the text size
 * measures. The expected strings show drawing coordinates divided by four and rounded down, while
 * device lines pass through unscaled.
 */
#include "zanpost/ps_sink.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <functional>
#include <string>

namespace {

// What the sink writes while `draw` runs, with the font name "Times-Roman".
std::string Output(const std::function<void(PostScriptSink&)>& draw) {
  char* buffer = nullptr;
  size_t size = 0;
  // open_memstream updates buffer and size only on flush or close, so both are read after fclose;
  // the stream allocates the buffer and it is released here with free.
  FILE* out = open_memstream(&buffer, &size);
  {
    // The sink lives in its own block so its destructor runs before the stream is closed.
    PostScriptSink sink(out, "Times-Roman");
    draw(sink);
  }
  fclose(out);
  // size does not count the terminating null that open_memstream appends, so text holds exactly
  // the written bytes.
  std::string text(buffer, size);
  free(buffer);
  return text;
}

struct Case {
  const char* what;
  std::function<void(PostScriptSink&)> draw;
  std::string expected;
};

TEST(PostScriptSink, OperationsWriteTheirText) {
  const DrawPoint triangle[] = {{0, 0}, {40, 0}, {40, 40}};
  // Coordinates are divided by four and rounded down: MoveTo(-5, 9) then LineTo(7, -1) gives -2 2
  // and 1 -1, and Box(392, 392, 408, 408) gives corners 98 and 102. Text starts at the current
  // point, which is 0 0 when nothing moved it. Size 2 selects a 24 unit font for one string and
  // then goes back to 12.
  const Case cases[] = {
      {"line from the current point", [](PostScriptSink& s) { s.MoveTo(-5, 9); s.LineTo(7, -1); },
       "-2 2 1 -1 line\n\n"},
      {"line follows the previous end", [](PostScriptSink& s) { s.MoveTo(0, 0); s.LineTo(8, 8); s.LineTo(16, 0); },
       "0 0 2 2 line\n\n2 2 4 0 line\n\n"},
      {"filled polygon", [&](PostScriptSink& s) { s.Polygon(3, triangle, true); },
       "newpath\n0 0 moveto\n10 0 lineto\n10 10 lineto\nclosepath fill\n\n"},
      {"open polygon", [&](PostScriptSink& s) { s.Polygon(3, triangle, false); },
       "newpath\n0 0 moveto\n10 0 lineto\n10 10 lineto\nstroke\n\n"},
      {"box", [](PostScriptSink& s) { s.Box(392, 392, 408, 408); },
       "newpath\n98 98 moveto\n98 102 lineto\n102 102 lineto\n102 98 lineto\n98 98 lineto\nclosepath fill\n\n"},
      {"circle", [](PostScriptSink& s) { s.Circle(100, 200, 40); }, "newpath 25 50 10 0 360 arc stroke\n\n"},
      {"arc prints radius before angles", [](PostScriptSink& s) { s.Arc(100, 200, 0, 90, 40); },
       "newpath 25 50 10 0 90 arc stroke\n\n"},
      {"device line unchanged", [](PostScriptSink& s) { s.DeviceLine(-1, 2, 300, 4); }, "-1 2 300 4 line\n\n"},
      {"style writes nothing", [](PostScriptSink& s) { s.SetTextStyle(1, 3, 0, 2); }, ""},
      {"centred text", [](PostScriptSink& s) { s.MoveTo(100, 200); s.Text("AB"); },
       "\n25 50 moveto (AB)\ndup stringwidth pop 2 div neg 0 rmoveto\n0 stringheight 2 div rmoveto\nshow\n\n"},
      {"left top text: one adjustment", [](PostScriptSink& s) { s.SetTextStyle(0, 1, 0, 2); s.Text("x"); },
       "\n0 0 moveto (x)\n0 stringheight 2 add rmoveto\nshow\n\n"},
      {"vertical right bottom text: none", [](PostScriptSink& s) { s.SetTextStyle(1, 1, 2, 0); s.Text("x"); },
       "\n0 0 moveto (x)\ngsave -90 rotate show grestore\n\n"},
      {"right bottom", [](PostScriptSink& s) { s.SetTextStyle(0, 1, 2, 0); s.Text("x"); },
       "\n0 0 moveto (x)\ndup stringwidth pop neg -2 add 0 rmoveto\n0 -2 rmoveto\nshow\n\n"},
      {"vertical left centre", [](PostScriptSink& s) { s.SetTextStyle(1, 1, 0, 1); s.Text("x"); },
       "\n0 0 moveto (x)\nstringheight 2 add 0 rmoveto\ndup stringwidth pop 2 div 0 exch rmoveto\n"
       "gsave -90 rotate show grestore\n\n"},
      {"vertical centre top", [](PostScriptSink& s) { s.SetTextStyle(1, 1, 1, 2); s.Text("x"); },
       "\n0 0 moveto (x)\nstringheight 2 div 0 rmoveto\ndup stringwidth pop 0 exch rmoveto\n"
       "gsave -90 rotate show grestore\n\n"},
      {"justification out of range", [](PostScriptSink& s) { s.SetTextStyle(0, 1, 5, -1); s.Text("x"); },
       "\n0 0 moveto (x)\nshow\n\n"},
      {"size 2 selects 24 then 12", [](PostScriptSink& s) { s.SetTextStyle(0, 2, 0, 0); s.Text("x"); },
       "\n0 0 moveto (x)\n/Times-Roman findfont [24 0 0 -24 0 0] makefont setfont\n/stringheight 7 def\n"
       "0 -2 rmoveto\nshow\n/Times-Roman findfont [12 0 0 -12 0 0] makefont setfont\n/stringheight 7 def\n\n"},
      {"escaped parenthesis", [](PostScriptSink& s) { s.SetTextStyle(0, 1, 0, 0); s.Text("a)b(c\\"); },
       "\n0 0 moveto (a\\)b\\(c\\\\)\n0 -2 rmoveto\nshow\n\n"},
      {"overbar leftwards", [](PostScriptSink& s) { s.DrawOverbar(100, 50, -18, 0, "RST"); },
       "97 50 (RST) stringwidth pop neg 97 add 50 line\n"},
      {"overbar rightwards", [](PostScriptSink& s) { s.DrawOverbar(100, 50, 18, 0, "RST"); },
       "100 50 (RST) stringwidth pop 100 add 50 line\n"},
      {"overbar upwards", [](PostScriptSink& s) { s.DrawOverbar(100, 50, 0, -18, "R(S"); },
       "100 50 (R\\(S) stringwidth pop neg 50 add 100 exch line\n"},
      {"overbar downwards", [](PostScriptSink& s) { s.DrawOverbar(100, 50, 0, 18, "RST"); },
       "100 50 (RST) stringwidth pop 50 add 100 exch line\n"},
      {"select font", [](PostScriptSink& s) { s.SelectFont(36); },
       "/Times-Roman findfont [36 0 0 -36 0 0] makefont setfont\n/stringheight 7 def\n"},
  };
  // Each case gets a fresh sink and stream, so no current point or text style carries over from
  // one case to the next.
  for (const Case& c : cases) EXPECT_EQ(Output(c.draw), c.expected) << c.what;
}

// Measures grow with the size, 6 units wide per character and 8 high per size step: "Hello" at
// size 2 is 5 * 6 * 2 = 60 wide and 16 high, and "RST" at size 1 is 18. An empty string still has
// the full height of 8.
TEST(PostScriptSink, TextMetrics) {
  // Output only provides a working sink here; the text it returns is ignored.
  Output([](PostScriptSink& s) {
    s.SetTextStyle(0, 2, 1, 1);
    EXPECT_EQ(s.TextWidth("Hello"), 60);
    EXPECT_EQ(s.TextHeight("Hello"), 16);
    s.SetTextStyle(0, 1, 1, 1);
    EXPECT_EQ(s.TextWidth("RST"), 18);
    EXPECT_EQ(s.TextHeight(""), 8);
  });
}

}  // namespace
