// Depth codes of the screen and of display modes (3 = 8 bits, 6 = 15,
// 7 = 16, 4 = 24, 8 = 32, 2 = 4-bit screens). Plain C++.
#pragma once

namespace quarls {

// The display depth code of a screen of `bits` bits per pixel (planes times
// bits per plane). At 16 bits, fiveFiveFive tells that the screen really
// stores 5-5-5 pixels.
int ScreenDepthCode(int bits, bool fiveFiveFive);

// Bits per pixel of a depth code: 0 -> 0, 1 -> 1, 2 -> 4, 3 -> 8, 4 -> 24,
// 5 -> 4, 6 -> 15, 7 -> 16, 8 -> 32, 9 -> -1, 10..15 -> 3; -1 outside 0..15.
int BitsOfDepthCode(int code);

// Depth code of a bit count: up to 8 -> 3, 9..15 -> 6, 16 -> 7, 17..24 -> 4,
// above 24 -> 8.
int DepthCodeOfBits(int bits);

}  // namespace quarls
