// Drawing of window frames, name boxes, title texts and scroll bars; the
// box drawing is shared with the menus and the queries.
#include <algorithm>
#include <cstring>
#include <string>

#include "kelp/graphics.h"
#include "kelp/image_save.h"
#include "kelp/menus.h"
#include "kelp/window_state.h"
#include "kelp/windows.h"

namespace {

// Sets the default font at size 1, horizontal, so that every text drawn here has the width
// TitleTextWidth measures.
void DefaultTextStyle(int horiz, int vert) {
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  bgi::settextjustify(horiz, vert);
}

// Height of a name box or menu bar drawn above the window with this frame width.
int BarHeight(int frameWidth) { return TitleHeight("M", frameWidth); }

// The window's frame and name box (without the menu bar and the content).
void FrameDraw(const WindowStruct* w) {
  // Solid lines of width 1, so each bevel ring that FrameBoxDraw draws is one pixel wide.
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::NORM_WIDTH);
  FrameBoxDraw(w->X1, w->X2, w->Y1, w->Y2, w->FrameWidth, w->FrameColor, false, w->HBarColor, w->HBarPos,
               w->VBarColor, w->VBarPos);
  // The name box is drawn only when ShowName is non-zero and a name is set; the frame above is
  // drawn either way.
  if (!w->ShowName || !w->Name) return;
  // A menu bar lies between the frame's top and the name box, so the box is raised by the bar's
  // height; without a menu bar the offset is 0.
  const int m = w->MenuBar ? BarHeight(w->MenuBar->FrameWidth) : 0;
  const int left = w->X1 - w->FrameWidth - (w->VBarPos == ScrollBarLeft ? kScrollBarWidth : 0);
  const int right = w->X2 + w->FrameWidth + (w->VBarPos == ScrollBarRight ? kScrollBarWidth : 0);
  // The box spans the outer edge of the frame, including a side scroll bar, and ends 2 pixels
  // above the frame, menu bar and top bar. Example: Y1 = 100, FrameWidth 4, no menu bar, no top
  // bar gives a bottom of 100 - 4 - 2 = 94.
  const int bottom = w->Y1 - w->FrameWidth - m - (w->HBarPos == ScrollBarTop ? kScrollBarWidth : 0) - 2;
  TitleBoxDraw(left, right, bottom, w->FrameWidth, w->Name, false, w->FrameColor, w->FrameColor, w->BackColor);
  // Drawn after the box, because the box's fill would cover the texts.
  TitleTextsDraw(w, ColorSet(w->FrameColor, 0));
}

// One title text: shadowed, or (erase) text and shadow both in `colour`, so
// that nothing of an old text stays behind.
void TitleTextPut(int x, int y, int colour, const std::string& text, bool erase) {
  // An empty text draws nothing, in both modes.
  if (text.empty()) return;
  if (!erase) {
    TextShadowed(x, y, colour, text.c_str());
    return;
  }
  // Erasing paints the shadow's spot (+2, +2) and the text's spot in one colour, so both layers of
  // the old shadowed text are covered.
  SetColor(colour);
  bgi::outtextxy(x + 2, y + 2, text.c_str());
  bgi::outtextxy(x, y, text.c_str());
}

