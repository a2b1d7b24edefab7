// DOS services the graphics device's owner needs: hiding standard output
// while graphics is open, and the text screen that graphics replaces.
#pragma once

// Text mode numbers; the text screen here is the terminal, 80 columns of colour text.
constexpr int kTextModeC80 = 3;

struct text_info {
  int currmode = kTextModeC80;
};

// The current text screen; graphics restores it on close.
void gettextinfo(text_info* info);
// Returns the screen to text mode `mode`: the graphics window is gone, the
// terminal shows again.
void textmode(int mode);

// Points descriptor 1 at /dev/null after flushing stdout; returns a
// duplicate of the old descriptor to give to StdoutRestore, or -1 (and
// nothing changes) when /dev/null cannot be opened.
int StdoutRedirectToNull();
// Puts the saved descriptor back onto descriptor 1 and closes it.
void StdoutRestore(int saved);
