// The one-line status message in the top-left corner of the screen
// ("Select window", "Pick Polyline point:" ...), with a shadow below and to
// the right.  One message at a time: every draw is followed by an erase.
#pragma once

#include <string>

// Rows of the shadow below and right of the message box.
constexpr int kMessageShadow = 8;

// Saves the screen under the message and draws it.  A second draw before
// the erase is fatal.
void MessageDraw(const char* text, int colour, int backColor);
// Puts back what the message covered.  Fatal when none is shown.
void MessageErase();
bool MessageShown();

// A command run inside another one's wait (a hot key, a menu-bar click) may
// show a message of its own over the one shown below it.  Begin sets the
// shown message aside, so that the nested command starts with none; End
// erases a message the nested command left and takes the set-aside one back,
// drawn again: the nested command may have redrawn the screen under it.
struct MessageNestStruct {
  bool Shown = false;
  std::string Text;
  int Colour = 0, BackColor = 0;  // what it was drawn in
};
MessageNestStruct MessageNestBegin();
void MessageNestEnd(const MessageNestStruct& outer);