void TitleTextsPut(const WindowStruct* w, int colour, bool erase) {
  // The title texts lie outside the content viewport, so the whole screen is made the viewport;
  // the caller's viewport and text settings are restored at the end.
  ViewportPush();
  ViewportSet(0, 0, ScreenMaxX, ScreenMaxY);
  TextSettingsPush();
  const int left = w->X1 - (w->VBarPos == ScrollBarLeft ? 14 : 0);
  const int right = w->X2 + (w->VBarPos == ScrollBarRight ? 14 : 0);
  int y = w->Y1 - (w->HBarPos == ScrollBarTop ? 14 : 0);
  if (w->MenuBar) y -= BarHeight(w->MenuBar->FrameWidth);
  // Without a menu bar or top bar, y = Y1 - 2·FrameWidth - 4. TitleBoxDraw draws the name at its
  // box bottom less fw + 2, and FrameDraw puts that bottom at Y1 - FrameWidth - 2, so the result
  // is the same line.
  y -= 2 * w->FrameWidth + 4;
  // Bottom-justified, the texts sit on the same line as the name inside its box.
  DefaultTextStyle(bgi::LEFT_TEXT, bgi::BOTTOM_TEXT);
  // The left text is left-justified 2 pixels in from the content's left end, or from the vertical
  // bar on the left.
  TitleTextPut(left + 2, y, colour, w->LeftText, erase);
  DefaultTextStyle(bgi::RIGHT_TEXT, bgi::BOTTOM_TEXT);
  // The right text is right-justified 2 pixels in from the right end, so it grows leftwards from
  // there.
  TitleTextPut(right - 2, y, colour, w->RightText, erase);
  TextSettingsPop();
  ViewportPop();
}

}  // namespace

// Saves the font, direction and size, measures in the default font, and puts them back. A null or
// empty text gives 0 without being measured.
int TitleTextWidth(const char* text) {
  bgi::textsettingstype saved{};
  bgi::gettextsettings(&saved);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  const int width = text && *text ? bgi::textwidth(text) : 0;
  bgi::settextstyle(saved.font, saved.direction, saved.charsize);
  return width;
}

// A missing id is fatal inside WindowFind. The name must fit between the two title texts while
// staying centred in the box.
int WindowNameRoom(int id) {
  const WindowStruct* w = WindowFind(id);
  // The name box and the title texts as FrameDraw and TitleTextsPut place them.
  const int boxLeft = w->X1 - w->FrameWidth - (w->VBarPos == ScrollBarLeft ? kScrollBarWidth : 0);
  const int boxRight = w->X2 + w->FrameWidth + (w->VBarPos == ScrollBarRight ? kScrollBarWidth : 0);
  const int textLeft = w->X1 - (w->VBarPos == ScrollBarLeft ? 14 : 0) + 2;
  const int textRight = w->X2 + (w->VBarPos == ScrollBarRight ? 14 : 0) - 2;
  // A blank's width apart from each text, and the shadow (two pixels right).
  constexpr int kShadow = 2;
  const int gap = TitleTextWidth(" ");
  // Without a left text, the limit is the inner edge of the box's left frame. With one, the limit
  // is the text's end, plus its shadow and a blank.
  const int leftEnd = w->LeftText.empty() ? boxLeft + w->FrameWidth
                                          : textLeft + TitleTextWidth(w->LeftText.c_str()) + kShadow + gap;
  // The mirror of leftEnd. The shadow is not added here because it falls to the right of the name,
  // and the second bound below takes it into account.
  const int rightStart =
      w->RightText.empty() ? boxRight - w->FrameWidth : textRight - TitleTextWidth(w->RightText.c_str()) - gap;
  // Centred: (boxLeft + boxRight - width) / 2 is where the name starts.
  const int twiceCentre = boxLeft + boxRight;
  // A centred name of width W runs from (twiceCentre - W)/2 to that point plus W, plus 2 pixels of
  // shadow. That gives the three limits. Example: boxLeft 0, boxRight 200, FrameWidth 4, no texts:
  // min(200 - 8, 392 - 200 - 2, 192) = 190.
  const int room = std::min({twiceCentre - 2 * leftEnd, 2 * rightStart - twiceCentre - kShadow,
                             boxRight - boxLeft - 2 * w->FrameWidth});
  // Long title texts can push leftEnd or rightStart past the centre, making room negative, so it
  // is clamped to 0.
  return std::max(room, 0);
}

// Measures with the default font at size 1, and restores the caller's style. Null or empty text is
// measured as "M", so an empty box keeps its height. Example: an 8-pixel text height and fw 4 give
// 8 + 8 + 4 = 20.
int TitleHeight(const char* text, int frameWidth) {
  bgi::textsettingstype saved{};
  bgi::gettextsettings(&saved);
  bgi::settextstyle(bgi::DEFAULT_FONT, bgi::HORIZ_DIR, 1);
  const int height = bgi::textheight(text && *text ? text : "M");
  bgi::settextstyle(saved.font, saved.direction, saved.charsize);
  return height + 2 * frameWidth + 4;
}

