// The three primitive questions asked of one-bit masks, on which every
// collision test stands: one pixel, any pixel of a rectangle, any pixel
// shared by two placed masks. They read rows in the layout of
// render/portable/collision_mask.h, each row ((width + 15) / 16) x 2 bytes
// long, and never read outside width x height. They work a word at a time;
// nothing is allocated.
#pragma once

#include <cstdint>

namespace quarls {

// The bit at (x, y) of a width x height mask; 0 for null bits, a point
// outside the mask or a size of 0.
int32_t TestMaskPoint(const uint8_t* bits, int32_t x, int32_t y, int32_t width, int32_t height);

// 1 when a bit is set in the rectangle (x, y, rectWidth, rectHeight)
// intersected with the mask; 0 for an empty intersection or null bits.
int32_t TestMaskRect(const uint8_t* bits, int32_t width, int32_t height, int32_t x, int32_t y,
                     int32_t rectWidth, int32_t rectHeight);

// 1 when mask A placed at (xA, yA) and mask B placed at (xB, yB) have a set
// pixel at the same place; 0 for null bits, a size of 0 or no overlap. The
// answer does not depend on which mask is A.
int32_t TestMaskOverlap(const uint8_t* bitsA, const uint8_t* bitsB, int32_t xA, int32_t yA,
                        int32_t widthA, int32_t heightA, int32_t xB, int32_t yB, int32_t widthB,
                        int32_t heightB);

}  // namespace quarls
