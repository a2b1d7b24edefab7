// Draws a fixed scene through the toolkit's graphics device and writes the
// screen as a PNG file.  Used by the golden-image test (headless) and the
// window test (under a virtual X display).
//
//   kelp_scene OUT.png [HOLD_MS READY_FILE]
//
// With HOLD_MS, READY_FILE is created once the scene is on the screen and
// the program keeps the window up until the file is removed, or for at most
// HOLD_MS milliseconds.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kelp/graphics.h"
#include "platform/graph_screen.h"

namespace {

void DrawScene() {
  using namespace bgi;
  ColorSet(ColorBlue, 2);
  bar(0, 0, ScreenMaxX, ScreenMaxY);

  // A panel with a title, like a window of the editor.
  ColorSet(ColorWhite, 1);
  bar(20, 20, 340, 260);
  ColorSet(ColorCyan, 0);
  XorBar(20, 20, 340, 34);
  TextShadowed(26, 24, ColorSet(ColorYellow, 0), "Scene: toolkit drawing");

  // View units inside the panel: zoom 1 around (0, 0).
  ViewportPush();
  ViewportSet(30, 40, 330, 250);
  ViewSetZoom(1);
  ViewSetPan(0, 0);
  ColorSet(ColorBlack, 0);
  ViewMoveTo(-60, -40);
  ViewLineTo(60, -40);
  ViewLineTo(60, 40);
  ColorSet(ColorRed, 0);
  ViewCircle(-30, 10, 20);
  ColorSet(ColorGreen, 1);
  ViewArc(30, 10, 0, 90, 20);
  int triangle[] = {-60, 20, -40, 45, -70, 45};
  ColorSet(ColorMagenta, 0);
  ViewPolygon(3, triangle, true);
  ColorSet(ColorBlack, 0);
  ViewBar(15, 30, 35, 45);
  ViewSetTextStyle(0, HORIZ_DIR, 1);
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  ViewText(0, -48, "VIEW x2");
  settextjustify(LEFT_TEXT, TOP_TEXT);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  ViewportPop();

  // Line styles and widths, vertical text, the arrow cursor.
  ColorSet(ColorYellow, 0);
  setlinestyle(DOTTED_LINE, 0, NORM_WIDTH);
  line(360, 30, 620, 30);
  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  line(360, 50, 620, 90);
  setlinestyle(DASHED_LINE, 0, 5);
  line(360, 120, 620, 120);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  ColorSet(ColorCyan, 0);
  settextstyle(DEFAULT_FONT, VERT_DIR, 2);
  outtextxy(380, 280, "Upwards");
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 3);
  outtextxy(420, 300, "Big 0A");
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  ColorSet(ColorWhite, 0);
  circle(520, 200, 40);
  ArrowPut(500, 180);
  ArrowPut(60, 300);
  Beep(880, 30);  // the window's audio path; the picture does not change
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: kelp_scene OUT.png [HOLD_MS READY_FILE]\n");
    return 2;
  }
  GraphSetDriver(bgi::VGA);
  KelpResume();
  DrawScene();
  std::string error;
  if (!GraphSnapshot(argv[1], &error)) KelpFatal(error.c_str());
  if (argc == 4) {
    bgi::delay(50);  // the window shows the scene before anyone looks
    if (FILE* ready = std::fopen(argv[3], "w")) std::fclose(ready);
    // Up until the hold runs out or the watcher removes the file.
    for (int waited = 0; waited < std::atoi(argv[2]) && access(argv[3], F_OK) == 0; waited += 20) bgi::delay(20);
  }
  KelpSuspend();
  return 0;
}
