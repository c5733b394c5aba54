// Everything the library asks about the screen goes through these few
// functions, so that the start-up code is the same on every display and the
// tests can run it on 8-, 16- and 32-bit displays.
#pragma once

#include <windows.h>

#include <cstdint>

namespace quarls {

// Bits per pixel of the screen (planes times bits per plane); 0 when there
// is no screen device context.
int ScreenBitsPerPixel();

// The display depth code of the screen: 8 without a screen device context.
// A 16-bit screen counts as 5-5-5 when the display settings say 15 bits or,
// when they cannot be read, when pixel (0, 0) cannot hold green 4.
int QueryDisplayDepthCode();

// On a palette-based display of 256 colours, copies the system palette's
// entries 0..9 and 246..255 into the same entries of `entries` (flags 0)
// and returns true; otherwise leaves them and returns false.
bool ReadStaticSystemColors(PALETTEENTRY* entries256);

// Replaces each RGB value by the colour the screen actually stores for it,
// by drawing them into a bitmap compatible with the screen and reading it
// back at 24 bits. At most 100 colours; false (colours untouched) on failure.
bool ReadColorsAsDisplayed(uint32_t* colors, int count);

}  // namespace quarls
