// Pixel-exact overlap of two surfaces of the same depth: is there a
// position where both hold a pixel other than their transparent value?
#pragma once

#include <cstdint>

#include "render/portable/pixel_block.h"

namespace quarls {

// Rectangle (w x h) at (ax, ay) in a and (bx, by) in b. Positions outside
// either surface take no part. Alpha channels are not consulted.
bool OpaqueOverlap(const PixelBlock& a, int32_t ax, int32_t ay, const PixelBlock& b, int32_t bx,
                   int32_t by, int32_t w, int32_t h);

}  // namespace quarls
