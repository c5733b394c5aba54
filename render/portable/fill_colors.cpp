/*
 * Keeps fill colours off black: when red, green and blue (red in the low byte) are all below 8,
 * the largest strictly greater channel is raised to 8, and otherwise red is.
 */
#include "render/portable/fill_colors.h"

namespace quarls {

uint32_t KeepAwayFromBlack(uint32_t rgb) {
    const uint32_t r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    if (r >= 8 || g >= 8 || b >= 8) return rgb;
    if (b > r && b > g) return (rgb & ~0xFF0000u) | (kFillNearBlack << 16);
    if (g > r && g > b) return (rgb & ~0xFF00u) | (kFillNearBlack << 8);
    return (rgb & ~0xFFu) | kFillNearBlack;
}

}  // namespace quarls
