/*
 * Maps a requested bit count to one of five depth indexes and back through two small tables.
 * Out-of-range requests are clamped rather than rejected.
 */
#include "surface/portable/depth.h"

namespace quarls {

namespace {
// Depth index for bit counts 0..32.
constexpr uint8_t kIndexOfBits[33] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0,           // 0..8
    1, 1, 1, 1, 1, 1, 1,                 // 9..15
    2,                                   // 16
    3, 3, 3, 3, 3, 3, 3, 3,              // 17..24
    4, 4, 4, 4, 4, 4, 4, 4,              // 25..32
};
constexpr int kBitsOfIndex[kDepthCount] = {8, 15, 16, 24, 32};
}  // namespace

int DepthIndexOf(int bitsPerPixel) {
    if (bitsPerPixel <= 0) return 0;
    if (bitsPerPixel > 32) return 4;
    // For example, 12 bits gives index 1, and BitsOfDepthIndex(1) then normalises the request to
    // 15.
    return kIndexOfBits[bitsPerPixel];
}

int BitsOfDepthIndex(int depthIndex) {
    // An invalid index falls back to 8 bits, the same as index 0.
    if (depthIndex < 0 || depthIndex >= kDepthCount) return 8;
    return kBitsOfIndex[depthIndex];
}

}  // namespace quarls
