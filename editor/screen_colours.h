// The colour arguments of the editor's drawing windows.
#pragma once

// The drawing windows' background (erases) and foreground (objects being
// placed), as device colours.
int ScreenBackColour();
int ScreenForeColour();
