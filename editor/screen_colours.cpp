/*
 * Looks up the active background and foreground colour options as device colours.
 */
#include "editor/screen_colours.h"

#include "editor/options.h"
#include "kelp/graphics.h"

int ScreenBackColour() { return ColorLookup(ZandelOptions().ActvBackColor, 1); }
int ScreenForeColour() { return ColorLookup(ZandelOptions().ActvForeColor, 0); }