// One path starting at the top-right corner: the right and bottom edges in the first shade, then
// the left and top edges in the second.
void BevelRect(int x1, int y1, int x2, int y2, int colour, int shadeRightBottom, int shadeLeftTop) {
  ColorSet(colour, shadeRightBottom);
  bgi::moveto(x2, y1);
  bgi::lineto(x2, y2);
  bgi::lineto(x1, y2);
  ColorSet(colour, shadeLeftTop);
  bgi::lineto(x1, y1);
  bgi::lineto(x2, y1);
}

void FrameBoxDraw(int x1, int x2, int y1, int y2, int fw, int colour, bool save, int hColour, int hPos,
                  int vColour, int vPos) {
  // The content corners are kept, because the horizontal bar spans only the content width while
  // the frame encloses the bars.
  const int contentX1 = x1, contentX2 = x2, contentY1 = y1, contentY2 = y2;
  if (hPos == ScrollBarTop) y1 -= kScrollBarWidth;
  if (hPos == ScrollBarBottom) y2 += kScrollBarWidth;
  if (vPos == ScrollBarLeft) x1 -= kScrollBarWidth;
  if (vPos == ScrollBarRight) x2 += kScrollBarWidth;
  // The saved area covers the outermost frame ring on every side.
  if (save) ImageSave(x1 - fw, y1 - fw, x2 + fw, y2 + fw);
  // The band next to the content looks sunken, the outer band raised.
  const int q = fw / 4;
  for (int i = 1; i <= fw; ++i) {
    const int rightBottom = i <= q ? 2 : i <= fw - q ? 0 : 3;
    const int leftTop = i <= q ? 3 : i <= fw - q ? 0 : 2;
    BevelRect(x1 - i, y1 - i, x2 + i, y2 + i, colour, rightBottom, leftTop);
  }
  if (vPos == ScrollBarLeft) {
    // x1 has already moved 15 pixels left, so the bar's outline covers x1..x1+14. It runs the full
    // enlarged height, including a horizontal bar's strip.
    BevelRect(x1, y1, x1 + 14, y2, colour, 0, 0);
    ColorSet(vColour, 2);
    bgi::bar(x1 + 1, y1 + 1, x1 + 13, y2 - 1);
  } else if (vPos == ScrollBarRight) {
    BevelRect(x2 - 14, y1, x2, y2, colour, 0, 0);
    ColorSet(vColour, 2);
    bgi::bar(x2 - 13, y1 + 1, x2 - 1, y2 - 1);
  }
  if (hPos == ScrollBarTop || hPos == ScrollBarBottom) {
    // Top bar: the outline covers contentY1-15..contentY1-1. Bottom bar: it covers
    // contentY2+1..contentY2+15. Either way it is 15 rows next to the content.
    const int y = hPos == ScrollBarTop ? contentY1 - 14 : contentY2 + 2;
    BevelRect(contentX1, y - 1, contentX2, y + 13, colour, 0, 0);
    ColorSet(hColour, 2);
    bgi::bar(contentX1 + 1, y, contentX2 - 1, y + 12);
  }
}

