// The status message.
#include "kelp/message.h"

#include <string>

#include "kelp/graphics.h"
#include "kelp/image_save.h"
#include "platform/trace.h"

namespace {

struct MessageState {
  bool shown = false;
  std::string text;  // the message shown, for the trace of its erasing
};

MessageState message;

// Shade of shadow row i: the rows next to the box darker, the outer ones black.
int ShadowShade(int i) { return i < 2 ? 1 : i < 6 ? 0 : 3; }

}  // namespace

void MessageDraw(const char* text, int colour, int backColor) {
  if (message.shown) KelpFatal("Two draw messages with no erase in between.");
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
  ImageSave(0, 0, w + 13, h + 11);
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
  message.shown = true;
  message.text = text;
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
  MessageNestStruct outer{message.shown, message.text};
  message.shown = false;
  message.text.clear();
  return outer;
}

void MessageNestEnd(const MessageNestStruct& outer) {
  if (message.shown) MessageErase();
  message.shown = outer.Shown;
  message.text = outer.Text;
}
