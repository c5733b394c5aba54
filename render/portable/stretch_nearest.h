// The nearest-pixel scaler: 16.16 fixed-point steps, pixels moved as raw
// bytes, so it works in any depth as long as source and destination have the
// same pixel size.
#pragma once
#include <cstdint>

#include "render/portable/pixel_block.h"

namespace quarls {

// A rectangle given by its edges; right and bottom are excluded.
struct EdgeRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Which source column each destination column of a size-sw to size-dw
// scaling shows, for the destination columns first .. first + count - 1
// (enlarging repeats each column by the running 16.16 count, shrinking keeps
// the first column of each group; a column short of dw repeats the last
// choice).
void NearestColumns(int32_t sw, int32_t dw, int32_t first, int32_t count, int32_t* out);
// The same for rows: shrinking keeps the last row of each group.
void NearestRows(int32_t sh, int32_t dh, int32_t first, int32_t count, int32_t* out);

// Scales the source rectangle (sx, sy, sw, sh) of s onto the destination
// rectangle (dx, dy, dw, dh) of d, writing only the pixels that lie inside
// `window`, which the caller keeps inside d (the destination rectangle itself
// for the unclipped form, its intersection with the clip rectangle for the
// clipped form). A destination row that shows the same source row as the
// written row above it is a copy of that row. Both blocks have the same
// bytesPerPixel (1 to 4); the source rectangle lies inside s. Nothing
// happens when a size is not positive. False only when the working tables
// cannot be allocated (nothing is written then).
bool StretchNearest(PixelBlock* d, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                    const PixelBlock* s, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                    const EdgeRect& window);

}  // namespace quarls
