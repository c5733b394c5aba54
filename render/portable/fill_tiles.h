// Tiling one axis of a rectangle with an image of `tile` pixels: spans of
// destination positions with the image position each starts at.
#pragma once

#include <cstdint>
#include <vector>

namespace quarls {

struct TileSpan {
    int32_t dest;    // first destination position
    int32_t src;     // image position shown there
    int32_t length;  // at most up to the image's edge
};

// Remainder of value / modulus in [0, modulus): negative values wrap
// backwards instead of truncating toward zero. modulus > 0.
int32_t FloorMod(int64_t value, int32_t modulus);

// Spans over [start, end) where `start` shows image position
// FloorMod(start + origin, tile), cut at `end`. Only [visibleStart,
// visibleEnd) is covered: what lies outside is never drawn anyway. Nothing
// for an empty range or a tile of no size.
std::vector<TileSpan> TileSpans(int32_t start, int32_t end, int32_t origin, int32_t tile,
                                int32_t visibleStart, int32_t visibleEnd);

}  // namespace quarls
