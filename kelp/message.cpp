// The status message.
#include "kelp/message.h"

#include <string>

#include "kelp/cursor.h"
#include "kelp/graphics.h"
#include "kelp/image_save.h"
#include "platform/trace.h"

namespace {

struct MessageState {
  bool shown = false;
  std::string text;  // the message shown, for the trace of its erasing
  int colour = 0, back = 0;
};

MessageState message;

// Shade of shadow row i: the rows next to the box darker, the outer ones black.
int ShadowShade(int i) { return i < 2 ? 1 : i < 6 ? 0 : 3; }

// Draws the box, its text and shadow; `save` keeps what it covers first.
void MessagePaint(const char* text, int colour, int backColor, bool save) {
  ViewportPush();
  ViewportSet(0, 0, ScreenMaxX, ScreenMaxY);
  TextSettingsPush();
  bgi::settextjustify(bgi::LEFT_TEXT, bgi::TOP_TEXT);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  const int saved = GetColor();
  bgi::linesettingstype line{};
  bgi::getlinesettings(&line);
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::NORM_WIDTH);
  const int w = bgi::textwidth(text), h = bgi::textheight(text);
  if (save) ImageSave(0, 0, w + 13, h + 11);
  ColorSet(backColor, 1);
  bgi::bar(0, 0, w + 5, h + 3);
  TextShadowed(0, 0, ColorSet(colour, 0), text);
  for (int i = 0; i < kMessageShadow; ++i) {
    ColorSet(colour, ShadowShade(i));
    bgi::moveto(0, h + 3 + i);
    bgi::lineto(w + 5 + i, h + 3 + i);
    bgi::lineto(w + 5 + i, 0);
  }
  bgi::setlinestyle(line.linestyle, line.upattern, line.thickness);
  SetColor(saved);
  TextSettingsPop();
  ViewportPop();
}

}  // namespace

void MessageDraw(const char* text, int colour, int backColor) {
  if (message.shown) KelpFatal("Two draw messages with no erase in between.");
  MessagePaint(text, colour, backColor, true);
  message.shown = true;
  message.text = text;
  message.colour = colour;
  message.back = backColor;
  TraceMessageShown(message.text);
}

void MessageErase() {
  if (!message.shown) KelpFatal("No message to erase.");
  ViewportPush();
  ViewportSet(0, 0, ScreenMaxX, ScreenMaxY);
  ImageRestore();
  ViewportPop();
  message.shown = false;
  TraceMessageErased(message.text);
}

bool MessageShown() { return message.shown; }

MessageNestStruct MessageNestBegin() {
  MessageNestStruct outer{message.shown, message.text, message.colour, message.back};
  message.shown = false;
  message.text.clear();
  return outer;
}

void MessageNestEnd(const MessageNestStruct& outer) {
  if (message.shown) MessageErase();
  message.shown = outer.Shown;
  message.text = outer.Text;
  message.colour = outer.Colour;
  message.back = outer.BackColor;
  // A redraw in the nested command may have drawn over it.  What lies under
  // it was saved when it was first drawn and is put back by its erase.  The
  // cursor may be shown (a hot key runs inside a wait): it is put away
  // meanwhile, since it is drawn by inverting what lies under it.
  if (!message.shown) return;
  CursorPush();
  MessagePaint(message.text.c_str(), message.colour, message.back, false);
  CursorPop();
}
