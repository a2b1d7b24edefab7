// Times the graphics device's primitives on the headless screen: random
// lines, bars and texts at 640x480 and 1600x1200, and a full redraw of a
// typical drawing (a few thousand wires, texts and part outlines) at 1024x768.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

#include "platform/bgi.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times the graphics device in three sessions, one after another: the VGA driver at VGAHI, the
// ZANVGA256 user driver in mode 4, then in mode 2 for the typical drawing. Each session opens the
// graph with initgraph, times its work with Seconds and closes it before the next opens. Random
// coordinates are drawn from generators with fixed seeds, so a screen of a given size gets the
// same figures on every run. Only clock time is measured.
double Seconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// initgraph may change driver and mode through its pointers; success is judged by graphresult
// alone.
bool Open(int driver, int mode) {
  bgi::initgraph(&driver, &mode, "");
  return bgi::graphresult() == bgi::grOk;
}

void Report(const char* what, int count, double seconds) {
  // For example, 100000 lines drawn in 250 ms print as 2.500 us each.
  std::printf("  %-28s %8d in %8.1f ms  %8.3f us each\n", what, count, seconds * 1e3, seconds * 1e6 / count);
}

void Primitives(const char* screen) {
  using namespace bgi;
  const int w = getmaxx() + 1, h = getmaxy() + 1;
  // Coordinates span the whole screen, so they scale with the mode's size.
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> x(0, w - 1), y(0, h - 1), colour(1, 15), len(1, 40);
  std::printf("%s (%dx%d)\n", screen, w, h);
  constexpr int kLines = 100000, kBars = 10000, kTexts = 10000;
  Report("random lines", kLines, Seconds([&] {
           for (int i = 0; i < kLines; ++i) {
             setcolor(colour(rng));
             line(x(rng), y(rng), x(rng), y(rng));
           }
         }));
  Report("random bars", kBars, Seconds([&] {
           for (int i = 0; i < kBars; ++i) {
             setfillstyle(SOLID_FILL, colour(rng));
             bar(x(rng), y(rng), x(rng), y(rng));
           }
         }));
  // 48 bytes fit the longest text of 40 characters plus its terminator.
  char text[48];
  Report("texts of 1..40 characters", kTexts, Seconds([&] {
           for (int i = 0; i < kTexts; ++i) {
             const int n = len(rng);
             for (int k = 0; k < n; ++k) text[k] = static_cast<char>('A' + (k + i) % 26);
             text[n] = 0;
             setcolor(colour(rng));
             // Every fourth text is vertical, and sizes alternate between 1 and 2.
             settextstyle(DEFAULT_FONT, i % 4 == 0 ? VERT_DIR : HORIZ_DIR, 1 + i % 2);
             outtextxy(x(rng), y(rng), text);
           }
         }));
}

// A schematic-like screen: parts (boxes with pins and names), wires, junctions.
void TypicalDrawing() {
  using namespace bgi;
  std::mt19937 rng(2);
  std::uniform_int_distribution<int> x(0, 1000), y(0, 740), d(8, 120);
  cleardevice();
  // With clipping on, coordinates below are relative to (4, 24), and parts placed near the edges
  // are cut off at the viewport.
  setviewport(4, 24, 1019, 763, 1);
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  for (int part = 0; part < 150; ++part) {
    const int px = x(rng), py = y(rng);
    setcolor(10);
    rectangle(px, py, px + 40, py + 60);
    for (int pin = 0; pin < 8; ++pin) {
      line(px - 12, py + 5 + pin * 7, px, py + 5 + pin * 7);
      outtextxy(px + 8, py + 5 + pin * 7, "P");
    }
    setcolor(14);
    outtextxy(px + 20, py - 8, "U123");
    outtextxy(px + 20, py + 68, "74LS00");
    circle(px - 14, py + 5, 2);
  }
  setcolor(11);
  for (int wire = 0; wire < 2500; ++wire) {
    const int wx = x(rng), wy = y(rng);
    moveto(wx, wy);
    lineto(wx + d(rng), wy);
    lineto(wx + d(rng), wy + d(rng));
  }
  setfillstyle(SOLID_FILL, 11);
  for (int dot = 0; dot < 400; ++dot) {
    const int jx = x(rng), jy = y(rng);
    bar(jx - 2, jy - 2, jx + 2, jy + 2);
  }
  setcolor(15);
  for (int t = 0; t < 600; ++t) outtextxy(x(rng), y(rng), "NET_LABEL");
  // Going back to the full screen without clipping leaves the next call's cleardevice covering the
  // whole device.
  setviewport(0, 0, getmaxx(), getmaxy(), 0);
}

}  // namespace

int main() {
  // The headless display has to be chosen before the first initgraph.
  setenv("KELP_DISPLAY", "headless", 1);
  if (!Open(bgi::VGA, bgi::VGAHI)) return 1;
  Primitives("VGA");
  bgi::closegraph();

  // With DETECT, the installed driver's detect function answers mode 4.
  bgi::installuserdriver("ZANVGA256", [] { return 4; });
  if (!Open(bgi::DETECT, 0)) return 1;
  Primitives("ZANVGA256 mode 4");
  bgi::closegraph();

  bgi::installuserdriver("ZANVGA256", [] { return 2; });
  if (!Open(bgi::DETECT, 0)) return 1;
  constexpr int kRedraws = 50;
  // All 50 redraws are timed as one block and then averaged.
  const double total = Seconds([] {
    for (int i = 0; i < kRedraws; ++i) TypicalDrawing();
  });
  std::printf("typical drawing at 1024x768 (150 parts, 7500 wire segments, 1800 texts, 400 dots)\n");
  std::printf("  full redraw                  %8.2f ms (target well under 16 ms)\n", total * 1e3 / kRedraws);
  bgi::closegraph();
  return 0;
}