void TitleBoxDraw(int x1, int x2, int bottom, int fw, const char* text, bool save, int frameColour,
                  int textColour, int fillColour) {
  TextSettingsPush();
  DefaultTextStyle(bgi::LEFT_TEXT, bgi::BOTTOM_TEXT);
  bgi::setlinestyle(bgi::SOLID_LINE, 0, bgi::NORM_WIDTH);
  // At most kTitleTextMax characters are copied, and a null text becomes empty.
  std::string shown(text ? text : "", 0, kTitleTextMax);
  while (!shown.empty() && bgi::textwidth(shown.c_str()) > x2 - x1 - 2 * fw) shown.pop_back();
  // The box height comes from the cut text; an empty one is measured as "M" by TitleHeight.
  const int top = bottom - TitleHeight(shown.c_str(), fw);
  if (save) ImageSave(x1 - fw, top - fw, x2 + fw, bottom + fw);
  const int q = fw / 4;
  // Rings go inward from the outer edge, with the outer q rings shaded 3/2 and the inner q rings
  // 2/3. These are the same shades as FrameBoxDraw's outer and inner rings.
  for (int j = 0; j < fw; ++j) {
    const int rightBottom = j < q ? 3 : j < fw - q ? 0 : 2;
    const int leftTop = j < q ? 2 : j < fw - q ? 0 : 3;
    BevelRect(x1 + j, top + j, x2 - j, bottom - j, frameColour, rightBottom, leftTop);
  }
  ColorSet(fillColour, 1);
  bgi::bar(x1 + fw, top + fw, x2 - fw, bottom - fw);
  if (!shown.empty()) {
    const int width = bgi::textwidth(shown.c_str());
    // Centred between x1 and x2, bottom-justified fw + 2 above the box bottom. ColorSet's result
    // is the colour passed to TextShadowed.
    TextShadowed((x1 + x2 - width) / 2, bottom - fw - 2, ColorSet(textColour, 0), shown.c_str());
  }
  TextSettingsPop();
}

