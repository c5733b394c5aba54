/*
 * Cuts one axis of a tiled fill into spans that each run from an image position up to the image's
 * edge, after clipping the range to its visible part.
 */
#include "render/portable/fill_tiles.h"

#include <algorithm>

namespace quarls {

int32_t FloorMod(int64_t value, int32_t modulus) {
    int64_t r = value % modulus;
    if (r < 0) r += modulus;
    return static_cast<int32_t>(r);
}

std::vector<TileSpan> TileSpans(int32_t start, int32_t end, int32_t origin, int32_t tile,
                                int32_t visibleStart, int32_t visibleEnd) {
    std::vector<TileSpan> spans;
    if (tile <= 0) return spans;
    const int64_t begin = std::max(start, visibleStart);
    const int64_t finish = std::min(end, visibleEnd);
    if (finish <= begin) return spans;
    // The image position at `begin` keeps the phase that `start` set.
    int64_t src = FloorMod(static_cast<int64_t>(start) + origin + (begin - start), tile);
    for (int64_t pos = begin; pos < finish; src = 0) {
        const int64_t length = std::min<int64_t>(finish - pos, tile - src);
        spans.push_back({static_cast<int32_t>(pos), static_cast<int32_t>(src),
                         static_cast<int32_t>(length)});
        pos += length;
    }
    return spans;
}

}  // namespace quarls
