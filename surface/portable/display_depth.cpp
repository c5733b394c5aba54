/*
 * Translates between bit counts and display depth codes. ScreenDepthCode describes a real screen,
 * including 4-bit ones and 5-5-5 screens at 16 bits, while DepthCodeOfBits folds everything up to
 * 8 bits into code 3.
 */
#include "surface/portable/display_depth.h"

namespace quarls {

int ScreenDepthCode(int bits, bool fiveFiveFive) {
    if (bits <= 4) return 2;
    if (bits <= 8) return 3;
    if (bits <= 15) return 6;
    if (bits == 16) return fiveFiveFive ? 6 : 7;
    if (bits <= 24) return 4;
    return 8;
}

int BitsOfDepthCode(int code) {
    static const int kBits[16] = {0, 1, 4, 8, 24, 4, 15, 16, 32, -1, 3, 3, 3, 3, 3, 3};
    if (code < 0 || code > 15) return -1;
    return kBits[code];
}

int DepthCodeOfBits(int bits) {
    if (bits <= 8) return 3;
    if (bits <= 15) return 6;
    if (bits == 16) return 7;
    if (bits <= 24) return 4;
    return 8;
}

}  // namespace quarls
