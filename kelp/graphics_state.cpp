// The text-settings and viewport stacks, viewports, and the composite
// drawing operations.
#include <array>

#include "kelp/graphics.h"
#include "kelp/graphics_internal.h"
#include "kelp/graphics_view_internal.h"
#include "platform/trace.h"

namespace {

// Keeps two fixed-size stacks, of text settings and of viewports, that callers push and pop in
// matched pairs; overflow or underflow ends the program through KelpFatal. Restoring or setting a
// viewport also calls ViewSetFrame, so view drawing follows the new viewport. ViewportStackClear
// drops pushed viewports without restoring any. The rest are drawing helpers: shadowed text, an
// XOR bar, the arrow and a beep.
struct StateStacks {
  std::array<bgi::textsettingstype, kTextSettingsStackSize> text{};
  int text_depth = 0;
  std::array<bgi::viewporttype, kViewportStackSize> viewports{};
  int viewport_depth = 0;
};

StateStacks& Stacks() {
  static StateStacks stacks;
  return stacks;
}

}  // namespace

void TextSettingsPush() {
  StateStacks& s = Stacks();
  if (s.text_depth >= kTextSettingsStackSize) KelpFatal("Text setting stack overflow.");
  // The depth counts filled slots, so the post-increment stores into the next free one.
  bgi::gettextsettings(&s.text[s.text_depth++]);
}

void TextSettingsPop() {
  StateStacks& s = Stacks();
  if (s.text_depth == 0) KelpFatal("Text setting stack underflow.");
  const bgi::textsettingstype& t = s.text[--s.text_depth];
  bgi::settextstyle(t.font, t.direction, t.charsize);
  bgi::settextjustify(t.horiz, t.vert);
}

void ViewportPush() {
  StateStacks& s = Stacks();
  if (s.viewport_depth >= kViewportStackSize) KelpFatal("View port stack overflow.");
  bgi::getviewsettings(&s.viewports[s.viewport_depth++]);
}

void ViewportPop() {
  StateStacks& s = Stacks();
  if (s.viewport_depth == 0) KelpFatal("View port stack underflow.");
  const bgi::viewporttype& v = s.viewports[--s.viewport_depth];
  bgi::setviewport(v.left, v.top, v.right, v.bottom, v.clip);
  // Without this the view mapping would keep the centre and offset of the viewport being left.
  ViewSetFrame(v.left, v.top, v.right, v.bottom);
}

void ViewportStackClear() { Stacks().viewport_depth = 0; }
int TextSettingsDepth() { return Stacks().text_depth; }
int ViewportDepth() { return Stacks().viewport_depth; }

void ViewportSet(int x1, int y1, int x2, int y2) {
  bgi::setviewport(x1, y1, x2, y2, 1);
  ViewSetFrame(x1, y1, x2, y2);
}

void ScreenReset() {
  bgi::setviewport(0, 0, ScreenMaxX, ScreenMaxY, 0);
  bgi::cleardevice();
}

void TextShadowed(int x, int y, int colour, const char* s) {
  // The shadow is drawn first, two pixels down and right, so the coloured text covers it.
  SetColor(0);
  bgi::outtextxy(x + 2, y + 2, s);
  SetColor(colour);
  bgi::outtextxy(x, y, s);
}

void XorBar(int x1, int y1, int x2, int y2) {
  bgi::linesettingstype saved;
  bgi::getlinesettings(&saved);
  bgi::setwritemode(bgi::XOR_PUT);
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::NORM_WIDTH);
  // Drawing the same bar again XORs the pixels back to what they were.
  for (int y = y1; y <= y2; ++y) bgi::line(x1, y, x2, y);
  bgi::setwritemode(bgi::COPY_PUT);
  bgi::setlinestyle(saved.linestyle, saved.upattern, saved.thickness);
}

void ArrowPut(int x, int y) {
  if (const uint8_t* arrow = GraphDevice().ArrowImage) bgi::putimage(x, y, arrow, bgi::XOR_PUT);
}

void Beep(int frequency, int ms) {
  TraceBeep(frequency, ms);
  // Negative values become zero before the unsigned conversion, which would otherwise wrap them to
  // huge values.
  bgi::sound(frequency > 0 ? static_cast<unsigned>(frequency) : 0);
  bgi::delay(ms > 0 ? static_cast<unsigned>(ms) : 0);
  bgi::nosound();
}