// The viewport excludes the outline, so the coordinates below are relative to its inner corner.
void ScrollBarDraw(int x1, int y1, int x2, int y2, double start, double size, bool vertical, int colour) {
  ViewportPush();
  ViewportSet(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  ColorSet(colour, 2);
  const int across = vertical ? x2 - x1 - 2 : y2 - y1 - 2;
  bgi::bar(0, 0, x2 - x1 - 2, y2 - y1 - 2);
  ColorSet(colour, 0);
  const int length = vertical ? y2 - y1 : x2 - x1;
  const int a = static_cast<int>(start * length);
  // The thumb is scaled by the full length but clipped at length - 2, the interior's last pixel.
  // Example: vertical, y1 0, y2 100, start 0.25, size 0.5 gives rows 25..75. With start 0.5 and
  // size 1, it gives 50..98.
  const int b = std::min(length - 2, a + static_cast<int>(size * length));
  if (vertical) {
    bgi::bar(0, a, across, b);
  } else {
    bgi::bar(a, 0, b, across);
  }
  ViewportPop();
}

void TitleTextsDraw(const WindowStruct* w, int colour) { TitleTextsPut(w, colour, false); }

// Works on the whole screen with the COPY_PUT write mode. It draws the frame and name box, then
// the menu bar, and clears the content to BackColor last. Cursor and viewport are restored.
void WindowDrawFrame(WindowStruct* w) {
  ViewportPush();
  ViewportSet(0, 0, ScreenMaxX, ScreenMaxY);
  CursorPush();
  bgi::setwritemode(bgi::COPY_PUT);
  FrameDraw(w);
  if (w->MenuBar) MenuBarDraw(w->MenuBar);
  ColorSet(w->BackColor, 1);
  bgi::bar(w->X1, w->Y1, w->X2, w->Y2);
  CursorPop();
  ViewportPop();
}

void WindowSetTitleTexts(int id, const char* left, const char* right, bool redraw) {
  WindowStruct* w = WindowFind(id);
  // Drawn only when asked, and only for an open window with a name. A window not at the end of the
  // list is first reopened with a full redraw, which also raises it.
  const bool shown = redraw && w->Name && w->IsOpen;
  if (shown) {
    if (w->Next) WindowOpen(id, true, false);
    // The old texts are painted out in the back colour before they are replaced, so no pixels of
    // them remain.
    TitleTextsPut(w, ColorSet(w->BackColor, 1), true);
  }
  // A null text is stored as empty.
  w->LeftText = left ? left : "";
  w->RightText = right ? right : "";
  if (shown) TitleTextsDraw(w, ColorSet(w->FrameColor, 0));
}

namespace {

// The window with its frame, bars and name box, as the screen shows it.
WindowRect OuterRect(const WindowStruct* w) {
  // Menu bar and name box each take one bar height. Scroll bars and the frame are added around
  // that. Example: frame 4 and a name gives a top of Y1 - 20 - 4, using TitleHeight's 20.
  const int title = TitleHeight("M", w->FrameWidth);
  int x1 = w->X1, y1 = w->Y1, x2 = w->X2, y2 = w->Y2;
  if (w->MenuBar) y1 -= title;
  if (w->ShowName && w->Name) y1 -= title;
  if (w->VBarPos == ScrollBarLeft) x1 -= kScrollBarWidth;
  if (w->VBarPos == ScrollBarRight) x2 += kScrollBarWidth;
  if (w->HBarPos == ScrollBarTop) y1 -= kScrollBarWidth;
  if (w->HBarPos == ScrollBarBottom) y2 += kScrollBarWidth;
  return MakeWindowRect(x1 - w->FrameWidth, y1 - w->FrameWidth, x2 + w->FrameWidth, y2 + w->FrameWidth);
}

}  // namespace

void WindowUpdateTitleTexts(int id, const char* left, const char* right) {
  WindowStruct* w = WindowFind(id);
  bool shown = w->Name && w->ShowName && w->IsOpen;
  const WindowRect mine = OuterRect(w);
  // The texts are shown only when no later open window's outer rectangle touches this one's. The
  // loop stops at the first overlap.
  for (const WindowStruct* other = w->Next; other && shown; other = other->Next) {
    if (!other->IsOpen) continue;
    const WindowRect r = OuterRect(other);
    if (!(r.X2 < mine.X1 || r.X1 > mine.X2 || r.Y2 < mine.Y1 || r.Y1 > mine.Y2)) shown = false;
  }
  if (!shown) {
    w->LeftText = left ? left : "";
    w->RightText = right ? right : "";
    return;
  }
  CursorPush();
  // TitleTextPut changes the drawing colour, so the caller's colour is saved and set back
  // afterwards.
  const int colour = GetColor();
  TitleTextsPut(w, ColorLookup(w->BackColor, 1), true);
  w->LeftText = left ? left : "";
  w->RightText = right ? right : "";
  TitleTextsDraw(w, ColorLookup(w->FrameColor, 0));
  SetColor(colour);
  CursorPop();
}

void WindowSetScrollThumb(int id, bool vertical, double start, double size) {
  const WindowStruct* w = WindowFind(id);
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0, colour = 0;
  if (vertical) {
    // Asking for a bar that the window does not have is fatal.
    if (w->VBarPos != ScrollBarLeft && w->VBarPos != ScrollBarRight) KelpFatal("Window does not have a scroll bar.");
    x1 = w->VBarPos == ScrollBarLeft ? w->X1 - kScrollBarWidth : w->X2 + 1;
    // The 15-pixel strip outside the content: X1-15..X1-1 on the left, or X2+1..X2+15 on the
    // right. It is stretched over a horizontal bar's strip, as FrameBoxDraw draws it.
    x2 = x1 + kScrollBarWidth - 1;
    y1 = w->HBarPos == ScrollBarTop ? w->Y1 - kScrollBarWidth : w->Y1;
    y2 = w->HBarPos == ScrollBarBottom ? w->Y2 + kScrollBarWidth : w->Y2;
    colour = w->VBarColor;
  } else {
    if (w->HBarPos != ScrollBarTop && w->HBarPos != ScrollBarBottom) KelpFatal("Window does not have a scroll bar.");
    x1 = w->X1;
    x2 = w->X2;
    y1 = w->HBarPos == ScrollBarTop ? w->Y1 - kScrollBarWidth : w->Y2 + 1;
    y2 = y1 + 14;
    colour = w->HBarColor;
  }
  ScrollBarDraw(x1, y1, x2, y2, start, size, vertical, colour);
}
