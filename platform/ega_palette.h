// The sixteen colours of the EGA and VGA devices and the way the toolkit's
// eight logical colours fall on them: shared by the screen and by the
// programs that draw a drawing in the colours the screen shows.
#pragma once

#include "platform/framebuffer.h"

// The sixteen colours, as 6-bit DAC values, by colour number.
constexpr PaletteEntry kEgaColours[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

// Logical colours (White, Black, Red, Green, Blue, Yellow, Cyan, Magenta)
// in shades 0, 1 and 2 on sixteen-colour devices (shade 3 is black).
constexpr int kLogicalColourCount = 8;
constexpr int kSixteenColourShades[kLogicalColourCount][3] = {
    {15, 7, 7}, {0, 0, 0}, {12, 4, 4}, {10, 2, 2}, {9, 1, 1}, {14, 6, 6}, {11, 3, 3}, {13, 5, 5},
};
